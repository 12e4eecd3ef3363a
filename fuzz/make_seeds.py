#!/usr/bin/python3
"""Writes seed inputs for every fuzz target from the project's captures and recordings.

usage: /usr/bin/python3 fuzz/make_seeds.py OUT_DIR
(Debian's interpreter, which has scapy: python3-scapy.)

Each target gets OUT_DIR/<target>/, in the input format its harness reads:
whole frame sequences for the frame decoder, single frames for the link layer,
each layer's own bytes (IPv4 packets, UDP datagrams, GRE packets, A11 messages,
HDLC-framed PPP, SIP texts) cut from the captures' frames, SIP and A11 included
from inside the GRE/PPP tunnels, and the recordings as they are for the
recording reader and re-encoded as the listener harness's messages.
Captures: examples/*.pcap and tests/decode/data/*.pcap*; recordings: examples/*.jsonl.
"""
import glob
import json
import os
import re
import struct
import sys

from scapy.layers.inet import IP, TCP, UDP
from scapy.layers.l2 import GRE
from scapy.packet import Raw
from scapy.utils import RawPcapNgReader, RawPcapReader

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Must match the order of kSupportedLinkTypes in decode/link/LinkLayer.h.
LINK_TYPES = [0, 1, 101, 108, 113, 228, 276]
A11_PORT = 699
SIP_PORT = 5060
PPP_IPV4 = 0x0021
MAX_CHUNK = 255  # the reassembly harness's length byte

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


def read_capture(path):
    """(link type, [frame bytes]) of a pcap or pcapng file (one interface)."""
    reader = RawPcapNgReader(path) if path.endswith(".pcapng") else RawPcapReader(path)
    frames = [(bytes(data), getattr(meta, "linktype", None)) for data, meta in reader]
    reader.close()
    if not frames:
        return None, []
    link_type = frames[0][1] if frames[0][1] is not None else reader.linktype
    return link_type, [data for data, _ in frames]


def ip_of(link_type, frame):
    """The outer IPv4 packet of a frame, dissected, or None."""
    from scapy.config import conf
    layer = conf.l2types.get(link_type)
    if layer is None:
        return None
    try:
        packet = layer(frame)
    except Exception:  # a damaged frame is a seed for the link layer alone
        return None
    return packet.getlayer(IP)


def unescape_hdlc(data):
    """HDLC-like framing's byte stuffing undone (RFC 1662)."""
    out, escaped = bytearray(), False
    for byte in data:
        if escaped:
            out.append(byte ^ 0x20)
            escaped = False
        elif byte == 0x7D:
            escaped = True
        else:
            out.append(byte)
    return bytes(out)


def ppp_ipv4_packets(stream):
    """The IPv4 packets carried in a tunnel's byte stream of HDLC-framed PPP."""
    for escaped in stream.split(b"\x7e"):
        frame = unescape_hdlc(escaped)[:-2]  # less the FCS
        if frame[:2] == b"\xff\x03":
            frame = frame[2:]
        if frame[:1] and frame[0] & 1:
            protocol, body = frame[0], frame[1:]
        elif len(frame) >= 2:
            protocol, body = struct.unpack(">H", frame[:2])[0], frame[2:]
        else:
            continue
        if protocol == PPP_IPV4 and len(body) >= 20:
            yield IP(body)


def udp_layers(ip, out):
    """The UDP datagram and its A11 or SIP payload."""
    udp = ip.getlayer(UDP)
    if udp is None:
        return
    out.setdefault("fuzz_decode_udp", []).append(bytes(udp))
    body = bytes(udp.payload)
    if A11_PORT in (udp.sport, udp.dport):
        out.setdefault("fuzz_decode_a11", []).append(body)
    elif SIP_PORT in (udp.sport, udp.dport) or b"SIP/2.0" in body[:200]:
        out.setdefault("fuzz_decode_sip", []).append(body)


