#pragma once

#include <cstdint>

namespace Varnok {

// The 44-byte address record of the connection page: 4 address bytes in dotted order, a word
// and 32 bytes handed back unchanged, the TCP port.
#pragma pack(push, 1)
struct SocketTarget {
    std::uint8_t address[4];
    std::uint32_t word;
    std::uint8_t reserved[32];
    std::uint32_t port;
};
#pragma pack(pop)
static_assert(sizeof(SocketTarget) == 44, "SocketTarget is 44 bytes");

// The first 40 bytes of a SocketTarget: the address, then 36 bytes kept as they came.
struct SocketBlock {
    std::uint8_t bytes[40];
};

// The radio's frequency range in MHz.
struct RadioFreqRange {
    double lower = 0;
    double upper = 0;
    double stepMHz = 0;
};

}  // namespace Varnok
