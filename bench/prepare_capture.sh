# Sourced by the capture benchmarks: builds qelhost and the plug-in with the bench preset and makes (once)
# the benchmark capture of $frames frames; sets $inputs to its folder. $QEL_BENCH_JOBS builds (default 4).
jobs=${QEL_BENCH_JOBS:-4}
scripts/setup.sh bench >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target qelhost cdma_listeners >/dev/null
inputs=build/bench/inputs-capture-$frames
if [ ! -f "$inputs/capture.pcap" ]; then
  /usr/bin/python3 bench/make_bench_inputs.py "$inputs" 10 "$frames"
fi
