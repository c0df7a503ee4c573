#!/usr/bin/env bash
# Builds the libraries and their suites with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $QUILL_SANITIZE_BUILD_DIR) and runs those suites; the first report fails the
# run. QUILL_SANITIZE_SUITES picks the suites (the game's needs the most time).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QUILL_SANITIZE_BUILD_DIR:-build-sanitize}
SUITES=${QUILL_SANITIZE_SUITES:-common_tests engine_tests net_tests platform_tests server_tests}
# A sanitized compile takes more memory than a plain one (about 0.8 GiB).
MEM_JOBS=$(awk '/MemTotal/ {print int($2 / 800000)}' /proc/meminfo)
JOBS=$(nproc)
[ "$MEM_JOBS" -lt "$JOBS" ] && JOBS=$MEM_JOBS
[ "$JOBS" -lt 1 ] && JOBS=1
# Line tables only: reports keep file and line, the build stays a few GiB smaller.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DQUILL_SANITIZE=address,undefined -DQUILL_BUILD_BENCH=OFF \
  -DQUILL_COMPILE_JOBS=${QUILL_COMPILE_JOBS:-$JOBS} >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j"$(nproc)" --target $SUITES

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
LABELS="^($(echo $SUITES | tr ' ' '|'))\$"
scripts/test-postgres.sh ctest --test-dir "$BUILD_DIR" -L "$LABELS" --output-on-failure \
  -j"$(nproc)" --timeout 900
