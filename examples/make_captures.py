#!/usr/bin/python3
"""Writes the example capture of one push-to-talk call and the damaged captures the decoder tests read.

Run it with Debian's interpreter, which has scapy (python3-scapy):

    /usr/bin/python3 examples/make_captures.py

The output is deterministic (fixed addresses, identifiers and timestamps), so
running it again changes no committed file.

The network: a PCF (radio side) and a PDSN exchange A11 registration messages
over UDP port 699 and carry the mobile's PPP link in a GRE tunnel keyed by the
session's key. Inside the tunnel the mobile and a push-to-talk server exchange
SIP over UDP. The SIP texts are those of a real call between two sipp
instances on the loopback interface (server 127.0.0.1:5061 calling the mobile
at 127.0.0.2:5060); only the addresses are changed to the mobile's and the
server's.
"""

import hashlib
import logging
import pathlib
import socket
import struct

from scapy.layers.inet import IP, TCP, UDP
from scapy.layers.inet6 import IPv6
from scapy.layers.l2 import ARP, LLC, STP, Dot1AD, Dot1Q, Dot3, Ether
from scapy.packet import Raw
from scapy.utils import PcapNgWriter, PcapWriter, checksum

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXAMPLE_DIR = ROOT / "examples"
TEST_DATA_DIR = ROOT / "tests" / "decode" / "data"
REPORT_DATA_DIR = ROOT / "tests" / "report" / "data"

# Link types as pcap files name them.
LINKTYPE_NULL = 0
LINKTYPE_ETHERNET = 1
LINKTYPE_RAW = 101
LINKTYPE_LOOP = 108
LINKTYPE_LINUX_SLL = 113
LINKTYPE_LINUX_SLL2 = 276

PCF = "192.168.10.2"
PDSN = "192.168.20.1"
PCF_MAC = "00:1b:21:0a:00:02"
PDSN_MAC = "00:1b:21:14:00:01"
MOBILE = "10.64.12.34"
PTT_SERVER = "10.200.0.15"
MOBILE_SIP_PORT = 5060
SERVER_SIP_PORT = 5061
GRE_KEY = 0x1A2B3C4D
IMSI = "310012345678901"
A11_PORT = 699

START_TIME = 1700000000.0
FRAME_INTERVAL = 0.020

# The calling sipp ran on 127.0.0.1 (the server side), the answering one on 127.0.0.2 (the mobile).
SIPP_ADDRESSES = {"127.0.0.1": PTT_SERVER, "127.0.0.2": MOBILE}

SIP_INVITE = (
    "INVITE sip:ptt@127.0.0.2:5060 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-8092-1-0\r\n"
    "From: sipp <sip:sipp@127.0.0.1:5061>;tag=8092SIPpTag001\r\n"
    "To: ptt <sip:ptt@127.0.0.2:5060>\r\n"
    "Call-ID: 1-8092@127.0.0.1\r\n"
    "CSeq: 1 INVITE\r\n"
    "Contact: sip:sipp@127.0.0.1:5061\r\n"
    "Max-Forwards: 70\r\n"
    "Subject: Performance Test\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Length:   129\r\n"
    "\r\n"
    "v=0\r\n"
    "o=user1 53655765 2353687637 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "c=IN IP4 127.0.0.1\r\n"
    "t=0 0\r\n"
    "m=audio 6000 RTP/AVP 0\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
)
SIP_TRYING = (
    "SIP/2.0 100 Trying\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-8092-1-0\r\n"
    "From: sipp <sip:sipp@127.0.0.1:5061>;tag=8092SIPpTag001\r\n"
    "To: ptt <sip:ptt@127.0.0.2:5060>\r\n"
    "Call-ID: 1-8092@127.0.0.1\r\n"
    "CSeq: 1 INVITE\r\n"
    "Contact: <sip:127.0.0.2:5060;transport=UDP>\r\n"
    "Content-Length: 0\r\n"
    "\r\n"
)
SIP_INVITE_OK = (
    "SIP/2.0 200 OK\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-8092-1-0\r\n"
    "From: sipp <sip:sipp@127.0.0.1:5061>;tag=8092SIPpTag001\r\n"
    "To: ptt <sip:ptt@127.0.0.2:5060>;tag=8088SIPpTag011\r\n"
    "Call-ID: 1-8092@127.0.0.1\r\n"
    "CSeq: 1 INVITE\r\n"
    "Contact: <sip:127.0.0.2:5060;transport=UDP>\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Length:   129\r\n"
    "\r\n"
    "v=0\r\n"
    "o=user1 53655765 2353687637 IN IP4 127.0.0.2\r\n"
    "s=-\r\n"
    "c=IN IP4 127.0.0.2\r\n"
    "t=0 0\r\n"
    "m=audio 6000 RTP/AVP 0\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
)
SIP_ACK = (
    "ACK sip:ptt@127.0.0.2:5060 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-8092-1-5\r\n"
    "From: sipp <sip:sipp@127.0.0.1:5061>;tag=8092SIPpTag001\r\n"
    "To: ptt <sip:ptt@127.0.0.2:5060>;tag=8088SIPpTag011\r\n"
    "Call-ID: 1-8092@127.0.0.1\r\n"
    "CSeq: 1 ACK\r\n"
    "Contact: sip:sipp@127.0.0.1:5061\r\n"
    "Max-Forwards: 70\r\n"
    "Subject: Performance Test\r\n"
    "Content-Length: 0\r\n"
    "\r\n"
)
SIP_BYE = (
    "BYE sip:ptt@127.0.0.2:5060 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-8092-1-7\r\n"
    "From: sipp <sip:sipp@127.0.0.1:5061>;tag=8092SIPpTag001\r\n"
    "To: ptt <sip:ptt@127.0.0.2:5060>;tag=8088SIPpTag011\r\n"
    "Call-ID: 1-8092@127.0.0.1\r\n"
    "CSeq: 2 BYE\r\n"
    "Contact: sip:sipp@127.0.0.1:5061\r\n"
    "Max-Forwards: 70\r\n"
    "Subject: Performance Test\r\n"
    "Content-Length: 0\r\n"
    "\r\n"
)
SIP_BYE_OK = (
    "SIP/2.0 200 OK\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5061;branch=z9hG4bK-8092-1-7\r\n"
    "From: sipp <sip:sipp@127.0.0.1:5061>;tag=8092SIPpTag001\r\n"
    "To: ptt <sip:ptt@127.0.0.2:5060>;tag=8088SIPpTag011\r\n"
    "Call-ID: 1-8092@127.0.0.1\r\n"
    "CSeq: 2 BYE\r\n"
    "Contact: <sip:127.0.0.2:5060;transport=UDP>\r\n"
    "Content-Length: 0\r\n"
    "\r\n"
)


