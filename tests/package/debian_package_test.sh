#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from this build tree, unpacked into
# a temporary root with dpkg -x, both programs run from there on the example data that the
# package carries, and its Depends compared with the shared libraries that the programs are
# linked against (each library's package, as dpkg -S names it).
#   debian_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (dpkg-dev, binutils)"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kolvex-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
package=$(ls "$work"/out/*.deb)
dpkg -x "$package" "$work/root"
root=$work/root/usr

for file in bin/kolvex bin/kolvexfmt share/man/man1/kolvex.1 share/man/man1/kolvexfmt.1 \
            share/kolvex/words.txt share/kolvex/separators.txt share/kolvex/kolvex.cfg share/kolvex/sample.pas; do
  [ -e "$root/$file" ] || fail "the package lacks /usr/$file"
done

# kolvexfmt from the package formats the sample with the package's data, as the built one does.
data=(--words "$root/share/kolvex/words.txt" --separators "$root/share/kolvex/separators.txt")
"$root/bin/kolvexfmt" --dialect classic "${data[@]}" "$root/share/kolvex/sample.pas" >"$work/packaged.pas" ||
  fail "the packaged kolvexfmt ended with $?"
"$build/src/fmt/kolvexfmt" --dialect classic "${data[@]}" "$source/example/sample.pas" >"$work/built.pas"
[ -s "$work/packaged.pas" ] || fail "the packaged kolvexfmt wrote nothing"
cmp -s "$work/packaged.pas" "$work/built.pas" || fail "the packaged kolvexfmt formats otherwise than the built one"
cmp -s "$work/packaged.pas" "$source/example/sample.pas" && fail "the sample came out unchanged"

# kolvex from the package: its version, and its refusal to start without a terminal.
version=$("$root/bin/kolvex" --version)
[ "$version" = "kolvex $(sed -n 's/^project(kolvex VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "kolvex --version says '$version'"
status=0
"$root/bin/kolvex" </dev/null >"$work/kolvex.out" 2>"$work/kolvex.err" || status=$?
[ "$status" -eq 1 ] || fail "kolvex without a terminal ended with $status"
[ -s "$work/kolvex.err" ] || fail "kolvex without a terminal said nothing"

# Depends: exactly the packages of the libraries the programs need.
needed=()
for program in "$root/bin/kolvex" "$root/bin/kolvexfmt"; do
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ && !found {found = $NF} END {print found}')
    [ -n "$path" ] || fail "$library, needed by $(basename "$program"), is not installed"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path")
    needed+=("${owner%%:*}")
  done
done
wanted=$(printf '%s\n' "${needed[@]}" | sort -u)
depends=$(dpkg-deb -f "$package" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sed '/^$/d' | sort -u)
[ "$wanted" = "$depends" ] ||
  fail "Depends names $(echo $depends) but the programs need $(echo $wanted)"
echo "package $(basename "$package"): $(dpkg-deb -f "$package" Depends)"
