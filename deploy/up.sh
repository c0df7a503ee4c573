#!/usr/bin/env bash
# Brings Quillmoor up on this machine as it is deployed: N quillmoor-server
# processes on loopback ports behind nginx (TLS with a self-signed
# certificate, buffering, balancing), all on one PostgreSQL database. Prints
# the addresses and runs until Ctrl-C (or SIGTERM, or deploy/down.sh), then
# stops everything it started. No system configuration is touched: nginx runs
# on a generated configuration in the run folder.
#   deploy/up.sh [--servers N] [--build DIR] [--dir DIR] [--db URL] [--workers N] [--quiet]
#                [-- SERVER OPTIONS...]
# --dir keeps the run folder (logs, certificate, the `ready` file) there;
# otherwise a temporary one is removed at the end. Without --db a throwaway
# PostgreSQL cluster is made (scripts/test-postgres.sh) and removed after.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ARGV=("$@")
SERVERS=2 BUILD="$ROOT/build" DIR="" DB="" WORKERS=2 QUIET=0 EXTRA=()
while [ $# -gt 0 ]; do
  case "$1" in
    --servers) SERVERS=${2:?}; shift 2 ;;
    --build) BUILD=${2:?}; shift 2 ;;
    --dir) DIR=${2:?}; shift 2 ;;
    --db) DB=${2:?}; shift 2 ;;
    --workers) WORKERS=${2:?}; shift 2 ;;
    --quiet) QUIET=1; shift ;;
    --) shift; EXTRA=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
SERVER_BIN="$BUILD/bin/quillmoor-server"
[ -x "$SERVER_BIN" ] || { echo "$SERVER_BIN not built (scripts/build.sh)" >&2; exit 1; }

NGINX=$(command -v nginx || true)
[ -n "$NGINX" ] || [ ! -x /usr/sbin/nginx ] || NGINX=/usr/sbin/nginx
if [ -z "$NGINX" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing nginx"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends nginx
  NGINX=/usr/sbin/nginx
fi

# No database given: run again inside a throwaway cluster.
if [ -z "$DB" ] && [ -z "${QUILL_DEPLOY_OWN_PG:-}" ]; then
  exec env QUILL_DEPLOY_OWN_PG=1 "$ROOT/scripts/test-postgres.sh" "$0" "${ARGV[@]}"
fi
[ -n "$DB" ] || DB=${QUILL_TEST_PG_URL:?}

KEEP_DIR=1
if [ -z "$DIR" ]; then
  DIR=$(mktemp -d /tmp/quill-deploy.XXXXXX)
  KEEP_DIR=0
fi
mkdir -p "$DIR/nginx/tmp" "$DIR/tls"
DIR=$(cd "$DIR" && pwd)
# nginx's workers drop root and must reach their temporary folders.
chmod 755 "$DIR" "$DIR/nginx" "$DIR/nginx/tmp"
chmod 700 "$DIR/tls"
rm -f "$DIR/ready"
echo $$ >"$DIR/up.pid"

PIDS=()
NGINX_PID=""
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$NGINX_PID" ]; then
    kill -TERM "$NGINX_PID" 2>/dev/null || true
    wait "$NGINX_PID" 2>/dev/null || true
  fi
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -f "$DIR/ready" "$DIR/up.pid"
  [ "$KEEP_DIR" = 1 ] || rm -rf "$DIR"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=localhost" \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -keyout "$DIR/tls/key.pem" -out "$DIR/tls/cert.pem" 2>"$DIR/tls/openssl.log" \
  || { cat "$DIR/tls/openssl.log" >&2; exit 1; }

# nginx on loopback names each player in X-Forwarded-For; the rate limits
# count players, not the proxy.
ARGS=(--db "$DB" --threads 64 --db-pool 16 --trust-proxy 127.0.0.1)
[ "$QUIET" = 1 ] && ARGS+=(--quiet)
ARGS+=("${EXTRA[@]}")

# One process at a time, each up before the next: the first applies the
# migrations. A port taken meanwhile by another program is tried afresh.
# QUILL_SERVER_CPUS="0-3 4-7" runs server n on the n-th CPU list (taskset),
# so a measurement gives each process cores of its own.
read -ra CPUS <<<"${QUILL_SERVER_CPUS:-}"
PORTS=()
for n in $(seq 1 "$SERVERS"); do
  up=0
  PIN=()
  [ -z "${CPUS[$((n - 1))]:-}" ] || PIN=(taskset -c "${CPUS[$((n - 1))]}")
  for _ in 1 2 3; do
    port=$(free_port)
    "${PIN[@]}" "$SERVER_BIN" --listen "127.0.0.1:$port" "${ARGS[@]}" 2>>"$DIR/server-$n.log" &
    pid=$!
    for _ in $(seq 300); do
      kill -0 "$pid" 2>/dev/null || break
      if curl -sf "http://127.0.0.1:$port/healthz" >/dev/null 2>&1; then up=1; break; fi
      sleep 0.05
    done
    if [ "$up" = 1 ]; then break; fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ "$up" = 1 ] || { echo "server $n did not start; see $DIR/server-$n.log" >&2; tail -5 "$DIR/server-$n.log" >&2; exit 1; }
  PIDS+=("$pid")
  PORTS+=("$port")