def sip_text(sipp_text):
    """The sipp text with the call's own addresses and a Content-Length that fits the new body."""
    for loopback, address in SIPP_ADDRESSES.items():
        sipp_text = sipp_text.replace(loopback, address)
    head, body = sipp_text.split("\r\n\r\n", 1)
    lines = [f"Content-Length: {len(body)}" if line.startswith("Content-Length:") else line
             for line in head.split("\r\n")]
    return ("\r\n".join(lines) + "\r\n\r\n" + body).encode()


# A11 registration messages.

EXT_MH_AUTH = 32
EXT_CVSE = 38
EXT_SESSION_SPECIFIC = 39
EXT_RU_AUTH = 40
EXT_NVSE = 134
VENDOR_3GPP2 = 5535
GRE_PROTO_UNSTRUCTURED_PPP = 0x8881
MSID_TYPE_IMSI = 6


def address(text):
    return socket.inet_aton(text)


def a11_extension(ext_type, data):
    return bytes([ext_type, len(data)]) + data


def a11_long_extension(ext_type, data):
    """Extensions 36 to 38 carry a reserved byte and a 2-byte length."""
    return bytes([ext_type, 0]) + struct.pack("!H", len(data)) + data


def bcd_digits(digits):
    if len(digits) % 2:
        digits += "F"
    return bytes(int(digits[i + 1], 16) << 4 | int(digits[i], 16) for i in range(0, len(digits), 2))


def mn_id(digits):
    """An MN ID in BCD: the first octet holds digit 1 over the odd/even indicator (1 for an
    odd count of digits), then the other digits two to an octet, 0xF filling the last."""
    return bytes([int(digits[0]) << 4 | len(digits) % 2]) + bcd_digits(digits[1:])


def session_specific_extension(key, imsi=IMSI):
    msid = mn_id(imsi)
    data = struct.pack("!HIBBHHB", GRE_PROTO_UNSTRUCTURED_PPP, key, 0, 0, 1, MSID_TYPE_IMSI, len(msid)) + msid
    return a11_extension(EXT_SESSION_SPECIFIC, data)


def authenticator(ext_type, seed):
    return a11_extension(ext_type, struct.pack("!I", 0x100) + hashlib.md5(seed).digest())


def service_option_cvse():
    return a11_long_extension(EXT_CVSE, struct.pack("!IBBH", VENDOR_3GPP2, 0x09, 0x01, 0x0021))


def pdsn_code_nvse():
    return a11_extension(EXT_NVSE, struct.pack("!HIBBB", 0, VENDOR_3GPP2, 0x07, 0x01, 0xC1))


def identification(n):
    return struct.pack("!Q", 0xE8F0A2B300000000 + n)


def registration_request(key, lifetime, n, imsi=IMSI):
    header = struct.pack("!BBH", 1, 0x0A, lifetime) + address("0.0.0.0") + address(PDSN) + address(PCF)
    body = header + identification(n)
    return body + service_option_cvse() + session_specific_extension(key, imsi) + authenticator(EXT_MH_AUTH, body)


def registration_reply(key, lifetime, n, imsi=IMSI):
    header = struct.pack("!BBH", 3, 0, lifetime) + address("0.0.0.0") + address(PDSN)
    body = header + identification(n)
    return body + session_specific_extension(key, imsi) + authenticator(EXT_MH_AUTH, body)


def registration_update(key, n):
    body = struct.pack("!B3x", 20) + address("0.0.0.0") + address(PDSN) + identification(n)
    return body + pdsn_code_nvse() + session_specific_extension(key) + authenticator(EXT_RU_AUTH, body)


def registration_ack(key, n):
    body = struct.pack("!B2xB", 21, 0) + address("0.0.0.0") + address(PCF) + identification(n)
    return body + session_specific_extension(key) + authenticator(EXT_RU_AUTH, body)


# PPP in HDLC-like framing over GRE.

FLAG = 0x7E
ESCAPE = 0x7D
PPP_IPV4 = 0x0021
PPP_LCP = 0xC021
GRE_KEY_BIT = 0x2000
GRE_SEQUENCE_BIT = 0x1000
GRE_ROUTING_BIT = 0x4000
GRE_STRICT_ROUTE_BIT = 0x0800
GRE_ACK_BIT = 0x0080
GRE_PROTO_BARE_PPP = 0x880B
GRE_PROTO_3GPP2_PACKET = 0x88D2


