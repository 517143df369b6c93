#!/usr/bin/env bash
# Checks the program as it is installed, from a release build whose packages are built
# (cmake --build --preset release --target package; the test command does both):
#  1. cmake --install into a staging folder: the files a user gets and none of the test tools,
#     versioned libraries in the multiarch library folder, no RPATH, no settings probe, the
#     desktop entry and the AppStream metainfo valid, one version in the program, its manual
#     page and its metainfo, a package version naming the commit (two commits, even of one
#     second, give two versions in order; a tagged one the plain revision), the metainfo providing
#     both commands, the lower-case varnok command and manual page linked to Varnok's,
#     the user's README (not the developers') and the upstream changelog, and every link in the
#     installed README and guide leading to an installed file;
#  2. the staged Varnok under xvfb-run with a fresh HOME: --version and --help answer without a
#     display, it starts, keeps nothing beside its binary, makes its settings folder under
#     XDG_CONFIG_HOME (0700) and its log under XDG_STATE_HOME, copies nothing from the data
#     folder, VARNOK_STARTUP_PROBE=settings leaves the user's settings as they were, and started
#     as an ordinary user, an attempt that fails leaves its cause in the log and no password;
#  3. pkg-config and a find_package consumer build and run against the staged libraries;
#  4. the .debs (varnok, libbvparse1, libbvcomm1, libbvdevice1, varnok-dev) and the debug
#     symbols (<package>-dbgsym_*.ddeb for the program and each library): what each holds, the
#     packaged binaries stripped and their symbols in the .ddeb under their build ID, their
#     dependencies resolve, dpkg installs them (into a root of their own, so the machine's /usr
#     stays as it was), every /usr path the installed README and guide name is there, the
#     installed program starts with the default XDG folders, and gdb reads function names and
#     lines of the program and each library from the debug symbols;
#  5. run as root: apt installs the packages and the .ddeb files on this machine, as a user
#     would (apt install ./<package>.deb ./<package>-dbgsym_<version>_amd64.ddeb ...), gdb stops
#     in a library function called by the installed varnok and prints the backtrace with files
#     and lines, and the packages are purged again, with anything apt brought for them.
#
# A readable backtrace from the field: install the .ddeb files beside the packages (as in 5:
# sudo apt install ./*.deb ./*.ddeb), then `gdb -batch -ex run -ex bt varnok`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "install-check: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

# package_version <checkout> <commit>: what the build names that commit's packages.
package_version() {
    env -u SOURCE_DATE_EPOCH cmake -DVARNOK_SOURCE_DIR="$1" -DVARNOK_COMMIT="$2" \
        -DVARNOK_UPSTREAM_VERSION="$version" -P cmake/debian/package_version.cmake
}

# ---- 1. Staged install
stage=$work/stage
cmake --install "$build" --prefix "$stage" >/dev/null
# The library folder as the build has it: lib/<multiarch triplet> in the release preset.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$libdir" = "lib/$triplet" ] || fail "the libraries go to $libdir, not lib/$triplet"
for f in bin/Varnok share/man/man1/Varnok.1.gz \
    "$libdir/libBVParse.so" "$libdir/libBVComm.so" "$libdir/libBVDevice.so" \
    include/BVParse/Em_Gnss.h include/BVComm/PortInstance.h include/BVDevice/EmGnss_Receiver.h \
    include/BVDevice/EmGnss_ReceiverOps.def include/BVParse/Em_NewItems.def \
    "$libdir/cmake/BVParse/BVParseConfig.cmake" "$libdir/cmake/BVComm/BVCommConfig.cmake" \
    "$libdir/cmake/BVDevice/BVDeviceConfig.cmake" "$libdir/cmake/BVDevice/BVDeviceConfigVersion.cmake" \
    "$libdir/pkgconfig/BVParse.pc" "$libdir/pkgconfig/BVComm.pc" "$libdir/pkgconfig/BVDevice.pc" \
    share/icons/hicolor/64x64/apps/varnok.png share/icons/hicolor/48x48/apps/varnok.png \
    share/icons/hicolor/scalable/apps/varnok.svg share/applications/varnok.desktop \
    share/metainfo/invalid.varnok.varnok.metainfo.xml \
    bin/varnok share/man/man1/varnok.1.gz share/doc/varnok/changelog.gz \
    share/doc/varnok/README.md share/doc/varnok/docs/user-guide.md \
    share/doc/varnok/docs/screenshots/connect-port.png \
    share/varnok/configs/radioconfig.vnk; do
    [ -e "$stage/$f" ] || fail "not installed: $f"
