#!/usr/bin/python3
"""Writes a capture of many push-to-talk calls, each the example call under its own
Call-ID and GRE key (with its own A11 registration), three calls at a time
interleaved frame by frame, so that a call's frames lie among other calls' ones:

    /usr/bin/python3 tests/captures/make_many_calls.py OUT.pcap [CALLS] [--outcomes]

With --outcomes the calls end in turn in every way the example call can be cut or
answered (answered and released, still up, refused 486, ended 487, never answered,
first seen at its 200), each tunnel carries an LCP echo amid its call and one after
it, a released call's tunnel is deregistered, and the last call uses the first one's
Call-ID again, as a new dialogue (higher CSeqs) refused 486 in a tunnel of its own. The last three
calls come 5 s after the others.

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
# With --outcomes the last calls come this much later, so that a shorter --idle-timeout lets the
# earlier unanswered calls idle out.
GAP_SECONDS = 5

# The example call's frames by place: registration 0-1, LCP echo 2, INVITE 3, 100 4, 200 5-6 (one PPP
# frame over two GRE packets), ACK 7, BYE 8, its 200 9, registration update 10-11.
INVITE, TRYING, ANSWER, ANSWER_REST, ACK, BYE, BYE_OK = 3, 4, 5, 6, 7, 8, 9
# How a call ends: the final response to its INVITE (None: the 200) and the frames left out.
OUTCOMES = (
    (None, ()),
    (None, (BYE, BYE_OK)),
    ("486 Busy Here", (BYE, BYE_OK)),
    ("487 Request Terminated", (BYE, BYE_OK)),
    (None, (ANSWER, ANSWER_REST, ACK, BYE, BYE_OK)),
    (None, (INVITE, TRYING)),
)


def call_frames(call, outcomes=False, calls=0):
    """The example call's frames with the call's own Call-ID and GRE key."""
    mc.GRE_KEY = 0x30000000 + call
    reused = outcomes and call == calls and calls > 1
    call_id = 1 if reused else call
    for name, text in ORIGINAL.items():
        text = text.replace("Call-ID: 1-8092@", f"Call-ID: {call_id}-8092@")
        if reused:
            text = text.replace("CSeq: 1 ", "CSeq: 11 ").replace("CSeq: 2 ", "CSeq: 12 ")
        setattr(mc, name, text)
    if not outcomes:
        return [bytes(frame) for frame in mc.ptt_call()]
    # The reused Call-ID ends otherwise than its first dialogue: refused.
    final, left_out = OUTCOMES[2 if reused else (call - 1) % len(OUTCOMES)]
    if final:
        mc.SIP_INVITE_OK = mc.SIP_INVITE_OK.replace("SIP/2.0 200 OK", f"SIP/2.0 {final}")
    net = mc.Network()
    frames = mc.ptt_call(net)
    echo = mc.flagged(mc.ppp_frame(mc.PPP_LCP, mc.lcp_echo_request()))
    kept = [frame for at, frame in enumerate(frames[:BYE_OK + 1]) if at not in left_out]
    # An echo amid the call's messages, one after its last, and a released call's deregistration.
    kept.insert(len(kept) - 1, net.gre(mc.UPLINK, echo))
    kept.append(net.gre(mc.DOWNLINK, echo))
    kept += frames[BYE_OK + 1:]
    if not left_out:
        kept.append(net.a11(mc.UPLINK, mc.registration_request(mc.GRE_KEY, 0, 3)))
    return [bytes(frame) for frame in kept]


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--outcomes"]
    outcomes = len(arguments) < len(sys.argv) - 1
    out = pathlib.Path(arguments[0])
    calls = int(arguments[1]) if len(arguments) > 1 else 30
    frames = []  # (bytes, seconds later than the frame's place makes it)
    for first in range(1, calls + 1, AT_ONCE):
        group = [call_frames(call, outcomes, calls) for call in range(first, min(first + AT_ONCE, calls + 1))]
        late = GAP_SECONDS if outcomes and first + AT_ONCE > calls else 0
        for position in range(max(len(frames_of) for frames_of in group)):
            frames += [(frames_of[position], late) for frames_of in group if position < len(frames_of)]
    with open(out, "wb") as capture:
        capture.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, mc.LINKTYPE_ETHERNET))
        for number, (data, late) in enumerate(frames):
            seconds, micros = divmod(number * 1000, 1_000_000)
            seconds += late
            capture.write(struct.pack("<IIII", 1700000000 + seconds, micros, len(data), len(data)))
            capture.write(data)


if __name__ == "__main__":
    main()
