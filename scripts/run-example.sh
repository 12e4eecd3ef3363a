#!/usr/bin/env bash
# Sets up, builds, and replays a bundled example (or FILE, relative to the folder
# it is run from) through qelhost. Only qelhost's results go to standard output;
# what setting up and building print goes to standard error.
#   scripts/run-example.sh [FILE [qelhost options...]]
set -euo pipefail
caller=$PWD
root="$(cd "$(dirname "$0")/.." && pwd)"
input="$root/examples/ptt-call.jsonl"
if [ $# -gt 0 ]; then
  case "$1" in
    /* | -) input=$1 ;;
    *) input="$caller/$1" ;;
  esac
  shift
fi
cd "$root"
scripts/setup.sh >&2
cmake --preset default >&2
cmake --build --preset default -j "$(nproc)" --target qelhost cdma_listeners >&2
exec build/default/bin/qelhost "$input" "$@"
