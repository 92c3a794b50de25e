#!/usr/bin/env bash
# Builds rvres and runs its demo: a sample project with three languages,
# texts, images, files and a Genius group, then a check of it.
# Usage: scripts/demo.sh [FOLDER]   (default: build/demo-project, made afresh)
# Installs missing Debian packages first when run as root; otherwise it
# prints the apt-get command to run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target rvres
rvres=build/default/tools/rvres/rvres
if [ $# -eq 0 ]; then
  project=build/demo-project
  rm -rf "${project}"
else
  project=$1  # rvres demo refuses a folder that is not empty
fi
"${rvres}" demo "${project}"
echo
echo "==> ${rvres} check ${project}"
"${rvres}" check "${project}"
