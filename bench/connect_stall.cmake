# The GUI thread's longest stall while the connection page connects, per kind of connect (serial,
# a late Bluetooth link, a pairing with its PIN, a cancelled pairing, a cancelled TCP open), on
# the page's test harness against BlueZ mocked on a private bus and the simulated receiver.
if(TARGET varnok_shell_harness AND TARGET varnok_mock_bluez AND TARGET varnok_simreceiver_process)
    varnok_bench(NAME bench_connect_stall
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/connect_stall.cpp
        LIBS varnok_shell_harness varnok_mock_bluez varnok_simreceiver_process)
    target_include_directories(bench_connect_stall PRIVATE
        ${PROJECT_SOURCE_DIR}/tests/app/shell/support
        ${CMAKE_BINARY_DIR}/app/shell/VarnokShell_autogen/include)
endif()
