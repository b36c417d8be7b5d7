#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt that are missing; quiet when all are there.
# Another installer may hold the package locks: the dpkg lock is waited for (up to ten minutes),
# and the package lists' lock, which apt-get update does not wait for, is tried again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt=($sudo apt-get -o DPkg::Lock::Timeout=600 -qq)
for attempt in $(seq 30); do
  if errors=$("${apt[@]}" update 2>&1 >/dev/null); then break; fi
  [ "$attempt" -eq 30 ] && { echo "$errors" >&2; exit 1; }
  sleep 10
done
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
