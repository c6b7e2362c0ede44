#!/usr/bin/env bash
# Runs a built game on this machine: the reference server with two bots and its web pages,
# the lobby stand-in, and the client the lobby launches. Stops the server when the lobby
# (and with it the client) ends. Used by demo.sh; needs a display (or Xvfb).
# Usage: scripts/run-game.sh [server port] [web port]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
stage="$root/build/stage"
port="${1:-4000}"
http_port="${2:-8088}"
rt="$(mktemp -d)"
chmod 700 "$rt"
export XDG_RUNTIME_DIR="$rt"
"$stage/bin/zindle-server" --port "$port" --http-port "$http_port" --open --bots 2 --bot-delay 2 \
    --db "$root/build/demo-accounts.db" &
server=$!
lobby=""
cleanup() {
    # The client ends by itself once its lobby and its server are gone.
    [[ -n "$lobby" ]] && kill "$lobby" 2>/dev/null
    kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
sleep 1
line="player1\$secret\$127.0.0.1\$${port}\$杭州\$0\$\$0\$\$\$1\$zindle lobby\$zindle\$\$\$"
"$stage/bin/zindle-lobby" --title "zindle lobby" -- "$stage/zindle/zindle" "$line" &
lobby=$!
wait "$lobby"