done
for p in varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev; do
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$stage/share/doc/$p/copyright" || fail "no machine-readable copyright for $p"
    gzip -t "$stage/share/doc/$p/changelog.Debian.gz" || fail "no changelog.Debian.gz for $p"
    cmp -s <(zcat "$stage/share/doc/$p/changelog.gz") docs/changelog ||
        fail "the upstream changelog of $p is not docs/changelog"
done
# The lower-case command and its manual page are relative links to Varnok's.
[ "$(readlink "$stage/bin/varnok")" = Varnok ] || fail "bin/varnok is not a link to Varnok"
[ "$(readlink "$stage/share/man/man1/varnok.1.gz")" = Varnok.1.gz ] ||
    fail "man1/varnok.1.gz is not a link to Varnok.1.gz"
# The README a user gets is written for them; the repository's is the developers'.
cmp -s "$stage/share/doc/varnok/README.md" docs/README.installed.md ||
    fail "share/doc/varnok/README.md is not docs/README.installed.md"
# check_links <file>...: every Markdown link and picture in the installed docs leads to a file
# installed beside it (web addresses and anchors within the page aside).
check_links() {
    local doc target path
    for doc in "$@"; do
        [ -f "$doc" ] || fail "no $doc"
        while read -r target; do
            target=${target%%#*}
            case "$target" in
                '' | http://* | https://* | mailto:*) continue ;;
                /*) fail "${doc#"$stage"/} links to an absolute path: $target" ;;
            esac
            path=$(dirname "$doc")/$target
            [ -e "$path" ] || fail "${doc#"$stage"/} links to $target, which is not installed"
        done < <(grep -oE '\]\([^) ]+\)|src="[^"]+"' "$doc" | sed -E 's/^\]\((.*)\)$/\1/; s/^src="(.*)"$/\1/')
    done
}
check_links "$stage/share/doc/varnok/README.md" "$stage/share/doc/varnok/docs/user-guide.md"
for f in SessionTestHooks.h varnok-simreceiver varnok_screenshots varnok_bt_probe; do
    if [ -n "$(find "$stage" -name "$f")" ]; then fail "installed, but a test tool: $f"; fi
done
# The settings probe (a test seam writing a server and a password) is not in a release build.
if grep -qaF "probe-secret" "$stage/bin/Varnok"; then fail "the installed program holds the settings probe"; fi
cmp -s "$stage/share/varnok/configs/radioconfig.vnk" app/settings/configs/radioconfig.vnk ||
    fail "the shipped radioconfig.vnk differs from the source"
for lib in BVParse BVComm BVDevice; do
    soname=$(readelf -d "$stage/$libdir/lib$lib.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [[ "$soname" =~ ^lib$lib\.so\.[0-9]+$ ]] || fail "lib$lib has no versioned SONAME: '$soname'"
    [ -e "$stage/$libdir/$soname" ] || fail "no $soname beside lib$lib.so"
done
for f in "$stage/bin/Varnok" "$stage/$libdir"/lib*.so; do
    if readelf -d "$f" | grep -qE 'R(UN)?PATH'; then fail "$f carries an RPATH"; fi
done
# Hardening: bind now and relro everywhere, the program position-independent.
for f in "$stage/bin/Varnok" "$stage/$libdir"/lib*.so; do
    readelf -d "$f" | grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' || fail "$f is not linked with -z now"
    readelf -lW "$f" | grep -q GNU_RELRO || fail "$f has no RELRO segment"
done
readelf -h "$stage/bin/Varnok" | grep -q 'DYN' || fail "Varnok is not a position-independent executable"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$stage/share/applications/varnok.desktop"
fi
appstreamcli validate --no-net "$stage/share/metainfo/invalid.varnok.varnok.metainfo.xml" ||
    fail "appstreamcli refuses the metainfo"
# Every picture the guide shows is installed beside it.
for png in $(grep -o 'screenshots/[a-z0-9-]*\.png' docs/user-guide.md | sort -u); do
    [ -e "$stage/share/doc/varnok/docs/$png" ] || fail "the guide shows $png, which is not installed"
done
# One version: the project's, in the program, its manual page and its metainfo.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(env -i LD_LIBRARY_PATH="$stage/$libdir" "$stage/bin/Varnok" --version)" = "Varnok $version" ] ||
    fail "Varnok --version does not print 'Varnok $version'"
[ "$(env -i LD_LIBRARY_PATH="$stage/$libdir" "$stage/bin/varnok" --version)" = "Varnok $version" ] ||
    fail "varnok --version does not print 'Varnok $version'"
zcat "$stage/share/man/man1/Varnok.1.gz" | grep -q "^\.TH VARNOK 1 \".*\" \"Varnok $version\"" ||
    fail "the manual page's footer does not name Varnok $version"
grep -q "<release version=\"$version\"" "$stage/share/metainfo/invalid.varnok.varnok.metainfo.xml" ||
    fail "the metainfo's release is not $version"
# The package version names the build: the upstream version and a Debian revision naming the
# commit (cmake/debian/package_version.cmake); the Debian changelog's first entry is that
# version. Each changelog keeps its own dates.
full=$(cat "$build/packaging/package-version")
[[ "$full" == "$version-"* ]] || fail "the package version $full is not of $version"
zcat "$stage/share/doc/varnok/changelog.Debian.gz" | head -n 1 | grep -qF "varnok ($full) " ||
    fail "the Debian changelog's first entry is not $full:
$(zcat "$stage/share/doc/varnok/changelog.Debian.gz" | head -n 1)"
grep -qE "^$version \([0-9]{4}-[0-9]{2}-[0-9]{2}\)\$" docs/changelog || fail "docs/changelog has no dated entry for $version"
if [ -d .git ] || [ -f .git ]; then
    # Built from this checkout: the version names its commit.
    [ "$(package_version "$(pwd)" HEAD)" = "$full" ] ||
        fail "the packages are $full, not what HEAD gives: $(package_version "$(pwd)" HEAD)"
    # A checkout whose HEAD is tagged with the version builds the plain revision.
    if git tag --points-at HEAD | grep -qxE "v?${version//./\\.}"; then
        [ "$full" = "$version-1" ] || fail "HEAD is tagged with $version but the packages are $full"
    fi
    # Two commits, even of the same second, give two versions, the later one higher, and a
    # commit tagged with the version gives the plain revision (in a scratch clone without the
    # checkout's tags, so the version's tag is free there whatever this checkout has).
    clone=$work/version-clone
    git clone -q --shared --no-checkout --no-tags . "$clone"
    git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"
    next=$(cd "$clone" && GIT_COMMITTER_DATE="$(git log -1 --format=%cI HEAD)" \
        GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@varnok.invalid GIT_COMMITTER_NAME=check \
        GIT_COMMITTER_EMAIL=check@varnok.invalid git commit-tree -p HEAD -m next "HEAD^{tree}")
    v_head=$(package_version "$clone" HEAD)
    v_next=$(package_version "$clone" "$next")
    [ "$v_head" != "$v_next" ] || fail "two commits give one package version: $v_head"
    dpkg --compare-versions "$v_next" gt "$v_head" ||
        fail "the later commit's $v_next is not above $v_head"
    git -C "$clone" tag "v$version" "$next"
    [ "$(package_version "$clone" "$next")" = "$version-1" ] ||
        fail "the commit tagged v$version is not $version-1: $(package_version "$clone" "$next")"
    dpkg --compare-versions "$version-1~nogit" lt "$v_head" || fail "a build without git sorts above $v_head"
    versions="$v_head, the next commit $v_next, tagged $version-1"
else
    versions="$full (no git history here: the commits' versions not compared)"
fi
[ "$(package_version /nonexistent HEAD)" = "$version-1~nogit" ] ||
    fail "a tree without git history is not $version-1~nogit"
# The metainfo provides every command the package installs.
for command in "$stage"/bin/*; do
    grep -q "<binary>${command##*/}</binary>" "$stage/share/metainfo/invalid.varnok.varnok.metainfo.xml" ||
        fail "the metainfo does not provide the command ${command##*/}"
done
[ "$(PKG_CONFIG_PATH="$stage/$libdir/pkgconfig" pkg-config --modversion BVDevice)" = \
    "$(sed -n 's/^set(VARNOK_LIBRARIES_VERSION \([0-9.]*\))/\1/p' cmake/VarnokInstall.cmake)" ] ||
    fail "BVDevice.pc does not carry the libraries' own version"
step "staged install: files, SONAMEs, multiarch, no RPATH, hardened, no settings probe, desktop entry, metainfo, one version ($version), packages $versions, varnok links, README, changelog, no dangling doc link"

# ---- 2. The staged program with a fresh HOME
# --help and --version answer before any display is asked for (none is given here).
help=$(env -i LD_LIBRARY_PATH="$stage/$libdir" "$stage/bin/Varnok" --help) ||
    fail "Varnok --help failed without a display"
grep -q -- "--channel0-editor" <<<"$help" || fail "Varnok --help does not list --channel0-editor:
$help"
# run_varnok <prefix> <home> [VAR=value...]: starts <prefix>/bin/Varnok on a virtual X display
# in an environment of only what it needs, with the read-only first-paint probe (it reports and
# ends); prints its output.
run_varnok() {
    local prefix=$1 home=$2
    shift 2
    local runtime=$home/run
    mkdir -p "$runtime"
    chmod 700 "$runtime"
    # A start number of its own makes a clash with another virtual display unlikely.
    # shellcheck disable=SC2016  # expanded by the inner shell, inside the virtual display
    xvfb-run -a -n $((100 + RANDOM % 400)) bash -c 'exec env -i PATH="$PATH" \
        DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" "$@"' run_varnok \
        HOME="$home" XDG_RUNTIME_DIR="$runtime" LD_LIBRARY_PATH="$prefix/$libdir" \
        QT_QPA_PLATFORM=xcb VARNOK_STARTUP_PROBE=1 "$@" "$prefix/bin/Varnok" 2>&1
}
expect_line() {
    grep -qxF -- "$2" <<<"$1" || fail "expected the line '$2' in:
$1"
}
mode_of() { stat -c %a "$1"; }
# Every file under a folder with its mode, size and content digest.
snapshot() { (cd "$1" && find . -printf '%p %m %s\n' -type f -exec md5sum {} + | sort); }
# check_first_start <output> <configs folder> <log folder>: what the first start makes.
check_first_start() {
    local out=$1 configs=$2 logs=$3
    expect_line "$out" "menu Connection|Exit"
    [ -d "$configs" ] || fail "the first start made no settings folder $configs"
    [ "$(mode_of "$configs")" = 700 ] || fail "$configs has mode $(mode_of "$configs")"
    [ "$(mode_of "$(dirname "$configs")")" = 700 ] || fail "$(dirname "$configs") is not 0700"
    [ -d "$logs" ] || fail "the first start made no log folder $logs"
    [ ! -e "$configs/radioconfig.vnk" ] || fail "radioconfig.vnk was copied among the settings"
}

home=$work/home
mkdir -p "$home"
find "$stage" -printf '%p %s %T@\n' | sort >"$work/stage-before"
out=$(run_varnok "$stage" "$home" XDG_CONFIG_HOME="$home/xdg-config" XDG_STATE_HOME="$home/xdg-state")
check_first_start "$out" "$home/xdg-config/varnok/configs" "$home/xdg-state/varnok"
find "$stage" -printf '%p %s %T@\n' | sort >"$work/stage-after"
diff "$work/stage-before" "$work/stage-after" >&2 ||
    fail "the program changed its install folder (above)"
[ ! -e "$home/.config" ] || fail "settings went to ~/.config although XDG_CONFIG_HOME was set"

# Stand-ins for the settings a user has: servers and the radio password. The test seam that
# wrote into them is not in this build: with it asked for, they stay as they were.
configs=$home/xdg-config/varnok/configs
printf '<?xml version="1.0"?>\n<netserver><server name="caster" port="2101"/></netserver>\n' \
    >"$configs/netserver.vnk"
printf '0123456789abcdef738205194613' >"$configs/authority.vnk"
chmod 600 "$configs/netserver.vnk" "$configs/authority.vnk"
snapshot "$home/xdg-config" >"$work/settings-before"
out=$(run_varnok "$stage" "$home" XDG_CONFIG_HOME="$home/xdg-config" XDG_STATE_HOME="$home/xdg-state" \
    VARNOK_STARTUP_PROBE=settings)
check_first_start "$out" "$configs" "$home/xdg-state/varnok"
if grep -qE '^(servers|login) ' <<<"$out"; then fail "the settings probe ran:
$out"; fi
snapshot "$home/xdg-config" >"$work/settings-after"
diff "$work/settings-before" "$work/settings-after" >&2 ||
    fail "VARNOK_STARTUP_PROBE=settings changed the user's settings (above)"
# An ordinary user whose receiver is not there: the attempt fails, and the log the guide names
# says where it went and why, and holds no password of the settings. Run as root, the check
# starts the program as the user nobody.
as_user=()
user_home=$work/user-home
mkdir -p "$user_home/.config/varnok/configs" "$user_home/run"
chmod 700 "$user_home/.config" "$user_home/.config/varnok" "$user_home/.config/varnok/configs" \
    "$user_home/run"
printf '<?xml version="1.0"?>\n<netserver><server name="caster" port="2101" user="surveyor" password="probe-pass-7731"/></netserver>\n' \
    >"$user_home/.config/varnok/configs/netserver.vnk"
chmod 600 "$user_home/.config/varnok/configs/netserver.vnk"
if [ "$(id -u)" -eq 0 ]; then
    as_user=(runuser -u nobody --)
    chown -R nobody: "$user_home"
    chmod 755 "$work"
fi
missing=$work/no-such-tty
# Started in a zone away from UTC: the log's stamps are the user's clock with its offset.
zone=America/Denver
[ -e "/usr/share/zoneinfo/$zone" ] || zone=MST7MDT,M3.2.0,M11.1.0
hour_before=$(TZ=$zone date '+%Y-%m-%d %H')
out=$("${as_user[@]}" env -i PATH="$PATH" HOME="$user_home" XDG_RUNTIME_DIR="$user_home/run" \
    TZ="$zone" LD_LIBRARY_PATH="$stage/$libdir" QT_QPA_PLATFORM=offscreen VARNOK_STARTUP_PROBE=connect \
    VARNOK_COM_MAP="1=$missing" "$stage/bin/Varnok" 2>&1) || fail "the connection probe failed:
$out"
grep -q "^message Connection Failed!" <<<"$out" || fail "the failed attempt said no 'Connection Failed!':
$out"
log=$user_home/.local/state/varnok/log.txt
[ -f "$log" ] || fail "no $log after a failed connection"
grep -q "Varnok $version started" "$log" || fail "the log does not name the program's version:
$(cat "$log")"
hour_after=$(TZ=$zone date '+%Y-%m-%d %H')
offset=$(TZ=$zone date +%z)
stamp=$(grep -m1 "Varnok $version started" "$log" | cut -c1-25)
[[ "$stamp" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ [-+][0-9]{4}$ &&
    "${stamp:20}" == "$offset" &&
    ("${stamp:0:13}" == "$hour_before" || "${stamp:0:13}" == "$hour_after") ]] ||
    fail "the log's stamp '$stamp' is not the clock in $zone ($hour_before, $offset)"
grep -qF "Connecting: serial port COM1 ($missing), device type Survey RTK" "$log" ||
    fail "the log does not name the attempt:
$(cat "$log")"
grep -qF "Connection failed: serial port COM1 ($missing) did not open: No such file or directory (ENOENT)" \
    "$log" || fail "the log does not name the cause:
$(cat "$log")"
if grep -rqF "probe-pass-7731" "$user_home/.local/state/varnok"; then fail "a password reached the logs"; fi
step "staged program: settings folder under XDG_CONFIG_HOME, log under XDG_STATE_HOME stamped in the user's zone, settings untouched by the probe variable, a failed attempt logged with its cause and no password"

# ---- 3. Consumers of the installed libraries
flags=$(PKG_CONFIG_PATH="$stage/$libdir/pkgconfig" pkg-config --cflags --libs BVParse)
[[ "$flags" == *"-I$stage/include"* && "$flags" == *"-lBVParse"* ]] ||
    fail "pkg-config gives '$flags'"
# shellcheck disable=SC2086
g++ -std=c++17 tests/install/pkgconfig_consumer.cpp $flags -o "$work/pc-consumer"
LD_LIBRARY_PATH="$stage/$libdir" "$work/pc-consumer" | grep -qx "pkg-config consumer ok" ||
    fail "the pkg-config consumer did not run"
PKG_CONFIG_PATH="$stage/$libdir/pkgconfig" pkg-config --exists BVDevice || fail "no BVDevice.pc"
cmake -S tests/install/consumer -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$stage" \
    >/dev/null
cmake --build "$work/consumer" >/dev/null
# shellcheck disable=SC2016  # an NMEA sentence, not an expansion
printf '$GPGGA,000000.00,0000.0000,N,00000.0000,E,0,00,,,M,,M,,*66\r\n' >"$work/replay.txt"
LD_LIBRARY_PATH="$stage/$libdir" "$work/consumer/consumer" "$work/replay.txt" | grep -qx "consumer ok" ||
    fail "the find_package consumer did not run"
step "pkg-config and find_package consumers build and run"

# ---- 4. The Debian packages
# The packages of this build, by the version it names them with (not an older build's beside).
deb_of() { find "$build" -maxdepth 1 -name "${1}_${full}_*.deb"; }
debs=()
for p in varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev; do
    deb=$(deb_of "$p")
    [ -n "$deb" ] || fail "no ${p}_${full}_*.deb in $build"
    [ "$(dpkg-deb -f "$deb" Package)" = "$p" ] || fail "$deb is not the package $p"
    contents=$(dpkg-deb -c "$deb")
    if grep -qE 'simreceiver|varnok_screenshots|SessionTestHooks' <<<"$contents"; then
        fail "$p holds test tools"
    fi
    grep -q "/usr/share/doc/$p/copyright$" <<<"$contents" || fail "$p has no copyright file"
    # Folders are 0755 whatever the builder's umask was.
    if awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' <<<"$contents" | grep .; then
        fail "$p has folders that are not 0755 (above)"
    fi
    grep -q "/usr/share/doc/$p/changelog.Debian.gz$" <<<"$contents" || fail "$p has no changelog"
    debs+=("$(realpath "$deb")")
done
[ "$(dpkg-deb -f "$(deb_of varnok)" Version)" = "$full" ] || fail "varnok's version is not $full"
depends=$(dpkg-deb -f "$(deb_of varnok)" Depends)
for p in libqt6widgets6 libtinyxml2 "libbvdevice1 (= $full)" "libbvparse1 (= $full)" "libbvcomm1 (= $full)"; do
    [[ "$depends" == *"$p"* ]] || fail "varnok does not depend on $p: $depends"
done
[[ "$(dpkg-deb -f "$(deb_of varnok)" Recommends)" == *bluez* ]] || fail "varnok does not recommend bluez"
[[ "$(dpkg-deb -f "$(deb_of libbvdevice1)" Depends)" == *"libbvparse1 (= $full)"* ]] ||
    fail "libbvdevice1 does not depend on libbvparse1"
for lib_so in BVParse:1 BVComm:1 BVDevice:1; do
    lib=${lib_so%:*} so=${lib_so#*:}
    p=$(tr '[:upper:]' '[:lower:]' <<<"lib${lib}${so}")
    contents=$(dpkg-deb -c "$(deb_of "$p")")
    grep -q "/usr/$libdir/lib$lib.so.$so -> " <<<"$contents" || fail "$p has no lib$lib.so.$so"
    if grep -qE "lib$lib\.so( |$)|/include/|\.pc$" <<<"$contents"; then
        fail "$p holds development files"
    fi
    control=$work/control-$p
    dpkg-deb -e "$(deb_of "$p")" "$control"
    grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "$p has no ldconfig trigger"
    grep -q "^lib$lib $so $p" "$control/shlibs" || fail "$p has no shlibs entry"
    for s in preinst postinst prerm postrm; do
        [ ! -e "$control/$s" ] || fail "$p has a $s script"
    done
    dev=$(dpkg-deb -c "$(deb_of varnok-dev)")
    grep -q "/usr/$libdir/lib$lib.so -> " <<<"$dev" || fail "varnok-dev has no lib$lib.so link"
    grep -q "/usr/$libdir/pkgconfig/$lib.pc$" <<<"$dev" || fail "varnok-dev has no $lib.pc"
done
# The debug symbols: a .ddeb beside the program and each library, depending on exactly that
# package, with its doc folder and an md5sums naming its files from the root;
# each ELF file of the package is stripped, and its symbols with their line tables are in the
# .ddeb under the file's build ID, where gdb looks.
ddebs=()
for p in varnok libbvparse1 libbvcomm1 libbvdevice1; do
    ddeb=$(find "$build" -maxdepth 1 -name "${p}-dbgsym_${full}_*.ddeb")
    [ -n "$ddeb" ] || fail "no ${p}-dbgsym_${full}_*.ddeb in $build"
    [ "$(dpkg-deb -f "$ddeb" Package)" = "$p-dbgsym" ] || fail "$ddeb is not the package $p-dbgsym"
    [ "$(dpkg-deb -f "$ddeb" Depends)" = "$p (= $full)" ] ||
        fail "$p-dbgsym depends on '$(dpkg-deb -f "$ddeb" Depends)', not on $p (= $full)"
    unpacked=$work/ddeb-$p
    dpkg-deb -R "$ddeb" "$unpacked"
    # Its doc folder is the package's own, by a link, as Debian's debug packages have it.
    [ "$(readlink "$unpacked/usr/share/doc/$p-dbgsym")" = "$p" ] ||
        fail "/usr/share/doc/$p-dbgsym is not a link to $p"
    if find "$unpacked/usr" -type f ! -path '*/usr/lib/debug/.build-id/*.debug' | grep -q .; then
        fail "$p-dbgsym holds other files than symbols"
    fi
    (cd "$unpacked" && md5sum --quiet -c DEBIAN/md5sums) >&2 ||
        fail "the md5sums of $p-dbgsym do not name its files (above)"
    [ "$(wc -l <"$unpacked/DEBIAN/md5sums")" = "$(find "$unpacked/usr" -type f | wc -l)" ] ||
        fail "the md5sums of $p-dbgsym do not list every file"
    files=$work/deb-$p
    dpkg-deb -x "$(deb_of "$p")" "$files"
    elves=0
    while read -r elf; do
        sections=$(readelf -SW "$elf")
        if grep -qE ' \.(symtab|debug_info) ' <<<"$sections"; then
            fail "$p: ${elf#"$files"} is not stripped"
        fi
        id=$(readelf -n "$elf" | sed -n 's/^ *Build ID: //p')
        [ -n "$id" ] || fail "$p: ${elf#"$files"} has no build ID"
        symbols=$unpacked/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
        [ -f "$symbols" ] || fail "$p-dbgsym has no symbols for ${elf#"$files"} (build ID $id)"
        sections=$(readelf -SW "$symbols" 2>/dev/null)
        grep -q ' \.debug_line ' <<<"$sections" ||
            fail "the symbols of ${elf#"$files"} have no line table"
        elves=$((elves + 1))
    done < <(find "$files/usr/bin" "$files/usr/lib" -type f \( -path '*/bin/*' -o -name '*.so.*' \) 2>/dev/null)
    [ "$elves" -gt 0 ] || fail "$p holds no program or library"
    ddebs+=("$(realpath "$ddeb")")
done
# Every dependency is installable here (simulated, nothing changes).
apt-get install -s -qq "${debs[@]}" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "the packages' dependencies do not resolve"
}
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
# No ldconfig here: the trigger it would run is the machine's, not this root's.
dpkg --force-not-root --force-depends --force-script-chrootless --no-triggers \
    --instdir="$root" --admindir="$admin" -i "${debs[@]}" "${ddebs[@]}" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log" >&2
    fail "dpkg did not install the packages"
}
for p in varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev varnok-dbgsym libbvparse1-dbgsym \
    libbvcomm1-dbgsym libbvdevice1-dbgsym; do
    dpkg --admindir="$admin" -s "$p" | grep -qE '^Status: install ok (installed|triggers-pending)' ||
        fail "dpkg does not list $p as installed"
