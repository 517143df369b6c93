// A frame the OEM protocol object has already cut and checked goes to the board through
// Parse_Frame, which the NovAtel and Hemisphere boards decode without checking it again: it
// must do exactly what Add_Data then Parse do with the frame, over every frame of real
// captures, with bytes already waiting in the input and with a frame the decoder refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Em_BoardRegistry.h"
#include "Em_FrameSpans.h"
#include "Em_OemBoard.h"
#include "Novatel_Test_Log.h"

using namespace Brevan2011::BVParse;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Capture(const char* name) {
    std::ifstream in(std::string(VARNOK_CORPUS_DIR) + "/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every whole, checked frame of the capture that the message buffer can hold, in order.
std::vector<Bytes> Frames(const Bytes& d) {
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i + 3 <= d.size();) {
        const unsigned char* p = &d[i];
        const int n = static_cast<int>(d.size() - i);
        int len = -1;
        if (p[0] == 0xAA && p[1] == 0x44 && p[2] == 0x12) {
            len = Novatel_Frame_Length(p, n);
        } else if (Is_Rtcm3_Lead(p)) {
            len = Rtcm3_Frame_Length(p, n);
        } else if (p[0] == '$' && p[1] == 'B' && p[2] == 'I') {
            len = Hemisphere_Frame_Length(p, n);
        }
        if (len > 0 && len <= OEM_INPUT_BUFFER::kSize) {
            frames.emplace_back(d.begin() + static_cast<long>(i),
                                d.begin() + static_cast<long>(i) + len);
            i += static_cast<std::size_t>(len);
        } else {
            ++i;
        }
    }
    return frames;
}

struct Outcome {
    int parsed;
    uint32_t mask;
    int fill;
    bool operator==(const Outcome& o) const {
        return parsed == o.parsed && mask == o.mask && fill == o.fill;
    }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{parsed " << o.parsed << ", mask 0x" << std::hex << o.mask << std::dec
              << ", input " << o.fill << " bytes}";
}

Outcome After(Em_OemBoard& board, int parsed) {
    return {parsed, board.Data()->Update_Mask, board.Input()->Fill};
}

TEST(CheckedFrame, ParseFrameDecodesEveryCaptureFrameAsAddDataThenParse) {
    const struct {
        const char* capture;
        MAINBD_OEM_TYPE board;
        std::size_t least;  // frames the capture surely holds
    } cases[] = {
        {"rtklib/oemv_200911218.gps", MAINBD_NOVATEL, 100},
        {"rtklib/GMSD7_20121014.rtcm3", MAINBD_NOVATEL, 100},
        {"rtklib/cres_20080526.bin", MAINBD_HEMISPHERE, 100},
        {"rtklib/cres_20080526.bin", MAINBD_HEMISPHERE2, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture + std::string(" on board ") + std::to_string(c.board));
        const std::vector<Bytes> frames = Frames(Capture(c.capture));
        ASSERT_GE(frames.size(), c.least);
        std::unique_ptr<Em_OemBoard> checked(Create_Board(c.board));
        std::unique_ptr<Em_OemBoard> scanned(Create_Board(c.board));
        ASSERT_TRUE(checked && scanned);
        std::size_t decoded = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Bytes& f = frames[i];
            const int n = static_cast<int>(f.size());
            const Outcome direct = After(*checked, checked->Parse_Frame(f.data(), n));
            scanned->Add_Data(f.data(), n);
            const Outcome scan = After(*scanned, scanned->Parse());
            ASSERT_EQ(direct, scan) << "frame " << i << " of " << n << " bytes";
            decoded += direct.parsed != 0 ? 1 : 0;
        }
        EXPECT_GT(decoded, 0u);
    }
}

// With bytes already in the input, or a frame the decoder refuses, Parse_Frame still does
// what Add_Data then Parse do.
TEST(CheckedFrame, ParseFrameAfterWaitingBytesOrOfARefusedFrameMatchesAddDataThenParse) {
    const std::vector<Bytes> frames = Frames(Capture("rtklib/oemv_200911218.gps"));
    ASSERT_GE(frames.size(), 2u);
    novatel_test::Log_Header unknown;
    unknown.id = 9999;  // no decoder knows it
    const Bytes refused = novatel_test::Make_Log(unknown, Bytes(8, 0x11));
    const struct {
        const char* what;
        Bytes before;               // fed by Add_Data first, without a Parse
        std::vector<Bytes> frames;  // then handed one by one
    } cases[] = {
        {"half a log waiting", Bytes(frames[0].begin(), frames[0].begin() + 20), {frames[1]}},
        {"noise waiting", Bytes(5, 'x'), {frames[1]}},
        {"a log of an unknown id after one decoded", Bytes(), {frames[0], refused}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Em_OemBoard> checked(Create_Board(MAINBD_NOVATEL));
        std::unique_ptr<Em_OemBoard> scanned(Create_Board(MAINBD_NOVATEL));
        if (!c.before.empty()) {
            checked->Add_Data(c.before.data(), static_cast<int>(c.before.size()));
            scanned->Add_Data(c.before.data(), static_cast<int>(c.before.size()));
        }
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Bytes& f = c.frames[i];
            const int n = static_cast<int>(f.size());
            const Outcome direct = After(*checked, checked->Parse_Frame(f.data(), n));
            scanned->Add_Data(f.data(), n);
            const Outcome scan = After(*scanned, scanned->Parse());
            EXPECT_EQ(direct, scan) << "frame " << i;
        }
    }
}

}  // namespace
