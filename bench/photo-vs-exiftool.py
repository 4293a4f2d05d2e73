#!/usr/bin/env python3
"""Whole-process timings of frametick-cli --photo against ExifTool and against a read-only
floor, side by side in one run, with each one's peak RSS and bytes read.

Builds a folder of at least 2,000 real camera files (hard links to exiv2's test files
that ExifTool finds a shutter count in, and to every CR3 and DNG file of exiv2's and
ExifTool's samples, with or without a count, cycled, in subfolders), then times,
alternately so both see the same machine load:
  frametick-cli --photo DIR --json
  exiftool -fast -n -ShutterCount -r DIR
  the floor: every file opened, its first 256 KiB read, closed (one thread, C)
Prints the median wall time, files per second, CPU time, peak RSS and bytes read
(read() and pread() bytes, from /proc/self/io at exit through a preloaded library;
ExifTool's include its Perl modules) of each, the ratios of CPU time, and how many
counts the two agree on. Not a test: the figures depend on the machine.

Usage: bench/photo-vs-exiftool.py [--build-dir build/native] [--files 2000] [--runs 3] [--cli PROGRAM]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

AIM = 20.0  # frametick's files per second over ExifTool's
PER_FOLDER = 250


FLOOR_BYTES = 256 * 1024
# Reports the process's read bytes (rchar of /proc/self/io) and peak RSS (VmHWM of
# /proc/self/status: the program's own, where the rusage of a child also counts the
# forking Python's) into $FRAMETICK_BENCH_IO at exit.
IO_REPORT = r"""
#include <stdio.h>
#include <stdlib.h>
static void copy(const char *from, FILE *out) {
    FILE *in = fopen(from, "r");
    char line[256];
    while (in && fgets(line, sizeof line, in)) fputs(line, out);
    if (in) fclose(in);
}
__attribute__((destructor)) static void report(void) {
    const char *to = getenv("FRAMETICK_BENCH_IO");
    FILE *out = to ? fopen(to, "w") : NULL;
    if (!out) return;
    copy("/proc/self/io", out);
    copy("/proc/self/status", out);
    fclose(out);
}
"""
# The floor: what any reader pays to look at each file at all.
FLOOR = r"""
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>
static char buffer[%d];
static int visit(const char *path, const struct stat *st, int type, struct FTW *ftw) {
    (void)st; (void)ftw;
    if (type != FTW_F) return 0;
    int fd = open(path, O_RDONLY);
    if (fd < 0) return 0;
    ssize_t got = read(fd, buffer, sizeof buffer);
    (void)got;
    close(fd);
    return 0;
}
int main(int argc, char **argv) { return argc == 2 ? nftw(argv[1], visit, 32, FTW_PHYS) : 2; }
""" % FLOOR_BYTES


def compiled(source, output, *flags):
    with open(output + ".c", "w") as f:
        f.write(source)
    subprocess.run(["cc", "-O2", *flags, "-o", output, output + ".c"], check=True)
    return output


def timed(cmd, env):
    """Wall s, CPU s, peak RSS in bytes, bytes read, standard output."""
    io = env["FRAMETICK_BENCH_IO"]
    start = time.perf_counter()
    process = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               errors="replace")
    out = process.stdout.read()
    _, _, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    with open(io) as f:
        report = f.read()
    rchar = int(re.search(r"rchar:\s*(\d+)", report).group(1))
    peak = int(re.search(r"VmHWM:\s*(\d+) kB", report).group(1)) * 1024
    return wall, usage.ru_utime + usage.ru_stime, peak, rchar, out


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
    parser.add_argument("--cli", help="another frametick-cli to measure (an earlier build's)")
    args = parser.parse_args()

    cli = args.cli or os.path.join(args.build_dir, "app", "cli", "frametick-cli")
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

    work = os.path.join(os.path.dirname(args.folder), "photo-bench-tools")
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, LD_PRELOAD=compiled(IO_REPORT, os.path.join(work, "io-report.so"), "-shared", "-fPIC"),
               FRAMETICK_BENCH_IO=os.path.join(work, "io.txt"))
    floor = compiled(FLOOR, os.path.join(work, "read-floor"))
    commands = [("frametick-cli --photo --json", [cli, "--no-history", "--photo", args.folder, "--json"]),
                ("exiftool -fast -n -ShutterCount", [exiftool, "-fast", "-n", "-ShutterCount", "-r", args.folder]),
                ("floor: open, read 256 KiB, close", [floor, args.folder])]
    timed(commands[0][1], env)  # the file system's caches are warm for all from here on
    runs = {name: [] for name, _ in commands}
    for _ in range(args.runs):
        for name, cmd in commands:
            runs[name].append(timed(cmd, env))

    rows = []
    for name, _ in commands:
        median = lambda at: statistics.median(r[at] for r in runs[name])
        rows.append((name, median(0), median(1), median(2), median(3)))
    print(f"\n{'':34} {'wall s':>8} {'files/s':>9} {'CPU s':>8} {'CPU s/1000':>11} {'peak RSS':>10} {'read':>14}")
    for name, wall, cpu, rss, read in rows:
        print(f"{name:34} {wall:8.2f} {args.files / wall:9.0f} {cpu:8.2f} {cpu * 1000 / args.files:11.3f} "
              f"{rss / 2**20:6.1f} MiB {read / 1e6:8.1f} MB {100 * read / total_bytes:3.0f}%")
    ours, theirs, bottom = rows
    ratio = theirs[2] / ours[2]
    print(f"\nCPU: frametick {ours[2] / theirs[2]:.3f}x ExifTool's (aim at most {1 / AIM:.2f}x: "
          f"{'met' if ratio >= AIM else 'not met'}), {ours[2] / bottom[2]:.1f}x the floor's; "
          f"wall {theirs[1] / ours[1]:.1f}x faster than ExifTool; medians of {args.runs} runs")

    ours, theirs = runs[commands[0][0]], runs[commands[1][0]]
    mine, reference = our_counts(ours[-1][4]), exiftool_counts(theirs[-1][4])
    agree = sum(1 for f, c in reference.items() if c is not None and mine.get(f) == c)
    print(f"counts: ExifTool {sum(c is not None for c in reference.values())}, "
          f"frametick {sum(c is not None for c in mine.values())}, the same number on {agree} files")


if __name__ == "__main__":
    main()
