#!/usr/bin/env python3
"""Writes fuzz/corpus/ptp-answers/ seeds from the PTP/IP emulator's bodies
(tests/ptpip/bodies/*.json): the answers such a body gives, in the order
fuzz-ptp-answers asks for them (fuzz/PtpAnswersFuzz.c says the form).

The questions, as the driver asks them: DeviceInfo, StorageIDs, the handles of the
storage's top, each top object's ObjectInfo, the handles of DCIM, ObjectInfo of its
folders up to 100NIKON, that folder's handles and its files' ObjectInfo, then the
description and value of each count property fuzz-ptp-answers names.

Usage: fuzz/make-ptp-answers-seeds.py [BODY.json ...]   (default: every body with a card)
"""

import glob
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = ["DCIM", "100NIKON"]
PROPERTIES = [0xD052, 0xD059, 0xD155, 0xD310]
OK, PROP_NOT_SUPPORTED = 0, 5  # response selectors of fuzz-ptp-answers
OPERATIONS = [0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1007, 0x1008, 0x1009, 0x1014, 0x1015, 0x1016, 0x101B]
FIRST_HANDLE = 0x100


def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v)
def array16(vs): return u32(len(vs)) + b"".join(u16(v) for v in vs)


def string(text):
    if not text:
        return b"\0"
    chars = text[:254]
    return bytes([len(chars) + 1]) + chars.encode("utf-16-le") + b"\0\0"


def answer(data, selector=OK):
    return bytes([selector]) + u16(len(data)) + data


def card_objects(body):
    """(handle, parent, is_folder, name, captured, size) in handle order, as the emulator makes them."""
    objects, folders = [], {}

    def folder(path):
        if not path:
            return 0
        if path not in folders:
            parent = folder(path.rpartition("/")[0])
            folders[path] = FIRST_HANDLE + len(objects)
            objects.append((folders[path], parent, True, path.rpartition("/")[2], "20200101T000000", 0))
        return folders[path]

    folder("DCIM")
    for f in body.get("card", {}).get("files", []) or []:
        parent = folder(f["path"].rpartition("/")[0])
        objects.append((FIRST_HANDLE + len(objects), parent, False, f["path"].rpartition("/")[2],
                        f.get("captured", "20240101T120000"), f.get("reported_size", f.get("size", 1 << 20))))
    return objects


def object_info(o):
    handle, parent, is_folder, name, captured, size = o
    return (u32(0x00010001) + u16(0x3001 if is_folder else 0x3801) + u16(0) + u32(0 if is_folder else size & 0xFFFFFFFF)
            + u16(0) + u32(0) * 6 + u32(parent) + u16(1 if is_folder else 0) + u32(0) + u32(0)
            + string(name) + string(captured) + string(captured) + string(""))


def property_answers(body, code):
    for p in body.get("properties", []):
        if int(p["code"], 16) != code or "refuse" in p:
            continue
        if "text" in p:
            value, kind = string(p["text"]), 0xFFFF
        elif p.get("type") == "uint16":
            value, kind = u16(p["value"]), 0x0004
        else:
            value, kind = u32(p["value"]), 0x0006
        zero = string("") if kind == 0xFFFF else (u16(0) if kind == 0x0004 else u32(0))
        return [answer(u16(code) + u16(kind) + b"\0" + zero + value + b"\0"), answer(value)]
    return [answer(b"", PROP_NOT_SUPPORTED)]


def seed(body):
    objects = card_objects(body)
    children = lambda parent: [o for o in objects if o[1] == parent]
    out = [answer(u16(100) + u32(body.get("vendor_extension", 0)) + u16(100) + string("") + u16(0)
                  + array16(OPERATIONS) + array16([]) + array16(PROPERTIES) + array16([]) + array16([0x3801, 0x3000])
                  + string(body["manufacturer"]) + string(body["model"]) + string(body.get("device_version", "1.00"))
                  + string(body.get("serial_number", ""))),
           answer(u32(1) + u32(0x00010001))]
    # The top: its handles, then each object's details (the listing gives no parent there).
    top = children(0)
    out.append(answer(u32(len(top)) + b"".join(u32(o[0]) for o in top)))
    out += [answer(object_info(o)) for o in top]
    parent = next((o[0] for o in top if o[3] == FOLDER[0] and o[2]), None)
    if parent is not None:
        # DCIM's handles, its folders' details up to the one asked for, then its files.
        inside = children(parent)
        out.append(answer(u32(len(inside)) + b"".join(u32(o[0]) for o in inside)))
        for o in inside:
            out.append(answer(object_info(o)))
            if o[2] and o[3] == FOLDER[1]:
                files = children(o[0])
                out.append(answer(u32(len(files)) + b"".join(u32(f[0]) for f in files)))
                out += [answer(object_info(f)) for f in files]
                break
    for code in PROPERTIES:
        out += property_answers(body, code)
    return b"".join(out)


def main():
    paths = sys.argv[1:] or sorted(glob.glob(os.path.join(HERE, "..", "tests", "ptpip", "bodies", "*.json")))
    target = os.path.join(HERE, "corpus", "ptp-answers")
    os.makedirs(target, exist_ok=True)
    for path in paths:
        body = json.load(open(path))["body"]
        if "card" not in body and not body.get("properties"):
            continue
        if body.get("card", {}).get("generate"):
            continue  # thousands of files: the seeds stay small
        name = os.path.splitext(os.path.basename(path))[0]
        with open(os.path.join(target, name), "wb") as f:
            f.write(seed(body))
        print(name)


if __name__ == "__main__":
    main()
