#!/usr/bin/env python3
"""The real browser build, served by the real server at /play/, played in
headless Chromium as a phone (390 x 844, touch): the game starts, a tap on
the guest button signs in against the server and the lobby asks for its
data; taps collect the new guest's bonuses, close the offers, open a room and
buy a card (each tap that asks the server is seen there); then the page is
opened again with the autoplay bot (?autoplay=1), the same guest signs in
again, plays a round and the server credits its report.
Pictures of each step go to the test's folder, or to $QUILL_SCREENSHOTS as
web_*.png. Prints the figures it saw (first frame, transfer, frame cost,
memory) as "figure:" lines.

    tests/web/game_test.py --build build [--web-root build-web/play] [--scale 3]
Exit 0 passed, 1 failed, 77 skipped (no chromium, no server or no web build).
"""

import argparse
import os
import re
import sqlite3
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# The 1136 x 640 layout is letterboxed into the viewport; world units have
# their origin in the middle and y upward.
VIEW_W, VIEW_H = 390, 844
SCALE = min(VIEW_W / 1136, VIEW_H / 640)


def screen_of(wx, wy):
    return VIEW_W / 2 + wx * SCALE, VIEW_H / 2 - wy * SCALE


GUEST_BUTTON = (180, -125)  # btnGuest of the login screen
LOBBY_REQUEST = "/Social/getInboxCount"
# What a new guest meets in the lobby, in order: (what, world point, the
# request the tap makes or None, seconds to let it settle).
LOBBY_TAPS = [
    ("close the practice round offer", (292, 198), None, 3),
    ("collect the daily bonus", (0, -241), "/User/collectDailyLevelBonus", 5),
    ("collect the calendar's day", (0, -278), "/User/collectCalendarBonus", 5),
    ("close the wheel", (349, 196), None, 3),
    ("close the combo offer", (471, 264), None, 3),
    ("open the room in the carousel", (0, 60), None, 4),
    ("buy one card", (-390, -14), "/Game/startGame", 4),
]


def read(path):
    with open(path) as f:
        return f.read()


def query(db, sql, *args):
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True, timeout=10) as c:
        return c.execute(sql, args).fetchall()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("--web-root", default=os.path.join(SOURCE, "build-web", "play"))
    ap.add_argument("--round-timeout", type=float, default=600)
    # Pixels per point: software WebGL pays for each one (the pictures in
    # docs/screenshots are made with --scale 3, a phone's).
    ap.add_argument("--scale", type=float, default=1)
    args = ap.parse_args()
    reason = browser.skip_reason(args.build, args.web_root)
    if reason:
        print("SKIP: " + reason)
        return browser.SKIP

    check = browser.Checks("game")

    shots = os.environ.get("QUILL_SCREENSHOTS")
    with tempfile.TemporaryDirectory(prefix="quill-web-game-") as folder:
        def shot(page, name):
            page.screenshot(os.path.join(shots or folder, f"web_{name}.png"))

        server = browser.Server(args.build, SOURCE, folder, args.web_root)
        cpu_start = time.process_time()
        try:
            with browser.Browser(log_path=os.path.join(folder, "chromium.log")) as b:
                page = b.open_phone(server.url + "/play/", scale=args.scale)
                first = page.wait_for("window.__probe.firstDraw", 60)
                check(first is not None, f"the game draws its first frame ({first} ms)")
                # Splash (2 s and its fade), then the login screen.
                page.conn.pump(5)
                shot(page, "login")
                tapped_at = time.time()
                page.tap(*screen_of(*GUEST_BUTTON))
                end = time.monotonic() + 60
                accounts = []
                while time.monotonic() < end and not accounts:
                    page.conn.pump(0.5)
                    if os.path.exists(server.db):
                        accounts = query(server.db, "SELECT id FROM accounts WHERE provider = 0")
                check(len(accounts) == 1, f"the guest tap signed in one account: {accounts}")
                # The lobby asks for the inbox count as it opens.
                end = time.monotonic() + 60
                while time.monotonic() < end and LOBBY_REQUEST not in read(server.log_path):
                    page.conn.pump(0.5)
                check(LOBBY_REQUEST in read(server.log_path), "the lobby opened and asked the server")
                page.conn.pump(2)
                shot(page, "lobby")
                for what, point, request, settle in LOBBY_TAPS:
                    before = read(server.log_path).count(request) if request else 0
                    page.tap(*screen_of(*point))
                    page.conn.pump(settle)
                    if request:
                        check(read(server.log_path).count(request) == before + 1,
                              f"{what}: the tap reached the server ({request})")
                    if "room" in what:
                        shot(page, "card_select")
                shot(page, "round_start")

                # What had arrived when the first frame was drawn, when the
                # login screen was tapped, and by the lobby.
                loads = page.transfers()
                offset = wall_offset(page)
                origin = page.evaluate("performance.timeOrigin") / 1000

                def arrived(by):
                    return sum(t["bytes"] for t in loads if t["time"] + offset <= by)

                print(f"figure: first frame {first or 0:.0f} ms after navigation, with "
                      f"{arrived(origin + (first or 0) / 1000) / 1e6:.2f} MB transferred")
                print(f"figure: login screen tapped with {arrived(tapped_at) / 1e6:.2f} MB "
                      f"transferred; by the lobby {arrived(time.time()) / 1e6:.2f} MB "
                      f"in {len(loads)} loads")

                # The bot plays from here: the same guest, a room, a round, the report.
                # The bot's clock counts frames, so the round lasts as long as
                # its frames take: drawn at one pixel per point it is done sooner.
                page.conn.call("Emulation.setDeviceMetricsOverride", width=VIEW_W,
                               height=VIEW_H, deviceScaleFactor=1, mobile=True)
                page.conn.call("Page.navigate",
                               url=server.url + "/play/?autoplay=1&autoplay-rounds=1")
                page.conn.pump(20)
                shot(page, "round")
                line = page.wait_console(r"round 1: room \d+", args.round_timeout)
                check(line is not None, f"the bot's round summary: {line}")
                account = accounts[0][0] if accounts else -1
                rounds = query(server.db, "SELECT card_count, reported_at FROM rounds "
                               "WHERE account_id = ?", account)
                check(any(r[1] > 0 for r in rounds),
                      f"the server credited the round's report to the same guest: {rounds}")
                shot(page, "reported")
                frames = page.evaluate("window.__probe.frames") or []
                if frames:
                    ms = sorted(frames)
                    print(f"figure: frame cost in the browser over {len(ms)} frames: "
                          f"mean {statistics.mean(ms):.2f} ms, median {ms[len(ms) // 2]:.2f} ms,"
                          f" p95 {ms[int(len(ms) * 0.95)]:.2f} ms")
                print(f"figure: tab peak memory {page.peak_memory_kib() / 1024:.0f} MiB")
                print(f"figure: browser CPU {b.cpu_seconds():.1f} s")
        finally:
            server.stop()
        print(f"figure: driver CPU {time.process_time() - cpu_start:.1f} s")
    return check.exit_code()


def wall_offset(page):
    """Wall seconds minus the browser's monotonic seconds of its Network events."""
    for e in page.conn.events:
        if e["method"] == "Network.requestWillBeSent" and "wallTime" in e["params"]:
            return e["params"]["wallTime"] - e["params"]["timestamp"]
    return 0


if __name__ == "__main__":
    sys.exit(main())
