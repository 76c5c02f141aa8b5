#!/bin/sh
# Runs a test on an X server of its own, on whichever display number is free
# (the server picks it and reports it, so parallel runs never race for one).
# With --window-manager the session is also managed by openbox when it is
# installed, as on a desktop: the window manager is what reads a window's
# taskbar state and what hands the focus from one window to another.
# Usage: x11-session.sh [--window-manager] COMMAND [ARGUMENT...]
wm=
if [ "${1:-}" = "--window-manager" ]; then
    wm=openbox
    shift
fi
session=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-x11.XXXXXX") || exit 1
server=
manager=
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Waits up to five seconds for the command given to succeed.
within_5s() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -lt 50 ] || return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$session/display" >"$session/server.log" 2>&1 &
server=$!
display_known() { [ -s "$session/display" ] && grep -q '^[0-9]' "$session/display"; }
if ! within_5s display_known; then
    echo "x11-session: the X server did not report its display within 5 s" >&2
    cat "$session/server.log" >&2
    exit 1
fi
DISPLAY=:$(head -n 1 "$session/display")
export DISPLAY

if [ -n "$wm" ] && command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >"$session/wm.log" 2>&1 &
    manager=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    if command -v xprop >/dev/null 2>&1 && ! within_5s wm_running; then
        echo "x11-session: openbox did not take over the display within 5 s" >&2
        cat "$session/wm.log" >&2
        exit 1
    fi
fi

"$@"
status=$?
exit $status
