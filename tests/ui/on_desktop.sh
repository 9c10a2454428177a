#!/usr/bin/env bash
# Runs a window test on a real X desktop, Xvfb with openbox on Qt's xcb
# platform, so that the keys a desktop gives a text box are there as a player
# has them (the offscreen platform has none of them).
# Usage: on_desktop.sh TEST_PROGRAM [ARGUMENT...]
# Exit status that of the test; 77 skipped (no X server or window manager).
set -u

readonly SKIP=77

if [ "${1:-}" != "--inside" ]; then
    [ $# -ge 1 ] || { echo "usage: $0 TEST_PROGRAM [ARGUMENT...]" >&2; exit 2; }
    for tool in xvfb-run Xvfb openbox xprop timeout; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit $SKIP; }
    done
    timeout 20 xvfb-run -a true >/dev/null 2>&1 || { echo "SKIPPED: no X server can be started here"; exit $SKIP; }
    exec timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$(readlink -f "$0")" --inside "$@"
fi
shift

# Under AddressSanitizer: libxkbcommon-x11 (Qt's keyboard set-up on X11) calls
# strndup on a counted buffer without a terminating NUL, which the strict string
# checks report before our code runs.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

# The window manager has the screen once it says what it supports, activation
# among it. On a loaded machine that takes a while, and an openbox that lost a
# race at its start is started again; its words are shown if it never does.
wm_log=$(mktemp)
trap 'rm -f "$wm_log"' EXIT
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
openbox >>"$wm_log" 2>&1 &
wm=$!
for _ in $(seq 600); do
    wm_ready && break
    if ! kill -0 "$wm" 2>/dev/null; then
        openbox >>"$wm_log" 2>&1 &
        wm=$!
    fi
    sleep 0.1
done
if ! wm_ready; then
    echo "FAIL: openbox did not take the screen $DISPLAY within a minute; it said:"
    cat "$wm_log"
    exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
