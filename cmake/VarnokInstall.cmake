# Install rules and the Debian packages.
#   cmake --install build/release --prefix <dir>          the program, libraries and data
#   cmake --build --preset release --target package       build/release/*.deb, one per component
# Installed: bin/Varnok with its manual page, and bin/varnok linked to it (the name the package,
# the menu entry and the data folder use); the three libraries with their headers, a CMake
# package each (find_package(BVDevice) finds BVParse and BVComm) and pkg-config files; the
# icons, the desktop entry, the AppStream metainfo and the shipped
# share/varnok/configs/radioconfig.vnk; a copyright file, the Debian changelog and the upstream
# changelog (docs/changelog) in share/doc/<package>, and the user's README
# (docs/README.installed.md, not the developers' README.md) and the user's guide in
# share/doc/varnok. The test tools (the simulated receiver, the screenshot tool) are not
# installed. Nothing gets an RPATH: the libraries sit in the system's library folder
# (lib/<multiarch triplet> when the prefix is /usr, as in the release preset).
#
# Packages (CPack components): varnok (the program), lib<name><soversion> in lower case for
# each library (its runtime file), varnok-dev (headers, .so links, CMake and pkg-config files).
# Beside the program and each library package CPack writes <package>-dbgsym_<version>_<arch>.ddeb
# with the detached debug symbols (cmake/debian/post_build.cmake puts their md5sums and doc
# folder right, and keeps the library packages free of the ldconfig scripts CPack then adds).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(varnok_cmake_dir ${CMAKE_CURRENT_LIST_DIR})
# Folders made while installing are 0755 whatever the builder's umask (files have their modes
# from the install rules), so a package never holds a folder only root can read.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The libraries' own version, apart from the program's (PROJECT_VERSION): what find_package,
# pkg-config and the shlibs files compare. It moves with the libraries' interface, never with
# the program, so a consumer asking for find_package(BVDevice 0.1) keeps finding them.
set(VARNOK_LIBRARIES_VERSION 0.1)
string(REGEX MATCH "^[0-9]+" VARNOK_LIBRARIES_VERSION_MAJOR ${VARNOK_LIBRARIES_VERSION})

