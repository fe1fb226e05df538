#!/usr/bin/env bash
# The Debian package as Debian's own checker sees it: built with CPack into
# a scratch directory (nothing is installed) and passed through lintian,
# which must report no error and no warning. The package's overrides, each
# with its reason, are in cmake/lintian-overrides.in.
#
# Usage: package_lint_test.sh BUILD_DIR
set -uo pipefail

build="$(realpath "$1")"
for tool in lintian dpkg-deb cpack; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (run scripts/setup)" >&2; exit 1; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/murvex-lint-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { echo "FAIL: cpack failed: $(cat "$scratch/cpack.log")" >&2; exit 1; }
debs=("$scratch"/pkg/murvex_*.deb)
[[ -f "${debs[0]}" ]] || { echo "FAIL: cpack made no package: $(ls "$scratch/pkg")" >&2; exit 1; }
# Errors and warnings only; lintian's own remark about running as root is
# not about the package.
report="$(lintian --fail-on none "${debs[0]}" 2>&1 | grep -v '^running with root privileges')"
if grep -Eq '^[EW]: ' <<<"$report"; then
  echo "FAIL: lintian on $(basename "${debs[0]}"):" >&2
  printf '%s\n' "$report" >&2
  exit 1
fi
echo "lintian finds no error and no warning in $(basename "${debs[0]}")"
[[ -z "$report" ]] || printf '%s\n' "$report"
