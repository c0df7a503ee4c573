#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite
# (PostgreSQL tests against a throwaway cluster started here).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh
BUILD_DIR=${QUILL_BUILD_DIR:-build}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
scripts/test-postgres.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
