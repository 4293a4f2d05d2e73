#!/usr/bin/env python3
"""Hostile cameras, measured: frametick-cli with libgphoto2's own ptp2 driver (before)
and with Frametick's patched one (after), against the PTP/IP emulator.

- Time to the count on a Nikon D5300 card whose one DCF folder holds 5,000, 9,999 or
  65,535 files (the body is generated; each run ends by itself or at --limit).
- Peak memory (maximum resident set) of a reading whose body pads its DeviceInfo
  dataset with 200 MiB.

"before" points CAMLIBS at the system's libgphoto2 driver folder; "after" uses the
driver built beside frametick-cli; "earlier", with --earlier-driver DIR, a folder
holding a ptp2.so of an earlier Frametick (the reader falls back to libgphoto2's own
file lists where the driver lacks Frametick's listing call). Prints one line per run.
Not a test: the figures depend on the machine and its load.

Usage: bench/hostile-cameras.py [--build-dir build/native] [--files 5000,9999,65535]
                                [--limit 150] [--timeout 60] [--runs 1]
                                [--drivers before,earlier,after] [--earlier-driver DIR]
                                [--no-memory]
"""

import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

NIKON = {"manufacturer": "Nikon Corporation", "model": "D5300", "device_version": "V1.00",
         "serial_number": "0002567806", "vendor_extension": 10}


def body_file(workdir, name, body):
    path = os.path.join(workdir, name)
    with open(path, "w") as f:
        json.dump({"body": dict(NIKON, **body)}, f)
    return path


def system_driver_dir():
    out = subprocess.run(["pkg-config", "--variable=driverdir", "libgphoto2"], capture_output=True, text=True)
    return out.stdout.strip()


def run(build, body, fixtures, env, limit, extra):
    emulator = subprocess.Popen(
        [os.path.join(build, "tests/ptpip/frametick-eos-emulator"), "--scenario=" + body,
         "--fixtures=" + fixtures, f"--idle-timeout={limit + 30}"],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(emulator.stdout.readline())
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        start = time.perf_counter()
        try:
            done = subprocess.run(
                [os.path.join(build, "app/cli/frametick-cli"), "--json", "--no-history",
                 f"--port=ptpip:127.0.0.1:{port}:{port}"] + extra,
                env=env, capture_output=True, text=True, timeout=limit)
        except subprocess.TimeoutExpired:
            return time.perf_counter() - start, None, f"did not finish in {limit} s"
        elapsed = time.perf_counter() - start
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        try:
            reading = json.loads(done.stdout)
            said = f"count {reading['shutter_count']}, note {reading['note']!r}"
        except ValueError:
            said = f"exit {done.returncode}, no JSON"
        # ru_maxrss of the children is the largest of any so far: only a new peak is this run's.
        return elapsed, peak if peak > before else None, said
    finally:
        emulator.kill()
        emulator.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build/native")
    parser.add_argument("--files", default="5000,9999,65535")
    parser.add_argument("--limit", type=int, default=150, help="seconds a run may take")
    parser.add_argument("--timeout", type=int, default=60, help="frametick-cli --timeout")
    parser.add_argument("--runs", type=int, default=1, help="runs of each listing")
    parser.add_argument("--drivers", default="before,earlier,after", help="which drivers to measure")
    parser.add_argument("--earlier-driver", help="folder of an earlier Frametick's ptp2.so")
    parser.add_argument("--no-memory", action="store_true", help="skip the padded DeviceInfo")
    args = parser.parse_args()
    fixtures = subprocess.run(["bash", "scripts/fetch-photo-fixtures.sh"], capture_output=True, text=True,
                              check=True).stdout.strip()
    base = dict(os.environ, HOME=tempfile.mkdtemp(prefix="frametick-bench-home-"))
    base.pop("CAMLIBS", None)
    known = {"before": dict(base, CAMLIBS=system_driver_dir()), "after": base}
    if args.earlier_driver:
        known["earlier"] = dict(base, CAMLIBS=os.path.abspath(args.earlier_driver))
    drivers = {name: known[name] for name in args.drivers.split(",") if name in known}
    with tempfile.TemporaryDirectory() as workdir:
        # The peak memory first, each in a process of its own, so that ru_maxrss is its own.
        huge = body_file(workdir, "huge-device-info.json", {"hostile": {"device_info_padding": 200 << 20}})
        for name, env in drivers.items() if not args.no_memory else []:
            out = subprocess.run([sys.executable, __file__, "--one-peak", huge, fixtures, args.build_dir],
                                 env=env, capture_output=True, text=True)
            print(f"200 MiB DeviceInfo, {name}: {out.stdout.strip()}", flush=True)
        for count in [int(n) for n in args.files.split(",")]:
            body = body_file(workdir, f"files-{count}.json", {"card": {"generate": {
                "folders": 1, "files_per_folder": count, "folder_suffix": "NIKON", "file_prefix": "DSC_",
                "extension": ".JPG", "fixture": "exiv2-bug922a.jpg"}}})
            for name, env in drivers.items():
                for _ in range(args.runs):
                    elapsed, _, said = run(args.build_dir, body, fixtures, env, args.limit,
                                           ["--timeout", str(args.timeout)])
                    print(f"{count} files, {name}: {elapsed:.2f} s, {said}", flush=True)


def one_peak(body, fixtures, build):
    elapsed, peak, said = run(build, body, fixtures, dict(os.environ), 120, [])
    print(f"{elapsed:.2f} s, peak {peak / 1024:.1f} MiB, {said}" if peak else f"{elapsed:.2f} s, {said}")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--one-peak":
        one_peak(*sys.argv[2:])
    else:
        main()
