#!/bin/sh
# Runs a test program on a private X server with a window manager, so that
# framing, activation and the window manager's own keys are real.
#   run_under_wm.sh PROGRAM [ARGS...]
exec xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    QT_QPA_PLATFORM=xcb "$@"
    rc=$?
    kill $wm 2>/dev/null
    exit $rc' run_under_wm "$@"
