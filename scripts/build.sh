#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QUILL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QUILL_BUILD_DIR:-build}
# One compile job per core, but no more than the memory holds (about 0.6 GiB each).
MEM_JOBS=$(awk '/MemTotal/ {print int($2 / 600000)}' /proc/meminfo)
JOBS=$(nproc)
[ "$MEM_JOBS" -lt "$JOBS" ] && JOBS=$MEM_JOBS
[ "$JOBS" -lt 1 ] && JOBS=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
  -DQUILL_COMPILE_JOBS=${QUILL_COMPILE_JOBS:-$JOBS} >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
