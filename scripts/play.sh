#!/usr/bin/env bash
# Installs what is missing, builds, starts a local development server on
# SQLite (unless one already answers on 127.0.0.1:8765) and opens the game.
# Arguments are passed to the game, e.g. scripts/play.sh --seed 7
#
# scripts/play.sh --web [--listen HOST:PORT] serves the browser build instead
# (building it first when it is missing) and prints the address to open;
# --listen 0.0.0.0:PORT lets a phone on the local network open it too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${QUILL_BUILD_DIR:-build}

if [ "${1:-}" = "--web" ]; then
  shift
  LISTEN=127.0.0.1:8765
  if [ "${1:-}" = "--listen" ] && [ -n "${2:-}" ]; then LISTEN=$2; shift 2; fi
  [ $# -eq 0 ] || { echo "usage: scripts/play.sh --web [--listen HOST:PORT]" >&2; exit 2; }
  WEB_ROOT=build-web/play
  if [ ! -f "$WEB_ROOT/index.html" ]; then
    [ -x scripts/build-web.sh ] || { echo "no web build in $WEB_ROOT and no scripts/build-web.sh to make it" >&2; exit 1; }
    scripts/build-web.sh
  fi
  SERVER_DATA=${XDG_DATA_HOME:-$HOME/.local/share}/quillmoor-server
  mkdir -p "$SERVER_DATA"
  SECRETS=$SERVER_DATA/dev-secrets.json
  [ -f "$SECRETS" ] || "$BUILD_DIR/bin/quillmoor-server" make-dev-secrets "$SECRETS"
  HOST=${LISTEN%:*}
  PORT=${LISTEN##*:}
  echo "Open http://127.0.0.1:$PORT/play/ in a browser (Ctrl+C stops the server)."
  if [ "$HOST" = "0.0.0.0" ]; then
    for ADDR in $(hostname -I 2>/dev/null); do
      case "$ADDR" in *:*) ;; *) echo "On a phone on the same network: http://$ADDR:$PORT/play/" ;; esac
    done
  fi
  exec "$BUILD_DIR/bin/quillmoor-server" --dev --secrets "$SECRETS" --listen "$LISTEN" \
    --web-root "$WEB_ROOT"
fi

URL=http://127.0.0.1:8765
SERVER_DATA=${XDG_DATA_HOME:-$HOME/.local/share}/quillmoor-server
SECRETS=$SERVER_DATA/dev-secrets.json
mkdir -p "$SERVER_DATA"

if ! curl -fsS "$URL/healthz" >/dev/null 2>&1; then
  [ -f "$SECRETS" ] || "$BUILD_DIR/bin/quillmoor-server" make-dev-secrets "$SECRETS"
  "$BUILD_DIR/bin/quillmoor-server" --dev --secrets "$SECRETS" --listen 127.0.0.1:8765 \
    >>"$SERVER_DATA/server.log" 2>&1 &
  SERVER_PID=$!
  trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    curl -fsS "$URL/healthz" >/dev/null 2>&1 && break
    kill -0 "$SERVER_PID" 2>/dev/null || { echo "the local server did not start; see $SERVER_DATA/server.log" >&2; exit 1; }
    sleep 0.1
  done
fi

"$BUILD_DIR/bin/quillmoor" --server "$URL" --dev-secrets "$SECRETS" "$@"
