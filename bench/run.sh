#!/usr/bin/env bash
# Runs every benchmark program of a build, then repeats the target lines as a summary.
# Usage: bash bench/run.sh BUILD_DIR [benchmark flags...], e.g. --benchmark_filter=Sort
set -euo pipefail

build=${1:?usage: bash bench/run.sh BUILD_DIR [benchmark flags...]}
shift

shopt -s nullglob
programs=("$build"/bench/*_bench)
if ((${#programs[@]} == 0)); then
  echo "run.sh: no benchmark programs in $build/bench (build it first)" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT

for p in "${programs[@]}"; do
  echo "== $(basename "$p")"
  "$p" "$@" | tee -a "$log"
  echo
done

echo "== summary"
grep -E '^(target|figure): ' "$log" || echo "(no figures: filtered out, or --benchmark_format given)"
