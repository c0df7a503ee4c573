#!/usr/bin/env bash
# The no-op front against nginx serving a static file of the same answer, on
# the same cores, driven by the same generator with the same requests (the
# no-op mix of bench_server_load: POSTs with the game's headers; nginx
# answers each with the file).
#   bench/server/run-vs-nginx.sh BUILD_DIR [generator options...]
# QUILL_SERVER_CPUS (default 0,1): the cores of both servers, one at a time;
# QUILL_LOAD_CPUS (default 2-7): the generator's.
set -euo pipefail
BUILD=${1:?build dir}; shift
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CPUS=${QUILL_SERVER_CPUS:-0,1}
LOAD_CPUS=${QUILL_LOAD_CPUS:-2-7}
NCPU=$(taskset -c "$CPUS" nproc)
WORK=$(mktemp -d /tmp/quill-vs-nginx.XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_up() {
  for _ in $(seq 200); do curl -sf "http://127.0.0.1:$1$2" >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "nothing answers on port $1" >&2; return 1
}
rate() { sed -n 's/^requests .*: \([0-9]*\) requests\/s.*/\1/p' "$1"; }

# The no-op front.
QPORT=$(free_port)
taskset -c "$CPUS" "$BUILD/bin/quillmoor-server" --noop --quiet --listen "127.0.0.1:$QPORT" \
  2>"$WORK/quill.log" &
PIDS+=($!)
wait_up "$QPORT" /healthz
echo "== quillmoor-server --noop on cores $CPUS"
taskset -c "$LOAD_CPUS" "$BUILD/bench/bench_server_load" --port "$QPORT" --noop "$@" | tee "$WORK/quill.out"
kill -TERM "${PIDS[0]}"; wait "${PIDS[0]}" 2>/dev/null || true; PIDS=()

# nginx: one worker per core, the no-op answer as a file, POSTs answered
# with it (the static module refuses POST with 405; error_page turns that
# into the file).
NPORT=$(free_port)
# nginx workers run as another user: the folder must be theirs to read.
chmod 755 "$WORK"
mkdir -p "$WORK/www" "$WORK/nginx"
printf '%s' '{"result":{"status":0,"message":""}}' >"$WORK/www/answer.json"
cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes $NCPU;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log warn;
daemon off;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $WORK/nginx/body;
  proxy_temp_path $WORK/nginx/proxy;
  fastcgi_temp_path $WORK/nginx/fastcgi;
  uwsgi_temp_path $WORK/nginx/uwsgi;
  scgi_temp_path $WORK/nginx/scgi;
  keepalive_requests 1000000;
  default_type application/json;
  server {
    listen 127.0.0.1:$NPORT;
    root $WORK/www;
    location / { try_files /answer.json =404; error_page 405 =200 /answer.json; }
    location = /answer.json { }
  }
}
CONF
taskset -c "$CPUS" nginx -c "$WORK/nginx/nginx.conf" -p "$WORK/nginx" 2>"$WORK/nginx/stderr" &
PIDS+=($!)
wait_up "$NPORT" /answer.json
echo "== nginx ($NCPU workers) on cores $CPUS"
taskset -c "$LOAD_CPUS" "$BUILD/bench/bench_server_load" --port "$NPORT" --noop "$@" | tee "$WORK/nginx.out"

Q=$(rate "$WORK/quill.out"); N=$(rate "$WORK/nginx.out")
python3 -c "import sys; q, n = int(sys.argv[1]), int(sys.argv[2]); print(f'no-op front / nginx: {q} / {n} requests/s = {q / n:.2f}')" "$Q" "$N"