def fragment_seed(ip, out):
    """An IPv4 fragment in the reassembly target's own form: identification, more-fragments bit and
    offset, length, bytes. True when the packet is a fragment."""
    raw = bytes(ip)
    fragment = struct.unpack(">H", raw[6:8])[0]
    if not fragment & 0x3FFF:
        return False
    more_and_offset = (0x8000 if fragment & 0x2000 else 0) | (fragment & 0x1FFF)
    chunk = raw[(raw[0] & 0x0F) * 4:][:255]
    out.setdefault("fuzz_decode_ipv4_reassembly", []).append(
        bytes([raw[5] % 4]) + struct.pack(">HB", more_and_offset, len(chunk)) + chunk)
    return True


def tcp_layers(ip, out):
    """The TCP segment and the SIP message it carries."""
    tcp = ip.getlayer(TCP)
    if tcp is None:
        return
    out.setdefault("fuzz_decode_tcp", []).append(bytes(tcp))
    body = bytes(tcp.payload)
    if body.startswith(b"SIP/2.0") or b" SIP/2.0\r\n" in body[:200]:
        out.setdefault("fuzz_decode_sip", []).append(body)


def layer_seeds(link_type, frames):
    """target -> [seed bytes] of every layer found in the capture's frames."""
    out = {}
    streams = {}
    for frame in frames:
        ip = ip_of(link_type, frame)
        if ip is None:
            continue
        out.setdefault("fuzz_decode_ipv4", []).append(bytes(ip))
        if fragment_seed(ip, out):
            continue
        udp_layers(ip, out)
        tcp_layers(ip, out)
        gre = ip.getlayer(GRE)
        if gre is not None:
            out.setdefault("fuzz_decode_gre", []).append(bytes(gre))
            payload = bytes(gre.payload)
            streams.setdefault(gre.key or 0, []).append(payload)
            if b"\x7e" in payload:
                out.setdefault("fuzz_decode_ppp", []).append(b"\x00" + payload[payload.index(b"\x7e"):])
    for key, payloads in streams.items():
        chunks = b"".join(bytes([key % 3, min(len(p), MAX_CHUNK)]) + p[:MAX_CHUNK] for p in payloads)
        out.setdefault("fuzz_decode_ppp_reassembly", []).append(chunks)
        for inner in ppp_ipv4_packets(b"".join(payloads)):
            out.setdefault("fuzz_decode_ipv4", []).append(bytes(inner))
            udp_layers(inner, out)
    return out


class ListenerInput:
    """An input for fuzz/ListenerFuzzer.cpp, written as FuzzedDataProvider reads it:
    integers from the back of the buffer, strings from the front."""

    # Value kinds of the recordings and the host's type codes (host/QelRetVal.h).
    KINDS = {"f64": 0, "f32": 1, "i64": 2, "u64": 3, "u32": 4, "i32": 5, "u16": 6, "i16": 7, "u8": 8, "i8": 9,
             "u8x": 10, "text": 11, "ipv4": 4}
    TEXT = 11
    STATUS_OK, STATUS_ABSENT = 0, 6002
    PICKED_STATUSES = [STATUS_ABSENT, 1, -1]  # the harness's PickValueInArray
    MAX_ATTRIBUTES, MAX_ELEMENTS, MAX_TEXT = 16, 24, 24

    def __init__(self, names):
        self.names = names
        self.front = bytearray()
        self.back = bytearray()  # in the order consumed

    def integer(self, value, size=1):
        self.back += value.to_bytes(size, "big")

    def text(self, value):
        encoded = value.encode("utf-8", "replace")[:self.MAX_TEXT]
        self.front += encoded.replace(b"\\", b"\\\\")
        if len(encoded) < self.MAX_TEXT:
            self.front += b"\\;"  # a backslash before another byte ends the string

    def record(self, value):
        kind, status = None, self.STATUS_OK
        if isinstance(value, dict):
            status = value.get("status", self.STATUS_OK)
            kind = next((k for k in value if k in self.KINDS), None)
            value = value.get(kind)
        if value is None:
            status = self.STATUS_ABSENT
        if isinstance(value, str) and kind == "ipv4":
            value = struct.unpack(">I", bytes(int(p) for p in value.split(".")))[0]
        if kind is None:
            kind = "text" if isinstance(value, str) else "f64" if isinstance(value, float) else "i64"
        self.integer(self.KINDS[kind])
        if status == self.STATUS_OK:
            self.integer(1)
        else:
            self.integer(0)
            self.integer(self.PICKED_STATUSES.index(status) if status in self.PICKED_STATUSES else 1)
        if self.KINDS[kind] == self.TEXT:
            self.text(value if isinstance(value, str) else "")
            return
        if isinstance(value, float):
            bits = struct.unpack("<Q", struct.pack("<d", value))[0]
        else:
            bits = int(value or 0) & 0xFFFFFFFFFFFFFFFF
        if bits <= 24:
            self.integer(1)
            self.integer(bits)
        else:
            self.integer(0)
            self.integer(bits, 8)

    def message(self, line):
        kind = {"initialize": 14, "reset": 15}.get(line.get("@"), 0)
        self.integer(kind)
        members = [(self.names.index(n), v) for n, v in line.items() if n in self.names][:self.MAX_ATTRIBUTES]
        self.integer(len(members))
        for index, value in members:
            self.integer(index)
            elements = value if isinstance(value, list) else [value]
            elements = elements[:self.MAX_ELEMENTS]
            if len(elements) == 1:
                self.integer(1)
            else:
                self.integer(0)
                self.integer(len(elements))
            for element in elements:
                self.record(element)

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def listener_attribute_names():
    """The names of both listeners' attribute tables, in the order the listener harness indexes them."""
    names = set()
    for header in ("ptt/PttAttributes.h", "neighbours/NeighbourAttributes.h"):
        with open(os.path.join(ROOT, header)) as f:
            names.update(re.findall(r'X\(\w+, "(\w+)"', f.read()))
    return sorted(names)


