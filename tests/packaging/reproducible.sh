#!/bin/sh
# Packs one build twice, with SOURCE_DATE_EPOCH unset, and checks that the two
# .deb files are the same bytes and that every member of them and every file in
# them carries the time of the last commit, not that of the packing. Then
# builds and packs the last commit from two clones, at paths of different
# lengths and with their files dated a year apart, and checks that the two
# packages are the same bytes: what is packed of one commit does not depend
# on where or when it was checked out and built.
# Usage: reproducible.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR BUILD_TYPE
set -eu
src=$1
build=$2
out=$3
type=${4:-RelWithDebInfo}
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

if ! commit=$(git -C "$src" rev-parse --verify HEAD 2>/dev/null); then
    echo "SKIP: $src is not a git work tree, so there is no commit to clone"
    [ $status -eq 0 ] && exit 77
    exit $status
fi
n=0
for place in a/quorvel "second clone/src/of/quorvel"; do
    n=$((n + 1))
    tree=$out/clones/$place
    git clone --quiet --no-checkout "$src" "$tree"
    git -C "$tree" -c advice.detachedHead=false checkout --quiet "$commit"
    # As if checked out at another time: rcc, for one, would record it.
    find "$tree" -path "$tree/.git" -prune -o -exec touch -h -d "$((2019 + n))-06-0$n 0$n:00" {} +
    log=$out/clone-$n.log
    {
        env -u SOURCE_DATE_EPOCH cmake -S "$tree" -B "$tree-build" -DCMAKE_BUILD_TYPE="$type" \
            -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_DATA=ON &&
            env -u SOURCE_DATE_EPOCH cmake --build "$tree-build" --parallel "$(nproc)" &&
            env -u SOURCE_DATE_EPOCH cpack --config "$tree-build/CPackConfig.cmake" -B "$out/clone-$n"
    } >"$log" 2>&1 || {
        tail -n 40 "$log"
        echo "FAIL: the clone at $tree does not build and pack"
        exit 1
    }
done
one=$(ls "$out"/clone-1/quorvel_*.deb)
two=$(ls "$out"/clone-2/quorvel_*.deb)
if ! cmp "$one" "$two"; then
    echo "FAIL: two clones of $commit give different packages; the files that differ:"
    for n in 1 2; do dpkg-deb --raw-extract "$(ls "$out"/clone-$n/quorvel_*.deb)" "$out/unpacked-$n"; done
    diff -rq "$out/unpacked-1" "$out/unpacked-2" || true
    status=1
fi
# Two builds take half a gigabyte; they stay only to be looked into.
[ $status -eq 0 ] && rm -rf "$out/clones"
exit $status
