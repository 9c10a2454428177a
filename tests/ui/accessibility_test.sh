#!/usr/bin/env bash
# The windows as a screen reader reads and drives them: the real program on
# Xvfb with openbox, a D-Bus session and the accessibility bus, read and
# worked through AT-SPI by accessibility_test.py.
# Usage: accessibility_test.sh QUORVEL_PROGRAM [QUORVEL_CLI FIXTURES]
# With the command line program and the folder of its fixtures, it also opens
# builds named to the program and saves them.
# Exit status 0 passed, 1 failed, 77 skipped (a tool or package is missing).
set -u

readonly SKIP=77
readonly ME=$(readlink -f "$0")
readonly HERE=$(dirname "$ME")
readonly BUS=/usr/libexec/at-spi-bus-launcher
# pyatspi is a package of the system's Python, whatever python3 comes first.
readonly PYTHON=/usr/bin/python3

skip() {
    echo "SKIPPED: $*"
    exit $SKIP
}

if [ "${1:-}" != "--inside" ]; then
    [ $# -eq 1 ] || [ $# -eq 3 ] || { echo "usage: $0 QUORVEL_PROGRAM [QUORVEL_CLI FIXTURES]" >&2; exit 2; }
    program=$(readlink -f "$1")
    [ -x "$program" ] || { echo "no program at $1" >&2; exit 2; }
    for tool in xvfb-run Xvfb openbox dbus-run-session timeout; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh installs it)"
    done
    [ -x "$BUS" ] || skip "at-spi2-core is not installed (scripts/setup.sh installs it)"
    "$PYTHON" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed (scripts/setup.sh installs it)"
    timeout 20 xvfb-run -a true >/dev/null 2>&1 || skip "no X server can be started here (xvfb-run fails)"
    exec timeout 540 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" dbus-run-session -- "$ME" --inside "$program" "${2:+$(readlink -f "$2")}" "${3:+$(readlink -f "$3")}"
fi
program=$2
cli=${3:-}
fixtures=${4:-}

# Under AddressSanitizer: libxkbcommon-x11 (Qt's keyboard set-up on X11) calls
# strndup on a counted buffer without a terminating NUL, which the strict string
# checks report before our code runs.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$BUS" --launch-immediately >/dev/null 2>&1 &
pids+=($!)
openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager has the screen once it says what it supports, activation
# among it; on a loaded machine that takes a while.
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
for _ in $(seq 200); do
    wm_ready && break
    sleep 0.1
done
wm_ready || { echo "FAIL: openbox did not take the screen within 20 s"; exit 1; }

# Qt opens its accessibility bridge only when it knows a screen reader runs,
# or when told to.
(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb exec "$program" >"$work/program.log" 2>&1) &
pids+=($!)

if [ -n "$cli" ]; then
    "$PYTHON" "$HERE/accessibility_test.py" "$program" "$cli" "$fixtures"
else
    "$PYTHON" "$HERE/accessibility_test.py" "$program"
fi
status=$?
[ $status -eq 0 ] || { echo "-- the program said:"; cat "$work/program.log"; }
exit $status
