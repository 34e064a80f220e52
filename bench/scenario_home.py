#!/usr/bin/env python3
"""Home page figures: time from launch to the last picture request of the first screen,
the 95th-percentile paint time of one scroll step on a 40-row template page (banner,
title, group and poster rows), of one frame of the banner carousel's turn animation, and of
one scroll step on the catalogue screen of a 10-page library whose pages are appended as
they arrive.

    bench/scenario_home.py [BUILD_DIR] [--runs N]

Runs under Xvfb (started here when no display is set). Every launch, the scrolls' too, gets
a fresh HOME, so the answer and picture caches start empty and nothing is left in the user's. Targets: under 500 ms to the first screen's
pictures, under 8 ms per scroll step of the template page (with what its slow steps spend
placing rows and painting, the paint split into the pictures, the other widgets and the
window's own work), under 16 ms per catalogue scroll step and per animation frame.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from scenario_start import ROOT, DemoService, fresh_home_environment


def main():
    args = sys.argv[1:]
    runs = 5
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    build = os.path.abspath(args[0] if args else os.path.join(ROOT, "build"))
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24",
                               sys.executable, os.path.abspath(__file__), build, "--runs", str(runs)])

    program = os.path.join(build, "bench", "scenario_home")
    demo = os.path.join(ROOT, "demo")
    # A sanitizer build reports the font library's lasting allocations at exit.
    os.environ.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(ROOT, "tests", "lsan.supp"))
    work = tempfile.mkdtemp(prefix="vyro-scenario-")
    service = None
    try:
        service = DemoService(build, work)
        base = service.base

        results = []
        for run in range(runs):
            env = fresh_home_environment(os.path.join(work, "home%d" % run))
            service.forget_pictures()
            start = time.monotonic()
            done = subprocess.run([program, "first-screen", "--base-url", base], env=env,
                                  capture_output=True, text=True, timeout=60)
            time.sleep(0.05)  # the service's last log lines
            pictures = service.picture_times()
            last = max(pictures) if pictures else None
            if done.returncode != 0 or last is None:
                print("run %d failed: %s" % (run, done.stderr.strip()[-300:]))
                continue
            results.append((last - start) * 1000)
            print("run %d: %.0f ms (%s)" % (run, results[-1], done.stdout.strip()))
        if results:
            print("first-screen-pictures-median-ms %.0f (target < 500)" % statistics.median(results))

        scroll = subprocess.run([program, "scroll", "--demo", demo], capture_output=True,
                                text=True, timeout=120,
                                env=fresh_home_environment(os.path.join(work, "home-scroll")))
        for line in scroll.stdout.strip().splitlines():
            target = "  (target < 8)" if line.startswith("scroll-step-p95") else \
                "  (no target: the whole window painted each step)" \
                if line.startswith("scroll-whole-window-step-p95") else \
                "  (no target: the same steps' CPU time on the GUI thread)" \
                if line.startswith("scroll-step-thread-cpu-p95") else \
                "  (target < 16)" if "-p95-ms" in line else ""
            print(line + target)
        if scroll.returncode != 0:
            print("scroll failed: " + scroll.stderr.strip()[-300:])

        library = subprocess.run([program, "library-scroll", "--demo", demo], capture_output=True,
                                 text=True, timeout=300,
                                 env=fresh_home_environment(os.path.join(work, "home-library")))
        for line in library.stdout.strip().splitlines():
            print(line + ("  (target < 16)" if "-p95-ms" in line else ""))
        if library.returncode != 0:
            print("library scroll failed: " + library.stderr.strip()[-300:])
    finally:
        if service is not None:
            service.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
