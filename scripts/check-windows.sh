#!/usr/bin/env bash
# The Windows check: cross-builds the library, the substitute host libraries,
# rvres and every test for 64-bit Windows with Debian's mingw-w64 and runs the
# tests under Wine, the installed-package consumer test included; then runs
# `rvres demo` and `rvres check` under Wine on a fresh project.
#
# Installs what it needs with apt-get when run as root (CI); otherwise the
# packages must be there. GoogleTest is built for Windows from Debian's
# sources; CLI11 and nlohmann-json are header-only and taken from Debian's
# packages. Everything goes under build/: windows-deps/ (the Windows builds
# of the dependencies), windows-cross/ (the build) and wine/ (the Wine
# prefix).
#
#   scripts/check-windows.sh            # everything
#   RV_JOBS=8 scripts/check-windows.sh  # parallel jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${RV_JOBS:-4}

packages=(g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build
          libcli11-dev nlohmann-json3-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "check-windows: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

deps=$root/build/windows-deps
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake

# GoogleTest for Windows, from the sources of Debian's googletest package.
if [[ ! -f $deps/lib/cmake/GTest/GTestConfig.cmake ]]; then
  echo "== GoogleTest for Windows"
  cmake -S /usr/src/googletest -B build/windows-googletest -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF -Dgtest_force_shared_crt=ON >/dev/null
  cmake --build build/windows-googletest -j "$jobs" >/dev/null
  cmake --install build/windows-googletest >/dev/null
fi

# The header-only libraries, copied with their package files so that the
# cross build finds them without seeing the build machine's other headers.
for header in CLI nlohmann; do
  mkdir -p "$deps/include"
  rm -rf "${deps:?}/include/$header"
  cp -r "/usr/include/$header" "$deps/include/$header"
done
for config in CLI11 nlohmann_json; do
  mkdir -p "$deps/share/cmake"
  rm -rf "${deps:?}/share/cmake/$config"
  cp -r "/usr/share/cmake/$config" "$deps/share/cmake/$config"
done

# Wine: a prefix of its own, quiet, and the mingw runtime DLLs on its path.
# Wine names Unix files in the locale's character set: UTF-8, so that names
# outside ASCII reach the disk (CI may run without any locale set).
export LC_ALL=C.UTF-8
export WINEPREFIX=$root/build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winpthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="Z:${runtime//\//\\};Z:${winpthread//\//\\}"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "== Wine prefix"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi

# A target that fails to build fails the check, but everything else is still
# built and run, so that one run shows every failure.
status=0
echo "== Cross build"
cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross -j "$jobs" -- -k 0 || status=$?

echo "== Tests under Wine"
# One wineserver for the whole run: started by the first test and left to
# exit when idle, it can go just as the next test connects to it ("wine
# client error ... Connection reset by peer"), failing a test that never ran.
# Started, and its services up, before the tests start in parallel: the
# first of many programs starting at once under a fresh server can fail to
# reach it.
wineserver -p
wine cmd /c exit >/dev/null 2>&1 || true
ctest --preset windows-cross -j "$jobs" || status=$?

# The project's folder name is not ASCII: the command line and every path
# must reach Windows in UTF-16 unchanged.
echo "== rvres demo and rvres check under Wine"
rvres=$root/build/windows-cross/bin/rvres.exe
demo=$root/build/windows-cross/demo-Grüße
rm -rf "$demo"
if [[ -f $rvres ]]; then
  wine "$rvres" demo "Z:${demo//\//\\}" >/dev/null || status=$?
  wine "$rvres" check "Z:${demo//\//\\}" || status=$?
else
  echo "check-windows: rvres.exe was not built" >&2
  status=1
fi

wineserver -k || true
wineserver --wait || true
exit "$status"
