#!/usr/bin/env bash
# Checks that the Debian packages do not depend on the build machine, varying what Debian's
# reprotest varies where it is cheap: the files of this checkout (those git tracks or would
# add, as they are now) go into a clone of its commit at another path outside this checkout
# (default a new folder beside this checkout, on the same disk, or under ${TMPDIR:-/tmp} where
# the folder above this checkout is not writable; removed afterwards), and the packages are built
# there in a build folder of another name (the release preset's settings, without the tests
# and benchmarks, which the packages do not hold) under umask 077, another time zone (UTC+14)
# and another locale; each .deb, and each debug-symbol .ddeb, must be the same bytes as the
# one in the first build folder (default build/release; build its packages first). The
# packages must also not name either checkout's absolute path (the debug information names
# files by their path in the tree). The libraries' ABI descriptions (scripts/abi-check.sh)
# must be the same from both builds. Run as root, the second build is then packaged again
# with the first build's packages installed on this machine (dpkg-shlibdeps, run only while
# packaging, reads what dpkg has installed; the packages built here are dropped from its
# answer, cmake/debian/shlibdeps.cmake), and purged again. On a difference it names the files
# inside that differ.
# The second build runs without ccache: a cached object made at another path would hide a path
# the compiler writes into it.
#   bash scripts/reproducible-check.sh [<first build folder> [<folder for the second>]]
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:-build/release}
here=$(pwd)

fail() {
    echo "reproducible-check: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$first/CMakeCache.txt")
[ -n "$version" ] || fail "no release build in $first"
full=$(cat "$first/packaging/package-version")
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "$(pwd) is not a git checkout"

# The other checkout: outside this one, at a path of another length and other names.
keep_work_dir=${2:-}
if [ -n "$keep_work_dir" ]; then
    mkdir -p "$2"
    work_dir=$(realpath "$2")
    case "$work_dir/" in "$here"/*) fail "$2 lies inside this checkout: give a folder outside it" ;; esac
    rm -rf "${work_dir:?}/another-place"
else
    # Beside this checkout rather than in a temporary folder, which may be memory too small
    # for a release tree.
    work_dir=$(mktemp -d "$(dirname "$here")/varnok-again.XXXXXX" 2>/dev/null) ||
        work_dir=$(mktemp -d "${TMPDIR:-/tmp}/varnok-again.XXXXXX")
fi
other=$work_dir/another-place/varnok-sources
second=$other/build/again
work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
    if [ -z "$keep_work_dir" ]; then rm -rf "$work_dir"; fi
}
trap cleanup EXIT
# Another zone (UTC+14, a POSIX name that needs no zone database) and another locale.
zone=VRN-14
locale=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then locale=de_DE.UTF-8; fi
(
    umask 077
    git clone -q --shared --no-checkout "$here" "$other"
    git -C "$other" checkout -q --detach "$(git rev-parse HEAD)"
    # The files as they are now: changed and new ones over the commit, deleted ones gone.
    git ls-files -z --deleted | (cd "$other" && xargs -0r rm -f --)
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$other" --no-same-permissions
    cd "$other"
    export TZ=$zone LC_ALL=$locale LANG=$locale CCACHE_DISABLE=1
    cmake --preset release -B "$second" -DVARNOK_BUILD_TESTS=OFF -DVARNOK_BUILD_BENCH=OFF >/dev/null
    cmake --build "$second" --target package -j "$(nproc)" >/dev/null
)
[ "$(cat "$second/packaging/package-version")" = "$full" ] ||
    fail "the second build is $(cat "$second/packaging/package-version"), not $full"

packages=(varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev varnok-dbgsym libbvparse1-dbgsym
    libbvcomm1-dbgsym libbvdevice1-dbgsym)
# compare <what>: each package of $second against $first's; sets differ.
differ=0
compare() {
    local p ext a b side path
    for p in "${packages[@]}"; do
        ext=deb
        if [[ "$p" == *-dbgsym ]]; then ext=ddeb; fi
        a=$(find "$first" -maxdepth 1 -name "${p}_${full}_*.$ext")
        b=$(find "$second" -maxdepth 1 -name "${p}_${full}_*.$ext")
        [ -n "$a" ] && [ -n "$b" ] || fail "no ${p}_${full}_*.$ext in $first or $second"
        rm -rf "${work:?}/$p"
        for side in a b; do
            mkdir -p "$work/$p/$side"
            dpkg-deb -R "${!side}" "$work/$p/$side"
        done
        # The debug sections are not compressed, so a path written into them is found as it
        # stands (as a whole path: not a tail of a longer one).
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
        echo "reproducible-check: $p differs between $first and $second ($1)" >&2
        diff -r "$work/$p/a" "$work/$p/b" >&2 || true
        diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") >&2 || true
    done
}
compare "another path, umask 077, TZ=$zone, LC_ALL=$locale"
bash scripts/abi-check.sh --same "$first" "$second" || differ=1
[ "$differ" -eq 0 ] || fail "the packages depend on the build machine (above)"
echo "reproducible-check: the five packages and the four .ddeb ($full) are the same bytes from" \
    "$here ($first) and $other (build/again; umask 077, TZ=$zone, LC_ALL=$locale), and name neither path"

# ---- The same with the first build's packages installed on this machine
if [ "$(id -u)" -ne 0 ]; then
    echo "reproducible-check: not root: not packaged again with the packages installed"
    exit 0
fi
debs=()
for p in varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev; do
    if dpkg-query -W -f '${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^[ih]i'; then
        fail "$p is already installed on this machine: remove it before the check"
    fi
    debs+=("$(realpath "$(find "$first" -maxdepth 1 -name "${p}_${full}_*.deb")")")
done
purge_again() {
    dpkg --purge varnok varnok-dev libbvdevice1 libbvcomm1 libbvparse1 >"$work/purge.log" 2>&1 ||
        cat "$work/purge.log" >&2
}
trap 'purge_again; cleanup' EXIT
dpkg -i "${debs[@]}" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log" >&2
    fail "dpkg did not install the packages of $first"
}
rm -f "$second"/*.deb "$second"/*.ddeb
CCACHE_DISABLE=1 cmake --build "$second" --target package >/dev/null
purge_again
trap cleanup EXIT
compare "packaged again with the packages of $first installed"
[ "$differ" -eq 0 ] || fail "the packages depend on what is installed on the build machine (above)"
echo "reproducible-check: packaged again with the packages of $first installed: the same bytes"
