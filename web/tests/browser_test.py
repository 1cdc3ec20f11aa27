#!/usr/bin/env python3
"""A real browser on zelkova-web's page and on a report of zelkova-verify.

Headless Chromium, driven through its driver, opens the page of the train-gate example, checks
that every process is drawn with all its locations, fires two transitions (one from the list,
one by clicking an edge of the drawing) and sees the lit locations change, verifies a property,
loads its trace and counts the chart's arrows; then does the same with the report file. Saves a
screenshot of each. Exits 77 (skipped) only when the browser, its driver or the driver's Python
client is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("the Python client of the browser driver (Debian python3-selenium) is not installed")

BROWSER = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if BROWSER is None:
    skip("no chromium on PATH (Debian chromium)")
if DRIVER is None:
    skip("no chromedriver on PATH (Debian chromium-driver)")

PROPERTY = "E<> Train0.Cross and Train1.Stop"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = BROWSER
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1400,1100",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(executable_path=DRIVER), options=options)


def wait(driver, condition, what, timeout=20):
    try:
        return WebDriverWait(driver, timeout).until(lambda d: condition(d))
    except Exception as e:  # the driver's time-out names no condition
        raise Failure("waited in vain for " + what) from e


def save_page(driver, path):
    """A screenshot of the whole page, not only of the window."""
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(1400, min(height + 140, 4000))
    driver.save_screenshot(path)
    driver.set_window_size(1400, 1100)


def lit(driver):
    return sorted((e.get_attribute("data-process"), e.get_attribute("data-location"))
                  for e in driver.find_elements(By.CSS_SELECTOR, "g.location.current"))


def check_drawings(driver):
    """Every process has its panel with all its locations; returns the process count."""
    counts = driver.execute_script(
        "return window.zk.model.processes.map(p => p.locations.length)")
    check(len(counts) > 0, "the model has no processes")
    panels = driver.find_elements(By.CSS_SELECTOR, "svg.automaton")
    check(len(panels) == len(counts), "%d panels for %d processes" % (len(panels), len(counts)))
    for p, count in enumerate(counts):
        drawn = driver.find_elements(By.CSS_SELECTOR, 'g.location[data-process="%d"]' % p)
        check(len(drawn) == count, "process %d: %d of %d locations drawn" % (p, len(drawn), count))
    return len(counts)


def expected_arrows(driver):
    """One arrow from the sender to each receiver of every synchronisation of the trace."""
    steps = driver.execute_script("return window.zk.sim.steps")
    arrows = 0
    for step in steps:
        if any(ref.get("sync", "").endswith("!") for ref in step["edges"]):
            arrows += len(step["edges"]) - 1
    return arrows, len(steps)


def check_chart(driver):
    arrows, steps = expected_arrows(driver)
    check(arrows > 0, "the trace has no synchronisation to draw")
    wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#trace li")) == steps,
         "the trace panel to list %d steps" % steps)
    drawn = len(driver.find_elements(By.CSS_SELECTOR, "#msc line.msc-message"))
    check(drawn == arrows, "the chart has %d arrows, the trace %d synchronisations" % (drawn, arrows))


def served_page(driver, args, out):
    model = os.path.join(args.examples, "train-gate.xml")
    queries = os.path.join(args.examples, "train-gate.q")
    server = subprocess.Popen([args.web, model, queries, "--port", "0"], stdout=subprocess.PIPE,
                              text=True)
    try:
        line = server.stdout.readline()
        check("http://127.0.0.1:" in line, "zelkova-web printed no address: " + repr(line))
        address = line[line.index("http://"):].split()[0]
        driver.get(address)
        wait(driver, lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-ready"),
             "the page to load")
        processes = check_drawings(driver)
        before = lit(driver)
        check(len(before) == processes, "%d lit locations for %d processes" % (len(before), processes))

        # The first transition from the list, then one by clicking its edge in the drawing.
        driver.find_element(By.CSS_SELECTOR, "#transitions button").click()
        wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#trace li")) == 2,
             "the first step")
        after_one = lit(driver)
        check(after_one != before, "firing a transition lit the same locations")
        edge = driver.find_element(By.CSS_SELECTOR, "g.edge.enabled")
        driver.execute_script(
            "arguments[0].dispatchEvent(new MouseEvent('click', {bubbles: true}))", edge)
        wait(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#trace li")) == 3,
             "the second step")
        check(lit(driver) != after_one, "clicking an edge lit the same locations")

        # Verify a property from the query file and load its trace.
        item = next((li for li in driver.find_elements(By.CSS_SELECTOR, "#queries li")
                     if li.find_element(By.TAG_NAME, "code").text == PROPERTY), None)
        check(item is not None, "the query file's property is not listed")
        item.find_element(By.CSS_SELECTOR, "button.check").click()
        wait(driver, lambda d: item.find_elements(By.CSS_SELECTOR, ".verdict"), "the verdict")
        verdict = item.find_element(By.CSS_SELECTOR, ".verdict").text
        check(verdict == "holds", "verdict " + verdict)
        item.find_element(By.CSS_SELECTOR, "button.load-trace").click()
        wait(driver, lambda d: d.execute_script("return window.zk.sim.cursor === 0 && "
                                                "window.zk.sim.steps.length > 3"),
             "the trace in the simulator")
        check_chart(driver)
        # Stepping along the loaded trace lights its states.
        at_start = lit(driver)
        driver.find_elements(By.CSS_SELECTOR, "#trace li")[2].click()
        wait(driver, lambda d: d.execute_script("return window.zk.sim.cursor") == 2, "step 2")
        check(lit(driver) != at_start, "stepping along the trace lit the same locations")
        save_page(driver, os.path.join(out, "web-page.png"))
    finally:
        server.terminate()
        server.wait(timeout=10)
    check(server.returncode == 0, "zelkova-web ended with status %d" % server.returncode)


def report_page(driver, args, out):
    report = os.path.join(out, "report.html")
    model = os.path.join(args.examples, "train-gate.xml")
    queries = os.path.join(args.examples, "train-gate.q")
    run = subprocess.run([args.verify, model, queries, "--report", report, "--quiet"],
                         stdout=subprocess.DEVNULL)
    check(run.returncode == 1, "zelkova-verify ended with status %d" % run.returncode)
    driver.get("file://" + report)
    wait(driver, lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-ready"),
         "the report to load")
    check_drawings(driver)
    resources = driver.execute_script("return performance.getEntriesByType('resource').length")
    check(resources == 0, "the report fetched %d resources" % resources)
    verdicts = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "#queries .verdict")]
    check(len(verdicts) == 9 and verdicts.count("does not hold") == 1,
          "verdicts of the report: %s" % verdicts)
    item = next(li for li in driver.find_elements(By.CSS_SELECTOR, "#queries li")
                if li.find_element(By.TAG_NAME, "code").text == PROPERTY)
    item.find_element(By.CSS_SELECTOR, "button.load-trace").click()
    check_chart(driver)
    save_page(driver, os.path.join(out, "report.png"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--verify", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    started = time.monotonic()
    profile = tempfile.mkdtemp(prefix="zk-chromium-")
    driver = start_browser(profile)
    try:
        served_page(driver, args, args.out)
        report_page(driver, args, args.out)
    except Failure as e:
        print("FAILED: %s" % e)
        driver.save_screenshot(os.path.join(args.out, "failure.png"))
        return 1
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    print("passed in %.1f s; screenshots in %s" % (time.monotonic() - started, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