def fcs16(data):
    fcs = 0xFFFF
    for byte in data:
        fcs ^= byte
        for _ in range(8):
            fcs = (fcs >> 1) ^ 0x8408 if fcs & 1 else fcs >> 1
    return fcs ^ 0xFFFF


def hdlc_escape(data):
    """Escapes flags, escapes and every control character (the default character map)."""
    out = bytearray()
    for byte in data:
        if byte in (FLAG, ESCAPE) or byte < 0x20:
            out += bytes([ESCAPE, byte ^ 0x20])
        else:
            out.append(byte)
    return bytes(out)


def ppp_frame(protocol, payload, compressed=False, fcs_delta=0):
    """One escaped PPP frame without its flags; compressed drops FF 03 and uses a 1-byte protocol."""
    if compressed:
        body = bytes([protocol]) + payload
    else:
        body = b"\xff\x03" + struct.pack("!H", protocol) + payload
    return hdlc_escape(body + struct.pack("<H", fcs16(body) ^ fcs_delta))


def flagged(*frames):
    return bytes([FLAG]) + bytes([FLAG]).join(frames) + bytes([FLAG])


def gre_header(key, sequence, protocol=GRE_PROTO_UNSTRUCTURED_PPP, extra_flags=0, version=0):
    flags = GRE_KEY_BIT | GRE_SEQUENCE_BIT | extra_flags | version
    return struct.pack("!HHII", flags, protocol, key, sequence)


def lcp_echo_request():
    return struct.pack("!BBHI", 9, 1, 8, 0x5A3C0F11)


class Network:
    """Builds the frames of both tunnel ends with running IP identifications and GRE sequence numbers."""

    def __init__(self, pcf=PCF, pdsn=PDSN):
        self.ip_id = 0x3100
        self.gre_sequence = {True: 0, False: 0}
        self.pcf, self.pdsn = pcf, pdsn

    def outer(self, uplink, protocol, payload):
        self.ip_id += 1
        src, dst = (self.pcf, self.pdsn) if uplink else (self.pdsn, self.pcf)
        src_mac, dst_mac = (PCF_MAC, PDSN_MAC) if uplink else (PDSN_MAC, PCF_MAC)
        return Ether(src=src_mac, dst=dst_mac) / IP(src=src, dst=dst, id=self.ip_id, ttl=64, proto=protocol) / payload

    def a11(self, uplink, message):
        return self.outer(uplink, 17, UDP(sport=A11_PORT, dport=A11_PORT) / Raw(message))

    def gre(self, uplink, stream, **header):
        sequence = self.gre_sequence[uplink]
        self.gre_sequence[uplink] += 1
        return self.outer(uplink, 47, Raw(gre_header(GRE_KEY, sequence, **header) + stream))

    def inner_sip(self, uplink, sipp_text):
        self.ip_id += 1
        src, dst = (MOBILE, PTT_SERVER) if uplink else (PTT_SERVER, MOBILE)
        sport, dport = (MOBILE_SIP_PORT, SERVER_SIP_PORT) if uplink else (SERVER_SIP_PORT, MOBILE_SIP_PORT)
        return bytes(IP(src=src, dst=dst, id=self.ip_id, ttl=64) / UDP(sport=sport, dport=dport) /
                     Raw(sip_text(sipp_text)))


UPLINK = True
DOWNLINK = False


def ptt_call(net=None):
    """The example call: registration, SIP call set-up and release in the tunnel, registration update.
    `net` lets a caller build further frames of the same tunnel ends."""
    net = net or Network()
    invite_ok = ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_INVITE_OK))
    split = len(invite_ok) // 2
    return [
        net.a11(UPLINK, registration_request(GRE_KEY, 1800, 1)),
        net.a11(DOWNLINK, registration_reply(GRE_KEY, 1800, 1)),
        net.gre(UPLINK, flagged(ppp_frame(PPP_LCP, lcp_echo_request()))),
        net.gre(DOWNLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_INVITE)))),
        net.gre(UPLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_TRYING)))),
        # The 200 OK's frame is split over two GRE packets: opening flag and first half, then the rest.
        net.gre(UPLINK, bytes([FLAG]) + invite_ok[:split]),
        net.gre(UPLINK, invite_ok[split:] + bytes([FLAG])),
        net.gre(DOWNLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_ACK), compressed=True))),
        net.gre(DOWNLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_BYE)))),
        net.gre(UPLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_BYE_OK)))),
        net.a11(DOWNLINK, registration_update(GRE_KEY, 2)),
        net.a11(UPLINK, registration_ack(GRE_KEY, 2)),
    ]


# Calls for the session report: several tunnels, each with its own mobile, and
# SIP built header by header rather than copied from a sipp run.

CALLS_START = 1700003600.0
REPORT_SERVER_PORT = 5062  # the PTT server's signalling port of the indication-8 call


def sip_message(start_line, call_id, cseq, method, from_uri, to_uri, from_tag, to_tag=None, extra=()):
    """A SIP message without a body: start line, the dialogue's headers, then `extra` lines."""
    to = f"<{to_uri}>" + (f";tag={to_tag}" if to_tag else "")
    lines = [start_line, f"Via: SIP/2.0/UDP {from_uri.split('@')[-1]};branch=z9hG4bK-{call_id}-{cseq}-{method}",
             f"From: <{from_uri}>;tag={from_tag}", f"To: {to}", f"Call-ID: {call_id}", f"CSeq: {cseq} {method}",
             *extra, "Content-Length: 0"]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


