#!/usr/bin/env bash
# Takes a screenshot of the running game under Xvfb.
# Usage: scripts/screenshot.sh OUT.png [seconds to wait] -- command [args...]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out="$1"; shift
wait_s=3
if [[ "${1:-}" != "--" ]]; then wait_s="$1"; shift; fi
[[ "${1:-}" == "--" ]] && shift
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: scripts/test.sh installs it" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$@" &
    app=$!
    sleep '"$wait_s"'
    import -window root "'"$out"'" 2>/dev/null || xwd -root -silent | convert xwd:- "'"$out"'"
    kill $app 2>/dev/null || true
    wait $app 2>/dev/null || true
' _ "$@"
echo "wrote $out"
