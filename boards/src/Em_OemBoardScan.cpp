/*
 * Drives a board's input buffer through a shared scan loop and keeps it from overflowing.
 * Scan_Input hands the unread bytes to a board-supplied step. It decodes whole messages, stops at
 * an incomplete one, skips noise up to the next lead byte and then moves the remainder to the
 * front. Add_Input_Making_Room appends bytes and, when the buffer is full, calls a make-room
 * callback; Em_OemScanBoard points that callback at Scan. The bits decoded during those overflow
 * scans are held as pending until the next Parse reports them together with its own pass.
 */
#include "Em_OemBoardScan.h"

#include <cstring>

#include "BVParse/Em_GnssTime.h"
#include "Em_FrameSpans.h"
#include "Em_OemInputSteps.h"

namespace Brevan2011 {
namespace BVParse {

int Scan_Input(Em_OemBoard& board, std::initializer_list<unsigned char> leads,
               const Scan_Function& step) {
    OEM_INPUT_BUFFER* in = board.Input();
    if (in == nullptr) {
        return 0;
    }
    // A negative read index, a read past the fill or a fill beyond the buffer means corrupt state,
    // so the input is cleared instead of scanned.
    if (in->Read < 0 || in->Fill < in->Read || in->Fill > OEM_INPUT_BUFFER::kSize) {
        board.Clear_Input();
        return 0;
    }
    // A lookup table of the bytes that can start a message, so skipping noise costs one index per
    // byte.
    bool isLead[256] = {};
    for (unsigned char c : leads) {
        isLead[c] = true;
    }
    Em_OemData* data = board.Data();
    uint32_t flags = 0;
    bool decoded = false;
    int pos = in->Read;
    // Steps always see at least three bytes; a shorter tail stays in the buffer for the next call.
    while (in->Fill - pos >= 3) {
        const unsigned char* p = in->Data + pos;
        const int n = in->Fill - pos;
        const Scan_Step s = step(p, n);
        if (s.kind == Scan_Step::Wait) {
            break;
        }
        // A Consumed step with zero length falls through to skipping, so a step cannot stall the
        // loop. A length beyond n is clamped to n.
        if (s.kind == Scan_Step::Consumed && s.length > 0) {
            if (s.decoded && data != nullptr) {
                decoded = true;
                flags |= data->Update_Mask;
            }
            pos += s.length < n ? s.length : n;
            continue;
        }
        // Starting at 1 always advances at least one byte and then runs to the next lead: in
        // "xx$GP" with lead '$' at offset 0 of "x$GP"-style noise, pos moves to the '$'.
        int i = 1;
        while (i < n && !isLead[p[i]]) {
            ++i;
        }
        pos += i;
    }

    // A byte that is no lead starts nothing, however few follow it (the LF after a sentence
    // that ended at its CR).
    while (pos < in->Fill && !isLead[in->Data[pos]]) {
        ++pos;
    }
    // Keep what was not consumed at the front of the buffer.
    Keep_Input_From(*in, pos);
    // The mask ends as the OR of the decoded messages' bits, or 0 when nothing was decoded, so
    // bits left by undecoded steps are not reported.
    if (data != nullptr) {
        data->Update_Mask = decoded ? flags : 0;
    }
    return decoded ? 1 : 0;
}

void Add_Input_Making_Room(Em_OemBoard& board, const unsigned char* bytes, int count,
                           const std::function<void()>& make_room) {
    OEM_INPUT_BUFFER* in = board.Input();
    if (bytes == nullptr || count <= 0 || in == nullptr) {
        return;
    }
    while (count > 0) {
        // Checked again on every round, because make_room may have changed the buffer.
        if (in->Read < 0 || in->Fill < in->Read || in->Fill > OEM_INPUT_BUFFER::kSize) {
            board.Clear_Input();
        }
        const int space = OEM_INPUT_BUFFER::kSize - in->Fill;
        const int take = count < space ? count : space;
        if (take > 0) {
            std::memcpy(in->Data + in->Fill, bytes, static_cast<size_t>(take));
            in->Fill += take;
            bytes += take;
            count -= take;
        }
        if (count == 0) {
            return;
        }
        // Progress check: make_room must lower Fill or the loop could never finish. With 10 bytes
        // of space and 25 to add, 10 are copied, make_room runs and the loop continues with the
        // remaining 15.
        const int before = in->Fill;
        make_room();
        if (in->Fill >= before) {
            // Nothing could be consumed: drop everything, as the base does on overflow.
            board.Clear_Input();
            return;
        }
    }
}

void Em_OemScanBoard::Add_Data(const unsigned char* bytes, int count) {
    // What this overflow Scan decodes is recorded as pending, because the caller's next Parse is
    // what reports it.
    Add_Input_Making_Room(*this, bytes, count, [this] {
        if (Scan() != 0 && Data() != nullptr) {
            m_pendingDecoded = true;
            m_pendingFlags |= Data()->Update_Mask;
        }
    });
}

int Em_OemScanBoard::Parse() {
    int r = Scan();
    Em_OemData* data = Data();
    if (data == nullptr) {
        return r;
    }
    // Scan's own bits count only when it decoded; pending bits are merged in and then reset so
    // they are reported once.
    uint32_t flags = r != 0 ? data->Update_Mask : 0;
    if (m_pendingDecoded) {
        flags |= m_pendingFlags;
        r = 1;
        m_pendingDecoded = false;
        m_pendingFlags = 0;
    }
    data->Update_Mask = flags;
    return r;
}

int Em_OemScanBoard::Parse_Frame(const unsigned char* frame, int length) {
    const OEM_INPUT_BUFFER* in = Input();
    Em_OemData* data = Data();
    // A scan of an empty input with this frame added would meet only the frame, find it whole
    // and hand it to its decoder.
    if (in != nullptr && data != nullptr && in->Read == 0 && in->Fill == 0 && !m_pendingDecoded &&
        frame != nullptr && length >= 3 && length <= OEM_INPUT_BUFFER::kSize) {
        const int decoded = Decode_Checked(frame, length);
        if (decoded >= 0) {
            if (decoded == 0) {
                // 0 means the frame was taken but not decoded, so the mask is cleared, matching
                // Scan_Input's rule that no decode leaves 0.
                data->Update_Mask = 0;
            }
            return decoded;
        }
    }
    Add_Data(frame, length);
    return Parse();
}

// By default there is no direct decode, so Parse_Frame always goes through Add_Data and Parse.
int Em_OemScanBoard::Decode_Checked(const unsigned char*, int) {
    return -1;
}

bool Decode_Nmea(Em_OemData& data, const unsigned char* p, int len) {
    // Input shorter than six bytes is refused before the sentence id is read from p + 1, past the
    // lead byte.
    if (len < 6) {
        return false;
    }
    const int id = Nmea_Sentence_Id(p + 1, len - 1);
    return data.Parse_Text_Msg(id, p, len) != 0;
}

bool Decode_Rtcm3(Em_OemData& data, const unsigned char* p, int len) {
    // The mask is cleared first so a frame that fails reports no bits.
    data.Update_Mask = 0;
    if (!data.Trsmt || len < 6) {
        return false;
    }
    // The 12-bit message number begins at bit 24, right after the first three bytes.
    const unsigned number = Get_Bits_U(p, 24, 12);
    if (!Prc_TrsMt_Frame(data.Trsmt.get(), number, p, static_cast<unsigned>(len), 1)) {
        return false;
    }
    data.Update_Mask |= GNSS_FLAG_RTCM3;
    return true;
}

bool Decode_Correction_Packet(Em_OemData& data, const unsigned char* p, int len) {
    // A packet shorter than 5 bytes passes number 0 instead of reading bits past its end.
    const unsigned number = len >= 5 ? Get_Bits_U(p, 24, 12) : 0;
    return data.Decode_Rtcm_Frame(number, p, len) != 0;
}

namespace {

// A framer's verdict (> 0 whole, 0 incomplete, < 0 none here) as a scan step.
template <class Decode>
Scan_Step Framed_Step(int len, const Decode& decode) {
    // The framer's 0 (incomplete) becomes a wait, a negative result becomes a one-byte skip, and a
    // positive length consumes that many bytes.
    if (len == 0) {
        return Scan_Step::Wait_More();
    }
    if (len < 0) {
        return Scan_Step::Skip_Byte();
    }
    return Scan_Step::Took(len, decode(len));
}

}  // namespace

Scan_Step Nmea_Step(Em_OemData* data, const unsigned char* p, int n) {
    const Nmea_Span s = Scan_Nmea_Sentence(p, n, false);
    switch (s.kind) {
        case Nmea_Span::Whole:
            // With a null parser the whole sentence is still consumed, but it counts as not
            // decoded.
            return Scan_Step::Took(s.length, data != nullptr && Decode_Nmea(*data, p, s.length));
        case Nmea_Span::Rejected:
            // A sentence with a bad check is consumed whole, so the scan does not restart inside
            // it.
            return Scan_Step::Took(s.length, false);
        case Nmea_Span::Incomplete:
            return Scan_Step::Wait_More();
        default:
            return Scan_Step::Skip_Byte();
    }
}

Scan_Step Rtcm3_Step(Em_OemData* data, const unsigned char* p, int n) {
    return Framed_Step(Rtcm3_Frame_Length(p, n),
                       [&](int len) { return data != nullptr && Decode_Rtcm3(*data, p, len); });
}

Scan_Step Correction_Packet_Step(Em_OemData* data, const unsigned char* p, int n) {
    return Framed_Step(StxEtx_Packet_Length(p, n), [&](int len) {
        return data != nullptr && Decode_Correction_Packet(*data, p, len);
    });
}

}  // namespace BVParse
}  // namespace Brevan2011
