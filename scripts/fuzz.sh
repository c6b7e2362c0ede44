#!/usr/bin/env bash
# Builds the libFuzzer targets (GIF decoder, INI reader, the client's message handlers,
# the reference server's packet handling) with clang in build-fuzz and runs each for a
# bounded time. Non-zero exit when a target crashes, hangs or fails to build.
#
# Usage: scripts/fuzz.sh [seconds per target, default 15]   (or ZINDLE_FUZZ_SECONDS)
#
# Only the fuzz targets are built, not the client. New corpus entries go to a temporary
# folder that is removed afterwards; the seed corpora in the repository are only read.
# The input that made a target fail is kept under build-fuzz/artifacts/<target>/.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

seconds="${1:-${ZINDLE_FUZZ_SECONDS:-15}}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: seconds must be a positive whole number, not '$seconds'" >&2
    exit 2
fi
targets=(gif_fuzzer ini_fuzzer dispatch_fuzzer server_fuzzer)
build="$ZINDLE_ROOT/build-fuzz"

# clang with its fuzzer runtime (Debian 12: clang and libclang-rt-14-dev).
have_libfuzzer() {
    command -v clang++ >/dev/null 2>&1 || return 1
    local lib
    lib="$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null)"
    [[ "$lib" == /* && -f "$lib" ]]
}
if ! have_libfuzzer; then
    if [[ "$(id -u)" -eq 0 ]]; then
        echo "Installing: clang libclang-rt-14-dev"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
    else
        echo "clang with its fuzzer runtime is missing. Install it with:" >&2
        echo "  sudo apt-get install -y clang libclang-rt-14-dev" >&2
        exit 1
    fi
    if ! have_libfuzzer; then
        echo "fuzz.sh: clang's fuzzer runtime is still missing after the installation" >&2
        exit 1
    fi
fi
# The project configures as a whole (Qt, GoogleTest), even though only the fuzz targets
# are built.
zindle_install_packages

cd "$ZINDLE_ROOT"
# Debug keeps the client's assertions on; the targets add their own -O1.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DZINDLE_FUZZ=ON >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/zindle-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
    name="${target%_fuzzer}"
    seeds="$ZINDLE_ROOT/fuzz/$name/corpus"
    corpus="$work/$name/corpus"
    artifacts="$build/artifacts/$target"
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$work/$name/tmp" "$artifacts"
    echo "== $target: ${seconds}s (seeds: fuzz/$name/corpus)"
    log="$work/$name/log"
    status=0
    # The first corpus folder receives new inputs; the seed folder after it is only read.
    # -timeout makes an input that runs for 10 s a failure; `timeout` bounds the whole run.
    (cd "$work/$name" && TMPDIR="$work/$name/tmp" timeout --kill-after=10 $((seconds + 120)) \
        "$build/fuzz/$name/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds") >"$log" 2>&1 || status=$?
    if [[ $status -ne 0 ]]; then
        tail -n 60 "$log" >&2
        echo "== $target FAILED (exit $status); the failing input is in ${artifacts#"$ZINDLE_ROOT"/}/" >&2
        echo "   rerun it with: ${build#"$ZINDLE_ROOT"/}/fuzz/$name/$target ${artifacts#"$ZINDLE_ROOT"/}/<file>" >&2
        failed+=("$target")
    else
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
        echo "== $target: no crash, $(find "$corpus" -type f | wc -l) new corpus entries (discarded)"
    fi
done

if [[ ${#failed[@]} -ne 0 ]]; then
    echo "fuzz.sh: ${failed[*]} failed" >&2
    exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran ${seconds}s each without a crash"
