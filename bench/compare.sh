#!/usr/bin/env bash
# Kelvane next to its peers on the same files: makes a corpus of a few thousand small
# MPEG audio files (lame, twolame, ffmpeg), prints how often kelvane-cli agrees with
# ffprobe and mediainfo per field (every disagreement with its cause goes to
# WORK/corpus/disagreements.tsv), how far each reader's playing time is from the length
# ffmpeg decodes, the files per second of kelvane-cli, TagLib and mutagen with a warm
# and a cold cache, and one title edit of 500 files with 300 kB covers by kelvane-cli,
# mutagen (in place) and kid3-cli.
#
# usage: bench/compare.sh [WORK]      WORK defaults to build-compare; an existing corpus
#                                     there is used again (delete it to make a new one)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build-compare}
jobs=${JOBS:-8}
# Debian's interpreter, which has python3-mutagen.
python=/usr/bin/python3

bash "$root/scripts/install-deps.sh" compare
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
mkdir -p "$work"
cmake --build "$root/build-bench" -j "$jobs" --target kelvane-cli taglib-reader > "$work/build.log" ||
  { cat "$work/build.log"; exit 1; }
cli=$root/build-bench/cli/kelvane-cli

if [[ ! -f $work/corpus/manifest.json ]]; then
  rm -rf "$work/corpus"
  "$python" "$root/bench/compare/corpus.py" "$work/corpus" --jobs "$jobs"
fi
echo
"$python" "$root/bench/compare/agree.py" "$work/corpus" "$cli" --jobs "$jobs"
echo
"$python" "$root/bench/compare/speed.py" "$work/corpus" "$cli" "$root/build-bench/bench/taglib-reader"
echo
"$python" "$root/bench/compare/tagwrite.py" "$work" "$cli" --files 500
