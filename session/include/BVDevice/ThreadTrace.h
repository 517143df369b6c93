#pragma once

#include <string>

namespace Brevan2011 {
namespace BVDevice {

// The session's thread traces: one file per channel in the log directory, each record the
// monotonic tick count in milliseconds, a comma and the text (which carries its own line end).
// Each channel keeps its file open between records and writes a record whole under the
// channel's lock, flushed at once, so records of different threads never interleave and none
// waits in a buffer. A file about to pass kMaxFileBytes is renamed to "<name>.1" (an older
// "<name>.1" goes) and a new one begun, so a trace never grows without bound.
class ThreadTrace {
public:
    enum Channel { kRead = 0, kParse = 1, kWrite = 2, kMain = 3 };

    static constexpr long kMaxFileBytes = 1024L * 1024L;

    // "Read_Thread_Record.txt", "Parse_Thread_Record.txt", "Write_Thread_Record.txt", and
    // "Main_Thread_Record.txt" for any other channel number.
    static const char* fileName(int channel);
    static std::string path(int channel);
    static void record(const char* text, int channel);
};

}  // namespace BVDevice
}  // namespace Brevan2011
