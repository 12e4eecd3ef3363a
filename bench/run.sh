#!/usr/bin/env bash
# Times qelhost against the floor and against the usual alternative, in one run.
#   bench/run.sh [RUNS] [MESSAGES] [FRAMES]
# Generates (once) a recording of MESSAGES messages (default 1,000,000) and a
# capture of FRAMES frames (default 500,000) with bench/make_bench_inputs.py,
# then times, alternating, RUNS times each (default 3), keeping the best run:
#   qelhost on the recording; qelhost on the capture; tshark exporting the
#   fields the decoder needs from the same capture; a plain libpcap read loop
#   over the capture (the I/O floor). Peak memory of qelhost is compared on the
#   full recording and on a 10,000-message one. Prints a Markdown table.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
messages=${2:-1000000}
frames=${3:-500000}
scripts/setup.sh bench >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
bin=build/bench/bin
inputs=build/bench/inputs-$messages-$frames
if [ ! -f "$inputs/capture.pcap" ]; then
  /usr/bin/python3 bench/make_bench_inputs.py "$inputs" "$messages" "$frames"
  /usr/bin/python3 bench/make_bench_inputs.py "$inputs/small" 10000 10
fi
# The same capture as pcapng (our block reader) and compressed (zlib in front of libpcap).
[ -f "$inputs/capture.pcapng" ] || editcap -F pcapng "$inputs/capture.pcap" "$inputs/capture.pcapng"
[ -f "$inputs/capture.pcap.gz" ] || gzip -kn "$inputs/capture.pcap"

tshark_fields=(frame.number ip.src ip.dst udp.srcport udp.dstport a11.type a11.ext.key gre.key
               sip.Call-ID sip.CSeq.seq sip.CSeq.method sip.Method sip.Status-Code)
tshark_args=(-n -o ppp.fcs_type:16-bit -T fields)
for f in "${tshark_fields[@]}"; do tshark_args+=(-e "$f"); done

declare -A best peak
names=(recording capture pcapng gzip tshark floor)
declare -A commands=(
  [recording]="$bin/qelhost -q -o /dev/null $inputs/recording.jsonl"
  [capture]="$bin/qelhost -q -o /dev/null --indication 40000=9 $inputs/capture.pcap"
  [pcapng]="$bin/qelhost -q -o /dev/null --indication 40000=9 $inputs/capture.pcapng"
  [gzip]="$bin/qelhost -q -o /dev/null --indication 40000=9 $inputs/capture.pcap.gz"
  [tshark]="tshark -r $inputs/capture.pcap ${tshark_args[*]}"
  [floor]="$bin/pcap_read_floor $inputs/capture.pcap"
)
# Wall seconds and peak resident kilobytes of one command, its output discarded.
measure() { /usr/bin/time -f '%e %M' -o /tmp/qel-bench-time bash -c "$1 >/dev/null" && cat /tmp/qel-bench-time; }

for ((run = 1; run <= runs; run++)); do
  for name in "${names[@]}"; do
    read -r seconds kb < <(measure "${commands[$name]}")
    if [ -z "${best[$name]:-}" ] || awk "BEGIN{exit !($seconds < ${best[$name]})}"; then best[$name]=$seconds; fi
    peak[$name]=$kb
  done
done
read -r _ small_kb < <(measure "$bin/qelhost -q -o /dev/null $inputs/small/recording.jsonl")

rate() { awk "BEGIN{printf \"%.0f\", $1 / ($2 > 0 ? $2 : 0.001)}"; }
rec_rate=$(rate "$messages" "${best[recording]}")
cap_rate=$(rate "$frames" "${best[capture]}")
tsh_rate=$(rate "$frames" "${best[tshark]}")
flo_rate=$(rate "$frames" "${best[floor]}")
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); best of $runs runs"
echo
echo "| what | items | seconds | items/s |"
echo "|---|---|---|---|"
echo "| qelhost, recording | $messages messages | ${best[recording]} | $rec_rate |"
echo "| qelhost, capture | $frames frames | ${best[capture]} | $cap_rate |"
echo "| qelhost, same capture as pcapng | $frames frames | ${best[pcapng]} | $(rate "$frames" "${best[pcapng]}") |"
echo "| qelhost, same capture gzip-compressed | $frames frames | ${best[gzip]} | $(rate "$frames" "${best[gzip]}") |"
echo "| tshark field export, capture | $frames frames | ${best[tshark]} | $tsh_rate |"
echo "| libpcap read loop, capture | $frames frames | ${best[floor]} | $flo_rate |"
echo
awk "BEGIN{printf \"qelhost/tshark on the capture: %.1fx the frames per second\n\", $cap_rate / $tsh_rate}"
awk "BEGIN{printf \"qelhost/floor on the capture: %.2fx the floor's time\n\", ${best[capture]} / (${best[floor]} > 0 ? ${best[floor]} : 0.001)}"
awk "BEGIN{printf \"qelhost pcapng/pcap on the same capture: %.2fx the time\n\", ${best[pcapng]} / (${best[capture]} > 0 ? ${best[capture]} : 0.001)}"
awk "BEGIN{printf \"qelhost peak memory: %d KiB on $messages messages, %d KiB on 10000 (%.2fx)\n\", ${peak[recording]}, $small_kb, ${peak[recording]} / $small_kb}"
