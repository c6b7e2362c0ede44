# Plays the client under an X display from the outside, as a player would: reads where the
# controls stand from the client's state dump (jq) and clicks them (xdotool). The dump
# places windows and controls in the game's own pixels; the screen shows each of them as
# zoom x pixel ratio screen pixels (both named in the dump), so every place is scaled.
# shellcheck shell=bash

# dump_query DUMP JQ-EXPRESSION: the expression's value on the latest dump ("" without one).
dump_query() {
    [[ -s "$1" ]] || { echo ""; return; }
    jq -r "$2" "$1" 2>/dev/null || echo ""
}

# control_field DUMP WINDOW CONTROL FIELD
control_field() {
    dump_query "$1" ".windows[] | select(.name == \"$2\") | .controls[] | select(.name == \"$3\") | .$4"
}

# pixel_scale DUMP: screen pixels per pixel of the game (1 without a dump that says more).
pixel_scale() {
    local s
    s="$(dump_query "$1" '((.screen.pixelRatio // 1) * (.screen.zoom // 1))')"
    echo "${s:-1}"
}

# control_centre DUMP CONTROL [WINDOW]: "x y", the middle of a control on the screen.
control_centre() {
    local d="$1" name="$2" win="${3:-MainForm}" wx wy x y w h s
    wx="$(dump_query "$d" ".windows[] | select(.name == \"$win\") | .left")"
    wy="$(dump_query "$d" ".windows[] | select(.name == \"$win\") | .top")"
    x="$(control_field "$d" "$win" "$name" x)"
    y="$(control_field "$d" "$win" "$name" y)"
    w="$(control_field "$d" "$win" "$name" width)"
    h="$(control_field "$d" "$win" "$name" height)"
    [[ -n "$x" && -n "$wx" ]] || return 1
    s="$(pixel_scale "$d")"
    echo "$(awk -v a="$wx" -v b="$x" -v c="$w" -v s="$s" 'BEGIN { printf "%d", (a + b + c / 2) * s }')" \
        "$(awk -v a="$wy" -v b="$y" -v c="$h" -v s="$s" 'BEGIN { printf "%d", (a + b + c / 2) * s }')"
}

# click_control DUMP CONTROL [WINDOW]: a left click in the middle of a control.
click_control() {
    local at
    at="$(control_centre "$@")" || return 1
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at click 1
    sleep 0.3
}

# hover_control DUMP CONTROL [WINDOW]: the mouse over a control, long enough for its hint.
hover_control() {
    local at
    at="$(control_centre "$@")" || return 1
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at
    sleep 0.2
    # A small move inside the control, as a hand on the mouse makes: the hint follows it.
    xdotool mousemove_relative --sync 1 1
    sleep 2
}

# click_in DUMP WINDOW CONTROL DY [double]: a click on a control of any window, DY pixels
# below its top (the middle when DY is "mid"), a double click when asked.
click_in() {
    local d="$1" win="$2" name="$3" dy="$4" clicks="${5:-1}" wx wy x y w h s
    wx="$(dump_query "$d" ".windows[] | select(.name == \"$win\") | .left")"
    wy="$(dump_query "$d" ".windows[] | select(.name == \"$win\") | .top")"
    x="$(control_field "$d" "$win" "$name" x)"
    y="$(control_field "$d" "$win" "$name" y)"
    w="$(control_field "$d" "$win" "$name" width)"
    h="$(control_field "$d" "$win" "$name" height)"
    [[ -n "$x" && -n "$wx" ]] || return 1
    [[ "$dy" == mid ]] && dy="$(awk -v c="$h" 'BEGIN { printf "%d", c / 2 }')"
    s="$(pixel_scale "$d")"
    xdotool mousemove --sync "$(awk -v a="$wx" -v b="$x" -v c="$w" -v s="$s" 'BEGIN { printf "%d", (a + b + c / 3) * s }')" \
        "$(awk -v a="$wy" -v b="$y" -v c="$dy" -v s="$s" 'BEGIN { printf "%d", (a + b + c) * s }')" \
        click --repeat "$clicks" --delay 80 1
    sleep 0.3
}

# say_line DUMP TEXT: types a line into the chat box with real keys and sends it.
say_line() {
    click_control "$1" Chat || return 1
    xdotool type --delay 30 "$2"
    sleep 0.2
    xdotool key Return
    sleep 0.5
}

