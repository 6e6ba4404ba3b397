#!/usr/bin/env bash
# Makes docs/html-export.png (an exported page as headless Chromium shows it) and
# docs/printout.png (the first page of a printed PDF), both of lists of the lame
# fixtures in tests/data. Usage: docs/make-output-shots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-deps.sh
[[ -f "$build/build.ninja" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target kelvane-cli ui_tst_Print

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli="$build/cli/kelvane-cli"

# The list: copies of the fixtures, tagged like a small collection.
mkdir -p "$work/Music/Aurora Lane" "$work/Music/The Marrow Set" "$work/Music/Various"
tag() {  # FIXTURE DEST ARTIST ALBUM TRACK TITLE
  cp "tests/data/$1" "$work/Music/$2"
  "$cli" tag "$work/Music/$2" --artist "$3" --album "$4" --track "$5" --title "$6" --year 2024
}
tag cbr-mpeg1-128k-stereo.mp3 "Aurora Lane/01 Headlights.mp3" "Aurora Lane" "Night Drive" 1 "Headlights"
tag vbr-mpeg1-stereo.mp3 "Aurora Lane/02 Overpass.mp3" "Aurora Lane" "Night Drive" 2 "Overpass"
tag info-mpeg1-48k-joint.mp3 "Aurora Lane/Low Tide.mp3" "Aurora Lane" "Coastline" 4 "Low Tide"
tag cbr-mpeg2-22k-mono.mp3 "The Marrow Set/Static Hymn.mp3" "The Marrow Set" "Basement Tapes" 3 "Static Hymn"
tag cbr-mpeg25-8k-mono-crc.mp3 "The Marrow Set/Dial Tone.mp3" "The Marrow Set" "Basement Tapes" 1 "Dial Tone"
tag vbr-mpeg2-mono-crc.mp3 "Various/Encore #2.mp3" "Véra & Co" "<Live>" 0 "Encore \"two\""
cp tests/data/id3v1-mpeg1-32k-mono.mp3 "$work/Music/Various/"
cp tests/data/id3v2-mpeg2-24k-dual.mp3 "$work/Music/Various/front tag.mp3"

"$cli" export-html --title "My Collection" --source "CD rips, 2024" "$work/collection.html" "$work"/Music/*/*.mp3

profile="$work/profile"
mkdir -p "$profile"
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars "--user-data-dir=$profile")
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
chromium "${flags[@]}" --window-size=1000,1460 --screenshot="$PWD/docs/html-export.png" \
  "file://$work/collection.html" 2>/dev/null

# The printout: the PDF of the print test's list (sixty titles of four fixtures).
KELVANE_KEEP_PDF="$work/list.pdf" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  XDG_CONFIG_HOME="$work/config" "$build/tests/ui_tst_Print" aRealPdf >/dev/null
pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$work/list.pdf" docs/printout
echo "docs/html-export.png and docs/printout.png written"
