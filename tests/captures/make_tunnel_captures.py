#!/usr/bin/python3
"""Wraps the real sipp calls of tests/captures/real/ into the packet-data tunnel and writes the
capture forms made from them, each with a truth file.

Run it with Debian's interpreter, which has scapy (python3-scapy); mergecap and editcap come with
tshark:

    /usr/bin/python3 tests/captures/make_tunnel_captures.py

The output depends only on the committed real captures, so running it again changes no file.

tunnel/: the IP packets of a real capture as the mobile's traffic in the tunnel the project's
example uses (examples/make_captures.py): an A11 registration request from the PCF and the PDSN's
reply first, then every packet as one HDLC-framed PPP frame (with its FCS-16) in a GRE packet with
the session's key, uplink (PCF to PDSN) when the mobile sent it, downlink otherwise. Options split
the inner IPv4 packets and the outer (GRE-carrying) ones into fragments, written in order or
reversed; each call is written whole and fragmented, so the two must analyse alike.

pcapng/: mergecap, editcap and plain concatenation forms: a pcapng of two link types (a veth
capture merged with one taken on every interface), a pcap turned pcapng, and a file of two sections.

Every capture F has F.truth.json beside it: its frames, its link types, and the SIP messages a
reader must find (Call-ID, CSeq method, start line), by call. The truth is worked out here from the
packets themselves, without qelhost.
"""

import argparse
import json
import logging
import pathlib
import re
import struct
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(ROOT / "examples"))

import make_captures as frames  # noqa: E402  (the project's A11, GRE and PPP framing)

from scapy.config import conf  # noqa: E402
from scapy.layers.inet import IP, TCP, UDP, fragment  # noqa: E402
from scapy.layers.l2 import Ether  # noqa: E402
from scapy.utils import PcapReader, PcapWriter  # noqa: E402

REAL_DIR = HERE / "real"
# What make_real_captures.sh --many writes for benchmarks: too large to commit, so it has no truth.
NOT_COMMITTED = {"sip-many.pcap"}

# Seconds between the frames made from one captured packet, and before the first packet for the
# registration: the captured times stay as they were.
PIECE_INTERVAL = 0.0001
REGISTRATION_LEAD = 0.2

SIP_START_LINE = re.compile(rb"^(?:[A-Z]+ \S+ SIP/2\.0|SIP/2\.0 \d{3} [^\r\n]*)\r\n")
CONTENT_LENGTH = re.compile(rb"^(?:Content-Length|l)[ \t]*:[ \t]*(\d+)", re.I | re.M)


# Reading captures.

def read_packets(path):
    """(time, link type, IPv4 packet or None) of every frame of a pcap or pcapng file."""
    out = []
    with PcapReader(str(path)) as reader:
        for packet in reader:
            ip = packet.getlayer(IP)
            # pcapng gives each interface its own link type: the frame's outermost layer names it.
            out.append((float(packet.time), conf.l2types.layer2num[type(packet)],
                        IP(bytes(ip)) if ip is not None else None))
    return out


def reassembled(packets):
    """The IPv4 packets with fragments joined, each at the place of its datagram's last fragment."""
    pending, out = {}, []
    for time, ip in packets:
        if ip.flags.MF == 0 and ip.frag == 0:
            out.append((time, ip))
            continue
        key = (ip.src, ip.dst, ip.proto, ip.id)
        pieces = pending.setdefault(key, {})
        pieces[ip.frag * 8] = (bytes(ip.payload)[:ip.len - ip.ihl * 4], bool(ip.flags.MF))
        ends = [offset + len(data) for offset, (data, more) in pieces.items() if not more]
        if not ends or sum(len(data) for data, _ in pieces.values()) != ends[0]:
            continue
        data = bytearray(ends[0])
        for offset, (piece, _) in pieces.items():
            data[offset:offset + len(piece)] = piece
        del pending[key]
        whole = ip.copy()
        whole.remove_payload()
        whole.flags, whole.frag, whole.len, whole.chksum = 0, 0, None, None
        out.append((time, IP(bytes(whole / bytes(data)))))
    if pending:
        raise SystemExit(f"make_tunnel_captures.py: {len(pending)} datagrams lack fragments")
    return out


