#!/usr/bin/env python3
"""Partitioned runs through the real qelhost process: a run split with --partition K/N and
put together with `qelhost merge` against the same run made whole.

    check_partition.py --qelhost Q --module M same INPUT [-- OPTION...]
    check_partition.py --qelhost Q --module M many --python P --generator G
    check_partition.py --qelhost Q --module M shared --python P --generator G
    check_partition.py --qelhost Q --module M a11-fragments CAPTURE
    check_partition.py --qelhost Q --module M shared-key CAPTURE
    check_partition.py --qelhost Q --module M usage EXAMPLE

same:   for 1, 3 and 8 parts, the merged report folder equals the whole run's file for file and
        byte for byte (merged alone, lines copied, and with --html, records written again), and so
        does the merged page; for 3 parts the same in CSV (CSV parts, and JSON Lines parts merged into
        CSV); for 8 parts of a pcap file, the frames the parts write with -w together are the whole
        run's, each once; the parts' message lines together are
        the whole run's (their frames and times kept; a recording's "n" too).
many:   the same on a capture of many tunnels over many PCF-PDSN pairs (bench/make_bench_inputs.py
        --calls), whose tunnels every part shares in (no part holds them all).
shared: on such a capture where calls in different tunnels share a Call-ID, the merge counts as
        cross-partition-call-id exactly the merged dialogues whose Call-ID appears in several parts,
        and every record that differs from the whole run's belongs to one of them.
a11-fragments: the same on CAPTURE with every A11 datagram sent in outer IPv4 fragments (its later
        fragments hold no UDP header, yet go with their tunnel's part); needs scapy.
shared-key: CAPTURE (the example call, PCF 192.168.10.2) followed by itself from another PCF,
        192.168.10.7 (part 1 of 3, where the first is part 2): the same tunnel key under two pairs,
        which the merge counts as cross-partition-tunnel-key; needs scapy.
usage:  command-line mistakes and unmergeable parts, one table: exit status and what is said.
Exit status 0 when all of it holds, 1 with what differs otherwise.
"""

import argparse
import collections
import json
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile

PART_COUNTS = (1, 3, 8)
REPORT_FILES = ("tunnels", "sip", "messages", "tasks", "traffic", "neighbours")


class CheckFailed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise CheckFailed(what)


class Qelhost:
    def __init__(self, program, module):
        self.program, self.module = program, module

    def run(self, arguments, status=0):
        command = [self.program] + [str(a) for a in arguments]
        if arguments[:1] != ["merge"]:
            command[1:1] = ["--module", self.module]
        done = subprocess.run(command, capture_output=True, text=True)
        if status is not None:
            expect(done.returncode == status,
                   f"{' '.join(command)}: status {done.returncode}, expected {status}: {done.stderr.strip()}")
        return done

    def whole_and_parts(self, work, inputs, options, parts):
        """The whole run's folder and output, and the parts' folders and outputs, then the merge's."""
        whole = self.run(["--report", work / "whole", "--html", work / "whole.html"] + options + inputs)
        folders, outputs = [], []
        for k in range(parts):
            folder = work / f"part{k}"
            done = self.run(["--report", folder, "--partition", f"{k}/{parts}"] + options + inputs)
            folders.append(folder)
            outputs.append(done.stdout)
            # The summary says what was left to the other parts, as the part's manifest counts it.
            manifest = json.loads((folder / "partition.json").read_text())
            for count, said in (("frames_left", r"(\d+) left to other parts"),
                                ("messages_left", r"(\d+) messages left to other parts")):
                found = re.search(said, done.stderr)
                expect((int(found.group(1)) if found else 0) == manifest[count],
                       f"part {k}/{parts}: the summary leaves {found and found.group(1)} {count}, the manifest "
                       f"{manifest[count]}: {done.stderr}")
        # Alone the merge copies each line; with the page it writes each record again from its fields.
        merged = self.run(["merge"] + folders + ["--report", work / "merged"])
        self.run(["merge"] + folders + ["--report", work / "rewritten", "--html", work / "merged.html"])
        return whole.stdout, folders, outputs, merged.stderr


