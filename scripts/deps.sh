#!/usr/bin/env bash
# Installs the Debian packages Kestrum needs to build, run and test, when any
# is missing. Only the distribution's package archive is used.
set -euo pipefail

packages=(
  g++                 # compiler
  cmake               # build system
  ninja-build         # build tool the presets use
  make                # build tool of a plain `cmake -S . -B build`
  pkg-config
  qt6-base-dev        # Qt 6 Core, Gui, Widgets and Test
  libgl-dev           # OpenGL headers Qt's CMake package insists on
  libxkbcommon-dev    # keyboard maps: Qt's CMake package looks for them on every configure
  libxcb1-dev         # X11 window state (kept out of the taskbar)
  libqt6svg6          # SVG image plugin: without it the window icon is blank
  qt6-wayland         # Qt's Wayland plugin: runs natively on a Wayland desktop
  fonts-dejavu-core   # a font, so offscreen text has metrics
  fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea  # metric-compatible stand-ins for Times New Roman, Arial, Calibri, Cambria
  fonts-droid-fallback  # Chinese and Japanese text (1.8 MB; fonts-noto-cjk, with Korean, is 57 MB)
  xvfb xauth          # an X server for the X11-only tests
)
if [ "${1:-}" = "--dev" ]; then
  packages+=(
    libbenchmark-dev    # benchmarks
    desktop-file-utils  # desktop-file-validate checks the menu entry
    appstream           # appstreamcli checks the software-centre entry
    dpkg-dev            # dpkg-shlibdeps: the .deb's dependencies from the program's libraries
    lintian             # the package check: Debian's own checks of the .deb, at their pedantic level
    file                # tells dpkg-shlibdeps which installed files are programs
    xdotool             # the package check chooses File > exit from the keyboard
    x11-utils           # xprop: the package check reads the window's icon and class
    openbox             # a window manager for the X11 window tests
    weston              # a headless Wayland compositor for the Wayland test
    clang-tidy          # lint: clang-tidy and run-clang-tidy
    cppcheck            # lint: a second static analyser
    clang-format        # lint: the committed code style
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# sudo drops the caller's environment: the front end is set on its far side.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
log=$(mktemp "${TMPDIR:-/tmp}/kestrum-deps.XXXXXX")
echo "Installing ${missing[*]} (apt's output: $log)"
echo "  updating the package lists"
"${apt[@]}" update -qq >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
# apt's status lines (APT::Status-Fd) say how far the download and the
# unpacking and setting up have gone as each step happens, where dpkg's own
# output comes in bursts through the pipe: one line is shown per tenth of the
# download and per twentieth of the installation, so no phase is silent for
# long, instead of dpkg's thousand lines.
if ! "${apt[@]}" -o APT::Status-Fd=1 install -y -q --no-install-recommends "${missing[@]}" 2>&1 \
    | tee -a "$log" \
    | awk -F: '
        # pmstatus:PACKAGE[:ARCH]:PERCENT:MESSAGE, dlstatus:ITEM:PERCENT:MESSAGE
        function percent(   i) { for (i = 3; i <= NF; ++i) if ($i ~ /^[0-9]+(\.[0-9]+)?$/) return $i; return -1 }
        /^dlstatus:/ { p = percent(); if (p >= nextdl) { printf "  downloading: %d%%\n", p; fflush(); nextdl = int(p / 10) * 10 + 10 } }
        /^pmstatus:/ { p = percent(); if (p >= nextpm) { printf "  unpacking and setting up: %d%%\n", p; fflush(); nextpm = int(p / 5) * 5 + 5 } }
        /^Get:/ { ++got }
        /^Setting up / { ++setup }
        END { printf "  %d packages downloaded, %d set up\n", got + 0, setup + 0 }'; then
    echo "apt-get could not install the packages; the end of its output:" >&2
    tail -n 30 "$log" >&2
    exit 1
fi
rm -f "$log"
