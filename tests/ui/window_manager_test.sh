#!/usr/bin/env bash
# The real program under a real window manager (Xvfb and openbox), driven with
# xdotool as a player drives it: after every message box the sheet is the
# active window again and takes the next key; boxes show their whole title;
# sheets stay out of the task bar; the windows ask for no minimise and no
# maximise button, and a sheet minimised all the same comes back by its class
# button; a new sheet's frame is centred within the available area, or starts
# at its top-left where it cannot fit; the main window's frame starts at the
# area's top-left, so its buttons stay clear of a centred sheet where there is
# room beside it; a display named by -display alone opens. With the command
# line program given too: a right-click on a row of each class opens the
# sheet's menu, its plan window plans, applies the plan to the sheet, and the
# sheet's Save then writes the file that quorvel-cli plan --save writes; the
# windows answer clicks while a long plan runs, and Cancel ends it.
#
# Usage: window_manager_test.sh QUORVEL_PROGRAM [QUORVEL_CLI]
# Exit status 0 passed, 1 failed, 77 skipped (no X server or window manager).
set -u

readonly SKIP=77
readonly ME=$(readlink -f "$0")

skip() {
    echo "SKIPPED: $*"
    exit $SKIP
}

if [ "${1:-}" != "--inside" ]; then
    [ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: $0 QUORVEL_PROGRAM [QUORVEL_CLI]" >&2; exit 2; }
    program=$(readlink -f "$1")
    [ -x "$program" ] || { echo "no program at $1" >&2; exit 2; }
    cli=
    if [ $# -eq 2 ]; then
        cli=$(readlink -f "$2")
        [ -x "$cli" ] || { echo "no program at $2" >&2; exit 2; }
    fi
    for tool in xvfb-run Xvfb openbox xdotool xprop xwininfo convert timeout; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh installs it)"
    done
    [ -f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ] || skip "the DejaVu fonts are not installed"
    timeout 20 xvfb-run -a true >/dev/null 2>&1 || skip "no X server can be started here (xvfb-run fails)"

    status=0
    # The dialog cases on the first screen, then the placement table on each.
    first=dialogs
    for screen in 1280x1024 1024x768 800x600; do
        timeout 120 xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" "$ME" --inside "$program" "$screen" "$first" "$cli"
        code=$?
        [ $code -eq $SKIP ] && exit $SKIP
        [ $code -ne 0 ] && status=1
        first=
    done
    [ $status -eq 0 ] && echo "all window-manager checks passed"
    exit $status
fi

# From here on inside the X server: $2 the program, $3 the screen size, $4
# "dialogs" when the message-box and planner cases run on this screen too, $5
# the command line program for the planner cases, if any.
program=$2
screen=$3
dialogs=${4:-}
cli=${5:-}
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
export QT_QPA_PLATFORM=xcb
# Under AddressSanitizer: libxkbcommon-x11 (Qt's keyboard set-up on X11) calls
# strndup on a counted buffer without a terminating NUL, which the strict string
# checks report before our code runs.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

failures=0
fail() {
    echo "FAIL [$screen]: $*"
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT

# Every wait is a bounded poll: 50 tries 0.1 s apart.
poll() {
    local i
    for i in $(seq 50); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

active_name() { timeout 5 xdotool getactivewindow getwindowname 2>/dev/null; }
is_active() { [ "$(active_name)" = "$1" ]; }
visible_window() { timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_visible() { [ -n "$(visible_window "$1")" ]; }
has_none_visible() { ! has_visible "$1"; }

# The frame as x y width height, from the client's place and the frame extents.
frame_of() {
    local info x y w h extents l r t b
    info=$(xwininfo -id "$1") || return 1
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    [ -n "$extents" ] || return 1
    read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $t"
}

# The window manager: openbox with a strip at the top that windows keep off,
# as a task bar would, and a known title font.
cat >"$scratch/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>24</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <theme>
    <titleLayout>NLIMC</titleLayout>
    <font place="ActiveWindow"><name>DejaVu Sans</name><size>10</size><weight>Bold</weight></font>
    <font place="InactiveWindow"><name>DejaVu Sans</name><size>10</size><weight>Bold</weight></font>
  </theme>
</openbox_config>
EOF
openbox --config-file "$scratch/rc.xml" >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '; }
poll wm_ready || skip "openbox did not start on $screen: $(head -c 300 "$scratch/openbox.log")"
read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA | sed 's/.* = //' | tr -d , | cut -d' ' -f1-4)

program_pid=
start_program() {
    (cd "$scratch" && exec env QT_SCALE_FACTOR="$1" "$program" >>"$scratch/quorvel.log" 2>&1) &
    program_pid=$!
    pids+=("$program_pid")
    poll has_visible "Quorvel by Tobrek" || { fail "the main window did not appear (scale $1)"; return 1; }
    menu=$(visible_window "Quorvel by Tobrek")
}
stop_program() {
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
}

# Client coordinates in device-independent pixels, at the program's scale.
click_at() {
    xdotool mousemove --window "$1" "$(awk -v v="$2" -v s="$scale" 'BEGIN { print int(v * s) }')" \
        "$(awk -v v="$3" -v s="$scale" 'BEGIN { print int(v * s) }')" click 1
}

# The menu buttons' centres and the sheet's name box, Save and Load.
declare -A BUTTON_X=([Warrior]=52 [Mage]=148 ["Seyan'Du"]=244)
readonly MODEL="296 273" SAVE="264 300" LOAD="328 300"

open_sheet() {
    timeout 5 xdotool windowactivate "$menu" 2>/dev/null
    poll is_active "Quorvel by Tobrek" || { fail "the main window cannot be activated"; return 1; }
    click_at "$menu" "${BUTTON_X[$1]}" 36
    poll has_visible "$1" || { fail "the $1 sheet did not appear"; return 1; }
    sheet=$(visible_window "$1")
}

# The box now active is wide enough for its title in the window manager's font
# beside its four title-bar buttons (each about as wide as the bar is tall).
check_box_width() {
    local title=$1 box frame fx fy fw fh bar text need
    box=$(timeout 5 xdotool getactivewindow)
    frame=$(frame_of "$box") || { fail "'$title': no frame extents"; return; }
    read -r fx fy fw fh bar <<<"$frame"
    text=$(convert -density 96 -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf -pointsize 10 \
        label:"$title" -format '%w' info:)
    need=$((text + 4 * bar + 16))
    [ "$fw" -ge "$need" ] || fail "'$title' box frame is $fw px wide, its title needs $need"
}

type_model() {
    click_at "$sheet" $MODEL
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
}

# Answers a box: waits for it, checks its width, presses the key.
answer() {
    local title=$1 key=$2
    poll is_active "$title" || { fail "$what: no '$title' box (active: '$(active_name)')"; return 1; }
    check_box_width "$title"
    xdotool key "$key"
}

back_on_sheet() {
    poll is_active Warrior || { fail "$what: after '$1' the active window is '$(active_name)', not the sheet"; return 1; }
}

# A Mage file, for the wrong class.
mage_file() {
    local i
    printf 'mage\r\n0\r\n0\r\n 0 \r\n'
    for i in $(seq 7); do printf '10\r\n0\r\n'; done
    for i in $(seq 29); do printf '1\r\n0\r\n'; done
}

# case | name typed | button | boxes answered (title=key, ...) | file afterwards | the box a Space then opens
DIALOG_CASES=(
    "Confirm OK|ok.txt|save|Confirm Save=Return|ok.txt 240|Confirm Save"
    "Confirm Cancel|cancel.txt|save|Confirm Save=Escape|no cancel.txt|Confirm Save"
    "Save Failed|no such folder/x.txt|save|Confirm Save=Return,Save Failed=Return|none|"
    "wrong class|mage.txt|load|Load Failed=Return|none|Load Failed"
    "Load Failed|missing.txt|load|Load Failed=Return|none|Load Failed"
)

run_dialog_cases() {
    local row name button boxes file_check after entry bytes entries
    mage_file >"$scratch/mage.txt"
    open_sheet Warrior || return
    for row in "${DIALOG_CASES[@]}"; do
        IFS='|' read -r what name button boxes file_check after <<<"$row"
        poll is_active Warrior || { fail "$what: the sheet is not active at the start"; continue; }
        type_model "$name"
        if [ "$button" = save ]; then click_at "$sheet" $SAVE; else click_at "$sheet" $LOAD; fi
        IFS=',' read -r -a entries <<<"$boxes"
        for entry in "${entries[@]}"; do
            answer "${entry%%=*}" "${entry#*=}" || continue 2
        done
        back_on_sheet "${entries[-1]%%=*}" || continue
        # Space goes to the sheet's control that had the focus before the box:
        # Save or Load opens its box again; never the main window's button,
        # which would hide the sheet.
        xdotool key space
        if [ -n "$after" ]; then
            answer "$after" Escape || continue
        else
            # Nothing to see: a Load of a missing file shows that the sheet is
            # still there and took the keys and clicks after the Space.
            poll is_active Warrior && type_model missing.txt && click_at "$sheet" $LOAD
            answer "Load Failed" Return || continue
        fi
        back_on_sheet "the Space" || continue
        has_visible Warrior || fail "$what: the Space hid the sheet"
        # The box after the Space came after the command had ended: its file is final.
        case $file_check in
            "no "*) [ ! -e "$scratch/${file_check#no }" ] || fail "$what: ${file_check#no } was written" ;;
            none) ;;
            *)
                bytes=$(stat -c %s "$scratch/${file_check% *}" 2>/dev/null)
                [ "$bytes" = "${file_check#* }" ] || fail "$what: ${file_check% *} holds '${bytes}' bytes"
                ;;
        esac
    done

    # No task-bar button for the sheet; the main window keeps its own.
    local states
    states=$(xprop -id "$sheet" _NET_WM_STATE)
    for state in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
        grep -q "$state" <<<"$states" || fail "the sheet lacks $state ($states)"
    done
    xprop -id "$menu" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "the main window is kept off the task bar"

    # Moved, hidden and shown again: where it was, still off the task bar.
    # Moved clear of the main window, whose buttons it takes.
    local before
    xdotool windowmove "$sheet" $((area_x + 400)) $((area_y + 40))
    moved() { [ "$(frame_of "$sheet" | cut -d' ' -f1-2)" != "$1" ]; }
    poll moved "$(frame_of "$sheet" | cut -d' ' -f1-2)"
    before=$(frame_of "$sheet")
    timeout 5 xdotool windowactivate "$menu"
    poll is_active "Quorvel by Tobrek"
    click_at "$menu" "${BUTTON_X[Warrior]}" 36
    poll eval '! has_visible Warrior' || fail "the Warrior button did not hide the sheet"
    click_at "$menu" "${BUTTON_X[Warrior]}" 36
    poll has_visible Warrior || fail "the Warrior button did not show the sheet again"
    same_place() { [ "$(frame_of "$sheet")" = "$before" ]; }
    poll same_place || fail "shown again at '$(frame_of "$sheet")', not where it was ('$before')"
    xprop -id "$sheet" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "shown again with a task-bar button"

    check_no_minimise_request "the main window" "$menu"
    check_no_minimise_request "the sheet" "$sheet"
    # What the window manager makes of it: a fixed size is no size to maximise to.
    xprop -id "$sheet" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE &&
        fail "the window manager lets the sheet be maximised"

    # openbox minimises a sheet all the same: its class button brings it back
    # where it was, in front and active, and then hides it as ever.
    xdotool windowminimize "$sheet"
    iconic() { xprop -id "$sheet" WM_STATE | grep -q 'window state: Iconic'; }
    poll iconic || fail "the window manager did not minimise the sheet"
    click_at "$menu" "${BUTTON_X[Warrior]}" 36
    normal() { xprop -id "$sheet" WM_STATE | grep -q 'window state: Normal'; }
    poll normal || fail "the Warrior button did not bring the minimised sheet back"
    poll is_active Warrior || fail "the sheet came back inactive (active: '$(active_name)')"
    on_top() {
        [ "$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //')" = "$(printf '0x%x' "$sheet")" ]
    }
    poll on_top || fail "the sheet came back behind another window"
    poll same_place || fail "the sheet came back at '$(frame_of "$sheet")', not where it was ('$before')"
    xprop -id "$sheet" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN && fail "the sheet came back still minimised"
    click_at "$menu" "${BUTTON_X[Warrior]}" 36
    poll has_none_visible Warrior || fail "after coming back the Warrior button did not hide the sheet"
}

