/*
 * These tests drive an Em_Gnss receiver in new-protocol mode with byte streams built by the
 * NewWire helpers: frames cut into chunks, wrapped in envelopes that carry a chunk type and a
 * sequence number, and mixed with GGA lines and noise. NewLink feeds bytes through RcvData, runs
 * ParseData, and collects every data callback as a Report together with the 0x0703 value stored at
 * that moment, which lets tests check that frames arrive once and in order. The tests cover
 * reassembly across chunks, sequence gaps and type changes, cleared buffers, corrupt frames,
 * per-item decoding, the differential data command, a long random stream, and bounded noise
 * hunting.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "BVParse/Em_Gnss.h"
#include "Em_NewProtocol.h"
#include "Em_OemNewProtocol.h"
#include "support/NewWireHelpers.h"

using namespace Brevan2011::BVParse;
using NewWire::Cat;
using NewWire::ChunkFrame;
using NewWire::Envelope;
using NewWire::MakeFrame;
using NewWire::U16;
using NewWire::U32;
using NewWire::U8;

namespace {

struct Report {
    Msg_Type category;
    uint32_t flags;
    uint32_t radioValue;  // 0x0703 as stored when the report was made
    // Equality compares only category and flags; radioValue is left out.
    bool operator==(const Report& o) const { return category == o.category && flags == o.flags; }
};

// A new-protocol receiver, Em_Gnss(2, 8), fed through RcvData and ParseData; the data
// callback records each report with the 0x0703 value stored when it was made.
class NewLink {
public:
    // gnss must be built before proto binds to its protocol object, and members initialise in
    // declaration order, where gnss comes first. The callback table is static, so the pointer
    // handed to Reg_Callbacks stays valid.
    NewLink() : gnss(GNSS_MNFCTR_VELTA, MAINBD_NEWPROTOCOL), proto(Proto()) {
        static const _CALLBACKS_RECEIVER callbacks = {&NewLink::OnData, nullptr};
        gnss.Reg_Callbacks(&callbacks, this);
    }

    void Feed(const std::vector<uint8_t>& bytes) {
        gnss.RcvData(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    std::vector<Report> Parse() {
        reports.clear();
        gnss.ParseData();
        return reports;
    }
    std::vector<Report> FeedAndParse(const std::vector<uint8_t>& bytes) {
        Feed(bytes);
        return Parse();
    }
    // The decoded data hangs off the protocol's board; Status_Word, state and the GGA sentence are
    // read from it.
    Em_OemNewData& Data() { return *static_cast<Em_OemNewProtocol*>(proto.Board())->NewData(); }
    NewReceiverState& State() { return Data().state; }

    Em_Gnss gnss;
    Em_NewProtocol& proto;
    std::vector<Report> reports;

private:
    Em_NewProtocol& Proto() {
        auto* p = dynamic_cast<Em_NewProtocol*>(gnss.Get_Protocol());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // user is the NewLink passed at registration. radioFrequency is copied now, so a later frame's
    // 0x0703 value cannot change an earlier report.
    static void OnData(Msg_Type category, uint32_t flags, const void* user) {
        auto* self = static_cast<NewLink*>(const_cast<void*>(user));
        self->reports.push_back({category, flags, self->State().radioFrequency});
    }
};

// One frame with a single 0x0451 item holding mask. The tests read it back as Status_Word, with
// flag 0x4.
std::vector<uint8_t> MaskFrame(uint16_t operation, uint8_t mask) {
    return MakeFrame(operation, {{0x0451, U8(mask)}});
}

std::vector<uint8_t> Gga(const std::string& rest = ",123519,4807.038,N,01131.000,E,1,08*47") {
    std::string s = "$GPGGA" + rest + "\r\n";
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Cuts a frame into n nearly equal chunks.
std::vector<std::vector<uint8_t>> Pieces(const std::vector<uint8_t>& frame, size_t n) {
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        // Each chunk takes the remaining bytes divided by the chunks still to cut, so the last
        // ones take the remainder. For example, 20 bytes in 3 chunks give 6, 7 and 7.
        size_t k = (frame.size() - at) / (n - i);
        out.emplace_back(frame.begin() + at, frame.begin() + at + k);
        at += k;
    }
    return out;
}

}  // namespace

TEST(NewProtocolReassemblyTest, FrameOverThreeChunksReportsOnceAfterTheLast) {
    NewLink link;
    auto parts = Pieces(MaskFrame(14, 9), 3);
    // The first two chunks complete no frame, so no callback fires until the third arrives.
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 0, parts[0])).empty());
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 1, parts[1])).empty());
    auto reports = link.FeedAndParse(Envelope(1, 2, parts[2]));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].category, MSG_NEW_CLASS_3);
    EXPECT_EQ(reports[0].flags, 0x4u);
    EXPECT_EQ(link.Data().Status_Word, 9);
}

TEST(NewProtocolReassemblyTest, OperationCodeGivesTheCategory) {
    const std::pair<uint16_t, Msg_Type> table[] = {
        {2, MSG_NEW_CLASS_4},  {3, MSG_NEW_CLASS_4},    {10, MSG_NEW_CLASS_4},
        {11, MSG_NEW_CLASS_4}, {38, MSG_NEW_CLASS_4},   {39, MSG_NEW_CLASS_4},
        {14, MSG_NEW_CLASS_3}, {15, MSG_NEW_CLASS_3},   {16, MSG_NEW_CLASS_3},
        {34, MSG_NEW_CLASS_5}, {35, MSG_NEW_CLASS_5},   {42, MSG_NEW_CLASS_5},
        {43, MSG_NEW_CLASS_5}, {22, MSG_NEW_CLASS_6},   {23, MSG_NEW_CLASS_6},
        {46, MSG_NEW_CLASS_6}, {47, MSG_NEW_CLASS_6},   {50, MSG_NEW_CLASS_6},
        {51, MSG_NEW_CLASS_6}, {12, MSG_NEW_OTHER},     {0, MSG_NEW_OTHER},
        {17, MSG_NEW_OTHER},   {0xFFFF, MSG_NEW_OTHER},
    };
    // seq persists across the loop, so ChunkFrame continues one unbroken sequence and no frame is
    // dropped as a gap.
    NewLink link;
    uint8_t seq = 0;
    for (const auto& [op, category] : table) {
        auto reports = link.FeedAndParse(ChunkFrame(MaskFrame(op, 1), &seq));
        ASSERT_EQ(reports.size(), 1u) << op;
        EXPECT_EQ(reports[0].category, category) << op;
        EXPECT_EQ(reports[0].flags, 0x4u) << op;
    }
}

TEST(NewProtocolReassemblyTest, SequenceGapsAndTypeChanges) {
    NewLink link;
    // 250 then 0 are consecutive.
    auto parts = Pieces(MaskFrame(14, 3), 2);
    // A whole frame at 249 sets the expected sequence, so the next chunks are judged against it.
    link.FeedAndParse(Envelope(1, 249, Cat({MaskFrame(14, 1)})));
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 250, parts[0])).empty());
    // The sequence wraps from 250 to 0, so this chunk completes the frame.
    EXPECT_EQ(link.FeedAndParse(Envelope(1, 0, parts[1])).size(), 1u);
    EXPECT_EQ(link.Data().Status_Word, 3);

    // 250 then 1 is a gap: the frame is dropped, the next one decodes.
    parts = Pieces(MaskFrame(14, 4), 2);
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 250, Cat({MaskFrame(14, 5)}))).size() == 1u);
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 0, parts[0])).empty());
    // The jump from 0 to 2 skips 1, so the partial frame is discarded and Status_Word keeps the 5
    // from the whole frame before.
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 2, parts[1])).empty());
    EXPECT_EQ(link.Data().Status_Word, 5);
    uint8_t seq = 3;
    // Resuming from 3 after the gap still decodes a fresh frame.
    EXPECT_EQ(link.FeedAndParse(ChunkFrame(MaskFrame(14, 6), &seq)).size(), 1u);
    EXPECT_EQ(link.Data().Status_Word, 6);

    // A change of chunk type drops the partial frame too.
    parts = Pieces(MaskFrame(14, 7), 2);
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, seq++, parts[0])).empty());
    // The second half arrives under chunk type 2 instead of 1, so the half-built frame is dropped.
    EXPECT_TRUE(link.FeedAndParse(Envelope(2, seq++, parts[1])).empty());
    EXPECT_EQ(link.Data().Status_Word, 6);
    EXPECT_EQ(link.FeedAndParse(ChunkFrame(MaskFrame(14, 8), &seq, 250, 2)).size(), 1u);
    EXPECT_EQ(link.Data().Status_Word, 8);
}

// A header left half read when the buffer is emptied must not be read against the bytes
// that follow.
TEST(NewProtocolReassemblyTest, EmptyingTheBufferRestartsTheFrameHunt) {
    NewLink link;
    // The 300-byte item makes the frame far longer than 20 bytes, so the first chunk leaves the
    // parser in the middle of a frame, as Frame_State confirms.
    std::vector<uint8_t> first = MakeFrame(14, {{0x1504, std::vector<uint8_t>(300, 0)}});
    std::vector<uint8_t> head(first.begin(), first.begin() + 20);
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 0, head)).empty());
    EXPECT_NE(link.proto.Frame_State(), 0);
    // Chunk 1 lost; chunk 2 carries a whole frame of its own.
    auto reports = link.FeedAndParse(Envelope(1, 2, MaskFrame(14, 11)));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(link.Data().Status_Word, 11);
}

// A chunk cut off by Data_Clear must not swallow the first bytes that arrive after it.
TEST(NewProtocolReassemblyTest, ClearedRingRestartsTheChunkHunt) {
    // Each cut stops inside the first envelope at a different depth before the ring is cleared.
    for (size_t cut : {2u, 4u, 9u}) {
        NewLink link;
        std::vector<uint8_t> first = Envelope(1, 0, MaskFrame(14, 1));
        EXPECT_TRUE(link.FeedAndParse({first.begin(), first.begin() + cut}).empty());
        link.gnss.Data_Clear();
        auto reports = link.FeedAndParse(Envelope(1, 1, MaskFrame(14, 31)));
        ASSERT_EQ(reports.size(), 1u) << cut;
        EXPECT_EQ(link.Data().Status_Word, 31);
    }
}

TEST(NewProtocolReassemblyTest, GgaBetweenChunksLeavesTheFrameIntact) {
    NewLink link;
    auto parts = Pieces(MaskFrame(15, 12), 2);
    EXPECT_TRUE(link.FeedAndParse(Envelope(1, 0, parts[0])).empty());
    // The GGA line is reported at once under MSG_NEW_GGA with flag 0x1, and its text, with the
    // CRLF, is kept in sentence.
    auto reports = link.FeedAndParse(Gga());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].category, MSG_NEW_GGA);
    EXPECT_EQ(reports[0].flags, 0x1u);
    const std::vector<uint8_t> line = Gga();
    EXPECT_EQ(std::string(link.Data().sentence), std::string(line.begin(), line.end()));
    // Sequence 1 follows the chunk before the GGA line, so the held half frame completes.
    reports = link.FeedAndParse(Envelope(1, 1, parts[1]));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].category, MSG_NEW_CLASS_3);
    EXPECT_EQ(link.Data().Status_Word, 12);

    // A line longer than 251 bytes is dropped; the stream goes on.
    reports = link.FeedAndParse(Gga(std::string(300, ',')));
    EXPECT_TRUE(reports.empty());
    uint8_t seq = 2;
    // A frame after the dropped line still decodes, showing the parser resynchronised.
    EXPECT_EQ(link.FeedAndParse(ChunkFrame(MaskFrame(14, 13), &seq)).size(), 1u);
}

TEST(NewProtocolReassemblyTest, EachItemCarriesItsOwnTagAndLength) {
    NewLink link;
    uint8_t seq = 0;
    // 0x0451 raises 0x4, 0x0450 raises 0x2 into pdopMask, and 0x0703 raises 0x1 into
    // radioFrequency. The unknown 0x7777 is passed over by its own length and raises nothing,
    // while the flags of one frame join into a single report.
    std::vector<uint8_t> frame = MakeFrame(
        14, {{0x0451, U8(7)}, {0x0450, U8(60)}, {0x0703, U32(0x43D20000)}, {0x7777, U16(1)}},
        0x0451);
    auto reports = link.FeedAndParse(ChunkFrame(frame, &seq));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].flags, 0x4u | 0x2u | 0x1u);
    EXPECT_EQ(link.Data().Status_Word, 7);
    EXPECT_EQ(link.State().pdopMask, 60);
    EXPECT_EQ(link.State().radioFrequency, 0x43D20000u);
    // The third MakeFrame argument comes back as lastCommandId.
    EXPECT_EQ(link.Data().lastCommandId, 0x0451u);
}

TEST(NewProtocolReassemblyTest, BadFramesCostOneByte) {
    std::vector<uint8_t> badTrailer = MaskFrame(14, 1);
    badTrailer.back() = 0x25;
    std::vector<uint8_t> shortBody = MaskFrame(14, 1);
    // Byte 12 and, below, bytes 11 and 12 hold the body length, high byte first, which is set here
    // to values that do not match the frame.
    shortBody[12] = 9;
    std::vector<uint8_t> longBody = MaskFrame(14, 1);
    longBody[11] = 0x50;  // 20481
    longBody[12] = 0x01;
    std::vector<uint8_t> tooBigToFit = MaskFrame(14, 1);
    tooBigToFit[11] = 0x4F;  // 20462: would never fit with its 19 bytes
    tooBigToFit[12] = 0xEE;
    for (const auto& bad : {badTrailer, shortBody, longBody, tooBigToFit}) {
        NewLink link;
        uint8_t seq = 0;
        // Each bad frame sits just before a good one in the same stream, so the parser must
        // discard only a byte and hunt on to find the good frame.
        auto reports = link.FeedAndParse(ChunkFrame(Cat({bad, MaskFrame(14, 21)}), &seq));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(link.Data().Status_Word, 21);
    }
}

TEST(NewProtocolReassemblyTest, TwoFramesInOneChunkReportOneEach) {
    NewLink link;
    auto reports =
        link.FeedAndParse(Envelope(1, 0, Cat({MaskFrame(14, 1), MakeFrame(2, {{0x0450, U8(2)}})})));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].category, MSG_NEW_CLASS_3);
    EXPECT_EQ(reports[0].flags, 0x4u);
    EXPECT_EQ(reports[1].category, MSG_NEW_CLASS_4);
    EXPECT_EQ(reports[1].flags, 0x2u);
}

TEST(NewProtocolReassemblyTest, DifferentialDataPacket) {
    Em_NewProtocol proto;
    proto.Create_Board(MAINBD_NEWPROTOCOL);
    Cmd_List cmds;
    // A null buffer or a zero length returns 0 and queues no command.
    EXPECT_EQ(proto.Send_DiffDataToGnss(cmds, nullptr, 3), 0);
    const unsigned char bytes[3] = {0xD3, 0x00, 0x01};
    EXPECT_EQ(proto.Send_DiffDataToGnss(cmds, bytes, 0), 0);
    EXPECT_TRUE(cmds.empty());
    EXPECT_EQ(proto.Send_DiffDataToGnss(cmds, bytes, 3), 1);
    std::vector<NewWire::Frame> frames;
    std::string error;
    ASSERT_TRUE(NewWire::ReadFrames(cmds, frames, &error)) << error;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Operation(), 50);
    ASSERT_EQ(frames[0].items.size(), 2u);
    EXPECT_EQ(frames[0].items[1].tag, 0x1504);
    // The second item carries a 4-byte length, high byte first (here 3), followed by the bytes
    // given.
    EXPECT_EQ(NewWire::Hex(frames[0].items[1].value), "00 00 00 03 D3 00 01");
}

// 500 frames, over 100 KB, with GGA lines between them, arriving in random slices: every
// frame is reported exactly once and in order, also where the reassembly buffer has taken
// in more than its 20 KB.
TEST(NewProtocolReassemblyTest, FiveHundredFramesWithoutLoss) {
    // The fixed seed makes the stream and its slicing the same on every run.
    std::mt19937 rng(2024);
    std::vector<uint8_t> stream;
    uint8_t seq = 0;
    size_t frameBytes = 0;
    const uint32_t kFrames = 500;
    for (uint32_t i = 1; i <= kFrames; ++i) {
        std::vector<uint8_t> pad(100 + rng() % 400);
        for (auto& b : pad) {
            b = static_cast<uint8_t>(rng());
        }
        // 0x0703 carries the frame's number i, which identifies it in the reports. Odd frames use
        // operation 14 and even ones 47, giving MSG_NEW_CLASS_3 and MSG_NEW_CLASS_6; each pad is
        // 100 to 499 random bytes.
        std::vector<uint8_t> frame = MakeFrame(
            i % 2 ? 14 : 47, {{0x1504, Cat({U32(uint32_t(pad.size())), pad})}, {0x0703, U32(i)}});
        frameBytes += frame.size();
        std::vector<uint8_t> chunks = ChunkFrame(frame, &seq, 1 + rng() % 250);
        stream.insert(stream.end(), chunks.begin(), chunks.end());
        // A GGA line after every seventh frame gives 500 / 7 = 71 lines.
        if (i % 7 == 0) {
            std::vector<uint8_t> line = Gga();
            stream.insert(stream.end(), line.begin(), line.end());
        }
    }
    ASSERT_GT(frameBytes, 100000u);

    NewLink link;
    std::vector<Report> reports;
    for (size_t at = 0; at < stream.size();) {
        // Slices of 1 to 3000 bytes, parsed after each one, cut frames and envelopes at arbitrary
        // points.
        size_t n = std::min<size_t>(1 + rng() % 3000, stream.size() - at);
        link.Feed(std::vector<uint8_t>(stream.begin() + at, stream.begin() + at + n));
        auto got = link.Parse();
        reports.insert(reports.end(), got.begin(), got.end());
        at += n;
    }
    uint32_t next = 1;
    size_t ggas = 0;
    for (const Report& r : reports) {
        if (r.category == MSG_NEW_GGA) {
            ++ggas;
            continue;
        }
        // ASSERT stops at the first lost or repeated frame instead of cascading through every
        // later one.
        ASSERT_EQ(r.radioValue, next) << "frame lost or repeated";
        EXPECT_EQ(r.category, next % 2 ? MSG_NEW_CLASS_3 : MSG_NEW_CLASS_6);
        EXPECT_EQ(r.flags, 0x1u);
        ++next;
    }
    EXPECT_EQ(next, kFrames + 1);
    EXPECT_EQ(ggas, kFrames / 7);
}

// A step hunts through a bounded stretch of noise and says to step again, so a caller holding
// the session's lock across a step gets it back however fast noise keeps coming; the frame
// after the noise still comes, once.
TEST(NewProtocolReassemblyTest, NoiseIsHuntedAStretchAtATime) {
    NewLink link;
    std::string noise;
    // The GPGSV lines are noise the new-protocol parser yields no report for; they add up to at
    // least 8000 bytes ahead of the frame.
    while (noise.size() < 8000) {
        noise += "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n";
    }
    uint8_t seq = 0;
    std::vector<uint8_t> bytes(noise.begin(), noise.end());
    const std::vector<uint8_t> frame = ChunkFrame(MaskFrame(14, 6), &seq);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    link.Feed(bytes);

    const Em_RcvRing& ring = *link.proto.Ring();
    const unsigned long long start = ring.Consumed();
    int steps = 0;
    // The loop steps until Parse_Step returns 0, or at most 1000 steps. Each step may consume no
    // more than kMaxHuntPerStep plus one frame.
    for (int stepped = 1; stepped != 0 && steps < 1000; ++steps) {
        const unsigned long long before = ring.Consumed();
        stepped = link.proto.Parse_Step();
        EXPECT_LE(ring.Consumed() - before,
                  static_cast<unsigned long long>(Em_NewProtocol::kMaxHuntPerStep + frame.size()))
            << "step " << steps;
        // Nonzero flags mean this step decoded the frame, which must then have consumed every byte
        // fed.
        if (stepped != 0 && link.proto.Get_Flags() != 0) {
            EXPECT_EQ(link.proto.Get_Flags(), 0x4u);
            EXPECT_EQ(ring.Consumed() - start, bytes.size()) << "the frame ends the stream";
        }
    }
    EXPECT_GT(steps, 10) << "noise hunted in one step";
    EXPECT_EQ(link.Data().Status_Word, 6) << "the frame after the noise was decoded";

    // Through the facade: the same bytes give one report, and nothing for the noise.
    NewLink whole;
    whole.Feed(bytes);
    std::vector<Report> reports;
    // Parse is repeated while Parse_Left reports bytes still waiting, with at most 100 passes, and
    // the reports are gathered across passes.
    for (int pass = 0; pass < 100; ++pass) {
        const std::vector<Report> got = whole.Parse();
        reports.insert(reports.end(), got.begin(), got.end());
        if (!whole.gnss.Parse_Left()) {
            break;
        }
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].flags, 0x4u);
}
