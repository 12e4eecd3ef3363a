#!/usr/bin/env bash
# What a selection costs on the capture path: qelhost on the benchmark capture with no selection,
# with --call (the capture's Call-ID: its SIP lines kept, the rest dropped) and with --from 0 (every
# message looked at and kept, so the output is the same as without selection), all without -w; and, for
# what writing costs, --call with -w (every frame held, the call's written).
#   bench/selection.sh [RUNS] [FRAMES]
# Each command runs RUNS times (default 11), alternating, keeping its least CPU time (user + system);
# FRAMES (default 500,000) frames made by bench/make_bench_inputs.py. Prints a table and the ratios
# to the run without selection.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
frames=${2:-500000}
# shellcheck source=bench/prepare_capture.sh
source bench/prepare_capture.sh
qelhost=build/bench/bin/qelhost
args=(-q -o /dev/null --indication 40000=9)
written=$(mktemp --suffix=.pcap)
trap 'rm -f "$written"' EXIT
names=(none call from write)
declare -A selections=([none]="" [call]="--call 1-8092@10.200.0.15" [from]="--from 0"
                       [write]="--call 1-8092@10.200.0.15 -w $written")
declare -A best
for ((run = 1; run <= runs; run++)); do
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086  # the selection's words
    /usr/bin/time -f '%U %S' -o /tmp/qel-selection-time "$qelhost" "${args[@]}" ${selections[$name]} \
      "$inputs/capture.pcap"
    s=$(awk '{printf "%.2f", $1 + $2}' /tmp/qel-selection-time)
    if [ -z "${best[$name]:-}" ] || awk "BEGIN{exit !($s < ${best[$name]})}"; then best[$name]=$s; fi
  done
done
echo "capture: $frames frames, least CPU time of $runs alternating runs"
echo "| selection | CPU seconds | against none |"
echo "|---|---|---|"
for name in "${names[@]}"; do
  awk "BEGIN{printf \"| %s | %s | %.3f |\n\", \"${selections[$name]:-none}\", ${best[$name]}, ${best[$name]} / (${best[none]} > 0 ? ${best[none]} : 0.001)}"
done
