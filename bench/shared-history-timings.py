#!/usr/bin/env python3
"""Whole-process timings of the history on a PostgreSQL server against the SQLite file,
in one run. Not a test: the figures depend on the machine. Starts a server of its own
(tests/history/postgresql/server.sh: 127.0.0.1, a free port, TLS on, fsync off) and
stops it afterwards.

1. What recording adds to a reading: frametick-cli --virtual-camera=SCENARIO (a new
   count each run) with the history in a file, on the server, and off, in turn.
2. --history over 100,000 readings of 1,000 bodies, in a file and on the server:
   wall time and peak memory (the process's maximum resident set).
3. Ten desks recording at once: ten processes, 200 readings each of bodies of their
   own, into one server (and into one file, to compare): readings per second in all.
4. What the deadlines cost: one reading recorded on the server with the desk's
   defaults (keepalives, tcp_user_timeout, statement_timeout, lock_timeout and
   idle_in_transaction_session_timeout sent as options) and with all of them off in
   the connection string.
5. --history's memory over hostile rows: ten rows whose owner names are 50 MiB each
   (written past the layout's checks, as under an older layout), and 5,000 rows with
   four texts at the 4,096-byte bound.
6. --history, and --history SERIAL in plain text, in JSON and as a report, over
   1,000,000 readings of one body, in a file and on the server: wall time and peak memory (--one-body runs this part alone;
   --before-build-dir measures an earlier build beside this one).

Usage: bench/shared-history-timings.py [--build-dir build/native] [--runs 7]
                                      [--one-body [--before-build-dir DIR]]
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

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def run(cmd, env):
    """Wall seconds, CPU seconds and peak memory (KiB) of one process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    if code not in (0, 1):
        sys.exit(f"{cmd[0]} failed ({code}): {proc.stderr.read().decode(errors='replace')}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def run_alone(cmd, env, tmp):
    """As run(), the peak memory by /usr/bin/time: a process forked from this script
    starts with the script's own resident set as its peak, which wait4 reports."""
    out = os.path.join(tmp, "peak")
    wall, cpu, _ = run(["/usr/bin/time", "-f", "%M", "-o", out] + cmd, env)
    with open(out) as f:
        return wall, cpu, int(f.read().split()[-1])


def env_with(history, home):
    env = dict(os.environ)
    env.update(FRAMETICK_HISTORY=history, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    return env


ONE_BODY_READINGS = 1_000_000
ONE_BODY_SERIAL = "3001234"


def one_body(clis, server, tmp, seed):
    """Part 6: one body of ONE_BODY_READINGS readings, a reading every ten minutes."""
    import sqlite3
    path = os.path.join(tmp, "one-body.sqlite")
    subprocess.run([seed, path, "NIKON", "NIKON D750", ONE_BODY_SERIAL, "2019-01-01T10:00:00Z=1000"], check=True)
    subprocess.run([seed, server, "NIKON", "NIKON D750", ONE_BODY_SERIAL, "2019-01-01T10:00:00Z=1000"], check=True)
    db = sqlite3.connect(path)
    columns = [c[1] for c in db.execute("PRAGMA table_info(reading)")
               if c[1] not in ("id", "shutter_count", "recorded_at")]
    with db:
        db.execute(f"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {ONE_BODY_READINGS - 1})"
                   f" INSERT INTO reading ({', '.join(columns)}, shutter_count, recorded_at)"
                   f" SELECT {', '.join(columns)}, 1000 + i * 3,"
                   f" strftime('%Y-%m-%dT%H:%M:%SZ', 1546336800 + i * 600, 'unixepoch')"
                   f" FROM n, (SELECT * FROM reading LIMIT 1)")
    db.close()
    subprocess.run(["psql", server, "-q", "-c",
                    "INSERT INTO reading (make, model, serial, shutter_count, source, origin, recorded_at, read_at, body)"
                    f" SELECT make, model, serial, 1000 + i * 3, source, origin,"
                    " to_char(to_timestamp(1546336800 + i * 600) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),"
                    f" read_at, body FROM reading, generate_series(1, {ONE_BODY_READINGS - 1}) i"],
                   check=True)
    print(f"6. --history over {ONE_BODY_READINGS:,} readings of one body (medians of 3, the largest peak):")
    for build, cli in clis:
        for where, history in (("file", path), ("server", server)):
            page = os.path.join(tmp, "one-body.html")
            for label, extra in (("--history", []), ("--history SERIAL", [ONE_BODY_SERIAL]),
                                 ("--history SERIAL --json", [ONE_BODY_SERIAL, "--json"]),
                                 ("--history SERIAL --report", [ONE_BODY_SERIAL, "--report", page])):
                rows = [run_alone([cli, "--history"] + extra, env_with(history, tmp), tmp) for _ in range(3)]
                print(f"   {build:6} {where:6} {label:26}: {statistics.median(r[0] for r in rows) * 1000:8.1f} ms wall,"
                      f" peak memory {max(r[2] for r in rows) / 1024:.1f} MiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build/native")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--one-body", action="store_true")
    parser.add_argument("--before-build-dir")
    args = parser.parse_args()
    cli = os.path.join(args.build_dir, "app/cli/frametick-cli")
    seed = os.path.join(args.build_dir, "tests/history/frametick-history-seed")
    script = os.path.join(ROOT, "tests/history/postgresql/server.sh")
    tmp = tempfile.mkdtemp(prefix="frametick-shared-bench-")
    state = os.path.join(tmp, "server")
    subprocess.run(["bash", script, "start", state], check=True)
    try:
        values = {}
        with open(os.path.join(state, "server.env")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                values[key] = value.strip("'")
        admin = values["FRAMETICK_TEST_PG"]

        def database(name):
            subprocess.run(["psql", admin, "-q", "-c", f"CREATE DATABASE {name}"], check=True)
            return (f"host=127.0.0.1 port={values['FRAMETICK_TEST_PG_PORT']} user=frametick dbname={name}"
                    f" sslrootcert={values['FRAMETICK_TEST_PG_CERTS']}/server.crt")

        if args.one_body:
            clis = [("this", cli)]
            if args.before_build_dir:
                clis.insert(0, ("before", os.path.join(args.before_build_dir, "app/cli/frametick-cli")))
            one_body(clis, database("one_body"), tmp, seed)
            return

        # 1. One reading a process, a new count each time.
        server = database("one_reading")
        histories = {"file": os.path.join(tmp, "one.sqlite"), "server": server, "off": "off"}
        timings = {name: [] for name in histories}
        for i in range(args.runs):
            scenario = os.path.join(tmp, f"camera-{i}.json")
            with open(scenario, "w") as f:
                json.dump({"cameras": [{"properties": {"2": "Canon EOS 7D", "21": "0580123456"},
                                        "shutter_count": 10000 + i}]}, f)
            for name, history in histories.items():
                timings[name].append(run([cli, f"--virtual-camera={scenario}"], env_with(history, tmp)))
        off_wall = statistics.median(r[0] for r in timings["off"])
        off_cpu = statistics.median(r[1] for r in timings["off"])
        print(f"1. frametick-cli --virtual-camera, one reading recorded (medians of {args.runs}):")
        for name in ("file", "server", "off"):
            wall = statistics.median(r[0] for r in timings[name])
            cpu = statistics.median(r[1] for r in timings[name])
            print(f"   {name:6}: {wall * 1000:7.1f} ms wall, {cpu * 1000:6.1f} ms CPU;"
                  f" added {(wall - off_wall) * 1000:6.1f} ms wall, {(cpu - off_cpu) * 1000:5.1f} ms CPU")

        # 2. --history over 100,000 readings of 1,000 bodies.
        big = {"file": os.path.join(tmp, "big.sqlite"), "server": database("big")}
        print("2. frametick-cli --history over 100,000 readings of 1,000 bodies:")
        for name, history in big.items():
            start = time.perf_counter()
            subprocess.run([seed, history, "--bodies", "1000", "--readings", "100"], check=True)
            seeded = time.perf_counter() - start
            rows = [run([cli, "--history"], env_with(history, tmp)) for _ in range(max(3, args.runs // 2))]
            print(f"   {name:6}: {statistics.median(r[0] for r in rows) * 1000:7.1f} ms wall,"
                  f" {statistics.median(r[1] for r in rows) * 1000:7.1f} ms CPU,"
                  f" peak memory {max(r[2] for r in rows) / 1024:.1f} MiB (seeded in {seeded:.1f} s)")

        # 3. Ten desks at once, 200 readings each.
        print("3. ten desks recording at once, 200 readings each:")
        for name, history in (("file", os.path.join(tmp, "desks.sqlite")), ("server", database("desks"))):
            start = time.perf_counter()
            procs = []
            for desk in range(10):
                dated = [f"2026-01-01T{h:02d}:{m:02d}:00Z={1000 + h * 60 + m}" for h in range(4) for m in range(50)]
                procs.append(subprocess.Popen([seed, history, "Canon", "Canon EOS 7D", f"DESK{desk:02d}"] + dated))
            codes = [p.wait() for p in procs]
            wall = time.perf_counter() - start
            if any(codes):
                sys.exit(f"a desk failed: {codes}")
            print(f"   {name:6}: 2,000 readings in {wall:.2f} s, {2000 / wall:,.0f} readings a second in all")

        # 4. The deadlines' cost on one reading.
        deadlines = database("deadlines")
        without = deadlines + " keepalives=0 tcp_user_timeout=0 options='-c application_name=frametick'"
        timings = {"defaults": [], "none": []}
        for i in range(args.runs):
            scenario = os.path.join(tmp, f"deadline-{i}.json")
            with open(scenario, "w") as f:
                json.dump({"cameras": [{"properties": {"2": "Canon EOS 7D", "21": "0580123456"},
                                        "shutter_count": 20000 + i}]}, f)
            for name, history in (("defaults", deadlines), ("none", without)):
                timings[name].append(run([cli, f"--virtual-camera={scenario}"], env_with(history, tmp)))
        print(f"4. one reading recorded on the server, with and without the deadlines (medians of {args.runs}):")
        for name, rows in timings.items():
            print(f"   {name:8}: {statistics.median(r[0] for r in rows) * 1000:7.1f} ms wall,"
                  f" {statistics.median(r[1] for r in rows) * 1000:6.1f} ms CPU")

        # 5. --history over hostile rows.
        hostile = database("hostile")
        subprocess.run([seed, hostile, "--bodies", "0", "--readings", "0"], check=True)
        admin_hostile = hostile
        for sql in ("ALTER TABLE reading DROP CONSTRAINT reading_texts",
                    "INSERT INTO reading (make, model, serial, shutter_count, source, read_at, body, owner_name)"
                    " SELECT 'Canon', 'Canon EOS 7D', 'H' || i, 1, 'camera', 'x', E'EOS7D\\tH' || i,"
                    " repeat('x', 52428800) FROM generate_series(1, 10) i",
                    "INSERT INTO reading (make, model, serial, shutter_count, source, read_at, body, owner_name,"
                    " artist_name, copyright, firmware_version)"
                    " SELECT 'Canon', 'Canon EOS 7D', 'B' || (i % 100), i, 'camera', 'x', E'EOS7D\\tB' || (i % 100),"
                    " repeat('o', 4096), repeat('a', 4096), repeat('c', 4096), repeat('f', 4096)"
                    " FROM generate_series(1, 5000) i"):
            subprocess.run(["psql", admin_hostile, "-q", "-c", sql], check=True)
        print("5. --history over 10 rows of 50 MiB owner names and 5,000 rows of four 4,096-byte texts:")
        for label, extra in (("--history", []), ("--history --json", ["--json"]), ("--history B7", ["B7"])):
            rows = [run([cli, "--history"] + extra, env_with(hostile, tmp)) for _ in range(3)]
            print(f"   {label:17}: {statistics.median(r[0] for r in rows) * 1000:7.1f} ms wall,"
                  f" peak memory {max(r[2] for r in rows) / 1024:.1f} MiB")
    finally:
        subprocess.run(["bash", script, "stop", state])
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
