#!/usr/bin/env bash
# Runs the game under Xvfb at a given screen size and saves a PNG of the screen, with the
# client's state dump beside it (OUT.json). The reference server runs with two bots on a
# free loopback port; the lobby stand-in (headless) launches the client against it.
#
# Usage: scripts/screenshot.sh WIDTHxHEIGHT OUT.png [seconds] [--until STATE] [--scale N] [--zoom Z]
#   without --until: the shot is taken after `seconds` (default 4)
#   --until seated   the three seats are taken
#   --until dealt    the start button is clicked and a hand is under way
#   --until turn     ... and the player's turn is open with the tile buttons shown
#   --until result   ... and the player's tile calls are judged (an award when one comes)
#   --until settled  ... the player passes until the hand is over: the score board
#   --until settings the three seats are taken and the sound settings are open
#   --until chatting two lines typed, a quick phrase sent, the chat window open
#   --until phrases1 / phrases2   the quick-phrase window with list 1 / list 2
#   --until bubbles  quick phrases double-clicked until bubbles fade at all three seats
#                    (the bots answer a phrase now and then)
#   --until kicked   the three seats are taken, then the server sends the player away:
#                    the notice that the stay ended
#   with --until, `seconds` bounds the wait (default 240).
#   --click CONTROL  then click a control of the table (the exit button AnNiu(8), say)
#   --hover CONTROL  then rest the mouse on a control of the table until its hint shows
#   --scale N        the screen shows N pixels per point (QT_SCALE_FACTOR), e.g. 2
#   --zoom Z         the player's own setting enlarges the table Z times (1.25, 1.5, 2)
# Clicks are real mouse clicks (xdotool) on the controls the state dump places.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
usage="usage: screenshot.sh WIDTHxHEIGHT OUT.png [seconds] [--until seated|dealt|turn|result|settled|settings|chatting|phrases1|phrases2|bubbles|kicked] [--click CONTROL] [--hover CONTROL] [--scale N] [--zoom Z]"
size="${1:?$usage}"
out="$(realpath -m "${2:?$usage}")"
mkdir -p "$(dirname "$out")"
shift 2
wait_s=""
until_state=""
click=""
hover=""
scale=""
zoom=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --until) until_state="${2:?$usage}"; shift 2 ;;
        --click) click="${2:?$usage}"; shift 2 ;;
        --hover) hover="${2:?$usage}"; shift 2 ;;
        --scale) scale="${2:?$usage}"; shift 2 ;;
        --zoom) zoom="${2:?$usage}"; shift 2 ;;
        [0-9]*) wait_s="$1"; shift ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
case "$until_state" in
    ""|seated|dealt|turn|result|settled|settings|chatting|phrases1|phrases2|bubbles|kicked) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
[[ -z "$wait_s" ]] && { [[ -n "$until_state" ]] && wait_s=240 || wait_s=4; }
stage="${ZINDLE_STAGE:-$ZINDLE_ROOT/build/stage}"
[[ -x "$stage/zindle/zindle" ]] || { echo "build first: scripts/test.sh" >&2; exit 1; }
for tool in xvfb-run xdotool jq import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/test.sh installs it" >&2; exit 1; }
done

export ZINDLE_STAGE="$stage" ZINDLE_OUT="$out" ZINDLE_WAIT="$wait_s" ZINDLE_UNTIL="$until_state"
export ZINDLE_CLICK="$click" ZINDLE_HOVER="$hover" ZINDLE_SCALE="$scale" ZINDLE_ZOOM="$zoom"
export ZINDLE_ROOT
xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
    set -u
    source "$ZINDLE_ROOT/scripts/play.sh"
    rt="$(mktemp -d)"; chmod 700 "$rt"; export XDG_RUNTIME_DIR="$rt"
    port=$((20000 + RANDOM % 10000))
    pids=()
    # The server reads operator commands (kick) from a pipe held open by this shell.
    mkfifo "$rt/operator"
    "$ZINDLE_STAGE/bin/zindle-server" --port "$port" --open --bots 2 --bot-delay 1 \
        --http-port $((port + 1)) --db "$rt/accounts.db" --seed 7 <"$rt/operator" 2>"$rt/server.log" &
    pids+=($!)
    exec 3>"$rt/operator"
    # The player settings live in a config folder of this run only.
    export XDG_CONFIG_HOME="$rt/config"
    if [[ -n "$ZINDLE_ZOOM" ]]; then
        mkdir -p "$XDG_CONFIG_HOME/zindle"
        printf "[display]\nzoom=%s\n" "$ZINDLE_ZOOM" >"$XDG_CONFIG_HOME/zindle/settings.ini"
    fi
    [[ -n "$ZINDLE_SCALE" ]] && export QT_SCALE_FACTOR="$ZINDLE_SCALE"
    # The client runs from a copy of its folder whose zindle.ini points the web panels at
    # the pages of this server; the sounds stay in the stage.
    mkdir -p "$rt/game"
    cp -r "$ZINDLE_STAGE/zindle" "$rt/game/zindle"
    ln -s "$ZINDLE_STAGE/common" "$rt/game/common"
    printf "[web]\r\nsite=http://127.0.0.1:%s\r\n" $((port + 1)) >"$rt/game/zindle/zindle.ini"
    sleep 1
    dump="${ZINDLE_OUT%.png}.json"
    rm -f "$dump"
    ZINDLE_STATE_DUMP="$dump" ZINDLE_LOBBY_CREDENTIAL=secret \
        "$ZINDLE_STAGE/bin/zindle-lobby" --headless --title "zindle lobby" --client "$rt/game/zindle/zindle" \
        --user player1 --host 127.0.0.1 --port "$port" --location 杭州市西湖区 </dev/null >"$rt/lobby.log" 2>&1 &
    pids+=($!)
    status=0
    if [[ -z "$ZINDLE_UNTIL" ]]; then
        sleep "$ZINDLE_WAIT"
    elif [[ "$ZINDLE_UNTIL" == kicked ]]; then
        if play_until "$dump" seated "$ZINDLE_WAIT"; then
            echo "kick player1" >&3
            play_until "$dump" kicked 20 || status=1
        else
            status=1
        fi
        ((status == 0)) || echo "screenshot.sh: the player was not sent away; the shot shows where it stood" >&2
    elif ! play_until "$dump" "$ZINDLE_UNTIL" "$ZINDLE_WAIT"; then
        echo "screenshot.sh: the game did not reach \"$ZINDLE_UNTIL\" within ${ZINDLE_WAIT}s; the shot shows where it stood" >&2
        status=1
    fi
    if [[ -n "$ZINDLE_CLICK" ]]; then
        click_control "$dump" "$ZINDLE_CLICK" || echo "screenshot.sh: no control $ZINDLE_CLICK to click" >&2
        sleep 1
    fi
    if [[ -n "$ZINDLE_HOVER" ]]; then
        hover_control "$dump" "$ZINDLE_HOVER" || echo "screenshot.sh: no control $ZINDLE_HOVER to hover" >&2
    fi
    import -window root "$ZINDLE_OUT"
    # The lobby ends the client it launched.
    kill "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$rt"
    exit $status
'
echo "wrote $out"
