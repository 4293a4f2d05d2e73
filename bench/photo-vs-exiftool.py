#!/usr/bin/env python3
"""Whole-process timings of frametick-cli --photo against ExifTool, side by side in one run.

Builds a folder of at least 2,000 real camera files (hard links to exiv2's test files
that ExifTool finds a shutter count in, and to every CR3 and DNG file of exiv2's and
ExifTool's samples, with or without a count, cycled, in subfolders), then times,
alternately so both see the same machine load:
  frametick-cli --photo DIR --json
  exiftool -fast -n -ShutterCount -r DIR
Prints the median wall time, files per second and CPU time of each, the ratio of
files per second, and how many counts the two agree on. Not a test: the figures
depend on the machine.

Usage: bench/photo-vs-exiftool.py [--build-dir build/native] [--files 2000] [--runs 3]
"""

import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

AIM = 20.0  # frametick's files per second over ExifTool's
PER_FOLDER = 250


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(cmd):
    cpu = children_cpu()
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
    return time.perf_counter() - start, children_cpu() - cpu, done.stdout


def camera_files(exiftool, fixtures):
    """The fixtures ExifTool reads a make and a shutter count from."""
    out = subprocess.run([exiftool, "-fast", "-n", "-j", "-Make", "-ShutterCount", fixtures],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace").stdout
    return sorted(e["SourceFile"] for e in json.loads(out) if "Make" in e and "ShutterCount" in e)


def cr3_and_dng(folders):
    """Every CR3 and DNG file in these folders: the formats read through their own paths."""
    found = []
    for folder in folders:
        if os.path.isdir(folder):
            found += [os.path.join(folder, name) for name in os.listdir(folder)
                      if os.path.splitext(name)[1].lower() in (".cr3", ".dng")]
    return sorted(found)


def build_folder(folder, sources, count):
    shutil.rmtree(folder, ignore_errors=True)
    total_bytes = 0
    for i in range(count):
        source = sources[i % len(sources)]
        target = os.path.join(folder, f"{i // PER_FOLDER:02d}", f"{i:05d}-{os.path.basename(source)}")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        try:
            os.link(source, target)
        except OSError:
            shutil.copyfile(source, target)
        total_bytes += os.path.getsize(target)
    return total_bytes


def our_counts(output):
    counts = {}
    for line in output.splitlines():
        reading = json.loads(line)
        counts[reading["file"]] = reading["shutter_count"]
    return counts


def exiftool_counts(output):
    counts, current = {}, None
    for line in output.splitlines():
        if line.startswith("======== "):
            current = line[9:]
            counts[current] = None
        elif current and (m := re.match(r"Shutter Count\s*:\s*(\d+)\s*$", line)):
            counts[current] = int(m.group(1))
    return counts


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build", "native"))
    parser.add_argument("--fixtures", default=os.path.join(root, "build", "exiv2-source", "test", "data"))
    parser.add_argument("--exiftool-samples", default=os.path.join(root, "build", "exiftool-source", "t", "images"))
    parser.add_argument("--folder", default=os.path.join(root, "build", "photo-bench"))
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    cli = os.path.join(args.build_dir, "app", "cli", "frametick-cli")
    exiftool = shutil.which("exiftool")
    if not os.access(cli, os.X_OK):
        sys.exit(f"frametick-cli not found at {cli}: build first (cmake --build {args.build_dir})")
    if not exiftool:
        sys.exit("exiftool is not installed (Debian package libimage-exiftool-perl)")
    if not os.path.isdir(args.fixtures):
        sys.exit(f"{args.fixtures} is missing: fetch it with scripts/fetch-photo-fixtures.sh")

    sources = camera_files(exiftool, args.fixtures)
    if not sources:
        sys.exit(f"ExifTool finds no camera file with a shutter count in {args.fixtures}")
    mixed = [f for f in cr3_and_dng([args.fixtures, args.exiftool_samples]) if f not in sources]
    sources = sorted(sources + mixed)
    total_bytes = build_folder(args.folder, sources, args.files)
    print(f"{args.files} files ({len(sources)} distinct camera files, {len(mixed)} of them CR3 or DNG files "
          f"without a count, {total_bytes / 1e6:.1f} MB) in {args.folder}")

    ours_cmd = [cli, "--photo", args.folder, "--json"]
    theirs_cmd = [exiftool, "-fast", "-n", "-ShutterCount", "-r", args.folder]
    timed(ours_cmd)  # the file system's caches are warm for both from here on
    ours, theirs = [], []
    for _ in range(args.runs):
        ours.append(timed(ours_cmd))
        theirs.append(timed(theirs_cmd))

    rows = []
    for name, runs in (("frametick-cli --photo --json", ours), ("exiftool -fast -n -ShutterCount", theirs)):
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        rows.append((name, wall, args.files / wall, cpu, args.files / cpu))
    print(f"\n{'':34} {'wall s':>8} {'files/s':>9} {'CPU s':>8} {'files/CPU s':>12}")
    for name, wall, rate, cpu, cpu_rate in rows:
        print(f"{name:34} {wall:8.2f} {rate:9.0f} {cpu:8.2f} {cpu_rate:12.0f}")
    ratio = rows[0][2] / rows[1][2]
    print(f"\nfiles/s ratio (frametick / ExifTool): {ratio:.1f}x wall, {rows[0][4] / rows[1][4]:.1f}x CPU "
          f"(aim {AIM:.0f}x: {'met' if ratio >= AIM else 'not met'}); medians of {args.runs} runs")

    mine, reference = our_counts(ours[-1][2]), exiftool_counts(theirs[-1][2])
    agree = sum(1 for f, c in reference.items() if c is not None and mine.get(f) == c)
    print(f"counts: ExifTool {sum(c is not None for c in reference.values())}, "
          f"frametick {sum(c is not None for c in mine.values())}, the same number on {agree} files")


if __name__ == "__main__":
    main()
