#!/usr/bin/env bash
# Sanitizer runs for CI: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the threaded tests under ThreadSanitizer. Expects the packages of scripts/setup.sh.
#   bash scripts/sanitize.sh [address|thread]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export QUIRVALE_SANITIZED=1

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)

run_ctest() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24" ctest "$@"
    else
        ctest "$@"
    fi
}

for kind in "${kinds[@]}"; do
    dir="build-$kind"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUIRVALE_SANITIZE="$kind" -DQUIRVALE_BUILD_BENCH=OFF
    cmake --build "$dir" -j"$(nproc)"
    if [ "$kind" = "thread" ]; then
        # The tests whose subjects run threads: engine rebuilds, the environment switch,
        # the notification thread and the plug-in's main and audio threads.
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -L threaded
    else
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
    fi
done
