#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Non-zero exit on any failure.
# Usage: scripts/test.sh [preset]   (default: release; also: asan)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
preset="${1:-release}"
zindle_install_packages
zindle_build "$preset"
cd "$ZINDLE_ROOT"
# The account store's tests run against PostgreSQL too: a server of our own for the run.
pgdir="$(mktemp -d "${TMPDIR:-/tmp}/zindle-pg.XXXXXX")"
stop_postgres() {
    "$ZINDLE_ROOT/scripts/postgres.sh" stop "$pgdir" || true
    rm -rf "$pgdir"
}
# The sound tests listen to a PulseAudio daemon of this run's own (a null sink).
stop_services() {
    zindle_stop_test_audio
    stop_postgres
}
trap stop_services EXIT
pg_line="$("$ZINDLE_ROOT/scripts/postgres.sh" start "$pgdir")"
export "${pg_line?}"
zindle_start_test_audio
# Tests run side by side, each with ports, runtime folder, display, database and sink of
# its own (docs/testing.md). Most of their time is spent waiting on the clients, the
# server's bots and turn clocks rather than on a processor, so four at a time per
# processor keeps the processors busy, up to eight at once (the most the suite has been
# run with: each web-engine or sanitized client holds a few hundred megabytes);
# ZINDLE_TEST_JOBS sets another number.
jobs="${ZINDLE_TEST_JOBS:-$((4 * $(nproc)))}"
if [[ -z "${ZINDLE_TEST_JOBS:-}" && "$jobs" -gt 8 ]]; then jobs=8; fi
ctest --preset "$preset" --parallel "$jobs"
# The Debian packages (made from the release build): built, linted, validated, and a game
# played from them unpacked.
if [[ "$preset" == release ]]; then
    "$ZINDLE_ROOT/scripts/package-test.sh"
fi
# The readers of outside input (GIF pictures, INI files, the server's packets) under the
# fuzzer, briefly.
"$ZINDLE_ROOT/scripts/fuzz.sh" 15
