#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60) from its seeds and fails on
# the first finding; the input that broke it is left in art/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${QUORVEL_FUZZ_BUILD:-build-fuzz}
mkdir -p art
for target in fuzz_charfile fuzz_code fuzz_conversions fuzz_script fuzz_check fuzz_explain fuzz_args; do
  found=$(mktemp -d)
  echo "== $target, ${seconds}s"
  # -timeout: an input that takes seconds is a finding too.
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$PWD/art/$target-" "$found" "fuzz/corpus/$target"
  rm -rf "$found"
done
