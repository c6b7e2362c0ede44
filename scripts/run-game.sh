#!/usr/bin/env bash
# Runs a built game on this machine: the reference server with two bots and its web pages,
# the lobby stand-in, and the client the lobby launches. With a display the lobby shows its
# window (the game ends when that window is closed); without one it runs headless and ends
# with the client. Stops the server when the lobby ends. Used by demo.sh.
# Usage: scripts/run-game.sh [server port] [web port]
# ZINDLE_STAGE names another staged game tree than build/stage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
stage="${ZINDLE_STAGE:-$root/build/stage}"
port="${1:-4000}"
http_port="${2:-8088}"
rt="$(mktemp -d)"
chmod 700 "$rt"
export XDG_RUNTIME_DIR="$rt"
"$stage/bin/zindle-server" --port "$port" --http-port "$http_port" --open --bots 2 --bot-delay 2 \
    --db "$(dirname "$stage")/demo-accounts.db" &
server=$!
lobby=""
cleanup() {
    # The lobby ends the client it launched.
    [[ -n "$lobby" ]] && kill "$lobby" 2>/dev/null
    kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
sleep 1
mode=()
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && mode=(--headless)
# The demo server accepts any credential (--open); the lobby reads it from the environment.
ZINDLE_LOBBY_CREDENTIAL=secret "$stage/bin/zindle-lobby" "${mode[@]}" --title "zindle lobby" \
    --user player1 --host 127.0.0.1 --port "$port" --location 杭州 --caption zindle &
lobby=$!
wait "$lobby"