def sip_messages_of(packets):
    """The SIP messages of whole IPv4 packets: UDP payloads, and TCP streams split by Content-Length."""
    messages, streams = [], {}
    for time, ip in packets:
        if ip.haslayer(UDP):
            payload = bytes(ip[UDP].payload)
            if SIP_START_LINE.match(payload):
                messages.append((time, payload))
        elif ip.haslayer(TCP):
            tcp = ip[TCP]
            payload = bytes(tcp.payload)
            if not payload:
                continue
            stream = streams.setdefault((ip.src, tcp.sport, ip.dst, tcp.dport), {"next": None, "data": b""})
            if stream["next"] is not None and tcp.seq != stream["next"]:
                continue  # a retransmission or a gap: the capture script's calls have neither
            stream["next"] = (tcp.seq + len(payload)) & 0xFFFFFFFF
            stream["data"] += payload
            while True:
                head_end = stream["data"].find(b"\r\n\r\n")
                if head_end < 0:
                    break
                length = CONTENT_LENGTH.search(stream["data"][:head_end])
                end = head_end + 4 + (int(length.group(1)) if length else 0)
                if len(stream["data"]) < end:
                    break
                messages.append((time, stream["data"][:end]))
                stream["data"] = stream["data"][end:]
    return [described(text) for _, text in messages]


def header(text, name):
    found = re.search(rb"^" + name + rb"[ \t]*:[ \t]*([^\r\n]*)", text, re.I | re.M)
    return found.group(1).decode() if found else None


def described(text):
    start = text.split(b"\r\n", 1)[0].decode()
    cseq = header(text, b"CSeq")
    return {"call_id": header(text, b"Call-ID"), "cseq_method": cseq.split()[-1] if cseq else None,
            "start_line": start}


def truth(name, frame_packets, inner_packets, how):
    """The truth of a capture: its frames and link types, and the SIP messages of its inner packets."""
    messages = sip_messages_of(reassembled([(t, ip) for t, ip in inner_packets if ip is not None]))
    calls = {}
    for message in messages:
        calls.setdefault(message["call_id"], 0)
        calls[message["call_id"]] += 1
    return {
        "capture": name,
        "made": how,
        "frames": len(frame_packets),
        "link_types": sorted({linktype for _, linktype, _ in frame_packets}),
        "sip_messages": len(messages),
        "calls": [{"call_id": call_id, "sip_messages": count} for call_id, count in calls.items()],
        "messages": messages,
    }


def write_truth(path, content):
    path.with_name(path.name + ".truth.json").write_text(json.dumps(content, indent=1) + "\n")


def relative(path, out):
    return str(path.relative_to(out))


# The tunnel.

