#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: the lobby stand-in launches the
# client with a sample command line against a game server on 127.0.0.1.
# Usage: scripts/demo.sh [port]   (default port 4000)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
port="${1:-4000}"
zindle_install_packages
zindle_build release
stage="$ZINDLE_ROOT/build/stage"
line="player1\$secret\$127.0.0.1\$${port}\$杭州\$0\$\$0\$\$\$1\$zindle lobby\$zindle\$\$\$"
echo "Starting the lobby stand-in and the client (server 127.0.0.1:${port})."
exec "$stage/bin/zindle-lobby" --title "zindle lobby" -- "$stage/zindle/zindle" "$line"
