#!/usr/bin/env bash
# The CPU a real (windowed) game takes while it sits on one screen: starts
# the game with SDL's dummy video driver (software renderer), waits, and
# reads its user+system time from /proc. Prints the share of one core.
#   bench/engine/idle-cpu.sh [BINARY] [SECONDS] [SCENE]
set -euo pipefail
bin=${1:-build/bin/quillmoor}
seconds=${2:-10}
scene=${3:-Scene_Lobby}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    SDL_RENDER_DRIVER=software "$bin" --data-dir "$data" --scene "$scene" \
    --server http://127.0.0.1:9 >/dev/null 2>&1 &
pid=$!
sleep 2  # past start-up: loading and the first frames are not idling
read -r -a s0 </proc/$pid/stat
sleep "$seconds"
read -r -a s1 </proc/$pid/stat
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
# Fields 14 and 15 (utime, stime), counted from 1; no spaces in the name.
ticks=$(((s1[13] + s1[14]) - (s0[13] + s0[14])))
awk -v t="$ticks" -v hz="$hz" -v s="$seconds" -v sc="$scene" \
    'BEGIN { printf "%s: %.1f %% of one core over %d s\n", sc, 100 * t / hz / s, s }'