done
deb_home=$work/deb-home
mkdir -p "$deb_home"
out=$(run_varnok "$root/usr" "$deb_home")
check_first_start "$out" "$deb_home/.config/varnok/configs" "$deb_home/.local/state/varnok"
# Every /usr path the installed README and guide name is installed (the file's own patterns and
# placeholders aside).
for doc in "$root/usr/share/doc/varnok/README.md" "$root/usr/share/doc/varnok/docs/user-guide.md"; do
    # shellcheck disable=SC2016  # backquotes of Markdown, not an expansion
    while read -r path; do
        [ -e "$root$path" ] || fail "${doc#"$root"} names $path, which the packages do not install"
    done < <(grep -oE '`/usr/[^`*<>…]+`' "$doc" | tr -d '`' | sort -u)
done
# gdb_line <binary> <function>: where gdb, reading the installed symbols, puts the function.
gdb_line() {
    gdb -batch -nx -iex "set debug-file-directory $root/usr/lib/debug" -ex "info line $2" "$1" 2>&1
}
for entry in "usr/bin/Varnok main app/main.cpp" \
    "usr/$libdir/libBVParse.so.1 Brevan2011::BVParse::Em_Gnss::Get_Gnss_Pos Em_Gnss_Board.cpp" \
    "usr/$libdir/libBVComm.so.1 Brevan2011::BVComm::SetLogDirectory PortPaths.cpp" \
    "usr/$libdir/libBVDevice.so.1 Brevan2011::BVDevice::EmGnss_Receiver::Port_Close EmGnss_Receiver.cpp"; do
    read -r file function source <<<"$entry"
    line=$(gdb_line "$root/$file" "$function")
    grep -qE "^Line [0-9]+ of \"[^\"]*${source}[^\"]*\"" <<<"$line" ||
        fail "gdb finds no line of $function in /$file:
