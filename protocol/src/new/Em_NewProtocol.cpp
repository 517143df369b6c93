/*
 * Parses new-protocol traffic from the receive ring in two layers. Parse_Step splits the ring into
 * "$$" chunks (type, sequence, length, data, CR LF) and "$GPGGA" text lines. Append_Chunk joins
 * chunk data in m_assembly and drops the assembly on a type change, a sequence gap or overflow.
 * Decode_Frames finds frames in the assembly (magic 0x04 0x11, 11-byte header, body, 4-byte check
 * word, trailer 0x09 0x24), and Decode_Body hands each tag-length-value item to the board,
 * collecting update flags and a message category. A step returns 1 for each decoded frame, each
 * GGA line or each bounded stretch of noise.
 */
#include "Em_NewProtocol.h"

#include <cstring>

#include "BVParse/Em_NewPacket.h"
#include "BVParse/Em_NewRecords.h"
#include "Em_BoardRegistry.h"
#include "Em_NewBytes.h"
#include "Em_OemNewProtocol.h"

namespace Brevan2011 {
namespace BVParse {

using namespace NewBytes;

namespace {
constexpr uint16_t kDiffOperation = 50;
}  // namespace

Em_NewProtocol::Em_NewProtocol() : Em_GnssProtocol(2) {
    // The trailer state resizes m_frame to at most kMaxBody + 6 (body, check word, trailer), so
    // this reserve is enough for the largest frame.
    m_frame.reserve(kMaxBody + 6);
}

Em_NewProtocol::~Em_NewProtocol() {
    Empty_Assembly();
}

// The board type passed in is ignored: the board is always the new-protocol one.
bool Em_NewProtocol::Create_Board(MAINBD_OEM_TYPE) {
    Replace_Board(nullptr);
    Replace_Board(BVParse::Create_Board(MAINBD_NEWPROTOCOL));
    return true;
}

// The differential bytes go out as one packet holding an operation item of 50 and a block item.
// The result is the number of commands added, or 0 for null or empty input.
int Em_NewProtocol::Send_DiffDataToGnss(Cmd_List& cmds, const unsigned char* bytes, unsigned n) {
    if (bytes == nullptr || n == 0) {
        return 0;
    }
    const uint16_t operation = kDiffOperation;
    const QX_BLOCK_DATA_STRUCT block{n, bytes};
    const size_t before = cmds.size();
    Build_NewPacket(
        cmds, {NewValue{NewTag::Operation, &operation}, NewValue{NewTag::DiffData, &block}}, 0);
    return static_cast<int>(cmds.size() - before);
}

// Maps the frame's operation word (body bytes 4 and 5) to a message class: 15 gives
// MSG_NEW_CLASS_3, and any value not listed gives MSG_NEW_OTHER.
Msg_Type Em_NewProtocol::Category_Of(uint16_t operation) {
    switch (operation) {
        case 2:
        case 3:
        case 10:
        case 11:
        case 38:
        case 39:
            return MSG_NEW_CLASS_4;
        case 14:
        case 15:
        case 16:
            return MSG_NEW_CLASS_3;
        case 34:
        case 35:
        case 42:
        case 43:
            return MSG_NEW_CLASS_5;
        case 22:
        case 23:
        case 46:
        case 47:
        case 50:
        case 51:
            return MSG_NEW_CLASS_6;
        default:
            return MSG_NEW_OTHER;
    }
}

void Em_NewProtocol::Empty_Assembly() {
    m_assembly.Clear();
    // A header half read from the old bytes would be read against the new ones.
    m_frameState = kFrameHunt;
}

void Em_NewProtocol::Append_Chunk(uint8_t type, uint8_t sequence, const uint8_t* data, int n) {
    // A chunk longer than kMaxChunk is ignored outright, with no change to the type or sequence
    // bookkeeping.
    if (n > kMaxChunk) {
        return;
    }
    // m_chunkType 0 means no chunk has been seen, so the first chunk only records its type; a
    // chunk of another type starts a fresh assembly.
    if (m_chunkType != 0 && type != m_chunkType) {
        m_chunkType = type;
        Empty_Assembly();
    } else if (m_chunkType == 0) {
        m_chunkType = type;
    }
    // A last sequence at or above kNoSequence means there is nothing to compare with; otherwise
    // the sequence must come next modulo kNewSeqModulo, so kNewSeqModulo - 1 followed by 0 counts
    // as consecutive.
    const bool consecutive =
        m_lastSequence >= kNoSequence || (m_lastSequence + 1) % kNewSeqModulo == sequence;
    m_lastSequence = sequence;
    if (!consecutive) {
        Empty_Assembly();  // a chunk was lost: the frame it belonged to is dropped
    }
    // An empty chunk still advances the sequence, so it does not break the chain.
    if (n == 0) {
        return;
    }
    // Only the unconsumed bytes count: the buffer moves them to the front to make room.
    if (m_assembly.Fill() - m_assembly.Mark() + n > kAssemblySize) {
        // An overflowing chunk is discarded together with the whole assembly.
        Empty_Assembly();
        return;
    }
    m_assembly.Append(data, n);
}

// The body holds the operation word at bytes 4 and 5, then items from offset 6, each with a 16-bit
// tag, a 16-bit length and that many value bytes; the result is true when any item is accepted.
bool Em_NewProtocol::Decode_Body(const uint8_t* body, uint32_t length) {
    m_category = Category_Of(Get16(body + 4));
    m_flags = 0;
    Em_OemBoard* board = Board();
    if (board == nullptr) {
        return false;
    }
    // A new-protocol board receives items through Forward_NewItem, and any other board through
    // Handle_Frame.
    auto* newBoard = dynamic_cast<Em_OemNewProtocol*>(board);
    bool accepted = false;
    uint32_t at = 6;
    while (at + 4 <= length) {
        const uint16_t tag = Get16(body + at);
        const uint32_t n = Get16(body + at + 2);
        // An item that runs past the body ends the walk, and the items before it keep their
        // effect.
        if (at + 4 + n > length) {
            break;
        }
        // A zero-length item is stepped over without reaching the board.
        if (n != 0) {
            const uint8_t* value = body + at + 4;
            const int ok = newBoard ? newBoard->Forward_NewItem(value, tag, n)
                                    : board->Handle_Frame(value, tag, static_cast<int>(n));
            if (ok != 0) {
                accepted = true;
                if (Em_OemData* data = board->Data()) {
                    m_flags |= data->Update_Mask;
                }
                // Each accepted item records the frame's command id as lastCommandId in the
                // decoder's data.
                if (newBoard && newBoard->NewData()) {
                    newBoard->NewData()->lastCommandId = m_commandId;
                }
            }
        }
        at += 4 + n;
    }
    return accepted;
}

// A state that lacks bytes returns 0 and is kept in m_frameState, so the next call resumes in that
// state after more chunks arrive.
int Em_NewProtocol::Decode_Frames() {
    for (;;) {
        switch (m_frameState) {
            case kFrameHunt: {
                m_assembly.Rewind();
                uint8_t magic[2];
                // The hunt rewinds to the consumed mark and tests two bytes; a mismatch skips one
                // byte, so the magic is found at any offset.
                if (!m_assembly.Read(magic, 2)) {
                    return 0;
                }
                if (magic[0] == 0x04 && magic[1] == 0x11) {
                    m_frameState = kFrameHeader;
                } else {
                    m_assembly.Skip(1);
                }
                break;
            }
            case kFrameHeader: {
                uint8_t header[11];
                if (!m_assembly.Read(header, 11)) {
                    return 0;
                }
                m_frameByte = header[0];
                m_commandId = Get32(header + 1);
                m_frameWord = Get32(header + 5);
                m_bodyLength = Get16(header + 9);
                // A length outside kMinBody..kMaxBody marks the magic as false: one byte is
                // skipped and the hunt starts again.
                if (m_bodyLength < kMinBody || m_bodyLength > kMaxBody) {
                    m_frameState = kFrameHunt;
                    m_assembly.Skip(1);
                } else {
                    m_frameState = kFrameTrailer;
                }
                break;
            }
            case kFrameTrailer: {
                // The frame is read as the body, a 4-byte check word and a 2-byte trailer: a
                // 20-byte body reads 26 bytes, with the check at 20..23 and the trailer at 24 and
                // 25.
                const int rest = static_cast<int>(m_bodyLength) + 6;
                m_frame.resize(static_cast<size_t>(rest));
                if (!m_assembly.Read(m_frame.data(), rest)) {
                    return 0;
                }
                m_frameState = kFrameHunt;
                m_checkValue = Get32(m_frame.data() + m_bodyLength);  // kept, not verified
                // A bad trailer skips only one byte, so a magic inside the rejected bytes can
                // still be found.
                if (m_frame[m_bodyLength + 4] != 0x09 || m_frame[m_bodyLength + 5] != 0x24) {
                    m_assembly.Skip(1);
                    break;
                }
                m_assembly.Commit();  // the whole frame through its trailer
                // The frame is committed before decoding, so a frame with no accepted item is
                // still consumed and the loop moves on to the next frame.
                if (Decode_Body(m_frame.data(), m_bodyLength)) {
                    return 1;
                }
                break;
            }
            default:
                m_frameState = kFrameHunt;
                break;
        }
    }
}

int Em_NewProtocol::Hand_Gga(int lineLength) {
    auto* board = dynamic_cast<Em_OemNewProtocol*>(Board());
    if (board == nullptr) {
        return 0;
    }
    // m_chunk starts with the six bytes "$GPGGA" and the line follows them, so the stored length
    // counts those six bytes.
    const uint32_t length = static_cast<uint32_t>(lineLength) + 6;
    if (!board->Store_NewGgaText(reinterpret_cast<const char*>(m_chunk), kGgaTag, length)) {
        return 0;
    }
    m_category = MSG_NEW_GGA;
    if (Em_OemData* data = board->Data()) {
        m_flags |= data->Update_Mask;
    }
    return 1;
}

int Em_NewProtocol::Hunt_Cut() {
    // Returning 1 with no flags gives the caller control back while noise may remain for the next
    // step.
    m_flags = 0;  // nothing to report for the stretch
    return 1;
}

int Em_NewProtocol::Parse_Step() {
    Em_RcvRing* ring = Ring();
    if (ring == nullptr) {
        return 0;
    }
    ring->Compact_If_Above();
    // Past the hunt the cursor always stands beyond the consumed mark; when it does not, the
    // ring was emptied under the chunk reader (Data_Clear, overflow) and the chunk is gone.
    if (m_chunkState != kHunt && ring->Cursor() == ring->Mark()) {
        m_chunkState = kHunt;
    }
    // Frames completed by the last chunk are reported one per step.
    if (Decode_Frames()) {
        return 1;
    }
    // Noise is hunted through a bounded stretch per step: the caller holds the session's data
    // lock across a step, and a stream of noise arriving as fast as it is skipped would
    // otherwise keep one step going for good.
    int hunted = 0;
    // skip returns true once this step has skipped kMaxHuntPerStep bytes in all.
    const auto skip = [&](int n) {
        ring->Skip(n);
        hunted += n;
        return hunted >= kMaxHuntPerStep;
    };
    for (;;) {
        switch (m_chunkState) {
            case kHunt:
                ring->Rewind();
                if (!ring->Read(m_chunk, 2)) {
                    return 0;
                }
                // "$$" starts a chunk; "$G" reads four more bytes to test for "$GPGGA"; anything
                // else skips one byte.
                if (m_chunk[0] == '$' && m_chunk[1] == '$') {
                    m_chunkState = kAfterDollars;
                } else if (m_chunk[0] == '$' && m_chunk[1] == 'G') {
                    if (!ring->Read(m_chunk + 2, 4)) {
                        return 0;
                    }
                    if (std::memcmp(m_chunk + 2, "PGGA", 4) == 0) {
                        m_chunkState = kGgaLine;
                    } else if (skip(2)) {
                        return Hunt_Cut();
                    }
                } else if (skip(1)) {
                    return Hunt_Cut();
                }
                break;
            case kAfterDollars:
                // The three bytes are the chunk type m_chunk[2], the sequence m_chunk[3] and the
                // data length m_chunk[4]; a length above kMaxChunk means there is no chunk here.
                if (!ring->Read(m_chunk + 2, 3)) {
                    return 0;
                }
                if (m_chunk[4] <= kMaxChunk) {
                    m_chunkState = kChunkData;
                } else {
                    m_chunkState = kHunt;
                    if (skip(1)) {
                        return Hunt_Cut();
                    }
                }
                break;
            case kChunkData: {
                const int n = m_chunk[4];
                // Reads the data and its two closing bytes: n = 3 puts the data at m_chunk[5..7]
                // and CR LF at [8] and [9].
                if (!ring->Read(m_chunk + 5, n + 2)) {
                    return 0;
                }
                m_chunkState = kHunt;
                if (m_chunk[5 + n] == 0x0D && m_chunk[6 + n] == 0x0A) {
                    Append_Chunk(m_chunk[2], m_chunk[3], m_chunk + 5, n);
                    // The chunk leaves the ring only after it is appended, and frames are decoded
                    // at once, so a frame completed by this chunk is reported in the same step.
                    ring->Commit();
                    if (Decode_Frames()) {
                        return 1;
                    }
                } else if (skip(1)) {
                    return Hunt_Cut();
                }
                break;
            }
            case kGgaLine: {
                int lineLength = 0;
                // The line goes after the six marker bytes; on success the state returns to the
                // hunt and the bytes are consumed before the line is handed on.
                if (ring->Read_Line(m_chunk + 6, kMaxGgaLine, &lineLength)) {
                    m_chunkState = kHunt;
                    ring->Commit();
                    if (Hand_Gga(lineLength)) {
                        return 1;
                    }
                    break;
                }
                // A line that is still open but already longer than kMaxGgaLine is dropped; a
                // shorter one waits in kGgaLine for more bytes.
                if (lineLength > kMaxGgaLine) {
                    m_chunkState = kHunt;
                    ring->Commit();  // an over-long line is dropped
                }
                return 0;
            }
            default:
                m_chunkState = kHunt;
                break;
        }
    }
}

}  // namespace BVParse
}  // namespace Brevan2011