class Tunnel:
    """One A10 session: its key, mobile and subscriber, with frames stamped as they are made."""

    def __init__(self, net, frames, key, mobile, imsi):
        self.net, self.frames, self.key, self.mobile, self.imsi = net, frames, key, mobile, imsi

    def add(self, at, packet):
        packet.time = CALLS_START + at
        self.frames.append(packet)

    def register(self, at, lifetime, n):
        request = registration_request(self.key, lifetime, n, self.imsi)
        reply = registration_reply(self.key, lifetime, n, self.imsi)
        self.add(at, self.net.a11(UPLINK, request))
        self.add(at + 0.010, self.net.a11(DOWNLINK, reply))

    def sip(self, at, uplink, text, server_port=SERVER_SIP_PORT):
        src, dst = (self.mobile, PTT_SERVER) if uplink else (PTT_SERVER, self.mobile)
        sport, dport = (MOBILE_SIP_PORT, server_port) if uplink else (server_port, MOBILE_SIP_PORT)
        self.net.ip_id += 1
        inner = bytes(IP(src=src, dst=dst, id=self.net.ip_id, ttl=64) / UDP(sport=sport, dport=dport) / Raw(text))
        sequence = self.net.gre_sequence[uplink]
        self.net.gre_sequence[uplink] += 1
        self.add(at, self.net.outer(uplink, 47, Raw(gre_header(self.key, sequence) +
                                                   flagged(ppp_frame(PPP_IPV4, inner)))))


class Call:
    """One dialogue in a tunnel; `uplink` when the mobile calls."""

    def __init__(self, tunnel, call_id, uplink, server_port=SERVER_SIP_PORT):
        self.tunnel, self.call_id, self.uplink, self.port = tunnel, call_id, uplink, server_port
        mobile_uri = f"sip:{tunnel.imsi}@{tunnel.mobile}:{MOBILE_SIP_PORT}"
        server_uri = f"sip:ptt@{PTT_SERVER}:{server_port}"
        self.caller, self.callee = (mobile_uri, server_uri) if uplink else (server_uri, mobile_uri)
        self.to_tag = None

    def request(self, at, method, cseq, from_caller=True, extra=()):
        target = self.callee if from_caller else self.caller
        frm, to = (self.caller, self.callee) if from_caller else (self.callee, self.caller)
        text = sip_message(f"{method} {target} SIP/2.0", self.call_id, cseq, method, frm, to,
                           "caller" if from_caller else "callee", self.to_tag if from_caller else "caller", extra)
        self.tunnel.sip(at, self.uplink == from_caller, text, self.port)

    def respond(self, at, code, reason, method, cseq, to_caller=True, extra=()):
        if code > 100:
            self.to_tag = self.to_tag or "callee"
        frm, to = (self.caller, self.callee) if to_caller else (self.callee, self.caller)
        text = sip_message(f"SIP/2.0 {code} {reason}", self.call_id, cseq, method, frm, to,
                           "caller" if to_caller else "callee", self.to_tag if to_caller else "caller", extra)
        self.tunnel.sip(at, self.uplink != to_caller, text, self.port)


def report_calls():
    """Calls of every outcome: the frames in time order, and the frame a rotation splits them at."""
    net, frames = Network(), []
    one = Tunnel(net, frames, 0x00A10001, "10.64.1.1", "310012345600001")
    two = Tunnel(net, frames, 0x00A10002, "10.64.1.2", "310012345600002")
    unseen = Tunnel(net, frames, 0x00A10003, "10.64.1.3", "310012345600003")
    one.register(0.0, 1800, 1)
    two.register(0.5, 1800, 2)

    # Originated, answered, its INVITE retransmitted, then a re-INVITE and a release.
    answered = Call(one, "answered-1@10.64.1.1", uplink=True)
    answered.request(1.000, "INVITE", 1)
    answered.request(1.500, "INVITE", 1)  # retransmission after T1
    answered.respond(1.520, 100, "Trying", "INVITE", 1)
    answered.respond(1.700, 180, "Ringing", "INVITE", 1)
    answered.respond(2.200, 200, "OK", "INVITE", 1)
    answered.request(2.240, "ACK", 1)
    # The server's re-INVITE, in its own CSeq space; the mobile's 200 to it is an accepted set-up too.
    answered.request(12.000, "INVITE", 101, from_caller=False)
    answered.respond(12.050, 200, "OK", "INVITE", 101, to_caller=False)
    answered.request(12.080, "ACK", 101, from_caller=False)
    answered.request(20.000, "BYE", 2, extra=['Reason: Q.850;cause=16;text="Normal call clearing"'])
    answered.respond(20.040, 200, "OK", "BYE", 2)

    # Terminated, in the same tunnel, rejected busy.
    busy = Call(one, "busy-2@10.200.0.15", uplink=False)
    busy.request(25.000, "INVITE", 1)
    busy.respond(25.030, 100, "Trying", "INVITE", 1)
    busy.respond(25.400, 486, "Busy Here", "INVITE", 1, extra=['Reason: SIP;cause=486;text="Busy Here"'])
    busy.request(25.430, "ACK", 1)

    # Terminated and cancelled by the server before the mobile answers.
    cancelled = Call(two, "cancelled-3@10.200.0.15", uplink=False)
    cancelled.request(3.000, "INVITE", 1)
    cancelled.respond(3.300, 180, "Ringing", "INVITE", 1)
    cancelled.request(6.000, "CANCEL", 1)
    cancelled.respond(6.040, 200, "OK", "CANCEL", 1)
    cancelled.respond(6.050, 487, "Request Terminated", "INVITE", 1)
    cancelled.request(6.080, "ACK", 1)

    # Originated over the PTT signalling port (indication 8), ringing and never answered.
    unanswered = Call(two, "unanswered-4@10.64.1.2", uplink=True, server_port=REPORT_SERVER_PORT)
    unanswered.request(8.000, "INVITE", 1)
    unanswered.respond(8.100, 180, "Ringing", "INVITE", 1)

    # A tunnel whose registration the capture missed, with a terminated call still up at the end.
    ongoing = Call(unseen, "ongoing-5@10.200.0.15", uplink=False)
    ongoing.request(30.000, "INVITE", 1)
    ongoing.respond(30.300, 200, "OK", "INVITE", 1)
    ongoing.request(30.330, "ACK", 1)

    two.register(40.0, 0, 3)  # deregistration
    frames.sort(key=lambda packet: packet.time)
    rotation = next(i for i, packet in enumerate(frames) if packet.time >= CALLS_START + 12.0)
    return frames, rotation