# The Motif hints that Qt sets from the window flags: no minimise and no
# maximise, neither as a button nor as a function (flags: 1 functions, 2
# decorations; 1 in a field means "all but those listed").
check_no_minimise_request() {
    local what=$1 hints flags functions decorations
    hints=$(xprop -id "$2" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ,)
    read -r flags functions decorations _ <<<"$hints"
    [ -n "$decorations" ] || { fail "$what has no Motif hints"; return; }
    ((flags & 1)) && ! ((functions & 1)) && ! ((functions & (8 | 16))) ||
        fail "$what does not refuse minimise and maximise ($hints)"
    ((flags & 2)) && ! ((decorations & 1)) && ! ((decorations & (32 | 64))) ||
        fail "$what asks for a minimise or maximise button ($hints)"
}

# Where a sheet's frame should start on one axis: centred, or at the area's
# start when it is longer than the area.
expected_start() {
    local start=$1 length=$2 frame=$3
    if [ "$frame" -gt "$length" ]; then echo "$start"; else echo $((start + (length - frame) / 2)); fi
}

# The frame lies inside the available area, centred, on every axis where it fits;
# its top-left is the area's where it does not.
placed_right() {
    local frame fx fy fw fh bar ex ey
    frame=$(frame_of "$sheet") || return 1
    read -r fx fy fw fh bar <<<"$frame"
    ex=$(expected_start "$area_x" "$area_w" "$fw")
    ey=$(expected_start "$area_y" "$area_h" "$fh")
    placed="frame $fw x $fh at $fx,$fy; area $area_w x $area_h at $area_x,$area_y"
    [ $((fx - ex)) -ge -1 ] && [ $((fx - ex)) -le 1 ] && [ $((fy - ey)) -ge -1 ] && [ $((fy - ey)) -le 1 ] &&
        [ "$fx" -ge "$area_x" ] && [ "$fy" -ge "$area_y" ]
}