def cross_count(merge_stderr):
    found = re.search(r"cross-partition-call-id (\d+)", merge_stderr)
    expect(found is not None, f"the merge's summary names no cross-partition-call-id count: {merge_stderr}")
    return int(found.group(1))


def records(folder, stem):
    return [json.loads(line) for line in (folder / f"{stem}.jsonl").read_text().splitlines()]


def message_lines(text, keep_number):
    """The output's message lines, as a multiset; without "n" when the parts number them differently."""
    lines = collections.Counter()
    for line in text.splitlines():
        if not keep_number:
            line = re.sub(r'^\{"n": \d+, ', "{", line)
        lines[line] += 1
    return lines


def same_files(left, right, what):
    left_names = sorted(p.name for p in left.iterdir())
    right_names = sorted(p.name for p in right.iterdir())
    expect(left_names == right_names, f"{what}: files {left_names} against {right_names}")
    for name in left_names:
        a, b = (left / name).read_bytes(), (right / name).read_bytes()
        if a != b:
            lines_a, lines_b = a.splitlines(), b.splitlines()
            first = next((i for i, (x, y) in enumerate(zip(lines_a, lines_b)) if x != y), min(len(lines_a), len(lines_b)))
            raise CheckFailed(f"{what}: {name} differs from line {first + 1} "
                              f"({len(lines_a)} lines against {len(lines_b)})")


def check_same(qelhost, inputs, options, spread=False):
    recording = all(str(i).endswith(".jsonl") for i in inputs)
    for parts in PART_COUNTS:
        with tempfile.TemporaryDirectory() as tmp:
            work = pathlib.Path(tmp)
            whole, folders, outputs, merge_err = qelhost.whole_and_parts(work, inputs, options, parts)
            what = f"{' '.join(map(str, inputs))} in {parts} parts"
            expect(cross_count(merge_err) == 0, f"{what}: Call-IDs counted in several parts: {merge_err}")
            same_files(work / "whole", work / "merged", what)
            same_files(work / "whole", work / "rewritten", what + ", with the page")
            expect((work / "whole.html").read_bytes() == (work / "merged.html").read_bytes(),
                   f"{what}: the merged page differs from the whole run's")
            # Each frame and each recorded message is one part's: the others leave it.
            manifests = [json.loads((folder / "partition.json").read_text()) for folder in folders]
            frames = manifests[0]["frames"]
            messages = sum(m["messages"] for m in manifests)
            expect(sum(m["frames_left"] for m in manifests) == (parts - 1) * frames,
                   f"{what}: frames left {[m['frames_left'] for m in manifests]} of {frames} each")
            if recording:
                expect(sum(m["messages_left"] for m in manifests) == (parts - 1) * messages,
                       f"{what}: messages left {[m['messages_left'] for m in manifests]} of {messages}")
            together = collections.Counter()
            for output in outputs:
                together += message_lines(output, recording)
            expect(together == message_lines(whole, recording),
                   f"{what}: the parts' message lines together are not the whole run's")
            if parts == 3:
                check_csv(qelhost, work, inputs, options, folders, what)
            if parts == 8 and len(inputs) == 1 and str(inputs[0]).endswith(".pcap"):
                check_extract(qelhost, work, inputs, options, parts, what)
            if spread and parts > 1:
                tunnels = [len(records(folder, "tunnels")) for folder in folders]
                expect(all(count < sum(tunnels) for count in tunnels) and sum(tunnels) > 0,
                       f"{what}: tunnels by part {tunnels}: one part holds them all")


def pcap_records(path):
    """The records (header and bytes) of a classic pcap file, as a multiset."""
    data = pathlib.Path(path).read_bytes()
    order = "<" if data[:4] in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1") else ">"
    records, at = collections.Counter(), 24
    while at < len(data):
        captured = struct.unpack(order + "I", data[at + 8:at + 12])[0]
        records[data[at:at + 16 + captured]] += 1
        at += 16 + captured
    return records


