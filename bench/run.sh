#!/usr/bin/env bash
# Times qelhost against its floors and against the usual alternative, in one run.
#   bench/run.sh [RUNS] [MESSAGES] [FRAMES]
# Generates (once) with bench/make_bench_inputs.py a recording of MESSAGES
# messages (default 1,000,000) of both listeners' traffic, one of as many
# messages each with a 20-element typed array, and a capture of FRAMES frames
# (default 500,000), also as pcapng and gzip-compressed, and one of as many frames of
# short calls in which every frame is SIP (make_bench_inputs.py --calls); then times, alternating,
# RUNS times each (default 3), keeping the best run: qelhost on each input;
# tshark exporting the fields the decoder needs from the capture; the floors,
# which do nothing but read: a libpcap read loop over the capture, and simdjson
# parsing each recording's lines as qelhost reads them. Every figure is given
# as a ratio to its floor and, for the capture, to tshark, all measured in this
# run. The capture's rows are on one thread but for one at the default thread count,
# the floor of the capture's --report row. The session report's cost is the capture's
# and the short calls' time with --report (its files on disk) as a ratio to the same
# input without it, both at the default thread count, which is to stay within 1.15: as the
# ratio of the best runs, and as the median of each run's pair (the rows run one after the other,
# so a pair shares the machine's load).
# Peak memory of qelhost is compared on the full recording and on a 10,000-message
# one. Then qelhost with --threads 1, 2 and 4 on the recording, the typed arrays and
# the capture, each as a ratio of throughput to one thread in this run, on every core
# and on two (taskset -c 0,1). Prints Markdown tables.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
messages=${2:-1000000}
frames=${3:-500000}
scripts/setup.sh bench >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j 4 >/dev/null
bin=build/bench/bin
inputs=build/bench/inputs-$messages-$frames
if [ ! -f "$inputs/capture.pcap" ] || [ ! -f "$inputs/arrays.jsonl" ]; then
  /usr/bin/python3 bench/make_bench_inputs.py "$inputs" "$messages" "$frames"
  /usr/bin/python3 bench/make_bench_inputs.py "$inputs/small" 10000 10
fi
# The same capture as pcapng (our block reader) and compressed (zlib in front of libpcap).
[ -f "$inputs/capture.pcapng" ] || editcap -F pcapng "$inputs/capture.pcap" "$inputs/capture.pcapng"
[ -f "$inputs/capture.pcap.gz" ] || gzip -kn "$inputs/capture.pcap"
[ -f "$inputs/calls.pcap" ] || /usr/bin/python3 bench/make_bench_inputs.py --calls "$frames" 100 >"$inputs/calls.pcap"

tshark_fields=(frame.number ip.src ip.dst udp.srcport udp.dstport a11.type a11.ext.key gre.key
               sip.Call-ID sip.CSeq.seq sip.CSeq.method sip.Method sip.Status-Code)
tshark_args=(-n -o ppp.fcs_type:16-bit -T fields)
for f in "${tshark_fields[@]}"; do tshark_args+=(-e "$f"); done

# One row each: name, what, items, unit, floor (a name below), command.
rows=(
  "recording|qelhost, recording|$messages|messages|parse|$bin/qelhost -q -o /dev/null --threads 1 $inputs/recording.jsonl"
  "arrays|qelhost, 20-element typed arrays|$messages|messages|parse-arrays|$bin/qelhost -q -o /dev/null --threads 1 $inputs/arrays.jsonl"
  "capture|qelhost, capture|$frames|frames|read|$bin/qelhost -q -o /dev/null --indication 40000=9 --threads 1 $inputs/capture.pcap"
  "pcapng|qelhost, same capture as pcapng|$frames|frames|read|$bin/qelhost -q -o /dev/null --indication 40000=9 --threads 1 $inputs/capture.pcapng"
  "gzip|qelhost, same capture gzip-compressed|$frames|frames|read|$bin/qelhost -q -o /dev/null --indication 40000=9 --threads 1 $inputs/capture.pcap.gz"
  "capture-default|qelhost, same capture, default threads|$frames|frames|read|$bin/qelhost -q -o /dev/null --indication 40000=9 $inputs/capture.pcap"
  "capture-report|qelhost --report, same capture, default threads|$frames|frames|capture-default|$bin/qelhost -q -o /dev/null --indication 40000=9 --report $inputs/report $inputs/capture.pcap"
  "calls|qelhost, short calls (every frame SIP)|$frames|frames|read-calls|$bin/qelhost -q -o /dev/null $inputs/calls.pcap"
  "calls-report|qelhost --report, same short calls|$frames|frames|calls|$bin/qelhost -q -o /dev/null --report $inputs/calls-report $inputs/calls.pcap"
  "tshark|tshark field export, same capture|$frames|frames|read|tshark -r $inputs/capture.pcap ${tshark_args[*]}"
  "parse|floor: simdjson parse, recording|$messages|messages|parse|$bin/json_parse_floor $inputs/recording.jsonl"
  "parse-arrays|floor: simdjson parse, typed arrays|$messages|messages|parse-arrays|$bin/json_parse_floor $inputs/arrays.jsonl"
  "read|floor: libpcap read loop, capture|$frames|frames|read|$bin/pcap_read_floor $inputs/capture.pcap"
  "read-calls|floor: libpcap read loop, short calls|$frames|frames|read-calls|$bin/pcap_read_floor $inputs/calls.pcap"
)