# Scales to run on each screen; every class on each.
declare -A SCALES=([1280x1024]="1 2" [1024x768]="1 1.25" [800x600]="1 2")

# Where each class's sheet has its name box and Save, and its tag.
declare -A MODEL_AT=([Warrior]="296 273" [Mage]="296 273" ["Seyan'Du"]="296 281")
declare -A SAVE_AT=([Warrior]="264 300" [Mage]="264 300" ["Seyan'Du"]="264 308")
declare -A TAG=([Warrior]=warr [Mage]=mage ["Seyan'Du"]=seyan)
# Over the name of row 0 (Hitpoints), which every class shows.
readonly ROW_0="30 14"

# A right-click on row 0 and the menu's items by their keys: the first
# explains the row, the third plans from this build.
menu_item() {
    timeout 5 xdotool windowactivate "$sheet" 2>/dev/null
    poll is_active "$1" || { fail "$what: the sheet cannot be activated"; return 1; }
    xdotool mousemove --window "$sheet" $ROW_0 click 3
    sleep 0.3  # the menu is mapped before it takes keys
    local k
    for k in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}

# The windows go on answering while a Seyan'Du plan runs for many seconds
# (weapon 250, speed 500, Perception 600 and armor 200, among the slowest
# questions known); Cancel ends it at once. The names are chosen as a player
# without a mouse would: Shift+Tab reaches the first row's name from its value,
# Add gives the new row's name the focus, End the last of the list (Speed), Up
# the ones before it (Armor, Weapon), letters the others; Tab the value, and
# Enter in the last value plans.
long_plan() {
    what="a long plan on the Seyan'Du sheet"
    xdotool key --delay 100 shift+Tab End Up Up Tab
    xdotool type --delay 20 250
    xdotool key alt+d
    sleep 0.3  # a mnemonic clicks its button once the press has been shown
    xdotool key --delay 100 End Tab
    xdotool type --delay 20 500
    xdotool key alt+d
    sleep 0.3
    xdotool type --delay 20 Perc
    xdotool key --delay 100 Tab
    xdotool type --delay 20 600
    xdotool key alt+d
    sleep 0.3
    xdotool key --delay 100 End Up Tab
    xdotool type --delay 20 200
    xdotool key Return
    poll is_active "Plan: Seyan'Du (planning)" || { fail "$what: it did not start ('$(active_name)')"; return 1; }
    timeout 5 xdotool windowactivate "$sheet" 2>/dev/null
    poll is_active "Seyan'Du" || { fail "$what: the sheet cannot be activated meanwhile"; return 1; }
    click_at "$sheet" ${MODEL_AT["Seyan'Du"]}
    xdotool key ctrl+a
    xdotool type --delay 20 busy.txt
    click_at "$sheet" ${SAVE_AT["Seyan'Du"]}
    answer "Confirm Save" Escape || return 1
    # (The names searched for are patterns.)
    has_visible "Plan: Seyan'Du \\(planning\\)" || fail "$what: the plan ended before Cancel"
    timeout 5 xdotool windowactivate "$(visible_window "Plan: Seyan'Du \\(planning\\)")" 2>/dev/null
    poll is_active "Plan: Seyan'Du (planning)" || { fail "$what: the plan window cannot be activated"; return 1; }
    xdotool key alt+c
    poll is_active "Plan: Seyan'Du (cancelled)" || fail "$what: Cancel did not end it ('$(active_name)')"
    # Back to one target, Hitpoints, its value with the focus, for the case
    # that follows.
    xdotool key alt+l
    sleep 0.3
    local k
    for k in 1 2 3 4; do
        xdotool key alt+r
        sleep 0.3
    done
    xdotool key alt+d
    sleep 0.3
    # The new row's name has the focus; Tab reaches its value.
    xdotool key --delay 100 Tab
}

