#!/usr/bin/env python3
"""One check of one committed capture against its truth file, through the real qelhost process and
tshark (ctest runs one per capture and check; see CMakeLists.txt):

    check_capture.py --qelhost Q --module M --tshark T --codes host/PacketDataCodes.h CHECK CAPTURE

CHECK is one of
  reads       qelhost reads the capture to its end: status 0, as many frames as tshark and the truth
  accounted   no frame unaccounted: frames decoded plus the named counts of the summary = frames
  sip         every SIP message as tshark shows it (frame, Call-ID, CSeq method) and as the truth
              lists it, in order, from qelhost --show-input; one tshark joins from several TCP
              segments is not decoded but its segments counted as tcp-sip-partial
  setup       each answered dialogue's setup_ms in qelhost --report's sip.jsonl against tshark's times
              of its frames, and tshark's own setup figures (-z sip,stat) against the report
  sessions    the listeners' session IDs and push-to-talk task IDs equal those of the capture the
              truth names in "same_analysis_as" (the same packets, fragmented otherwise)
Exit status 0 when the check holds, 1 with what differs otherwise.
"""

import argparse
import decimal
import json
import pathlib
import re
import subprocess
import sys
import tempfile

# What qelhost's summary says of a capture. The first form counts decoded frames apart from the frames
# read; the second counts frames only.
SUMMARY_DECODED = re.compile(r"^qelhost: (\d+) frames, (\d+) decoded(?: \((.*)\))?$", re.M)
SUMMARY_FRAMES = re.compile(r"^qelhost: (\d+) frames decoded(?: \((.*)\))?$", re.M)
# The comment before each message of --show-input: the frame it was decoded at (more may follow).
FRAME_COMMENT = re.compile(r"^# frame (\d+)")
SIP_STAT_SETUP = re.compile(r"^\* Average setup time (\d+) ms\n Min (\d+) ms\n Max (\d+) ms$", re.M)
SIP_METHOD_ROW = re.compile(r'X\(\w+, "([A-Z]+)", (\d+)\)')

CALL_ID = "ATTR_ID_SIP_CALL_ID"
METHOD = "ATTR_ID_SIP_REQUEST_METHOD_TYPE"
A11_TYPE = "ATTR_ID_A11_MESSAGE_TYPE"
# What the listeners write that identifies a session or a push-to-talk task.
SESSION_IDS = ("ATTR_ID_SIP_SESSION_ID", "ATTR_ID_APPLAY_SERV_SESS_ID", "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID")
PTT_TASK = "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID"


class CheckFailed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise CheckFailed(what)


def run(command):
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    return done.returncode, done.stdout, done.stderr


class Capture:
    def __init__(self, options, path):
        self.options = options
        self.path = pathlib.Path(path)
        self.truth = json.loads(self.path.with_name(self.path.name + ".truth.json").read_text())

    def qelhost(self, *arguments):
        return run([self.options.qelhost, *arguments, str(self.path)])

    def shown_input(self):
        """(frame, message attributes) of each message qelhost --show-input prints, and its summary."""
        status, out, err = self.qelhost("--show-input")
        expect(status == 0, f"qelhost --show-input {self.path}: status {status}: {err.strip()}")
        messages, frame = [], None
        for line in out.splitlines():
            comment = FRAME_COMMENT.match(line)
            if comment:
                frame = int(comment.group(1))
            elif line and not line.startswith("#"):
                messages.append((frame, json.loads(line)))
        return messages, err

    def tshark(self, *fields, display_filter=None):
        command = ["-T", "fields", "-E", "separator=/t", "-E", "occurrence=a", "-E", "aggregator=/s"]
        if display_filter:
            command += ["-Y", display_filter]
        for field in fields:
            command += ["-e", field]
        return [line.split("\t") for line in self.tshark_output(*command).splitlines()]

    def tshark_output(self, *arguments):
        # The tunnel's PPP carries an FCS-16, which tshark does not look for unless told.
        status, out, err = run([self.options.tshark, "-n", "-o", "ppp.fcs_type:16-bit", "-r", str(self.path),
                                *arguments])
        expect(status == 0, f"tshark {self.path}: status {status}: {err.strip()}")
        return out

    def report(self):
        """The records of qelhost --report's sip.jsonl and messages.jsonl, times and spans as decimals."""
        with tempfile.TemporaryDirectory() as directory:
            status, _, err = self.qelhost("-q", "-o", "/dev/null", "--report", directory)
            expect(status == 0, f"qelhost --report {self.path}: status {status}: {err.strip()}")
            return [[json.loads(line, parse_float=decimal.Decimal)
                     for line in pathlib.Path(directory, name).read_text().splitlines()]
                    for name in ("sip.jsonl", "messages.jsonl")]


