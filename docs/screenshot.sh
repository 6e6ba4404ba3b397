#!/usr/bin/env bash
# Makes docs/main-window.png and docs/print-options.png: the English main window with a
# few dozen entries and the print options, drawn on a virtual X server.
# Usage: docs/screenshot.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-deps.sh
[[ -f "$build/build.ninja" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target kelvane-screenshot

# A settings folder of its own, so that the run leaves the user's settings alone.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/kelvane-screenshot" docs/main-window.png docs/print-options.png
echo "docs/main-window.png and docs/print-options.png written"
