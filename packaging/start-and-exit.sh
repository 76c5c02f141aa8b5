#!/usr/bin/env bash
# Usage: start-and-exit.sh PROGRAM DESKTOP-ENTRY
# On an X server without a window manager (xvfb-run): starts the program,
# waits for its main window, checks that the window carries the program's
# icon and the window class its menu entry names, then chooses File > exit
# from the keyboard as a user would and expects status 0.
set -euo pipefail
program=$1
desktop_entry=$2

log=$(mktemp)
"$program" 2>"$log" &
pid=$!

fail()
{
    echo "start-and-exit: $*" >&2
    kill "$pid" 2>/dev/null || true
    echo "--- program's error output:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
}

# Polls for up to ten seconds until the command succeeds.
wait_until()
{
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kestrum$' | head -n1) \
    || fail "no main window appeared"

# Without the SVG plugin or the icon resource, Qt sets no icon at all.
# (The property is read whole: grep -q would stop xprop mid-write.)
has_icon() { [[ "$(xprop -id "$window" _NET_WM_ICON)" == *"Icon ("* ]]; }
wait_until has_icon || fail "the main window has no icon"
# Desktops match a window to its menu entry by window class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[[ "$(xprop -id "$window" WM_CLASS)" == *"\"$wm_class\""* ]] || fail "window class is not \"$wm_class\""

# The File menu is a window of its own next to the main window.
menu_open() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
menu_open && fail "a second window is open before the menu is"
xdotool windowfocus --sync "$window"
xdotool key alt+f
wait_until menu_open || fail "Alt+F opened no menu"
xdotool key e
wait_until ended || fail "File > exit did not end the program"

status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
rm -f "$log"