done

TLS_PORT=$(free_port)
PLAIN_PORT=$(free_port)
python3 - "$ROOT/deploy/nginx/quillmoor.conf" "$DIR" "$TLS_PORT" "$PLAIN_PORT" "$WORKERS" "${PORTS[@]}" <<'PY'
import sys
site, run, tls, plain, workers = sys.argv[1:6]
ports = sys.argv[6:]
lines = open(site).read().split("\n")
out, dropping, upstream_done, seen = [], False, False, set()

def once(key):
    seen.add(key)

for line in lines:
    s = line.strip()
    if dropping:
        dropping = s != "}"
        continue
    if s == "# Plain http only sends browsers on to https.":
        dropping = True
        once("redirect")
        continue
    indent = line[: len(line) - len(line.lstrip())]
    if s.startswith("server 127.0.0.1:"):
        if not upstream_done:
            rest = s.split(" ", 2)[2]
            out += [f"{indent}server 127.0.0.1:{p} {rest}" for p in ports]
            upstream_done = True
            once("upstream")
        continue
    if s == "listen 443 ssl http2;":
        out.append(f"{indent}listen 127.0.0.1:{tls} ssl http2;")
        # Plain http on loopback only, for the load generator.
        out.append(f"{indent}listen 127.0.0.1:{plain};")
        once("listen")
        continue
    if s == "listen [::]:443 ssl http2;":
        continue
    if s.startswith("ssl_certificate "):
        out.append(f"{indent}ssl_certificate {run}/tls/cert.pem;")
        once("cert")
        continue
    if s.startswith("ssl_certificate_key "):
        out.append(f"{indent}ssl_certificate_key {run}/tls/key.pem;")
        once("key")
        continue
    if s.startswith("access_log "):
        out.append(f"{indent}access_log {run}/nginx/access.log quillmoor;")
        once("log")
        continue
    out.append(line)
missing = {"redirect", "upstream", "listen", "cert", "key", "log"} - seen
if missing:
    sys.exit(f"deploy/nginx/quillmoor.conf no longer has the lines up.sh rewrites: {sorted(missing)}")
open(f"{run}/nginx/quillmoor.conf", "w").write("\n".join(out))
tmp = f"{run}/nginx/tmp"
open(f"{run}/nginx/nginx.conf", "w").write(f"""daemon off;
worker_processes {workers};
pid {run}/nginx/nginx.pid;
error_log {run}/nginx/error.log warn;
events {{
    worker_connections 4096;
}}
http {{
    default_type application/octet-stream;
    client_body_temp_path {tmp}/body;
    proxy_temp_path {tmp}/proxy;
    fastcgi_temp_path {tmp}/fastcgi;
    uwsgi_temp_path {tmp}/uwsgi;
    scgi_temp_path {tmp}/scgi;
    include {run}/nginx/quillmoor.conf;
}}
""")
PY

"$NGINX" -p "$DIR/nginx" -c "$DIR/nginx/nginx.conf" -t -q 2>>"$DIR/nginx/error.log" \
  || { cat "$DIR/nginx/error.log" >&2; exit 1; }
# QUILL_NGINX_CPUS: nginx's cores (a taskset list), kept off the servers'.
NGINX_PIN=()
[ -z "${QUILL_NGINX_CPUS:-}" ] || NGINX_PIN=(taskset -c "$QUILL_NGINX_CPUS")
"${NGINX_PIN[@]}" "$NGINX" -p "$DIR/nginx" -c "$DIR/nginx/nginx.conf" 2>>"$DIR/nginx/error.log" &
NGINX_PID=$!
up=0
for _ in $(seq 200); do
  kill -0 "$NGINX_PID" 2>/dev/null || break
  if curl -sf "http://127.0.0.1:$PLAIN_PORT/healthz" >/dev/null 2>&1; then up=1; break; fi
  sleep 0.05
done
[ "$up" = 1 ] || { echo "nginx did not start" >&2; cat "$DIR/nginx/error.log" >&2; exit 1; }

{
  echo "https=$TLS_PORT"
  echo "http=$PLAIN_PORT"
  echo "servers=${PORTS[*]}"
  echo "db=$DB"
  echo "nginx_pid=$NGINX_PID"
  echo "server_pids=${PIDS[*]}"
} >"$DIR/ready.tmp"
mv "$DIR/ready.tmp" "$DIR/ready"

echo "Quillmoor is up behind nginx:"
echo "  https://127.0.0.1:$TLS_PORT/   (self-signed: $DIR/tls/cert.pem)"
echo "  http://127.0.0.1:$PLAIN_PORT/    (loopback only, for the load generator)"
for n in $(seq 1 "$SERVERS"); do
  echo "  server $n: 127.0.0.1:${PORTS[$((n - 1))]}, log $DIR/server-$n.log"
done
echo "  database: $DB"
echo "Ctrl-C stops everything."

# Waits for a signal; a process that dies ends the whole deployment.
wait -n "$NGINX_PID" "${PIDS[@]}" || true
echo "a process of the deployment stopped; stopping the rest" >&2
exit 1