# varnok_install_library(<name> <soversion> <header folder> <description> [<required packages>...])
# A library's soversion moves on its own when its ABI changes.
function(varnok_install_library name soversion headers description)
    set(requires ${ARGN})
    set(version ${VARNOK_LIBRARIES_VERSION})
    if(NOT soversion EQUAL VARNOK_LIBRARIES_VERSION_MAJOR)
        set(version ${soversion}.0)
    endif()
    set_target_properties(${name} PROPERTIES VERSION ${version} SOVERSION ${soversion})
    # The runtime package is named after the soname, as Debian wants: libBVParse.so.1 is in
    # libbvparse1. A soversion moves when the ABI loses or changes anything (scripts/abi-check.sh).
    string(TOLOWER "lib${name}${soversion}" component)
    set_property(GLOBAL APPEND PROPERTY VARNOK_LIBRARY_COMPONENTS ${component})
    set_property(GLOBAL PROPERTY VARNOK_LIBRARY_OF_${component} ${name})
    set_property(GLOBAL PROPERTY VARNOK_SOVERSION_OF_${component} ${soversion})
    install(TARGETS ${name} EXPORT ${name}Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT ${component} NAMELINK_COMPONENT varnok-dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    install(DIRECTORY ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT varnok-dev
        FILES_MATCHING PATTERN "*.h" PATTERN "*.def")

    set(pkg_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
    install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION ${pkg_dir}
        COMPONENT varnok-dev)
    set(VARNOK_PACKAGE ${name})
    set(VARNOK_PACKAGE_DEPENDENCIES "")
    foreach(r ${requires})
        string(APPEND VARNOK_PACKAGE_DEPENDENCIES
            "find_dependency(${r} ${VARNOK_LIBRARIES_VERSION})\n")
    endforeach()
    set(out ${CMAKE_BINARY_DIR}/install/${name})
    configure_package_config_file(${varnok_cmake_dir}/PackageConfig.cmake.in
        ${out}/${name}Config.cmake INSTALL_DESTINATION ${pkg_dir})
    write_basic_package_version_file(${out}/${name}ConfigVersion.cmake
        VERSION ${VARNOK_LIBRARIES_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES ${out}/${name}Config.cmake ${out}/${name}ConfigVersion.cmake
        DESTINATION ${pkg_dir} COMPONENT varnok-dev)

    # The .pc file names the prefix it is installed under (a staging folder, /usr in the
    # package), so it is written when installing.
    set(VARNOK_PACKAGE_DESCRIPTION "${description}")
    list(JOIN requires " " VARNOK_PC_REQUIRES)
    set(VARNOK_PC_PREFIX_TOKEN "@VARNOK_PC_PREFIX@")
    configure_file(${varnok_cmake_dir}/library.pc.in ${out}/${name}.pc.in @ONLY)
    install(CODE "set(VARNOK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${out}/${name}.pc.in\" \"${out}/${name}.pc\" @ONLY)"
        COMPONENT varnok-dev)
    install(FILES ${out}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT varnok-dev)
endfunction()

if(TARGET BVParse)
    # 1: Em_Gnss lost a public function (Step_Or_Resync).
    varnok_install_library(BVParse 1 ${PROJECT_SOURCE_DIR}/protocol/include/BVParse
        "GNSS receiver protocols: frames, commands, replies, NMEA 0183, RTCM 3")
endif()
if(TARGET BVComm)
    # 1: the port interface gained a virtual (WaitReadable).
    varnok_install_library(BVComm 1 ${PROJECT_SOURCE_DIR}/ports/include/BVComm
        "Serial, TCP, file-replay and Bluetooth ports, sockets and the core logger")
endif()
if(TARGET BVDevice)
    # The session's test seams live in its src/ folder and stay out of the headers.
    # 1: EmGnss_Receiver, which a program may make itself, gained a data member.
    varnok_install_library(BVDevice 1 ${PROJECT_SOURCE_DIR}/session/include/BVDevice
        "GNSS receiver session: read, parse and write threads and the command queue"
        BVParse BVComm)
endif()

if(TARGET Varnok)
    install(TARGETS Varnok RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT varnok)
    # What the program ships and reads, never writes (see ProgramLayout).
    set(data_dir ${CMAKE_INSTALL_DATADIR}/varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/app/settings/configs/radioconfig.vnk
        DESTINATION ${data_dir}/configs COMPONENT varnok)
    install(DIRECTORY ${VARNOK_PROGRAM_DIR}/translates/ DESTINATION ${data_dir}/translates
        COMPONENT varnok OPTIONAL FILES_MATCHING PATTERN "*.qm")
    set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/varnok.png
        DESTINATION ${icons}/64x64/apps COMPONENT varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/varnok-48.png
        DESTINATION ${icons}/48x48/apps RENAME varnok.png COMPONENT varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/varnok.svg
        DESTINATION ${icons}/scalable/apps COMPONENT varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/varnok.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/invalid.varnok.varnok.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT varnok)
    # The user's README and the guide with its pictures, laid out so that their links hold:
    # share/doc/varnok/README.md, share/doc/varnok/docs/user-guide.md. The repository's README.md
    # is the developers' and links to files no package holds.
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/README.installed.md DESTINATION ${doc_dir}
        RENAME README.md COMPONENT varnok)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md DESTINATION ${doc_dir}/docs
        COMPONENT varnok)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${doc_dir}/docs
        COMPONENT varnok FILES_MATCHING PATTERN "*.png")
endif()

