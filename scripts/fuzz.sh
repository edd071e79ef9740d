#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each on its committed seed corpus.
#   bash scripts/fuzz.sh [target]...        (default: every tests/fuzz/Fuzz*.cpp)
# Environment:
#   FUZZ_SECONDS   seconds per target (default 30)
#   FUZZ_PARALLEL  targets run at once (default 1; each target is one process)
#   FUZZ_BUILD     build folder (default build-fuzz)
#   FUZZ_MERGE=1   merge what the run found into tests/fuzz/corpus/<target>/ afterwards
# New inputs go to $FUZZ_BUILD/fuzz-work/<target>/; a crash leaves its input in
# $FUZZ_BUILD/fuzz-artifacts/<target>/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh

seconds="${FUZZ_SECONDS:-30}"
parallel="${FUZZ_PARALLEL:-1}"
dir="${FUZZ_BUILD:-build-fuzz}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in tests/fuzz/Fuzz*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

configure_sanitizer_build address "$dir" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

run_target() {
    local target="$1" work="$dir/fuzz-work/$1" artifacts="$dir/fuzz-artifacts/$1/"
    mkdir -p "$work" "$artifacts"
    # The scratch corpus first: libFuzzer writes new inputs only into its first folder. The
    # per-input limit leaves room for a 60 s response prepared under the sanitizers.
    if "$dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$work" "tests/fuzz/corpus/$target" >"$dir/fuzz-$target.log" 2>&1; then
        echo "$target: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz-$target.log" | grep -o '[0-9]*$') runs in ${seconds} s)"
    else
        echo "$target: FAILED, see $dir/fuzz-$target.log and $artifacts"
        tail -40 "$dir/fuzz-$target.log"
        return 1
    fi
    if [ "${FUZZ_MERGE:-0}" = "1" ]; then
        "$dir/tests/fuzz/$target" -merge=1 "tests/fuzz/corpus/$target" "$work" >/dev/null 2>&1
    fi
}

failed=0
running=0
pids=()
for target in "${targets[@]}"; do
    run_target "$target" &
    pids+=($!)
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
        running=$((running - 1))
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit "$failed"
