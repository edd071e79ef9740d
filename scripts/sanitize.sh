#!/usr/bin/env bash
# Sanitizer runs for CI: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the threaded tests under ThreadSanitizer. Expects the packages of scripts/setup.sh.
#   bash scripts/sanitize.sh [address|thread]...   (default: both)
# The address build is clang's libFuzzer build (build-fuzz, see scripts/fuzz.sh): the same
# ASan + UBSan instrumentation, so the suite and the fuzz targets share one build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh
export QUIRVALE_SANITIZED=1

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)

# Tests whose subjects run threads: engine rebuilds, gesture loads, the environment switch, the
# processor's timers and loader threads, the notification thread; and every CLAP test (the
# plug-in's main and audio threads).
threaded='^(ConvolverEngine|ConvolverIRloader|GestureFiles|QuirvaleProcessor[A-Za-z]*|PluginNotifications[A-Za-z]*)\.'

run_ctest() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24" ctest "$@"
    else
        ctest "$@"
    fi
}

for kind in "${kinds[@]}"; do
    if [ "$kind" = "address" ]; then
        dir="${FUZZ_BUILD:-build-fuzz}"
        CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DQUIRVALE_BUILD_FUZZ=ON -DQUIRVALE_BUILD_BENCH=OFF
    else
        dir="build-$kind"
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DQUIRVALE_SANITIZE="$kind" -DQUIRVALE_BUILD_BENCH=OFF
    fi
    cmake --build "$dir" -j"$(nproc)"
    if [ "$kind" = "thread" ]; then
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -R "$threaded"
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -L clap
    else
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
    fi
done