# Damaged and unusual captures.

def bad_fcs():
    net = Network()
    good = ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_TRYING))
    bad = ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_BYE_OK), fcs_delta=0x0101)
    return [net.gre(UPLINK, flagged(bad, good)), net.gre(UPLINK, flagged(bad))]


def bad_escape():
    net = Network()
    good = ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_ACK))
    # An escape right before a flag aborts the frame.
    aborted = ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_BYE))[:40] + bytes([ESCAPE])
    return [net.gre(DOWNLINK, flagged(aborted, good))]


def short_a11():
    net = Network()
    return [
        net.a11(UPLINK, registration_request(GRE_KEY, 1800, 1)[:12]),
        net.a11(DOWNLINK, registration_reply(GRE_KEY, 1800, 1)[:19]),
        net.a11(UPLINK, b""),
    ]


def a11_extension_overrun():
    net = Network()
    request = registration_request(GRE_KEY, 1800, 1)
    sse_at = 24 + len(service_option_cvse())
    # The Session Specific Extension claims more bytes than the message holds.
    overrun_sse = bytearray(request)
    overrun_sse[sse_at + 1] = 0xF0
    # A well-formed Session Specific Extension followed by a CVSE whose 2-byte length runs past the end.
    body = request[:24]
    key_then_overrun = body + session_specific_extension(GRE_KEY) + a11_long_extension(EXT_CVSE, b"\0" * 8)[:-4]
    # A lone extension type byte at the end.
    lone_type = request + bytes([EXT_SESSION_SPECIFIC])
    return [net.a11(UPLINK, bytes(overrun_sse)), net.a11(UPLINK, key_then_overrun), net.a11(UPLINK, lone_type)]


def gre_unknown():
    net = Network()
    stream = flagged(ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_TRYING)))
    return [
        net.gre(UPLINK, stream, extra_flags=GRE_ROUTING_BIT),
        net.gre(UPLINK, stream, extra_flags=GRE_STRICT_ROUTE_BIT),
        net.gre(UPLINK, stream, version=2),
        net.gre(UPLINK, stream, protocol=0x6558),  # Ethernet bridging: a payload the decoder does not carry
    ]


def gre_variants():
    """GRE forms other than the example's: enhanced GRE with bare PPP, bare IPv4, 3GPP2 attributes, two frames."""
    net = Network()
    bare_ppp = b"\xff\x03" + struct.pack("!H", PPP_IPV4) + net.inner_sip(UPLINK, SIP_INVITE)
    call_id = 0x0042
    enhanced = struct.pack("!HHHHII", GRE_KEY_BIT | GRE_SEQUENCE_BIT | GRE_ACK_BIT | 1, GRE_PROTO_BARE_PPP,
                           len(bare_ppp), call_id, 7, 6) + bare_ppp
    bare_ipv4 = struct.pack("!HHI", GRE_KEY_BIT, 0x0800, GRE_KEY) + net.inner_sip(DOWNLINK, SIP_ACK)
    segment_started = bytes([0x04, 1, 0x00])
    last_flow_discriminator = bytes([0x80 | 0x03, 1, 0x01])
    attributes = segment_started + last_flow_discriminator
    two_frames = flagged(ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_TRYING)),
                         ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_BYE_OK)))
    return [
        net.outer(UPLINK, 47, Raw(enhanced)),
        net.outer(DOWNLINK, 47, Raw(bare_ipv4)),
        net.gre(DOWNLINK, attributes + flagged(ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_BYE))),
                protocol=GRE_PROTO_3GPP2_PACKET),
        net.gre(UPLINK, two_frames),
    ]


def non_ipv4():
    ipv6_udp = IPv6(src="2001:db8::1", dst="2001:db8::2") / UDP(sport=5060, dport=5060) / Raw(b"OPTIONS")
    return [
        Ether(src=PCF_MAC, dst="ff:ff:ff:ff:ff:ff") / ARP(psrc=PCF, pdst=PDSN, hwsrc=PCF_MAC),
        Ether(src=PCF_MAC, dst=PDSN_MAC) / ipv6_udp,
        Dot3(src=PCF_MAC, dst="01:80:c2:00:00:00") / LLC() / STP(),
        Ether(src=PCF_MAC, dst="ff:ff:ff:ff:ff:ff") / Dot1Q(vlan=20) / ARP(psrc=PCF, pdst=PDSN, hwsrc=PCF_MAC),
    ]


