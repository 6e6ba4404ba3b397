#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs to build, test and benchmark.
# Only what is missing is installed, so a second run costs a few dpkg queries.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # GUI toolkit: Widgets, PrintSupport, DBus, Test
  qt6-base-dev libgl-dev
  # workbook writer
  libxlsxwriter-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fixture encoder and the reference tag reader of the benchmarks
  lame libtag1-dev
  # the printout's font (metric-compatible with Times New Roman), reading back its PDF,
  # and the browser that opens an exported page
  fonts-liberation poppler-utils chromium
  # the tape planner: reading a workbook back in the tests, and the spreadsheet program
  # that calculates it; a desktop's full Calc serves as well as the headless one
  python3 "libreoffice-calc|libreoffice-calc-nogui"
  # the window's own icons (SVG) and the screenshot of docs/ under a virtual X server
  libqt6svg6 xvfb xauth fonts-dejavu-core
  # the tape planner's picture: its two printed pages set side by side
  imagemagick
)

installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" == "install ok installed" ]]
}

# "a|b": any one of them will do; the last is installed when none is.
missing=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a choices <<<"$entry"
  found=0
  for p in "${choices[@]}"; do
    if installed "$p"; then found=1; break; fi
  done
  ((found)) || missing+=("${choices[-1]}")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
