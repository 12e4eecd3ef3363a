#!/usr/bin/env python3
"""Writes seed corpora for the fuzz targets from the project's captures and recordings.

usage: make_seeds.py OUT_DIR
Each target gets OUT_DIR/<target>/: whole frame sequences for the frame decoder,
single frames for the link layer, and the layers' own bytes (IPv4 packets, UDP
and GRE payloads, A11 messages, SIP texts) cut from Ethernet frames.
"""
import glob
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Must match the order of kSupportedLinkTypes in decode/LinkLayer.h.
LINK_TYPES = [0, 1, 101, 108, 113, 228, 276]


# A recording that shows the reader every kind of value, escape and record once.
RECORDING_KINDS = rb"""{"@": "initialize", "ATTR_ID_UniqueNeighborList": 1}
{"A": {"f64": -1.5e-300}, "B": {"f32": 3.25}, "C": {"i64": -9223372036854775808}, "D": {"u64": 18446744073709551615}}
{"A": {"u32": 4294967295, "status": 2}, "B": {"i32": -5}, "C": {"u16": 7}, "D": {"i16": -7}, "E": {"u8": 255}}
{"A": {"i8": -128}, "B": {"u8x": 9}, "C": {"text": "a\"b\\c\u0000\u00e9\ud83d\ude00"}, "D": {"ipv4": "10.0.0.1"}}
{"A": 1, "B": -1, "C": 4294967296, "D": 1.0e20, "E": "x", "F": true, "G": false, "H": null}
{"ATTR_ID_ARRAY_CDMA_Unique_PN_List": [1.5, null, {"u16": 3}], "ATTR_ID_SIP_CALL_ID": "c@h"}
{"ATTR_ID_CDMA_MSG_TYPE": 1050371, "ATTR_ID_ARRAY_NGHBRPNLIST": [{"u16": 10}, {"u16": 20}]}
{"@": "reset"}
{"A": [[1]]}
# a comment
"""


def read_pcap(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 24 or data[:4] not in (b"\xd4\xc3\xb2\xa1", b"\xa1\xb2\xc3\xd4"):
        return None, []  # pcapng and others: left to the frame decoder's own exploration
    endian = "<" if data[:4] == b"\xd4\xc3\xb2\xa1" else ">"
    link_type = struct.unpack(endian + "I", data[20:24])[0]
    frames, offset = [], 24
    while offset + 16 <= len(data):
        caplen = struct.unpack(endian + "I", data[offset + 8:offset + 12])[0]
        frames.append(data[offset + 16:offset + 16 + caplen])
        offset += 16 + caplen
    return link_type, frames


def layers(frame):
    """The layer byte strings of an untagged Ethernet IPv4 frame."""
    out = {}
    if len(frame) < 34 or frame[12:14] != b"\x08\x00":
        return out
    ip = frame[14:]
    out["fuzz_decode_ipv4"] = ip
    header = (ip[0] & 0x0F) * 4
    payload = ip[header:]
    fragment = struct.unpack(">H", ip[6:8])[0]
    if fragment & 0x3FFF:
        # The reassembly target's own form: identification, more-fragments bit and offset, length, bytes.
        more_and_offset = (0x8000 if fragment & 0x2000 else 0) | (fragment & 0x1FFF)
        chunk = payload[:255]
        out["fuzz_decode_ipv4_reassembly"] = bytes([ip[5] % 4]) + struct.pack(">HB", more_and_offset, len(chunk)) + chunk
        return out
    if ip[9] == 6 and len(payload) >= 20:
        out["fuzz_decode_tcp"] = payload
        body = payload[(payload[12] >> 4) * 4:]
        if body.startswith(b"SIP/2.0") or b" SIP/2.0\r\n" in body[:200]:
            out["fuzz_decode_sip"] = body
    elif ip[9] == 17 and len(payload) >= 8:
        out["fuzz_decode_udp"] = payload
        ports = struct.unpack(">HH", payload[:4])
        body = payload[8:]
        if 699 in ports:
            out["fuzz_decode_a11"] = body
        elif body.startswith(b"SIP/2.0") or b" SIP/2.0\r\n" in body[:200]:
            out["fuzz_decode_sip"] = body
    elif ip[9] == 47:
        out["fuzz_decode_gre"] = payload
        if b"\x7e" in payload:
            out["fuzz_decode_ppp"] = b"\x00" + payload[payload.index(b"\x7e"):]
            out["fuzz_decode_ppp_reassembly"] = bytes([0, min(len(payload), 255)]) + payload[:255]
    return out


def main():
    out_dir = sys.argv[1]
    captures = glob.glob(os.path.join(ROOT, "examples", "*.pcap")) + glob.glob(
        os.path.join(ROOT, "tests", "decode", "data", "*.pcap"))
    count = 0

    def write(target, name, data):
        nonlocal count
        os.makedirs(os.path.join(out_dir, target), exist_ok=True)
        with open(os.path.join(out_dir, target, name), "wb") as f:
            f.write(data)
        count += 1

    for path in sorted(captures):
        link_type, frames = read_pcap(path)
        if link_type not in LINK_TYPES:
            continue
        selector = bytes([LINK_TYPES.index(link_type)])
        base = os.path.splitext(os.path.basename(path))[0]
        sequence = b"".join(selector + struct.pack(">H", len(f)) + f for f in frames)
        write("fuzz_frame_decoder", base, sequence)
        for i, frame in enumerate(frames):
            write("fuzz_decode_link", f"{base}-{i}", selector + frame)
            if link_type == 1:
                for target, data in layers(frame).items():
                    write(target, f"{base}-{i}", data)
    # Whole capture files of every form for the capture reader.
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.pcap*")) +
                       glob.glob(os.path.join(ROOT, "tests", "decode", "data", "*.pcap*"))):
        with open(path, "rb") as f:
            write("fuzz_capture_reader", os.path.basename(path), f.read())
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.jsonl"))):
        with open(path, "rb") as f:
            write("fuzz_recording_reader", os.path.basename(path), f.read())
    write("fuzz_recording_reader", "every-kind.jsonl", RECORDING_KINDS)
    print(f"{count} seeds in {out_dir}")


if __name__ == "__main__":
    main()
