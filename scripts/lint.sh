#!/usr/bin/env bash
# Static analysis: clang-tidy (checks in .clang-tidy) and cppcheck over the
# library, the host libraries and the tools, and a clang-format check of
# every C++ file. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/lint
cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DRVRESOURCE_BUILD_TESTS=OFF >/dev/null
subsystems='core fileops catalogue application language strings images resourcefiles platform host tools'
sources="(${subsystems// /|})/"

echo "==> clang-tidy"
# Every finding is an error (WarningsAsErrors), and a run that fails without
# one (a crash, a bad option, a file it could not parse) fails the lint too.
status=0
run-clang-tidy-14 -p "${build}" -quiet "$(pwd)/${sources}" >"${build}/clang-tidy.log" 2>&1 ||
  status=$?
if [ "${status}" -ne 0 ] || grep -qE "(warning|error):" "${build}/clang-tidy.log"; then
  grep -E "(warning|error):" "${build}/clang-tidy.log" || tail -n 20 "${build}/clang-tidy.log"
  echo "clang-tidy failed with status ${status} (log: ${build}/clang-tidy.log)" >&2
  exit 1
fi

echo "==> cppcheck"
cppcheck --enable=warning,performance,portability --inline-suppr --error-exitcode=1 -q \
  --std=c++20 --language=c++ -I include -I . --suppress=missingIncludeSystem \
  ${subsystems}  # split into folders on purpose

echo "==> clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run --Werror
