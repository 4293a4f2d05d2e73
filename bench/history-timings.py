#!/usr/bin/env python3
"""Whole-process timings of the history, in one run. Not a test: the figures depend on
the machine.

1. What recording adds to a camera reading: frametick-cli --virtual-camera with the
   history at an explicit path (recorded) and with FRAMETICK_HISTORY=off, alternately.
2. What it adds to --photo over 2,000 real camera files (hard links to exiv2's files
   that give a count, cycled): history on (a fresh file each run) and off, alternately.
3. --history over 100,000 recorded readings of 50 bodies: wall time and peak memory
   (the process's maximum resident set).

Usage: bench/history-timings.py [--build-dir build/native] [--runs 5]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd, env):
    """Wall seconds, CPU seconds and peak memory (KiB) of one process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    if proc.returncode not in (0, 1):
        sys.exit(f"{cmd[0]} failed ({proc.returncode})")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def env_with(history):
    env = dict(os.environ)
    env["FRAMETICK_HISTORY"] = history
    return env


def compare(name, cmd, on_env, off_env, runs, fresh=None):
    on, off = [], []
    for _ in range(runs):
        if fresh:
            fresh()
        on.append(run(cmd, on_env()))
        off.append(run(cmd, off_env))
    med = lambda rows, i: statistics.median(r[i] for r in rows)
    print(f"{name}")
    print(f"  history on : {med(on, 0) * 1000:9.1f} ms wall, {med(on, 1) * 1000:9.1f} ms CPU")
    print(f"  history off: {med(off, 0) * 1000:9.1f} ms wall, {med(off, 1) * 1000:9.1f} ms CPU")
    print(f"  added      : {(med(on, 0) - med(off, 0)) * 1000:9.1f} ms wall, {(med(on, 1) - med(off, 1)) * 1000:9.1f} ms CPU")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build/native")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", type=int, default=2000)
    args = parser.parse_args()
    cli = os.path.join(args.build_dir, "app/cli/frametick-cli")
    seed = os.path.join(args.build_dir, "tests/history/frametick-history-seed")
    fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build/exiv2-source/test/data")
    tmp = tempfile.mkdtemp(prefix="frametick-history-bench-")
    try:
        history = os.path.join(tmp, "history.sqlite")
        off = env_with("off")

        # 1. The camera reading: the history grows by nothing after the first run (one
        # row per body and count), as for a body read again at the same count.
        compare("frametick-cli --virtual-camera (one reading recorded)", [cli, "--virtual-camera"],
                lambda: env_with(history), off, args.runs * 6)

        # 2. --photo over the folder, into a fresh history each run.
        listing = subprocess.run([cli, "--photo", fixtures, "--json", "--no-history"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, errors="replace").stdout
        sources = sorted(j["file"] for j in map(json.loads, listing.splitlines()) if j["shutter_count"] is not None)
        folder = os.path.join(tmp, "photos")
        for i in range(args.files):
            target = os.path.join(folder, f"{i // 250:02d}", f"{i:05d}-{os.path.basename(sources[i % len(sources)])}")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            os.link(sources[i % len(sources)], target)
        photo_history = os.path.join(tmp, "photos.sqlite")

        def fresh():
            for suffix in ("", "-wal", "-shm"):
                if os.path.exists(photo_history + suffix):
                    os.remove(photo_history + suffix)

        compare(f"frametick-cli --photo DIR --json over {args.files} files ({len(sources)} distinct, all with a count)",
                [cli, "--photo", folder, "--json"], lambda: env_with(photo_history), off, args.runs, fresh)

        # 3. --history over 100,000 readings of 50 bodies.
        big = os.path.join(tmp, "big.sqlite")
        start = time.perf_counter()
        subprocess.run([seed, big, "--bodies", "50", "--readings", "2000"], check=True)
        print(f"seeded 100,000 readings of 50 bodies in {time.perf_counter() - start:.1f} s "
              f"({os.path.getsize(big) / 1e6:.1f} MB)")
        for label, cmd in (("--history", [cli, "--history"]), ("--history --json", [cli, "--history", "--json"]),
                           ("--history SERIAL (2,000 readings)", [cli, "--history", "6010007"])):
            rows = [run(cmd, env_with(big)) for _ in range(args.runs)]
            print(f"frametick-cli {label}: {statistics.median(r[0] for r in rows) * 1000:.1f} ms wall, "
                  f"{statistics.median(r[1] for r in rows) * 1000:.1f} ms CPU, "
                  f"peak memory {max(r[2] for r in rows) / 1024:.1f} MiB")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
