#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Run as root; otherwise it prints the apt command to run.
set -euo pipefail
packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev pkg-config)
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
