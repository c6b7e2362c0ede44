#!/usr/bin/env bash
# Checks the Debian packages as a player and an operator meet them. Builds them
# (scripts/package.sh), runs lintian on both (an error fails, warnings are listed),
# validates the menu entry, the AppStream metadata and the service's hardening, then unpacks
# both packages into a temporary root whose /usr is mounted read-only and plays from there:
# the server from the unpacked tree with the packaged options file, the unpacked lobby
# stand-in (through its /usr/games link) launching the unpacked client, which must sit at
# the table and settle a hand. The results file must land in the user's data folder and
# nothing in the unpacked tree may change. Non-zero exit on any failure, with the reason.
# Usage: scripts/package-test.sh [--no-build]   (scripts/test.sh runs it after the tests)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

fail() {
    echo "package-test: $*" >&2
    exit 1
}
step() { echo "== package-test: $*"; }

# Inside the mount namespace: /usr of the unpacked tree read-only, for root too, so that
# whatever the programs write there fails as on an installed system; then a display.
if [[ "${1:-}" == --read-only-usr ]]; then
    mount --bind "$ZINDLE_PKG_ROOT/usr" "$ZINDLE_PKG_ROOT/usr"
    mount -o remount,bind,ro "$ZINDLE_PKG_ROOT/usr"
    touch "$ZINDLE_PKG_ROOT/usr/.written" 2>/dev/null && fail "the unpacked /usr is still writable"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --play
fi

# Under the display: the server with the packaged options file (this run's port, file and
# pace on top), the lobby through its /usr/games link, and the client it finds by itself.
if [[ "${1:-}" == --play ]]; then
    source "$ZINDLE_ROOT/scripts/play.sh"
    r="$ZINDLE_PKG_ROOT" w="$ZINDLE_PKG_WORK"
    port=$((20000 + RANDOM % 10000))
    "$r/usr/games/zindle-server" --config "$ZINDLE_PKG_CONF" --port "$port" --http-port $((port + 1)) \
        --db "$w/accounts.db" --instance package-test --seed 7 --bot-delay 1 --bot-think 300 \
        --turn-seconds 5 --hash-iterations 1000 2>"$w/server.log" &
    server=$!
    sleep 1
    HOME="$w/home" XDG_DATA_HOME="$w/data" XDG_RUNTIME_DIR="$w/rt" ZINDLE_STATE_DUMP="$w/dump.json" \
        ZINDLE_LOBBY_CREDENTIAL=secret "$r/usr/games/zindle-lobby" --headless --title "zindle lobby $port" \
        --user player1 --host 127.0.0.1 --port "$port" </dev/null >"$w/lobby.log" 2>&1 &
    lobby=$!
    status=0
    if ! play_until "$w/dump.json" seated 120; then
        echo "package-test: the unpacked client did not sit at the table" >&2
        status=1
    elif ! play_until "$w/dump.json" settled 300; then
        echo "package-test: the unpacked client did not settle a hand" >&2
        status=1
    fi
    # The lobby ends the client it launched; the server stops as systemd stops it.
    kill "$lobby" 2>/dev/null || true
    wait "$lobby" 2>/dev/null || true
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    grep -q 'zindle-server info: stopped' "$w/server.log" ||
        { echo "package-test: the server did not stop cleanly on SIGTERM" >&2; status=1; }
    exit $status
fi

if [[ "${1:-}" != --no-build ]]; then
    "$ZINDLE_ROOT/scripts/package.sh" >/dev/null
