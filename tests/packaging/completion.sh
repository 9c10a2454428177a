#!/bin/bash
# Runs the bash completion of quorvel-cli as bash would on TAB and checks what
# it offers. Usage: completion.sh COMPLETION_FILE QUORVEL_CLI
set -u
source "$1"
cli=$2
status=0

# expect "words of the line, the last one being completed" "words offered (sorted)"
expect() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$cli
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quorvel_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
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
exit $status
