#!/usr/bin/env python3
"""The browser driver against a page of its own, served by the real server at
/play/: the phone viewport and touch, a tap that reaches the page and the
server, a screenshot of the phone's size, and the network's records.

    tests/web/driver_test.py --build build
Exit 0 passed, 1 failed, 77 skipped (no chromium or no server program).
"""

import argparse
import os
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(SOURCE, "build"))
    args = ap.parse_args()
    reason = browser.skip_reason(args.build)
    if reason:
        print("SKIP: " + reason)
        return browser.SKIP

    check = browser.Checks("driver")

    with tempfile.TemporaryDirectory(prefix="quill-web-driver-") as folder:
        server = browser.Server(args.build, SOURCE, folder, os.path.join(HERE, "tinypage"))
        try:
            with browser.Browser(log_path=os.path.join(folder, "chromium.log")) as b:
                page = b.open_phone(server.url + "/play/")
                phone = page.evaluate(
                    "({w: innerWidth, h: innerHeight, dpr: devicePixelRatio,"
                    " touch: navigator.maxTouchPoints, coarse: matchMedia('(pointer: coarse)')"
                    ".matches})")
                check(phone == {"w": 390, "h": 844, "dpr": 3, "touch": 1, "coarse": True},
                      f"phone viewport with touch: {phone}")
                first = page.wait_for("window.__probe.firstDraw", 20)
                check(first is not None and first > 0, f"first draw seen at {first} ms")

                # Beside the button, then on it: only the second asks the server.
                page.tap(30, 30)
                page.tap(195, 422)
                taps = page.wait_for("window.__taps.length >= 2 && window.__taps", 20)
                check(bool(taps) and [t["inside"] for t in taps] == [False, True],
                      f"taps landed where they were aimed: {taps}")
                check(bool(taps) and all(t["pointerType"] == "touch" for t in taps),
                      "the taps are touches")
                check(bool(taps) and taps[-1].get("text") == "ok\n",
                      "the tap's request reached the server")

                shot = page.screenshot(os.path.join(folder, "driver.png"))
                size = struct.unpack("!II", shot[16:24]) if shot[:8] == b"\x89PNG\r\n\x1a\n" \
                    else None
                check(size == (390 * 3, 844 * 3), f"screenshot is the phone's size: {size}")

                loads = {t["url"].rsplit("/", 1)[-1] or "index.html": t
                         for t in page.transfers()}
                tap_js = loads.get("tap.js", {})
                check(tap_js.get("type") == "text/javascript" and tap_js.get("bytes", 0) > 0,
                      f"the network records the script: {tap_js}")
                check(loads.get("healthz", {}).get("status") == 200,
                      "the network records the tap's request")
                check(page.peak_memory_kib() > 0, f"tab peak {page.peak_memory_kib()} KiB")
        finally:
            server.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
