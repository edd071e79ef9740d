#!/usr/bin/env bash
# Sanitizer runs for CI: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the threaded tests under ThreadSanitizer. Expects the packages of scripts/setup.sh.
#   bash scripts/sanitize.sh [address|thread]...   (default: both)
# The address build is clang's libFuzzer build (build-fuzz, see scripts/fuzz.sh): the same
# ASan + UBSan instrumentation, so the suite and the fuzz targets share one build. The thread
# build compiles only the targets its tests need.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh
export QUIRVALE_SANITIZED=1
# The torture test runs briefly here (it has a whole Release run of its own).
export QUIRVALE_TORTURE_SECONDS="${QUIRVALE_TORTURE_SECONDS:-3}"

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)

# Tests whose subjects run threads: the workers and far-tail threads, engine rebuilds, gesture
# loads, the environment switch, the processor's timers and loader threads, the notification
# thread; and every CLAP test (the plug-in's main and audio threads).
threaded='^(ConvolverEngine|ConvolverBackgroundThread|WorkerThread|ConvolverIRloader|GestureFiles|QuirvaleProcessor[A-Za-z]*|PluginNotifications[A-Za-z]*)\.'
thread_targets=(engine_tests processor_tests framework_tests clap_bridge_tests clap_module_tests QuirvalePlugin)

# A virtual display that never resets between clients, as in scripts/test.sh.
run_ctest() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest "$@"
    else
        ctest "$@"
    fi
}

for kind in "${kinds[@]}"; do
    if [ "$kind" = "address" ]; then
        dir="${FUZZ_BUILD:-build-fuzz}"
        configure_sanitizer_build address "$dir"
        cmake --build "$dir" -j"$(nproc)"
    else
        dir="build-$kind"
        configure_sanitizer_build "$kind" "$dir"
        cmake --build "$dir" -j"$(nproc)" --target "${thread_targets[@]}"
    fi

    if [ "$kind" = "thread" ]; then
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -R "$threaded"
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -L clap
    else
        run_ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
    fi
done
