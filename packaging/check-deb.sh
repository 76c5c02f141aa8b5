#!/usr/bin/env bash
# Builds the .deb from an optimised build and checks it as a user would meet
# it: apt can bring in everything it needs on a system that has nothing yet,
# it holds the menu entry, icon and software-centre entry, and the program its
# menu entry starts opens its main window, with its icon, on an X server and
# ends with status 0 when the File menu's exit command is chosen.
#
# The package is unpacked into a scratch folder, never installed, so running
# this on a developer's machine changes nothing outside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release

cmake --preset release >/dev/null
cmake --build --preset release --target kestrum kestrum_icons
rm -f "$build"/kestrum_*.deb
(cd "$build" && timeout 120 cpack -G DEB >/dev/null)
deb=$(echo "$build"/kestrum_*.deb)
[ -f "$deb" ] || { echo "cpack made no package" >&2; exit 1; }
echo "Checking $deb"

fail() { echo "check-deb: $*" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6svg6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb")
desktop_entry=$(grep -o 'usr/share/applications/[^/]*\.desktop$' <<<"$contents") || fail "package has no menu entry"
app_id=$(basename "$desktop_entry" .desktop)
for path in usr/bin/kestrum "$desktop_entry" \
            usr/share/icons/hicolor/scalable/apps/kestrum.svg usr/share/icons/hicolor/48x48/apps/kestrum.png \
            usr/share/metainfo/$app_id.metainfo.xml; do
    grep -q "\./$path\$" <<<"$contents" || fail "package lacks /$path"
done

# apt resolves the whole dependency tree as for an empty system: an empty
# status file makes it believe nothing is installed yet.
if compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    plan=$(timeout 60 apt-get install --simulate -o Dir::State::status=/dev/null "$PWD/$deb" 2>&1) \
        || fail "apt cannot install the package on a fresh system:"$'\n'"$plan"
    for pkg in kestrum libqt6widgets6 libqt6svg6; do
        grep -q "^Inst $pkg " <<<"$plan" || fail "apt would not install $pkg"
    done
else
    echo "No apt package lists (apt-get update has not run): dependency resolution not checked"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/root" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
dpkg -x "$deb" "$scratch/root"

# The menu entry's Exec line names the program to start.
exec_line=$(sed -n 's/^Exec=//p' "$scratch/root/$desktop_entry")
program="$scratch/root/usr/bin/$exec_line"
[ -x "$program" ] || fail "Exec=$exec_line does not name the installed program"

# A user's session: nothing of this shell's environment but the search path.
timeout 60 env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24" packaging/start-and-exit.sh "$program" "$scratch/root/$desktop_entry"
echo "check-deb: the package installs, starts and exits cleanly"
