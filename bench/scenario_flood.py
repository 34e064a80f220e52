#!/usr/bin/env python3
"""Memory under a flood: the client's resident memory once idle on the demo service, then its
peak in each case below, while the service answers some of its requests without end ("{"
and then spaces, as fast as the client reads, with no length announced):

    flooded          the hot words and every picture, status 200
    hot-words-401    the hot words, an authentication answer (401) that never ends
    pictures-407     every picture, a proxy authentication answer (407) that never ends
    svgz-pictures    every picture, a 1.5 MB gzip-compressed SVG that inflates to 1.5 GB

    bench/scenario_flood.py [BUILD_DIR] [--seconds N] [--case NAME]...

BUILD_DIR defaults to build-rel (a Release build of VyroTV and vyro_fakeservice). Each launch
gets a fresh HOME and runs on the offscreen platform; a flooded launch is watched for N
seconds (default 10) after the first picture request. --case runs only the named cases.
Prints the figures, one per line:

    idle-resident-mb           the client once the first screen's pictures have arrived
    <case>-peak-mb             the client's peak (VmHWM) in the case, beside idle
    <case>-over-idle-mb        the difference; target: at most 50 MB, and the client alive
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from importlib.machinery import SourceFileLoader
from importlib.util import module_from_spec, spec_from_loader

from scenario_start import ROOT, DemoService, fresh_home_environment


def _run_all():
    loader = SourceFileLoader("run_all", os.path.join(ROOT, "bench", "run-all"))
    module = module_from_spec(spec_from_loader("run_all", loader))
    loader.exec_module(module)
    return module


# The bundle the whole-client figure of run-all writes.
write_bundle = _run_all().write_bundle


def status_mb(pid, field):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return None


def launch(build, work, name, flood, watch_seconds):
    """Runs the service (flooding or not) and the client; the client's (VmRSS, VmHWM) in MB
    when the first screen has settled, or after watch_seconds of flood."""
    service = DemoService(build, work, name, flood)
    client = None
    try:
        bundle = os.path.join(work, name + "-bundle")
        write_bundle(bundle, service.base)
        env = fresh_home_environment(os.path.join(work, name + "-home"),
                                     VYROTV_BUNDLE_DIR=bundle, QT_QPA_PLATFORM="offscreen")
        client = subprocess.Popen([os.path.join(build, "VyroTV")], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 30
        while time.monotonic() < end and client.poll() is None:
            time.sleep(0.05)
            pictures = service.picture_times()
            first, last = (pictures[0], pictures[-1]) if pictures else (None, None)
            now = time.monotonic()
            if flood and first is not None and now - first > watch_seconds:
                break
            if not flood and last is not None and now - last > 1.5:
                time.sleep(1) # the last pictures decoded and drawn
                break
        if client.poll() is not None:
            print("scenario_flood: the client ended (%d) in the %s run" % (client.returncode, name),
                  file=sys.stderr)
            return None
        return status_mb(client.pid, "VmRSS"), status_mb(client.pid, "VmHWM")
    finally:
        if client is not None and client.poll() is None:
            client.terminate()
            try:
                client.wait(timeout=10)
            except subprocess.TimeoutExpired:
                client.kill()
                client.wait()
        service.stop()


# The cases: a name and what the service floods ("PREFIX", "STATUS:PREFIX" for an answer
# with that status, "svgz:PREFIX" for the SVGZ). One more case is one more row.
CASES = [
    ("flooded", ["/v1/search/getHotWords", "/poster/"]),
    ("hot-words-401", ["401:/v1/search/getHotWords"]),
    ("pictures-407", ["407:/poster/"]),
    ("svgz-pictures", ["svgz:/poster/"]),
]
TARGET_MB = 50


def main():
    args = sys.argv[1:]
    seconds = 10.0
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = float(args[i + 1])
        del args[i:i + 2]
    only = []
    while "--case" in args:
        i = args.index("--case")
        only.append(args[i + 1])
        del args[i:i + 2]
    cases = [case for case in CASES if not only or case[0] in only]
    if not cases:
        sys.exit("scenario_flood: no case named %s" % ", ".join(only))
    build = os.path.abspath(args[0] if args else os.path.join(ROOT, "build-rel"))
    for program in ("VyroTV", os.path.join("tests", "support", "vyro_fakeservice")):
        if not os.path.exists(os.path.join(build, program)):
            sys.exit("scenario_flood: %s is not built in %s" % (program, build))
    work = tempfile.mkdtemp(prefix="vyro-flood-")
    try:
        idle = launch(build, work, "idle", [], seconds)
        if idle is None:
            sys.exit(1)
        print("idle-resident-mb %.1f" % idle[0])
        failed = False
        for name, flood in cases:
            peak = launch(build, work, name, flood, seconds)
            if peak is None:
                print("%s-peak-mb ended (the client did not stay alive)" % name)
                failed = True
                continue
            print("%s-peak-mb %.1f (idle %.1f)" % (name, peak[1], idle[0]))
            print("%s-over-idle-mb %.1f (target <= %d)" % (name, peak[1] - idle[0], TARGET_MB))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("load average: %s" % open("/proc/loadavg").read().strip())
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
