#!/usr/bin/env python3
"""A real browser sends two files through the Wi-Fi upload page.

Headless Chromium (driven by Selenium through chromedriver) opens the page that
wifi_transfer_browser_host serves on loopback (at its URL without the trailing "/"), picks one song and one video through the
page's own file input and waits until both rows are marked done. The files must then lie in
the host's folder under their names with their exact bytes (SHA-256), with no temporary file
left, and the screen's received list must name both, the later one first.

Usage: wifi_transfer_browser_test.py HOST [SCREENSHOT.png]
Exits 77 (skipped) when Chromium, chromedriver or Selenium is not installed.
"""

import hashlib
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    host = sys.argv[1]
    screenshot = sys.argv[2] if len(sys.argv) > 2 else None
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
    except ImportError:
        print("skipped: python3-selenium is not installed")
        return SKIP
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver")
    if not chromium or not chromedriver:
        print("skipped: chromium or chromium-driver is not installed")
        return SKIP

    with tempfile.TemporaryDirectory() as work:
        store = os.path.join(work, "store")
        sources = os.path.join(work, "sources")
        os.mkdir(store)
        os.mkdir(sources)
        # Names with spaces and a "#", which the page must percent-encode.
        chosen = [("Song One.mp3", os.urandom(300 * 1024)), ("Clip #2.mp4", os.urandom(3 * 1024 * 1024))]
        paths = []
        for name, data in chosen:
            path = os.path.join(sources, name)
            with open(path, "wb") as file:
                file.write(data)
            paths.append(path)

        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        server = subprocess.Popen([host, store], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, env=environment)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line.rstrip("\n")) for line in server.stdout],
                         daemon=True).start()

        def next_line(prefix, timeout=30):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                try:
                    line = lines.get(timeout=max(0.0, deadline - time.monotonic()))
                except queue.Empty:
                    break
                if line.startswith(prefix):
                    return line[len(prefix):]
            fail("the host never printed " + prefix.strip())

        driver = None
        try:
            url = next_line("url ")
            options = webdriver.ChromeOptions()
            options.binary_location = chromium
            for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                             "--disable-dev-shm-usage", "--window-size=720,560",
                             "--user-data-dir=" + os.path.join(work, "profile")):
                options.add_argument(argument)
            driver = webdriver.Chrome(service=Service(chromedriver), options=options)
            # Without its trailing "/": the page must still send to its own upload address.
            driver.get(url.rstrip("/"))
            if driver.title != "Vexalune":
                fail("the page's title is %r" % driver.title)
            # The page's own hidden file input, as a click on the drop zone opens it.
            driver.find_element(By.ID, "pick").send_keys("\n".join(paths))

            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                done = driver.find_elements(By.CSS_SELECTOR, "#list li.done")
                failed = driver.find_elements(By.CSS_SELECTOR, "#list li.failed")
                if failed:
                    fail("the page marked %d upload(s) failed" % len(failed))
                if len(done) == len(chosen):
                    break
                time.sleep(0.1)
            else:
                fail("the page did not mark both uploads done")
            rows = [row.text for row in driver.find_elements(By.CSS_SELECTOR, "#list li .name")]
            if rows != [name for name, _ in chosen]:
                fail("the page lists %r" % rows)
            if screenshot:
                driver.save_screenshot(screenshot)
        finally:
            if driver is not None:
                driver.quit()

        # The screen lists both, the later first, once its queued reports arrived.
        listed = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            listed = json.loads(next_line("received ", timeout=10))
            if len(listed) == len(chosen):
                break
        names = [row["name"] for row in listed]
        if names != [name for name, _ in reversed(chosen)]:
            fail("the screen lists %r" % names)

        stored = sorted(os.listdir(store))
        if stored != sorted(name for name, _ in chosen):
            fail("the folder holds %r" % stored)
        for name, data in chosen:
            with open(os.path.join(store, name), "rb") as file:
                got = hashlib.sha256(file.read()).hexdigest()
            if got != hashlib.sha256(data).hexdigest():
                fail(name + " arrived with other bytes")
            for row in listed:
                if row["name"] == name and row["path"] != os.path.join(store, name):
                    fail("the screen names %s at %s" % (name, row["path"]))

        server.stdin.close()
        if server.wait(timeout=20) != 0:
            fail("the host ended with %d" % server.returncode)
    print("both files arrived through the browser")
    return 0


if __name__ == "__main__":
    sys.exit(main())
