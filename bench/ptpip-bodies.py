#!/usr/bin/env python3
"""Whole-process timings of frametick-cli reading emulated bodies over PTP/IP, with the
ptp2 driver's sockets as built (TCP_NODELAY) and as libgphoto2 leaves them (Nagle on,
through a preloaded shim that turns the TCP_NODELAY option into a no-op), side by side
in one run, alternately so both see the same machine load.

Prints the median wall time of each body with and without TCP_NODELAY, and each
body's time against the Sony card body's. Not a test: the figures depend on the machine.

Usage: bench/ptpip-bodies.py [--build-dir build/native] [--runs 9]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

BODIES = ["sony-ilce-1-card.json", "fujifilm-x-t4.json", "fujifilm-gfx100-ii.json", "olympus-e-m1-mark-iii.json",
          "nikon-d5300-card.json"]
RUN_TIMEOUT_S = 30
SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
int setsockopt(int fd, int level, int name, const void *value, socklen_t len) {
    static int (*real)(int, int, int, const void *, socklen_t);
    if (!real) real = (int (*)(int, int, int, const void *, socklen_t))dlsym(RTLD_NEXT, "setsockopt");
    if (level == IPPROTO_TCP && name == TCP_NODELAY) return 0;
    return real(fd, level, name, value, len);
}
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build", "native"))
    parser.add_argument("--fixtures", default=os.path.join(root, "build", "exiv2-source", "test", "data"))
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()

    cli = os.path.join(args.build_dir, "app", "cli", "frametick-cli")
    emulator = os.path.join(args.build_dir, "tests", "ptpip", "frametick-eos-emulator")
    for path in (cli, emulator):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} not found: build first (cmake --build {args.build_dir})")
    work = tempfile.mkdtemp(prefix="frametick-bench-ptpip-")
    shim = os.path.join(work, "no-nodelay.so")
    with open(os.path.join(work, "shim.c"), "w") as f:
        f.write(SHIM)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", shim, os.path.join(work, "shim.c"), "-ldl"], check=True)
    env = dict(os.environ, HOME=work, LC_ALL="C")
    ways = (("TCP_NODELAY", env), ("Nagle", dict(env, LD_PRELOAD=shim)))

    print(f"{args.runs} runs each, alternating; medians of whole-process wall time")
    print(f"{'body':<28} {'TCP_NODELAY':>12} {'Nagle':>10} {'ratio':>7} {'vs Sony card':>13}")
    sony = None
    for body in BODIES:
        server = subprocess.Popen([emulator, "--scenario=" + os.path.join(root, "tests", "ptpip", "bodies", body),
                                   "--fixtures=" + args.fixtures, "--idle-timeout=60"], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            port = int(server.stdout.readline())
            cmd = [cli, "--json", "--no-history", f"--port=ptpip:127.0.0.1:{port}:{port}"]
            times = {name: [] for name, _ in ways}
            for _ in range(args.runs):
                for name, run_env in ways:
                    start = time.perf_counter()
                    done = subprocess.run(cmd, env=run_env, capture_output=True, text=True, timeout=RUN_TIMEOUT_S)
                    times[name].append(time.perf_counter() - start)
                    if '"shutter_count"' not in done.stdout:
                        sys.exit(f"{body}: no reading ({name}): {done.stdout}{done.stderr}")
            fast, slow = (statistics.median(times[name]) * 1000 for name, _ in ways)
            sony = fast if sony is None else sony
            print(f"{body:<28} {fast:>9.1f} ms {slow:>7.1f} ms {fast / slow:>6.2f}x {fast - sony:>+10.1f} ms")
        finally:
            server.kill()
            server.wait()


if __name__ == "__main__":
    main()
