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
  libxcb1-dev         # X11 window state (kept out of the taskbar)
  libqt6svg6          # SVG image plugin: without it the window icon is blank
  fonts-dejavu-core   # a font, so offscreen text has metrics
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
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
