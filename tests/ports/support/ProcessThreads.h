#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace varnok_test {

// The number of threads of this process (from /proc), or -1: the end of a detached thread
// shows here.
inline int processThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::stoi(line.substr(8));
        }
    }
    return -1;
}

// The count to come back to: taken after one thread has come and gone, so that helper threads a
// runtime starts with the first thread (as ThreadSanitizer does) are already counted. A join
// returns before the kernel drops the thread from the list, so the count is watched until it
// is back to what it was before that thread, or for a short bounded while when a helper stays,
// and the lowest count seen is taken: one read while the joined thread was still listed would
// be one too high. Compare with <=: a helper counted here may end later.
inline int baselineThreadCount() {
    const int before = processThreadCount();
    std::thread([] {}).join();
    int lowest = processThreadCount();
    for (int i = 0; i < 300 && lowest > before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int now = processThreadCount();
        if (now >= 0 && now < lowest) {
            lowest = now;
        }
    }
    return lowest;
}

}  // namespace varnok_test
