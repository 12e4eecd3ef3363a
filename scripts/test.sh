#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh m32 windows fuzz
jobs=$(nproc)
# The normal build, the sanitizer build, the host's 32-bit data model, and its
# own platform (32-bit Windows, tests under wine).
for preset in ci asan m32 windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz (30 s a target)"
scripts/fuzz.sh 30