run_planner_cases() {
    local class tag
    for class in Warrior Mage "Seyan'Du"; do
        what="planning on the $class sheet"
        tag=${TAG[$class]}
        open_sheet "$class" || continue
        menu_item "$class" 1 || continue
        poll has_visible "$class: Hitpoints" || { fail "$what: the menu did not explain the row"; continue; }
        menu_item "$class" 3 || continue
        poll is_active "Plan: $class" || { fail "$what: the menu did not open the plan window"; continue; }
        [ "$class" = "Seyan'Du" ] && long_plan
        what="planning on the $class sheet"
        # The first target's value has the focus; its name is Hitpoints.
        # Enter there plans.
        xdotool type --delay 20 60
        xdotool key Return
        poll is_active "Plan: $class (proven optimal)" || { fail "$what: the plan did not end ('$(active_name)')"; continue; }
        xdotool key alt+a
        timeout 5 xdotool windowactivate "$sheet" 2>/dev/null
        poll is_active "$class" || { fail "$what: the sheet cannot be activated"; continue; }
        click_at "$sheet" ${MODEL_AT[$class]}
        xdotool key ctrl+a
        xdotool type --delay 20 "planned-$tag.txt"
        click_at "$sheet" ${SAVE_AT[$class]}
        answer "Confirm Save" Return || continue
        poll is_active "$class" || { fail "$what: the sheet is not active after saving"; continue; }
        (cd "$scratch" && "$cli" plan "$tag" --reach Hitpoints=60 --save "expected-$tag.txt" >/dev/null) ||
            { fail "$what: quorvel-cli plan failed"; continue; }
        cmp -s "$scratch/planned-$tag.txt" "$scratch/expected-$tag.txt" ||
            fail "$what: the sheet's Save after Apply differs from quorvel-cli plan --save"
    done
}

