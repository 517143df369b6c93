# CPU of the program's stack idle on its menu while connected to the simulated receiver that
# streams its position output, over a pty and over TCP; keep-alive rate and connect time.
if(TARGET VarnokPages AND TARGET varnok_simreceiver_process)
    add_executable(bench_idle_connected ${CMAKE_CURRENT_SOURCE_DIR}/idle_connected.cpp)
    target_link_libraries(bench_idle_connected PRIVATE VarnokPages varnok_simreceiver_process
                                                       varnok_warnings)
    target_include_directories(bench_idle_connected PRIVATE
        ${CMAKE_BINARY_DIR}/app/shell/VarnokShell_autogen/include)
endif()
