#!/bin/sh
# Packs one build twice, with SOURCE_DATE_EPOCH unset, and checks that the two
# .deb files are the same bytes and that every member of them and every file in
# them carries the time of the last commit, not that of the packing.
# Usage: reproducible.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -eu
src=$1
build=$2
out=$3
export LC_ALL=C TZ=UTC

rm -rf "$out"
for n in 1 2; do
    mkdir -p "$out/$n"
    env -u SOURCE_DATE_EPOCH cpack --config "$build/CPackConfig.cmake" -B "$out/$n" >"$out/$n/cpack.log" 2>&1 || {
        cat "$out/$n/cpack.log"
        exit 1
    }
done
status=0
one=$(ls "$out"/1/quorvel_*.deb)
two=$(ls "$out"/2/quorvel_*.deb)
cmp "$one" "$two" || { echo "FAIL: two packings of one build differ"; status=1; }

if ! epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null); then
    epoch=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Timestamp)
fi
ar tv "$one" | awk '{ print $4, $5, $6, $7 }' >"$out/ar-stamps.txt"
want=$(date -d "@$epoch" '+%b %-d %H:%M %Y')
if grep -vxF "$want" "$out/ar-stamps.txt"; then
    echo "FAIL: members of the .deb are not stamped $want"
    status=1
fi
{
    dpkg-deb --ctrl-tarfile "$one" | tar -tv --full-time
    dpkg-deb --fsys-tarfile "$one" | tar -tv --full-time
} | awk '{ print $4, $5, $6 }' >"$out/tar-stamps.txt"
want=$(date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
if grep -v "^$want " "$out/tar-stamps.txt"; then
    echo "FAIL: files in the .deb are not stamped $want"
    status=1
fi
[ -s "$out/tar-stamps.txt" ] || { echo "FAIL: no files in the .deb"; status=1; }
exit $status
