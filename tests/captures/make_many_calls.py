#!/usr/bin/python3
"""Writes a capture of many push-to-talk calls, each the example call under its own
Call-ID and GRE key (with its own A11 registration), three calls at a time
interleaved frame by frame, so that a call's frames lie among other calls' ones:

    /usr/bin/python3 tests/captures/make_many_calls.py OUT.pcap [CALLS]

Needs Debian's interpreter, which has python3-scapy.
"""
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent.parent / "examples"))
import make_captures as mc  # noqa: E402  (the example call's builders)

SIP_TEXTS = ("SIP_INVITE", "SIP_TRYING", "SIP_INVITE_OK", "SIP_ACK", "SIP_BYE", "SIP_BYE_OK")
ORIGINAL = {name: getattr(mc, name) for name in SIP_TEXTS}
AT_ONCE = 3


def call_frames(call):
    """The example call's frames with the call's own Call-ID and GRE key."""
    mc.GRE_KEY = 0x30000000 + call
    for name, text in ORIGINAL.items():
        setattr(mc, name, text.replace("Call-ID: 1-8092@", f"Call-ID: {call}-8092@"))
    return [bytes(frame) for frame in mc.ptt_call()]


def main():
    out = pathlib.Path(sys.argv[1])
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    frames = []
    for first in range(1, calls + 1, AT_ONCE):
        group = [call_frames(call) for call in range(first, min(first + AT_ONCE, calls + 1))]
        for position in range(max(len(frames_of) for frames_of in group)):
            frames += [frames_of[position] for frames_of in group if position < len(frames_of)]
    with open(out, "wb") as capture:
        capture.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, mc.LINKTYPE_ETHERNET))
        for number, data in enumerate(frames):
            seconds, micros = divmod(number * 1000, 1_000_000)
            capture.write(struct.pack("<IIII", 1700000000 + seconds, micros, len(data), len(data)))
            capture.write(data)


if __name__ == "__main__":
    main()
