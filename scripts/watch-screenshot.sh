#!/usr/bin/env bash
# A picture of a watcher's table in the middle of a hand. The reference server runs with
# two bots; a player (player1) plays tile calls with the mouse on an X display of its own,
# and a watcher (watcher1), launched by the lobby stand-in with --watch-player for one of
# the bots, looks on from that bot's seat under Xvfb at the given size. The watcher says a
# line with its send button; the shot is taken once two tile calls have been made. The
# watcher's state dump is saved beside the picture (OUT.json).
#
# Usage: scripts/watch-screenshot.sh WIDTHxHEIGHT OUT.png [seconds]   (the wait, default 240)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
usage="usage: watch-screenshot.sh WIDTHxHEIGHT OUT.png [seconds]"
size="${1:?$usage}"
out="$(realpath -m "${2:?$usage}")"
wait_s="${3:-240}"
mkdir -p "$(dirname "$out")"
stage="${ZINDLE_STAGE:-$ZINDLE_ROOT/build/stage}"
[[ -x "$stage/zindle/zindle" ]] || { echo "build first: scripts/test.sh" >&2; exit 1; }
for tool in xvfb-run Xvfb xdotool jq import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/test.sh installs it" >&2; exit 1; }
done

export ZINDLE_STAGE="$stage" ZINDLE_OUT="$out" ZINDLE_WAIT="$wait_s" ZINDLE_ROOT
xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
    set -u
    source "$ZINDLE_ROOT/scripts/play.sh"
    watcher_display="$DISPLAY"
    rt="$(mktemp -d)"; chmod 700 "$rt"
    pids=()
    cleanup() { kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$rt"; }
    trap cleanup EXIT

    # The player has a screen of its own: the shot shows only the watcher.
    player_display=""
    for _ in $(seq 50); do
        n=$((200 + RANDOM % 600))
        [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
        pids+=($!)
        for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$n" ]] && break; sleep 0.1; done
        [[ -e "/tmp/.X11-unix/X$n" ]] && { player_display=":$n"; break; }
    done
    [[ -n "$player_display" ]] || { echo "watch-screenshot.sh: no X display for the player" >&2; exit 1; }

    # The server reads operator commands from a pipe this script holds open.
    port=$((20000 + RANDOM % 10000))
    mkfifo "$rt/server.in"
    exec 3<>"$rt/server.in"
    "$ZINDLE_STAGE/bin/zindle-server" --port "$port" --open --bots 2 --bot-delay 1 --bot-think 1500 \
        --http-port $((port + 1)) --db "$rt/accounts.db" --seed 7 <"$rt/server.in" 2>"$rt/server.log" &
    pids+=($!)
    mkdir -p "$rt/game"
    cp -r "$ZINDLE_STAGE/zindle" "$rt/game/zindle"
    ln -s "$ZINDLE_STAGE/common" "$rt/game/common"
    printf "[web]\r\nsite=http://127.0.0.1:%s\r\n" $((port + 1)) >"$rt/game/zindle/zindle.ini"
    sleep 1

    # launch NAME RUNTIME DISPLAY DUMP [lobby options...]: a headless lobby and its client.
    launch() {
        local name="$1" run="$2" display="$3" dump="$4"
        shift 4
        mkdir -p "$run"; chmod 700 "$run"
        rm -f "$dump"
        DISPLAY="$display" XDG_RUNTIME_DIR="$run" ZINDLE_STATE_DUMP="$dump" ZINDLE_LOBBY_CREDENTIAL=secret \
            "$ZINDLE_STAGE/bin/zindle-lobby" --headless --title "zindle lobby" --client "$rt/game/zindle/zindle" \
            --user "$name" --host 127.0.0.1 --port "$port" --location 杭州市西湖区 "$@" </dev/null \
            >"$rt/$name.lobby.log" 2>&1 &
        pids+=($!)
    }
    # until_true SECONDS COMMAND...: retries the command every 0.2 s.
    until_true() {
        local deadline=$((SECONDS + $1)); shift
        while ((SECONDS < deadline)); do "$@" && return 0; sleep 0.2; done
        return 1
    }
    fail() { echo "watch-screenshot.sh: $1; the shot shows where it stood" >&2; import -window root "$ZINDLE_OUT"; exit 1; }

    player="$rt/player.json"
    launch player1 "$rt/run-player" "$player_display" "$player"
    until_true 60 seated "$player" || fail "the player'"'"'s table did not fill"
    bot_id=""
    for _ in $(seq 20); do
        echo tables >&3
        sleep 0.5
        bot_id="$(grep -o "bot[0-9]*(bot)\*\? id [0-9]*" "$rt/server.log" | head -1 | awk "{print \$NF}")"
        [[ -n "$bot_id" ]] && break
    done
    [[ -n "$bot_id" ]] || fail "the server listed no bot"

    watcher="${ZINDLE_OUT%.png}.json"
    launch watcher1 "$rt/run-watcher" "$watcher_display" "$watcher" --watch-player "$bot_id"
    until_true 60 seated "$watcher" || fail "the watcher did not see the table"
    sleep 1
    # A line with the send button (Enter sends nothing for a watcher).
    click_control "$watcher" Chat && xdotool type --delay 30 "nice game, both of you" &&
        click_control "$watcher" "AnNiu(0)"

    DISPLAY="$player_display" click_control "$player" "AnNiu(2)"
    mid_hand() {
        [[ "$(dump_query "$watcher" ".table.inHand and (.table.calledKinds | length) >= 2 and (.table.resultPause | not)")" == true ]]
    }
    deadline=$((SECONDS + ZINDLE_WAIT))
    while ((SECONDS < deadline)) && ! mid_hand; do
        DISPLAY="$player_display" play_step "$player" tile
        sleep 0.2
    done
    mid_hand || fail "no two tile calls within ${ZINDLE_WAIT}s"
    sleep 1
    import -window root "$ZINDLE_OUT"
'
echo "wrote $out"
