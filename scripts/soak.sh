#!/usr/bin/env bash
# The long soak under the sanitizers: scripts/soak.sh [runs] [seed]   (default: 200 runs, seed 1)
# A bot plays one launcher of the asan build for that many runs; it prints the launcher's
# resident memory along the way and fails on a sanitizer report, a crash, memory growth or a
# damaged settings file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target soak_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
TAVOMI_SOAK_RUNS="${1:-200}" TAVOMI_SOAK_SEED="${2:-1}" exec build/asan/tests/e2e/soak/soak_tests
