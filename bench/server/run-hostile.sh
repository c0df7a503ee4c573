#!/usr/bin/env bash
# Players beside hostile connections, at half of saturation, in one run:
# measures the saturation of MODE (64 keep-alive players as fast as the answers
# come), then paces players at half of it, once alone and once beside
# 10,000 idle and 1,000 slowloris connections, and prints the three lines.
#   bench/server/run-hostile.sh BUILD_DIR [MODE]   (MODE as run-load.sh, default sqlite)
# Pin with QUILL_SERVER_CPUS / QUILL_LOAD_CPUS as for run-load.sh, e.g.
#   QUILL_SERVER_CPUS=0,1 QUILL_LOAD_CPUS=2-9 bench/server/run-hostile.sh build
set -euo pipefail
BUILD=${1:?build dir}; MODE=${2:-sqlite}
HERE=$(cd "$(dirname "$0")" && pwd)
SECONDS_EACH=${QUILL_HOSTILE_SECONDS:-10}
# Every hostile connection comes from 127.0.0.1 too.
export QUILL_SERVER_ARGS="${QUILL_SERVER_ARGS:-} --max-per-address 20000"

saturation=$("$HERE/run-load.sh" "$BUILD" "$MODE" --clients 64 --seconds "$SECONDS_EACH")
rate=$(sed -n 's/^requests .*: \([0-9]*\) requests\/s.*/\1/p' <<<"$saturation")
[ -n "$rate" ] || { echo "no saturation figure:" >&2; echo "$saturation" >&2; exit 1; }
half=$((rate / 2))
# The first second, all players connecting and signing in at once, is not counted.
alone=$("$HERE/run-load.sh" "$BUILD" "$MODE" --clients 64 --seconds "$SECONDS_EACH" --rate "$half" \
  --warmup 1)
beside=$("$HERE/run-load.sh" "$BUILD" "$MODE" --clients 64 --seconds "$SECONDS_EACH" --rate "$half" \
  --warmup 1 --idle 10000 --slowloris 1000)
latency() { sed -n 's/^latency ms: //p' <<<"$1"; }
echo "== $MODE: saturation $rate requests/s ($(latency "$saturation"))"
echo "paced at $half/s alone:  $(latency "$alone")"
echo "paced at $half/s beside 10,000 idle + 1,000 slowloris:  $(latency "$beside")"
grep -E '^hostile: .* at the end' <<<"$beside" || true
grep -E '^VmHWM' <<<"$beside" || true
