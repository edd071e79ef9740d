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

# LeakSanitizer's check at exit now and then crashes in its own tracer ("Tracer caught signal",
# then "LeakSanitizer has encountered a fatal error") after a test has passed: a known fault of the
# runtime, seen when a thread is still ending as the process exits, not a leak report. When every
# failed test failed only so, those tests run once more; any other failure stands.
#   run_suite <build folder> [ctest options]...
run_suite() {
    local dir="$1" log status=0
    shift
    log="$(mktemp)"
    run_ctest --test-dir "$dir" "$@" 2>&1 | tee "$log" || status=$?
    if [ "$status" -ne 0 ]; then
        local failed crashes
        failed="$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -cE '^[[:space:]]+[0-9]+ - ' || true)"
        crashes="$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)"
        if [ "$failed" -gt 0 ] && [ "$failed" = "$crashes" ] && grep -q 'Tracer caught signal' "$log"; then
            echo "=== only LeakSanitizer's tracer crashed ($failed test(s)): running those once more"
            status=0
            run_ctest --test-dir "$dir" --output-on-failure --rerun-failed || status=$?
        fi
    fi
    rm -f "$log"
    return "$status"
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
        run_suite "$dir" --output-on-failure -j"$(nproc)"
    fi
done
