#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs them.
#
# Usage:
#   scripts/fuzz.sh [SECONDS]         every target for SECONDS (default 15, or
#                                     ZINDLE_FUZZ_SECONDS) from its seeds, printing its
#                                     inputs a second. New corpus entries go to a temporary
#                                     folder that is removed afterwards.
#   scripts/fuzz.sh --campaign HOURS [TARGET...]
#                                     HOURS of fuzzing in all (a decimal number), shared
#                                     evenly by the targets (all of them, or those named,
#                                     e.g. "ini dispatch"), one after the other. Each
#                                     target's corpus is kept under build-fuzz/corpus/<name>
#                                     and merged and minimised after its run; a crash does
#                                     not end the target's share of the time. A summary line
#                                     per target (inputs run, inputs a second, corpus size,
#                                     crashes) is printed and added to
#                                     build-fuzz/campaign-summary.txt.
#
# Non-zero exit when a target crashes, hangs or fails to build. The input that made a
# target fail is kept under build-fuzz/artifacts/<target>/; in a campaign every such input
# is also copied into the target's seeds (fuzz/<name>/corpus/regression-*), so that it is
# replayed by every later run once the fault is mended. Only the fuzz targets are built,
# not the client.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The targets: fuzz/<name>/ holds <name>_fuzzer and its seeds in fuzz/<name>/corpus.
targets=(
    gif
    ini
    dispatch
    server
    socks5
    launch
    lobby
    chat
)
# libFuzzer options of a target beyond the common ones. The targets that keep one client
# for the whole process (fuzz/common/client_rig.h) leave memory to later inputs by design
# (a new client when a program ends, containers that grow and are freed by the next
# reset), so libFuzzer's check after every input, which runs an input again whenever it
# allocated more than it freed, would run one input in six twice for nothing. A leak
# still fails the run when the process ends (LeakSanitizer names where the memory was
# allocated; there is no single input to keep for it).
rig_options="-detect_leaks=0"
# The dispatch target runs the client's whole way to a table on every input, thousands of
# coverage features an input; libFuzzer's entropic schedule looks each one up among the
# rarest features as long as its count is under the threshold (255 hits by default), a
# fifth of a run at the default. At 32 the bookkeeping costs little and the run reaches as
# much coverage in as many inputs.
declare -A target_options=(
    [ini]="-dict=$ZINDLE_ROOT/fuzz/ini/ini.dict"
    [launch]="-max_len=8192"
    [dispatch]="$rig_options -entropic_feature_frequency_threshold=32"
    [socks5]="$rig_options"
    [lobby]="$rig_options"
    [chat]="$rig_options"
)
# AddressSanitizer options of a target beyond the common ones (below). The INI target
# allocates a hundred strings an input; recording where each was allocated costs a
# twentieth of its run. Its inputs are checked for leaks one by one, so a report names the
# input, and running that input again (the command fuzz.sh prints) shows the allocations'
# stacks. The targets that keep one client keep the stacks: their leaks are reported only
# when the process ends, with nothing else to go by.
declare -A target_asan_options=(
    [ini]="malloc_context_size=0"
)

usage() {
    echo "usage: scripts/fuzz.sh [SECONDS] | --campaign HOURS [TARGET...]" >&2
    exit 2
}

