// The Qt-free rooms of the requests and answers: code tables, GPS dates, option lists, the base
// position list and the source-list collector.
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base_position_list.h"
#include "device_codes.h"
#include "source_list_collector.h"

namespace varnok_test {
namespace {

using namespace Varnok;
namespace C = Varnok::DeviceCodes;
using D = Varnok::DeviceType;
using Brevan2011::BVParse::BASE_POS_ENTRY;
using Brevan2011::BVParse::BASE_POS_LIST_STRUCT;

// splitMode writes both outputs for every mode: 1 gives (1,0), 2 gives (4,0), 3 gives (4,1), and
// 0, 4 and -1 all give (0,0). The outputs start at 9, so an unwritten one would fail.
TEST(CodeTables, ModesIndexesAndLetters) {
    const int modes[][3] = {{1, 1, 0}, {2, 4, 0}, {3, 4, 1}, {0, 0, 0}, {4, 0, 0}, {-1, 0, 0}};
    for (const auto& m : modes) {
        int a = 9, b = 9;
        C::splitMode(m[0], a, b);
        EXPECT_EQ(a, m[1]) << m[0];
        EXPECT_EQ(b, m[2]) << m[0];
    }
    // indexToCode adds one for indexes 0 through 8 and gives 0 outside them, as 9 and -1 show.
    EXPECT_EQ(C::indexToCode(0), 1);
    EXPECT_EQ(C::indexToCode(8), 9);
    EXPECT_EQ(C::indexToCode(9), 0);
    EXPECT_EQ(C::indexToCode(-1), 0);
    EXPECT_EQ(C::indexToLetter(0), 'A');
    EXPECT_EQ(C::indexToLetter(25), 'Z');
}

TEST(CodeTables, SentenceAndRateMapsWithTheirOtherRows) {
    // Each listed sentence index maps to its own data-type code. Every other index, negative or
    // too large, falls to 1.
    const int sentences[][2] = {{12, 0x408}, {13, 0x409}, {25, 0x412}, {33, 0x41A}, {37, 0x41E},
                                {43, 0x424}, {31, 0x418}, {0, 1},      {14, 1},     {34, 1},
                                {44, 1},     {99, 1},     {-3, 1}};
    for (const auto& s : sentences) {
        EXPECT_EQ(C::sentenceDataTypeCode(s[0]), s[1]) << s[0];
    }
    // Values not in the rate map give 1. 0x10003 has low byte 3, which maps to 9, yet it gives 1,
    // so the whole int is matched rather than its low byte.
    const int rates[][2] = {{1, 6},  {2, 7},  {3, 9},   {4, 10},  {5, 11},  {6, 12},
                            {11, 8}, {13, 5}, {255, 2}, {0, 1},   {7, 1},   {10, 1},
                            {12, 1}, {-1, 1}, {14, 1},  {254, 1}, {256, 1}, {0x10003, 1}};
    for (const auto& r : rates) {
        EXPECT_EQ(C::mapTypeCode(r[0]), r[1]) << r[0];
    }
}

TEST(CodeTables, ChannelRoundingRunsInFloat) {
    // The float is rounded to four decimal places: 438.12345f comes back as 438.1235.
    EXPECT_NEAR(C::roundChannelFrequency(438.12345f), 438.1235, 1e-9);
    EXPECT_EQ(C::roundChannelFrequency(450.0f), 450.0);
    EXPECT_NEAR(C::roundChannelFrequency(430.0125f), 430.0125, 1e-9);
    float f = 438.12345f;
    std::uint32_t bits = 0;
    // roundChannelBits reads its argument as the bit pattern of a float, so these bytes are copied
    // rather than the value converted.
    std::memcpy(&bits, &f, sizeof bits);
    EXPECT_NEAR(C::roundChannelBits(bits), 438.1235, 1e-9);
    // The integer value of the word is not the frequency.
    EXPECT_NE(C::roundChannelBits(bits), static_cast<double>(bits));
    // A NaN pattern gives 0.0 rather than NaN.
    EXPECT_EQ(C::roundChannelBits(0x7FC00000u), 0.0);  // NaN
}

// Each case turns a GPS week and the seconds into that week into a calendar date and time. Week 0
// at second 0 is 1980-01-06.
TEST(GpsDate, WeeksToCalendarDays) {
    const struct {
        int week;
        double seconds;
        int year, month, day, hours, minutes;
        double secs;
    } cases[] = {
        {1024, 0, 1999, 8, 22, 0, 0, 0},
        {0, 0, 1980, 1, 6, 0, 0, 0},
        // 2020-02-29 is a Saturday, the last day of GPS week 2094.
        {2094, 6 * 86400.0 + 3723.5, 2020, 2, 29, 1, 2, 3.5},
        {2095, 0, 2020, 3, 1, 0, 0, 0},
        // 2016-12-31: day 366 of a leap year.
        {1929, 6 * 86400.0, 2016, 12, 31, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        // s starts at -1 and the others at 0, so each field has to be written by the call to
        // match.
        double s = -1;
        // For week 2094, 6 days plus 3723.5 s past the week's start gives 1 h, 2 min and 3.5 s
        // into the Saturday.
        C::gpsTimeToDate(c.week, c.seconds, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(y, c.year) << c.week;
        EXPECT_EQ(mo, c.month) << c.week;
        EXPECT_EQ(d, c.day) << c.week;
        EXPECT_EQ(h, c.hours) << c.week;
        EXPECT_EQ(mi, c.minutes) << c.week;
        EXPECT_DOUBLE_EQ(s, c.secs) << c.week;
    }
    int y = 0, doy = 0, h = 0, mi = 0;
    double s = 0;
    // The day-of-year form takes reference outputs. 59.75 s into the last day of week 1929 falls
    // on day 366 of 2016.
    C::gpsTimeToDayOfYear(1929, 6 * 86400.0 + 59.75, y, doy, h, mi, s);
    EXPECT_EQ(y, 2016);
    EXPECT_EQ(doy, 366);
    EXPECT_DOUBLE_EQ(s, 59.75);
    // Optional outputs may be null.
    C::gpsTimeToDate(1024, 0, &y, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(y, 1999);
}

// Renders each option as label:value, so a whole list compares in one expectation.
std::vector<std::string> names(const C::Options& o) {
    std::vector<std::string> out;
    for (const auto& e : o) {
        out.push_back(e.first + ":" + std::to_string(e.second));
    }
    return out;
}

using Strings = std::vector<std::string>;

TEST(OptionLists, DependOnDeviceTypeBoardAndFlags) {
    // A Receiver is built from a device type, a board type and two flags. The expectations below
    // show the board type changing rates and sentence counts, and each flag changing one list.
    C::Receiver newOnNovatel{D::PocketGnss, 2, false, false};
    EXPECT_EQ(names(C::outputRates(newOnNovatel)),
              (Strings{"OFF:0", "5 s:5", "2 s:4", "1 Hz:3", "2 Hz:11", "5 Hz:2", "10 Hz:1"}));
    EXPECT_EQ(C::nmeaSentences(newOnNovatel).size(), 17u);
    EXPECT_EQ(C::diffFormats(newOnNovatel).front(), (std::pair<std::string, int>{"CMR", 2}));

    C::Receiver board5{D::P47, 5, false, false};
    // Board type 5 offers only OFF for output rates, and a 9-entry sentence list.
    EXPECT_EQ(names(C::outputRates(board5)), Strings{"OFF:0"});
    EXPECT_EQ(C::nmeaSentences(board5).size(), 9u);

    const struct {
        C::Receiver r;
        const char* first;
        std::size_t count;
    } sentences[] = {
        {{D::P47, 2, true, false}, "GPGGALONG", 11}, {{D::P47, 2, false, false}, "GPGGA", 11},
        {{D::P47, 1, false, false}, "GPGGA", 11},    {{D::P47, 4, false, false}, "GPGGA", 11},
        {{D::P47, 7, false, false}, "GPGGA", 11},
    };
    for (const auto& c : sentences) {
        const C::Options o = C::nmeaSentences(c.r);
        EXPECT_EQ(o.front().first, c.first);
        EXPECT_EQ(o.front().second, 1);
        EXPECT_EQ(o.size(), c.count);
    }
    EXPECT_EQ(C::nmeaSentences({D::P47, 1, false, false}).back(),
              (std::pair<std::string, int>{"PTNL,PJT", 32768}));
    EXPECT_EQ(C::outputRates({D::P47, 1, false, false}).size(), 9u);
    EXPECT_EQ(names(C::outputRates({D::P47, 7, false, false})).back(), "5 Hz:2");

    EXPECT_EQ(names(C::diffFormats({D::PocketGnss, 7, false, false})),
              (Strings{"CMR:0", "CMR+:1", "RTCM3:3", "RTCM3.2:6"}));
    // The fourth field adds Auto:7 at the end of the formats list. Board type 2 lists 7 formats
    // without it and 8 with it.
    EXPECT_EQ(names(C::diffFormats({D::P47, 7, false, true})).back(), "Auto:7");
    EXPECT_EQ(names(C::diffFormats({D::P47, 2, false, true})),
              (Strings{"CMR:0", "CMR+:1", "RTCM2:2", "RTCM3:3", "RTCA:4", "sCMR:5", "RTCM3.2:6",
                       "Auto:7"}));
    EXPECT_EQ(C::diffFormats({D::P47, 2, false, false}).size(), 7u);

    EXPECT_EQ(names(C::staticRates({D::P47, 7, false, false})),
              (Strings{"10 Hz:252", "2 Hz:250", "1 Hz:1", "2 s:2", "5 s:5", "10 s:10", "15 s:15",
                       "30 s:30", "60 s:60", "2 Min:120"}));
    // A PocketGnss on board type 2 starts its static rates at 5 Hz, which a P47 on board type 7
    // does not list.
    EXPECT_EQ(names(C::staticRates({D::PocketGnss, 2, false, false})).front(), "5 Hz:251");
    EXPECT_EQ(names(C::serverModes()),
              (Strings{"Ntrip Client:2", "ORLO Base:4", "ORLO Rover:3", "TCP Direct:5"}));
    EXPECT_EQ(names(C::rtkRates()), (Strings{"1 Hz:3", "2 Hz:11", "5 Hz:2"}));
}

// ---- Base position list.

BASE_POS_ENTRY entry(double latDeg, double lonDeg, float height) {
    // Latitude and longitude go in as radians. The float height's bytes are copied into value, and
    // the tests read them back the same way.
    BASE_POS_ENTRY e{};
    e.first = latDeg * BasePositionList::kDegToRad;
    e.second = lonDeg * BasePositionList::kDegToRad;
    std::memcpy(&e.value, &height, sizeof height);
    return e;
}

// The tests show the radius deciding whether an added position overwrites a held one, and the
// limit capping how many entries are kept.
BASE_POS_LIST_STRUCT answer(double radius, std::uint8_t limit, std::vector<BASE_POS_ENTRY> list) {
    BASE_POS_LIST_STRUCT r{};
    r.value = radius;
    r.limit = limit;
    r.list = std::move(list);
    return r;
}

// Turns the stored radians back into degrees for comparisons.
double latDeg(const BASE_POS_ENTRY& e) {
    return e.first * BasePositionList::kRadToDeg;
}

TEST(BasePositions, AddRuleOverwritesInsertsOrReplacesTheFirst) {
    const struct {
        const char* what;
        std::uint8_t limit;
        double lat, lon;
        std::size_t count;
        std::size_t at;  // index of the new entry
    } cases[] = {
        {"1.1 m away overwrites", 5, 30.00001, 120.0, 2, 0},
        {"111 m away inserts at the front", 5, 30.001, 120.0, 3, 0},
        {"full list overwrites the first", 2, 30.001, 120.0, 2, 0},
        // 0.0001 degree of longitude counts as 11.1 m whatever the latitude.
        {"11.1 m of longitude inserts", 5, 30.0, 120.0001, 3, 0},
    };
    // Each case starts from two held entries, at 30,120 and 31,121. The new position always lands
    // at index 0: it replaces the entry in reach, replaces the first entry when the list is full,
    // or is inserted in front.
    for (const auto& c : cases) {
        BasePositionList l;
        l.takeAnswer(answer(5.0, c.limit, {entry(30.0, 120.0, 10.5f), entry(31.0, 121.0, 2.0f)}));
        ASSERT_TRUE(l.add(c.lat, c.lon, 7.25)) << c.what;
        ASSERT_EQ(l.record().list.size(), c.count) << c.what;
        EXPECT_NEAR(latDeg(l.record().list[c.at]), c.lat, 1e-9) << c.what;
        float h = 0;
        std::memcpy(&h, &l.record().list[c.at].value, sizeof h);
        // The height is stored as a float: 7.25 passes in as a double and comes back exact.
        EXPECT_EQ(h, 7.25f) << c.what;
    }
    // A radius of 12 m takes in the 11.1 m longitude step.
    BasePositionList l;
    l.takeAnswer(answer(12.0, 5, {entry(60.0, 10.0, 1.0f)}));
    // Within 12 m of the held entry the add overwrites, and the list stays at one entry.
    ASSERT_TRUE(l.add(60.0, 10.0001, 1.0));
    EXPECT_EQ(l.record().list.size(), 1u);
}

TEST(BasePositions, EditsWaitForTheListAnswerAndIgnoreBadIndexes) {
    BasePositionList l;
    // Until a list answer has been taken, every edit is refused.
    EXPECT_FALSE(l.add(30, 120, 1));
    EXPECT_FALSE(l.remove(0));
    EXPECT_FALSE(l.clear());
    EXPECT_FALSE(l.setDifference(3));
    l.takeAnswer(answer(5.0, 0, {}));
    EXPECT_FALSE(l.add(30, 120, 1));  // a limit of 0 keeps nothing
    l.takeAnswer(answer(5.0, 0, {entry(30, 120, 1)}));
    // With limit 0, even a list that holds an entry accepts no add, near or far.
    EXPECT_FALSE(l.add(30, 120, 2));  // not even over the position it holds
    EXPECT_FALSE(l.add(10, 10, 2));
    l.takeAnswer(answer(5.0, 3, {entry(1, 1, 1), entry(2, 2, 2), entry(3, 3, 3)}));
    // Index 3 is one past the end of three entries and -1 is before the start. Both are refused,
    // and the list stays at three entries for the removal below.
    EXPECT_FALSE(l.remove(3));
    EXPECT_FALSE(l.remove(-1));
    // Removing index 1 shifts the third entry, at latitude 3, down to index 1.
    EXPECT_TRUE(l.remove(1));
    ASSERT_EQ(l.record().list.size(), 2u);
    EXPECT_NEAR(latDeg(l.record().list[1]), 3.0, 1e-9);
    // Clearing empties the entries but keeps the radius and the limit.
    EXPECT_TRUE(l.clear());
    EXPECT_TRUE(l.record().list.empty());
    EXPECT_EQ(l.record().value, 5.0);
    EXPECT_EQ(l.record().limit, 3);
    // After resetAnswered the list counts as unanswered again, so edits are refused.
    l.resetAnswered();
    EXPECT_FALSE(l.add(30, 120, 1));
}

TEST(BasePositions, EachAnswerReplacesTheDisplayList) {
    BasePositionList l;
    const auto a = answer(4.0, 5, {entry(30.0, 120.0, 10.5f)});
    l.takeAnswer(a);
    // Taking the same answer twice still shows one entry, because the display is rebuilt rather
    // than appended.
    l.takeAnswer(a);
    ASSERT_EQ(l.display().size(), 1u);
    EXPECT_NEAR(l.display()[0].latitude, 30.0, 1e-9);
    EXPECT_EQ(l.display()[0].height, 10.5);
    EXPECT_EQ(l.difference(), 4.0);
}

// Builds the old-protocol layout: a 16-byte header whose first four bytes hold the count, then 24
// bytes per record, three doubles each.
std::vector<unsigned char> oldBytes(std::uint32_t n, const std::vector<std::array<double, 3>>& rs) {
    std::vector<unsigned char> b(16, 0);
    std::memcpy(b.data(), &n, 4);
    for (const auto& r : rs) {
        const auto* p = reinterpret_cast<const unsigned char*>(r.data());
        b.insert(b.end(), p, p + 24);
    }
    return b;
}

TEST(BasePositions, OldProtocolBytesAreBoundedByWhatArrived) {
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        bool parsed;
        std::size_t shown;
    } cases[] = {
        {"a zero height drops its record", oldBytes(2, {{30, 120, 5}, {31, 121, 0}}), true, 1},
        {"three promised, two sent", oldBytes(3, {{30, 120, 5}, {31, 121, 6}}), false, 0},
        {"three bytes", {1, 0, 0}, false, 0},
        {"count wraps in 32 bits", oldBytes(0xFFFFFFFFu, {{30, 120, 5}}), false, 0},
        {"count 0x0AAAAAAB", oldBytes(0x0AAAAAABu, {{30, 120, 5}}), false, 0},
    };
    // A record with zero height is left out of the display. When the count promises more than
    // arrived, parse fails and every received byte stays buffered; after a good parse the buffer
    // is empty.
    for (const auto& c : cases) {
        BasePositionList l;
        l.appendBytes(c.bytes.data(), c.bytes.size());
        // 0x0AAAAAAB times 24 is 2^32 + 8, so a product kept in 32 bits would claim only 8 record
        // bytes. With 40 bytes present, the parse must still fail.
        EXPECT_EQ(l.parse(), c.parsed) << c.what;
        EXPECT_EQ(l.display().size(), c.shown) << c.what;
        EXPECT_EQ(l.bufferedBytes(), c.parsed ? 0u : c.bytes.size()) << c.what;
    }
    // Two answers without a query: each entry once.
    BasePositionList l;
    // The same one-record answer twice, with no query between, shows one entry, not two.
    for (int i = 0; i < 2; ++i) {
        const auto b = oldBytes(1, {{30, 120, 5}});
        l.appendBytes(b.data(), b.size());
        ASSERT_TRUE(l.parse());
    }
    EXPECT_EQ(l.display().size(), 1u);
}

// ---- Source-list pieces.

TEST(SourceList, PiecesBeforeTheAnswerLineAreDroppedAndTheEndIsAnnouncedOnce) {
    // addPiece returns true only for the piece that completes the table. text keeps everything
    // from the status line on.
    SourceListCollector c;
    const std::string junk = "ICY garbage";
    const std::string second = "SOURCETABLE 200 OK\r\nSTR;MP1;x\r\n";
    const std::string third = "STR;MP2;y\r\nENDSOURCETABLE\r\n";
    // Bytes before the status line are not kept.
    EXPECT_FALSE(c.addPiece(junk.data(), junk.size()));
    EXPECT_TRUE(c.text().empty());
    EXPECT_FALSE(c.addPiece(second.data(), second.size()));
    EXPECT_TRUE(c.addPiece(third.data(), third.size()));
    EXPECT_EQ(c.text(), second + third);
    // After the end, a further piece returns false. After reset, a piece with no status line is
    // dropped again.
    EXPECT_FALSE(c.addPiece(third.data(), third.size()));
    c.reset();
    EXPECT_TRUE(c.text().empty());
    EXPECT_FALSE(c.addPiece(third.data(), third.size()));
}

TEST(SourceList, AStatusLineSplitOverTwoPiecesIsFound) {
    // cut moves the split point through the status line, from "xyzS" to past its CRLF. The status
    // is found whichever side holds which part, and the leading "xyz" is never kept.
    for (std::size_t cut = 1; cut < 20; ++cut) {
        SourceListCollector c;
        const std::string all = "xyzSOURCETABLE 200 OK\r\nSTR;MP1;\r\nENDSOURCETABLE";
        const std::string a = all.substr(0, 3 + cut);
        const std::string b = all.substr(3 + cut);
        EXPECT_FALSE(c.addPiece(a.data(), a.size()));
        EXPECT_TRUE(c.addPiece(b.data(), b.size())) << cut;
        EXPECT_EQ(c.text(), all.substr(3)) << cut;
    }
    // The end mark split over two pieces completes the table too.
    SourceListCollector c;
    // The end mark is split as "ENDSOURCE" and "TABLE", and completion is reported on the second
    // piece.
    const std::string a = "SOURCETABLE 200 OK\r\nSTR;A;\r\nENDSOURCE";
    const std::string b = "TABLE\r\n";
    EXPECT_FALSE(c.addPiece(a.data(), a.size()));
    EXPECT_TRUE(c.addPiece(b.data(), b.size()));
}

// An NTRIP 2 caster's answer as a receiver forwards it, behind its modem's echo of the request:
// the body, chunks decoded, behind an NTRIP 1 status line, cut into pieces anywhere.
TEST(SourceList, AnNtrip2AnswerChunkedIsTakenAfterTheModemsEcho) {
    // The chunk sizes are hex. b is 11, the length of "STR;MP1;x\r\n", and 1b is 27, the length of
    // "STR;MP2;y\r\nENDSOURCETABLE\r\n".
    const std::string answer =
        "GET / HTTP/1.0\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n"
        "Transfer-Encoding: chunked\r\n\r\n"
        "b\r\nSTR;MP1;x\r\n\r\n"
        "1b\r\nSTR;MP2;y\r\nENDSOURCETABLE\r\n\r\n0\r\n\r\n";
    // Every split point is tried, and exactly one of the two calls reports the end. The text is
    // rebuilt as an NTRIP 1 status line followed by the dechunked body, without the echoed request
    // or the HTTP headers.
    for (std::size_t cut = 1; cut < answer.size(); ++cut) {
        SourceListCollector c;
        const std::string a = answer.substr(0, cut);
        const std::string b = answer.substr(cut);
        const bool early = c.addPiece(a.data(), a.size());
        const bool late = c.addPiece(b.data(), b.size());
        EXPECT_TRUE(early != late) << cut;
        EXPECT_EQ(c.text(), "SOURCETABLE 200 OK\r\nSTR;MP1;x\r\nSTR;MP2;y\r\nENDSOURCETABLE\r\n")
            << cut;
    }
}

TEST(SourceList, AFullPieceKeepsEveryByteAndLengthsAreClamped) {
    SourceListCollector c;
    std::string piece = "SOURCETABLE 200 OK\r\n";
    // The piece is padded with 'm' to exactly kPieceBytes, so the status line plus padding fills
    // it.
    piece.resize(SourceListCollector::kPieceBytes, 'm');
    EXPECT_FALSE(c.addPiece(piece.data(), piece.size()));
    // All kPieceBytes bytes are kept, down to the last padding byte.
    EXPECT_EQ(c.text().size(), SourceListCollector::kPieceBytes);
    EXPECT_EQ(c.text().back(), 'm');
    // Null data with a nonzero length is answered with false.
    EXPECT_FALSE(c.addPiece(nullptr, 10));
}

}  // namespace
}  // namespace varnok_test
