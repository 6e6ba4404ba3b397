#!/usr/bin/env bash
# Every C++ source the checkout tracks is as clang-format (with the root's .clang-format)
# writes it. With --fix it rewrites them so. Outside a git checkout, or without
# clang-format, there is nothing to check (exit 77, which ctest counts as skipped).
set -u
cd "$(dirname "$0")/.." || exit 1
command -v clang-format >/dev/null 2>&1 || { echo "no clang-format: nothing checked"; exit 77; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || { echo "not a git checkout: nothing checked"; exit 77; }
[[ -n $files ]] || exit 77
if [[ ${1-} == --fix ]]; then
  xargs clang-format -i <<<"$files"
  exit 0
fi
xargs clang-format --dry-run --Werror <<<"$files"
