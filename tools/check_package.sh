#!/usr/bin/env bash
# Builds the Debian package from a copy of the files git tracks, in build-deb/ of this clone, and
# checks it: lintian must have nothing to say (no error, no warning), and the metainfo and the
# desktop entry that the package installs must validate. ./test.sh runs the unit tests in build/,
# so the package is built without them (DEB_BUILD_OPTIONS=nocheck), which also proves that a build
# without the tests needs no test package. Leaves build-deb/powapon_*.deb for the test of the
# installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-deb
source=$out/powapon
# An install stage that stopped early may hold the read-only dat/.
[ -d "$out" ] && chmod -R u+w "$out"
rm -rf "$out"
mkdir -p "$source"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$source"

# ccache keeps a rebuild cheap; the package does not need it.
command -v ccache >/dev/null && export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$out
(cd "$source" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
  dpkg-buildpackage -b -us -uc -Pnocheck >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log"
  echo "the package did not build: $out/build.log"
  exit 1
}

shopt -s nullglob
changes=("$out"/powapon_*.changes)
debs=("$out"/powapon_*.deb)
[ ${#changes[@]} -eq 1 ] && [ ${#debs[@]} -eq 1 ] || { echo "no single .deb and .changes in $out"; exit 1; }
echo "lintian: ${changes[0]##*/}"
lintian --fail-on error,warning --info "${changes[0]}"

unpacked=$out/unpacked
dpkg-deb -x "${debs[0]}" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$unpacked"/usr/share/applications/powapon.desktop
echo "package checked: ${debs[0]##*/}"
