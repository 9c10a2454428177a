#!/bin/bash
# Runs the bash completion of quorvel-cli as bash would on TAB and checks what
# it offers. Usage: completion.sh COMPLETION_FILE QUORVEL_CLI
set -u
source "$1"
cli=$2
status=0

# The files offered are those of a folder of its own.
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch warrior.txt mage.txt

# expect "words of the line, the last one being completed" "words offered (sorted)"
# A "\ " stays in its word, as bash leaves it in COMP_WORDS.
expect() {
    local line=${1//\\ /$'\x01'}
    read -r -a COMP_WORDS <<<"$line"
    COMP_WORDS=("${COMP_WORDS[@]//$'\x01'/\\ }")
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$cli
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quorvel_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' -)
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1' offers '$got', expected '$2'"
        status=1
    fi
}

expect "quorvel-cli sc" "script"
expect "quorvel-cli rep" "report"
expect "quorvel-cli ch" "check"
expect "quorvel-cli report x.txt --f" "--format"
expect "quorvel-cli report x.txt --format " "csv json text"
expect "quorvel-cli next x.txt --sort " "cost row"
expect "quorvel-cli next x.txt --s" "--sort"
expect "quorvel-cli compare a.txt b.txt --ch" "--changed"

# A choice only where it is taken.
expect "quorvel-cli next x.txt --format " "csv json text"
expect "quorvel-cli check x.txt --format " "json text"
expect "quorvel-cli compare a.txt b.txt --format j" "json"
expect "quorvel-cli plan warr --format " "json text"

# plan: a class tag or a file, then names of rows and values.
expect "quorvel-cli plan " "mage mage.txt seyan warr warrior.txt"
expect "quorvel-cli plan w" "warr warrior.txt"
expect "quorvel-cli plan --time-limit 5 s" "seyan"
expect "quorvel-cli plan warr --reach Sw" "Sword="
expect "quorvel-cli plan warr --reach sw" "Sword="
expect "quorvel-cli plan warr --reach we" "weapon="
expect "quorvel-cli plan warr --reach Ha" "Hand\ to\ Hand="
expect "quorvel-cli plan warr --reach Hand\ to\ " "Hand\ to\ Hand="
expect "quorvel-cli plan warr --reach Sword = 1" ""
expect "quorvel-cli plan warr --reach Sword = 90 --maximize sp" "Speed\ Skill speed"
expect "quorvel-cli plan warr --maximize ar" "Armor\ Skill armor"
expect "quorvel-cli plan warr --maximize Prof" ""
expect "quorvel-cli plan warr --budget " ""
expect "quorvel-cli plan warr --save m" "mage.txt"
expect "quorvel-cli plan warr --f" "--force --format --from-start"

# route: a class tag or a file, GOAL a file, names to keep.
expect "quorvel-cli rou" "route"
expect "quorvel-cli route w" "warr warrior.txt"
expect "quorvel-cli route warrior.txt --to m" "mage.txt"
expect "quorvel-cli route warr --keep sw" "Sword"
expect "quorvel-cli route warr --to-plan --reach ar" "Armor\ Skill= armor="
expect "quorvel-cli route warr --format " "json text"
expect "quorvel-cli route warr --every " ""
expect "quorvel-cli route warr --t" "--time-limit --to --to-plan"

# explain: a file, then rows and summary values.
expect "quorvel-cli explain w" "warrior.txt"
expect "quorvel-cli explain warrior.txt Sw" "Sword"
expect "quorvel-cli explain warrior.txt ath" "athlete"
expect "quorvel-cli explain warrior.txt prof" "Profession"
expect "quorvel-cli explain --format json warrior.txt Body" "Body\ Control"
expect "quorvel-cli explain warrior.txt Sword sp" "Speed\ Skill speed"
exit $status
