#!/usr/bin/env bash
# Checks that the three libraries of a release build (default build/release) keep the ABI
# described in abi/lib<name>.abi (libabigail's abidw; Debian's abigail-tools). Any change
# abidiff reports fails the check, until the description is renewed in the same change:
#   bash scripts/abi-check.sh [<build folder>]            check
#   bash scripts/abi-check.sh --renew [<build folder>]    write the descriptions anew
#   bash scripts/abi-check.sh --same <build> <build>      the two builds give the same descriptions
# A renewal whose report shows anything removed or changed (more than additions) is refused
# unless the library's soname was raised with it (its soversion in cmake/VarnokInstall.cmake;
# the package name follows, as Debian wants). The check holds a description written any other
# way to the same rule: where abi/ differs from the commit before (or, uncommitted, from HEAD),
# the old description against the new one must show additions only or a new soname. Only the types of the installed headers count,
# and nothing of the build's paths or source lines is kept, so two builds of one commit give
# the same descriptions.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
    echo "abi-check: $*" >&2
    exit 1
}
command -v abidw >/dev/null || fail "abidw is missing (apt install abigail-tools)"
libraries=(BVParse:protocol BVComm:ports BVDevice:session)
kept=abi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# describe <library file> <out>: the library's ABI as far as the installed headers show it.
describe() {
    abidw --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash \
        --drop-private-types --headers-dir protocol/include --headers-dir ports/include \
        --headers-dir session/include --out-file "$2" "$1"
}
soname_of() { sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$1"; }
# breaking <abidiff exit> <report>: something was removed or changed, which breaks the programs
# built against the library (additions alone do not).
breaking() {
    [ $(($1 & 8)) -ne 0 ] ||
        grep -qE '[1-9][0-9]* (Removed|Changed)|[1-9][0-9]* removed|changed (size|offset)' "$2"
}
# library_file <build> <name> <folder>
library_file() {
    [ -e "$1/$3/lib$2.so" ] || fail "no $1/$3/lib$2.so: build the release libraries first"
    realpath "$1/$3/lib$2.so"
}

if [ "${1:-}" = --same ]; then
    [ $# -eq 3 ] || fail "--same wants two build folders"
    for entry in "${libraries[@]}"; do
        lib=${entry%%:*} dir=${entry#*:}
        describe "$(library_file "$2" "$lib" "$dir")" "$work/a.abi"
        describe "$(library_file "$3" "$lib" "$dir")" "$work/b.abi"
        if ! cmp -s "$work/a.abi" "$work/b.abi"; then
            diff "$work/a.abi" "$work/b.abi" | head -n 40 >&2
            fail "the ABI description of lib$lib differs between $2 and $3 (above)"
        fi
    done
    echo "abi-check: the three libraries' descriptions are the same from $2 and $3"
    exit 0
fi
renew=0
if [ "${1:-}" = --renew ]; then
    renew=1
    shift
fi
build=${1:-build/release}
grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Release$' "$build/CMakeCache.txt" 2>/dev/null ||
    fail "$build is not a release build: the descriptions are of the release libraries"

status=0
renewed=()
refused=()
unraised=()
# The descriptions a check holds its own to: the previous commit's, or HEAD's while abi/ has
# changes not yet committed.
base=""
if [ "$renew" -eq 0 ]; then
    if ! git rev-parse -q --verify 'HEAD^{commit}' >/dev/null 2>&1; then
        echo "abi-check: not a git checkout: the descriptions' changes are not checked" >&2
    elif ! git diff --quiet HEAD -- "$kept"; then
        base=HEAD
    elif git rev-parse -q --verify 'HEAD~1^{commit}' >/dev/null 2>&1; then
        base=HEAD~1
    else
        echo "abi-check: HEAD has no parent here (first commit or shallow clone): the descriptions' changes are not checked" >&2
    fi
fi
for entry in "${libraries[@]}"; do
    lib=${entry%%:*} dir=${entry#*:}
    now=$work/lib$lib.abi
    describe "$(library_file "$build" "$lib" "$dir")" "$now"
    old=$kept/lib$lib.abi
    if [ ! -f "$old" ]; then
        if [ "$renew" -eq 0 ]; then
            echo "abi-check: no $old: make it with bash scripts/abi-check.sh --renew" >&2
            status=1
        else
            renewed+=("lib$lib:new")
        fi
        continue
    fi
    if [ -n "$base" ] && git cat-file -e "$base:$old" 2>/dev/null && ! git diff --quiet "$base" -- "$old"; then
        git show "$base:$old" >"$work/before.abi"
        rc=0
        abidiff "$work/before.abi" "$old" >"$work/history" 2>&1 || rc=$?
        if [ $((rc & 3)) -ne 0 ]; then
            cat "$work/history" >&2
            fail "abidiff could not compare $base:$old with $old (exit $rc)"
        fi
        if [ $((rc & 12)) -ne 0 ] && breaking "$rc" "$work/history" &&
            [ "$(soname_of "$work/before.abi")" = "$(soname_of "$old")" ]; then
            echo "abi-check: $old lost or changed part of lib$lib's ABI since $base under the soname $(soname_of "$old"):" >&2
            sed 's/^/    /' "$work/history" >&2
            unraised+=("lib$lib")
        fi
    fi
    rc=0
    abidiff "$old" "$now" >"$work/report" 2>&1 || rc=$?
    if [ $((rc & 3)) -ne 0 ]; then
        cat "$work/report" >&2
        fail "abidiff could not compare $old with lib$lib (exit $rc)"
    fi
    if [ $((rc & 12)) -eq 0 ]; then
        continue
    fi
    if [ "$renew" -eq 0 ]; then
        echo "abi-check: lib$lib differs from $old:" >&2
        sed 's/^/    /' "$work/report" >&2
        status=1
        continue
    fi
    # Anything removed or changed breaks the programs built against the library: only with a
    # new soname. Additions alone keep it.
    if breaking "$rc" "$work/report" && [ "$(soname_of "$old")" = "$(soname_of "$now")" ]; then
        echo "abi-check: lib$lib lost or changed part of its ABI under the soname $(soname_of "$now"):" >&2
        sed 's/^/    /' "$work/report" >&2
        refused+=("lib$lib")
        continue
    fi
    renewed+=("lib$lib:$(soname_of "$now")")
done
if [ "$renew" -eq 1 ]; then
    if [ ${#refused[@]} -gt 0 ]; then
        fail "not renewed: ${refused[*]} lost or changed part of their ABI (above) under the same soname: raise the soversion in cmake/VarnokInstall.cmake (the package name follows), build, and renew again"
    fi
    if [ ${#renewed[@]} -eq 0 ]; then
        echo "abi-check: the descriptions in $kept/ are current"
        exit 0
    fi
    mkdir -p "$kept"
    for r in "${renewed[@]}"; do
        cp "$work/${r%%:*}.abi" "$kept/${r%%:*}.abi"
    done
    echo "abi-check: renewed ${renewed[*]} (library:soname); commit $kept/ with the change"
    exit 0
fi
if [ ${#unraised[@]} -gt 0 ]; then
    fail "${unraised[*]}: the description in $kept/ lost or changed part of the ABI (above) under the same soname: raise the soversion in cmake/VarnokInstall.cmake (the package name follows), build, and renew with bash scripts/abi-check.sh --renew"
fi
if [ "$status" -ne 0 ]; then
    fail "the libraries' ABI changed: if it is meant, renew the descriptions in the same change (bash scripts/abi-check.sh --renew), which asks for a new soname when anything was removed or changed"
fi
echo "abi-check: libBVParse, libBVComm and libBVDevice keep the ABI described in $kept/"
