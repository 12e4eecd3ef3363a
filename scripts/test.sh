#!/usr/bin/env bash
# Sets up, builds and runs every test: every fuzz target for a minute, the
# benchmarks (built only), qelhost under valgrind over the examples, then the
# suite in the sanitizer build, the host's 32-bit data model, its own platform
# (32-bit Windows, tests under wine), the normal build with warnings as errors,
# and last the lint: formatting, layering and clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh m32 windows fuzz bench
jobs=$(nproc)
echo "== fuzz (a minute a target)"
scripts/fuzz.sh 60
echo "== bench (built, not run: figures come from bench/run.sh)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
echo "== valgrind over every example"
scripts/valgrind-examples.sh
for preset in asan m32 windows ci; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # Under a loaded wine a test process now and then dies before any of its code runs, its wine
  # client losing the wine server ("recvmsg: Connection reset by peer", seen once in 150 full
  # runs): a failed test there is run once more, and fails the run only if it fails again.
  retry=()
  [ "$preset" = windows ] && retry=(--repeat until-pass:2)
  ctest --preset "$preset" -j "$jobs" "${retry[@]}"
done
echo "== lint (formatting, layering, clang-tidy)"
scripts/lint.sh build/ci