def ipv4_damaged():
    net = Network()
    a11 = net.a11(UPLINK, registration_request(GRE_KEY, 1800, 1))
    first_fragment = a11.copy()
    first_fragment[IP].flags = "MF"
    later_fragment = a11.copy()
    later_fragment[IP].frag = 100
    bad_header_length = a11.copy()
    bad_header_length[IP].ihl = 4
    return [
        first_fragment,
        later_fragment,
        Raw(bytes(a11)[:14 + 12]),  # the IPv4 header itself is cut
        bad_header_length,
    ]


# IPv4 fragments, outside the tunnel and inside it.

def ipv4_fragment(datagram, start, end, more, source=None):
    """The bytes [start, end) of an IPv4 datagram's payload as a fragment; taken from `source` (a datagram of the same
    length) when given, to overlap with other data."""
    header_length = (datagram[0] & 0x0F) * 4
    payload = (source or datagram)[header_length:]
    header = bytearray(datagram[:header_length])
    struct.pack_into("!H", header, 2, header_length + end - start)
    struct.pack_into("!H", header, 6, (0x2000 if more else 0) | start // 8)
    struct.pack_into("!H", header, 10, 0)
    struct.pack_into("!H", header, 10, checksum(bytes(header)))
    return bytes(header) + payload[start:end]


def cuts_of(datagram, *cuts):
    """The fragments at the given payload offsets (multiples of 8), in order: (start, end, more)."""
    length = len(datagram) - (datagram[0] & 0x0F) * 4
    bounds = [0, *cuts, length]
    return [(a, b, b < length) for a, b in zip(bounds, bounds[1:])]


def call_id_altered(datagram):
    """The datagram with its SIP Call-ID's characters changed, same length: data for overlapping fragments."""
    at = datagram.index(b"Call-ID: ") + len(b"Call-ID: ")
    end = at
    while datagram[end] >= 0x20 and datagram[end] != ESCAPE:  # up to the line's end, escaped in HDLC framing
        end += 1
    return datagram[:at] + bytes(b"9" * (end - at)) + datagram[end:]


def call_id_overlap(datagram):
    """Four fragments around the Call-ID: a later one at a lower offset overlaps an earlier one that holds other
    bytes there; tshark, like the decoder, keeps the lower offset's bytes, which are the original ones."""
    header_length = (datagram[0] & 0x0F) * 4
    call_id = datagram.index(b"Call-ID: ") + len(b"Call-ID: ") - header_length
    inside = call_id // 8 * 8 + 8
    length = len(datagram) - header_length
    altered = call_id_altered(datagram)
    return [
        ipv4_fragment(datagram, inside, inside + 32, True, source=altered),
        ipv4_fragment(datagram, inside - 8, inside + 16, True),
        ipv4_fragment(datagram, 0, inside - 8, True),
        ipv4_fragment(datagram, inside + 32, length, False),
    ]


def past_call_id(datagram):
    """A fragment boundary past the Call-ID, so that the first fragment holds it whole."""
    header_length = (datagram[0] & 0x0F) * 4
    return (datagram.index(b"Call-ID: ") - header_length + 64) // 8 * 8


def fragmented(datagram, pieces):
    return [ipv4_fragment(datagram, *piece) for piece in pieces]


def outer_fragments():
    """Outer datagrams in fragments: in order, reversed, interleaved, a duplicate with other bytes, overlapping, one
    missing; then a whole one."""
    net = Network()
    ether = {up: Ether(src=PCF_MAC if up else PDSN_MAC, dst=PDSN_MAC if up else PCF_MAC, type=0x0800)
             for up in (True, False)}

    def frames(uplink, datagrams):
        return [ether[uplink] / Raw(d) for d in datagrams]

    request = bytes(net.a11(UPLINK, registration_request(GRE_KEY, 1800, 1))[IP])
    reply = bytes(net.a11(DOWNLINK, registration_reply(GRE_KEY, 1800, 1))[IP])
    invite = bytes(net.gre(DOWNLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_INVITE))))[IP])
    trying = bytes(net.gre(UPLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_TRYING))))[IP])
    invite_ok = bytes(net.gre(UPLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(UPLINK, SIP_INVITE_OK))))[IP])
    bye = bytes(net.gre(DOWNLINK, flagged(ppp_frame(PPP_IPV4, net.inner_sip(DOWNLINK, SIP_BYE))))[IP])
    update = net.a11(DOWNLINK, registration_update(GRE_KEY, 2))
    invite_a, invite_b, invite_c = fragmented(invite, cuts_of(invite, 256, 512))
    trying_cut = past_call_id(trying)
    trying_a, trying_b = fragmented(trying, cuts_of(trying, trying_cut))
    trying_a_other = ipv4_fragment(trying, 0, trying_cut, True, source=call_id_altered(trying))
    return [
        *frames(UPLINK, fragmented(request, cuts_of(request, 32))),
        *frames(DOWNLINK, reversed(fragmented(reply, cuts_of(reply, 32)))),
        *frames(DOWNLINK, [invite_a]), *frames(UPLINK, [trying_a, trying_a_other]),
        *frames(DOWNLINK, [invite_b, invite_c]), *frames(UPLINK, [trying_b]),
        *frames(UPLINK, call_id_overlap(invite_ok)),
        *frames(DOWNLINK, fragmented(bye, cuts_of(bye, 160))[:1]),
        update,
    ]


