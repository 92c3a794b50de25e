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
build/bench/bench/rvbench --benchmark_out="${results}" --benchmark_out_format=json "$@"
python3 bench/report.py "${results}"
