#!/usr/bin/env bash
# Starts quillmoor-server on loopback, drives it with bench_server_load, stops
# it with SIGTERM and prints the figures.
#   bench/server/run-load.sh BUILD_DIR MODE [generator options...]
# MODE: sqlite (synchronous FULL, batched commits), sqlite-each (FULL, one
# commit per request), sqlite-normal (no sync at commit), postgresql, noop,
# or nginxN (N server processes behind nginx as deploy/up.sh brings them up,
# driven through nginx). postgresql and nginxN need QUILL_TEST_PG_URL
# (scripts/test-postgres.sh sets it).
# QUILL_SERVER_BIN: another server program to drive (e.g. an older build).
# QUILL_SERVER_CPUS / QUILL_LOAD_CPUS: pin the server / the generator to those
# cores (taskset lists, e.g. 0,1 and 2-7). QUILL_SERVER_ARGS: more server
# options (e.g. "--max-per-address 20000" for runs with --idle/--slowloris,
# whose connections all come from 127.0.0.1).
set -euo pipefail
BUILD=${1:?build dir}; MODE=${2:?sqlite, postgresql or noop}; shift 2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SERVER_BIN=${QUILL_SERVER_BIN:-$BUILD/bin/quillmoor-server}
WORK=$(mktemp -d /tmp/quill-load.XXXXXX)
# A port the system hands out: a random pick collides with the other servers
# and tests on a busy machine.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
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
"$SERVER_BIN" make-dev-secrets "$WORK/secrets.json" >/dev/null
# Every client comes from 127.0.0.1: the per-address limits would stop the run.
ARGS=(--listen 127.0.0.1:$PORT --content "$WORK/game.json" --quiet --threads 64 --dev --secrets "$WORK/secrets.json" --rate-limit off)
# shellcheck disable=SC2206
ARGS+=(${QUILL_SERVER_ARGS:-})
SERVER_PIN=(); LOAD_PIN=()
[ -z "${QUILL_SERVER_CPUS:-}" ] || SERVER_PIN=(taskset -c "$QUILL_SERVER_CPUS")
[ -z "${QUILL_LOAD_CPUS:-}" ] || LOAD_PIN=(taskset -c "$QUILL_LOAD_CPUS")
GEN=()
case "$MODE" in
  sqlite) ARGS+=(--db "sqlite:$WORK/load.db") ;;
  sqlite-each) ARGS+=(--db "sqlite:$WORK/load.db" --sqlite-commit each) ;;
  sqlite-normal) ARGS+=(--db "sqlite:$WORK/load.db" --sqlite-sync normal) ;;
  postgresql) ARGS+=(--db "${QUILL_TEST_PG_URL:?}" --db-schema "load_$PORT" --db-pool 32) ;;
  noop) ARGS+=(--noop); GEN+=(--noop) ;;
  nginx*) [[ "${MODE#nginx}" =~ ^[1-9][0-9]*$ ]] || { echo "nginxN: N server processes" >&2; exit 2; } ;;
  *) echo "unknown mode $MODE" >&2; exit 2 ;;
esac
if [[ "$MODE" == nginx* ]]; then
  "$ROOT/deploy/up.sh" --servers "${MODE#nginx}" --workers "${QUILL_NGINX_WORKERS:-4}" --quiet \
    --build "$BUILD" --dir "$WORK/deploy" --db "${QUILL_TEST_PG_URL:?}" -- --db-schema "load_$PORT" \
    --content "$WORK/game.json" --dev --secrets "$WORK/secrets.json" --rate-limit off >"$WORK/up.log" 2>&1 &
else
  "${SERVER_PIN[@]}" "$SERVER_BIN" "${ARGS[@]}" 2>"$WORK/server.log" &
fi
SERVER=$!
trap 'kill -TERM $SERVER 2>/dev/null || true; wait $SERVER 2>/dev/null || true; rm -rf "$WORK"' EXIT
if [[ "$MODE" == nginx* ]]; then
  for _ in $(seq 600); do
    [ -f "$WORK/deploy/ready" ] && break
    kill -0 $SERVER 2>/dev/null || { cat "$WORK/up.log" >&2; exit 1; }
    sleep 0.05
  done
  PORT=$(sed -n 's/^http=//p' "$WORK/deploy/ready")
fi
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && break
  sleep 0.05
done
# A server that could not start (the port taken meanwhile) must not leave the
# generator measuring whatever else answers there.
kill -0 $SERVER 2>/dev/null || { echo "server did not start:" >&2; cat "$WORK/server.log" >&2; exit 1; }
# Figures against a server that never came up would be figures of refusals.
if ! curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1; then
  echo "server not answering on port $PORT:" >&2; cat "$WORK/server.log" >&2; exit 1
fi
echo "== $MODE"
[ "$MODE" = noop ] || GEN+=(--secrets "$WORK/secrets.json")
RC=0
"${LOAD_PIN[@]}" "$BUILD/bench/bench_server_load" --port "$PORT" "${GEN[@]}" "$@" || RC=$?
# What the server process holds at the end (its connections included).
grep -E '^(VmRSS|VmHWM)' /proc/$SERVER/status 2>/dev/null | tr -s ' \t' ' ' || true
# The storage's own count of what the run committed and synced (SQLite).
curl -sf "http://127.0.0.1:$PORT/metrics" | grep '^quill_store_' || true
exit $RC
