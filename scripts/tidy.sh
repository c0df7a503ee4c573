#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone and the static analyzer) over our
# sources, or over the files named: scripts/tidy.sh [FILE...]. Needs a
# configured build/ (or $QUILL_BUILD_DIR) for the compile commands. Not in CI:
# the analyzer needs far longer than a build on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QUILL_BUILD_DIR:-build}
[ -f "$BUILD_DIR/compile_commands.json" ] || scripts/build.sh quill_layers
if [ $# -gt 0 ]; then
  FILES=("$@")
else
  mapfile -t FILES < <(git ls-files 'common/*.cpp' 'engine/*.cpp' 'platform/*.cpp' \
    'game/*.cpp' 'server/*.cpp')
fi
run-clang-tidy -quiet -p "$BUILD_DIR" -j"$(nproc)" "${FILES[@]/#/$PWD/}" 2>/dev/null \
  | grep -v '^clang-tidy-14\|^[0-9]* warnings\? generated\|^Suppressed\|^Use -header-filter'
exit "${PIPESTATUS[0]}"
