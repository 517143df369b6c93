#!/usr/bin/env bash
# Checks that the Debian packages do not depend on where the sources and the build lie, as
# Debian's reproducible-builds testing varies the path: the files of this checkout (those git
# tracks or would add, as they are now) are copied to another path under the work folder
# (default build/release-again), the packages are built there in a build folder of another
# name (the release preset's settings, without the tests and benchmarks, which the packages do
# not hold), and each .deb, and each debug-symbol .ddeb, must be the same bytes as the one in the
# first build folder (default build/release; build its packages first). The packages must also
# not name either checkout's absolute path (the debug information names files by their path in
# the tree). On a difference it names the files inside that differ.
# The second build runs without ccache: a cached object made at another path would hide a path
# the compiler writes into it.
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:-build/release}
work_dir=${2:-build/release-again}

fail() {
    echo "reproducible-check: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$first/CMakeCache.txt")
[ -n "$version" ] || fail "no release build in $first"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "$(pwd) is not a git checkout"

# The other checkout: a path of another length and other names than this one's.
rm -rf "$work_dir"
mkdir -p "$work_dir"
other=$(realpath "$work_dir")/another-place/varnok-sources
mkdir -p "$other"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$other"
second=$other/build/again
(cd "$other" && CCACHE_DISABLE=1 cmake --preset release -B "$second" -DVARNOK_BUILD_TESTS=OFF \
    -DVARNOK_BUILD_BENCH=OFF >/dev/null)
CCACHE_DISABLE=1 cmake --build "$second" --target package -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(pwd)
differ=0
for p in varnok libbvparse0 libbvcomm1 libbvdevice0 varnok-dev varnok-dbgsym libbvparse0-dbgsym \
    libbvcomm1-dbgsym libbvdevice0-dbgsym; do
    ext=deb
    if [[ "$p" == *-dbgsym ]]; then ext=ddeb; fi
    a=$(find "$first" -maxdepth 1 -name "${p}_${version}-*.$ext" | sort | tail -n 1)
    b=$(find "$second" -maxdepth 1 -name "${p}_${version}-*.$ext" | sort | tail -n 1)
    [ -n "$a" ] && [ -n "$b" ] || fail "no ${p}_${version}-*.$ext in $first or $second"
    for side in a b; do
        mkdir -p "$work/$p/$side"
        dpkg-deb -R "${!side}" "$work/$p/$side"
    done
    # The debug sections are not compressed, so a path written into them is found as it stands
    # (as a whole path: not a tail of a longer one).
    for path in "$here" "$other"; do
        if grep -rlaP -- "(?<![[:alnum:]_./-])\Q$path/\E" "$work/$p" >"$work/named" 2>/dev/null; then
            differ=1
            echo "reproducible-check: $p names the checkout $path in:" >&2
            sed "s|^$work/$p/[ab]|   |" "$work/named" | sort -u >&2
        fi
    done
    if cmp -s "$a" "$b"; then
        continue
    fi
    differ=1
    echo "reproducible-check: $p differs between $first and $second" >&2
    diff -r "$work/$p/a" "$work/$p/b" >&2 || true
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") >&2 || true
done
[ "$differ" -eq 0 ] || fail "the packages depend on the checkout's path or the build folder (above)"
echo "reproducible-check: the five packages and the four .ddeb are the same bytes from $here" \
    "($first) and $other (build/again), and name neither path"
