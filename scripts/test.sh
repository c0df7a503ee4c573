#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite
# (PostgreSQL tests against a throwaway cluster started here). Then each suite
# runs once more in a single process with its cases shuffled, so a case that
# leans on what another left behind fails here. QUILL_SHUFFLE_SEED picks the
# order (default: a fresh one, printed by each suite). Last, the suites that
# matter run again built with the address and undefined-behaviour sanitizers
# (scripts/test-sanitize.sh; QUILL_SKIP_SANITIZE=1 leaves that out), and the
# request decoder and member checks are fuzzed for 60 s (scripts/fuzz.sh;
# QUILL_SKIP_FUZZ=1 leaves that out).
set -euo pipefail
cd "$(dirname "$0")/.."
# Both builds together need about 8 GiB; say so early rather than fail mid-compile.
free_kib=$(df -Pk . | awk 'NR == 2 {print $4}')
if [ "$free_kib" -lt 8000000 ]; then
  echo "warning: only $((free_kib / 1024)) MiB free here; the two builds need about 8 GiB" >&2
fi
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh
# The browser build, for the suites that play it in headless Chromium
# (ctest label web; QUILL_SKIP_WEB=1 leaves the build out and they skip).
if [ "${QUILL_SKIP_WEB:-0}" != 1 ] && [ -x scripts/build-web.sh ]; then scripts/build-web.sh; fi
BUILD_DIR=$(realpath "${QUILL_BUILD_DIR:-build}")
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILL_ASSETS="$BUILD_DIR/assets"
export BUILD_DIR QUILL_SHUFFLE_SEED=${QUILL_SHUFFLE_SEED:-0}

run_suites() {
  set -euo pipefail
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
  local failed=0 suite
  for suite in "$BUILD_DIR"/tests/*_tests; do
    echo "=== $(basename "$suite"), shuffled"
    # From the folder ctest runs the cases in.
    (cd "$BUILD_DIR/tests" && "$suite" --gtest_shuffle --gtest_random_seed="$QUILL_SHUFFLE_SEED" \
      --gtest_brief=1) || failed=1
  done
  return "$failed"
}
export -f run_suites
scripts/test-postgres.sh bash -c run_suites
[ "${QUILL_SKIP_SANITIZE:-0}" = 1 ] || scripts/test-sanitize.sh
[ "${QUILL_SKIP_FUZZ:-0}" = 1 ] || scripts/fuzz.sh 60
