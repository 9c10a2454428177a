#!/bin/sh
# A package that depends on nothing cannot be made by mistake: with
# dpkg-shlibdeps or file missing cpack fails, names what to install and leaves
# no .deb; the check after packing removes a .deb without Depends and fails.
# Usage: depends.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -u
src=$1
build=$2
out=$3
export LC_ALL=C
rm -rf "$out"
mkdir -p "$out"
status=0

# A tool is missing for cpack as for find_program: a file there that may not
# be run is no tool. Bound over it in a mount namespace of our own, nothing
# else on the system changes.
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "SKIP: needs root and mount namespaces to hide a tool from cpack"
    exit 77
fi
: >"$out/not-a-tool"
chmod 644 "$out/not-a-tool"
for tool in dpkg-shlibdeps file; do
    path=$(command -v $tool) || { echo "SKIP: $tool is not installed"; exit 77; }
    log=$out/without-$tool.log
    if unshare -m sh -c 'mount --bind "$1" "$2" && exec cpack --config "$3/CPackConfig.cmake" -B "$4"' sh \
        "$out/not-a-tool" "$path" "$build" "$out/without-$tool" >"$log" 2>&1; then
        cat "$log"
        echo "FAIL: cpack made a package without $tool"
        status=1
    fi
    grep -q "$tool is not installed" "$log" && grep -q "apt-get install dpkg-dev file" "$log" ||
        { cat "$log"; echo "FAIL: without $tool cpack does not say what to install"; status=1; }
    if [ -n "$(find "$out/without-$tool" -name '*.deb' 2>/dev/null)" ]; then
        echo "FAIL: without $tool a .deb is left behind"
        status=1
    fi
done

# The check after packing, on two small packages: one that depends on
# something stays, one that depends on nothing is removed and fails.
for kind in with without; do
    root=$out/$kind
    mkdir -p "$root/DEBIAN"
    {
        echo "Package: quorvel-$kind"
        echo "Version: 1.0"
        echo "Architecture: all"
        echo "Maintainer: Nobody <nobody@quorvel.invalid>"
        [ $kind = with ] && echo "Depends: libc6"
        echo "Description: a package to check"
    } >"$root/DEBIAN/control"
    dpkg-deb --root-owner-group --build "$root" "$out/$kind.deb" >/dev/null || exit 1
    cmake -DCPACK_PACKAGE_FILES="$out/$kind.deb" -P "$src/packaging/deb-depends.cmake" >"$out/$kind.log" 2>&1
    rc=$?
    if [ $kind = with ] && { [ $rc -ne 0 ] || [ ! -f "$out/$kind.deb" ]; }; then
        cat "$out/$kind.log"
        echo "FAIL: the check refused a package with Depends"
        status=1
    fi
    if [ $kind = without ] && { [ $rc -eq 0 ] || [ -f "$out/$kind.deb" ]; }; then
        cat "$out/$kind.log"
        echo "FAIL: the check let a package without Depends through"
        status=1
    fi
done
exit $status
