#!/usr/bin/env bash
# Runs one Qt Test program. It exits 0 when its cases passed, skipped ones among them;
# ctest would then show the skipped cases as passed, so a run that skipped any exits 77.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
((status == 0)) || exit "$status"
if grep -Eq '^Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped' "$log"; then
  exit 77
fi
exit 0
