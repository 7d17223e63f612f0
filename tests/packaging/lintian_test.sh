#!/usr/bin/env bash
# lintian_test.sh BUILD_DIR CPACK
# Writes the Debian package of BUILD_DIR into a scratch folder and runs
# lintian on it: any error fails; warnings are shown.
set -uo pipefail
build=$1
cpack=$2
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (scripts/lib/deps.sh installs it)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
packages=("$out"/torvik-editor_*.deb)
[ -f "${packages[0]}" ] || { cat "$out/cpack.log" >&2; echo "FAIL: cpack wrote no package" >&2; exit 1; }
report=$(lintian --tag-display-limit 0 "${packages[0]}" 2>&1 | grep -v 'running with root privileges')
echo "$report"
if echo "$report" | grep -q '^E: '; then
  echo "FAIL: lintian reports errors" >&2
  exit 1
fi
echo "lintian: no error"
