#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one, all at the
# same time, for a bounded time starting from its seed corpus in
# fuzz/corpus/<target>/. Any crash, leak, sanitizer report, timeout or
# round-trip failure fails the run; the inputs that caused one are kept in
# build/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS-PER-TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings="build/fuzz/findings"
mkdir -p "${findings}"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
# Every run saves catalogue files, and each save flushes to the disk: on a
# memory file system that costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

declare -A pids
for seeds in fuzz/corpus/*/; do
  name="$(basename "${seeds}")"
  # The committed seeds stay as they are; the run grows a copy.
  mkdir -p "${work}/${name}"
  cp "${seeds}"* "${work}/${name}/"
  "build/fuzz/fuzz/fuzz_${name}" "${work}/${name}" \
    -max_total_time="${seconds}" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="${findings}/${name}-" \
    >"${work}/${name}.log" 2>&1 &
  pids["${name}"]=$!
done

failed=0
for name in "${!pids[@]}"; do
  if wait "${pids[${name}]}"; then
    printf '%-20s %8s execs/s %6s inputs in the corpus\n' "${name}" \
      "$(grep -Eo 'stat::average_exec_per_sec: *[0-9]+' "${work}/${name}.log" | grep -Eo '[0-9]+$' || true)" \
      "$(find "${work}/${name}" -type f | wc -l)"
  else
    failed=1
    echo "==> ${name}: finding (inputs in ${findings}/)" >&2
    tail -n 60 "${work}/${name}.log" >&2
  fi
done
exit "${failed}"
