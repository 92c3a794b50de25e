#!/usr/bin/env bash
# Checks that includes point downwards only. Each source folder sits on a
# floor; a file may include the public headers (rvResource/...) and the
# internal headers of its own floor and the floors below it, never above.
# Prints every include that points up, and every file below the application
# that names the concrete application, and exits 1 when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A floor=(
  [platform]=0
  [core]=1 [fileops]=1
  [catalogue]=2
  [language]=3 [strings]=3 [images]=3 [resourcefiles]=3
  [application]=4
  [tools]=5 [fuzz]=5 [bench]=5 [tests]=5
)

status=0
for folder in "${!floor[@]}"; do
  [[ -d "${folder}" ]] || { echo "missing folder: ${folder}"; status=1; continue; }
  own=${floor[${folder}]}
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${text}")
    [[ -n "${floor[${target}]+set}" ]] || continue
    if (( floor[${target}] > own )); then
      echo "${file}:${line}: ${folder} (floor ${own}) includes ${target} (floor ${floor[${target}]})"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "${folder}" \
             --include='*.h' --include='*.cpp' || true)
done
# The concrete application is the application floor's own: what lies below
# reaches it through the interface it is handed.
while IFS= read -r hit; do
  echo "${hit}: names the concrete application below its floor"
  status=1
done < <(grep -rnE 'CrvResourceApplication|rvResource/ResourceApplication\.h' \
           platform core fileops catalogue language strings images resourcefiles \
           --include='*.h' --include='*.cpp' | cut -d: -f1,2 || true)
exit "${status}"
