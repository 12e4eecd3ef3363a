#!/usr/bin/env python3
"""Extracting one call from a capture through the real qelhost process (qelhost -w FILE --call ID, then
with --with-tunnel), and with the generated capture every state (--state STATE), checked against tshark
and qelhost's own full run:

    check_extract.py --qelhost Q --module M --tshark T CAPTURE
    check_extract.py --qelhost Q --module M --tshark T --many-calls /usr/bin/python3 GENERATOR

The call is the middle one of the Call-IDs tshark finds (the only one of a capture of one call). The written capture must
  - read in tshark, with SIP messages exactly those tshark's -Y 'sip.Call-ID == "..."' shows of the input;
  - hold, byte for byte with their times and in input order, the frames qelhost names for the call's
    messages (every fragment of a reassembled datagram or PPP frame) and the A11 registrations of the
    call's tunnel, and nothing else; every fragment tshark names for the call's messages among them;
  - with --with-tunnel, hold besides every GRE packet of the call's key from its first to its last SIP
    message (both included), and nothing of other tunnels;
  - analyse in qelhost to the session and push-to-talk task IDs and the report records (sip.jsonl, but
    for the closing time, first frame and dialogue number) the full run gives the call.
With --many-calls the capture is the generator's (tests/captures/make_many_calls.py --outcomes), made
first; its first Call-ID (used again by its last call) is extracted too, and for each state the report
gives its dialogues, qelhost --state STATE must write those dialogues' SIP messages as tshark finds them.
Exit status 0 when all of it holds, 1 with what differs otherwise.
"""

import argparse
import json
import pathlib
import struct
import sys
import tempfile

import check_capture  # noqa: E402  (its failure and its runner, beside this script)
from check_capture import CheckFailed, expect

SESSION_IDS = ("ATTR_ID_SIP_SESSION_ID", "ATTR_ID_APPLAY_SERV_SESS_ID", "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID")
A11_PORT = 699


def run(command):
    status, out, err = check_capture.run([str(part) for part in command])
    expect(status == 0, f"{' '.join(map(str, command))}: status {status}: {err.strip()}")
    return out, err


def pcap_frames(path):
    """Each record of a classic pcap file as (seconds, fraction, original length, bytes)."""
    data = pathlib.Path(path).read_bytes()
    magic = data[:4]
    order = "<" if magic in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1") else ">"
    expect(magic in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1", b"\xa1\xb2\xc3\xd4", b"\xa1\xb2\x3c\x4d"),
           f"{path}: not a classic pcap file")
    frames, at = [], 24
    while at < len(data):
        seconds, fraction, captured, original = struct.unpack(order + "IIII", data[at:at + 16])
        frames.append((seconds, fraction, original, data[at + 16:at + 16 + captured]))
        at += 16 + captured
    return frames


class Tshark:
    def __init__(self, program):
        self.program = program

    def fields(self, path, display_filter, *fields):
        # The tunnel's PPP carries an FCS-16, which tshark does not look for unless told.
        command = [self.program, "-n", "-o", "ppp.fcs_type:16-bit", "-r", str(path), "-Y", display_filter,
                   "-T", "fields", "-E", "separator=/t", "-E", "occurrence=a", "-E", "aggregator=,"]
        for field in fields:
            command += ["-e", field]
        out, _ = run(command)
        return [line.split("\t") for line in out.splitlines()]


def session_rows(out):
    rows = []
    for line in out.splitlines():
        written = json.loads(line)
        ids = {name: written[name] for name in SESSION_IDS if name in written}
        if ids:
            rows.append(ids)
    return rows


def report_records(qelhost, capture, folder, extra=()):
    """The sip.jsonl records of a run, without what names the run rather than the call (its closing time
    and the first message's frame and the dialogue's number depend on what else the input holds)."""
    folder = pathlib.Path(folder)
    run(qelhost + list(extra) + ["--report", str(folder), "-o", "/dev/null", str(capture)])
    records = [json.loads(line) for line in (folder / "sip.jsonl").read_text().splitlines()]
    for record in records:
        for name in ("ts", "file", "frame", "dialogue"):
            record.pop(name)
    return records


def numbers_of(rows):
    """Frame numbers and the fragments tshark names with each: rows of frame.number, ip.fragment."""
    named = set()
    for number, fragments in rows:
        named |= {int(number)} | {int(f) for f in fragments.split(",") if f}
    return named


