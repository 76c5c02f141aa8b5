#!/usr/bin/env bash
# Builds the .deb from an optimised build and checks it as Debian and a user
# would meet it: lintian finds nothing at its pedantic level, the program is
# hardened as Debian's own are, a second package build gives the same bytes,
# apt's simulation brings in everything it needs on a system that has nothing yet, it
# holds the menu entry, icon and software-centre entry, and the program its
# menu entry starts opens its main window, with its icon, on an X server and
# ends with status 0 when the File menu's exit command is chosen.
#
# The package is unpacked into a scratch folder, never installed, so running
# this on a developer's machine changes nothing outside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
fail() { echo "check-deb: $*" >&2; exit 1; }
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps.sh --dev installs it)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake --preset release >/dev/null
cmake --build --preset release
# cpack takes the packed files' permissions from the disk, as the umask made them.
umask 022
rm -f "$build"/kestrum_*.deb
(cd "$build" && timeout 120 cpack -G DEB >/dev/null)
deb=$(echo "$build"/kestrum_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
echo "Checking $deb"

# Lintian's errors, warnings and pedantic remarks all fail the check; its
# informational tags are shown. One is expected: hardening-no-fortify-functions
# says that no checked glibc function (__memcpy_chk and the like) is linked.
# The compiler links one only where it cannot prove a call safe, and the
# program's own few calls into glibc all have sizes it can check as it
# builds; that the sources are compiled with _FORTIFY_SOURCE is checked below.
lintian --pedantic --display-info --fail-on error,warning,pedantic "$deb" \
    || fail "lintian found the problems above"

# The same build, packed once more elsewhere, gives the same bytes.
(cd "$build" && timeout 120 cpack -G DEB -B "$scratch/again" >/dev/null)
again=$(echo "$scratch"/again/kestrum_*.deb)
sha256sum "$deb" "$again"
cmp -s "$deb" "$again" || fail "two package builds of the same tree differ"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6svg6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb")
not_root=$(awk '$2 != "root/root"' <<<"$contents")
[ -z "$not_root" ] || fail "files not owned by root:"$'\n'"$not_root"
desktop_entry=$(grep -o 'usr/share/applications/[^/]*\.desktop$' <<<"$contents") || fail "package has no menu entry"
app_id=$(basename "$desktop_entry" .desktop)
for path in usr/games/kestrum "$desktop_entry" \
            usr/share/icons/hicolor/scalable/apps/kestrum.svg usr/share/icons/hicolor/48x48/apps/kestrum.png \
            usr/share/metainfo/$app_id.metainfo.xml usr/share/man/man6/kestrum.6.gz \
            usr/share/doc/kestrum/changelog.gz usr/share/doc/kestrum/copyright; do
    grep -q "\./$path\$" <<<"$contents" || fail "package lacks /$path"
done

mkdir -p "$scratch/root" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
dpkg -x "$deb" "$scratch/root"
program="$scratch/root/usr/games/kestrum"

# Hardened as dpkg-buildflags hardens Debian's packages: a position-independent
# program whose relocations are resolved at start and then made read-only,
# with stack protection, and no build folder left in it.
# (Each readelf output is read whole: grep -q would stop readelf mid-write.)
header=$(readelf --file-header "$program")
segments=$(readelf --program-headers "$program")
dynamic=$(readelf --dynamic "$program")
symbols=$(readelf --dyn-syms --wide "$program")
sections=$(readelf --section-headers --wide "$program")
[[ "$header" == *"Position-Independent Executable"* ]] || fail "the program is not PIE"
[[ "$segments" == *GNU_RELRO* ]] || fail "the program has no RELRO segment"
[[ "$dynamic" == *BIND_NOW* ]] || fail "the program is not linked with BIND_NOW"
[[ "$symbols" == *" __stack_chk_fail@"* ]] || fail "the program has no stack protector"
! grep -qE '\] \.(comment|note) ' <<<"$sections" || fail "the program keeps its .comment or .note section"
! grep -qaF "$PWD" "$program" || fail "the program holds the build folder's path $PWD"
# Whether glibc's checked functions are called depends on the code, so the
# compiler flags are checked where they are set.
commands=$(grep -c '"command"' "$build/compile_commands.json")
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security; do
    [ "$(grep -c -- "\"command\".* $flag " "$build/compile_commands.json")" -eq "$commands" ] \
        || fail "not every source is compiled with $flag"
done
checked=$(grep -c '_chk@' <<<"$symbols" || true)
echo "check-deb: PIE, RELRO, BIND_NOW, stack protector, _FORTIFY_SOURCE=2 and format checks in place;" \
     "$checked checked glibc functions called$( [ "$checked" -gt 0 ] || echo " (every call's size is checked as it builds, hence lintian's hardening-no-fortify-functions)")"

# apt resolves the whole dependency tree as for an empty system, in a
# simulation that installs nothing: an empty status file makes it believe
# nothing is installed yet.
if compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    plan=$(timeout 60 apt-get install --simulate -o Dir::State::status=/dev/null "$PWD/$deb" 2>&1) \
        || fail "apt could not resolve the package's dependencies on a fresh system:"$'\n'"$plan"
    for pkg in kestrum libqt6widgets6 libqt6svg6; do
        grep -q "^Inst $pkg " <<<"$plan" || fail "apt's simulation would not bring in $pkg"
    done
    echo "check-deb: apt resolves the dependencies as on a fresh system (simulated, nothing installed)"
else
    echo "No apt package lists (apt-get update has not run): dependency resolution not checked"
fi

# The menu entry's Exec line names the installed program by its path.
exec_line=$(sed -n 's/^Exec=//p' "$scratch/root/$desktop_entry")
[ "$exec_line" = /usr/games/kestrum ] || fail "Exec=$exec_line does not name the installed program"

# A user's session: nothing of this shell's environment but the search path.
timeout 60 env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24" packaging/start-and-exit.sh "$scratch/root$exec_line" \
    "$scratch/root/$desktop_entry"
echo "check-deb: the package passes lintian, is hardened and reproducible, and the program it holds," \
     "unpacked into a scratch folder, starts and exits cleanly"