$line"
done
step "packages ${debs[*]##*/} ${ddebs[*]##*/}: contents, stripped binaries with their symbols apart, dependencies resolve, dpkg installs them, the docs' paths exist, the program starts, gdb reads lines of the program and its libraries"

# ---- 5. apt on this machine, and a backtrace a surveyor's support desk can read
if [ "$(id -u)" -ne 0 ]; then
    step "not root: apt and the backtrace of the installed program not checked"
    exit 0
fi
for p in varnok libbvparse1 libbvcomm1 libbvdevice1 varnok-dev; do
    if dpkg-query -W -f '${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^[ih]i'; then
        fail "$p is already installed on this machine: remove it before the check"
    fi
done
# apt reads the files as the unprivileged user _apt: a copy where it may.
aptdir=$work/apt
mkdir -p "$aptdir"
cp "${debs[@]}" "${ddebs[@]}" "$aptdir/"
chmod -R a+rX "$aptdir"
chmod a+x "$work"
installed() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^.i/ { print $2 }' | sort; }
installed >"$work/installed-before"
# Whatever apt brought is purged again, also when a check below fails.
remove_again() {
    installed | comm -13 "$work/installed-before" - >"$work/installed-added"
    if [ -s "$work/installed-added" ]; then
        xargs apt-get purge -y -qq -o DPkg::Lock::Timeout=600 <"$work/installed-added" \
            >"$work/apt-purge.log" 2>&1 || cat "$work/apt-purge.log" >&2
    fi
}
trap 'remove_again; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$aptdir"/*.deb "$aptdir"/*.ddeb >"$work/apt-install.log" 2>&1 || {
    cat "$work/apt-install.log" >&2
    fail "apt did not install the packages and their debug symbols"
}
for p in varnok-dbgsym libbvparse1-dbgsym libbvcomm1-dbgsym libbvdevice1-dbgsym; do
    dpkg-query -W -f '${db:Status-Abbrev}' "$p" | grep -q '^ii' || fail "apt did not install $p"
