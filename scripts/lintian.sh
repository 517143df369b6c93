#!/usr/bin/env bash
# Runs lintian on the Debian packages and their debug-symbol packages (.ddeb) of a release build (default build/release; build them with
# cmake --build --preset release --target package) and fails on any error, and on any warning
# that README.md does not accept: its "Package checks" section lists each accepted tag as a line
# "- `lintian: <tag>`" with the reason it stays.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
# This build's packages, by the version it names them with (not an older build's beside).
full=$(cat "$build/packaging/package-version" 2>/dev/null) || { echo "lintian: no release build in $build" >&2; exit 1; }

debs=()
for p in varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev; do
    deb=$(find "$build" -maxdepth 1 -name "${p}_${full}_*.deb")
    [ -n "$deb" ] || { echo "lintian: no ${p}_${full}_*.deb in $build" >&2; exit 1; }
    debs+=("$deb")
done
for p in varnok libbvparse1 libbvcomm1 libbvdevice1; do
    ddeb=$(find "$build" -maxdepth 1 -name "${p}-dbgsym_${full}_*.ddeb")
    [ -n "$ddeb" ] || { echo "lintian: no ${p}-dbgsym_${full}_*.ddeb in $build" >&2; exit 1; }
    debs+=("$ddeb")
done
# shellcheck disable=SC2016  # backquotes of Markdown, not an expansion
mapfile -t accepted < <(sed -n 's/^- `lintian: \([a-z0-9.+-]*\)`.*/\1/p' README.md)

report=$(lintian --no-cfg --fail-on none --display-level '>=warning' "${debs[@]}" 2>&1)
[ -z "$report" ] || printf '%s\n' "$report"
refused=0
while read -r severity package tag _; do
    case "$severity" in
        E:) ;;
        W:)
            for a in "${accepted[@]}"; do
                if [ "$tag" = "$a" ]; then continue 2; fi
            done
            ;;
        *) continue ;;
    esac
    echo "lintian: not accepted: $severity $package $tag" >&2
    refused=1
done <<<"$report"
if [ "$refused" -ne 0 ]; then
    echo "lintian: mend the packages, or accept a warning in README.md with its reason" >&2
    exit 1
fi
echo "lintian: ${#debs[@]} packages (with the debug symbols), no error, no warning beyond the accepted ones"
