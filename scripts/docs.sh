#!/usr/bin/env bash
# Builds the API reference (Doxygen over the public headers and the pages in
# docs/) into build/docs/docs/html. Fails on any Doxygen warning, an
# undocumented public member included.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v doxygen >/dev/null 2>&1; then
  echo "doxygen is missing; run scripts/install-deps.sh (as root)" >&2
  exit 1
fi
cmake -S . -B build/docs -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DRVRESOURCE_BUILD_DOCS=ON -DRVRESOURCE_BUILD_TESTS=OFF -DRVRESOURCE_BUILD_TOOLS=OFF
cmake --build build/docs --target docs -j2
echo "API reference: build/docs/docs/html/index.html"
