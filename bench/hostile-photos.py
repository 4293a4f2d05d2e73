#!/usr/bin/env python3
"""Peak memory and time of frametick-cli --photo on the worst file of each hostile kind.

Builds each file from a real camera file of exiv2's test data (the Canon EOS 30D's
metadata, exiv2-bug1140.exv, written out as a TIFF file as in a CR2), then runs
`frametick-cli --photo FILE --json` on it alone and reports wall time, peak resident
memory, how the process ended and the note:
  one-byte-cr2   maker-note entry 0x00a0's count 14 raised to 2,097,166 (one byte)
  30mb-cr2       the same file padded to 30 MB, the count raised to fill it
  sparse-4gib    a JPEG start marker, then 4 GiB of nothing (a sparse file)
  long-make      the Make a numeric array of 5,000,000 values
Then two whole-run checks:
  shrink         a 30 MB TIFF cut and restored in a loop while --photo reads it 50
                 times per run: runs killed by a signal, of --runs
  determinism    --photo over exiv2's test data, --runs times: distinct outputs
Not a test: the figures depend on the machine.

Usage: bench/hostile-photos.py [--build-dir build/native] [--runs 15] [--keep DIR]
"""

import argparse
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def exif_tiff(path):
    data = open(path, "rb").read()
    at = 0
    while True:
        at = data.index(b"\xff\xe1", at)
        length = struct.unpack_from(">H", data, at + 2)[0]
        if data[at + 4:at + 10] == b"Exif\0\0":
            return bytearray(data[at + 10:at + 2 + length])
        at += 2


def entry(tiff, directory, tag):
    for i in range(u16(tiff, directory)):
        at = directory + 2 + i * 12
        if u16(tiff, at) == tag:
            return at
    raise SystemExit(f"no entry 0x{tag:04x}")


def canon_entry(tiff, tag):
    exif = u32(tiff, entry(tiff, u32(tiff, 4), 0x8769) + 8)
    note = u32(tiff, entry(tiff, exif, 0x927C) + 8)
    return entry(tiff, note, tag)


def build(fixtures, folder):
    base = exif_tiff(os.path.join(fixtures, "exiv2-bug1140.exv"))
    files = {}

    one = bytearray(base)
    at = canon_entry(one, 0x00A0)
    one[at + 6] = 0x20  # 14 -> 2,097,166
    offset = u32(one, at + 8)
    one += bytes(max(0, offset + 2097166 * 2 + 16 - len(one)))
    files["one-byte-cr2"] = one

    big = bytearray(base)
    at = canon_entry(big, 0x00A0)
    size = 30 << 20
    struct.pack_into("<I", big, at + 4, (size - u32(big, at + 8)) // 2)
    big += bytes(size - len(big))
    files["30mb-cr2"] = big

    make = bytearray(base)
    at = entry(make, u32(make, 4), 0x010F)
    count = 5_000_000
    struct.pack_into("<HI I", make, at + 2, 3, count, len(make))
    make += struct.pack("<H", 12345) * count
    files["long-make"] = make

    paths = {}
    for name, data in files.items():
        paths[name] = os.path.join(folder, name + (".jpg" if name == "sparse" else ".cr2"))
        open(paths[name], "wb").write(data)
    sparse = os.path.join(folder, "sparse-4gib.jpg")
    with open(sparse, "wb") as f:
        f.write(b"\xff\xd8")
        f.truncate(4 << 30)
    paths["sparse-4gib"] = sparse
    paths["shrink-source"] = paths["30mb-cr2"]
    return paths


def measure(cli, path, timeout=120):
    # GNU time, a small process, reports the child's own peak (a child forked from this
    # script would inherit the script's high-water mark).
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "timeout", "-s", "KILL", str(timeout), cli, "--photo", path,
                           "--json"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    rss_kb = int(done.stderr.decode(errors="replace").strip().splitlines()[-1].split()[-1])
    status = done.returncode
    ended = f"exit {status}" if status in (0, 1, 2) else f"died ({status})"
    out = done.stdout
    note = ""
    if out:
        try:
            note = json.loads(out.splitlines()[0]).get("note") or ""
        except ValueError:
            note = "(output not JSON)"
    return wall, rss_kb / 1024, ended, note, len(out)


def shrink_runs(cli, source, folder, runs):
    target = os.path.join(folder, "shrinking.cr2")
    whole = open(source, "rb").read()
    open(target, "wb").write(whole)
    stop = threading.Event()

    def churn():
        while not stop.is_set():
            with open(target, "r+b") as f:
                f.truncate(len(whole) // 3)
            time.sleep(0.0005)
            with open(target, "r+b") as f:
                f.seek(len(whole) // 3)
                f.write(whole[len(whole) // 3:])
            time.sleep(0.0005)

    worker = threading.Thread(target=churn)
    worker.start()
    killed = 0
    notes = 0
    try:
        for _ in range(runs):
            done = subprocess.run([cli, "--photo"] + [target] * 50 + ["--json"], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=300)
            if done.returncode < 0:
                killed += 1
            notes += done.stdout.count(b"The file changed while it was read.")
    finally:
        stop.set()
        worker.join()
    return killed, notes


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(root, "build", "native"))
    parser.add_argument("--fixtures", default=os.path.join(root, "build", "exiv2-source", "test", "data"))
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--keep", help="build the files in this folder and keep them")
    args = parser.parse_args()
    cli = os.path.join(args.build_dir, "app", "cli", "frametick-cli")
    if not os.path.exists(cli):
        sys.exit(f"frametick-cli not found at {cli}")
    folder = args.keep or tempfile.mkdtemp(prefix="frametick-hostile-")
    os.makedirs(folder, exist_ok=True)
    try:
        paths = build(args.fixtures, folder)
        print(f"{'file':<14} {'wall':>8} {'peak RSS':>10}  {'ended':<10} {'output':>10}  note")
        for name in ("one-byte-cr2", "30mb-cr2", "sparse-4gib", "long-make"):
            wall, rss, ended, note, size = measure(cli, paths[name])
            print(f"{name:<14} {wall:7.2f}s {rss:8.0f}MB  {ended:<10} {size:>9}B  {note[:110]}")
        killed, notes = shrink_runs(cli, paths["shrink-source"], folder, args.runs)
        print(f"shrink: {killed} of {args.runs} runs killed by a signal; {notes} readings noted the change")
        outputs = set()
        for _ in range(args.runs):
            done = subprocess.run([cli, "--photo", args.fixtures, "--json"], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
            outputs.add(hashlib.sha256(done.stdout).hexdigest())
        print(f"determinism: {len(outputs)} distinct outputs in {args.runs} runs over {args.fixtures}")
    finally:
        if not args.keep:
            shutil.rmtree(folder)


if __name__ == "__main__":
    main()
