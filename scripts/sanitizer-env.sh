# Sourced by scripts/sanitize.sh and scripts/fuzz.sh from the project root: ccache settings for
# JUCE, the sanitizer runtimes' options (stop at the first report, known system leaks) and the one
# way both scripts configure a sanitizer build, so that they share its objects.
# The sanitizer builds precompile headers: ccache caches such compilations only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
# intercept_tls_get_addr=0: this clang's runtime (14) guesses the extent of a thread's dynamic TLS
# block from a header that only glibc before 2.25 wrote. Here the block is a plain heap allocation;
# when one happens to start 16 bytes into a page, the guess reads garbage as its start and size, and
# the leak check at exit crashes in its tracer scanning that range ("Tracer caught signal 11"), on
# every run of a program whose heap lays out so. The blocks are allocated by the dynamic linker,
# which the leak check scans as roots anyway, so nothing it could find is lost.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

# configure_sanitizer_build address|thread <folder>
# address: clang's libFuzzer build (ASan + UBSan, fuzz targets included); thread: clang with TSan.
# -O1 and line tables only (-g1): reports still name file and line, and the instrumented build
# takes a third less time (and far less memory and disk) than at -O2 with full debug information.
# Where the Release build folder exists (scripts/setup.sh), its resources library is linked
# instead of generating and compiling the same data again (the folder brings it up to date).
configure_sanitizer_build() {
    local kind="$1" dir="$2"
    local flags="-O1 -g1 -DNDEBUG"
    local common=(-S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIRVALE_BUILD_BENCH=OFF
                  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags")
    if [ -f build/CMakeCache.txt ]; then
        common+=(-DQUIRVALE_PREBUILT_RESOURCES="$PWD/build")
    fi
    if [ "$kind" = "address" ]; then
        CC=clang CXX=clang++ cmake "${common[@]}" -DQUIRVALE_BUILD_FUZZ=ON
    else
        CC=clang CXX=clang++ cmake "${common[@]}" -DQUIRVALE_SANITIZE="$kind"
    fi
}
