// A flood over loopback TCP that the parser cannot keep up with (each data callback costs a
// little, as a page's handler does): the keep-alive's longest gap, the read thread's longest
// stall (its wait for the renewal's turn at the data lock), and a request's longest wait for
// the data lock, in ms and in parse passes. Old protocol (GGA text with replies between) and
// new protocol (frames; no renewal goes out, so only the stall and request figures count).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BVDevice/EmGnss_Receiver.h"
#include "Em_OldTestFrames.h"
#include "SessionProbe.h"
#include "SessionTestHooks.h"
#include "session_bench_support.h"
#include "support/NewWireHelpers.h"

using Brevan2011::BVDevice::EmGnss_Receiver;
using Probe = Brevan2011::BVDevice::EmGnss_ReceiverProbe;
namespace BVDevice = Brevan2011::BVDevice;
namespace BVParse = Brevan2011::BVParse;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kFlood = std::chrono::seconds(5);
constexpr auto kCallbackCost = std::chrono::microseconds(20);

std::mutex gFiredMutex;
std::vector<Clock::time_point> gFired;
std::atomic<unsigned long> gMessages{0};

void onKeepAlive(unsigned long) {
    std::lock_guard<std::mutex> guard(gFiredMutex);
    gFired.push_back(Clock::now());
}

void onData(BVParse::Msg_Type, std::uint32_t, const void*) {
    const auto until = Clock::now() + kCallbackCost;
    while (Clock::now() < until) {
    }
    ++gMessages;
}

const BVParse::_CALLBACKS_RECEIVER kCallbacks = {&onData, nullptr};

std::string ggaBlock() {
    std::string s;
    for (int i = 0; i < 200; ++i) {
        char body[96];
        std::snprintf(body, sizeof body,
                      "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,%d.0,M,46.9,M,,", i);
        unsigned char sum = 0;
        for (const char* p = body; *p != 0; ++p) {
            sum ^= static_cast<unsigned char>(*p);
        }
        char line[128];
        std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
        s += line;
        if (i % 10 == 9) {  // an old-protocol reply between the sentences
            const auto reply = oldtest::Frame("SD", {1, 74, 0, 0, 205});
            s.append(reply.begin(), reply.end());
        }
    }
    return s;
}

std::string frameBlock() {
    std::string s;
    std::uint8_t sequence = 0;
    for (int i = 0; i < 200; ++i) {
        const auto frame = NewWire::MakeFrame(14, {{0x0451, NewWire::U8(i % 256)}});
        const auto chunked = NewWire::ChunkFrame(frame, &sequence);
        s.append(chunked.begin(), chunked.end());
    }
    return s;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_KeepAliveInAFlood(benchmark::State& state) {
    const bool newProtocol = state.range(0) != 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(gFiredMutex);
            gFired.clear();
        }
        gMessages = 0;
        varnok_bench::LoopbackListener listener;
        BVDevice::SetKeepAliveHook(&onKeepAlive);
        EmGnss_Receiver session(BVParse::GNSS_MNFCTR_VELTA, newProtocol
                                                                ? BVParse::MAINBD_NEWPROTOCOL
                                                                : BVParse::MAINBD_NOVATEL);
        session.RegisterCbs_Receiver(&kCallbacks, nullptr);
        if (!listener.ok() || !session.Port_Open(listener.param()) || listener.accept() < 0) {
            state.SkipWithError("open failed");
            return;
        }
        const std::string block = newProtocol ? frameBlock() : ggaBlock();
        std::atomic<bool> flooding{true};
        std::thread flooder([&] {
            while (flooding.load() && listener.send(block)) {
            }
        });
        // The read thread's passes, sampled: its longest stall.
        double readStallMs = 0;
        unsigned long heldSamples = 0;
        unsigned long samples = 0;
        std::thread sampler([&] {
            unsigned long last = Probe::readPasses(session);
            Clock::time_point lastAt = Clock::now();
            while (flooding.load()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const unsigned long now = Probe::readPasses(session);
                const auto at = Clock::now();
                ++samples;
                heldSamples += Probe::heldBack(session) != 0 ? 1 : 0;
                if (now != last) {
                    last = now;
                    lastAt = at;
                } else {
                    readStallMs = std::max(readStallMs, ms(at - lastAt));
                }
            }
        });
        // A request every 20 ms, in line for the data lock.
        double requestMs = 0;
        unsigned long requestPasses = 0;
        unsigned long requests = 0;
        const auto start = Clock::now();
        while (Clock::now() < start + kFlood) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const unsigned long p0 = Probe::parsePasses(session);
            const auto t0 = Clock::now();
            {
                const auto hold = Probe::holdDataLock(session);
                requestMs = std::max(requestMs, ms(Clock::now() - t0));
                requestPasses = std::max(requestPasses, Probe::parsePasses(session) - p0);
            }
            ++requests;
        }
        const unsigned long passes = Probe::parsePasses(session);
        flooding = false;
        sampler.join();
        session.Port_Close();  // ends the flooder's send
        flooder.join();
        BVDevice::SetKeepAliveHook(nullptr);

        std::vector<Clock::time_point> fired;
        {
            std::lock_guard<std::mutex> guard(gFiredMutex);
            fired = gFired;
        }
        double gapMs = fired.empty() ? 0 : ms(fired.front() - start);
        for (std::size_t i = 1; i < fired.size(); ++i) {
            gapMs = std::max(gapMs, ms(fired[i] - fired[i - 1]));
        }
        if (!fired.empty()) {
            gapMs = std::max(gapMs, ms(start + kFlood - fired.back()));
        } else {
            gapMs = ms(kFlood);
        }
        // A new-protocol receiver takes no renewal: the keep-alive neither sends one nor
        // waits for the data lock, so there is no gap to give.
        if (newProtocol) {
            state.SetLabel("new protocol: no renewal is sent");
        } else {
            state.counters["keepalive_gap_max_ms"] = gapMs;
        }
        state.counters["renewals"] = static_cast<double>(fired.size());
        state.counters["read_stall_max_ms"] = readStallMs;
        state.counters["request_wait_max_ms"] = requestMs;
        state.counters["request_wait_max_passes"] = static_cast<double>(requestPasses);
        state.counters["requests"] = static_cast<double>(requests);
        state.counters["parse_passes"] = static_cast<double>(passes);
        state.counters["messages"] = static_cast<double>(gMessages.load());
        // Share of samples with bytes held back for a full ring: near 1 when the parser is
        // the bottleneck.
        state.counters["ring_full_share"] =
            samples != 0 ? static_cast<double>(heldSamples) / static_cast<double>(samples) : 0;
    }
}

}  // namespace

BENCHMARK(BM_KeepAliveInAFlood)
    ->ArgName("new_protocol")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
