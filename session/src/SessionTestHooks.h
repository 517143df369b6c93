#pragma once

#include <string>
#include <vector>

namespace Brevan2011 {
namespace BVDevice {

// Test seam: makes the n-th session thread started from now on (1 = the next) fail to start,
// as when the system is out of threads (std::system_error) or out of memory (std::bad_alloc).
// 0 turns it off.
enum class ThreadStartFault { OutOfThreads, OutOfMemory };
void FailSessionThreadStart(int n, ThreadStartFault fault = ThreadStartFault::OutOfThreads);

// Called on the read thread each time the keep-alive fires, with that session's count of
// read passes so far (1 for the first). Null turns it off.
typedef void (*KeepAliveHook)(unsigned long readPass);
void SetKeepAliveHook(KeepAliveHook hook);

// The size at which a thread-trace file is renamed and begun anew; 0 or less restores the
// library's own (ThreadTrace::kMaxFileBytes).
void SetTraceRotationBytes(long bytes);

}  // namespace BVDevice
}  // namespace Brevan2011
