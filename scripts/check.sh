#!/usr/bin/env bash
# Configures, builds and runs every test: with g++, again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and again with clang++.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in default asan clang; do
  echo "==> ${preset}"
  cmake --workflow --preset "${preset}"
done
