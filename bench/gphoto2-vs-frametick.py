#!/usr/bin/env python3
"""Whole-process timings of frametick-cli against gphoto2, side by side in one run.

Two cases, each run alternately so both see the same machine load:
  no camera   frametick-cli --json                    vs  gphoto2 --auto-detect
  emulator    frametick-cli --json --port=ptpip:...   vs  gphoto2 --port ptpip:... --camera "PTP/IP Camera"
                                                          with the seven --get-config reads
Both read the same emulated EOS body (frametick-eos-emulator on 127.0.0.1). Prints
the median of each and the ratio frametick / gphoto2. Not a test: the figures
depend on the machine.

Usage: bench/gphoto2-vs-frametick.py [--build-dir build/native] [--runs 21]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

AIMS = {"no camera": 0.25, "emulator": 0.5}
CONFIG_READS = ["cameramodel", "eosserialnumber", "deviceversion", "ownername", "artist", "copyright",
                "shuttercounter"]
RUN_TIMEOUT_S = 30


def timed(cmd, env):
    """Wall time to the process's end, waited for in one blocking wait4: a wait with a
    timeout (subprocess.run's) polls with doubling sleeps, which rounds a 7 ms run up
    to 16 ms. A run past RUN_TIMEOUT_S is killed and fails the benchmark."""
    start = time.perf_counter()
    process = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    timer = threading.Timer(RUN_TIMEOUT_S, process.kill)
    timer.start()
    _, status, _ = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode < 0:
        sys.exit(f"{cmd[0]} did not end within {RUN_TIMEOUT_S} s")
    return elapsed


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build", "native"))
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--scenario", default=os.path.join(root, "tests", "scenarios", "good.json"))
    args = parser.parse_args()

    cli = os.path.join(args.build_dir, "app", "cli", "frametick-cli")
    emulator = os.path.join(args.build_dir, "tests", "ptpip", "frametick-eos-emulator")
    gphoto2 = shutil.which("gphoto2")
    for path, what in ((cli, "frametick-cli"), (emulator, "frametick-eos-emulator")):
        if not os.access(path, os.X_OK):
            sys.exit(f"{what} not found at {path}: build first (cmake --build {args.build_dir})")
    if not gphoto2:
        sys.exit("gphoto2 is not installed (Debian package gphoto2)")

    home = tempfile.mkdtemp(prefix="frametick-bench-home-")  # libgphoto2 writes its settings there
    env = dict(os.environ, HOME=home, LC_ALL="C")
    server = subprocess.Popen([emulator, "--scenario=" + args.scenario, "--idle-timeout=60"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(server.stdout.readline())
        address = f"ptpip:127.0.0.1:{port}:{port}"
        cases = [
            ("no camera", [cli, "--json"], [gphoto2, "--auto-detect"]),
            ("emulator", [cli, "--json", "--port=" + address],
             [gphoto2, "--port", address, "--camera", "PTP/IP Camera"]
             + [arg for name in CONFIG_READS for arg in ("--get-config", name)]),
        ]
        # Both must really read the body, or the comparison means nothing.
        ours = subprocess.run(cases[1][1], env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
        theirs = subprocess.run(cases[1][2], env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
        if '"Shutter Count Done!"' not in ours.stdout or "Shutter Counter" not in theirs.stdout:
            sys.exit("a reading of the emulator failed:\n" + ours.stdout + ours.stderr + theirs.stdout + theirs.stderr)

        print(f"{args.runs} runs each, alternating; medians of whole-process wall time")
        print(f"{'case':<10} {'frametick-cli':>14} {'gphoto2':>10} {'ratio':>7} {'aim':>6}")
        for name, ours_cmd, theirs_cmd in cases:
            a, b = [], []
            for _ in range(args.runs):
                a.append(timed(ours_cmd, env))
                b.append(timed(theirs_cmd, env))
            ma, mb = statistics.median(a), statistics.median(b)
            print(f"{name:<10} {ma * 1000:>11.1f} ms {mb * 1000:>7.1f} ms {ma / mb:>6.2f}x {AIMS[name]:>5.2f}x")
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
