#!/usr/bin/env bash
# Builds the Debian packages (g++, Release, installed under /usr) with CPack,
# unpacks them into a scratch root with dpkg -x, builds the start-up example
# against the unpacked development package and runs it, runs `rvres
# --version` and `rvres demo` from the unpacked tool, and runs lintian on the
# packages, which fails on any error. Needs dpkg-dev, lintian and help2man
# (scripts/install-deps.sh). The packages stay in build/packages/debs.
#
# The packages are unpacked, not installed: that needs no root and leaves the
# machine's /usr alone, where other builds would find the headers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/packages
debs="${build}/debs"

echo "==> building the packages"
cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_INSTALL_PREFIX=/usr -DRVRESOURCE_WERROR=ON -DRVRESOURCE_BUILD_TESTS=OFF \
  -DRVRESOURCE_BUILD_TOOLS=ON >/dev/null
cmake --build "${build}"
rm -rf "${debs}"
cpack --config "${build}/CPackConfig.cmake" -B "${debs}" >/dev/null
rm -rf "${debs}/_CPack_Packages"
packages=("${debs}"/*.deb)
for package in "${packages[@]}"; do
  echo "--- $(basename "${package}")"
  dpkg-deb --field "${package}" Package Version Depends
done

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
root="${work}/root"
for package in "${packages[@]}"; do
  dpkg -x "${package}" "${root}"
done
libdir="$(find "${root}/usr/lib" -name 'librvResource.so.*.*' -printf '%h\n' | head -n 1)"
man="${root}/usr/share/man/man1/rvres.1.gz"
[ -s "${man}" ] || { echo "the rvres package has no manual page" >&2; exit 1; }

echo "==> the start-up example against the unpacked librvresource-dev"
cmake -S examples -B "${work}/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS=-Werror \
  -DCMAKE_PREFIX_PATH="${root}/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF >/dev/null
found="$(sed -n 's/^rvResource_DIR:PATH=//p' "${work}/examples/CMakeCache.txt")"
case "${found}" in
  "${root}"/*) ;;
  *) echo "rvResource was found in ${found}, not in the unpacked packages" >&2; exit 1 ;;
esac
cmake --build "${work}/examples" --target start_and_translate
# The unpacked libraries are not where the loader looks.
mkdir "${work}/plant1"
LD_LIBRARY_PATH="${libdir}" "${work}/examples/start_and_translate" "${work}/plant1"

echo "==> rvres from the unpacked package"
LD_LIBRARY_PATH="${libdir}" "${root}/usr/bin/rvres" --version
LD_LIBRARY_PATH="${libdir}" "${root}/usr/bin/rvres" demo "${work}/demo" >/dev/null
LD_LIBRARY_PATH="${libdir}" "${root}/usr/bin/rvres" check "${work}/demo"

echo "==> lintian"
lintian --fail-on error "${packages[@]}"
echo "packages: ${packages[*]}"
