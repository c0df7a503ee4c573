#!/usr/bin/env bash
# The CPU a real (windowed) game takes while it sits on one screen: starts
# the game in a real X window on a private Xvfb display (SDL's dummy video
# driver when Xvfb is not installed, or with VIDEO=dummy), always with the
# software renderer, waits, and reads its user+system time from /proc.
# Prints the share of one core, and the frames it showed when the log says.
#   bench/engine/idle-cpu.sh [BINARY] [SECONDS] [SCENE]
# A fresh data folder has no account, so Scene_Lobby shows the login screen.
# For the lobby itself, sign a guest in first and reuse its folder (copied,
# so every run starts alike) with the server it signed in to:
#   quillmoor --headless --data-dir D --server URL --autoplay --autoplay-stop-in-lobby
#   DATA_DIR=D SERVER=URL bench/engine/idle-cpu.sh
set -euo pipefail
bin=${1:-build/bin/quillmoor}
seconds=${2:-10}
scene=${3:-Scene_Lobby}
video=${VIDEO:-x11}
command -v Xvfb >/dev/null || video=dummy
data=$(mktemp -d)
xpid=""
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$data"
}
trap cleanup EXIT
if [ -n "${DATA_DIR:-}" ]; then
    cp -r "$DATA_DIR" "$data/game"
    rm -f "$data/game/quillmoor.lock"
fi
if [ "$video" = x11 ]; then
    # -displayfd: Xvfb picks a free display and writes its number once ready.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$data/display" 2>/dev/null &
    xpid=$!
    for _ in $(seq 100); do [ -s "$data/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$data/display")"
fi
SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    SDL_RENDER_DRIVER=software "$bin" --data-dir "$data/game" --scene "$scene" \
    --server "${SERVER:-http://127.0.0.1:9}" >/dev/null 2>&1 &
pid=$!
sleep 3  # past start-up: loading and the first frames are not idling
read -r -a s0 </proc/$pid/stat
sleep "$seconds"
read -r -a s1 </proc/$pid/stat
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
# Fields 14 and 15 (utime, stime), counted from 1; no spaces in the name.
ticks=$(((s1[13] + s1[14]) - (s0[13] + s0[14])))
# The scene the game was on, from its log (Scene_Lobby falls back to the
# login screen without an account).
shown=$(grep -o 'INFO scene [A-Za-z_]*' "$data/game/quillmoor.log" 2>/dev/null | tail -n1 | cut -d' ' -f3)
awk -v t="$ticks" -v hz="$hz" -v s="$seconds" -v sc="${shown:-$scene}" -v v="$video" \
    'BEGIN { printf "%s (%s): %.1f %% of one core over %d s\n", sc, v, 100 * t / hz / s, s }'
