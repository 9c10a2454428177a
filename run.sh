#!/usr/bin/env bash
# Installs what is missing, builds, and starts the planner.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quorvel_install_packages
quorvel_build build
exec build/src/ui/quorvel
