#!/usr/bin/env python3
"""frametick-cli.exe under wine64 through the WPD test double against the native
reader over libgphoto2, on the same emulated bodies, in one run.

Every body of tests/ptpip/bodies (or those named) is played by frametick-eos-emulator
on 127.0.0.1; for each, alternately so both see the same machine load:
  frametick-cli --no-history --json --port=ptpip:127.0.0.1:PORT:PORT
  wine64 frametick-cli.exe --json, FRAMETICK_WPD_PTPIP=127.0.0.1:PORT (PortableDeviceDouble.dll)
Wine runs in a prefix of the benchmark's own with one persistent wineserver (made and
the double registered once, before the timings), as the tests run it. Prints each
body's median whole-process wall time through both, the ratio, the object bytes each
reading took off the card (the emulator counts them), and the ratio of the sums.
Not a test: the figures depend on the machine.

With --deadline N, instead: frametick-cli.exe --json --timeout N against bodies that
stop answering inside a command (the double's FRAMETICK_WPD_STALL on the card's
listing, its photo and the counter, and an emulated body that drips its answers a
byte every 2 s), each stalled command cancelled at the deadline, and against a driver
that never answers the device listing, a device's properties or the reading's Open
(FRAMETICK_WPD_STALL=list, properties, open), which the reading stops waiting for at
the deadline; the median wall time of each, which the deadline bounds.

Usage: bench/wpd-timings.py [--native build/native] [--windows build/mingw-x64] [--runs 5]
                            [--deadline SECONDS] [BODY.json...]
"""

import argparse
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUN_TIMEOUT_S = 120
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def winpath(path):
    return "Z:" + path.replace("/", "\\")


