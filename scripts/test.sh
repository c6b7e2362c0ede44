#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Non-zero exit on any failure.
# Usage: scripts/test.sh [preset]   (default: release; also: asan)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
preset="${1:-release}"
zindle_install_packages
zindle_build "$preset"
cd "$ZINDLE_ROOT"
# The sound tests listen to a PulseAudio daemon of this run's own (a null sink).
zindle_start_test_audio
trap zindle_stop_test_audio EXIT
ctest --preset "$preset"
# The readers of outside input (GIF pictures, INI files, the server's packets) under the
# fuzzer, briefly.
"$ZINDLE_ROOT/scripts/fuzz.sh" 15
