#!/usr/bin/env bash
# Installs what is missing of what the named needs name: "build" is debian/control's Build-Depends
# (with those of the package's own tests), installed with apt-get build-dep; "run" is what the
# package depends on and recommends; "test" and "web" are the lists in tools/packages/ of what
# debian/control cannot say ("web" builds on the desktop's build, so it brings "build" too). With
# none named, run, build and test. Needs root, or sudo, only when something is missing.
#   tools/setup.sh run build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
needs=("$@")
[ ${#needs[@]} -gt 0 ] || needs=(run build test)
wanted=()
build_depends=false

# The package's Depends and Recommends, the first of each set of alternatives.
package_needs() {
  awk '/^Package: powapon$/ { package = 1; next }
       /^Package:/ { package = 0 }
       package && /^(Depends|Recommends):/ { field = 1; sub(/^[A-Za-z-]+:/, ""); print; next }
       package && field && /^[ \t]/ { print; next }
       { field = 0 }' "$top/debian/control" |
    tr ',' '\n' | sed -E 's/\|.*//; s/[(<[].*//; s/^[[:space:]]+|[[:space:]]+$//g' | grep -v -E '^(\$\{.*)?$'
}

for need in "${needs[@]}"; do
  if [ "$need" = build ]; then
    build_depends=true
    continue
  fi
  if [ "$need" = run ]; then
    mapfile -t -O ${#wanted[@]} wanted < <(package_needs)
    continue
  fi
  [ "$need" = web ] && build_depends=true
  file=$here/packages/$need.txt
  [ -f "$file" ] || { echo "no package list $file" >&2; exit 2; }
  mapfile -t -O ${#wanted[@]} wanted < <(grep -v -E '^\s*(#|$)' "$file")
done
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The web edition's build runs npm, which some builds of Node.js bring and Debian's has in a package
# of its own.
if [[ " ${needs[*]} " == *" web "* ]] && ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
build_depends_missing=false
if $build_depends && ! (cd "$top" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  build_depends_missing=true
fi
[ ${#missing[@]} -eq 0 ] && ! $build_depends_missing && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if $build_depends_missing; then
  echo "Installing the build dependencies of debian/control"
  (cd "$top" && $sudo apt-get build-dep -y -qq -o APT::Install-Recommends=false ./)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