scale=1
if [ -n "$dialogs" ]; then
    if start_program 1; then
        run_dialog_cases
        stop_program
    fi
    if [ -n "$cli" ] && start_program 1; then
        run_planner_cases
        stop_program
    fi
    # The display named by the argument alone is the one that opens.
    (cd "$scratch" && exec env -u DISPLAY "$program" -display "$DISPLAY" >>"$scratch/quorvel.log" 2>&1) &
    program_pid=$!
    pids+=("$program_pid")
    poll has_visible "Quorvel by Tobrek" || fail "started with -display and no DISPLAY, the main window did not appear"
    stop_program
fi
# The main window's frame on screen at the area's top-left.
menu_placed() {
    local frame fx fy fw fh bar
    frame=$(frame_of "$menu") || return 1
    read -r fx fy fw fh bar <<<"$frame"
    menu_frame="$fx $fy $fw $fh"
    placed="frame $fw x $fh at $fx,$fy; area at $area_x,$area_y"
    [ "$fx" -eq "$area_x" ] && [ "$fy" -eq "$area_y" ]
}

# Where the centred sheet leaves room for the main window on its left or above
# it, the two do not overlap and the class button reaches the main window: it
# hides the sheet and shows it again.
check_menu_beside() {
    local mx my mw mh fx fy fw fh bar
    read -r mx my mw mh <<<"$menu_frame"
    read -r fx fy fw fh bar <<<"$(frame_of "$sheet")"
    [ $((fx - area_x)) -ge "$mw" ] || [ $((fy - area_y)) -ge "$mh" ] || return 0
    if [ "$fx" -lt $((mx + mw)) ] && [ "$mx" -lt $((fx + fw)) ] && [ "$fy" -lt $((my + mh)) ] &&
        [ "$my" -lt $((fy + fh)) ]; then
        fail "$1 at scale $scale: the sheet ($fx,$fy) covers the main window ($mx,$my), with room beside it"
    fi
    click_at "$menu" "${BUTTON_X[$1]}" 36
    poll has_none_visible "$1" || { fail "$1 at scale $scale: the sheet hides the main window's button"; return; }
    click_at "$menu" "${BUTTON_X[$1]}" 36
    poll has_visible "$1" || fail "$1 at scale $scale: the sheet did not come back"
    sheet=$(visible_window "$1")
}

for scale in ${SCALES[$screen]}; do
    start_program "$scale" || continue
    placed=
    menu_frame=
    poll menu_placed || fail "the main window at scale $scale: $placed"
    for class in Warrior Mage "Seyan'Du"; do
        open_sheet "$class" || continue
        placed=
        poll placed_right || fail "$class at scale $scale: $placed"
        [ -n "$menu_frame" ] && check_menu_beside "$class"
    done
    stop_program
done

if grep -q -E 'Sanitizer|runtime error' "$scratch/quorvel.log" 2>/dev/null; then
    fail "the program reported a sanitizer error"
fi
if [ $failures -eq 0 ]; then
    echo "passed on $screen"
else
    echo "$failures failure(s) on $screen; the program's output:"
    tail -n 40 "$scratch/quorvel.log" 2>/dev/null
fi
[ $failures -eq 0 ]
