#!/bin/sh
# The project's version is the newest one that every text of the package
# names: the changelog, the AppStream releases, the package file in the README.
# Usage: versions.sh VERSION SOURCE_DIR
set -u
version=$1
src=$2
status=0

# expect WHAT FOUND
expect() {
    if [ "$2" != "$version" ]; then
        echo "FAIL: $1 gives '$2', the project is $version"
        status=1
    fi
}

expect "the changelog's newest entry" "$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)"
expect "the metainfo's first release" \
    "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$src/packaging/org.quorvel.quorvel.metainfo.xml" | head -n 1)"
expect "the package file the README installs" \
    "$(sed -n 's/.*apt-get install \.\/quorvel_\([^_]*\)_.*/\1/p' "$src/README.md" | head -n 1)"
exit $status
