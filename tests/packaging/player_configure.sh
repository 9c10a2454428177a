#!/bin/bash
# Configures a fresh tree as ./run.sh does and checks that the player's
# packages are all it takes: the suite's and the benchmarks' packages are not
# looked for, every package and file the project itself looks for belongs to
# one of the player's packages or what they depend on, and the programs
# ./run.sh builds are targets. Usage: player_configure.sh SOURCE_DIR SCRATCH_DIR
set -u
src=$1
out=$2
for tool in dpkg-query apt-cache; do
    command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$src/scripts/setup.sh"

rm -rf "$out"
mkdir -p "$out"
# A REQUIRED find_package of a disabled package fails the configure; Qt's Test
# component is a package of its own inside Qt's.
if ! cmake -S "$src" -B "$out/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${QUORVEL_PLAYER_OPTIONS[@]}" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_rapidcheck=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    >"$out/configure.log" 2>&1; then
    cat "$out/configure.log"
    echo "FAIL: the player's configure needs more than the player's packages"
    exit 1
fi
status=0

# The player's packages and all they depend on, as apt would install them, and
# the essential ones every Debian system has.
{
    apt-cache depends --recurse --important "${QUORVEL_PLAYER_PACKAGES[@]}" 2>/dev/null | grep -v '^ ' | tr -d '<>'
    dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
} | sort -u >"$out/allowed.txt"
for pkg in "${QUORVEL_PLAYER_PACKAGES[@]}"; do
    grep -qxF "$pkg" "$out/allowed.txt" || { echo "FAIL: apt does not know $pkg"; status=1; }
done

# What the project looks for: the packages of its find_package calls (NAME_DIR)
# and its own find_path, find_library and find_program results (QUORVEL_*).
# What Qt and CMake's modules look for on their own behalf (OPENGL_INCLUDE_DIR)
# is theirs to require.
awk -F: '$2 ~ /^(PATH|FILEPATH)=\// && ($1 ~ /^QUORVEL_/ || ($1 ~ /_DIR$/ && $1 !~ /_INCLUDE_DIR$/))' \
    "$out/build/CMakeCache.txt" >"$out/found.txt"
[ -s "$out/found.txt" ] || { echo "FAIL: the configure found nothing to check"; status=1; }
while IFS= read -r entry; do
    path=${entry#*=}
    # "pkg-a:amd64, pkg-b: /path", one line a path; the architecture goes.
    # dpkg knows the files of /bin and /lib under those names, not under /usr.
    owners=$(dpkg-query -S "$path" "${path#/usr}" 2>/dev/null | grep -v '^diversion' | sed 's|: /.*||' |
        tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u)
    if ! printf '%s\n' "$owners" | grep -qxFf "$out/allowed.txt"; then
        echo "FAIL: ${entry%%:*} is $path, of ${owners:-no package}, which the player's packages do not bring"
        status=1
    fi
done <"$out/found.txt"

cmake --build "$out/build" --target help >"$out/targets.txt" 2>&1
for target in "${QUORVEL_PLAYER_TARGETS[@]}"; do
    grep -qE "^\.\.\. $target( |\$)" "$out/targets.txt" ||
        { echo "FAIL: $target is not a target of the player's configure"; status=1; }
done
exit $status
