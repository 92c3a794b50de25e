#!/usr/bin/env bash
# Configures, builds and runs every test: with g++, again under
# AddressSanitizer + UndefinedBehaviorSanitizer, again with clang++, and again
# with clang++ under ThreadSanitizer (catalogue saves write on a second thread).
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in default asan clang tsan; do
  echo "==> ${preset}"
  cmake --workflow --preset "${preset}"
done
