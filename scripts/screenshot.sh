#!/usr/bin/env bash
# Runs the game under Xvfb at a given screen size and saves a PNG of the screen.
# Usage: scripts/screenshot.sh WIDTHxHEIGHT OUT.png [seconds]
# The reference server (when built) runs with bots on a free loopback port; the lobby
# stand-in launches the client against it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
size="${1:?usage: screenshot.sh WIDTHxHEIGHT OUT.png [seconds]}"
out="$(realpath -m "${2:?usage: screenshot.sh WIDTHxHEIGHT OUT.png [seconds]}")"
wait_s="${3:-4}"
stage="$ZINDLE_ROOT/build/stage"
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
    line="player1\$secret\$127.0.0.1\$${port}\$杭州市西湖区\$0\$\$0\$\$\$1\$zindle lobby\$zindle\$\$\$"
    ZINDLE_STATE_DUMP="${ZINDLE_OUT%.png}.json" "$ZINDLE_STAGE/bin/zindle-lobby" --title "zindle lobby" \
        -- "$ZINDLE_STAGE/zindle/zindle" "$line" >"$rt/lobby.log" 2>&1 &
    pids+=($!)
    sleep "$ZINDLE_WAIT"
    import -window root "$ZINDLE_OUT"
    kill "${pids[@]}" 2>/dev/null
    pkill -f "$ZINDLE_STAGE/zindle/zindle" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
'
echo "wrote $out"
