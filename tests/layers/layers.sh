#!/usr/bin/env bash
# The shape of src/: each folder includes only folders below it in the order
# below, the command line and the windows stand side by side on answers/ and
# never on each other, one file of the windows starts threads, and no source
# file grows past 600 lines. With the programs given, it also reads what they
# were linked with: the windows hold nothing of the command line, and the
# command line no Qt.
# Usage: layers.sh SRC [QUORVEL QUORVEL_CLI]
set -u
src=$1
quorvel=${2:-}
cli=${3:-}

# Lowest first. cli and the ui folders are siblings: neither may include the other.
order=(sheet experience derived recalc commands files explain plan route answers cli
       ui/common ui/planner ui/sheets ui)
rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
faults=0
fault() { echo "$*"; faults=$((faults + 1)); }

while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  folder=$(dirname "$rel")
  from=$(rank "$folder")
  [ "$from" -ge 0 ] || { fault "$rel: its folder $folder has no place in the order"; continue; }
  lines=$(wc -l < "$file")
  [ "$lines" -le 600 ] || fault "$rel: $lines lines, more than 600"
  while IFS= read -r inc; do
    to_folder=$(dirname "$inc")
    [ "$to_folder" = "$folder" ] && continue
    to=$(rank "$to_folder")
    if [ "$to" -lt 0 ]; then
      fault "$rel includes $inc, of no folder in the order"
    elif [ "$to" -gt "$from" ]; then
      fault "$rel includes $inc: $folder stands below $to_folder"
    elif [ "$to_folder" = cli ] && [[ $folder == ui* ]]; then
      fault "$rel includes $inc: the windows stand beside the command line, not on it"
    fi
  done < <(sed -n -E 's/^#include "([a-z_]+(\/[a-z_]+)?\/[a-z_0-9]+\.h)".*/\1/p' "$file")
  if [[ $folder == ui* ]] && [ "$rel" != ui/common/worker.cpp ] &&
     grep -q -E 'QThread::create|std::thread|std::async|QtConcurrent' "$file"; then
    fault "$rel starts a thread: the windows' one worker is ui/common/worker"
  fi
done < <(find "$src" -name '*.cpp' -print0 -o -name '*.h' -print0)

if [ -n "$quorvel" ]; then
  if ! command -v nm >/dev/null; then
    echo "SKIP: nm is not installed"; exit 77
  fi
  n=$(nm -C "$quorvel" | grep -c 'quorvel::cli::')
  [ "$n" -eq 0 ] || fault "quorvel holds $n symbols of quorvel::cli"
  if ldd "$cli" | grep -q -i 'libQt'; then fault "quorvel-cli links Qt: $(ldd "$cli" | grep -i -o 'libQt[^ ]*' | tr '\n' ' ')"; fi
fi

[ "$faults" -eq 0 ] && echo "the layers hold"
[ "$faults" -eq 0 ]
