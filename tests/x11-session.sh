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

# Starts the server and sets DISPLAY once the server answers a client. The
# server must not reset when its last client leaves (as the probe here
# does): a client that connects during the reset is turned away.
start_server() {
    : >"$session/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$session/display" >"$session/server.log" 2>&1 &
    server=$!
    display_known() { [ -s "$session/display" ] && grep -q '^[0-9][0-9]*$' "$session/display"; }
    within_5s display_known || return 1
    DISPLAY=:$(head -n 1 "$session/display")
    export DISPLAY
    ! command -v xprop >/dev/null 2>&1 || within_5s eval 'xprop -root >/dev/null 2>&1'
}

# A server that does not come up is replaced, twice at most, with its log shown.
attempt=1
until start_server; do
    echo "x11-session: the X server (try $attempt) did not answer within 5 s; its log:" >&2
    cat "$session/server.log" >&2
    kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    server=
    attempt=$((attempt + 1))
    [ $attempt -le 3 ] || exit 1
done

if [ -n "$wm" ] && command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >"$session/wm.log" 2>&1 &
    manager=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    if command -v xprop >/dev/null 2>&1 && ! within_5s wm_running; then
        echo "x11-session: openbox did not take over the display $DISPLAY within 5 s" >&2
        cat "$session/wm.log" >&2
        echo "the X server's log:" >&2
        cat "$session/server.log" >&2
        exit 1
    fi
fi

"$@"
status=$?
exit $status