def summary(err, path):
    """(frames, decoded frames or None, {count name: count}) from qelhost's summary."""
    found = SUMMARY_DECODED.search(err)
    if found:
        frames, decoded, counts = int(found.group(1)), int(found.group(2)), found.group(3)
    else:
        found = SUMMARY_FRAMES.search(err)
        expect(found is not None, f"qelhost {path}: no summary of frames in: {err.strip()}")
        frames, decoded, counts = int(found.group(1)), None, found.group(2)
    named = {}
    for item in (counts or "").split(", "):
        if item:
            name, count = item.rsplit(" ", 1)
            named[name] = int(count)
    return frames, decoded, named


def check_reads(capture):
    _, err = capture.shown_input()
    frames, _, _ = summary(err, capture.path)
    tshark_frames = len(capture.tshark("frame.number"))
    expect(frames == tshark_frames == capture.truth["frames"],
           f"frames: qelhost {frames}, tshark {tshark_frames}, truth {capture.truth['frames']}")


def check_accounted(capture):
    messages, err = capture.shown_input()
    frames, decoded, named = summary(err, capture.path)
    if decoded is None:
        # A summary without its own figure: a frame is decoded when a message of it reached its payload.
        decoded = len({frame for frame, attributes in messages if CALL_ID in attributes or A11_TYPE in attributes})
    expect(decoded + sum(named.values()) == frames,
           f"{decoded} frames decoded and {sum(named.values())} counted ({named}) for {frames} frames")


def sip_methods(codes_header):
    """Method code to name, from the host's one table of them."""
    text = pathlib.Path(codes_header).read_text()
    table = text[text.index("#define QEL_SIP_METHODS"):]
    table = table[:table.index("\n\n")]
    return {int(code): name for name, code in SIP_METHOD_ROW.findall(table)}


def check_sip(capture):
    names = sip_methods(capture.options.codes)
    messages, err = capture.shown_input()
    shown = [(frame, attributes[CALL_ID]["text"], names.get(attributes.get(METHOD, {}).get("u32")))
             for frame, attributes in messages if CALL_ID in attributes]
    reference = []
    for frame, call_ids, methods, segments in capture.tshark("frame.number", "sip.Call-ID", "sip.CSeq.method",
                                                             "tcp.segment", display_filter="sip"):
        # Several SIP messages of one frame (a TCP segment) come as lists.
        for call_id, method in zip(call_ids.split(" "), methods.split(" ")):
            reference.append((int(frame), call_id, method, segments))
    truth = [(message["call_id"], message["cseq_method"]) for message in capture.truth["messages"]]
    expect([(c, m) for _, c, m, _ in reference] == truth,
           f"tshark's SIP messages differ from the truth:\n  tshark {reference}\n  truth  {truth}")
    # qelhost decodes a SIP message wholly inside one TCP segment; tshark also joins one spread over
    # several ("tcp.segment" names them), each of which qelhost counts as tcp-sip-partial instead.
    whole = [(frame, call_id, method) for frame, call_id, method, segments in reference if not segments]
    joined_segments = sum(len(segments.split(" ")) for _, _, _, segments in reference if segments)
    expect(shown == whole,
           f"qelhost's SIP messages differ from tshark's:\n  qelhost {shown}\n  tshark  {whole}")
    partial = summary(err, capture.path)[2].get("tcp-sip-partial", 0)
    expect(partial == joined_segments,
           f"{partial} segments counted tcp-sip-partial for {joined_segments} in messages tshark joins")


def tshark_answered(capture):
    """{Call-ID: ms from its first request to the first 2xx to its INVITE} of each call tshark sees answered
    from its start, by tshark's frame times; a request tshark joins from TCP segments qelhost does not decode
    (see check_sip), so a call that begins with one is not seen from its start."""
    first, answered = {}, {}
    for frame, epoch, call_id, cseq_method, method, status, segments in capture.tshark(
            "frame.number", "frame.time_epoch", "sip.Call-ID", "sip.CSeq.method", "sip.Method", "sip.Status-Code",
            "tcp.segment", display_filter="sip"):
        expect(" " not in call_id, f"frame {frame}: several SIP messages; this check times one a frame")
        time = decimal.Decimal(epoch)
        if call_id not in first:
            first[call_id] = time if method and not segments else None
        if first[call_id] is not None and call_id not in answered and cseq_method == "INVITE" and \
                status.startswith("2"):
            answered[call_id] = (time - first[call_id]) * 1000
    return answered