def pieces(ip, mtu, reverse):
    """The packet as fragments of at most `mtu` bytes (all of it when it fits or mtu is None)."""
    if mtu is None or len(ip) <= mtu:
        return [ip]
    ip = ip.copy()
    ip.flags.DF = False
    # fragment() takes the payload bytes per fragment, a multiple of 8.
    out = fragment(ip, fragsize=(mtu - ip.ihl * 4) // 8 * 8)
    return list(reversed(out)) if reverse else out


def tunnelled(packets, inner_mtu=None, outer_mtu=None, reverse=False):
    """(time, Ethernet frame) of the registration and of every packet carried through the tunnel."""
    net = frames.Network()
    start = packets[0][0] - REGISTRATION_LEAD
    out = [(start, net.a11(frames.UPLINK, frames.registration_request(frames.GRE_KEY, 1800, 1))),
           (start + PIECE_INTERVAL, net.a11(frames.DOWNLINK, frames.registration_reply(frames.GRE_KEY, 1800, 1)))]
    for time, ip in packets:
        uplink = ip.src == frames.MOBILE
        k = 0
        for inner in pieces(ip, inner_mtu, reverse):
            gre = net.gre(uplink, frames.flagged(frames.ppp_frame(frames.PPP_IPV4, bytes(inner))))
            for outer in pieces(IP(bytes(gre[IP])), outer_mtu, reverse):
                out.append((time + k * PIECE_INTERVAL, Ether(src=gre[Ether].src, dst=gre[Ether].dst) / outer))
                k += 1
    return out


def write_frames(path, timed_frames):
    with PcapWriter(str(path), linktype=frames.LINKTYPE_ETHERNET, sync=True) as writer:
        for time, frame in timed_frames:
            frame.time = time
            writer.write(frame)


# One row per tunnel capture: file, real capture it carries, inner fragment MTU, outer MTU, reversed,
# joined (the capture's own fragments joined first), and the capture it must analyse the same as.
# The kernel's own fragments (the 480-byte link) are carried as the kernel sent them, and once joined.
INNER_MTU = 296
OUTER_MTU = 200
TUNNEL_CAPTURES = [
    ("tunnel-answered.pcap", "sip-answered.pcap", None, None, False, False, None),
    ("tunnel-answered-fragmented.pcap", "sip-answered.pcap", INNER_MTU, OUTER_MTU, False, False,
     "tunnel-answered.pcap"),
    ("tunnel-answered-fragmented-reversed.pcap", "sip-answered.pcap", INNER_MTU, OUTER_MTU, True, False,
     "tunnel-answered.pcap"),
    ("tunnel-answered-outer-fragmented.pcap", "sip-answered.pcap", None, OUTER_MTU, False, False,
     "tunnel-answered.pcap"),
    ("tunnel-reinvite.pcap", "sip-reinvite.pcap", None, None, False, False, None),
    ("tunnel-reinvite-fragmented-reversed.pcap", "sip-reinvite.pcap", INNER_MTU, OUTER_MTU, True, False,
     "tunnel-reinvite.pcap"),
    ("tunnel-mtu480-joined.pcap", "sip-fragmented.pcap", None, None, False, True, None),
    ("tunnel-mtu480.pcap", "sip-fragmented.pcap", None, None, False, False, "tunnel-mtu480-joined.pcap"),
    ("tunnel-mtu480-outer-fragmented-reversed.pcap", "sip-fragmented.pcap", None, OUTER_MTU, True, False,
     "tunnel-mtu480-joined.pcap"),
]


def make_tunnel_captures(out):
    tunnel_dir = out / "tunnel"
    tunnel_dir.mkdir(parents=True, exist_ok=True)
    for name, source, inner_mtu, outer_mtu, reverse, join, same_as in TUNNEL_CAPTURES:
        captured = [(t, ip) for t, _, ip in read_packets(REAL_DIR / source) if ip is not None]
        if join:
            captured = reassembled(captured)
        timed = tunnelled(captured, inner_mtu, outer_mtu, reverse)
        path = tunnel_dir / name
        write_frames(path, timed)
        inner = f"inner packets of at most {inner_mtu} bytes" if inner_mtu else "inner packets as captured"
        outer = f"outer packets of at most {outer_mtu} bytes" if outer_mtu else "outer packets whole"
        how = (f"real/{source}{' with its fragments joined' if join else ''} in the tunnel; {inner}, {outer}; "
               f"fragments {'reversed' if reverse else 'in order'}")
        written = read_packets(path)
        content = truth(relative(path, out), written, [(t, ip) for t, ip in captured], how)
        if same_as:
            # The same packets, only fragmented otherwise: the listeners' results must not change.
            content["same_analysis_as"] = same_as
        write_truth(path, content)


# pcapng forms, by Wireshark's own tools.

def run(*command):
    subprocess.run(command, check=True)


def drop_section_options(path):
    """Rewrites each section header block of a little-endian pcapng without its options: Wireshark's
    tools name the machine's kernel and their own version there, which would make the file differ
    from one machine to the next."""
    data = path.read_bytes()
    out, at = bytearray(), 0
    while at < len(data):
        block_type, length = struct.unpack_from("<II", data, at)
        if block_type == 0x0A0D0D0A:
            magic, major, minor, section_length = struct.unpack_from("<IHHq", data, at + 8)
            out += struct.pack("<IIIHHqI", block_type, 28, magic, major, minor, section_length, 28)
        else:
            out += data[at:at + length]
        at += length
    path.write_bytes(bytes(out))


def make_pcapng_forms(out):
    pcapng_dir = out / "pcapng"
    pcapng_dir.mkdir(parents=True, exist_ok=True)
    mixed = pcapng_dir / "mixed-links.pcapng"
    run("mergecap", "-F", "pcapng", "-w", str(mixed), str(REAL_DIR / "sip-answered.pcap"),
        str(REAL_DIR / "sip-any.pcap"))
    drop_section_options(mixed)
    edited = pcapng_dir / "reinvite.pcapng"
    run("editcap", "-F", "pcapng", str(REAL_DIR / "sip-reinvite.pcap"), str(edited))
    drop_section_options(edited)
    for path, how in ((mixed, "mergecap -F pcapng of real/sip-answered.pcap (Ethernet) and real/sip-any.pcap "
                              "(Linux cooked)"),
                      (edited, "editcap -F pcapng of real/sip-reinvite.pcap")):
        packets = read_packets(path)
        write_truth(path, truth(relative(path, out), packets, [(t, ip) for t, _, ip in packets], how))

    # Two sections: each input turned pcapng on its own, the files concatenated.
    sections = [out / "tunnel" / "tunnel-answered.pcap", REAL_DIR / "sip-cancelled.pcap"]
    two = pcapng_dir / "two-sections.pcapng"
    with tempfile.TemporaryDirectory() as scratch:
        parts = []
        for i, section in enumerate(sections):
            part = pathlib.Path(scratch) / f"{i}.pcapng"
            run("editcap", "-F", "pcapng", str(section), str(part))
            drop_section_options(part)
            parts.append(part.read_bytes())
        two.write_bytes(b"".join(parts))
    packets = [p for section in sections for p in read_packets(section)]
    inner = [(t, ip) for t, _, ip in read_packets(REAL_DIR / "sip-cancelled.pcap")]
    content = truth(relative(two, out), packets, inner, "editcap -F pcapng of tunnel/tunnel-answered.pcap and of "
                    "real/sip-cancelled.pcap, concatenated")
    tunnel_truth = json.loads((out / "tunnel" / "tunnel-answered.pcap.truth.json").read_text())
    content["messages"] = tunnel_truth["messages"] + content["messages"]
    content["calls"] = tunnel_truth["calls"] + content["calls"]
    content["sip_messages"] = len(content["messages"])
    write_truth(two, content)


def make_real_truths(out):
    (out / "real").mkdir(parents=True, exist_ok=True)
    for source in sorted(REAL_DIR.glob("*.pcap")):
        if source.name in NOT_COMMITTED:
            continue
        packets = read_packets(source)
        path = out / "real" / source.name
        write_truth(path, truth(relative(path, out), packets, [(t, ip) for t, _, ip in packets],
                                "tcpdump of sipp calls by make_real_captures.sh"))


def make_all(out):
    make_real_truths(out)
    make_tunnel_captures(out)
    make_pcapng_forms(out)


def check():
    """Makes everything again in a scratch folder: 0 when it equals the committed files byte for byte."""
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        make_all(scratch)
        made = sorted(p.relative_to(scratch) for p in scratch.rglob("*") if p.is_file())
        differing = [str(p) for p in made
                     if not (HERE / p).is_file() or (HERE / p).read_bytes() != (scratch / p).read_bytes()]
    for name in differing:
        print(f"make_tunnel_captures.py: tests/captures/{name} differs from what the script makes", file=sys.stderr)
    return 1 if differing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when a committed file differs from what would be written")
    options = parser.parse_args()
    logging.getLogger("scapy.runtime").setLevel(logging.ERROR)
    if options.check:
        return check()
    make_all(HERE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
