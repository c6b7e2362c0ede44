#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on this machine: the reference
# server with two bots and its web pages, the lobby stand-in, and the client launched by
# the lobby. Without a display everything runs under Xvfb, the start button is clicked, a
# screenshot of the table with the first hand under way is written to build/demo.png, and
# everything is stopped again.
# Usage: scripts/demo.sh [without a display: the longest wait for the hand, default 240 s]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
zindle_install_packages
zindle_build release
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    echo "Starting the server (127.0.0.1:4000, pages on :8088), the lobby and the client."
    exec "$ZINDLE_ROOT/scripts/run-game.sh"
fi
wait_s="${1:-240}"
echo "No display: running under Xvfb; build/demo.png is taken once the first hand is under way."
# The player's click on the start button is a real click (xdotool); the shot follows the deal.
"$ZINDLE_ROOT/scripts/screenshot.sh" 1024x768 "$ZINDLE_ROOT/build/demo.png" "$wait_s" --until dealt
