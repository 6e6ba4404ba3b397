#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs to build, test and benchmark.
# Only what is missing is installed, so a second run costs a few dpkg queries.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # GUI toolkit: Widgets, PrintSupport, DBus, Test
  qt6-base-dev libgl-dev
  # translations: lupdate and lrelease, and their CMake functions
  qt6-l10n-tools qt6-tools-dev
  # workbook writer
  libxlsxwriter-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fixture encoder and the reference tag reader of the benchmarks
  lame libtag1-dev
  # the printout's font (metric-compatible with Times New Roman), reading back its PDF,
  # and the browser that opens an exported page
  fonts-liberation poppler-utils chromium
  # the window's own icons (SVG) and the screenshot of docs/ under a virtual X server
  libqt6svg6 xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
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
