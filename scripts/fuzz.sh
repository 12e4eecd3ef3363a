#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan) and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Seeds are cut from the project's captures and recordings (fuzz/make_seeds.py)
# into build/fuzz/seeds/<target>/; the corpus grows in build/fuzz/corpus/<target>/. A crash stops the run with its reproducer in
# build/fuzz/crashes/ and a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
python3 fuzz/make_seeds.py build/fuzz/seeds

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find build/fuzz/bin -maxdepth 1 -name 'fuzz_*' -type f -executable -printf '%f\n' | sort)
fi
mkdir -p build/fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {
  local target=$1 corpus=build/fuzz/corpus/$1
  mkdir -p "$corpus"
  local seeds=()
  [ -d "build/fuzz/seeds/$target" ] && seeds+=("build/fuzz/seeds/$target")
  if build/fuzz/bin/"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix=build/fuzz/crashes/"$target"- -print_final_stats=1 \
      "$corpus" "${seeds[@]}" >build/fuzz/"$target".log 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' build/fuzz/"$target".log | grep -o '[0-9]*$') executions, no crash"
  else
    echo "$target: FAILED (log: build/fuzz/$target.log)"
    tail -40 build/fuzz/"$target".log
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  # Keep to the machine's cores.
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 1; done
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
