#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster on 127.0.0.1 and
# QUILL_TEST_PG_URL pointing at it; the cluster is removed afterwards.
#   scripts/test-postgres.sh COMMAND [ARGS...]
set -euo pipefail

PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$PG_BIN/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

# PostgreSQL refuses to run as root, and needs a folder its user can reach.
RUN=()
if [ "$(id -u)" -eq 0 ]; then RUN=(runuser -u postgres --); fi
PG_DIR=$(mktemp -d /tmp/quill-pg.XXXXXX)
chmod 755 "$PG_DIR"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PG_DIR"

cleanup() {
  "${RUN[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
}
trap cleanup EXIT

"${RUN[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data" -U quill --auth=trust -E UTF8 >"$PG_DIR/initdb.log" 2>&1 \
  || { cat "$PG_DIR/initdb.log" >&2; exit 1; }
# Tests need no durability; QUILL_PG_FSYNC=on keeps PostgreSQL's own (benchmarks).
FSYNC=${QUILL_PG_FSYNC:-off}
# QUILL_PG_CPUS: the cluster's cores (a taskset list; its backends inherit it).
PIN=()
[ -z "${QUILL_PG_CPUS:-}" ] || PIN=(taskset -c "$QUILL_PG_CPUS")
# A port the system hands out; another program may take it before the
# cluster binds it, so a failed start tries a fresh one.
started=0
for _ in 1 2 3 4 5; do
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  if "${PIN[@]}" "${RUN[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-p $PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=$FSYNC -c max_connections=200" start >/dev/null; then
    started=1
    break
  fi
done
[ "$started" = 1 ] || { cat "$PG_DIR/server.log" >&2; exit 1; }

export QUILL_TEST_PG_URL="postgresql://quill@127.0.0.1:$PORT/postgres"
"$@"
