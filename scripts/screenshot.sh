#!/usr/bin/env bash
# Runs the game under Xvfb at a given screen size and saves a PNG of the screen.
# Usage: scripts/screenshot.sh WIDTHxHEIGHT OUT.png [seconds]
# The reference server (when built) runs with bots on a free loopback port; the lobby
# stand-in, headless, launches the client against it and ends it again.
# ZINDLE_STAGE names another staged game tree than build/stage.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
size="${1:?usage: screenshot.sh WIDTHxHEIGHT OUT.png [seconds]}"
out="$(realpath -m "${2:?usage: screenshot.sh WIDTHxHEIGHT OUT.png [seconds]}")"
wait_s="${3:-4}"
stage="${ZINDLE_STAGE:-$ZINDLE_ROOT/build/stage}"
[[ -x "$stage/zindle/zindle" ]] || { echo "build first: scripts/test.sh" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: scripts/test.sh installs it" >&2; exit 1; }

export ZINDLE_STAGE="$stage" ZINDLE_OUT="$out" ZINDLE_WAIT="$wait_s"
xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
    set -u
    rt="$(mktemp -d)"; chmod 700 "$rt"; export XDG_RUNTIME_DIR="$rt"
    port=$((20000 + RANDOM % 10000))
    pids=()
    if [[ -x "$ZINDLE_STAGE/bin/zindle-server" ]]; then
        "$ZINDLE_STAGE/bin/zindle-server" --port "$port" --open --bots 2 --bot-delay 1 \
            --db "$rt/accounts.db" --seed 7 2>"$rt/server.log" &
        pids+=($!)
        sleep 1
    fi
    ZINDLE_STATE_DUMP="${ZINDLE_OUT%.png}.json" ZINDLE_LOBBY_CREDENTIAL=secret \
        "$ZINDLE_STAGE/bin/zindle-lobby" --headless --title "zindle lobby" --client "$ZINDLE_STAGE/zindle/zindle" \
        --user player1 --host 127.0.0.1 --port "$port" --location 杭州市西湖区 </dev/null >"$rt/lobby.log" 2>&1 &
    pids+=($!)
    sleep "$ZINDLE_WAIT"
    import -window root "$ZINDLE_OUT"
    # The lobby ends the client it launched.
    kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
'
echo "wrote $out"
