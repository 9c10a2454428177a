#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quorvel_install_packages "${QUORVEL_PACKAGES[@]}"
# The locale test needs a locale with a decimal comma.
quorvel_install_locale
# Warnings are errors here, as in ./run.sh: the code is kept free of them.
quorvel_configure build "${QUORVEL_SUITE_OPTIONS[@]}"
quorvel_build build
# Window tests draw on Qt's offscreen platform, so no display is needed.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
