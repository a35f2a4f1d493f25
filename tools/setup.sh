#!/usr/bin/env bash
# Installs the Debian packages of the named lists in tools/packages/ (run, build, test) that are
# not installed yet; with no list named, all of them. Needs root, or sudo, when something is missing.
#   tools/setup.sh run build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=(run build test)
wanted=()
for list in "${lists[@]}"; do
  file=$here/packages/$list.txt
  [ -f "$file" ] || { echo "no package list $file" >&2; exit 2; }
  mapfile -t -O ${#wanted[@]} wanted < <(grep -v -E '^\s*(#|$)' "$file")
done
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