def check_extract(qelhost, work, inputs, options, parts, what):
    """-w in each part writes that part's frames: together, each frame of the whole run's once; so too for
    a selection by how calls end, whose first pass must take the same part as the second."""
    for selection in ([], ["--state", "completed", "--state", "setup"]):
        qelhost.run(["-q", "-o", "/dev/null", "-w", work / "whole-w.pcap"] + selection + options + inputs)
        together = collections.Counter()
        for k in range(parts):
            qelhost.run(["-q", "-o", "/dev/null", "-w", work / f"w{k}.pcap", "--partition", f"{k}/{parts}"] +
                        selection + options + inputs)
            together += pcap_records(work / f"w{k}.pcap")
        expect(together == pcap_records(work / "whole-w.pcap"),
               f"{what}: the parts' -w {' '.join(selection)} frames are not the whole run's")


def check_csv(qelhost, work, inputs, options, json_parts, what):
    """CSV parts merged, and JSON Lines parts merged into CSV, against the whole run's CSV report."""
    qelhost.run(["-q", "-o", "/dev/null", "--report", work / "whole-csv", "--report-format", "csv"] + options + inputs)
    csv_parts = []
    for k in range(len(json_parts)):
        folder = work / f"csv{k}"
        qelhost.run(["-q", "-o", "/dev/null", "--report", folder, "--report-format", "csv", "--partition",
                     f"{k}/{len(json_parts)}"] + options + inputs)
        csv_parts.append(folder)
    qelhost.run(["merge"] + csv_parts + ["--report", work / "merged-csv"])
    qelhost.run(["merge"] + json_parts + ["--report", work / "rewritten-csv", "--report-format", "csv"])
    same_files(work / "whole-csv", work / "merged-csv", what + ", CSV parts")
    same_files(work / "whole-csv", work / "rewritten-csv", what + ", JSON Lines parts merged into CSV")


def generate(arguments, python, generator, path):
    with open(path, "wb") as out:
        subprocess.run([python, generator, "--calls"] + [str(a) for a in arguments], stdout=out, check=True)


def check_shared(qelhost, python, generator):
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        capture = work / "shared.pcap"
        # 2,400 frames of calls in 24 tunnels over 12 pairs; every 9th call reuses the Call-ID before it.
        generate([2400, 24, 12, 9], python, generator, capture)
        _, folders, _, merge_err = qelhost.whole_and_parts(work, [capture], [], 3)
        parts_of = collections.defaultdict(set)
        for k, folder in enumerate(folders):
            for record in records(folder, "sip"):
                parts_of[record["call_id"]].add(k)
        crossing = {call for call, parts in parts_of.items() if len(parts) > 1}
        merged, whole = records(work / "merged", "sip"), records(work / "whole", "sip")
        counted = sum(1 for record in merged if record["call_id"] in crossing)
        expect(counted > 0, "the capture shares no Call-ID across parts: the check shows nothing")
        expect(cross_count(merge_err) == counted,
               f"cross-partition-call-id {cross_count(merge_err)}, but {counted} merged dialogues have a Call-ID "
               "of several parts")

        def unshared(side):
            """Dialogues outside the shared Call-IDs without their numbers, and the tunnels they touch."""
            kept = collections.Counter()
            touched = set()
            for record in side:
                if record["call_id"] in crossing:
                    touched.add(record["tunnel"])
                    continue
                kept[json.dumps({k: v for k, v in record.items() if k != "dialogue"})] += 1
            return kept, touched

        merged_kept, merged_touched = unshared(merged)
        whole_kept, whole_touched = unshared(whole)
        expect(merged_kept == whole_kept, "dialogues of Call-IDs in one part differ from the whole run's")
        expect(sorted(json.dumps(r) for r in merged if r["call_id"] in crossing) !=
               sorted(json.dumps(r) for r in whole if r["call_id"] in crossing),
               "the shared Call-IDs' dialogues are the whole run's: the check shows nothing")
        touched = merged_touched | whole_touched
        for stem in ("tunnels",):
            left = [r for r in records(work / "merged", stem) if r["key"] not in touched]
            right = [r for r in records(work / "whole", stem) if r["key"] not in touched]
            expect(left == right, f"{stem}: tunnels without a shared Call-ID differ from the whole run's")
        for stem in ("traffic", "neighbours"):
            expect((work / "merged" / f"{stem}.jsonl").read_bytes() == (work / "whole" / f"{stem}.jsonl").read_bytes(),
                   f"{stem}.jsonl differs from the whole run's")


