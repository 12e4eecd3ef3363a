#!/usr/bin/env bash
# A partitioned run against one whole run, in one run (not a timed test):
#   bench/partition.sh [RUNS] [PARTS] [FRAMES] [TUNNELS] [PAIRS]
# On a generated capture of FRAMES frames (default 1,000,000) of short calls in
# TUNNELS tunnels (default 1,000) over PAIRS PCF-PDSN address pairs (default
# 250), made by bench/make_bench_inputs.py --calls, times (best of RUNS,
# default 3): the whole run with --report; PARTS (default 8) --partition runs at
# once, as plain background processes, each with --report; their merge; and a
# bare libpcap read of the capture (the floor bench/run.sh measures). The ideal
# for the parts is the whole run's time / PARTS plus one bare read (every part
# reads the whole file); the ratio of the parts' wall time to it is the figure
# (aimed at 1.5 or less). Checks that the merged report is the whole run's,
# file for file. Prints a Markdown table.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
parts=${2:-8}
frames=${3:-1000000}
tunnels=${4:-1000}
pairs=${5:-250}
cmake --preset bench >/dev/null
cmake --build --preset bench -j 4 >/dev/null
bin=build/bench/bin
work=build/bench/partition-bench
mkdir -p "$work"
capture=$work/calls-$frames-$tunnels-$pairs.pcap
[ -f "$capture" ] || /usr/bin/python3 bench/make_bench_inputs.py --calls "$frames" "$tunnels" "$pairs" >"$capture"

# Wall seconds and CPU seconds (user and system, of every process it ran) of one command line (run by
# bash), its output discarded.
measure() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" bash -c "$1" >/dev/null 2>&1
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' "$work/time"
}
whole_cmd="rm -rf $work/whole && $bin/qelhost -q -o /dev/null --report $work/whole $capture"
parts_cmd="rm -rf $work/part-*;"
for ((k = 0; k < parts; k++)); do
  parts_cmd+=" $bin/qelhost -q -o /dev/null --partition $k/$parts --report $work/part-$k $capture &"
done
parts_cmd+=" wait"
folders=()
for ((k = 0; k < parts; k++)); do folders+=("$work/part-$k"); done
merge_cmd="rm -rf $work/merged && $bin/qelhost merge ${folders[*]} --report $work/merged"
read_cmd="$bin/pcap_read_floor $capture"
# What running PARTS processes at once costs on this machine by itself: as many bare reads at once.
reads_cmd=""
for ((k = 0; k < parts; k++)); do reads_cmd+=" $bin/pcap_read_floor $capture &"; done
reads_cmd+=" wait"

declare -A best cpu
for ((run = 1; run <= runs; run++)); do
  for name in whole parts merge read reads; do
    var=${name}_cmd
    read -r seconds cpu_seconds < <(measure "${!var}")
    if [ -z "${best[$name]:-}" ] || awk "BEGIN{exit !($seconds < ${best[$name]})}"; then
      best[$name]=$seconds
      cpu[$name]=$cpu_seconds
    fi
  done
done
same=yes
diff -rq "$work/whole" "$work/merged" >/dev/null || same=no

ideal=$(awk -v w="${best[whole]}" -v r="${best[read]}" -v p="$parts" 'BEGIN{printf "%.3f", w / p + r}')
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $frames frames, $tunnels tunnels, $pairs pairs; best of $runs"
echo
echo "| what | seconds | against the whole run | CPU seconds |"
echo "|---|---|---|---|"
awk -v w="${best[whole]}" -v p="${best[parts]}" -v m="${best[merge]}" -v r="${best[read]}" -v rs="${best[reads]}" \
    -v i="$ideal" -v n="$parts" -v cw="${cpu[whole]}" -v cp="${cpu[parts]}" -v cm="${cpu[merge]}" \
    -v cr="${cpu[read]}" -v crs="${cpu[reads]}" 'BEGIN{
  printf "| whole run, --report | %.3f | 1.00 | %.3f |\n", w, cw;
  printf "| %d parts at once, --report each | %.3f | %.2f | %.3f |\n", n, p, p / w, cp;
  printf "| ideal: whole / %d + one bare read | %.3f | %.2f | |\n", n, i, i / w;
  printf "| merge of the %d parts | %.3f | %.2f | %.3f |\n", n, m, m / w, cm;
  printf "| floor: libpcap read loop | %.3f | %.2f | %.3f |\n", r, r / w, cr;
  printf "| %d bare reads at once | %.3f | %.2f | %.3f |\n", n, rs, rs / w, crs;
  printf "\nparts / ideal: %.2f (aimed at 1.5 or less)\n", p / i;
  printf "parts CPU / (whole CPU + %d more bare reads): %.2f (what partitioning adds, whatever the machine load)\n", n - 1, cp / (cw + (n - 1) * cr);
  printf "%d bare reads at once / one: %.2f (what running %d processes at once costs on this machine)\n", n, rs / r, n }'
echo "merged report is the whole run's, file for file: $same"
[ "$same" = yes ]
