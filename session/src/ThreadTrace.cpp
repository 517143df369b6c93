#include "BVDevice/ThreadTrace.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "BVComm/Logger.h"
#include "BVComm/PortPaths.h"
#include "SessionTestHooks.h"

namespace Brevan2011 {
namespace BVDevice {

namespace {

int channelIndex(int channel) {
    return channel >= ThreadTrace::kRead && channel <= ThreadTrace::kWrite ? channel
                                                                           : ThreadTrace::kMain;
}

// One channel's open file. The file is reopened when the log directory changes or the file
// was removed or replaced under it, so a trace never goes on into a file nobody can find.
struct TraceFile {
    std::mutex mutex;
    std::FILE* stream = nullptr;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    long size = 0;

    void close() {
        if (stream != nullptr) {
            std::fclose(stream);
            stream = nullptr;
        }
    }

    bool open(const std::string& file) {
        close();
        // "e": not inherited by the programs the process starts.
        stream = std::fopen(file.c_str(), "ae");
        struct stat st {};
        if (stream == nullptr || ::fstat(::fileno(stream), &st) != 0) {
            close();
            return false;
        }
        path = file;
        device = st.st_dev;
        inode = st.st_ino;
        size = static_cast<long>(st.st_size);
        return true;
    }

    bool stillThere(const std::string& file) const {
        struct stat st {};
        return stream != nullptr && path == file && ::stat(file.c_str(), &st) == 0 &&
               st.st_dev == device && st.st_ino == inode;
    }
};

// Never destroyed: a session torn down while the process exits still traces its end.
TraceFile* traceFiles() {
    static TraceFile* files = new TraceFile[4];
    return files;
}

std::atomic<long>& rotationBytes() {
    static std::atomic<long> bytes{ThreadTrace::kMaxFileBytes};
    return bytes;
}

}  // namespace

void SetTraceRotationBytes(long bytes) {
    rotationBytes().store(bytes > 0 ? bytes : ThreadTrace::kMaxFileBytes);
}

const char* ThreadTrace::fileName(int channel) {
    switch (channelIndex(channel)) {
        case kRead:
            return "Read_Thread_Record.txt";
        case kParse:
            return "Parse_Thread_Record.txt";
        case kWrite:
            return "Write_Thread_Record.txt";
        default:
            return "Main_Thread_Record.txt";
    }
}

std::string ThreadTrace::path(int channel) {
    std::string dir = BVComm::LogDirectory();
    if (!dir.empty() && dir.back() != '/') {
        dir.push_back('/');
    }
    return dir + fileName(channel);
}

void ThreadTrace::record(const char* text, int channel) {
    if (text == nullptr) {
        return;
    }
    const std::string file = path(channel);
    const std::string line = std::to_string(BVCore::tickCount()) + ',' + text;
    TraceFile& trace = traceFiles()[channelIndex(channel)];
    std::lock_guard<std::mutex> guard(trace.mutex);
    if (!trace.stillThere(file) && !trace.open(file)) {
        return;  // tracing must never stop a session
    }
    const long size = static_cast<long>(line.size());
    if (trace.size > 0 && trace.size + size > rotationBytes().load()) {
        trace.close();
        const std::string older = file + ".1";
        if (std::rename(file.c_str(), older.c_str()) != 0) {
            std::remove(file.c_str());  // the bound holds even where the name cannot move
        }
        if (!trace.open(file)) {
            return;
        }
    }
    if (std::fwrite(line.data(), 1, line.size(), trace.stream) == line.size() &&
        std::fflush(trace.stream) == 0) {
        trace.size += size;
    } else {
        trace.close();  // a full disk: the next record tries again
    }
}

}  // namespace BVDevice
}  // namespace Brevan2011
