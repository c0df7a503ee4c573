#!/usr/bin/env bash
# Builds the libFuzzer target of the request decoder and the member checks
# with clang, AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
# into build-fuzz/ (or $QUILL_FUZZ_BUILD_DIR), writes the seed corpus (one
# valid request per endpoint) into its corpus/ and fuzzes for SECONDS
# (default 60). A crash, leak or UB report fails the run and prints the
# reproducer, saved under build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
BUILD_DIR=${QUILL_FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${QUILL_COMPILE_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUILL_SANITIZE=address,undefined -DQUILL_FUZZ=ON -DQUILL_BUILD_TESTS=OFF \
  -DQUILL_BUILD_BENCH=OFF -DQUILL_COMPILE_JOBS="$JOBS" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target request_fuzz

FUZZ="$BUILD_DIR/bin/request_fuzz"
CORPUS="$BUILD_DIR/corpus"
FINDINGS="$BUILD_DIR/findings"
mkdir -p "$CORPUS" "$FINDINGS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
QUILL_FUZZ_WRITE_SEEDS="$CORPUS" "$FUZZ"

rc=0
"$FUZZ" -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -dict=fuzz/request.dict -artifact_prefix="$FINDINGS/" \
  "$CORPUS" || rc=$?
if [ "$rc" -ne 0 ]; then
  for f in "$FINDINGS"/*; do
    [ -f "$f" ] || continue
    echo "=== reproducer $f (run: $FUZZ $f)"
    od -A d -c "$f" | head -40
  done
  exit "$rc"
fi
