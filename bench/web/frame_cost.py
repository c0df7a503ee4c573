#!/usr/bin/env python3
"""Frame cost of a 6-card development round (called, not played: the bots run
on the virtual clock), the browser build against the desktop program, in one run on one machine (so the ratio holds when the
machine is shared):

- desktop: quillmoor --headless --screenshot (the offscreen software renderer
  draws every frame) for SECONDS of game time, CPU time / frames;
- browser: the same round (?scene=Scene_Game&room=…&cards=6&seed=…)
  in headless Chromium at 390 x 844, the time each animation frame's
  callbacks take, and the tab's CPU time per frame, for SECONDS of real time.

Also prints the time to the first frame, the transfer to it and in all, and
the tab's peak memory.

    bench/web/frame_cost.py [--build build] [--web-root build-web/play] [--seconds 60]
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
import browser  # noqa: E402


def desktop(build, room, cards, seed, seconds, folder):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run([os.path.join(build, "bin", "quillmoor"), "--headless", "--data-dir", folder,
                    "--scene", "Scene_Game", "--room", str(room), "--cards", str(cards),
                    "--seed", str(seed), "--run-for", str(seconds),
                    "--screenshot", os.path.join(folder, "desktop.png")],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu * 1000 / (seconds * 60)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("--web-root", default=os.path.join(SOURCE, "build-web", "play"))
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--room", type=int, default=10020)
    ap.add_argument("--cards", type=int, default=6)
    ap.add_argument("--seed", type=int, default=7)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="quill-frame-cost-") as folder:
        server = browser.Server(args.build, SOURCE, folder, args.web_root)
        try:
            with browser.Browser(log_path=os.path.join(folder, "chromium.log")) as b:
                page = b.open_phone(
                    f"{server.url}/play/?scene=Scene_Game&room={args.room}&cards={args.cards}"
                    f"&seed={args.seed}")
                first = page.wait_for("window.__probe.firstDraw", 120)
                cpu0, frames0 = b.cpu_seconds(), page.evaluate("window.__probe.frames.length")
                page.conn.pump(args.seconds)
                cpu1 = b.cpu_seconds()
                frames = page.evaluate("window.__probe.frames")
                counted = len(frames) - frames0
                ms = sorted(frames[frames0:])
                loads = page.transfers()
                print(f"browser: first frame {first or 0:.0f} ms after navigation")
                print(f"browser: {sum(t['bytes'] for t in loads) / 1e6:.2f} MB in "
                      f"{len(loads)} loads")
                if ms:
                    print(f"browser: {counted} frames in {args.seconds:.0f} s; callbacks mean "
                          f"{statistics.mean(ms):.2f} ms, median {ms[len(ms) // 2]:.2f} ms, "
                          f"p95 {ms[int(len(ms) * 0.95)]:.2f} ms; browser CPU "
                          f"{(cpu1 - cpu0) * 1000 / max(counted, 1):.2f} ms per frame")
                print(f"browser: tab peak memory {page.peak_memory_kib() / 1024:.0f} MiB")
                page.screenshot(os.path.join(folder, "browser.png"))
        finally:
            server.stop()
        t0 = time.monotonic()
        per_frame = desktop(args.build, args.room, args.cards, args.seed, args.seconds, folder)
        print(f"desktop: {per_frame:.2f} ms CPU per frame (offscreen software renderer, "
              f"{time.monotonic() - t0:.1f} s for {args.seconds * 60:.0f} frames)")


if __name__ == "__main__":
    sys.exit(main())
