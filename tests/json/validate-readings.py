#!/usr/bin/env python3
"""Validates real outputs of frametick-cli against docs/reading.schema.json.

Camera readings: every scenario file of the virtual camera (each one JSON object),
and, where given, every emulated body read through libgphoto2 (counters over USB,
counts from the card, readings without a count).
Photos: every file of the photo fixtures, read in one run (one JSON object a line).
A reading that fails the schema, and a run that prints no JSON, fail the test."""

import argparse
import json
import pathlib
import os
import subprocess
import sys
import tempfile

import jsonschema


def readings_of(command, one_object):
    run = subprocess.run(command, capture_output=True, timeout=300)
    if run.returncode not in (0, 1):
        raise RuntimeError(f"{command} exited with {run.returncode}: {run.stderr.decode(errors='replace')}")
    text = run.stdout.decode("utf-8")  # must be UTF-8: a decode error fails the test
    if one_object:
        return [json.loads(text)]
    return [json.loads(line) for line in text.splitlines() if line]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--schema", required=True)
    parser.add_argument("--scenarios", required=True, help="folder of virtual-camera scenario files")
    parser.add_argument("--photos", help="folder of camera files, read with --photo")
    parser.add_argument("--emulator", help="the PTP/IP emulator, to read each of --bodies through libgphoto2")
    parser.add_argument("--bodies", help="folder of the emulator's body files")
    args = parser.parse_args()

    schema = json.loads(pathlib.Path(args.schema).read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    checked = {"camera": 0, "photo": 0}
    failures = []

    def check(where, reading):
        errors = sorted(validator.iter_errors(reading), key=lambda e: list(e.path))
        for error in errors:
            failures.append(f"{where}: at /{'/'.join(map(str, error.path))}: {error.message}")
        if reading.get("source") in checked:
            checked[reading["source"]] += 1

    for scenario in sorted(pathlib.Path(args.scenarios).glob("*.json")):
        for reading in readings_of([args.cli, "--json", f"--virtual-camera={scenario}"], one_object=True):
            check(scenario.name, reading)
    if args.photos:
        for reading in readings_of([args.cli, "--photo", args.photos, "--json"], one_object=False):
            check(reading.get("file", "?"), reading)
    if args.emulator and args.bodies:
        with tempfile.TemporaryDirectory(prefix="frametick-json-home-") as home:
            env = dict(os.environ, HOME=home, LC_ALL="C")
            for body in sorted(pathlib.Path(args.bodies).glob("*.json")):
                emulator = subprocess.Popen(
                    [args.emulator, f"--scenario={body}", f"--fixtures={args.photos or '.'}", "--idle-timeout=30"],
                    env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                try:
                    port = int(emulator.stdout.readline())
                    address = f"--port=ptpip:127.0.0.1:{port}:{port}"
                    run = subprocess.run([args.cli, "--json", address], env=env, capture_output=True, timeout=60)
                    check(body.name, json.loads(run.stdout.decode("utf-8")))
                finally:
                    emulator.kill()
                    emulator.wait()

    for failure in failures[:50]:
        print(failure)
    print(f"{checked['camera']} camera readings and {checked['photo']} photos checked against {args.schema}")
    # A run that read nothing proves nothing.
    if checked["camera"] == 0 or (args.photos and checked["photo"] == 0):
        print("nothing was read")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