window_visible() { [[ "$(dump_query "$1" ".windows[] | select(.name == \"$2\") | .visible")" == true ]]; }
bubble_fading() { [[ "$(dump_query "$1" ".chat.bubbles[$2].fading")" == true ]]; }

# chat_step DUMP STATE: at most one chat action towards STATE (chat_phase counts them).
chat_phase=0
chat_step() {
    local d="$1" state="$2"
    seated "$d" || return 0
    case "$state" in
        chatting)
            case "$chat_phase" in
                0) say_line "$d" "hello everyone, good luck" && chat_phase=1 ;;
                1) sleep 1; say_line "$d" "ready when you are" && chat_phase=2 ;;
                2) window_visible "$d" huifu || click_control "$d" imgword1
                   chat_phase=3 ;;
                3) click_in "$d" huifu List1 10 2 && chat_phase=4 ;;
                *) sleep 1.5; window_visible "$d" Talk || click_control "$d" "AnNiu(1)" ;;
            esac ;;
        phrases1|phrases2)
            local n="${state#phrases}"
            [[ "$(control_field "$d" huifu "List$n" visible)" == true ]] && window_visible "$d" huifu ||
                click_control "$d" "imgword$n" ;;
        bubbles)
            window_visible "$d" huifu || { click_control "$d" imgword1; return 0; }
            click_in "$d" huifu List1 10 2
            sleep 1.5 ;;
    esac
}

seated() { [[ "$(dump_query "$1" '[.table.seats[] | select(.name != "")] | length')" == 3 ]]; }
my_turn_open() {
    [[ "$(dump_query "$1" '.table.canOperate and (.table.turnCallSent | not)')" == true &&
       "$(control_field "$1" MainForm "Operation(5)" visible)" == true ]]
}

# play_step DUMP MODE: at most one click of the player's turn. MODE "tile" makes a tile
# call on a kind nobody has called, "pass" passes, "open" only opens the tile buttons.
play_step() {
    local d="$1" mode="$2" kind
    my_turn_open "$d" || return 0
    if [[ "$mode" == pass ]]; then
        click_control "$d" "Operation(4)"
        return 0
    fi
    if [[ "$(control_field "$d" MainForm "MJ_Oper(0)" visible)" != true ]]; then
        click_control "$d" "Operation(2)"
        return 0
    fi
    [[ "$mode" == open ]] && return 0
    if [[ "$(dump_query "$d" '.table.clickCount')" == 0 ]]; then
        kind="$(dump_query "$d" '[range(27)] - .table.calledKinds | .[(now | floor) % length]')"
        [[ -n "$kind" ]] && click_control "$d" "MJ_Oper($kind)"
        return 0
    fi
    click_control "$d" "Operation(5)"
}

settings_shown() { [[ "$(dump_query "$1" '.windows[] | select(.name == "VosSet") | .visible')" == true ]]; }

# reached DUMP STATE
reached() {
    local d="$1"
    case "$2" in
        seated) seated "$d" ;;
        dealt) [[ "$(dump_query "$d" '.table.inHand and (.table.turnCountdownOn or .table.canOperate)')" == true ]] ;;
        turn) my_turn_open "$d" && [[ "$(control_field "$d" MainForm "MJ_Oper(0)" visible)" == true ]] ;;
        result) [[ "$(control_field "$d" MainForm award visible)" == true ]] ;;
        settled) [[ "$(dump_query "$d" '.windows[] | select(.name == "Score") | .visible')" == true ]] ;;
        settings) settings_shown "$d" ;;
        chatting) window_visible "$d" Talk &&
            [[ "$(dump_query "$d" '.windows[] | select(.name == "Talk") | .controls[] | select(.name == "Text1") | .lines | length')" -ge 3 ]] ;;
        phrases1|phrases2) window_visible "$d" huifu &&
            [[ "$(control_field "$d" huifu "List${2#phrases}" visible)" == true ]] ;;
        bubbles) bubble_fading "$d" 0 && bubble_fading "$d" 1 && bubble_fading "$d" 2 ;;
        kicked) window_visible "$d" frmOtherExit ;;
    esac
}

# play_until DUMP STATE SECONDS: plays towards STATE; false when the time ran out.
play_until() {
    local d="$1" state="$2" deadline=$((SECONDS + $3)) started=0 mode=tile
    case "$state" in
        turn) mode=open ;;
        settled) mode=pass ;;
    esac
    while ((SECONDS < deadline)); do
        if reached "$d" "$state"; then
            # Let the last animation frame and the window settle before the shot.
            sleep 1
            return 0
        fi
        if [[ "$state" == settings ]]; then
            # The bar's settings button opens the window over the table.
            seated "$d" && ! settings_shown "$d" && click_control "$d" "AnNiu(3)"
            sleep 0.2
            continue
        fi
        case "$state" in
            chatting|phrases1|phrases2|bubbles) chat_step "$d" "$state"; sleep 0.2; continue ;;
            kicked) sleep 0.2; continue ;;  # the server does it; nothing to click meanwhile
        esac
        if [[ "$state" != seated ]] && ((started == 0)) && seated "$d"; then
            click_control "$d" "AnNiu(2)" && started=1
        fi
        ((started == 1)) && [[ "$state" != dealt ]] && play_step "$d" "$mode"
        sleep 0.2
    done
    return 1
}
