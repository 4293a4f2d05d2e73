#!/usr/bin/env python3
"""The count from a camera's card: frametick-cli against gphoto2 + ExifTool, in one run.

Against the PTP/IP emulator playing a Nikon D5300 whose newest photo is a 25 MB file
(tests/ptpip/bodies/nikon-d5300-card.json), each run alternately so both see the same
machine load:
  frametick-cli --json --port=ptpip:...
  gphoto2 --port ptpip:... --camera "PTP/IP Camera" --get-file <the photo>, then
  exiftool -n -ShutterCount <the copy>
Then the time to the count on a card of 5,000 files in 10 folders, and the object
bytes each reading took off the card (the emulator counts them). Prints medians.
Not a test: the figures depend on the machine.

Usage: bench/card-vs-gphoto2.py [--build-dir build/native] [--runs 11]
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUN_TIMEOUT_S = 60
PHOTO = "/store_00010001/DCIM/101NIKON/DSC_7757.JPG"


class Emulator:
    def __init__(self, binary, body, fixtures, env, workdir):
        self.bytes_file = os.path.join(workdir, os.path.basename(body) + ".bytes")
        self.process = subprocess.Popen(
            [binary, "--scenario=" + body, "--fixtures=" + fixtures, "--byte-count=" + self.bytes_file,
             "--idle-timeout=120"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = int(self.process.stdout.readline())
        self.address = f"ptpip:127.0.0.1:{port}:{port}"

    def bytes_sent(self):
        with open(self.bytes_file) as f:
            return int(f.read().strip() or 0)

    def stop(self):
        self.process.kill()
        self.process.wait()


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(cmds, env, cwd, cpu=None):
    start, start_cpu = time.perf_counter(), cpu_of_children()
    for cmd in cmds:
        subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=RUN_TIMEOUT_S)
    if cpu is not None:
        cpu.append(cpu_of_children() - start_cpu)
    return time.perf_counter() - start


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build", "native"))
    parser.add_argument("--fixtures", default=os.path.join(root, "build", "exiv2-source", "test", "data"))
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()

    build = os.path.abspath(args.build_dir)
    args.fixtures = os.path.abspath(args.fixtures)
    cli = os.path.join(build, "app", "cli", "frametick-cli")
    emulator = os.path.join(build, "tests", "ptpip", "frametick-eos-emulator")
    gphoto2, exiftool = shutil.which("gphoto2"), shutil.which("exiftool")
    if not (os.access(cli, os.X_OK) and os.access(emulator, os.X_OK)):
        sys.exit(f"build first: cmake --build {args.build_dir} --target frametick-cli frametick-eos-emulator")
    if not gphoto2 or not exiftool:
        sys.exit("gphoto2 and exiftool are needed (Debian packages gphoto2, libimage-exiftool-perl)")

    work = tempfile.mkdtemp(prefix="frametick-bench-card-")
    env = dict(os.environ, HOME=work, LC_ALL="C")
    bodies = os.path.join(root, "tests", "ptpip", "bodies")
    card = Emulator(emulator, os.path.join(bodies, "nikon-d5300-card.json"), args.fixtures, env, work)
    big = Emulator(emulator, os.path.join(bodies, "nikon-d5300-5000-files.json"), args.fixtures, env, work)
    try:
        ours = [cli, "--json", "--port=" + card.address]
        copy = os.path.join(work, "DSC_7757.JPG")
        theirs = [[gphoto2, "--port", card.address, "--camera", "PTP/IP Camera", "--get-file", PHOTO,
                   "--filename", copy, "--force-overwrite"],
                  [exiftool, "-n", "-ShutterCount", copy]]

        before = card.bytes_sent()
        result = subprocess.run(ours, env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
        if '"shutter_count": 7757' not in result.stdout:
            sys.exit("frametick-cli did not read the card's count:\n" + result.stdout + result.stderr)
        ours_bytes = card.bytes_sent() - before
        before = card.bytes_sent()
        subprocess.run(theirs[0], env=env, capture_output=True, timeout=RUN_TIMEOUT_S)
        theirs_bytes = card.bytes_sent() - before
        check = subprocess.run(theirs[1], env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
        if "7757" not in check.stdout:
            sys.exit("gphoto2 + exiftool did not read the count:\n" + check.stdout + check.stderr)

        a, b, ca, cb = [], [], [], []
        for _ in range(args.runs):
            a.append(timed([ours], env, work, ca))
            b.append(timed(theirs, env, work, cb))
        ma, mb = statistics.median(a), statistics.median(b)
        mca, mcb = statistics.median(ca), statistics.median(cb)
        print(f"{args.runs} runs each, alternating; medians of whole-process wall time and CPU time (user + system)")
        print(f"frametick-cli (card path)       {ma * 1000:8.1f} ms wall {mca * 1000:7.1f} ms CPU  "
              f"{ours_bytes:>10,} object bytes read")
        print(f"gphoto2 --get-file + exiftool   {mb * 1000:8.1f} ms wall {mcb * 1000:7.1f} ms CPU  "
              f"{theirs_bytes:>10,} object bytes read")
        print(f"ratio                           {ma / mb:8.3f}x wall {mca / mcb:6.3f}x CPU (aim 0.1x or less)")

        before = big.bytes_sent()
        times = [timed([[cli, "--json", "--port=" + big.address]], env, work) for _ in range(args.runs)]
        print(f"5,000 files in 10 folders       {statistics.median(times) * 1000:8.1f} ms to the count  "
              f"{(big.bytes_sent() - before) // args.runs:>10,} object bytes read per reading")
    finally:
        card.stop()
        big.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
