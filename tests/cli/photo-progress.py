#!/usr/bin/env python3
"""--photo's progress line: on standard error when it is a terminal (a pseudo-terminal
here), with the files read of the total and the files per second, wiped at the end;
nothing of it when standard error is a pipe or a file.

Usage: photo-progress.py FRAMETICK-CLI PHOTO
"""
import os
import pty
import re
import subprocess
import sys
import tempfile

cli, photo = sys.argv[1], sys.argv[2]
FILES = 200  # over three batches of the reader
failures = 0


def check(ok, name, detail=""):
    global failures
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + detail))
    failures += 0 if ok else 1


def run_on_terminal(folder, out_path):
    """Runs --photo FOLDER --json with standard error on a pseudo-terminal; returns
    (status, what the terminal received)."""
    master, slave = pty.openpty()
    with open(out_path, "wb") as out:
        process = subprocess.Popen([cli, "--photo", folder, "--json"], stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=slave)
    os.close(slave)
    received = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        received += chunk
    os.close(master)
    return process.wait(), received.decode("utf-8", "replace")


with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "photos")
    os.mkdir(folder)
    for i in range(FILES):
        os.link(photo, os.path.join(folder, "photo-%03d%s" % (i, os.path.splitext(photo)[1])))

    out_path = os.path.join(work, "out.jsonl")
    status, terminal = run_on_terminal(folder, out_path)
    check(status == 0, "exit status 0 with a count", "status %d" % status)
    lines = open(out_path, encoding="utf-8").read().splitlines()
    check(len(lines) == FILES, "one JSON line per file on standard output", "%d lines" % len(lines))
    shown = re.findall(r"Read ([\d,]+) of ([\d,]+) files(?: \(([\d,]+) files/s\))?", terminal)
    check(bool(shown), "the terminal shows the progress line", repr(terminal[:200]))
    if shown:
        last = shown[-1]
        check(last[0] == last[1] == "{:,}".format(FILES), "the last line counts every file", str(last))
        check(all(total == "{:,}".format(FILES) for _, total, _ in shown), "the total is the files found")
        check(any(rate for _, _, rate in shown), "the line gives files per second", str(shown))
    # Wiped at the end: after the last carriage return only spaces, and nothing but the
    # line was written (no newline among the reports).
    check(terminal.endswith("\r") and terminal.rsplit("\r", 2)[-2].strip() == "",
          "the line is wiped at the end", repr(terminal[-80:]))
    check("\n" not in terminal, "the progress never ends a line", repr(terminal[:200]))

    # Standard error a pipe, then a file: not a character of progress.
    piped = subprocess.run([cli, "--photo", folder, "--json"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    check(piped.returncode == 0 and piped.stderr == b"", "nothing on standard error when it is a pipe",
          repr(piped.stderr[:200]))
    err_path = os.path.join(work, "err.txt")
    with open(err_path, "wb") as err:
        subprocess.run([cli, "--photo", folder], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    check(open(err_path, "rb").read() == b"", "nothing on standard error when it is a file")

sys.exit(1 if failures else 0)
