#!/usr/bin/env bash
# Makes the committed captures again: the real ones (root: network namespaces), then the tunnel and
# pcapng forms and every truth file from them. --tunnel-only keeps the real captures and needs no root.
#
#   tests/captures/regenerate.sh [--tunnel-only]
#
# New real captures hold new Call-IDs, tags and times (sipp's process ID is in them), so every
# generated file changes too; review with git diff and commit them together.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ "${1:-}" != --tunnel-only ]; then
  "$root/scripts/setup.sh" captures
  "$here/make_real_captures.sh" "$here/real"
fi
/usr/bin/python3 "$here/make_tunnel_captures.py"
