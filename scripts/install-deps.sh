#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs to build, test and benchmark.
# Only what is missing is installed, so a second run costs a few dpkg queries.
# `install-deps.sh fuzz` adds the fuzzing compiler, `install-deps.sh compare` the peers
# of bench/compare.sh; neither is needed to build or test.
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
  # the hashes by which the journal of a tag write names the ID3v2 frames it keeps: XXH3
  # (its header alone: the hash is compiled in), SHA-256 in older records
  libssl-dev libxxhash-dev
  # the natural order of texts: ICU's collator
  libicu-dev
  # the analysis cache's database, and a FUSE file system its tests read through; the
  # library of the slow mount the playlist benchmark reopens a list from (bench/SlowFs.cpp)
  libsqlite3-dev bindfs libfuse3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fixture encoder; TagLib writes the ID3v2 tag and is the reference reader of the tests
  # and benchmarks; the decoder whose length the playing-time tests measure against
  lame libtag1-dev ffmpeg
  # real taggers that write the ID3v2 fixtures of the tests (eyeD3, mutagen's mid3v2; ffmpeg
  # above)
  eyed3 python3-mutagen
  # the printout's font (metric-compatible with Times New Roman), reading back its PDF,
  # and the browser that opens an exported page
  fonts-liberation poppler-utils chromium
  # the tape planner: reading a workbook back in the tests, and the spreadsheet program
  # that calculates it; a desktop's full Calc serves as well as the headless one; python3
  # also decodes an exported page strictly as Windows-1252
  python3 "libreoffice-calc|libreoffice-calc-nogui"
  # the private session buses of the tests and the real players they drive: Audacious,
  # the program's player (its plugins bring the SDL output that plays without a sound
  # card), and mpv with its MPRIS plugin
  dbus-daemon dbus-bin audacious audacious-plugins mpv mpv-mpris
  # the playlists we write checked by real readers: mpv (above) and xmllint for XSPF
  libxml2-utils
  # the locales the tests run under (generated below)
  locales
  # the window's own icons (SVG) and the screenshot of docs/ under a virtual X server
  libqt6svg6 xvfb xauth fonts-dejavu-core
  # the tape planner's picture: its two printed pages set side by side
  imagemagick
  # the window driven end to end: a window manager, keys and clicks, the key map, the
  # accessibility bus read from Debian's Python (screenshots with imagemagick, above)
  openbox xdotool x11-xserver-utils x11-utils python3-dbus at-spi2-core
  # the Debian package (make deb and its test): dpkg-shlibdeps and dpkg-deb, and file,
  # which CPack asks which installed files are programs; then the distribution's checkers
  # of the package, the manual pages, the desktop entry and the metainfo, and the two
  # shells whose Tab completion the completion tests drive
  dpkg-dev file lintian man-db desktop-file-utils appstream bash-completion zsh
)
for extra in "$@"; do
  case "$extra" in
    # libFuzzer and the sanitizer runtimes come with clang's runtime package
    fuzz) packages+=(clang libclang-rt-dev) ;;
    # the coverage report of make coverage
    coverage) packages+=(gcovr) ;;
    # the encoders of the corpus, the two probes, the Python tag reader, and kid3-cli
    # beside which a tag edit is timed
    compare) packages+=(lame twolame ffmpeg mediainfo python3 python3-mutagen libtag1-dev kid3-cli) ;;
    *) echo "install-deps: unknown group $extra (fuzz, compare, coverage)" >&2; exit 2 ;;
  esac
done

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

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ((${#missing[@]} > 0)); then
  echo "install-deps: installing ${missing[*]}"
  # Several builds may install at once: wait for the package lock rather than fail.
  lock=(-o DPkg::Lock::Timeout=900)
  $sudo apt-get "${lock[@]}" update -qq
  $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the tests run under besides C: a US and a German desktop's numbers and times.
wanted_locales=(en_US.UTF-8 de_DE.UTF-8)
have=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
generate=()
for l in "${wanted_locales[@]}"; do
  short=$(tr '[:upper:]' '[:lower:]' <<<"${l/UTF-8/utf8}")
  grep -qx "$short" <<<"$have" || generate+=("$l")
done
if ((${#generate[@]} > 0)); then
  echo "install-deps: generating the locales ${generate[*]}"
  for l in "${generate[@]}"; do
    $sudo sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${l} UTF-8" /etc/locale.gen || echo "${l} UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen >/dev/null
fi
