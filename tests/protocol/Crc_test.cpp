/*
 * Tests the CRC-24Q routine (Calc_Crc24Q) and the CRC-32 check (Check_Crc32) in three ways:
 * against known values, against real recordings from the corpus directory, and against
 * bit-at-a-time reference loops. Scanner helpers cut RTCM 3 frames and NovAtel OEM4 logs out of
 * raw bytes and pass each frame to the check. Check_Crc32 takes a block that ends with its own CRC
 * and returns 1 when the block checks out and 0 when it does not.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Em_Crc.h"

using namespace Brevan2011::BVParse;

namespace {

// Returns an empty vector when the file cannot be opened, and callers treat empty as a missing
// corpus. VARNOK_CORPUS_DIR comes from the build.
std::vector<unsigned char> Read_Corpus(const std::string& relative) {
    std::ifstream in(std::string(VARNOK_CORPUS_DIR) + "/" + relative, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// good counts frames whose CRC matched. bad counts candidate preambles whose CRC failed, including
// stray 0xD3 bytes inside payloads.
struct RtcmScan {
    int good = 0;
    int bad = 0;
};

// Walks a byte stream frame by frame: preamble 0xD3, 10-bit length, payload, CRC-24Q.
RtcmScan Scan_Rtcm3(const std::vector<unsigned char>& data) {
    RtcmScan scan;
    size_t i = 0;
    // Six bytes is the smallest frame: a 3-byte header, an empty payload and a 3-byte CRC.
    while (i + 6 <= data.size()) {
        // The top six bits of the second byte must be zero; otherwise this 0xD3 is not taken as a
        // header.
        if (data[i] != 0xD3 || (data[i + 1] & 0xFC) != 0) {
            ++i;
            continue;
        }
        // The length is the low two bits of byte 1 followed by all of byte 2. For example, D3 00
        // 13 gives len 19 and a 25-byte frame.
        const size_t len = ((data[i + 1] & 0x03u) << 8) | data[i + 2];
        // A frame cut off at the end of the data stops the scan.
        if (i + len + 6 > data.size()) {
            break;
        }
        // The CRC is stored big-endian right after the payload.
        const uint32_t stored = (uint32_t(data[i + len + 3]) << 16) |
                                (uint32_t(data[i + len + 4]) << 8) | data[i + len + 5];
        // The CRC covers the header and the payload, len + 3 bytes.
        if (Calc_Crc24Q(&data[i], static_cast<int>(len + 3)) == stored) {
            ++scan.good;
            // A match skips the whole frame. A mismatch moves on by one byte to look for the next
            // preamble.
            i += len + 6;
        } else {
            ++scan.bad;
            ++i;
        }
    }
    return scan;
}

TEST(Crc24Q, KnownValues) {
    const char* digits = "123456789";
    // The check value for "123456789" is compared directly. A zero length or a null pointer gives
    // 0.
    EXPECT_EQ(Calc_Crc24Q(reinterpret_cast<const unsigned char*>(digits), 9), 0xCDE703u);
    EXPECT_EQ(Calc_Crc24Q(reinterpret_cast<const unsigned char*>(digits), 0), 0u);
    EXPECT_EQ(Calc_Crc24Q(nullptr, 4), 0u);
}

TEST(Crc24Q, EveryFrameOfARealRtcm3RecordingChecksOut) {
    const auto data = Read_Corpus("rtklib/GMSD7_20121014.rtcm3");
    if (data.empty()) {
        FAIL() << "corpus file missing";
    }
    const RtcmScan scan = Scan_Rtcm3(data);
    EXPECT_GT(scan.good, 100);
    // A stray 0xD3 inside a payload may look like a preamble; a whole frame never fails.
    int fullFrameFailures = 0;
    size_t i = 0;
    // Unlike Scan_Rtcm3, this loop steps only from frame end to frame end, starting at byte 0. It
    // stops at the first byte that is not 0xD3, so a stray preamble inside a payload is never
    // tested.
    while (i + 6 <= data.size() && data[i] == 0xD3) {
        const size_t len = ((data[i + 1] & 0x03u) << 8) | data[i + 2];
        if (i + len + 6 > data.size()) {
            break;
        }
        const uint32_t stored = (uint32_t(data[i + len + 3]) << 16) |
                                (uint32_t(data[i + len + 4]) << 8) | data[i + len + 5];
        if (Calc_Crc24Q(&data[i], static_cast<int>(len + 3)) != stored) {
            ++fullFrameFailures;
        }
        i += len + 6;
    }
    EXPECT_EQ(fullFrameFailures, 0);
    // Walking past half the file shows the frames follow each other from the start.
    EXPECT_GT(i, data.size() / 2) << "frames should follow each other from the start";
}

TEST(Crc24Q, RecordingWithACorruptedFrameHasOneThatFails) {
    const auto bad = Read_Corpus("pyrtcm/pygpsdata-MIXED-RTCM3BADCRC.log");
    const auto good = Read_Corpus("pyrtcm/pygpsdata-MIXED-RTCM3.log");
    if (bad.empty() || good.empty()) {
        FAIL() << "corpus file missing";
    }
    const RtcmScan badScan = Scan_Rtcm3(bad);
    const RtcmScan goodScan = Scan_Rtcm3(good);
    EXPECT_GT(goodScan.good, 0);
    // The corrupted recording has exactly one fewer good frame than the clean one.
    EXPECT_EQ(badScan.good + 1, goodScan.good);
}

// NovAtel OEM4 binary logs: sync AA 44 12, header length at 3, message length at 8 (LE).
std::vector<std::pair<size_t, size_t>> Novatel_Logs(const std::vector<unsigned char>& data) {
    std::vector<std::pair<size_t, size_t>> logs;
    size_t i = 0;
    while (i + 28 <= data.size()) {
        if (data[i] != 0xAA || data[i + 1] != 0x44 || data[i + 2] != 0x12) {
            ++i;
            continue;
        }
        const size_t header = data[i + 3];
        // The message length is two little-endian bytes at offsets 8 and 9.
        const size_t msg = data[i + 8] | (size_t(data[i + 9]) << 8);
        // Total is header plus message plus the 4-byte CRC. For example, header 28 and message 44
        // give 76.
        const size_t total = header + msg + 4;
        if (i + total > data.size()) {
            break;
        }
        logs.emplace_back(i, total);
        i += total;
    }
    return logs;
}

TEST(Crc32, AcceptsEveryCompleteNovatelLogAndRejectsAFlippedBit) {
    auto data = Read_Corpus("rtklib/oemv_200911218.gps");
    if (data.empty()) {
        FAIL() << "corpus file missing";
    }
    const auto logs = Novatel_Logs(data);
    ASSERT_GT(logs.size(), 50u);
    size_t accepted = 0;
    for (const auto& log : logs) {
        // Check_Crc32 returns 1 or 0, so the sum counts the logs accepted.
        accepted += Check_Crc32(&data[log.first], static_cast<int>(log.second));
    }
    EXPECT_EQ(accepted, logs.size());

    const auto& first = logs.front();
    // Flipping one bit in the middle of the first log must make its check fail.
    data[first.first + first.second / 2] ^= 0x10;
    EXPECT_EQ(Check_Crc32(&data[first.first], static_cast<int>(first.second)), 0);
}

TEST(Crc32, EmptyBlockChecksOutAndCrcIsLittleEndian) {
    // A zero or negative length counts as checking out.
    EXPECT_EQ(Check_Crc32(nullptr, 0), 1);
    EXPECT_EQ(Check_Crc32(nullptr, -3), 1);
    // CRC-32 (init 0, no final XOR) of "123456789" is 0x2DFD2D88.
    unsigned char block[13];
    std::memcpy(block, "123456789", 9);
    // The CRC is appended low byte first, so 0x2DFD2D88 becomes 88 2D FD 2D. Changing the last
    // byte to 2C must fail.
    block[9] = 0x88;
    block[10] = 0x2D;
    block[11] = 0xFD;
    block[12] = 0x2D;
    EXPECT_EQ(Check_Crc32(block, 13), 1);
    block[12] = 0x2C;
    EXPECT_EQ(Check_Crc32(block, 13), 0);
}

}  // namespace

// Both checks take eight bytes a step; every length and start alignment around that step must
// give what the bit-at-a-time definitions give.
TEST(Crc, WordLoopsEqualTheBitwiseDefinitions) {
    std::vector<unsigned char> buf(300);
    // A linear congruential generator with a fixed seed fills the buffer, so every run sees the
    // same bytes.
    uint32_t seed = 12345;
    for (auto& b : buf) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    // Reference CRC-24Q: the register starts at 0, each byte enters at bit 16, it shifts MSB first
    // with polynomial 0x864CFB, and the result is masked to 24 bits.
    const auto crc24q = [](const unsigned char* p, int n) {
        uint32_t c = 0;
        for (int i = 0; i < n; ++i) {
            c ^= uint32_t(p[i]) << 16;
            for (int k = 0; k < 8; ++k) {
                c = (c & 0x800000u) ? ((c << 1) ^ 0x864CFBu) : (c << 1);
            }
        }
        return c & 0xFFFFFFu;
    };
    // Reference reflected CRC-32: the register starts at 0, it shifts LSB first, and there is no
    // final XOR, matching the value noted above.
    const auto crc32 = [](const unsigned char* p, int n) {
        uint32_t c = 0;
        for (int i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? ((c >> 1) ^ 0xEDB88320u) : (c >> 1);
            }
        }
        return c;
    };
    for (int start = 0; start < 8; ++start) {
        // Starts 0 to 7 and lengths 0 to 40 cover several whole 8-byte steps and every remainder
        // after them.
        for (int n = 0; n <= 40; ++n) {
            SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(n));
            std::vector<unsigned char> block(buf.begin() + start, buf.begin() + start + n);
            EXPECT_EQ(Calc_Crc24Q(block.data(), n), crc24q(block.data(), n));
            // A block followed by its own CRC-32 checks out; one flipped bit does not.
            const uint32_t c = crc32(block.data(), n);
            for (int k = 0; k < 4; ++k) {
                // The CRC bytes are appended low byte first, the order Check_Crc32 reads.
                block.push_back(static_cast<unsigned char>(c >> (8 * k)));
            }
            EXPECT_EQ(Check_Crc32(block.data(), n + 4), 1);
            // For n = 0 the flipped byte at index 0 is the first CRC byte itself, so the check
            // must still fail.
            block[static_cast<size_t>(n) / 2] ^= 0x10;
            EXPECT_EQ(Check_Crc32(block.data(), n + 4), 0);
        }
    }
}
