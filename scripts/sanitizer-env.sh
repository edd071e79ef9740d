# Sourced by scripts/sanitize.sh and scripts/fuzz.sh from the project root: ccache settings for
# JUCE and the sanitizer runtimes' options (stop at the first report, known system leaks).
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