campaign_hours=""
seconds="${ZINDLE_FUZZ_SECONDS:-15}"
case "${1:-}" in
    --campaign)
        [[ $# -ge 2 && "$2" =~ ^[0-9]*\.?[0-9]+$ ]] || usage
        campaign_hours="$2"
        if [[ $# -gt 2 ]]; then
            for name in "${@:3}"; do
                [[ " ${targets[*]} " == *" $name "* ]] || { echo "fuzz.sh: no target '$name' (${targets[*]})" >&2; exit 2; }
            done
            targets=("${@:3}")
        fi
        ;;
    "") ;;
    *)
        [[ $# -eq 1 ]] || usage
        seconds="$1"
        ;;
esac
if [[ -z "$campaign_hours" ]] && ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: seconds must be a positive whole number, not '$seconds'" >&2
    exit 2
fi

# ZINDLE_FUZZ_BUILD names another build folder (a campaign can run while targets are
# worked on in a folder of their own).
build="${ZINDLE_FUZZ_BUILD:-$ZINDLE_ROOT/build-fuzz}"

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
cmake --build "$build" --parallel 2 --target "${targets[@]/%/_fuzzer}"

work="$(mktemp -d "${TMPDIR:-/tmp}/zindle-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# AddressSanitizer keeps freed memory out of use for a while to catch late uses of it;
# its default of 256 MB makes every target churn through memory the processor no longer
# holds in its caches, where 4 MB still spans the frees of many inputs of a few
# kilobytes (the INI target runs some 6 % faster than with 16 MB). Fresh allocations are
# not filled with a pattern (UBSan and the checks find wrong values; the filling cost a
# tenth of each run). An ASAN_OPTIONS of the caller's own replaces all of these.
asan_options="${ASAN_OPTIONS:-quarantine_size_mb=4:max_malloc_fill_size=0}"
own_asan_options="${ASAN_OPTIONS:+yes}"

# A libFuzzer log's final figure: stat <name> from -print_final_stats.
stat_of() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }

# run_target NAME SECONDS CORPUS LOG: one libFuzzer run of the target from CORPUS (which
# receives the new inputs) and its seeds; its exit status is the run's.
run_target() {
    local name="$1" secs="$2" corpus="$3" log="$4"
    local artifacts="$build/artifacts/${name}_fuzzer"
    mkdir -p "$corpus" "$artifacts" "$work/$name/tmp"
    local -a extra
    read -r -a extra <<<"${target_options[$name]:-}"
    local asan="$asan_options"
    if [[ -z "$own_asan_options" && -n "${target_asan_options[$name]:-}" ]]; then
        asan="$asan:${target_asan_options[$name]}"
    fi
    # -timeout makes an input that runs for 10 s a failure; `timeout` bounds the whole run.
    (cd "$work/$name" && ASAN_OPTIONS="$asan" TMPDIR="$work/$name/tmp" timeout --kill-after=10 $((secs + 300)) \
        "$build/fuzz/$name/${name}_fuzzer" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "${extra[@]}" \
        "$corpus" "$ZINDLE_ROOT/fuzz/$name/corpus") >"$log" 2>&1
}

# ---- The short run: every target for a few seconds, as scripts/test.sh runs it ----
if [[ -z "$campaign_hours" ]]; then
    failed=()
    for name in "${targets[@]}"; do
        target="${name}_fuzzer"
        artifacts="$build/artifacts/$target"
        rm -rf "$artifacts"
        echo "== $target: ${seconds}s (seeds: fuzz/$name/corpus)"
        log="$work/$name.log"
        mkdir -p "$work/$name"
        status=0
        run_target "$name" "$seconds" "$work/$name/corpus" "$log" || status=$?
        if [[ $status -ne 0 ]]; then
            tail -n 60 "$log" >&2
            echo "== $target FAILED (exit $status); the failing input is in ${artifacts#"$ZINDLE_ROOT"/}/" >&2
            echo "   rerun it with: ${build#"$ZINDLE_ROOT"/}/fuzz/$name/$target ${artifacts#"$ZINDLE_ROOT"/}/<file>" >&2
            failed+=("$target")
        else
            echo "== $target: $(stat_of number_of_executed_units "$log") inputs," \
                "$(stat_of average_exec_per_sec "$log") inputs/s, no crash," \
                "$(find "$work/$name/corpus" -type f | wc -l) new corpus entries (discarded)"
        fi
    done
    if [[ ${#failed[@]} -ne 0 ]]; then
        echo "fuzz.sh: ${failed[*]} failed" >&2
        exit 1
    fi
    echo "fuzz.sh: ${#targets[@]} targets ran ${seconds}s each without a crash"
    exit 0
fi

# ---- The campaign ----
total=$(awk -v h="$campaign_hours" 'BEGIN { printf "%d", h * 3600 }')
share=$((total / ${#targets[@]}))
if [[ $share -lt 1 ]]; then
    echo "fuzz.sh: $campaign_hours hours leave less than a second for each of ${#targets[@]} targets" >&2
    exit 2
fi
# A target that crashes this often in one share is not fuzzed further until mended.
max_crashes=10
summary="$build/campaign-summary.txt"
summary_from=$(( $( (cat "$summary" 2>/dev/null || true) | wc -l) + 1 ))
{
    echo "# scripts/fuzz.sh --campaign $campaign_hours: ${share}s per target, started $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "# on $(nproc) processors, $(uname -m), load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
} >>"$summary"
echo "== campaign: $campaign_hours hours, ${share}s for each of ${#targets[@]} targets"

crashed=()
for name in "${targets[@]}"; do
    target="${name}_fuzzer"
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$target"
    rm -rf "$artifacts"
    mkdir -p "$corpus"
    echo "== $target: ${share}s (corpus: ${corpus#"$ZINDLE_ROOT"/}, seeds: fuzz/$name/corpus)"
    units=0
    fuzzed=0
    crashes=0
    run=0
    start=$SECONDS
    while (( SECONDS - start < share && crashes < max_crashes )); do
        left=$((share - (SECONDS - start)))
        run=$((run + 1))
        log="$work/$name.$run.log"
        began=$SECONDS
        status=0
        run_target "$name" "$left" "$corpus" "$log" || status=$?
        fuzzed=$((fuzzed + SECONDS - began))
        ran="$(stat_of number_of_executed_units "$log")"
        units=$((units + ${ran:-0}))
        if [[ $status -eq 0 ]]; then break; fi
        crashes=$((crashes + 1))
        tail -n 40 "$log" >&2
        # Every failing input becomes a regression seed.
        for f in "$artifacts"/*; do
            [[ -f "$f" ]] || continue
            kind="$(basename "$f" | cut -d- -f1)"
            seed="$ZINDLE_ROOT/fuzz/$name/corpus/regression-$kind-$(sha1sum "$f" | cut -c1-12)"
            if [[ ! -e "$seed" ]]; then
                cp "$f" "$seed"
                echo "== $target: $kind kept as ${seed#"$ZINDLE_ROOT"/}" >&2
            fi
        done
    done
    # Merge what the run found into a minimal corpus that covers as much.
    merged="$work/$name/merged"
    rm -rf "$merged"
    mkdir -p "$merged"
    read -r -a extra <<<"${target_options[$name]:-}"
    if (cd "$work/$name" && ASAN_OPTIONS="$asan_options" "$build/fuzz/$name/$target" -merge=1 -timeout=10 -rss_limit_mb=2048 "${extra[@]}" \
        "$merged" "$corpus" "$ZINDLE_ROOT/fuzz/$name/corpus") >"$work/$name.merge.log" 2>&1; then
        rm -rf "$corpus"
        mv "$merged" "$corpus"
    else
        echo "== $target: the merge failed, the corpus stays as the run left it" >&2
        tail -n 20 "$work/$name.merge.log" >&2
    fi
    files=$(find "$corpus" -type f | wc -l)
    size=$(du -sk "$corpus" | cut -f1)
    rate=$(( fuzzed > 0 ? units / fuzzed : 0 ))
    line="$target: $units inputs in ${fuzzed}s, $rate inputs/s, corpus $files inputs (${size} KiB), crashes $crashes"
    echo "== $line"
    echo "$line" >>"$summary"
    if [[ $crashes -ne 0 ]]; then crashed+=("$target"); fi
done

echo "== summary (added to ${summary#"$ZINDLE_ROOT"/}):"
tail -n +"$summary_from" "$summary"
if [[ ${#crashed[@]} -ne 0 ]]; then
    echo "fuzz.sh: ${crashed[*]} crashed; the inputs are regression seeds now (git status fuzz/)" >&2
    exit 1
fi
