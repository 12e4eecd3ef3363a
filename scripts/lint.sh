#!/usr/bin/env bash
# Formatting, layering and clang-tidy over the tracked sources, shellcheck over the recipes; exits non-zero on any finding.
#   scripts/lint.sh [BUILD_DIR]     BUILD_DIR holds compile_commands.json (default build/ci)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"
echo "layering"
python3 scripts/check-structure.py
echo "shellcheck: the recipes and their test"
shellcheck partition/recipes/qelhost-* tests/recipes/*.sh
mapfile -t units < <(git ls-files '*.cpp' | grep -E '^(host|runtime|listener|module|ptt|neighbours|decode|text|report|extract|partition|cli)/')
echo "clang-tidy: ${#units[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log"
  exit 1
fi