def fragment_a11(capture, out):
    """CAPTURE with every A11 datagram (UDP port 699) in outer fragments of 16 bytes, to `out`; how many."""
    from scapy.layers.inet import IP, UDP, fragment  # noqa: E402  (Debian's interpreter has scapy)
    from scapy.layers.l2 import Ether
    from scapy.utils import rdpcap, wrpcap
    frames, fragmented = [], 0
    for packet in rdpcap(str(capture)):
        if IP in packet and UDP in packet and 699 in (packet[UDP].sport, packet[UDP].dport):
            fragmented += 1
            for piece in fragment(packet[IP], fragsize=16):
                framed = Ether(src=packet[Ether].src, dst=packet[Ether].dst) / piece
                framed.time = packet.time
                frames.append(framed)
        else:
            frames.append(packet)
    wrpcap(str(out), frames)
    return fragmented


def check_shared_key(qelhost, capture):
    from scapy.layers.inet import IP  # noqa: E402  (Debian's interpreter has scapy)
    from scapy.utils import rdpcap, wrpcap
    first = rdpcap(str(capture))
    again = []
    for packet in first:
        copy = packet.copy()
        copy.time = packet.time + 60
        if IP in copy:
            for field in ("src", "dst"):
                if getattr(copy[IP], field) == "192.168.10.2":
                    setattr(copy[IP], field, "192.168.10.7")
            del copy[IP].chksum
        again.append(copy)
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        both = work / "shared-key.pcap"
        wrpcap(str(both), list(first) + again)
        for parts, counted in ((1, None), (3, "1")):
            folders = []
            for k in range(parts):
                folders.append(work / f"{parts}-{k}")
                qelhost.run(["-q", "-o", "/dev/null", "--report", folders[-1], "--partition", f"{k}/{parts}", both])
            done = qelhost.run(["merge"] + folders + ["--report", work / f"merged{parts}"])
            found = re.search(r"cross-partition-tunnel-key (\d+)", done.stderr)
            expect((found.group(1) if found else None) == counted,
                   f"{parts} parts: cross-partition-tunnel-key {found and found.group(1)}, expected {counted}: "
                   f"{done.stderr}")


