#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan, every library instrumented for
# coverage) and runs each for a bounded time, several at once.
#   scripts/fuzz.sh [-j JOBS] [--merge] [SECONDS_PER_TARGET] [TARGET...]
# -j: targets run at once (default: the machine's cores). --merge: afterwards,
# merge what each run found into the committed corpus fuzz/corpus/<target>/
# (libFuzzer -merge=1, which keeps only inputs that add coverage).
#
# Each target starts from its committed corpus fuzz/corpus/<target>/ and the
# seeds cut from the project's captures and recordings (fuzz/make_seeds.py into
# build/fuzz/seeds/<target>/), both read only; what it finds grows a scratch
# corpus in build/fuzz/corpus/<target>/. fuzz/<target>.dict, where present, is
# its dictionary. A crash fails the run with its reproducer in build/fuzz/crashes/;
# so does a target whose coverage ends below its floor in fuzz/coverage-floor.txt
# (lost instrumentation or seeds), or a target without a floor.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
merge=0
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    *) break ;;
  esac
done
seconds=${1:-60}
shift || true
scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
rm -rf build/fuzz/seeds
/usr/bin/python3 fuzz/make_seeds.py build/fuzz/seeds

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find build/fuzz/bin -maxdepth 1 -name 'fuzz_*' -type f -executable -printf '%f\n' | sort)
fi
mkdir -p build/fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The floor of a target: its line of fuzz/coverage-floor.txt ("target cov").
floor_of() { awk -v t="$1" '$1 == t { print $2 }' fuzz/coverage-floor.txt; }

run_one() {
  local target=$1 log=build/fuzz/$1.log scratch=build/fuzz/corpus/$1
  local floor
  floor=$(floor_of "$target")
  if [ -z "$floor" ]; then
    echo "$target: FAILED: no coverage floor in fuzz/coverage-floor.txt"
    return 1
  fi
  mkdir -p "$scratch"
  local inputs=()
  for dir in "fuzz/corpus/$target" "build/fuzz/seeds/$target"; do
    [ -n "$(ls -A "$dir" 2>/dev/null)" ] && inputs+=("$dir")
  done
  if [ ${#inputs[@]} -eq 0 ]; then
    echo "$target: FAILED: neither a committed corpus (fuzz/corpus/$target) nor seeds"
    return 1
  fi
  local dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  # The first directory is the one libFuzzer writes to: the scratch corpus.
  if ! build/fuzz/bin/"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix=build/fuzz/crashes/"$target"- -print_final_stats=1 "${dict[@]}" \
      "$scratch" "${inputs[@]}" >"$log" 2>&1; then
    echo "$target: FAILED (log: $log)"
    tail -40 "$log"
    return 1
  fi
  local executions cov ft
  executions=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ "${cov:-0}" -lt "$floor" ]; then
    echo "$target: FAILED: coverage $cov is below its floor $floor (lost instrumentation or seeds?) (log: $log)"
    return 1
  fi
  echo "$target: $executions executions, cov $cov (floor $floor), ft $ft, no crash"
  if [ "$merge" -eq 1 ]; then
    mkdir -p "fuzz/corpus/$target"
    build/fuzz/bin/"$target" -merge=1 -rss_limit_mb=2048 -timeout=10 "fuzz/corpus/$target" \
      "$scratch" "${inputs[@]}" >"build/fuzz/$target.merge.log" 2>&1
    echo "$target: merged, $(find "fuzz/corpus/$target" -type f | wc -l) inputs in fuzz/corpus/$target"
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