fi
packages="$ZINDLE_ROOT/build/packages"
game_deb="$(ls "$packages"/zindle_*.deb 2>/dev/null | head -n 1)"
server_deb="$(ls "$packages"/zindle-server_*.deb 2>/dev/null | head -n 1)"
[[ -f "$game_deb" && -f "$server_deb" ]] || fail "no packages in ${packages#"$ZINDLE_ROOT"/} (scripts/package.sh makes them)"
for tool in lintian desktop-file-validate appstreamcli systemd-analyze unshare xvfb-run xdotool jq; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages.txt lists its package)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zindle-package-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# ---- lintian: no error; every tag is shown ----
for deb in "$game_deb" "$server_deb"; do
    step "lintian $(basename "$deb")"
    status=0
    lintian --allow-root --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
    sed 's/^/    /' "$work/lintian.log"
    [[ $status -eq 0 ]] || fail "lintian reports an error in $(basename "$deb") (exit $status)"
done

root="$work/root"
mkdir -p "$root"
dpkg-deb -x "$game_deb" "$root"
dpkg-deb -x "$server_deb" "$root"

# ---- the menu entry, AppStream and the service ----
step "desktop entry, icons and AppStream metadata"
desktop="$root/usr/share/applications/zindle.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses ${desktop#"$root"}"
exec_path="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[[ -x "$root$exec_path" ]] || fail "the menu entry starts $exec_path, which the package does not hold"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    [[ -f "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ]] || fail "no $size icon $icon.png"
done
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "no scalable icon $icon.svg"
metainfo="$(ls "$root"/usr/share/metainfo/*.metainfo.xml)"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses ${metainfo#"$root"}"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli refuses the installed tree (metadata, entry, icons)"

step "the service's hardening"
unit="$root/lib/systemd/system/zindle-server.service"
security="$(systemd-analyze security --offline=true --no-pager "$unit" 2>&1)" || true
exposure="$(sed -n 's/.*Overall exposure level for zindle-server.service: \([0-9.]*\).*/\1/p' <<<"$security")"
[[ -n "$exposure" ]] || { echo "$security" >&2; fail "systemd-analyze gave no exposure level"; }
echo "    overall exposure level: $exposure (at most 2.0)"
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' || { echo "$security" >&2; fail "the service's exposure level $exposure is above 2.0"; }
exec_start="$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")"
[[ -x "$root$exec_start" ]] || fail "the service starts $exec_start, which the package does not hold"
conf="$(sed -n 's/^ExecStart=.*--config \([^ ]*\).*/\1/p' "$unit")"
[[ -f "$root$conf" ]] || fail "the service reads $conf, which the package does not hold"

# ---- playing from the unpacked tree ----
step "playing from the unpacked tree, /usr read-only"
find "$root" -printf '%p %s %T@ %m %l\n' | sort >"$work/tree-before"
mkdir -p "$work/home" "$work/data" "$work/rt"
chmod 700 "$work/rt"
export ZINDLE_PKG_ROOT="$root" ZINDLE_PKG_WORK="$work" ZINDLE_PKG_CONF="$root$conf"
status=0
# The same lock as the tests that start servers and displays; a mount namespace of its own
# for the read-only /usr.
flock /tmp/zindle-e2e.lock unshare --mount --propagation private "$0" --read-only-usr || status=$?
if [[ $status -ne 0 ]]; then
    for log in server lobby; do
        [[ -s "$work/$log.log" ]] && { echo "--- $log.log (last lines)" >&2; tail -n 30 "$work/$log.log" >&2; }
    done
    fail "playing from the unpacked tree failed"
fi
grep -q 'launched .*/usr/lib/games/zindle/zindle/zindle' "$work/lobby.log" ||
    { cat "$work/lobby.log" >&2; fail "the lobby did not launch the unpacked client"; }
results="$work/data/zindle/info.vq"
[[ -f "$results" ]] && grep -q 'juNum:1' "$results" ||
    fail "the settled hand is not in the user's data folder (${results#"$work"/})"
find "$root" -printf '%p %s %T@ %m %l\n' | sort >"$work/tree-after"
diff "$work/tree-before" "$work/tree-after" >&2 || fail "playing changed the unpacked tree"
echo "    seated, a hand settled, results in \$XDG_DATA_HOME/zindle/info.vq, the unpacked tree unchanged"
step "passed"
