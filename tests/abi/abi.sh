#!/usr/bin/env bash
# The binary interface of libzemexp.so against the baseline in abi/.
#   tests/abi/abi.sh check BUILD_DIR BASELINE   compare the built library with the baseline (ctest's abi_check)
#   tests/abi/abi.sh write BUILD_DIR BASELINE [--force]   write the baseline from the built library (./zx abi)
# Only the installed interface counts: the types of the installed headers (abidw/abidiff
# --headers-dir on a fresh install of BUILD_DIR), and the functions and variables of every class
# except those of the private headers (*_p.h), of a class's Private part and of other namespaces.
# A class that moves into a private header therefore counts as removed. The library is built to
# describe every class in full in its debug info (see the top-level CMakeLists.txt).
# Exit status of check: 0 compatible, 1 incompatible or failed, 77 (skipped) without debug info.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
say() { echo "abi: $*"; }
die() { echo "abi: $*" >&2; exit 1; }

(($# >= 3)) || die "usage: abi.sh check|write BUILD_DIR BASELINE [--force]"
mode="$1" build="$2" baseline="$3"
force=0
[[ "${4:-}" == --force ]] && force=1
[[ "$mode" == check || "$mode" == write ]] || die "unknown mode '$mode' (check or write)"

lib="$build/zemexp/libzemexp.so"
[[ -e "$lib" ]] || die "no $lib: build first"
for tool in abidw abidiff readelf; do
  command -v "$tool" >/dev/null || die "$tool not found (scripts/bootstrap installs abigail-tools and binutils)"
done
# abidw reads the interface from DWARF: a build without it has nothing to compare.
if ! readelf -S --wide "$lib" | grep -q '\.debug_info'; then
  [[ "$mode" == write ]] && die "$lib has no debug info to read the interface from: build with RelWithDebInfo (the default) or Debug"
  say "skipped: $lib has no debug info (build with -DCMAKE_BUILD_TYPE=RelWithDebInfo, the default, or Debug)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The headers a host gets: install the build into a prefix of its own.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
headers="$work/prefix/include/zemexp"
[[ -d "$headers" ]] || die "the install of $build put no headers into include/zemexp"

# Classes exported for the tests, and free functions, whose declarations live in private headers
# have symbols in the library, but no host can call them. --headers-dir only hides types, so their
# functions and variables are left out by name. Private headers are read in the source tree.
private_names() {
  local f
  for f in "$root"/zemexp/*/*_p.h; do
    # Top-level class definitions (not forward declarations); nested ones go with their class.
    sed -nE 's/^(class|struct)[[:space:]]+(ZEMEXP_EXPORT[[:space:]]+)?([A-Za-z_][A-Za-z0-9_]*)[^;]*$/\3/p' "$f"
    # Exported free functions: the name before the parameter list.
    sed -nE 's/^ZEMEXP_EXPORT[[:space:]][^(]*[^A-Za-z0-9_(]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\(.*/\1/p' "$f"
  done | sort -u
}
# A name that is also a class of an installed header stays in (a private class of the same name
# elsewhere must not hide it).
public_classes() {
  grep -rhoE '^(class|struct)[[:space:]]+(ZEMEXP_EXPORT[[:space:]]+)?[A-Za-z_][A-Za-z0-9_]*[^;]*$' "$headers" |
    sed -nE 's/^(class|struct)[[:space:]]+(ZEMEXP_EXPORT[[:space:]]+)?([A-Za-z_][A-Za-z0-9_]*).*/\3/p' | sort -u
}
mapfile -t private < <(comm -23 <(private_names) <(public_classes))
suppr="$work/private.suppr"
{
  for kind in function variable; do
    printf '[suppress_%s]\n  label = not in zemexp\n  name_not_regexp = ^zemexp::\n  drop = yes\n\n' "$kind"
    printf '[suppress_%s]\n  label = a class'"'"'s Private part\n  name_regexp = ::Private::\n  drop = yes\n\n' "$kind"
    if ((${#private[@]})); then
      names="$(IFS='|'; echo "${private[*]}")"
      printf '[suppress_%s]\n  label = private headers\n  name_regexp = ^zemexp::(%s)(<.*>)?(::|$)\n  drop = yes\n\n' \
        "$kind" "$names"
    fi
  done
} >"$suppr"

soname() { readelf -d "$1" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p'; }
baseline_soname() { sed -nE "1,3s/.*<abi-corpus [^>]*soname='([^']*)'.*/\1/p" "$1" | head -1; }

# dump FILE: the library's interface as abidw writes it. No build paths and short locations: the
# same library gives the same file in every checkout.
dump() {
  abidw --headers-dir "$headers" --drop-private-types --suppressions "$suppr" \
    --no-corpus-path --no-comp-dir-path --short-locs --no-elf-needed --type-id-style hash \
    --out-file "$1" "$lib"
}

# Compares two dumps rather than a dump with the library: both sides then went through the same
# reader and filters, so an unchanged library gives no report at all. Exit status bits of abidiff:
# 1 error, 2 usage error, 4 a change, 8 an incompatible change.
compare() {
  local rc=0
  dump "$work/current.abi"
  abidiff --no-unreferenced-symbols "$baseline" "$work/current.abi" >"$work/diff" 2>&1 || rc=$?
  return "$rc"
}

built="$(soname "$lib")"
if [[ "$mode" == write ]]; then
  # Writing over a baseline of the same SONAME that the library breaks would make the check accept
  # a break without a raised SOVERSION; that is only right while that SOVERSION was never released.
  if [[ -f "$baseline" && "$(baseline_soname "$baseline")" == "$built" ]] && ((!force)); then
    rc=0
    compare || rc=$?
    if ((rc & 3)); then
      cat "$work/diff" >&2
      die "abidiff failed (status $rc)"
    fi
    if ((rc & 8)); then
      cat "$work/diff"
      die "the library breaks the baseline of $built (above) but keeps its SONAME: raise ZEMEXP_SOVERSION in zemexp/CMakeLists.txt and rebuild, or pass --force if $built was never released"
    fi
  fi
  mkdir -p "$(dirname "$baseline")"
  dump "$baseline.tmp"
  mv "$baseline.tmp" "$baseline"
  say "wrote $baseline for $built ($(wc -c <"$baseline") bytes)"
  exit 0
fi

[[ -f "$baseline" ]] || die "no baseline $baseline: write one with ./zx abi"
# The rule: the baseline describes one SONAME. An incompatible change under the baseline's SONAME
# fails. A raised SOVERSION fails too until the baseline is written for it (./zx abi in the same
# change), so a break passes only with both a new SONAME and a baseline of that SONAME, which the
# diff of the change then shows.
expected="$(baseline_soname "$baseline")"
if [[ "$built" != "$expected" ]]; then
  die "the library's SONAME is $built, but the baseline is for $expected: a raised SOVERSION needs its own baseline; regenerate it with ./zx abi and commit ${baseline#"$root"/}"
fi
rc=0
compare || rc=$?
cat "$work/diff"
if ((rc & 3)); then
  die "abidiff failed (status $rc)"
fi
if ((rc & 8)); then
  die "binary-incompatible change against the baseline of $built (above): raise ZEMEXP_SOVERSION in zemexp/CMakeLists.txt and regenerate the baseline with ./zx abi"
fi
if ((rc & 4)); then
  say "compatible changes only (above); ./zx abi records them in the baseline"
else
  say "no change against the baseline of $built"
fi
