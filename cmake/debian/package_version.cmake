# The packages' version and time stamp, from the commit the build is made of. Included by
# VarnokInstall.cmake, or run on its own to print what a commit's packages are called:
#   cmake -DVARNOK_SOURCE_DIR=<checkout> -DVARNOK_UPSTREAM_VERSION=<x.y.z.w> [-DVARNOK_COMMIT=<rev>]
#         -P cmake/debian/package_version.cmake
# The upstream version is the program's; the Debian revision names the build, as Debian's
# snapshot packages do:
#   1                                a commit tagged with the version (v<version> or <version>)
#   1+git<YYYYMMDDhhmmss>.<n>.<commit>  any other commit: its commit time in UTC (a time, so
#                                    two commits of one day still order), n for commits of the
#                                    same second, and the commit's first 9 hex digits
#   1~nogit                          a tree without git history (below any named build)
# VARNOK_DEBIAN_REVISION set beforehand wins. The time stamp of every packaged file is
# SOURCE_DATE_EPOCH from the environment, else the commit time; without git, the changelog
# entry's date. Sets:
#   VARNOK_DEBIAN_REVISION, VARNOK_PACKAGE_VERSION (<upstream>-<revision>),
#   VARNOK_SOURCE_DATE_EPOCH, VARNOK_COMMIT_ID (full hash, empty without git),
#   VARNOK_COMMIT_EPOCH, VARNOK_GIT_FILES (what to re-run the configuration on), VARNOK_VERSION_NOTE
if(NOT DEFINED VARNOK_COMMIT OR VARNOK_COMMIT STREQUAL "")
    set(VARNOK_COMMIT HEAD)
endif()
# The date of the first packaged release's changelog entry (Sat, 12 Dec 2026 12:00:00 +0000).
set(varnok_release_epoch 1797076800)

find_package(Git QUIET)
set(VARNOK_COMMIT_ID "")
set(VARNOK_GIT_FILES "")
set(VARNOK_VERSION_NOTE "")
if(GIT_EXECUTABLE AND EXISTS "${VARNOK_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%H%n%ct "${VARNOK_COMMIT}" --
        WORKING_DIRECTORY "${VARNOK_SOURCE_DIR}" OUTPUT_VARIABLE varnok_log
        RESULT_VARIABLE varnok_rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(varnok_rc EQUAL 0 AND varnok_log MATCHES "^([0-9a-f]+)\n([0-9]+)$")
        set(VARNOK_COMMIT_ID "${CMAKE_MATCH_1}")
        set(VARNOK_COMMIT_EPOCH "${CMAKE_MATCH_2}")
    endif()
endif()

if(VARNOK_COMMIT_ID)
    execute_process(COMMAND "${GIT_EXECUTABLE}" tag --points-at "${VARNOK_COMMIT_ID}"
        WORKING_DIRECTORY "${VARNOK_SOURCE_DIR}" OUTPUT_VARIABLE varnok_tags ERROR_QUIET)
    string(REPLACE "\n" ";" varnok_tags "${varnok_tags}")
    set(varnok_tagged OFF)
    foreach(t IN LISTS varnok_tags)
        if(t STREQUAL "${VARNOK_UPSTREAM_VERSION}" OR t STREQUAL "v${VARNOK_UPSTREAM_VERSION}")
            set(varnok_tagged ON)
        endif()
    endforeach()
    # The commit time in UTC, whatever the builder's zone (string(TIMESTAMP) reads the time
    # from SOURCE_DATE_EPOCH when it is set).
    set(varnok_sde "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} "${VARNOK_COMMIT_EPOCH}")
    string(TIMESTAMP varnok_stamp "%Y%m%d%H%M%S" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${varnok_sde}")
    string(SUBSTRING "${VARNOK_COMMIT_ID}" 0 9 varnok_short)
    # Commits of the same second are told apart, in order, by how many of them the commit
    # reaches (itself included): usually 1.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-list --count
            "--max-age=${VARNOK_COMMIT_EPOCH}" "${VARNOK_COMMIT_ID}"
        WORKING_DIRECTORY "${VARNOK_SOURCE_DIR}" OUTPUT_VARIABLE varnok_same_second
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(varnok_tagged)
        set(varnok_revision 1)
    else()
        set(varnok_revision "1+git${varnok_stamp}.${varnok_same_second}.${varnok_short}")
    endif()
    set(varnok_epoch "${VARNOK_COMMIT_EPOCH}")
    # A new commit or a moved branch configures again, so the next package has the new name.
    # HEAD's reflog changes on every commit, checkout and reset, even when the branch's ref was
    # packed at configure time and is loose now; the tags folder gains a loose tag's file.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --path-format=absolute
            --git-path HEAD --git-path packed-refs --git-path logs/HEAD --git-path refs/tags
        WORKING_DIRECTORY "${VARNOK_SOURCE_DIR}" OUTPUT_VARIABLE varnok_paths ERROR_QUIET
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND "${GIT_EXECUTABLE}" symbolic-ref -q HEAD
        WORKING_DIRECTORY "${VARNOK_SOURCE_DIR}" OUTPUT_VARIABLE varnok_ref ERROR_QUIET
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(varnok_ref)
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --path-format=absolute
                --git-path "${varnok_ref}"
            WORKING_DIRECTORY "${VARNOK_SOURCE_DIR}" OUTPUT_VARIABLE varnok_ref_path
            ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(APPEND varnok_paths "\n${varnok_ref_path}")
    endif()
    string(REPLACE "\n" ";" varnok_paths "${varnok_paths}")
    foreach(p IN LISTS varnok_paths)
        if(EXISTS "${p}")
            list(APPEND VARNOK_GIT_FILES "${p}")
        endif()
    endforeach()
else()
    set(varnok_revision "1~nogit")
    set(varnok_epoch ${varnok_release_epoch})
    set(VARNOK_VERSION_NOTE "no git history in ${VARNOK_SOURCE_DIR}: the packages cannot name their commit and are versioned ${VARNOK_UPSTREAM_VERSION}-${varnok_revision}")
endif()

if(NOT DEFINED VARNOK_DEBIAN_REVISION OR VARNOK_DEBIAN_REVISION STREQUAL "")
    set(VARNOK_DEBIAN_REVISION "${varnok_revision}")
endif()
if(NOT VARNOK_DEBIAN_REVISION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
    message(FATAL_ERROR "'${VARNOK_DEBIAN_REVISION}' is not a Debian revision")
endif()
set(VARNOK_PACKAGE_VERSION "${VARNOK_UPSTREAM_VERSION}-${VARNOK_DEBIAN_REVISION}")
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(VARNOK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    set(VARNOK_SOURCE_DATE_EPOCH "${varnok_epoch}")
endif()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${VARNOK_PACKAGE_VERSION}")
endif()
