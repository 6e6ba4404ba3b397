#!/usr/bin/env bash
# Makes docs/tape-planner.png: a filled tape planner as LibreOffice draws it (converted
# headless to PDF; the sheet spans two pages, set side by side). Usage:
# docs/make-tape-shot.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-deps.sh
[[ -f "$build/build.ninja" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target kelvane-tape-shot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/kelvane-tape-shot" "$work/planner.xlsx"
soffice "-env:UserInstallation=file://$work/profile" --headless --norestore \
  --convert-to pdf --outdir "$work" "$work/planner.xlsx" >/dev/null
pdftoppm -png -r 110 -f 1 -l 2 "$work/planner.pdf" "$work/page"
# Each page cut to its drawn columns, both to the same rows, so that the two halves meet.
box() { convert "$1" -format '%@' info:; }  # WxH+X+Y of what is drawn
read -r w1 h1 x1 y1 <<<"$(box "$work/page-1.png" | tr 'x+' '  ')"
read -r w2 h2 x2 y2 <<<"$(box "$work/page-2.png" | tr 'x+' '  ')"
top=$((y1 < y2 ? y1 : y2))
bottom=$((y1 + h1 > y2 + h2 ? y1 + h1 : y2 + h2))
convert \( "$work/page-1.png" -crop "${w1}x$((bottom - top))+${x1}+${top}" +repage \) \
        \( "$work/page-2.png" -crop "${w2}x$((bottom - top))+${x2}+${top}" +repage \) \
        +append -bordercolor white -border 12 docs/tape-planner.png
echo "docs/tape-planner.png written"
