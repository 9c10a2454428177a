#!/bin/sh
# Builds the .deb into a scratch folder and checks it as a distribution would:
# lintian shows no error or warning, the manual pages, the completion and
# every icon size are in it, apt can install it, and the unpacked tree passes
# appstreamcli. Usage: lintian.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
out=$2
if ! command -v lintian >/dev/null 2>&1; then
    echo "SKIP: lintian is not installed (apt-get install lintian)"
    exit 77
fi

# cpack must leave the manifest of cmake --install alone (see the README).
manifest=$build/install_manifest.txt
before=$(cat "$manifest" 2>/dev/null || echo none)

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    exit 1
}
if [ "$(cat "$manifest" 2>/dev/null || echo none)" != "$before" ]; then
    echo "FAIL: cpack rewrote $manifest"
    exit 1
fi

deb=$(ls "$out"/quorvel_*.deb)
status=0
lintian --info "$deb" 2>/dev/null >"$out/lintian.txt" || true
cat "$out/lintian.txt"
if grep -q '^[EW]: ' "$out/lintian.txt"; then
    echo "FAIL: lintian reports errors or warnings"
    status=1
fi

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/contents.txt"
for f in /usr/bin/quorvel /usr/bin/quorvel-cli \
    /usr/share/man/man1/quorvel.1.gz /usr/share/man/man1/quorvel-cli.1.gz \
    /usr/share/doc/quorvel/copyright /usr/share/doc/quorvel/changelog.gz \
    /usr/share/bash-completion/completions/quorvel-cli \
    /usr/share/applications/org.quorvel.quorvel.desktop \
    /usr/share/metainfo/org.quorvel.quorvel.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.quorvel.quorvel.svg; do
    grep -qx "$f" "$out/contents.txt" || { echo "FAIL: $f is not in the package"; status=1; }
done
for size in 16 22 24 32 48 64 128 256; do
    f=/usr/share/icons/hicolor/${size}x$size/apps/org.quorvel.quorvel.png
    grep -qx "$f" "$out/contents.txt" || { echo "FAIL: $f is not in the package"; status=1; }
done

# The windows program links Qt Charts: the package depends on it, and apt can
# install the package with what it depends on.
dpkg-deb --field "$deb" Depends | grep -q 'libqt6charts6' ||
    { echo "FAIL: the package does not depend on libqt6charts6"; status=1; }
if command -v apt-get >/dev/null 2>&1; then
    apt-get install --simulate --quiet --quiet "$deb" >"$out/install.txt" 2>&1 ||
        { cat "$out/install.txt"; echo "FAIL: apt cannot install the package"; status=1; }
fi

# Unpacked, the metainfo finds its desktop entry and icons as a software centre would.
if command -v appstreamcli >/dev/null 2>&1; then
    dpkg-deb --extract "$deb" "$out/root"
    appstreamcli validate-tree --pedantic "$out/root" || status=1
fi
exit $status