def inner_fragments():
    """The same cases for the packets inside the tunnel, each fragment in a PPP frame and GRE packet of its own."""
    net = Network()

    def tunnelled(uplink, datagrams):
        return [net.gre(uplink, flagged(ppp_frame(PPP_IPV4, d))) for d in datagrams]

    invite = net.inner_sip(DOWNLINK, SIP_INVITE)
    trying = net.inner_sip(UPLINK, SIP_TRYING)
    invite_ok = net.inner_sip(UPLINK, SIP_INVITE_OK)
    ack = net.inner_sip(DOWNLINK, SIP_ACK)
    bye = net.inner_sip(DOWNLINK, SIP_BYE)
    bye_ok = net.inner_sip(UPLINK, SIP_BYE_OK)
    ack_cut = past_call_id(ack)
    ack_a, ack_b = fragmented(ack, cuts_of(ack, ack_cut))
    return [
        net.a11(UPLINK, registration_request(GRE_KEY, 1800, 1)),
        net.a11(DOWNLINK, registration_reply(GRE_KEY, 1800, 1)),
        *tunnelled(DOWNLINK, fragmented(invite, cuts_of(invite, 256, 512))),
        *tunnelled(UPLINK, fragmented(trying, cuts_of(trying, 200))[::-1]),
        *tunnelled(UPLINK, call_id_overlap(invite_ok)),
        *tunnelled(DOWNLINK, [ack_a, ipv4_fragment(ack, 0, ack_cut, True, source=call_id_altered(ack)), ack_b]),
        *tunnelled(DOWNLINK, fragmented(bye, cuts_of(bye, 160))[1:]),
        *tunnelled(UPLINK, [bye_ok]),
    ]


def inner_fragments_in_tunnels():
    """One inner datagram's identification in two tunnels at once, their fragments interleaved, the other tunnel's
    with another Call-ID; then both fragments of a datagram in one GRE packet."""
    net = Network()
    other_key = GRE_KEY + 1
    invite = net.inner_sip(DOWNLINK, SIP_INVITE)
    other = call_id_altered(invite)
    bye_ok = net.inner_sip(UPLINK, SIP_BYE_OK)
    first, second = cuts_of(invite, 256)

    def in_tunnel(key, datagram):
        sequence = net.gre_sequence[DOWNLINK]
        net.gre_sequence[DOWNLINK] += 1
        return net.outer(DOWNLINK, 47, Raw(gre_header(key, sequence) + flagged(ppp_frame(PPP_IPV4, datagram))))

    return [
        in_tunnel(GRE_KEY, ipv4_fragment(invite, *first)),
        in_tunnel(other_key, ipv4_fragment(invite, *first, source=other)),
        in_tunnel(GRE_KEY, ipv4_fragment(invite, *second)),
        in_tunnel(other_key, ipv4_fragment(invite, *second, source=other)),
        net.gre(UPLINK, flagged(*[ppp_frame(PPP_IPV4, d) for d in fragmented(bye_ok, cuts_of(bye_ok, 160))])),
    ]


def fragments_over_bound(inner, datagrams=257):
    """One more datagram open at once than the decoder holds: first fragments of all, then the second ones, the
    first datagram's last. The first gives way when the last opens, so its second fragment never completes it."""
    net = Network()
    payloads = [bytes(IP(src=MOBILE, dst=PTT_SERVER, id=n, ttl=64) / UDP(sport=40000, dport=40000) /
                      Raw(struct.pack("!I", n) * 4)) for n in range(1, datagrams + 1)]
    if inner:
        def carry(datagram):
            return net.gre(UPLINK, flagged(ppp_frame(PPP_IPV4, datagram)))
    else:
        def carry(datagram):
            return Ether(src=PCF_MAC, dst=PDSN_MAC, type=0x0800) / Raw(datagram)
    firsts = [carry(ipv4_fragment(p, 0, 16, True)) for p in payloads]
    seconds = [carry(ipv4_fragment(p, 16, 24, False)) for p in payloads]
    return firsts + seconds[1:] + seconds[:1]


# SIP over TCP.

def tcp_segments(uplink, text, cuts, sequence, inner_net=None):
    """A SIP text in TCP segments cut at the given offsets, between the mobile and the server, port 5060 at the
    server; inside the tunnel when `inner_net` is given."""
    data = sip_text(text)
    src, dst = (MOBILE, PTT_SERVER) if uplink else (PTT_SERVER, MOBILE)
    sport, dport = (40100, 5060) if uplink else (5060, 40100)
    bounds = [0, *cuts, len(data)]
    packets = []
    for a, b in zip(bounds, bounds[1:]):
        ip = IP(src=src, dst=dst, ttl=64) / TCP(sport=sport, dport=dport, flags="PA", seq=sequence + a,
                                                ack=1, window=65535) / Raw(data[a:b])
        if inner_net is None:
            packets.append(Ether(src=PCF_MAC, dst=PDSN_MAC) / ip)
        else:
            packets.append(inner_net.gre(uplink, flagged(ppp_frame(PPP_IPV4, bytes(ip)))))
    return packets


def sip_over_tcp():
    """Whole messages in one segment each and messages split over two, outside and inside the tunnel."""
    net = Network()
    return [
        *tcp_segments(DOWNLINK, SIP_INVITE, [], 1000),
        *tcp_segments(UPLINK, SIP_TRYING, [], 5000),
        *tcp_segments(UPLINK, SIP_INVITE_OK, [300], 5000 + len(sip_text(SIP_TRYING))),
        net.a11(UPLINK, registration_request(GRE_KEY, 1800, 1)),
        *tcp_segments(DOWNLINK, SIP_BYE, [], 7000, inner_net=net),
        *tcp_segments(UPLINK, SIP_BYE_OK, [120], 9000, inner_net=net),
    ]


