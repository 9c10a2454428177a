#!/usr/bin/env bash
# The windows as a screen reader reads and drives them: the real program on
# the desktop of on_desktop.sh (Xvfb, openbox, xcb) with a D-Bus session and
# the accessibility bus, read and worked through AT-SPI by accessibility_test.py.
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
    command -v dbus-run-session >/dev/null 2>&1 || skip "dbus-run-session is not installed (scripts/setup.sh installs it)"
    [ -x "$BUS" ] || skip "at-spi2-core is not installed (scripts/setup.sh installs it)"
    "$PYTHON" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed (scripts/setup.sh installs it)"
    # The desktop (Xvfb, openbox, xcb) is the key tests' own; a D-Bus session in it.
    exec "$HERE/on_desktop.sh" dbus-run-session -- "$ME" --inside "$program" "${2:+$(readlink -f "$2")}" \
        "${3:+$(readlink -f "$3")}"
fi
program=$2
cli=${3:-}
fixtures=${4:-}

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
