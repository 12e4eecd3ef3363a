#!/usr/bin/env bash
# Remakes the capture-form test files from the example call and the link-type
# captures with Wireshark's editcap and mergecap: the same frames as pcap with
# micro- and nanosecond times, as pcapng, with four link types in one pcapng,
# in two pcapng sections, and gzip-compressed (one and two members).
#   tests/decode/data/make_capture_forms.sh
set -euo pipefail
cd "$(dirname "$0")"
example=../../../examples/ptt-call.pcap
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

editcap -F pcap -t 0.654321 "$example" times-usec.pcap
editcap -F nsecpcap -t 0.654321987 "$example" times-nsec.pcap
editcap -F pcapng times-nsec.pcap times-nsec.pcapng

# Frames 2, 4 and 6 from other interfaces: Linux cooked, OpenBSD loopback, raw IP at nanoseconds.
editcap -F pcap -t 0.664321 link-sll.pcap "$work/sll.pcap"
editcap -F pcap -t 0.684321 link-loop.pcap "$work/loop.pcap"
editcap -F nsecpcap -t 0.704321001 link-raw.pcap "$work/raw.pcap"
mergecap -F pcapng -w "$work/mixed.pcapng" times-usec.pcap "$work/sll.pcap" "$work/loop.pcap" "$work/raw.pcap"
editcap -F pcapng "$work/mixed.pcapng" mixed-link.pcapng

# A second section (its own byte order marker and interface) appended, as cat joins pcapng files.
editcap -F pcapng -t 1 link-sll2.pcap "$work/sll2.pcapng"
cat times-nsec.pcapng "$work/sll2.pcapng" > two-sections.pcapng

gzip -9nc times-usec.pcap > times-usec.pcap.gz
gzip -9nc two-sections.pcapng > two-sections.pcapng.gz
{ head -c 1000 times-usec.pcap | gzip -9n; tail -c +1001 times-usec.pcap | gzip -9n; } > times-usec-two-members.pcap.gz
printf '{"not": "a capture"}\n' | gzip -9n > not-a-capture.jsonl.gz
