/*
 * Measures, at the start of a byte buffer, how long a message of each supported format is and
 * whether its check value holds. The binary framers share one result rule: a positive length for a
 * whole, checked message, 0 to wait for more bytes, and a negative value when none starts there or
 * the check fails. Scan_Nmea_Sentence instead returns a kind with a length. It scans blocks of 16
 * or 8 bytes while they hold no stop byte, then byte by byte, building the sentence XOR in that
 * one pass. The only shared state is the constant stop table.
 */
#include "Em_FrameSpans.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Em_ByteFields.h"
#include "Em_Crc.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// Gives 0 to 15 for a hex character of either case; -1 makes Checksum_Matches refuse the "*hh".
int Hex_Digit(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Built at compile time so that each byte in the byte loop costs one table lookup.
struct Nmea_Stops {
    bool stop[256];
    constexpr Nmea_Stops() : stop() {
        stop[static_cast<unsigned char>('\n')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
        stop[static_cast<unsigned char>('$')] = true;
        stop[static_cast<unsigned char>('*')] = true;
    }
};
constexpr Nmea_Stops kNmeaStops;

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Whether any byte of w equals c (exact: the borrow trick has no false negatives).
inline uint64_t Has_Byte(uint64_t w, unsigned char c) {
    // XOR with c copied into every byte turns a matching byte into zero; the next line flags zero
    // bytes by their high bit.
    const uint64_t v = w ^ (kOnes * c);
    return (v - kOnes) & ~v & kHighs;
}

// Whether the "*hh" at p[star] matches x, the XOR of the sentence between '$' and '*'.
bool Checksum_Matches(const unsigned char* p, int star, int end, unsigned char x) {
    // Both check characters must lie before the end: in "$A*1F\r\n", star is 2 and end is 7, so 4
    // < 7 passes.
    if (star + 2 >= end) {
        return false;
    }
    const int hi = Hex_Digit(p[star + 1]);
    const int lo = Hex_Digit(p[star + 2]);
    if (hi < 0 || lo < 0) {
        return false;
    }
    // For "*1F", hi is 1 and lo is 15, giving 0x1F.
    return x == ((hi << 4) | lo);
}

}  // namespace

Nmea_Span Scan_Nmea_Sentence(const unsigned char* p, int n, bool wait_at_end) {
    // Capping the scan lets garbage with no line end be reported as No_End instead of being
    // scanned to the end of the buffer.
    const int limit = n < Nmea_Span::kMaxLength ? n : Nmea_Span::kMaxLength;
    int star = -1;
    int end = 0;
    unsigned char x = 0;  // of the bytes before the '*', taken in the same pass
    // Starting at 1 keeps the leading '$' out of the XOR.
    int i = 1;
    // The run up to the first byte that ends, cuts or checks the sentence: sixteen or eight
    // bytes at a time while none of them stops it, then byte by byte.
    uint64_t wide = 0;
#if defined(__SSE2__)
    __m128i block_sum = _mm_setzero_si128();
    while (i + 16 <= limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('$')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('*'))));
        // A block holding any stop byte is left to the byte loops, so the exact positions of '*'
        // and of the end are found there.
        if (_mm_movemask_epi8(stops) != 0) {
            break;
        }
        block_sum = _mm_xor_si128(block_sum, v);
        i += 16;
    }
    uint64_t halves[2];
    std::memcpy(halves, &block_sum, sizeof(halves));
    // XOR does not depend on order, so folding the lanes here and the eight bytes below equals
    // XORing byte by byte.
    wide = halves[0] ^ halves[1];
#endif
    while (i + 8 <= limit) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof(w));
        if ((Has_Byte(w, '\n') | Has_Byte(w, '\r') | Has_Byte(w, '$') | Has_Byte(w, '*')) != 0) {
            break;
        }
        wide ^= w;
        i += 8;
    }
    for (int k = 0; k < 8; ++k) {
        x ^= static_cast<unsigned char>(wide >> (8 * k));
    }
    while (i < limit && !kNmeaStops.stop[p[i]]) {
        x ^= p[i++];
    }
    for (; i < limit; ++i) {
        const unsigned char c = p[i];
        // The '*' is XORed here and again when it is recorded below, so it cancels out; bytes
        // after it never enter x.
        x ^= star < 0 ? c : 0;
        // star + 3 is the first byte after the two check characters; any other byte there ends the
        // sentence before it.
        if (star >= 0 && i == star + 3 && c != '\r' && c != '\n') {
            end = i;  // no line end follows the check characters
            break;
        }
        if (c == '\n') {
            end = i + 1;
            break;
        }
        if (c == '\r') {
            // A bare CR ends the sentence too; the byte after it says whether an LF belongs.
            if (i + 1 >= n && wait_at_end) {
                break;
            }
            // A CR at index 10 followed by LF gives end 12; followed by any other byte, end 11.
            end = (i + 1 < n && p[i + 1] == '\n') ? i + 2 : i + 1;
            break;
        }
        if (c == '$') {
            // The caller drops the i bytes before the new '$' and scans again from it.
            return Nmea_Span{Nmea_Span::Rejected, i};
        }
        if (c == '*' && star < 0) {
            star = i;
            x ^= c;
        }
    }
    // For "$AB*7F" with n = 6, star is 3 and the sentence ends at 6.
    if (end == 0 && !wait_at_end && star >= 0 && star + 3 == n) {
        end = n;
    }
    if (end == 0) {
        return n <= Nmea_Span::kMaxLength ? Nmea_Span{Nmea_Span::Incomplete, 0}
                                          : Nmea_Span{Nmea_Span::No_End, 0};
    }
    // A sentence without '*' is returned Whole without a check.
    if (star >= 0 && !Checksum_Matches(p, star, end, x)) {
        return Nmea_Span{Nmea_Span::Rejected, end};
    }
    return Nmea_Span{Nmea_Span::Whole, end};
}