# Wall seconds (to the millisecond) and peak resident kilobytes of one command, its
# output discarded and its standard error kept in /tmp/qel-bench-stderr.
: >/tmp/qel-bench-stderr
measure() {
  local seconds
  seconds=$({ TIMEFORMAT=%3R; time /usr/bin/time -f %M -o /tmp/qel-bench-kb bash -c "$1 >/dev/null 2>>/tmp/qel-bench-stderr"; } 2>&1)
  echo "$seconds $(cat /tmp/qel-bench-kb)"
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / ($2 > 0 ? $2 : 0.001)}"; }
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
declare -A best peak last paired
for ((run = 1; run <= runs; run++)); do
  for row in "${rows[@]}"; do
    IFS='|' read -r name _ _ _ floor command <<<"$row"
    read -r seconds kb < <(measure "$command")
    if [ -z "${best[$name]:-}" ] || awk "BEGIN{exit !($seconds < ${best[$name]})}"; then best[$name]=$seconds; fi
    peak[$name]=$kb
    last[$name]=$seconds
    # A --report row runs right after its floor: their ratio in the same run is a pair.
    if [[ $name == *-report ]]; then paired[$name]="${paired[$name]:-} $(ratio "$seconds" "${last[$floor]}")"; fi
  done
done
read -r _ small_kb < <(measure "$bin/qelhost -q -o /dev/null --threads 1 $inputs/small/recording.jsonl")

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); best of $runs runs"
echo
echo "(the floor of a --report row is the same input without it)"
echo
echo "| what | items | seconds | items/s | time / floor | tshark's time / this |"
echo "|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r name what items unit floor _ <<<"$row"
  seconds=${best[$name]}
  against_tshark=
  [ "$floor" = read ] && [ "$name" != tshark ] && [ "$name" != read ] && against_tshark="$(ratio "${best[tshark]}" "$seconds")"
  echo "| $what | $items $unit | $seconds | $(awk "BEGIN{printf \"%.0f\", $items / ($seconds > 0 ? $seconds : 0.001)}") | $(ratio "$seconds" "${best[$floor]}") | $against_tshark |"
done
echo
echo "--report's cost, with / without in this run (at most 1.15): capture $(ratio "${best[capture-report]}" "${best[capture-default]}"), short calls $(ratio "${best[calls-report]}" "${best[calls]}")"
echo "--report's cost, median of each run's pair (the two rows run one after the other): capture $(median "${paired[capture-report]}"), short calls $(median "${paired[calls-report]}")"
echo
awk "BEGIN{printf \"qelhost peak memory: %d KiB on $messages messages, %d KiB on 10000 (%.2fx)\n\", ${peak[recording]}, $small_kb, ${peak[recording]} / $small_kb}"

# Threads: each input with --threads 1, 2 and 4, alternating, on every core and on two.
thread_counts=(1 2 4)
thread_inputs=("recording|$inputs/recording.jsonl" "arrays|$inputs/arrays.jsonl"
               "capture|--indication 40000=9 $inputs/capture.pcap")
declare -A threaded
for ((run = 1; run <= runs; run++)); do
  for cores in all two; do
    pin=
    [ "$cores" = two ] && pin="taskset -c 0,1"
    for input in "${thread_inputs[@]}"; do
      IFS='|' read -r name arguments <<<"$input"
      for n in "${thread_counts[@]}"; do
        read -r seconds _ < <(measure "$pin $bin/qelhost -q -o /dev/null --threads $n $arguments")
        key="$cores|$name|$n"
        if [ -z "${threaded[$key]:-}" ] || awk "BEGIN{exit !($seconds < ${threaded[$key]})}"; then threaded[$key]=$seconds; fi
      done
    done
  done
done
echo
echo "Threads (throughput against --threads 1 in this run; best of $runs):"
echo
echo "| cores | input | --threads 1 seconds | --threads 2 | --threads 4 |"
echo "|---|---|---|---|---|"
for cores in all two; do
  label="all $(nproc)"
  [ "$cores" = two ] && label="2 (taskset -c 0,1)"
  for input in "${thread_inputs[@]}"; do
    IFS='|' read -r name _ <<<"$input"
    one=${threaded[$cores|$name|1]}
    echo "| $label | $name | $one | $(ratio "$one" "${threaded[$cores|$name|2]}")x | $(ratio "$one" "${threaded[$cores|$name|4]}")x |"
  done
done
