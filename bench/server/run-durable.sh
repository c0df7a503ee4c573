#!/usr/bin/env bash
# Durable commits compared in one run, with the same session mix each time:
# SQLite synchronous=FULL with the batched (group) commit, SQLite FULL with one
# commit per request, and PostgreSQL on a throwaway cluster with fsync on.
# Each run prints requests/s, latencies and the store's commit/batch/sync counts.
#   bench/server/run-durable.sh BUILD_DIR [generator options...]
# e.g. bench/server/run-durable.sh build --clients 32 --seconds 10 --purchases
set -euo pipefail
BUILD=${1:?build dir}; shift
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/run-load.sh" "$BUILD" sqlite "$@"
"$HERE/run-load.sh" "$BUILD" sqlite-each "$@"
QUILL_PG_FSYNC=on "$HERE/../../scripts/test-postgres.sh" bash -c \
  'echo "PostgreSQL fsync: $(psql "$QUILL_TEST_PG_URL" -Atc "SHOW fsync" 2>/dev/null || echo unknown)"; exec "$0" "$@"' \
  "$HERE/run-load.sh" "$BUILD" postgresql "$@"
