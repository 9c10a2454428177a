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

openbox >/dev/null 2>&1 &
wm=$!
# The window manager has the screen once it says what it supports, activation
# among it; on a loaded machine that takes a while.
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
for _ in $(seq 200); do
    wm_ready && break
    sleep 0.1
done
wm_ready || { echo "FAIL: openbox did not take the screen within 20 s"; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