def check_usage(qelhost, example):
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        parts = []
        for k in range(3):
            qelhost.run(["-q", "-o", "/dev/null", "--report", work / f"p{k}", "--partition", f"{k}/3", example])
            parts.append(work / f"p{k}")
        other = work / "other.pcap"
        other.write_bytes(pathlib.Path(example).read_bytes())
        with open(other, "ab") as out:
            out.write(b"\0" * 7)  # the same frames and a damaged end: another input
        qelhost.run(["-q", "-o", "/dev/null", "--report", work / "o1", "--partition", "1/3", other], status=None)
        csv_parts = []
        for k in range(3):
            qelhost.run(["-q", "-o", "/dev/null", "--report", work / f"csv{k}", "--report-format", "csv",
                         "--partition", f"{k}/3", example])
            csv_parts.append(work / f"csv{k}")

        def copy_with(name, stem, change):
            folder = work / name
            shutil.copytree(work / "p2", folder)
            path = folder / f"{stem}.jsonl"
            path.write_bytes(change(path.read_bytes()))
            return folder

        cut = copy_with("cut", "sip", lambda data: data[:-1])
        broken = copy_with("broken", "tunnels", lambda data: data.replace(b'"frame": ', b'"frame": x', 1))
        orphan = copy_with("orphan", "messages", lambda data: data.replace(b'"dialogue": 1,', b'"dialogue": 99,', 1))
        merge = ["merge", "--report", work / "out"]
        # arguments, exit status, what standard error says
        cases = [
            (["--partition", "3/3", example], 2, "--partition 3/3: K is 3: the parts of 3 are 0 to 2"),
            (["--partition", "0/0", example], 2, "--partition 0/0: N is 0"),
            (["--partition", "1", example], 2, "--partition 1: expected K/N"),
            (["--partition", "-1/3", example], 2, "expected K/N"),
            (["--partition", "1/3/4", example], 2, "expected K/N"),
            (["--partition", "/3", example], 2, "expected K/N"),
            (["merge", parts[0]], 2, "--report is required"),
            (["merge", "--report", work / "out"], 2, "PART_DIR is required"),
            (["merge", parts[0], "--report", parts[0]], 2, "is also a part's folder"),
            (["merge", parts[0], "--report", work / "out", "--report-format", "xml"], 2, "--report-format"),
            (merge + [work / "nowhere"], 3, "nowhere/partition.json: cannot open"),
            (merge + [parts[0], parts[2]], 1, "parts 1 of 3 are missing"),
            (merge + parts + [parts[1]], 1, "is also"),
            (merge + [parts[0], work / "o1", parts[2]], 1, "part of another run than"),
            (merge + [parts[0], work / "csv1", parts[2]], 1, "csv1: its report is csv, "),
            (["merge"] + csv_parts + ["--report", work / "out", "--html", work / "c.html"], 2,
             "a CSV report merges into CSV alone"),
            (["merge"] + csv_parts + ["--report", work / "out", "--report-format", "jsonl"], 2,
             "a CSV report merges into CSV alone"),
            (merge + [parts[0], parts[1], cut], 1, "cut/sip.jsonl: line 5: cut short"),
            (merge + [parts[0], parts[1], broken], 1, "broken/tunnels.jsonl: line 1: expected a value"),
            (merge + [parts[0], parts[1], orphan], 1, "orphan/messages.jsonl: line 1: dialogue 99 has no record"),
            (merge + [parts[0], parts[1], orphan, "--html", work / "o.html"], 1,
             "orphan/messages.jsonl: line 1: dialogue 99 has no record"),
        ]
        failures = []
        for arguments, status, said in cases:
            done = qelhost.run(arguments, status=None)
            if done.returncode != status or said not in done.stderr:
                failures.append(f"{' '.join(map(str, arguments))}: status {done.returncode} (expected {status}), "
                                f"said {done.stderr.strip()!r} (expected {said!r})")
        expect(not failures, "\n".join(failures))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qelhost", required=True)
    parser.add_argument("--module", required=True)
    sub = parser.add_subparsers(dest="check", required=True)
    same = sub.add_parser("same")
    same.add_argument("inputs", nargs="+")
    for name in ("many", "shared"):
        generated = sub.add_parser(name)
        generated.add_argument("--python", required=True)
        generated.add_argument("--generator", required=True)
    fragments = sub.add_parser("a11-fragments")
    fragments.add_argument("capture")
    shared_key = sub.add_parser("shared-key")
    shared_key.add_argument("capture")
    usage = sub.add_parser("usage")
    usage.add_argument("example")
    arguments, options = sys.argv[1:], []
    if "--" in arguments:
        at = arguments.index("--")
        arguments, options = arguments[:at], arguments[at + 1:]
    args = parser.parse_args(arguments)
    qelhost = Qelhost(args.qelhost, args.module)
    try:
        if args.check == "same":
            check_same(qelhost, args.inputs, options)
        elif args.check == "many":
            with tempfile.TemporaryDirectory() as tmp:
                capture = pathlib.Path(tmp) / "many.pcap"
                # 6,000 frames of short calls in 48 tunnels over 24 PCF-PDSN pairs.
                generate([6000, 48, 24], args.python, args.generator, capture)
                check_same(qelhost, [capture], options, spread=True)
        elif args.check == "a11-fragments":
            with tempfile.TemporaryDirectory() as tmp:
                capture = pathlib.Path(tmp) / "a11-fragments.pcap"
                expect(fragment_a11(args.capture, capture) > 0, f"{args.capture}: no A11 datagram to fragment")
                check_same(qelhost, [capture], options)
        elif args.check == "shared-key":
            check_shared_key(qelhost, args.capture)
        elif args.check == "shared":
            check_shared(qelhost, args.python, args.generator)
        else:
            check_usage(qelhost, args.example)
    except CheckFailed as failure:
        print(f"{args.check}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