class Emulator:
    def __init__(self, binary, body, fixtures, env, workdir):
        self.bytes_file = os.path.join(workdir, os.path.basename(body) + ".bytes")
        self.process = subprocess.Popen(
            [binary, "--scenario=" + body, "--fixtures=" + fixtures, "--byte-count=" + self.bytes_file,
             "--idle-timeout=120"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = int(self.process.stdout.readline())

    def bytes_sent(self):
        try:
            with open(self.bytes_file) as f:
                return int(f.read().strip() or 0)
        except OSError:
            return 0

    def stop(self):
        self.process.kill()
        self.process.wait()


def run(cmd, env, cwd):
    start = time.perf_counter()
    result = subprocess.run(cmd, env=env, cwd=cwd, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
    return time.perf_counter() - start, result


# name, body (from the root), the double's knobs
STALLS = [
    ("stalls listing the card", "tests/ptpip/bodies/nikon-d5300-card.json", {"FRAMETICK_WPD_STALL": "0x1007"}),
    ("stalls reading the photo", "tests/ptpip/bodies/nikon-d5300-card.json", {"FRAMETICK_WPD_STALL": "0x101B"}),
    ("stalls reading the counter", "tests/ptpip/bodies/fujifilm-x-t3.json", {"FRAMETICK_WPD_STALL": "0x1014"}),
    ("drips from the card's listing", "tests/wpd/bodies/nikon-d5300-drips.json", {}),
    ("stalls listing the devices", "tests/ptpip/bodies/fujifilm-x-t3.json", {"FRAMETICK_WPD_STALL": "list"}),
    ("stalls at a device's properties", "tests/ptpip/bodies/fujifilm-x-t3.json", {"FRAMETICK_WPD_STALL": "properties"}),
    ("stalls at the reading's Open", "tests/ptpip/bodies/fujifilm-x-t3.json", {"FRAMETICK_WPD_STALL": "open"}),
]


def deadline_timings(root, emulator, exe, fixtures, env, work, runs, seconds):
    print(f"frametick-cli.exe --json --timeout {seconds} through the WPD double, {runs} runs each; "
          "medians of whole-process wall time")
    for name, body, knobs in STALLS:
        times, note = [], None
        for _ in range(runs):
            emu = Emulator(emulator, os.path.join(root, body), fixtures, env, work)
            try:
                wpd_env = dict(env, FRAMETICK_WPD_PTPIP=f"127.0.0.1:{emu.port}", **knobs)
                elapsed, result = run([WINE64, exe, "--json", "--timeout", str(seconds)], wpd_env, work)
            finally:
                emu.stop()
            times.append(elapsed)
            try:
                note = json.loads(result.stdout).get("note")
            except ValueError:
                note = "no JSON"
        print(f"{name:32} {statistics.median(times):6.2f}s  (max {max(times):.2f}s)  {note}")


def count_of(output):
    try:
        return json.loads(output).get("shutter_count")
    except ValueError:
        return "no JSON"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--native", default=os.path.join(root, "build", "native"))
    parser.add_argument("--windows", default=os.path.join(root, "build", "mingw-x64"))
    parser.add_argument("--fixtures", default=os.path.join(root, "build", "exiv2-source", "test", "data"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--deadline", type=int, help="time readings of stalling bodies with --timeout SECONDS")
    parser.add_argument("bodies", nargs="*")
    args = parser.parse_args()

    native = os.path.abspath(args.native)
    windows = os.path.abspath(args.windows)
    cli = os.path.join(native, "app", "cli", "frametick-cli")
    emulator = os.path.join(native, "tests", "ptpip", "frametick-eos-emulator")
    exe = os.path.join(windows, "app", "cli", "frametick-cli.exe")
    dll = os.path.join(windows, "tests", "wpd", "PortableDeviceDouble.dll")
    for needed in (cli, emulator, exe, dll):
        if not os.path.exists(needed):
            sys.exit(f"build first: {needed} is missing (cmake --build --preset native, --preset mingw-x64)")
    bodies = args.bodies or sorted(glob.glob(os.path.join(root, "tests", "ptpip", "bodies", "*.json")))

    work = tempfile.mkdtemp(prefix="frametick-bench-wpd-")
    prefix = os.path.join(work, "wine")
    env = dict(os.environ, HOME=work, LC_ALL="C", WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="winemenubuilder.exe=d", FRAMETICK_HISTORY="off")
    launcher = os.path.join(root, "cmake", "wine-run.sh")
    try:
        subprocess.run([launcher, "--up", "win64"], env=dict(env, WINEARCH="win64"), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run([WINE64, "regsvr32", "/s", winpath(dll)], env=env, check=True, timeout=RUN_TIMEOUT_S,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if args.deadline:
            deadline_timings(root, emulator, exe, os.path.abspath(args.fixtures), env, work, args.runs, args.deadline)
            return
        print(f"{args.runs} runs each, alternating; medians of whole-process wall time")
        print(f"{'body':38} {'native':>9} {'wine64+WPD':>11} {'ratio':>7}  {'bytes native':>13} {'bytes WPD':>11}  counts")
        sum_native = sum_wpd = 0.0
        for body in bodies:
            emu = Emulator(emulator, body, os.path.abspath(args.fixtures), env, work)
            try:
                ours = [cli, "--no-history", "--json", f"--port=ptpip:127.0.0.1:{emu.port}:{emu.port}"]
                theirs = [WINE64, exe, "--json"]
                wpd_env = dict(env, FRAMETICK_WPD_PTPIP=f"127.0.0.1:{emu.port}")
                before = emu.bytes_sent()
                _, a = run(ours, env, work)
                native_bytes = emu.bytes_sent() - before
                before = emu.bytes_sent()
                _, b = run(theirs, wpd_env, work)
                wpd_bytes = emu.bytes_sent() - before
                ta, tb = [], []
                for _ in range(args.runs):
                    ta.append(run(ours, env, work)[0])
                    tb.append(run(theirs, wpd_env, work)[0])
            finally:
                emu.stop()
            ma, mb = statistics.median(ta), statistics.median(tb)
            sum_native += ma
            sum_wpd += mb
            name = os.path.basename(body)[:-5]
            print(f"{name:38} {ma * 1000:7.0f}ms {mb * 1000:9.0f}ms {mb / ma:6.2f}x  {native_bytes:>13,} {wpd_bytes:>11,}"
                  f"  {count_of(a.stdout)} / {count_of(b.stdout)}")
        print(f"{'all bodies':38} {sum_native * 1000:7.0f}ms {sum_wpd * 1000:9.0f}ms {sum_wpd / sum_native:6.2f}x")
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
