#!/usr/bin/env bash
# The session report's costs, in one run (not a timed test):
#   bench/report_bench.sh [RUNS] [FRAMES...]
# Peak memory of qelhost --report on captures of short calls over a fixed set of
# 100 tunnels, FRAMES frames each (default 1, 5 and 20 million), streamed from
# bench/make_bench_inputs.py --calls through a pipe; the report's files go to
# /dev/null, so that no disk fills. Then the throughput on a 1,000,000-frame file
# of the same calls, best of RUNS (default 3), without --report and with it (its
# files on disk). Prints a Markdown table; memory should stay flat (within 10%)
# and the report cost at most 15% of the throughput.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 5000000 20000000)
cmake --preset bench >/dev/null
cmake --build --preset bench -j 4 >/dev/null
bin=build/bench/bin
work=build/bench/report-bench
mkdir -p "$work"
gen() { /usr/bin/python3 bench/make_bench_inputs.py --calls "$1" 100; }

# A report folder whose files are /dev/null.
nulls=$work/nulls
mkdir -p "$nulls"
for stem in tunnels sip messages tasks traffic neighbours; do ln -sf /dev/null "$nulls/$stem.jsonl"; done

echo "| frames | peak memory (MB) |"
echo "|---|---|"
for frames in "${sizes[@]}"; do
  gen "$frames" | /usr/bin/time -f '%M' -o "$work/time" "$bin/qelhost" -q -o /dev/null --report "$nulls" -
  kb=$(cat "$work/time")
  awk -v f="$frames" -v kb="$kb" 'BEGIN{printf "| %d | %.1f |\n", f, kb / 1024}'
done

capture=$work/calls-1000000.pcap
[ -f "$capture" ] || gen 1000000 >"$capture"
best() { # best wall seconds of RUNS runs of a command
  local best=""
  for ((run = 1; run <= runs; run++)); do
    /usr/bin/time -f '%e' -o "$work/time" bash -c "$1" >/dev/null
    local s; s=$(cat "$work/time")
    if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
  done
  echo "$best"
}
plain=$(best "$bin/qelhost -q -o /dev/null $capture")
rm -rf "$work/files"
reported=$(best "$bin/qelhost -q -o /dev/null --report $work/files $capture")
echo
echo "| 1,000,000 frames | seconds | frames/s |"
echo "|---|---|---|"
awk -v p="$plain" -v r="$reported" 'BEGIN{
  printf "| without --report | %.2f | %.0f |\n", p, 1000000 / p;
  printf "| with --report | %.2f | %.0f |\n", r, 1000000 / r;
  printf "\nwith/without: %.2f\n", r / p }'
