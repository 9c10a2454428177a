#!/usr/bin/env bash
# Builds and runs the benchmarks (medians of repeated runs). Not part of the
# test suite: speed is measured here, never asserted in a test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quorvel_install_packages "${QUORVEL_PACKAGES[@]}"
quorvel_configure build "${QUORVEL_SUITE_OPTIONS[@]}"
quorvel_build build bench_engine bench_plan bench_ui bench_route
export QT_QPA_PLATFORM=offscreen
args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@")
build/bench/bench_engine "${args[@]}"
build/bench/bench_plan "${args[@]}"
build/bench/bench_ui "${args[@]}"
build/bench/bench_route "${args[@]}"
# A few hundred questions, some ten minutes a run: once, unless asked for more.
build/bench/bench_questions "$@"
