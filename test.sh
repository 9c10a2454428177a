#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quorvel_install_packages
# The locale test needs a locale with a decimal comma.
quorvel_install_locale
# Warnings are errors here: the code is kept free of them.
quorvel_build build -DQUORVEL_WERROR=ON
# Window tests draw on Qt's offscreen platform, so no display is needed.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
