#!/usr/bin/env bash
# Installs what is missing, builds, and starts the planner.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quorvel_install_packages
quorvel_build build
echo "The windows come in a later version; here is a fresh sheet of each class, from the driver:"
for cls in warr mage seyan; do
  printf 'new %s\ndump\n' "$cls" | build/src/cli/quorvel-cli script
done