int Rtcm3_Frame_Length(const unsigned char* p, int n) {
    if (p == nullptr || n < 2) {
        return 0;
    }
    if (!Is_Rtcm3_Lead(p)) {
        return -1;
    }
    if (n < 3) {
        return 0;
    }
    // A 3-byte header plus body plus 3-byte CRC: p[1] = 0x00 and p[2] = 0x13 give body 19 and a
    // 25-byte frame.
    const int body = ((p[1] & 0x03) << 8) | p[2];
    if (n < body + 6) {
        return 0;
    }
    const uint32_t crc = (static_cast<uint32_t>(p[body + 3]) << 16) |
                         (static_cast<uint32_t>(p[body + 4]) << 8) | p[body + 5];
    // The CRC covers header and body and is stored big-endian after the body.
    return Calc_Crc24Q(p, body + 3) == crc ? body + 6 : -1;
}

int StxEtx_Packet_Length(const unsigned char* p, int n) {
    if (p == nullptr || n < 1 || p[0] != 0x02) {
        return -1;
    }
    if (n < 4) {
        return 0;
    }
    // When p[3] is 2, total is 8 and the sum of p[1] through p[5] must match p[6].
    const int total = p[3] + 6;
    if (n < total) {
        return 0;
    }
    unsigned sum = 0;
    for (int i = 1; i < total - 2; ++i) {
        sum += p[i];
    }
    return (sum & 0xFF) == p[total - 2] ? total : -1;
}

int Novatel_Frame_Length(const unsigned char* p, int n) {
    if (p == nullptr || n < 3) {
        return 0;
    }
    if (p[0] != 0xAA || p[1] != 0x44 || p[2] != 0x12) {
        return -1;
    }
    if (n < 4) {
        return 0;
    }
    if (p[3] != kNovatelHeaderSize) {
        return -1;
    }
    if (n < 10) {
        return 0;
    }
    // 28-byte header, then a body whose length is little-endian at offset 8, then a 4-byte CRC;
    // the cap refuses a log before waiting for bytes it could never fit.
    const int total = kNovatelHeaderSize + Le_U16(p + 8) + 4;
    if (total > kNovatelMaxLog) {
        return -1;
    }
    if (n < total) {
        return 0;
    }
    return Check_Crc32(p, total) ? total : -1;
}

int Hemisphere_Frame_Length(const unsigned char* p, int n) {
    if (p == nullptr || n < 4) {
        return 0;
    }
    if (std::memcmp(p, "$BIN", 4) != 0) {
        return -1;
    }
    if (n < 8) {
        return 0;
    }
    const int len = Le_U16(p + 6);
    if (len > kHemisphereMaxData) {
        return -1;
    }
    // An 8-byte header, the data, a 2-byte sum and CR LF.
    const int total = len + 12;
    if (n < total) {
        return 0;
    }
    if (p[total - 2] != '\r' || p[total - 1] != '\n') {
        return -1;
    }
    uint16_t sum = 0;
    for (int i = 0; i < len; ++i) {
        // A wrapping 16-bit sum of the data bytes, compared with the little-endian value after
        // them.
        sum = static_cast<uint16_t>(sum + p[8 + i]);
    }
    return sum == Le_U16(p + 8 + len) ? total : -1;
}

int Hemisphere_Line_Length(const unsigned char* p, int n, int limit) {
    const int end = n < limit ? n : limit;
    // Starting at 1 keeps the lead byte out of the search, which stays within limit bytes.
    for (int i = 1; i + 1 < end; ++i) {
        if (p[i] == '\r' && p[i + 1] == '\n') {
            return i + 2;
        }
    }
    // With limit or more bytes present and no CR LF among them, -1 is returned and no line starts
    // here.
    return n < limit ? 0 : -1;
}

}  // namespace BVParse
}  // namespace Brevan2011