done
# The installed program under gdb, stopped in the library (not in the program's call stub to
# it) where the program hands its log folder to BVComm: the
# backtrace names the library's function and the program's, with their files and lines.
gdb_home=$work/gdb-home
mkdir -p "$gdb_home/run"
chmod 700 "$gdb_home/run"
backtrace=$(cd "$work" && env -i PATH="$PATH" HOME="$gdb_home" XDG_RUNTIME_DIR="$gdb_home/run" \
    QT_QPA_PLATFORM=offscreen VARNOK_STARTUP_PROBE=1 \
    gdb -batch -nx -ex 'break main' -ex run -ex delete \
    -ex 'break -source PortPaths.cpp -function Brevan2011::BVComm::SetLogDirectory' -ex continue \
    -ex bt --args varnok 2>&1)
# The files are named by their path in the source tree, not by the build machine's.
if ! grep -qE '^#0 +(0x[0-9a-f]+ in )?Brevan2011::BVComm::SetLogDirectory ?\(.*\) at ports/src/PortPaths\.cpp:[0-9]+$' <<<"$backtrace" ||
    ! grep -qE '^#[0-9]+ .* at app/shell/application\.cpp:[0-9]+$' <<<"$backtrace"; then
    fail "gdb gives no readable backtrace of the installed varnok:
$backtrace"
fi
grep -E '^#[0-9]' <<<"$backtrace" | sed 's/^/     /'
remove_again
trap 'rm -rf "$work"' EXIT
if dpkg-query -W -f '${db:Status-Abbrev}\n' varnok varnok-dbgsym 2>/dev/null | grep -q '^.i'; then
    fail "the packages were not removed again"
fi
step "apt installs the packages with their .ddeb, gdb backtraces the installed varnok with files and lines (above), the packages purged again"
