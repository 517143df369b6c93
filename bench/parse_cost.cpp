// Feeds a capture to Em_Gnss(1, board) in 2,048-byte RcvData calls with ParseData after each,
// as the session's read and parse threads do, `passes` times over (default 1). Made to run
// under `valgrind --tool=cachegrind`: the instructions of two passes less those of one are one
// pass's alone, without start-up and reading; divided by the bytes printed, instructions per
// byte.
//   parse_cost nmea|nmea2|novatel|hemisphere|stxetx <capture> [passes]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "BVParse/Em_Gnss.h"

using namespace Brevan2011::BVParse;

namespace {

constexpr std::size_t kRead = 2048;  // what one port read brings at most

struct Tally {
    unsigned long callbacks = 0;
};

void On_Data(Msg_Type, uint32_t, const void* user) {
    ++static_cast<Tally*>(const_cast<void*>(user))->callbacks;
}

__attribute__((noinline)) void Feed_Capture(Em_Gnss& gnss, const std::vector<unsigned char>& d) {
    for (std::size_t at = 0; at < d.size(); at += kRead) {
        const std::size_t n = d.size() - at < kRead ? d.size() - at : kRead;
        std::size_t taken = 0;
        while (taken < n) {
            taken += gnss.RcvData(&d[at + taken], unsigned(n - taken));
            gnss.ParseData();
        }
        while (gnss.Parse_Left()) {
            gnss.ParseData();
        }
    }
}

bool Board_Of(const char* name, MAINBD_OEM_TYPE* board) {
    const struct {
        const char* name;
        MAINBD_OEM_TYPE type;
    } kBoards[] = {{"nmea", MAINBD_NMEA},
                   {"nmea2", MAINBD_NMEA2},
                   {"novatel", MAINBD_NOVATEL},
                   {"hemisphere", MAINBD_HEMISPHERE},
                   {"stxetx", MAINBD_STXETX}};
    for (const auto& b : kBoards) {
        if (std::strcmp(name, b.name) == 0) {
            *board = b.type;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    MAINBD_OEM_TYPE board{};
    if ((argc != 3 && argc != 4) || !Board_Of(argv[1], &board)) {
        std::fprintf(stderr,
                     "usage: parse_cost nmea|nmea2|novatel|hemisphere|stxetx <capture> "
                     "[passes]\n");
        return 2;
    }
    const long passes = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 1;
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    if (d.empty()) {
        std::fprintf(stderr, "parse_cost: cannot read %s\n", argv[2]);
        return 1;
    }
    Em_Gnss gnss(GNSS_MNFCTR_OEM, board);
    Tally tally;
    const _CALLBACKS_RECEIVER callbacks{&On_Data, nullptr};
    gnss.Reg_Callbacks(&callbacks, &tally);
    for (long i = 0; i < passes; ++i) {
        Feed_Capture(gnss, d);
    }
    std::printf("bytes %zu callbacks %lu resyncs %lu\n", d.size(), tally.callbacks,
                gnss.Ring_Resyncs());
    return 0;
}
