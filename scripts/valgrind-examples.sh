#!/usr/bin/env bash
# Builds the default preset and runs qelhost under valgrind over every example
# (recordings and captures, and each capture's --show-input too): any memory
# error or leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target qelhost cdma_listeners
qelhost=build/default/bin/qelhost
checked=0
for example in examples/*; do
  case "$example" in
    *.jsonl) runs=("") ;;
    *.pcap | *.pcapng) runs=("" --show-input) ;;
    *) continue ;;
  esac
  for option in "${runs[@]}"; do
    echo "== valgrind qelhost $option $example"
    valgrind --quiet --error-exitcode=1 --leak-check=full "$qelhost" -q ${option:+"$option"} "$example" >/dev/null
    checked=$((checked + 1))
  done
done
echo "valgrind: $checked runs clean"
