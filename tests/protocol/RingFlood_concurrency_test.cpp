#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BVParse/Em_Gnss.h"
#include "BVParse/Em_GnssProtocol.h"
#include "BVParse/Em_RcvRing.h"
#include "Em_OemNewProtocol.h"
#include "support/NewWireHelpers.h"
#include "support/Scoped_Protocol_Factory.h"

using namespace Brevan2011::BVParse;

namespace {

std::string NumberedGga(unsigned n) {
    char body[96];
    std::snprintf(body, sizeof body, "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,%u.0,M,46.9,M,,",
                  n);
    unsigned char sum = 0;
    for (const char* p = body; *p != 0; ++p) {
        sum ^= static_cast<unsigned char>(*p);
    }
    char line[128];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
    return line;
}

// The number a GGA sentence carries in its altitude field.
long GgaNumber(const std::string& text) {
    int field = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',' && ++field == 9) {
            return std::strtol(text.c_str() + i + 1, nullptr, 10);
        }
    }
    return -1;
}

// What the parse thread saw: each numbered message's number, in the order reported.
struct Seen {
    Em_Gnss* gnss = nullptr;
    bool newProtocol = false;
    std::vector<long> numbers;
};

void OnData(Msg_Type, uint32_t flags, const void* user) {
    auto* seen = static_cast<Seen*>(const_cast<void*>(user));
    if (seen->newProtocol) {
        if (flags != 0x4u) {
            return;
        }
        auto* board = seen->gnss->Get_Protocol()->Board();
        seen->numbers.push_back(board->Get_Status_Word());
        return;
    }
    if ((flags & GNSS_FLAG_GGA_TEXT) == 0) {
        return;
    }
    std::vector<unsigned char> text(2048);
    unsigned length = 0;
    seen->gnss->Get_Gnss_Gpgga(text.data(), &length);
    seen->numbers.push_back(GgaNumber(std::string(text.begin(), text.begin() + length)));
}

// The number a stub protocol's message carries in its flag word.
void OnReply(Msg_Type category, uint32_t flags, const void* user) {
    if (category == MSG_OLD_REPLY) {
        static_cast<Seen*>(const_cast<void*>(user))->numbers.push_back(static_cast<long>(flags));
    }
}

// The read thread offers the whole stream as fast as the ring takes it, in large pieces, so
// the ring often goes from "a message not yet whole" to "full" while a parse step runs; the
// parse thread parses until the stream is through. Returns the numbers seen.
std::vector<long> Flood(Em_Gnss& gnss, bool newProtocol, const std::vector<unsigned char>& stream,
                        std::string* stall) {
    Seen seen;
    seen.gnss = &gnss;
    seen.newProtocol = newProtocol;
    const _CALLBACKS_RECEIVER callbacks = {&OnData, nullptr};
    gnss.Reg_Callbacks(&callbacks, &seen);

    std::atomic<bool> allIn{false};
    std::atomic<bool> abandon{false};
    std::thread reader([&] {
        std::size_t at = 0;
        while (at < stream.size() && !abandon.load()) {
            const std::size_t n = std::min<std::size_t>(stream.size() - at, 24000);
            const unsigned taken = gnss.RcvData(stream.data() + at, static_cast<unsigned>(n));
            at += taken;
            if (taken == 0) {
                std::this_thread::yield();
            }
        }
        allIn = true;
    });
    // Once every byte is in, the parser runs until the ring is empty, or gives up after
    // passes that consume nothing.
    // A stream that stops moving is given up on after a generous bound.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int idle = 0;
    for (;;) {
        const bool done = allIn.load();
        const unsigned long long before = gnss.Get_Protocol()->Ring()->Consumed();
        gnss.ParseData();
        if (!done) {
            if (std::chrono::steady_clock::now() > giveUpAt) {
                *stall = "the stream stopped with " +
                         std::to_string(gnss.Get_Protocol()->Ring()->Unconsumed()) +
                         " bytes in the ring";
                abandon = true;
                break;
            }
            continue;
        }
        if (gnss.Get_Protocol()->Ring()->Unconsumed() == 0) {
            break;
        }
        idle = gnss.Get_Protocol()->Ring()->Consumed() == before ? idle + 1 : 0;
        if (idle > 1000) {
            *stall = "the ring kept " + std::to_string(gnss.Get_Protocol()->Ring()->Unconsumed()) +
                     " bytes that no pass consumed";
            break;
        }
    }
    reader.join();
    gnss.Reg_Callbacks(nullptr, nullptr);
    return seen.numbers;
}