def recording_lines(path):
    with open(path, "rb") as f:
        for raw in f:
            raw = raw.strip()
            if raw and not raw.startswith(b"#"):
                yield json.loads(raw)


def main():
    out_dir = sys.argv[1]
    count = 0

    def write(target, name, data):
        nonlocal count
        os.makedirs(os.path.join(out_dir, target), exist_ok=True)
        with open(os.path.join(out_dir, target, name), "wb") as f:
            f.write(data)
        count += 1

    captures = glob.glob(os.path.join(ROOT, "examples", "*.pcap")) + glob.glob(
        os.path.join(ROOT, "tests", "decode", "data", "*.pcap*"))
    for path in sorted(captures):
        link_type, frames = read_capture(path)
        if link_type not in LINK_TYPES:
            continue
        selector = bytes([LINK_TYPES.index(link_type)])
        base = os.path.basename(path).replace(".", "-")
        write("fuzz_frame_decoder", base, b"".join(selector + struct.pack(">H", len(f)) + f for f in frames))
        for i, frame in enumerate(frames):
            write("fuzz_decode_link", f"{base}-{i}", selector + frame)
        for target, seeds in layer_seeds(link_type, frames).items():
            for i, seed in enumerate(seeds):
                write(target, f"{base}-{i}", seed)

    # Whole capture files of every form for the capture reader.
    for path in sorted(captures):
        with open(path, "rb") as f:
            write("fuzz_capture_reader", os.path.basename(path), f.read())

    names = listener_attribute_names()
    MAX_MESSAGES = 64  # the listener harness's messages per input
    recordings = sorted(glob.glob(os.path.join(ROOT, "examples", "*.jsonl")))
    for path in recordings:
        with open(path, "rb") as f:
            write("fuzz_recording_reader", os.path.basename(path), f.read())
        lines = list(recording_lines(path))
        for part in range(0, len(lines), MAX_MESSAGES):
            encoded = ListenerInput(names)
            for line in lines[part:part + MAX_MESSAGES]:
                encoded.message(line)
            write("fuzz_listeners", f"{os.path.basename(path)}-{part}", encoded.bytes())
    write("fuzz_recording_reader", "every-kind.jsonl", RECORDING_KINDS)
    print(f"{count} seeds in {out_dir}")


if __name__ == "__main__":
    main()