def vlan_tagged():
    """The registration request behind an 802.1ad service tag and an 802.1Q customer tag."""
    request = Network().a11(UPLINK, registration_request(GRE_KEY, 1800, 1))
    return [Ether(src=PCF_MAC, dst=PDSN_MAC) / Dot1AD(vlan=100) / Dot1Q(vlan=20) / request[IP]]


def link_variants():
    """The registration request on every other link type the decoder reads, as raw frames."""
    ip = bytes(Network().a11(UPLINK, registration_request(GRE_KEY, 1800, 1))[IP])
    mac = bytes.fromhex(PCF_MAC.replace(":", "")) + b"\0\0"
    sll = struct.pack("!HHH", 0, 1, 6) + mac + struct.pack("!H", 0x0800)
    sll2 = struct.pack("!HHIHBB", 0x0800, 0, 2, 1, 0, 6) + mac
    return {
        "link-raw.pcap": (LINKTYPE_RAW, [ip]),
        "link-null.pcap": (LINKTYPE_NULL, [struct.pack("<I", 2) + ip, struct.pack(">I", 2) + ip]),
        "link-loop.pcap": (LINKTYPE_LOOP, [struct.pack(">I", 2) + ip]),
        "link-sll.pcap": (LINKTYPE_LINUX_SLL, [sll + ip]),
        "link-sll2.pcap": (LINKTYPE_LINUX_SLL2, [sll2 + ip]),
    }


def stamp(packets):
    for i, packet in enumerate(packets):
        packet.time = START_TIME + i * FRAME_INTERVAL
    return packets


def write_pcap(path, packets, linktype=LINKTYPE_ETHERNET, stamped=False):
    with PcapWriter(str(path), linktype=linktype, sync=True) as writer:
        for packet in packets if stamped else stamp(packets):
            writer.write(packet)


def write_pcapng(path, packets):
    with PcapNgWriter(str(path)) as writer:
        for packet in stamp(packets):
            writer.write(packet)


def record_offsets(path):
    """Byte offsets of each record of a pcap file, and the file's length."""
    data = path.read_bytes()
    offsets, at = [], 24
    while at < len(data):
        offsets.append(at)
        caplen = struct.unpack_from("<I", data, at + 8)[0]
        at += 16 + caplen
    return offsets, data


def write_cut_short(example, path, frame):
    """The example cut off in the middle of the given frame's data (1-based)."""
    offsets, data = record_offsets(example)
    path.write_bytes(data[:offsets[frame - 1] + 16 + 10])


def main():
    # Some frames are written as raw bytes, which scapy warns about: each file is given its link type.
    logging.getLogger("scapy.runtime").setLevel(logging.ERROR)
    EXAMPLE_DIR.mkdir(exist_ok=True)
    TEST_DATA_DIR.mkdir(parents=True, exist_ok=True)
    REPORT_DATA_DIR.mkdir(parents=True, exist_ok=True)
    example = EXAMPLE_DIR / "ptt-call.pcap"
    write_pcap(example, ptt_call())
    write_pcapng(TEST_DATA_DIR / "ptt-call.pcapng", ptt_call())
    write_cut_short(example, TEST_DATA_DIR / "cut-short.pcap", 6)
    write_pcap(TEST_DATA_DIR / "bad-fcs.pcap", bad_fcs())
    write_pcap(TEST_DATA_DIR / "bad-escape.pcap", bad_escape())
    write_pcap(TEST_DATA_DIR / "short-a11.pcap", short_a11())
    write_pcap(TEST_DATA_DIR / "a11-extension-overrun.pcap", a11_extension_overrun())
    write_pcap(TEST_DATA_DIR / "gre-unknown.pcap", gre_unknown())
    write_pcap(TEST_DATA_DIR / "gre-variants.pcap", gre_variants())
    write_pcap(TEST_DATA_DIR / "non-ipv4.pcap", non_ipv4())
    write_pcap(TEST_DATA_DIR / "ipv4-damaged.pcap", ipv4_damaged())
    write_pcap(TEST_DATA_DIR / "link-vlan.pcap", vlan_tagged())
    write_pcap(TEST_DATA_DIR / "ipv4-fragments.pcap", outer_fragments())
    write_pcap(TEST_DATA_DIR / "inner-ipv4-fragments.pcap", inner_fragments())
    write_pcap(TEST_DATA_DIR / "inner-ipv4-fragments-in-tunnels.pcap", inner_fragments_in_tunnels())
    write_pcap(TEST_DATA_DIR / "ipv4-fragments-over-bound.pcap", fragments_over_bound(inner=False))
    write_pcap(TEST_DATA_DIR / "inner-ipv4-fragments-over-bound.pcap", fragments_over_bound(inner=True))
    write_pcap(TEST_DATA_DIR / "sip-tcp.pcap", sip_over_tcp())
    for name, (linktype, frames) in link_variants().items():
        write_pcap(TEST_DATA_DIR / name, [Raw(frame) for frame in frames], linktype)
    calls, rotation = report_calls()
    write_pcap(EXAMPLE_DIR / "calls.pcap", calls, stamped=True)
    # The same calls as a capture rotated in the middle of the answered call.
    write_pcap(REPORT_DATA_DIR / "calls_00000.pcap", calls[:rotation], stamped=True)
    write_pcap(REPORT_DATA_DIR / "calls_00001.pcap", calls[rotation:], stamped=True)


if __name__ == "__main__":
    main()
