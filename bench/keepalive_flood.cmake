# The keep-alive and the data lock's line during a flood the parser cannot keep up with
# (loopback TCP, old and new protocol).
varnok_bench(NAME bench_keepalive_flood
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keepalive_flood.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/session_bench_support.cpp
            ${PROJECT_SOURCE_DIR}/tests/protocol/support/NewWireHelpers.cpp
    LIBS BVDevice_test_hooks)
target_include_directories(bench_keepalive_flood PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/ports/support ${PROJECT_SOURCE_DIR}/tests/session/support
    ${PROJECT_SOURCE_DIR}/tests/protocol)
