#!/usr/bin/env bash
# scripts/run-game.sh starts everything in the user's own runtime folder: on a desktop it
# holds the sockets of the audio server and of a Wayland display, which the client needs.
# A staged tree of stand-ins records the folder each program was started with; when the
# lobby ends, the script stops the server again.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stage/bin" "$work/runtime"
chmod 700 "$work/runtime"
for tool in zindle-server zindle-lobby; do
    cat >"$work/stage/bin/$tool" <<STUB
#!/usr/bin/env bash
echo "\${XDG_RUNTIME_DIR:-unset}" >"$work/$tool.runtime"
echo \$\$ >"$work/$tool.pid"
[[ "$tool" == zindle-server ]] && exec sleep 30
exit 0
STUB
    chmod +x "$work/stage/bin/$tool"
done

status=0
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" ZINDLE_STAGE="$work/stage" \
    timeout 20 "$root/scripts/run-game.sh" 4000 8088 >"$work/out" 2>&1 || {
    echo "FAIL: run-game.sh ended with $?:" >&2
    cat "$work/out" >&2
    status=1
}

for tool in zindle-server zindle-lobby; do
    seen="$(cat "$work/$tool.runtime" 2>/dev/null || echo "not started")"
    if [[ "$seen" != "$work/runtime" ]]; then
        echo "FAIL: $tool ran with XDG_RUNTIME_DIR=$seen, not the user's $work/runtime" >&2
        status=1
    fi
done
[[ -d "$work/runtime" ]] || { echo "FAIL: the user's runtime folder was removed" >&2; status=1; }
server="$(cat "$work/zindle-server.pid" 2>/dev/null || true)"
if [[ -n "$server" ]] && kill -0 "$server" 2>/dev/null; then
    echo "FAIL: the server still runs after the lobby ended" >&2
    kill "$server"
    status=1
fi
[[ $status -eq 0 ]] && echo "run-game.sh keeps the user's runtime folder"
exit $status
