#!/bin/sh
# Runs a test on the X server that xvfb-run has started, managed by openbox
# when it is installed, as on a desktop: the window manager is what reads a
# window's taskbar state and what hands the focus from one window to another.
wm=
if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    while [ $tries -lt 50 ]; do
        if command -v xprop >/dev/null 2>&1; then
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        elif [ $tries -ge 10 ]; then
            break
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
fi
"$@"
status=$?
if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
fi
exit $status
