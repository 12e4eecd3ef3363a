#!/usr/bin/env bash
# Times this checkout's qelhost against the one of an earlier commit, alternating, on the benchmark capture.
#   bench/compare.sh [REF] [RUNS] [FRAMES]
# REF (default main) is exported with `git archive` into build/bench-ref-src and built with the bench
# preset's settings into build/bench-ref; both binaries replay the same capture (FRAMES frames, default
# 500,000, made by bench/make_bench_inputs.py) RUNS times each (default 11), alternating, keeping each one's
# least CPU time (user + system: on a shared machine wall time mostly measures the neighbours).
# Prints both times and after/before: the change's cost, measured in one run on one machine.
set -euo pipefail
cd "$(dirname "$0")/.."
ref=${1:-main}
runs=${2:-11}
frames=${3:-500000}
# shellcheck source=bench/prepare_capture.sh
source bench/prepare_capture.sh

source_dir=build/bench-ref-src
rm -rf "$source_dir"
mkdir -p "$source_dir"
git archive "$ref" | tar -x -C "$source_dir"
cmake -S "$source_dir" -B build/bench-ref -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench-ref -j "$jobs" --target qelhost cdma_listeners >/dev/null

after=build/bench/bin/qelhost
before=build/bench-ref/bin/qelhost
# As bench/run.sh replays the capture: through both listeners, each binary with the plug-in built beside it.
args=(-q -o /dev/null --indication 40000=9 "$inputs/capture.pcap")
seconds() {
  /usr/bin/time -f '%U %S' -o /tmp/qel-compare-time "$@" && awk '{printf "%.2f", $1 + $2}' /tmp/qel-compare-time
}
best_before=
best_after=
for ((run = 1; run <= runs; run++)); do
  s=$(seconds "$before" "${args[@]}")
  if [ -z "$best_before" ] || awk "BEGIN{exit !($s < $best_before)}"; then best_before=$s; fi
  s=$(seconds "$after" "${args[@]}")
  if [ -z "$best_after" ] || awk "BEGIN{exit !($s < $best_after)}"; then best_after=$s; fi
done
echo "capture: $frames frames, least CPU time of $runs alternating runs"
echo "| binary | CPU seconds |"
echo "|---|---|"
echo "| $ref | $best_before |"
echo "| this checkout | $best_after |"
awk "BEGIN{printf \"after/before: %.3f\n\", $best_after / ($best_before > 0 ? $best_before : 0.001)}"
