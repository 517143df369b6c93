# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS, written by
# VarnokInstall.cmake), before it copies them to the build folder. CPack 3.25 writes each
# -dbgsym .ddeb with an md5sums file that names the files by the build folder's staging path
# and without a doc folder; this rewrites each one with its md5sums relative to the root, the
# doc files every other package has, and its Installed-Size counted again. The time stamps are
# SOURCE_DATE_EPOCH's, the owner root, the order sorted: the same bytes from any build folder.
#   VARNOK_PACKAGE_DOCS  the files of share/doc/<package>
#   VARNOK_DBGSYM_WORK   a scratch folder
find_program(VARNOK_DPKG_DEB dpkg-deb REQUIRED)
set(varnok_ddebs)
foreach(f IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(d "${f}" DIRECTORY)
    file(GLOB found "${d}/*.ddeb")
    list(APPEND varnok_ddebs ${found})
endforeach()
list(REMOVE_DUPLICATES varnok_ddebs)
if(NOT varnok_ddebs)
    message(FATAL_ERROR "dbgsym: CPack wrote no .ddeb beside ${CPACK_PACKAGE_FILES}")
endif()

foreach(ddeb IN LISTS varnok_ddebs)
    get_filename_component(name "${ddeb}" NAME)
    string(REGEX REPLACE "_.*" "" package "${name}")
    set(root "${VARNOK_DBGSYM_WORK}/${package}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${VARNOK_DBGSYM_WORK}")
    execute_process(COMMAND "${VARNOK_DPKG_DEB}" -R "${ddeb}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL ${VARNOK_PACKAGE_DOCS} DESTINATION "${root}/usr/share/doc/${package}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)
    # md5sums names each file from the root ("usr/lib/debug/..."); Installed-Size is in KiB,
    # each file rounded up and each folder one, as dpkg-gencontrol counts it.
    execute_process(COMMAND bash -c [[
set -euo pipefail
cd "$1"
find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums
size=$(find usr -printf '%y %s\n' | awk '$1 == "d" { n += 1; next } { n += int(($2 + 1023) / 1024) } END { print n }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" DEBIAN/control
find . -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
]] fix "${root}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${ddeb}")
    execute_process(
        COMMAND "${VARNOK_DPKG_DEB}" --root-owner-group -Zxz -z9 --threads-max=1
                --build "${root}" "${ddeb}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endforeach()
