/*
 * Recovers new-protocol frames from the command chunks that went out, giving for each whole frame
 * its command id, operation code, port and main item tag. newFrames strips each chunk's envelope
 * and joins the payloads until the header's body length shows the frame is whole. read then walks
 * the body's items. A frame is read only when its byte count matches that length exactly; any
 * chunk that fails the envelope test drops what was being built.
 */
#include "set_frames.h"

#include <cstddef>

namespace Varnok {

namespace {

constexpr std::size_t kEnvelope = 5;  // "$$", 0x01, sequence, length
constexpr std::size_t kHeader = 13;   // 04 11 00, id, 00 00 00 01, body length
constexpr std::size_t kTrailer = 6;   // check field, 09 24

// Reads big-endian: the bytes 0x01 0x0A give 0x010A.
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t u32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// The items that only say which port or recording a frame is about.
bool isSelector(std::uint16_t tag) {
    return tag == 0x0404 || tag == 0x0B09 || tag == 0x0104;
}

void read(const std::vector<unsigned char>& frame, std::vector<NewFrame>& out) {
    // newFrames calls this only when the frame size equals kHeader plus the body length plus
    // kTrailer, so every offset below bodyLength stays inside the frame.
    const std::size_t bodyLength = u16(&frame[11]);
    const unsigned char* body = &frame[kHeader];
    // The operation item first: tag 0x0001, length 2, the code.
    if (bodyLength < 6 || u16(body) != 0x0001 || u16(body + 2) != 2) {
        return;
    }
    NewFrame f;
    f.commandId = u32(&frame[3]);
    f.operation = u16(body + 4);
    // Each item is a tag, a length and a value. For example, a selector 0x0404 of length 2 at
    // offset 6 sets io and moves at to 12, and the next tag found there becomes f.tag. An item
    // whose length runs past the body ends the walk, keeping what was found so far.
    for (std::size_t at = 6; at + 4 <= bodyLength;) {
        const std::uint16_t tag = u16(body + at);
        const std::size_t n = u16(body + at + 2);
        if (at + 4 + n > bodyLength) {
            break;
        }
        if (!isSelector(tag)) {
            f.tag = tag;
            break;
        }
        // 0x0104 never sets io, and neither does a selector whose value is not two bytes long.
        if (tag != 0x0104 && n == 2) {
            f.io = u16(body + at + 4);
        }
        at += 4 + n;
    }
    // The frame is pushed even when no main item was found.
    out.push_back(f);
}

}  // namespace

bool NewFrame::isSet() const {
    switch (operation) {
        case 0x02:
        case 0x0A:
        case 0x0E:
        case 0x16:
        case 0x22:
        case 0x26:
        case 0x2A:
        case 0x2E:
        case 0x32:
            return true;
        default:
            return false;
    }
}

std::vector<NewFrame> newFrames(const std::vector<_STR_CMD>& commands) {
    std::vector<NewFrame> out;
    std::vector<unsigned char> frame;
    for (const _STR_CMD& c : commands) {
        // A length greater than the buffer counts as 0, which fails the chunk test and resets the
        // frame.
        const std::size_t length = c.length <= sizeof c.data ? c.length : 0;
        const unsigned char* d = c.data;
        // A chunk must start with "$$" 0x01, and its payload length in d[4] must equal the chunk
        // length less the 5 envelope bytes and 2 more bytes.
        const bool chunk = length > kEnvelope + 2 && d[0] == 0x24 && d[1] == 0x24 && d[2] == 0x01 &&
                           std::size_t{d[4]} + kEnvelope + 2 == length;
        if (!chunk) {
            frame.clear();
            continue;
        }
        const bool starts = d[5] == 0x04 && length > kEnvelope + 3 && d[6] == 0x11 && d[7] == 0x00;
        // A frame can only start with a payload beginning 04 11 00; any other chunk is skipped
        // while nothing is pending.
        if (frame.empty() && !starts) {
            continue;
        }
        frame.insert(frame.end(), d + kEnvelope, d + kEnvelope + d[4]);
        if (frame.size() < kHeader) {
            continue;
        }
        // For example, a body length of 10 gives 13 + 10 + 6 = 29 bytes.
        const std::size_t whole = kHeader + u16(&frame[11]) + kTrailer;
        if (frame.size() >= whole) {
            // A frame that has grown past its whole length is discarded without being read.
            if (frame.size() == whole) {
                read(frame, out);
            }
            frame.clear();
        }
    }
    return out;
}

}  // namespace Varnok
