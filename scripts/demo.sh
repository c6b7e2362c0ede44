#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on this machine: the reference
# server with two bots and its web pages, the lobby stand-in, and the client launched by
# the lobby. Without a display everything runs under Xvfb, a screenshot of the table is
# written to build/demo.png, and everything is stopped again.
# Usage: scripts/demo.sh [seconds before the screenshot, without a display; default 25]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
zindle_install_packages
zindle_build release
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    echo "Starting the server (127.0.0.1:4000, pages on :8088), the lobby and the client."
    exec "$ZINDLE_ROOT/scripts/run-game.sh"
fi
wait_s="${1:-25}"
echo "No display: running under Xvfb; a screenshot goes to build/demo.png after ${wait_s}s."
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1/scripts/run-game.sh" &
    game=$!
    sleep "$2"
    import -window root "$1/build/demo.png"
    kill -TERM $game 2>/dev/null
    wait $game 2>/dev/null
    true
' _ "$ZINDLE_ROOT" "$wait_s"
echo "wrote build/demo.png"
