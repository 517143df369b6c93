# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS, written by
# VarnokInstall.cmake), before it copies them to the build folder. Two things CPack 3.25 does
# that the packages must not keep:
#  - each -dbgsym .ddeb has an md5sums file naming its files by the build folder's staging path,
#    and no doc folder: it gets md5sums relative to the root, the symbol files readable but not
#    executable, its Installed-Size counted again, and usr/share/doc/<package>-dbgsym as a link
#    to the doc folder of the package it depends on (what Debian's own -dbgsym packages have;
#    a debug package holds no other file);
#  - once a library component has a debug package, CPack adds postinst and postrm scripts that
#    call ldconfig to its .deb: the library packages have an ldconfig trigger instead, and
#    lose those scripts again.
# Every package is rewritten: SOURCE_DATE_EPOCH's time stamps, root as owner, its files in
# sorted order and every folder 0755 (CPack takes the modes of the folders it makes from the
# builder's umask): the same bytes from any build folder, under any umask.
#   VARNOK_NO_SCRIPT_PACKAGES  the packages that must have no maintainer scripts
#   VARNOK_REPACK_WORK         a scratch folder
find_program(VARNOK_DPKG_DEB dpkg-deb REQUIRED)
set(varnok_ddebs)
set(varnok_debs)
foreach(f IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(d "${f}" DIRECTORY)
    file(GLOB found "${d}/*.ddeb")
    list(APPEND varnok_ddebs ${found})
    file(GLOB found "${d}/*.deb")
    list(APPEND varnok_debs ${found})
endforeach()
list(REMOVE_DUPLICATES varnok_ddebs)
list(REMOVE_DUPLICATES varnok_debs)
if(NOT varnok_ddebs)
    message(FATAL_ERROR "post_build: CPack wrote no .ddeb beside ${CPACK_PACKAGE_FILES}")
endif()

# varnok_repack(<package file> <shell commands run in the unpacked root, $1 the package name>)
function(varnok_repack file commands)
    get_filename_component(name "${file}" NAME)
    string(REGEX REPLACE "_.*" "" package "${name}")
    set(root "${VARNOK_REPACK_WORK}/${package}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${VARNOK_REPACK_WORK}")
    execute_process(COMMAND "${VARNOK_DPKG_DEB}" -R "${file}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND bash -c "set -euo pipefail\ncd \"$2\"\n${commands}
find . -type d -exec chmod 0755 {} +
find . -exec touch -h -d \"@$SOURCE_DATE_EPOCH\" {} +" repack "${package}" "${root}"
        RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "post_build: rewriting ${name} failed: ${err}")
    endif()
    file(REMOVE "${file}")
    execute_process(
        COMMAND "${VARNOK_DPKG_DEB}" --root-owner-group -Zxz -z9 --threads-max=1
                --build "${root}" "${file}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endfunction()

foreach(ddeb IN LISTS varnok_ddebs)
    # md5sums names each file from the root ("usr/lib/debug/..."); Installed-Size is in KiB,
    # each file rounded up and each folder and link one, as dpkg-gencontrol counts it.
    varnok_repack("${ddeb}" [=[
main=${1%-dbgsym}
grep -qx "Depends: $main (= .*)" DEBIAN/control
mkdir -p usr/share/doc
ln -s "$main" "usr/share/doc/$1"
find usr/lib/debug -type f -exec chmod 0644 {} +
find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums
size=$(find usr -printf '%y %s\n' | awk '$1 == "f" { n += int(($2 + 1023) / 1024); next } { n += 1 } END { print n }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" DEBIAN/control]=])
endforeach()

foreach(deb IN LISTS varnok_debs)
    get_filename_component(name "${deb}" NAME)
    string(REGEX REPLACE "_.*" "" package "${name}")
    if(package IN_LIST VARNOK_NO_SCRIPT_PACKAGES)
        varnok_repack("${deb}" [=[
for s in postinst postrm; do
    if [ -e "DEBIAN/$s" ]; then
        grep -qE '^[[:space:]]*ldconfig$' "DEBIAN/$s"
        rm "DEBIAN/$s"
    fi
done]=])
    else()
        varnok_repack("${deb}" "")
    endif()
endforeach()
