#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt (tools/packages-saver.txt with --saver)
# that are missing, adding the foreign architecture a NAME:ARCH entry needs; quiet when all are
# there.
# Another installer may hold the package locks: the dpkg lock is waited for (up to ten minutes),
# and the locks apt-get does not wait for (the package lists, the download cache) are tried again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list="$here/packages.txt"
[ "${1:-}" = --saver ] && list="$here/packages-saver.txt"
mapfile -t wanted < <(grep -v '^\s*#' "$list" | sed '/^\s*$/d')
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
# apt-get with its output kept quiet; tried again while another apt-get holds the package lists'
# or the download cache's lock (which DPkg::Lock::Timeout does not cover), for up to ten minutes.
apt_quietly() { # ARGS...
  local errors
  for _ in $(seq 60); do
    if errors=$("${apt[@]}" "$@" 2>&1 >/dev/null); then return 0; fi
    grep -q 'Could not get lock' <<<"$errors" || break
    sleep 10
  done
  echo "$errors" >&2
  return 1
}
# A package of another architecture (wine32:i386) needs that architecture known to dpkg first.
for p in "${missing[@]}"; do
  [[ "$p" == *:* ]] || continue
  arch=${p##*:}
  dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
done
apt_quietly update
apt_quietly install -y --no-install-recommends "${missing[@]}"
