#!/usr/bin/env bash
# Builds the benchmarks (g++, Release -O2, the "bench" preset), runs them and
# prints every figure with its reference, ratio, goal and PASS/FAIL.
# Needs Google Benchmark (libbenchmark-dev) and msgfmt (gettext). Arguments
# go to the benchmark program, e.g. --benchmark_filter=Translate.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target rvbench
results=build/bench/bench-results.json
# Repetitions of the benchmarks run interleaved in random order, so that a
# figure and its reference see the same machine load on a shared host.
build/bench/bench/rvbench --benchmark_enable_random_interleaving=true \
  --benchmark_out="${results}" --benchmark_out_format=json "$@"
python3 bench/report.py "${results}"
