#!/usr/bin/env bash
# Builds the Debian packages a second time in another build folder (the release preset's
# settings, without the tests and benchmarks, which the packages do not hold) and checks that
# each .deb, and each debug-symbol .ddeb, is the same bytes as the one in the first folder (default build/release; build its
# packages first). On a difference it names the files inside that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:-build/release}
second=${2:-build/release-again}

fail() {
    echo "reproducible-check: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$first/CMakeCache.txt")
[ -n "$version" ] || fail "no release build in $first"
cmake --preset release -B "$second" -DVARNOK_BUILD_TESTS=OFF -DVARNOK_BUILD_BENCH=OFF >/dev/null
cmake --build "$second" --target package -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0
for p in varnok libbvparse0 libbvcomm1 libbvdevice0 varnok-dev varnok-dbgsym libbvparse0-dbgsym \
    libbvcomm1-dbgsym libbvdevice0-dbgsym; do
    ext=deb
    if [[ "$p" == *-dbgsym ]]; then ext=ddeb; fi
    a=$(find "$first" -maxdepth 1 -name "${p}_${version}-*.$ext" | sort | tail -n 1)
    b=$(find "$second" -maxdepth 1 -name "${p}_${version}-*.$ext" | sort | tail -n 1)
    [ -n "$a" ] && [ -n "$b" ] || fail "no ${p}_${version}-*.$ext in $first or $second"
    if cmp -s "$a" "$b"; then
        continue
    fi
    differ=1
    echo "reproducible-check: $p differs between $first and $second" >&2
    for side in a b; do
        mkdir -p "$work/$p/$side"
        dpkg-deb -R "${!side}" "$work/$p/$side"
    done
    diff -r "$work/$p/a" "$work/$p/b" >&2 || true
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") >&2 || true
done
[ "$differ" -eq 0 ] || fail "the packages depend on the build folder (above)"
echo "reproducible-check: the five packages and the four .ddeb are the same bytes from $first and $second"
