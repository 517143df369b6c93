# Read by CPack before it packages (CPACK_PROJECT_CONFIG_FILE, written by VarnokInstall.cmake):
# the Depends of the program's and each library's package, from dpkg-shlibdeps. CPack's own
# run of it comes with its shlibs generation and with it postinst and postrm scripts that
# call ldconfig (the library packages have a triggers file instead), and it takes whatever it
# finds: with an earlier build of these libraries installed on the build machine, dpkg-shlibdeps
# passes over the build folder's copy (no package owns it) to the installed one and adds its
# package from /var/lib/dpkg/info/*.shlibs. The packages built here are dropped from its answer:
# they come from the component dependencies, "(= version)", so the Depends are the same on any
# build machine.
#   VARNOK_SHLIBDEPS_LIBRARIES  <COMPONENT>=<binary>, one per package with a binary
#   VARNOK_SHLIBDEPS_DIRS       the build folders of the sibling libraries
#   VARNOK_SHLIBDEPS_OWN        the packages built here
#   VARNOK_SHLIBDEPS_WORK       a scratch folder
find_program(VARNOK_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
file(REMOVE_RECURSE "${VARNOK_SHLIBDEPS_WORK}")
file(MAKE_DIRECTORY "${VARNOK_SHLIBDEPS_WORK}/debian")
file(TOUCH "${VARNOK_SHLIBDEPS_WORK}/debian/control")
set(varnok_private_dirs)
foreach(d IN LISTS VARNOK_SHLIBDEPS_DIRS)
    list(APPEND varnok_private_dirs "-l${d}")
endforeach()
foreach(entry IN LISTS VARNOK_SHLIBDEPS_LIBRARIES)
    if(NOT entry MATCHES "^([^=]+)=(.+)$")
        message(FATAL_ERROR "shlibdeps: bad entry '${entry}'")
    endif()
    set(varnok_component "${CMAKE_MATCH_1}")
    set(varnok_library "${CMAKE_MATCH_2}")
    # The siblings have no shlibs information until they are installed: their packages come
    # from the component dependencies.
    execute_process(
        COMMAND "${VARNOK_DPKG_SHLIBDEPS}" -O --ignore-missing-info ${varnok_private_dirs}
                "-e${varnok_library}"
        WORKING_DIRECTORY "${VARNOK_SHLIBDEPS_WORK}"
        OUTPUT_VARIABLE varnok_out ERROR_VARIABLE varnok_err RESULT_VARIABLE varnok_rc)
    if(NOT varnok_rc EQUAL 0 OR NOT varnok_out MATCHES "shlibs:Depends=([^\n]*)")
        message(FATAL_ERROR "dpkg-shlibdeps failed on ${varnok_library}:\n${varnok_err}")
    endif()
    string(REPLACE ", " ";" varnok_depends "${CMAKE_MATCH_1}")
    set(varnok_kept)
    foreach(d IN LISTS varnok_depends)
        string(REGEX REPLACE "[ (].*" "" varnok_package "${d}")
        list(FIND VARNOK_SHLIBDEPS_OWN "${varnok_package}" varnok_own)
        if(varnok_own EQUAL -1)
            list(APPEND varnok_kept "${d}")
        endif()
    endforeach()
    list(JOIN varnok_kept ", " varnok_kept)
    set(CPACK_DEBIAN_${varnok_component}_PACKAGE_DEPENDS "${varnok_kept}")
endforeach()
