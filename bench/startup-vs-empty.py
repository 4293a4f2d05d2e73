#!/usr/bin/env python3
"""Whole-process start-up of frametick-cli against an empty program, side by side in one run.

Times, alternately so all see the same machine load:
  an empty C program (main returning 0), built here with cc -O2: the base of every ratio
  the same program built as C++ with g++ -O2 and linked with libstdc++, for reference:
    the part of any C++ program's start that is libstdc++'s (its loading and initialisers)
  frametick-cli --version
  frametick-cli --no-history --photo PHOTO --json   (one photo)
  frametick-cli --no-history --json                 (no camera: the backends' start)
Prints the median wall time and CPU time of each, its ratio to the empty program's,
and how many shared libraries each maps. Not a test: the figures depend on the machine.

Usage: bench/startup-vs-empty.py [--build-dir build/native] [--runs 41] [--photo FILE]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

AIM = 2.5  # --version and one photo within this many times the empty program's start


def timed(cmd, env):
    start = time.perf_counter()
    process = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def libraries(cmd, env):
    """The shared objects the program maps (ld.so's list of what it loads)."""
    done = subprocess.run(cmd, env=dict(env, LD_DEBUG="files"), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, errors="replace")
    return len({line.split("file=")[1].split()[0] for line in done.stderr.splitlines()
                if "file=" in line and "[0];  needed by" in line or "file=" in line and "dynamically loaded" in line})


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build", "native"))
    parser.add_argument("--runs", type=int, default=41)
    parser.add_argument("--photo", default=os.path.join(root, "build", "exiv2-source", "test", "data",
                                                        "exiv2-nikon-d70.jpg"))
    args = parser.parse_args()

    cli = os.path.join(args.build_dir, "app", "cli", "frametick-cli")
    if not os.access(cli, os.X_OK):
        sys.exit(f"frametick-cli not found at {cli}: build first (cmake --build {args.build_dir})")
    work = tempfile.mkdtemp(prefix="frametick-bench-start-")
    empty = os.path.join(work, "empty")
    with open(empty + ".c", "w") as f:
        f.write("int main(void) { return 0; }\n")
    subprocess.run(["cc", "-O2", "-o", empty, empty + ".c"], check=True)
    empty_cxx = os.path.join(work, "empty-cxx")
    with open(empty_cxx + ".cpp", "w") as f:
        f.write("int main() { return 0; }\n")
    # --no-as-needed: libstdc++ is mapped and initialised although nothing of it is called.
    subprocess.run(["g++", "-O2", "-o", empty_cxx, empty_cxx + ".cpp", "-Wl,--no-as-needed", "-lstdc++"], check=True)
    env = dict(os.environ, HOME=work, LC_ALL="C")
    cases = [("empty program", [empty]), ("empty C++ program", [empty_cxx]), ("frametick-cli --version", [cli, "--version"]),
             ("one photo", [cli, "--no-history", "--photo", args.photo, "--json"]),
             ("no camera", [cli, "--no-history", "--json"])]
    times = {name: [] for name, _ in cases}
    for _ in range(args.runs):
        for name, cmd in cases:
            times[name].append(timed(cmd, env))
    base = statistics.median(t[0] for t in times["empty program"])
    print(f"{args.runs} runs each, alternating; medians of whole-process times")
    print(f"{'':26} {'wall ms':>8} {'CPU ms':>8} {'x empty':>8} {'libraries':>10}")
    for name, cmd in cases:
        wall = statistics.median(t[0] for t in times[name])
        cpu = statistics.median(t[1] for t in times[name])
        aim = f" (aim {AIM}x)" if name in ("frametick-cli --version", "one photo") else ""
        print(f"{name:26} {wall * 1000:8.2f} {cpu * 1000:8.2f} {wall / base:7.1f}x {libraries(cmd, env):10d}{aim}")


if __name__ == "__main__":
    main()