def report_ack_setups(dialogues, messages):
    """tshark's setup times, from qelhost's report: tshark's sip,stat times each ACK from the last request of
    its dialogue's Call-ID that was not a retransmission and has the ACK's CSeq number (the INVITE, or a CANCEL
    sent after it), in whole ms cut down, counts only the times that are not 0, and follows UDP only. Where that
    request is an answered dialogue's first, the time is its setup_ms (to the 2xx) and the 2xx to the ACK."""
    setups = []
    for dialogue in dialogues:
        if dialogue["transport"] != "udp":
            continue
        last = None
        for message in (m for m in messages if m["dialogue"] == dialogue["dialogue"]):
            if message["status"] is not None:
                continue
            if message["method"] != "ACK":
                if last is None or (last["cseq"], last["method"]) != (message["cseq"], message["method"]):
                    last = message
            elif last is not None and last["cseq"] == message["cseq"]:
                if dialogue["setup_ms"] is not None and last["ts"] == dialogue["start_ts"]:
                    ms = dialogue["setup_ms"] + (message["ts"] - dialogue["final_ts"]) * 1000
                else:
                    ms = (message["ts"] - last["ts"]) * 1000
                if int(ms):
                    setups.append(int(ms))
    return setups


def check_setup(capture):
    dialogues, messages = capture.report()
    got = {d["call_id"]: d["setup_ms"] for d in dialogues if d["setup_ms"] is not None}
    expected = {call_id: ms.quantize(decimal.Decimal("0.001")) for call_id, ms in tshark_answered(capture).items()}
    expect(got == expected, f"setup_ms differs from tshark's frame times:\n  qelhost {got}\n  tshark  {expected}")
    stat = SIP_STAT_SETUP.search(capture.tshark_output("-q", "-z", "sip,stat"))
    expect(stat is not None, f"tshark -z sip,stat {capture.path}: no setup times")
    average, low, high = (int(figure) for figure in stat.groups())
    setups = report_ack_setups(dialogues, messages)
    figures = (sum(setups) // len(setups), min(setups), max(setups)) if setups else (0, 0, 0)
    expect(figures == (average, low, high),
           f"setup times (average, min, max) of the report {figures} ({setups} ms), tshark's {(average, low, high)}")


def session_ids(capture):
    status, out, err = capture.qelhost("-q", "--module", capture.options.module)
    expect(status == 0, f"qelhost {capture.path}: status {status}: {err.strip()}")
    rows = []
    for line in out.splitlines():
        written = json.loads(line)
        ids = {name: written[name] for name in SESSION_IDS if name in written}
        if ids:
            rows.append(ids)
    return rows


def check_sessions(capture):
    reference = Capture(capture.options, capture.path.with_name(capture.truth["same_analysis_as"]))
    expected = session_ids(reference)
    # The comparison means something only if the reference gives every SIP message its session and
    # starts push-to-talk tasks.
    expect(len(expected) == reference.truth["sip_messages"],
           f"{reference.path}: {len(expected)} messages with session IDs for {reference.truth['sip_messages']} "
           f"SIP messages")
    expect(any(PTT_TASK in ids for ids in expected), f"{reference.path}: no push-to-talk task")
    got = session_ids(capture)
    expect(got == expected, f"session IDs differ from {reference.path}:\n  got      {got}\n  expected {expected}")


CHECKS = {"reads": check_reads, "accounted": check_accounted, "sip": check_sip, "setup": check_setup, "sessions": check_sessions}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qelhost", required=True)
    parser.add_argument("--module", required=True, help="the listener plug-in, for the sessions check")
    parser.add_argument("--tshark", required=True)
    parser.add_argument("--codes", required=True, help="host/PacketDataCodes.h, for the SIP method names")
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("capture")
    options = parser.parse_args()
    try:
        CHECKS[options.check](Capture(options, options.capture))
    except CheckFailed as failure:
        print(f"{options.capture}: {options.check}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
