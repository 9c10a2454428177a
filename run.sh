#!/usr/bin/env bash
# Installs what building and running the planner needs, builds its two
# programs, and starts it. ./test.sh, run later, builds the rest beside them.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quorvel_install_packages "${QUORVEL_PLAYER_PACKAGES[@]}"
# A build/ of the suite already holds the programs; it stays as it is.
[ -f build/CMakeCache.txt ] || quorvel_configure build "${QUORVEL_PLAYER_OPTIONS[@]}"
quorvel_build build "${QUORVEL_PLAYER_TARGETS[@]}"
exec build/src/ui/quorvel
