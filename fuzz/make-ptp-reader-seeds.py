#!/usr/bin/env python3
"""Writes fuzz/corpus/ptp-reader/ seeds: the answers a Fujifilm, a Canon EOS and a
Nikon body with a card give the PTP reader, in the order it asks for them
(fuzz/PtpReaderFuzz.cpp says the form: u8 kind, u16 response, u16 length, data).

Usage: fuzz/make-ptp-reader-seeds.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OK = 0x2001


def ptp_string(text):
    if not text:
        return b"\0"
    units = text.encode("utf-16-le") + b"\0\0"
    return bytes([len(text) + 1]) + units


def u16_array(values):
    return struct.pack("<I", len(values)) + b"".join(struct.pack("<H", v) for v in values)


def device_info(vendor, operations, properties, manufacturer, model, version, serial):
    return (struct.pack("<HIH", 100, vendor, 100) + ptp_string("") + struct.pack("<H", 0) +
            u16_array(operations) + u16_array([]) + u16_array(properties) + u16_array([]) + u16_array([0x3801]) +
            ptp_string(manufacturer) + ptp_string(model) + ptp_string(version) + ptp_string(serial))


def answer(data=b"", response=OK, kind=0):
    return struct.pack("<BHH", kind, response, len(data)) + data


def object_info(parent, name, folder, size=0, date="20150213T135135"):
    return (struct.pack("<IHHI", 0x00010001, 0x3001 if folder else 0x3801, 0, size) + struct.pack("<H", 0) +
            b"\0" * 24 + struct.pack("<IHII", parent, 1 if folder else 0, 0, 0) + ptp_string(name) +
            ptp_string(date) + ptp_string(date) + ptp_string(""))


def handles(*values):
    return struct.pack("<I", len(values)) + b"".join(struct.pack("<I", v) for v in values)


def eos_record(code, value):
    return struct.pack("<III", 12 + len(value), 0xC189, code) + value


BASIC = [0x1001, 0x1004, 0x1007, 0x1008, 0x1014, 0x1015, 0x101B]

seeds = {
    "fujifilm-counter": answer(device_info(0x0E, BASIC, [0xD310, 0xD215], "FUJIFILM", "X-T3", "4.10", "94A51234")) +
    answer(struct.pack("<HHB", 0xD310, 0x0006, 0) + struct.pack("<II", 0, 886767616) + b"\0") +
    answer(struct.pack("<HHB", 0xD215, 0xFFFF, 0) + ptp_string("J. K.") + ptp_string("J. K.") + b"\0"),
    "eos-events": answer(device_info(0x0B, [0x1001, 0x910F, 0x9114, 0x9115, 0x9116], [], "Canon Inc.",
                                     "Canon EOS 7D", "2.0.3", "0580123456")) +
    answer() + answer() +
    answer(eos_record(0xD1AC, struct.pack("<I", 12345)) + eos_record(0xD115, b"Ada\0") +
           eos_record(0xD1AF, b"0580123456\0") + eos_record(0xD1B0, struct.pack("<I", 0)) + struct.pack("<II", 8, 0)),
    "nikon-card": answer(device_info(0x0A, BASIC, [], "Nikon Corporation", "D5300", "V1.00", "0002567806")) +
    answer(handles(0x00010001)) + answer(handles(1)) + answer(object_info(0, "DCIM", True)) +
    answer(handles(2)) + answer(object_info(1, "100NIKON", True)) +
    answer(handles(3)) + answer(object_info(2, "DSC_0001.JPG", False, 4)) + answer(b"\xff\xd8\xff\xd9"),
    "lost-at-once": answer(kind=1, response=0),
}

out = os.path.join(HERE, "corpus", "ptp-reader")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    print(name, len(data))
