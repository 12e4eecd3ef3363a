#!/usr/bin/env bash
# Sets up, builds, and replays a bundled example through qelhost.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target qelhost cdma_listeners
exec build/default/bin/qelhost "${@:-examples/ptt-call.jsonl}"
