# One pass of a capture through the session's parse path, for instruction counts under
# cachegrind (not a Google Benchmark program).
add_executable(parse_cost ${CMAKE_CURRENT_LIST_DIR}/parse_cost.cpp)
target_link_libraries(parse_cost PRIVATE BVParse_static varnok_warnings)
