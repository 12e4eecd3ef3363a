#!/usr/bin/python3
"""Writes a capture of many push-to-talk calls, for the report page's browser test and benchmark:

    /usr/bin/python3 report/page/tests/make-calls.py CALLS OUT.pcap [TUNNELS [CALL_ID FROM]]

Each tunnel is registered over A11 and carries its mobile's SIP in GRE-framed PPP, as the
example capture does (examples/make_captures.py, whose messages and builders this reuses).
Calls are answered (INVITE, 100, 200, ACK, BYE, 200), rejected (486) or left unanswered, with
setup times spread from 30 ms to 1.5 s. CALL_ID and FROM replace the first call's Call-ID and
From header value (the page's test gives it markup). The output is deterministic for the same
arguments.
"""

import binascii
import random
import re
import struct
import sys
import pathlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "examples"))
import make_captures as ex  # noqa: E402

# Bit order reversed within each byte: PPP's FCS-16 is the reflected CCITT CRC, which
# binascii computes unreflected; reflecting input and result gives it at C speed.
REVERSED = bytes(int(f"{b:08b}"[::-1], 2) for b in range(256))
ESCAPED = re.compile(rb"[\x00-\x1f\x7d\x7e]")


def fcs16(data):
    crc = binascii.crc_hqx(data.translate(REVERSED), 0xFFFF)
    return int(f"{crc:016b}"[::-1], 2) ^ 0xFFFF


def ppp_frame(payload):
    body = b"\xff\x03" + struct.pack("!H", ex.PPP_IPV4) + payload
    framed = body + struct.pack("<H", fcs16(body))
    return bytes([ex.FLAG]) + ESCAPED.sub(lambda m: bytes([ex.ESCAPE, m[0][0] ^ 0x20]), framed) + bytes([ex.FLAG])


def checksum(header):
    total = sum(struct.unpack(f"!{len(header) // 2}H", header))
    total = (total & 0xFFFF) + (total >> 16)
    return ~((total & 0xFFFF) + (total >> 16)) & 0xFFFF


def ipv4(src, dst, protocol, payload, ident):
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), ident & 0xFFFF, 0, 64, protocol, 0,
                         ex.address(src), ex.address(dst))
    return header[:10] + struct.pack("!H", checksum(header)) + header[12:] + payload


def udp(sport, dport, payload):
    return struct.pack("!HHHH", sport, dport, 8 + len(payload), 0) + payload


class Capture:
    def __init__(self):
        self.frames = []  # (time, order, bytes)
        self.ident = 0
        self.sequence = {}

    def outer(self, time, uplink, protocol, payload):
        self.ident += 1
        src, dst = (ex.PCF, ex.PDSN) if uplink else (ex.PDSN, ex.PCF)
        macs = (ex.PDSN_MAC, ex.PCF_MAC) if uplink else (ex.PCF_MAC, ex.PDSN_MAC)
        ether = b"".join(bytes.fromhex(m.replace(":", "")) for m in macs) + b"\x08\x00"
        self.frames.append((time, len(self.frames), ether + ipv4(src, dst, protocol, payload, self.ident)))

    def a11(self, time, uplink, message):
        self.outer(time, uplink, 17, udp(ex.A11_PORT, ex.A11_PORT, message))

    def sip(self, time, key, mobile, uplink, text):
        self.ident += 1
        src, dst = (mobile, ex.PTT_SERVER) if uplink else (ex.PTT_SERVER, mobile)
        ports = (ex.MOBILE_SIP_PORT, ex.SERVER_SIP_PORT) if uplink else (ex.SERVER_SIP_PORT, ex.MOBILE_SIP_PORT)
        inner = ipv4(src, dst, 17, udp(*ports, text), self.ident)
        sequence = self.sequence.get((key, uplink), 0)
        self.sequence[(key, uplink)] = sequence + 1
        self.outer(time, uplink, 47, ex.gre_header(key, sequence) + ppp_frame(inner))

    def write(self, path):
        self.frames.sort()
        with open(path, "wb") as out:
            out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, ex.LINKTYPE_ETHERNET))
            for time, _, frame in self.frames:
                seconds, micro = divmod(round(time * 1e6), 1000000)
                out.write(struct.pack("<IIII", seconds, micro, len(frame), len(frame)) + frame)


def call_text(template, mobile, call_id, sender):
    text = template.replace("1-8092@127.0.0.1", call_id).replace("127.0.0.2", mobile)
    return ex.sip_text(text.replace("From: sipp <sip:sipp@127.0.0.1:5061>", "From: " + sender))


BUSY = ex.SIP_TRYING.replace("100 Trying", "486 Busy Here")
RINGING = ex.SIP_TRYING.replace("100 Trying", "180 Ringing")


def main():
    calls = int(sys.argv[1])
    out = sys.argv[2]
    tunnels = int(sys.argv[3]) if len(sys.argv) > 3 else max(1, calls // 20)
    first_call_id, first_from = sys.argv[4:6] if len(sys.argv) > 5 else (None, None)
    body = b"\xff\x03\x00\x21" + b"check"
    assert fcs16(body) == ex.fcs16(body), "the fast FCS must agree with the example's"
    rand = random.Random(calls * 7919 + tunnels)
    capture = Capture()
    span = max(60.0, calls * 0.05)  # seconds of capture
    for t in range(tunnels):
        key = 0x10000000 + t
        mobile = f"10.{64 + t // 65536 % 64}.{t // 256 % 256}.{t % 256}"
        start = ex.START_TIME + rand.uniform(0, span * 0.1)
        capture.a11(start, True, ex.registration_request(key, 1800, 2 * t + 1))
        capture.a11(start + 0.01, False, ex.registration_reply(key, 1800, 2 * t + 1))
        for c in range(t, calls, tunnels):
            call_id = f"{c + 1}-{key:08x}@{ex.PTT_SERVER}"
            sender = "sipp <sip:sipp@127.0.0.1:5061>"
            if c == 0 and first_call_id is not None:
                call_id, sender = first_call_id, first_from
            at = start + 0.1 + rand.uniform(0, span * 0.85)
            setup = rand.choice([0.03, 0.05, 0.08, 0.12, 0.2, 0.35, 0.6, 1.5]) * rand.uniform(0.8, 1.2)
            shape = rand.random()
            say = lambda offset, uplink, template: capture.sip(at + offset, key, mobile, uplink,  # noqa: E731
                                                               call_text(template, mobile, call_id, sender))
            say(0, False, ex.SIP_INVITE)
            say(0.01, True, ex.SIP_TRYING)
            if shape < 0.7:
                say(setup / 2, True, RINGING)
                say(setup, True, ex.SIP_INVITE_OK)
                say(setup + 0.02, False, ex.SIP_ACK)
                say(setup + rand.uniform(1, 20), False, ex.SIP_BYE)
                say(setup + 20.05, True, ex.SIP_BYE_OK)
            elif shape < 0.9:
                say(setup, True, BUSY)
                say(setup + 0.02, False, ex.SIP_ACK)
    capture.write(out)


if __name__ == "__main__":
    main()
