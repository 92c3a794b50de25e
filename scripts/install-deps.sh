#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Run as root; otherwise it prints the apt command to run.
set -euo pipefail
# libclang-rt-14-dev: clang's sanitizer and libFuzzer runtimes (scripts/fuzz.sh).
# libcli11-dev, nlohmann-json3-dev, libgettextpo-dev: rvres; gettext: msgfmt,
# which its tests run on the PO files rvres writes.
# clang-tidy-14, clang-format-14, cppcheck: scripts/lint.sh.
# libbenchmark-dev: scripts/bench.sh.
# doxygen: scripts/docs.sh.
# help2man: the manual page of rvres; dpkg-dev (dpkg-shlibdeps) and lintian:
# the Debian packages (scripts/check-packages.sh).
# libcpp-httplib-dev: rvres serve; chromium, chromium-driver, python3-selenium: its browser tests.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev pkg-config
  libcli11-dev nlohmann-json3-dev libgettextpo-dev gettext
  clang-tidy-14 clang-format-14 cppcheck
  libbenchmark-dev
  doxygen help2man dpkg-dev lintian
  libcpp-httplib-dev chromium chromium-driver python3-selenium)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "${package}" >/dev/null 2>&1 || missing+=("${package}")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