// The first place where `numbers` is not 0, 1, 2, ... (modulo `wrap` when not 0), or "".
std::string FirstMismatch(const std::vector<long>& numbers, long count, long wrap) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const long want = wrap != 0 ? static_cast<long>(i) % wrap : static_cast<long>(i);
        if (numbers[i] != want) {
            return "message " + std::to_string(i) + " carried " + std::to_string(numbers[i]) +
                   ", expected " + std::to_string(want);
        }
    }
    if (static_cast<long>(numbers.size()) != count) {
        return std::to_string(numbers.size()) + " messages of " + std::to_string(count);
    }
    return "";
}

// Parses until a pass consumes nothing more.
void ParseAll(Em_Gnss& gnss) {
    for (int i = 0; i < 100000; ++i) {
        const unsigned long long before = gnss.Get_Protocol()->Ring()->Consumed();
        gnss.ParseData();
        if (gnss.Get_Protocol()->Ring()->Consumed() == before) {
            return;
        }
    }
}

// A ring filled with noise up to the start of a message: the step that skips the noise meets
// the message not yet whole, and gives up none of its bytes; it shows once its rest comes.
TEST(RingFlood, AFullRingOfNoiseKeepsTheMessageThatFollowsIt) {
    const std::string gga = NumberedGga(7);
    uint8_t sequence = 0;
    const auto frame =
        NewWire::ChunkFrame(NewWire::MakeFrame(14, {{0x0451, NewWire::U8(7)}}), &sequence);
    struct Case {
        const char* what;
        bool newProtocol;
        std::vector<unsigned char> message;
    } cases[] = {
        {"GGA", false, std::vector<unsigned char>(gga.begin(), gga.end())},
        {"new-protocol frame", true, frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Em_Gnss gnss(c.newProtocol ? GNSS_MNFCTR_VELTA : GNSS_MNFCTR_OEM,
                     c.newProtocol ? MAINBD_NEWPROTOCOL : MAINBD_NMEA);
        Seen seen;
        seen.gnss = &gnss;
        seen.newProtocol = c.newProtocol;
        const _CALLBACKS_RECEIVER callbacks = {&OnData, nullptr};
        gnss.Reg_Callbacks(&callbacks, &seen);
        const int capacity = gnss.Get_Protocol()->Ring()->Capacity();
        const std::size_t head = 5;  // the message's first bytes, in the full ring
        std::vector<unsigned char> bytes(capacity - head, 'x');
        bytes.insert(bytes.end(), c.message.begin(), c.message.begin() + head);
        ASSERT_EQ(gnss.RcvData(bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
        ASSERT_TRUE(gnss.Get_Protocol()->Ring()->Full());
        ParseAll(gnss);
        EXPECT_TRUE(seen.numbers.empty());
        const unsigned rest = static_cast<unsigned>(c.message.size() - head);
        ASSERT_EQ(gnss.RcvData(c.message.data() + head, rest), rest);
        ParseAll(gnss);
        EXPECT_EQ(seen.numbers, std::vector<long>{7});
        EXPECT_EQ(gnss.Ring_Resyncs(), 0u);
        gnss.Reg_Callbacks(nullptr, nullptr);
    }
}

// A protocol whose step passes the noise before a message and, in the same step, reports no
// message when the message is not yet whole: "MNNNN" is a message carrying the digits NNNN.
class NoiseThenMessageProtocol : public Em_GnssProtocol {
public:
    NoiseThenMessageProtocol() : Em_GnssProtocol(2) {}
    int Parse_Step() override {
        std::string message;
        const int noise = Ring()->With_Unconsumed([&](const unsigned char* bytes, int count) {
            int at = 0;
            while (at < count && bytes[at] != 'M') {
                ++at;
            }
            if (count - at >= kLength) {
                message.assign(reinterpret_cast<const char*>(bytes) + at, kLength);
            }
            return at;
        });
        Ring()->Skip(noise);
        if (message.empty()) {
            return 0;
        }
        Ring()->Skip(kLength);
        m_category = MSG_OLD_REPLY;
        m_flags = static_cast<uint32_t>(std::stoul(message.substr(1)));
        return 1;
    }
    bool Create_Board(MAINBD_OEM_TYPE) override { return true; }
    int Send_DiffDataToGnss(Cmd_List&, const unsigned char*, unsigned) override { return 0; }

    static constexpr int kLength = 5;
};

// As above, with a step that skips the noise and says "no whole message" at once: the ring
// was full before that step, but the step took bytes, so the message's first byte stays.
TEST(RingFlood, AStepThatSkipsNoiseAndFindsNoWholeMessageKeepsTheMessage) {
    testing_support::Scoped_Protocol_Factory factory(
        [](Em_Protocol_Kind) -> Em_GnssProtocol* { return new NoiseThenMessageProtocol; });
    Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    ASSERT_NE(dynamic_cast<NoiseThenMessageProtocol*>(gnss.Get_Protocol()), nullptr);
    Seen seen;
    seen.gnss = &gnss;
    const _CALLBACKS_RECEIVER callbacks = {&OnReply, nullptr};
    gnss.Reg_Callbacks(&callbacks, &seen);
    const int capacity = gnss.Get_Protocol()->Ring()->Capacity();
    const std::string message = "M4321";
    std::string bytes(static_cast<std::size_t>(capacity) - 2, 'x');
    bytes += message.substr(0, 2);
    ASSERT_EQ(gnss.RcvData(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size())),
              bytes.size());
    ASSERT_TRUE(gnss.Get_Protocol()->Ring()->Full());
    ParseAll(gnss);
    EXPECT_TRUE(seen.numbers.empty());
    EXPECT_EQ(gnss.Get_Protocol()->Ring()->Unconsumed(), 2) << "the message's start was lost";
    ASSERT_EQ(gnss.RcvData(reinterpret_cast<const unsigned char*>(message.data()) + 2, 3), 3u);
    ParseAll(gnss);
    EXPECT_EQ(seen.numbers, std::vector<long>{4321});
    EXPECT_EQ(gnss.Ring_Resyncs(), 0u);
    gnss.Reg_Callbacks(nullptr, nullptr);
}

constexpr int kRuns = 12;

// A byte is given up only for a ring that was full before a step which then took nothing:
// a ring that fills while a step looks at a message not yet whole keeps that message.
TEST(RingFlood, NumberedSentencesFromAReaderThreadArriveAllOnceInOrder) {
    const long kCount = 20000;
    std::vector<unsigned char> stream;
    for (long i = 0; i < kCount; ++i) {
        const std::string s = NumberedGga(static_cast<unsigned>(i));
        stream.insert(stream.end(), s.begin(), s.end());
    }
    for (int run = 0; run < kRuns; ++run) {
        Em_Gnss gnss(GNSS_MNFCTR_OEM, MAINBD_NMEA);
        std::string stall;
        const std::vector<long> numbers = Flood(gnss, false, stream, &stall);
        EXPECT_EQ(stall, "") << "run " << run;
        const std::string mismatch = FirstMismatch(numbers, kCount, 0);
        ASSERT_EQ(mismatch, "") << "run " << run << ", " << gnss.Ring_Resyncs()
                                << " bytes given up";
    }
}

TEST(RingFlood, NumberedNewProtocolFramesFromAReaderThreadArriveAllOnceInOrder) {
    const long kCount = 20000;
    std::vector<unsigned char> stream;
    uint8_t sequence = 0;
    for (long i = 0; i < kCount; ++i) {
        const auto frame =
            NewWire::MakeFrame(14, {{0x0451, NewWire::U8(static_cast<uint8_t>(i % 256))}});
        const auto chunked = NewWire::ChunkFrame(frame, &sequence);
        stream.insert(stream.end(), chunked.begin(), chunked.end());
    }
    for (int run = 0; run < kRuns; ++run) {
        Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NEWPROTOCOL);
        std::string stall;
        const std::vector<long> numbers = Flood(gnss, true, stream, &stall);
        EXPECT_EQ(stall, "") << "run " << run;
        const std::string mismatch = FirstMismatch(numbers, kCount, 256);
        ASSERT_EQ(mismatch, "") << "run " << run << ", " << gnss.Ring_Resyncs()
                                << " bytes given up";
    }
}

}  // namespace
