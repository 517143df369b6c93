// CPU seconds per wall second of an open session that receives nothing, on a pseudo-terminal
// and on loopback TCP (the read thread waits in the port for input or the next keep-alive);
// and the gap between two keep-alives on such a quiet serial line. bench_idle_connected
// measures the program connected to a receiver that streams its position output.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>
#include <thread>

#include "BVComm/PortPaths.h"
#include "BVDevice/EmGnss_Receiver.h"
#include "PtyPair.h"
#include "ScriptedProtocol.h"
#include "SessionTestHooks.h"
#include "session_bench_support.h"

using Brevan2011::BVDevice::EmGnss_Receiver;
namespace BVParse = Brevan2011::BVParse;

namespace {

// Each benchmark below runs two iterations of this window, so the idle share is measured over
// about four seconds and the keep-alive gaps are collected over the same span.
constexpr auto kWindow = std::chrono::seconds(2);

// Compares the process's CPU time with wall time across each window and reports the ratio as a
// percentage of one core.
void measureIdle(benchmark::State& state, EmGnss_Receiver& session, const char* what) {
    // The session's threads get time to finish starting, so their start-up work stays out of the
    // first window.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // threads settled
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = varnok_bench::processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        // The calling thread only sleeps during the window, so the CPU time it adds comes from the
        // process's other threads.
        std::this_thread::sleep_for(kWindow);
        cpu += varnok_bench::processCpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    // Sums are taken over all iterations before dividing, giving a time-weighted share: 0.01 s CPU
    // over 4 s wall is 0.25 %. When no iteration ran, wall is 0 and the share is 0 rather than a
    // division by zero.
    const double share = wall > 0 ? cpu / wall : 0;
    state.counters["cpu_per_wall_pct"] = share * 100.0;
    std::printf("%s: idle session uses %.3f %% of one core\n", what, share * 100.0);
    (void)session;
}

void BM_IdleSessionOnPty(benchmark::State& state) {
    varnok_test::PtyPair pty;
    if (!pty.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // Port 30 now names the pty's slave side, so Port_Open with com.port = 30 opens the
    // pseudo-terminal.
    Brevan2011::BVComm::SetComPortPath(30, pty.slavePath());
    varnok_test::UseScriptedProtocol(true);
    EmGnss_Receiver session(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
    Brevan2011::BVComm::PARAM_COM com;
    com.port = 30;
    // A failed open skips the benchmark before any window is measured.
    if (!session.Port_Open(com)) {
        state.SkipWithError("open failed");
        return;
    }
    measureIdle(state, session, "pty");
    session.Port_Close();
}

void BM_IdleSessionOnTcp(benchmark::State& state) {
    varnok_bench::LoopbackListener listener;
    varnok_test::UseScriptedProtocol(true);
    EmGnss_Receiver session(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
    // Short-circuit order matters: the listener must be up before the session connects to its
    // param(), and accept is only tried once that connect succeeded.
    if (!listener.ok() || !session.Port_Open(listener.param()) || listener.accept() < 0) {
        state.SkipWithError("open failed");
        return;
    }
    measureIdle(state, session, "tcp");
    session.Port_Close();
}

// onKeepAlive can be called outside the benchmark's thread, so the timestamp list is guarded by
// this mutex for both writing and reading.
std::mutex keepAliveMutex;
std::vector<std::chrono::steady_clock::time_point> keepAlives;

// Keep-alive hook: records when each keep-alive happened; its argument is ignored.
void onKeepAlive(unsigned long) {
    std::lock_guard<std::mutex> guard(keepAliveMutex);
    keepAlives.push_back(std::chrono::steady_clock::now());
}

// The keep-alive of an old-protocol session on a serial line that stays quiet (the read loop
// then waits longest between reads): its gaps should stay near 170 ms.
void BM_KeepAliveGapOnQuietPty(benchmark::State& state) {
    varnok_test::PtyPair pty;
    if (!pty.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // Port 31 keeps this benchmark's pty path apart from the one the idle benchmark binds to port
    // 30.
    Brevan2011::BVComm::SetComPortPath(31, pty.slavePath());
    varnok_test::UseScriptedProtocol(false);
    {
        std::lock_guard<std::mutex> guard(keepAliveMutex);
        // Cleared before the hook is installed so timestamps from an earlier run cannot enter the
        // gaps.
        keepAlives.clear();
    }
    Brevan2011::BVDevice::SetKeepAliveHook(&onKeepAlive);
    EmGnss_Receiver session(BVParse::GNSS_MNFCTR_VELTA, BVParse::MAINBD_NOVATEL);
    Brevan2011::BVComm::PARAM_COM com;
    com.port = 31;
    if (!session.Port_Open(com)) {
        // The hook is removed on this early return too, so it does not outlive the benchmark.
        Brevan2011::BVDevice::SetKeepAliveHook(nullptr);
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() + kWindow;
        while (std::chrono::steady_clock::now() < until) {
            // Drains the master side so the keep-alive bytes the session writes do not pile up in
            // the pty; each read takes at most 65536 bytes.
            pty.readMaster(1 << 16, 50);  // the keep-alives go nowhere else
        }
    }
    // The port is closed before the hook is removed and the list is read, so no keep-alive is
    // recorded while the gaps are computed.
    session.Port_Close();
    Brevan2011::BVDevice::SetKeepAliveHook(nullptr);
    std::vector<double> gaps;
    {
        std::lock_guard<std::mutex> guard(keepAliveMutex);
        // n timestamps give n - 1 gaps: times 0, 170 and 345 ms give gaps 170 and 175, a mean of
        // 172.5 and a maximum of 175.
        for (std::size_t i = 1; i < keepAlives.size(); ++i) {
            gaps.push_back(
                std::chrono::duration<double, std::milli>(keepAlives[i] - keepAlives[i - 1])
                    .count());
        }
    }
    // Fewer than two keep-alives leave no gap, so the run is reported as an error instead of as
    // zeros.
    if (gaps.empty()) {
        state.SkipWithError("no keep-alive came");
        return;
    }
    double sum = 0;
    for (double g : gaps) {
        sum += g;
    }
    const double longest = *std::max_element(gaps.begin(), gaps.end());
    state.counters["gap_mean_ms"] = sum / static_cast<double>(gaps.size());
    state.counters["gap_max_ms"] = longest;
    std::printf("quiet pty: keep-alive every %.1f ms on average, longest gap %.1f ms\n",
                sum / static_cast<double>(gaps.size()), longest);
}

}  // namespace

BENCHMARK(BM_KeepAliveGapOnQuietPty)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleSessionOnPty)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleSessionOnTcp)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
