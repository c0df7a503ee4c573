#!/usr/bin/env bash
# Starts quillmoor-server on loopback, drives it with bench_server_load, stops
# it with SIGTERM and prints the figures.
#   bench/server/run-load.sh BUILD_DIR sqlite|postgresql|noop [generator options...]
# postgresql needs QUILL_TEST_PG_URL (scripts/test-postgres.sh sets it).
set -euo pipefail
BUILD=${1:?build dir}; MODE=${2:?sqlite, postgresql or noop}; shift 2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/quill-load.XXXXXX)
PORT=$(shuf -i 20000-60000 -n 1)
# The tournament room opens at level 1 for fresh load players, and a
# tournament starts now, so none is being settled during the run.
python3 - "$ROOT/assets/content/game.json" "$WORK/game.json" <<'PY'
import json, sys, time
doc = json.load(open(sys.argv[1]))
for room in doc["tournamentRooms"]:
    room["openLevel"] = 1
doc["tournament"]["epoch"] = int(time.time()) - 60
json.dump(doc, open(sys.argv[2], "w"))
PY
"$BUILD/bin/quillmoor-server" make-dev-secrets "$WORK/secrets.json" >/dev/null
# Every client comes from 127.0.0.1: the per-address limits would stop the run.
ARGS=(--listen 127.0.0.1:$PORT --content "$WORK/game.json" --quiet --threads 64 --dev --secrets "$WORK/secrets.json" --rate-limit off)
GEN=()
case "$MODE" in
  sqlite) ARGS+=(--db "sqlite:$WORK/load.db") ;;
  postgresql) ARGS+=(--db "${QUILL_TEST_PG_URL:?}" --db-schema "load_$PORT" --db-pool 32) ;;
  noop) ARGS+=(--noop); GEN+=(--noop) ;;
  *) echo "unknown mode $MODE" >&2; exit 2 ;;
esac
"$BUILD/bin/quillmoor-server" "${ARGS[@]}" 2>"$WORK/server.log" &
SERVER=$!
trap 'kill -TERM $SERVER 2>/dev/null || true; wait $SERVER 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && break
  sleep 0.05
done
echo "== $MODE"
[ "$MODE" = noop ] || GEN+=(--secrets "$WORK/secrets.json")
"$BUILD/bench/bench_server_load" --port "$PORT" "${GEN[@]}" "$@"
