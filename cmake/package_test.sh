#!/usr/bin/env bash
# The Debian package end to end, as a user gets it: build it with CPack,
# install it with apt-get, preview a file with the installed program, find
# its manual page, and remove it again. It installs into the system, so it
# runs only as root, and not where a murvex package is installed already
# (that one is left alone); it is skipped otherwise (status 77).
#
# Usage: package_test.sh BUILD_DIR VERSION STATIC [ISAL] (STATIC is ON when
# the program is linked statically; ISAL the version of libisal's source
# package when ISA-L is linked in)
set -uo pipefail

build="$(realpath "$1")"
version="$2"
static="$3"
isal="${4:-}"  # the version of libisal's source package linked in, if any
skip() { echo "skipped: $*"; exit 77; }
[[ "$(id -u)" -eq 0 ]] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg-deb >/dev/null || skip "not a Debian system"
if dpkg-query -W -f='${Status}' murvex 2>/dev/null | grep -q 'install ok installed'; then
  skip "a murvex package is installed already"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/murvex-deb-XXXXXX")"
installed=0
cleanup() {
  if [[ $installed -eq 1 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 murvex >/dev/null 2>&1 ||
      dpkg -r murvex >/dev/null 2>&1
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
die() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  die "cpack failed: $(cat "$scratch/cpack.log")"
deb="$scratch/pkg/murvex_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || die "no package at $deb; cpack made: $(ls "$scratch/pkg")"

if [[ "$static" == ON ]]; then
  # The libraries linked into the static program are named.
  built_using="$(dpkg-deb -f "$deb" Built-Using)"
  [[ "$built_using" == *"file (= "* ]] || die "Built-Using does not name libmagic's source package: '$built_using'"
  [[ "$built_using" == *"fonts-dejavu (= "* ]] || die "Built-Using does not name the svg font's source package: '$built_using'"
  if [[ -n "$isal" ]]; then
    [[ "$built_using" == *"libisal (= $isal)"* ]] || die "Built-Using does not name libisal $isal: '$built_using'"
  fi
else
  # The dynamic program depends on the packages of its libraries.
  depends="$(dpkg-deb -f "$deb" Depends)"
  [[ "$depends" == *libmagic1* ]] || die "Depends does not name libmagic1: '$depends'"
fi

(cd "$scratch/pkg" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  -o DPkg::Lock::Timeout=300 "./$(basename "$deb")") >"$scratch/apt.log" 2>&1 ||
  die "apt-get install failed: $(cat "$scratch/apt.log")"
installed=1

[[ "$(command -v murvex)" == /usr/bin/murvex ]] || die "murvex is not /usr/bin/murvex but '$(command -v murvex)'"
got="$(/usr/bin/murvex --version)" || die "murvex --version failed"
[[ "$got" == "$version" ]] || die "murvex --version printed '$got', not '$version'"

# A preview in a home of its own, with the example configuration installed.
export HOME="$scratch/home" XDG_CONFIG_DIRS="$scratch/xdg" LC_ALL=C.UTF-8
unset XDG_CONFIG_HOME XDG_DATA_HOME MURVEX_DEBUG
mkdir -p "$HOME" "$scratch/xdg"
printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\001\0\0\0\001\010\002\0\0\0\220wS\336\0\0\0\014IDATx\234c\370\317\300\0\0\003\001\001\0\311\376\222\357\0\0\0\0IEND\256B`\202' >"$scratch/image.png"
got="$(/usr/bin/murvex -- "$scratch/image.png" 2>&1)" || die "preview failed: $got"
[[ "$got" == "PNG image data, 1 x 1, 8-bit/color RGB, non-interlaced" ]] || die "preview printed: $got"
printf '{"a": 1}\n' >"$scratch/data.json"
got="$(/usr/bin/murvex -c /usr/share/doc/murvex/examples/murvex.conf -- "$scratch/data.json" 2>&1)" ||
  die "preview with the installed example configuration failed: $got"
[[ "$got" == *'"a"'* ]] || die "the example configuration's JSON rule printed: $got"

[[ "$(man -w murvex 2>/dev/null)" == /usr/share/man/man1/murvex.1.gz ]] || die "man -w murvex: $(man -w murvex 2>&1)"

# The file-manager setups name the program where the package put it.
for f in lfrc vifmrc ranger-preview nnn-preview; do
  grep -qE '/usr/bin/murvex( |$)' "/usr/share/doc/murvex/examples/$f" ||
    die "the installed $f does not name /usr/bin/murvex: $(grep -n murvex "/usr/share/doc/murvex/examples/$f")"
done
[[ -s /usr/share/doc/murvex/copyright ]] || die "the package has no copyright file"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 murvex >"$scratch/apt.log" 2>&1 ||
  die "apt-get remove failed: $(cat "$scratch/apt.log")"
installed=0
[[ ! -e /usr/bin/murvex ]] || die "/usr/bin/murvex is still there after the removal"
echo "built, installed, previewed with and removed $(basename "$deb")"