def check_call(options, capture, folder, call, with_tunnel):
    """Extracts the call (qelhost -w --call CALL, with --with-tunnel when asked) and checks it."""
    tshark = Tshark(options.tshark)
    written = pathlib.Path(folder) / "call.pcap"
    qelhost = [options.qelhost, "--module", options.module, "-q"]
    widen = ["--with-tunnel"] if with_tunnel else []

    full, _ = run(qelhost + ["--call", call, str(capture)])
    lines = [json.loads(line) for line in full.splitlines()]
    extracted, _ = run(qelhost + ["-w", str(written), "--call", call, *widen, str(capture)])
    if not with_tunnel:
        expect(extracted == full, "the lines of a run with -w differ from those without it")

    # The frames: those qelhost names for the call's messages and its tunnel's registrations.
    named = set()
    for line in lines:
        named.add(line["frame"])
        named.update(line.get("frames", []))
    call_filter = f'sip.Call-ID == "{call}"'
    keys = {key for (key,) in tshark.fields(capture, call_filter, "gre.key") if key}
    for number, key in tshark.fields(capture, f"udp.port == {A11_PORT}", "frame.number", "a11.ext.key"):
        if key and key in keys:
            named.add(int(number))
    for number, fragments in tshark.fields(capture, call_filter, "frame.number", "ip.fragment"):
        tshark_named = numbers_of([(number, fragments)])
        expect(tshark_named <= named, f"frames tshark names for the call, {sorted(tshark_named - named)}, not named")
    # Widened: every GRE packet of the call's key from its first to its last SIP message, ends included.
    for key in keys if with_tunnel else ():
        times = [time for (time,) in tshark.fields(capture, f"{call_filter} && gre.key == {key}", "frame.time_epoch")]
        span = f"gre.key == {key} && frame.time_epoch >= {min(times, key=float)} && " \
               f"frame.time_epoch <= {max(times, key=float)}"
        named |= numbers_of(tshark.fields(capture, span, "frame.number", "ip.fragment"))
    frames = pcap_frames(capture)
    expected = [frames[number - 1] for number in sorted(named)]
    got = pcap_frames(written)
    expect(got == expected, f"written frames differ from input frames {sorted(named)} ({len(got)} written)")

    # tshark reads it, and finds the SIP messages of those frames and no other.
    sip = "frame.number", "sip.Call-ID", "sip.CSeq"
    expected_sip = [row[1:] for row in tshark.fields(capture, "sip", *sip) if int(row[0]) in named]
    expect([row for row in expected_sip if row[0] == call], f"{call}: tshark finds no SIP message of it")
    got_sip = [row[1:] for row in tshark.fields(written, "sip", *sip)]
    expect(got_sip == expected_sip, f"SIP of the written capture:\n  {got_sip}\n  expected {expected_sip}")

    # qelhost analyses it to the full run's session and task IDs, and the call's report records.
    again, _ = run(qelhost + ["--call", call, str(written)])
    expect(session_rows(again) == session_rows(full),
           f"session IDs:\n  {session_rows(again)}\n  full run {session_rows(full)}")
    expect(session_rows(full), f"{call}: no session IDs in the full run")
    records = [r for r in report_records(qelhost, capture, pathlib.Path(folder) / "full") if r["call_id"] == call]
    records_again = [r for r in report_records(qelhost, written, pathlib.Path(folder) / "again")
                     if r["call_id"] == call]
    expect(records and records_again == records,
           f"report records of the call:\n  {records_again}\n  full run {records}")


def check_states(options, capture, folder):
    """qelhost --state STATE for each state the report gives the capture's dialogues: the written capture
    holds the SIP messages tshark finds of those dialogues (Call-ID and GRE key, as a reused Call-ID runs
    in a tunnel of its own), in input order, and no other."""
    tshark = Tshark(options.tshark)
    written = pathlib.Path(folder) / "state.pcap"
    # Short enough that the unanswered calls before the generator's gap idle out.
    qelhost = [options.qelhost, "--module", options.module, "-q", "--idle-timeout", "2"]
    records = report_records(qelhost, capture, pathlib.Path(folder) / "states")
    states = sorted({record["state"] for record in records})
    by_call = {}
    for record in records:
        by_call.setdefault(record["call_id"], set()).add(record["state"])
    expect(any(len(seen) > 1 for seen in by_call.values()), "no reused Call-ID whose dialogues end otherwise")
    sip = tshark.fields(capture, "sip", "frame.number", "sip.Call-ID", "sip.CSeq", "gre.key")
    for state in states:
        dialogues = {(r["call_id"], r["tunnel"]) for r in records if r["state"] == state}
        expected = [row[1:3] for row in sip if (row[1], int(row[3], 0)) in dialogues]
        run(qelhost + ["--state", state, "-w", str(written), str(capture)])
        got = [row[1:3] for row in tshark.fields(written, "sip", "frame.number", "sip.Call-ID", "sip.CSeq")]
        expect(got == expected, f"--state {state}: SIP of the written capture:\n  {got}\n  expected {expected}")
    expect(len(states) > 1, f"the capture's dialogues end in one state only: {states}")


def check(options, capture, folder):
    tshark = Tshark(options.tshark)
    call_ids = []
    for (call_id,) in tshark.fields(capture, "sip", "sip.Call-ID"):
        for one in call_id.split(","):
            if one not in call_ids:
                call_ids.append(one)
    expect(call_ids, f"{capture}: no SIP call")
    # The middle call, and with the generator's capture the first, whose Call-ID it uses again.
    calls = [call_ids[len(call_ids) // 2]] + ([call_ids[0]] if options.many_calls else [])
    for call in calls:
        for with_tunnel in (False, True):
            try:
                check_call(options, capture, folder, call, with_tunnel)
            except CheckFailed as failure:
                raise CheckFailed(f"{call}{' --with-tunnel' if with_tunnel else ''}: {failure}") from None
    if options.many_calls:
        check_states(options, capture, folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qelhost", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--tshark", required=True)
    parser.add_argument("--many-calls", metavar="PYTHON", help="make the capture with the generator first")
    parser.add_argument("capture", help="the capture, or with --many-calls the generator")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        capture = options.capture
        try:
            if options.many_calls:
                capture = str(pathlib.Path(folder) / "many.pcap")
                run([options.many_calls, options.capture, capture, "30", "--outcomes"])
            check(options, capture, folder)
        except CheckFailed as failure:
            print(f"{options.capture}: extract: {failure}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
