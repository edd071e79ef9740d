#!/usr/bin/env bash
# Runs the whole test suite of the Release build made by scripts/setup.sh, under a virtual
# X display for the editor tests. The display must not reset when its last client leaves
# (-noreset): test programs come and go side by side, and one that connects during a reset gets
# no display at all.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$0" "$@"
fi
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
