#!/usr/bin/env bash
# Stops a deployment that deploy/up.sh --dir DIR brought up elsewhere (another
# terminal, the background) and waits until it has stopped everything.
#   deploy/down.sh DIR
set -euo pipefail
DIR=${1:?run folder given to up.sh --dir}
[ -f "$DIR/up.pid" ] || { echo "nothing running from $DIR" >&2; exit 1; }
PID=$(cat "$DIR/up.pid")
kill -TERM "$PID"
for _ in $(seq 200); do
  kill -0 "$PID" 2>/dev/null || exit 0
  sleep 0.05
done
echo "up.sh ($PID) still running" >&2
exit 1
