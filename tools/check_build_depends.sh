#!/usr/bin/env bash
# The package lists and debian/control's Build-Depends say the same: what build.txt lists (but
# build-essential, which every Debian build has) is exactly what the package build depends on, and
# what only its tests need (<!nocheck>) is in test.txt or run.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
listed() { grep -h -v -E '^\s*(#|$)' "$@" | sort -u; }
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' |
  tr ',' '\n' | sed -e 's/^\s*//' -e 's/\s*$//' | grep -v '^$')
always=$(grep -v '<!nocheck>' <<<"$build_depends" | grep -v '^debhelper-compat' | sort -u)
for_tests=$(grep '<!nocheck>' <<<"$build_depends" | sed 's/\s*<!nocheck>//' | sort -u)
status=0
if [ "$always" != "$(listed tools/packages/build.txt | grep -v '^build-essential$')" ]; then
  echo "debian/control's Build-Depends differ from tools/packages/build.txt:"
  diff <(echo "$always") <(listed tools/packages/build.txt | grep -v '^build-essential$') || true
  status=1
fi
stray=$(comm -23 <(echo "$for_tests") <(listed tools/packages/test.txt tools/packages/run.txt))
if [ -n "$stray" ]; then
  echo "Build-Depends for the tests that no package list names: $stray"
  status=1
fi
exit $status
