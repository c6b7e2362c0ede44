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
# Everything runs in the user's own runtime folder (XDG_RUNTIME_DIR): on a desktop it
# holds the sockets of the audio server and of a Wayland display. The lobby and the client
# meet there under the lobby's title, which names the port when it is not the default, so
# that games on other ports stay apart.
title="zindle lobby"
[[ "$port" != 4000 ]] && title="zindle lobby $port"
"$stage/bin/zindle-server" --port "$port" --http-port "$http_port" --open --bots 2 --bot-delay 2 \
    --db "$(dirname "$stage")/demo-accounts.db" &
server=$!
lobby=""
cleanup() {
    # The lobby ends the client it launched. Either may have ended already.
    [[ -n "$lobby" ]] && kill "$lobby" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
sleep 1
mode=()
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && mode=(--headless)
# The demo server accepts any credential (--open); the lobby reads it from the environment.
ZINDLE_LOBBY_CREDENTIAL=secret "$stage/bin/zindle-lobby" "${mode[@]}" --title "$title" \
    --user player1 --host 127.0.0.1 --port "$port" --location 杭州 --caption zindle &
lobby=$!
wait "$lobby"
