#!/usr/bin/env bash
# Runs every fuzz target of BUILD (default build-fuzz) for FUZZ_SECONDS (default 60),
# all at once, each from its seeds in tests/fuzz/corpus/<target>. New inputs go to
# BUILD/corpus/<target>, a failing input to BUILD/findings/<target>/. The table at the
# end gives the executions each target reached; the exit status is 1 when one failed.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
# The analysis and the tag writer go through files: a memory file system keeps the
# runs from waiting on the disk.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

targets=()
for program in "$build"/tests/fuzz/fuzz-*; do
  [[ -x "$program" ]] && targets+=("${program##*/fuzz-}")
done
if ((${#targets[@]} == 0)); then
  echo "run.sh: no fuzz programs in $build/tests/fuzz" >&2
  exit 2
fi

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  extra=()
  [[ $t == analysis ]] && extra+=(-max_len=16384)
  # Memory is capped: a run that asks for more is a finding, not a machine out of memory.
  "$build/tests/fuzz/fuzz-$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$build/findings/$t/" "${extra[@]}" \
    "$build/corpus/$t" "$here/corpus/$t" > "$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-12s %14s %10s  %s\n' target executions exec/s result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=passed; else result="FAILED (see $build/fuzz-$t.log)"; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/fuzz-$t.log" | tail -1)
  printf '%-12s %14s %10s  %s\n' "$t" "${runs:-?}" "${rate:-?}" "$result"
done
if ((failed)); then
  echo "A failing input is in $build/findings/<target>/; once fixed, copy it into tests/fuzz/regressions/<target>/."
fi
exit $failed
