#!/usr/bin/env bash
# With no display to open, the program says so in one line on its error output
# and exits with status 1, whether no display is named or the one named has no
# X server; never Qt's own lines and an abort.
#
# Usage: no_display_test.sh QUORVEL_PROGRAM
set -u

program=$1
message="quorvel: no display to open the windows on (start it on a desktop, or under xvfb-run)"
readonly DISPLAY_WITHOUT_SERVER=:59
if command -v xprop >/dev/null 2>&1 && xprop -display "$DISPLAY_WITHOUT_SERVER" -root >/dev/null 2>&1; then
    echo "SKIPPED: an X server answers on $DISPLAY_WITHOUT_SERVER"
    exit 77
fi

# case | environment (beyond none of the display variables) | arguments
CASES=(
    "no display named||"
    "no X server on the display named|DISPLAY=$DISPLAY_WITHOUT_SERVER|"
    "X11 asked for by name|DISPLAY=$DISPLAY_WITHOUT_SERVER QT_QPA_PLATFORM=xcb|"
    "X11 asked for by argument over another platform|DISPLAY=$DISPLAY_WITHOUT_SERVER QT_QPA_PLATFORM=offscreen|-platform xcb"
    "the same in the long form|DISPLAY=$DISPLAY_WITHOUT_SERVER QT_QPA_PLATFORM=offscreen|--platform xcb"
    "no X server on the display of the argument||-display $DISPLAY_WITHOUT_SERVER"
    "a Wayland session without a compositor|DISPLAY=$DISPLAY_WITHOUT_SERVER XDG_SESSION_TYPE=wayland|"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
for row in "${CASES[@]}"; do
    IFS='|' read -r what environment arguments <<<"$row"
    # The bound only ends a program that would wait for a player instead.
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE $environment \
        timeout 60 "$program" $arguments >"$scratch/out" 2>"$scratch/err" </dev/null
    code=$?
    if [ $code -eq 1 ] && [ ! -s "$scratch/out" ] && [ "$(cat "$scratch/err")" = "$message" ] &&
        [ "$(wc -l <"$scratch/err")" -eq 1 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what: status $code, error output:"
        head -n 5 "$scratch/err"
    fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