# ---- Debian packages
# gzip -9n: no name or time stamp inside, so the same input gives the same bytes.
find_program(VARNOK_GZIP gzip REQUIRED)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})
function(varnok_gzip in out)
    execute_process(COMMAND ${VARNOK_GZIP} -9nc ${in} OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
endfunction()

# The project has no mail address yet: the field says so, and its address lies under the
# reserved .invalid domain, which never delivers (a package field needs one).
set(VARNOK_MAINTAINER "Varnok developers (no mail address yet) <nobody@varnok.invalid>")
# The packages' version names the commit they are built from, and their files carry its time
# (cmake/debian/package_version.cmake).
set(VARNOK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(VARNOK_UPSTREAM_VERSION ${PROJECT_VERSION})
include(${varnok_cmake_dir}/debian/package_version.cmake)
if(VARNOK_VERSION_NOTE)
    message(STATUS "${VARNOK_VERSION_NOTE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARNOK_GIT_FILES})
file(WRITE ${pkg_out}/package-version "${VARNOK_PACKAGE_VERSION}\n")
# A build of an untagged commit gets a changelog entry of its own, dated by the commit.
set(VARNOK_SNAPSHOT_ENTRY "")
if(NOT VARNOK_DEBIAN_REVISION STREQUAL "1")
    set(varnok_sde "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${VARNOK_SOURCE_DATE_EPOCH})
    string(TIMESTAMP varnok_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${varnok_sde}")
    if(VARNOK_COMMIT_ID)
        set(varnok_what "Built from commit ${VARNOK_COMMIT_ID}.")
    else()
        set(varnok_what "Built from a tree without git history.")
    endif()
    set(VARNOK_SNAPSHOT_ENTRY "varnok (${VARNOK_PACKAGE_VERSION}) UNRELEASED; urgency=medium

  * ${varnok_what}

 -- ${VARNOK_MAINTAINER}  ${varnok_date}

")
endif()
configure_file(${varnok_cmake_dir}/debian/changelog.Debian.in
    ${pkg_out}/changelog.Debian @ONLY)
varnok_gzip(${pkg_out}/changelog.Debian ${pkg_out}/changelog.Debian.gz)
varnok_gzip(${PROJECT_SOURCE_DIR}/docs/Varnok.1 ${pkg_out}/Varnok.1.gz)
# The upstream changelog, as Debian wants it: share/doc/<package>/changelog.gz.
varnok_gzip(${PROJECT_SOURCE_DIR}/docs/changelog ${pkg_out}/changelog.gz)
if(TARGET Varnok)
    install(FILES ${pkg_out}/Varnok.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT varnok)
    # The lower-case command and its manual page: relative links, installed as links.
    file(MAKE_DIRECTORY ${pkg_out}/links)
    file(CREATE_LINK Varnok ${pkg_out}/links/varnok SYMBOLIC)
    file(CREATE_LINK Varnok.1.gz ${pkg_out}/links/varnok.1.gz SYMBOLIC)
    install(FILES ${pkg_out}/links/varnok DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT varnok)
    install(FILES ${pkg_out}/links/varnok.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT varnok)
endif()

get_property(library_components GLOBAL PROPERTY VARNOK_LIBRARY_COMPONENTS)
set(components ${library_components} varnok-dev)
if(TARGET Varnok)
    list(PREPEND components varnok)
endif()
set(VARNOK_PACKAGE_DOCS ${varnok_cmake_dir}/debian/copyright ${pkg_out}/changelog.Debian.gz
    ${pkg_out}/changelog.gz)
foreach(c ${components})
    install(FILES ${VARNOK_PACKAGE_DOCS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${c} COMPONENT ${c})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VENDOR "The Varnok developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The binaries are stripped by CPack's debug-info split, which needs them unstripped here: the
# symbols go to a -dbgsym package for the program and each library (installed under
# /usr/lib/debug/.build-id/, where gdb looks), the packaged binaries keep none.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VARNOK_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNOK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Depends between the packages come from the component dependencies, "(= version)":
# dpkg-shlibdeps cannot name a sibling that is not installed.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Descriptions: the first line is the synopsis (CPACK_PACKAGE_DESCRIPTION_SUMMARY stays unset,
# or CPack puts it first in every package), then lines of at most 80 characters with CPack's
# indent.
set(common_text "Varnok configures GNSS survey receivers: it connects over a serial
port, Bluetooth or TCP and reads and changes the receiver's identity, RTK
base or rover set-up, static recording, UHF radio, GPRS/NTRIP link, Wi-Fi,
NMEA output and satellite channels.")

set(CPACK_COMPONENT_VARNOK_DEPENDS ${library_components})
set(CPACK_DEBIAN_VARNOK_PACKAGE_NAME varnok)
# Its Depends come from cmake/debian/shlibdeps.cmake, as the libraries' do.
set(CPACK_DEBIAN_VARNOK_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_VARNOK_PACKAGE_RECOMMENDS "bluez")
# What the settings buttons of the connection page start (app/shell/connect/connect.cpp):
# a Bluetooth panel and the network connection editor.
set(CPACK_DEBIAN_VARNOK_PACKAGE_SUGGESTS
    "blueman | gnome-control-center | bluedevil, network-manager-gnome")
set(CPACK_DEBIAN_VARNOK_PACKAGE_SECTION science)
set(CPACK_DEBIAN_VARNOK_DEBUGINFO_PACKAGE ON)
set(CPACK_COMPONENT_VARNOK_DESCRIPTION "configures GNSS survey receivers
${common_text}
.
This package holds the program Varnok.")

set(CPACK_DEBIAN_VARNOK-DEV_PACKAGE_NAME varnok-dev)
set(CPACK_DEBIAN_VARNOK-DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_VARNOK-DEV_DEPENDS ${library_components})
set(CPACK_COMPONENT_VARNOK-DEV_DESCRIPTION "GNSS receiver libraries of Varnok - development files
${common_text}
.
This package holds the headers, the .so links, the CMake packages and the
pkg-config files of the libraries BVParse, BVComm and BVDevice.")

# The library packages: no maintainer scripts. A triggers file has dpkg run ldconfig once
# at the end, and the shlibs file is written here, not by CPack, whose shlibs generation
# also adds postinst and postrm scripts calling ldconfig (lintian: maintscript-calls-ldconfig).
# Their Depends come from dpkg-shlibdeps run by cmake/debian/shlibdeps.cmake as CPack starts.
file(WRITE ${pkg_out}/triggers "activate-noawait ldconfig\n")
set(shlibdeps_libraries)
foreach(c ${library_components})
    string(TOUPPER ${c} C)
    get_property(target GLOBAL PROPERTY VARNOK_LIBRARY_OF_${c})
    get_property(soversion GLOBAL PROPERTY VARNOK_SOVERSION_OF_${c})
    set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${c})
    set(CPACK_DEBIAN_${C}_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_${C}_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_${C}_PACKAGE_GENERATE_SHLIBS OFF)
    file(MAKE_DIRECTORY ${pkg_out}/${c})
    file(WRITE ${pkg_out}/${c}/shlibs
        "lib${target} ${soversion} ${c} (>= ${VARNOK_LIBRARIES_VERSION})\n")
    file(COPY ${pkg_out}/triggers DESTINATION ${pkg_out}/${c})
    set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_EXTRA ${pkg_out}/${c}/shlibs ${pkg_out}/${c}/triggers)
    set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_${C}_DEBUGINFO_PACKAGE ON)
    list(APPEND shlibdeps_libraries "${C}=$<TARGET_FILE:${target}>")
    string(TOUPPER ${target} T)
    set(VARNOK_${T}_COMPONENT ${C})
endforeach()
if(TARGET Varnok)
    list(APPEND shlibdeps_libraries "VARNOK=$<TARGET_FILE:Varnok>")
endif()
set(CPACK_COMPONENT_${VARNOK_BVPARSE_COMPONENT}_DESCRIPTION "GNSS receiver protocols of Varnok
${common_text}
.
This package holds BVParse, the library of the receivers' protocols: frames,
commands and replies, NMEA 0183 and RTCM 3.")
set(CPACK_COMPONENT_${VARNOK_BVCOMM_COMPONENT}_DESCRIPTION "GNSS receiver ports of Varnok
${common_text}
.
This package holds BVComm, the library of the ports to a receiver: serial,
TCP, file replay and Bluetooth, with the sockets and the logger.")
set(CPACK_COMPONENT_${VARNOK_BVDEVICE_COMPONENT}_DESCRIPTION "GNSS receiver session of Varnok
${common_text}
.
This package holds BVDevice, the library of the session with a receiver: its
read, parse and write threads and its command queue.")
string(TOLOWER "${VARNOK_BVPARSE_COMPONENT};${VARNOK_BVCOMM_COMPONENT}" varnok_session_needs)
set(CPACK_COMPONENT_${VARNOK_BVDEVICE_COMPONENT}_DEPENDS ${varnok_session_needs})

# Read by CPack before it packages: the Depends of the program's and the library packages,
# from dpkg-shlibdeps, without the packages built here (they come from the component
# dependencies above, never from what dpkg has installed on the build machine).
set(VARNOK_SHLIBDEPS_DIRS
    ${CMAKE_BINARY_DIR}/protocol ${CMAKE_BINARY_DIR}/ports ${CMAKE_BINARY_DIR}/session)
# The time stamp of every file in the packages is SOURCE_DATE_EPOCH (the commit's time), not
# the time of the build, so that packages built twice are the same bytes.
file(GENERATE OUTPUT ${pkg_out}/cpack_project.cmake CONTENT
"set(ENV{SOURCE_DATE_EPOCH} ${VARNOK_SOURCE_DATE_EPOCH})
set(VARNOK_SHLIBDEPS_LIBRARIES \"${shlibdeps_libraries}\")
set(VARNOK_SHLIBDEPS_OWN \"${library_components}\")
set(VARNOK_SHLIBDEPS_DIRS \"${VARNOK_SHLIBDEPS_DIRS}\")
set(VARNOK_SHLIBDEPS_WORK \"${pkg_out}/shlibdeps\")
include(\"${varnok_cmake_dir}/debian/shlibdeps.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${pkg_out}/cpack_project.cmake)
# The -dbgsym packages as CPack writes them list their files in md5sums by the build folder's
# staging path and have no doc folder, and the library packages gain ldconfig scripts with
# them: cmake/debian/post_build.cmake rewrites them once CPack has made them.
file(GENERATE OUTPUT ${pkg_out}/cpack_post_build.cmake CONTENT
"set(ENV{SOURCE_DATE_EPOCH} ${VARNOK_SOURCE_DATE_EPOCH})
set(VARNOK_NO_SCRIPT_PACKAGES \"${library_components}\")
set(VARNOK_REPACK_WORK \"${pkg_out}/repack\")
include(\"${varnok_cmake_dir}/debian/post_build.cmake\")
")
set(CPACK_POST_BUILD_SCRIPTS ${pkg_out}/cpack_post_build.cmake)
include(CPack)
