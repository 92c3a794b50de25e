#!/usr/bin/env bash
# Builds the benchmarks (g++, Release -O2, the "bench" preset), runs them and
# prints every figure with its reference, spread, ratio, goal and PASS/FAIL.
# Needs Google Benchmark (libbenchmark-dev) and msgfmt/msgcat (gettext).
#
#   scripts/bench.sh            the full run: 1k to 1M, 15 repetitions
#   scripts/bench.sh --quick    up to 100k, 7 repetitions (a few minutes)
#
# RVBENCH_REPETITIONS=N sets the repetitions; other arguments go to the
# benchmark program, e.g. --benchmark_filter=Translate.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--quick" ]]; then
  export RVBENCH_QUICK=1
  shift
fi
python3 bench/report_test.py 2>/dev/null || { python3 bench/report_test.py; exit 1; }
cmake --preset bench >/dev/null
cmake --build --preset bench --target rvbench rvres
results=build/bench/bench-results.json
start=${SECONDS}
# Repetitions of the benchmarks run interleaved in random order, so that a
# figure and its reference see the same machine load on a shared host.
build/bench/bench/rvbench --benchmark_enable_random_interleaving=true \
  --benchmark_out="${results}" --benchmark_out_format=json "$@" >/dev/null
echo "benchmarks ran for $((SECONDS - start)) s"
python3 bench/report.py "${results}"
