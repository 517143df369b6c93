/*
 * Tests of the Em_Gnss facade: which protocol object each maker and board pair gets and what the
 * maker, board and port getters then report, how Reset_Mnfctr and Reset_GnsMd change them, how
 * ParseData drives the protocol's Parse_Step and passes each message to registered callbacks, the
 * elevation log line, and the raw recording file. Plain function callbacks report through the
 * global g_seen, which the GnssParse fixture points at its own Seen for the length of each test.
 * Scoped_Protocol_Factory and Scoped_Board_Registration swap in scripted objects only while they
 * are in scope, so each Em_Gnss must be built inside that scope. Recording tests run in a
 * throwaway directory because record files are named relative to the working directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BVParse/Em_Gnss.h"
#include "BVParse/Em_GnssProtocol.h"
#include "Em_BoardRegistry.h"
#include "Em_NewProtocol.h"
#include "Em_OemProtocol.h"
#include "Em_OldProtocol.h"
#include "Em_RawRecorder.h"
#include "support/Fake_Board.h"
#include "support/Scoped_Protocol_Factory.h"
#include "support/Scripted_Protocol.h"

using namespace Brevan2011::BVParse;
using namespace Brevan2011::BVParse::testing_support;

namespace {

// Casts plain numbers into the enumerations so the case tables can hold ints, including makers and
// boards that no test names by constant.
GNSS_MANUFACTURER M(int v) {
    return static_cast<GNSS_MANUFACTURER>(v);
}
MAINBD_OEM_TYPE T(int v) {
    return static_cast<MAINBD_OEM_TYPE>(v);
}

TEST(Gnss, ChoosesTheProtocolObjectByMakerAndBoard) {
    struct Case {
        int maker, board;
        Em_Protocol_Kind kind;
        int mnfctr;
        int boardType;
    };
    // Each row reads: maker, board, expected protocol kind, then the maker and board the object
    // reports. Maker 1 always gets the Oem object, but boards 8 and 3 report 0; maker 2 gets the
    // New object only with board 8 and the Old one otherwise, with board 0 reported as 2; makers 5
    // and 7 fall back to the Old object, reporting maker 2 and board 2.
    const Case cases[] = {
        {1, 1, Em_Protocol_Kind::Oem, 1, 1}, {1, 2, Em_Protocol_Kind::Oem, 1, 2},
        {1, 4, Em_Protocol_Kind::Oem, 1, 4}, {1, 8, Em_Protocol_Kind::Oem, 1, 0},
        {1, 3, Em_Protocol_Kind::Oem, 1, 0}, {2, 8, Em_Protocol_Kind::New, 2, 8},
        {2, 7, Em_Protocol_Kind::Old, 2, 7}, {5, 8, Em_Protocol_Kind::Old, 2, 2},
        {7, 2, Em_Protocol_Kind::Old, 2, 2}, {2, 0, Em_Protocol_Kind::Old, 2, 2},
    };
    for (const auto& c : cases) {
        const std::string at = std::to_string(c.maker) + "," + std::to_string(c.board);
        EXPECT_EQ(Em_Gnss::Choose_Protocol(M(c.maker), T(c.board)), c.kind) << at;
        // The object built from the same pair must be of the class Choose_Protocol names;
        // dynamic_cast is needed because Get_Protocol hands back only the base pointer.
        Em_Gnss gnss(M(c.maker), T(c.board));
        Em_GnssProtocol* p = gnss.Get_Protocol();
        ASSERT_NE(p, nullptr);
        switch (c.kind) {
            case Em_Protocol_Kind::Oem:
                EXPECT_NE(dynamic_cast<Em_OemProtocol*>(p), nullptr) << at;
                break;
            case Em_Protocol_Kind::New:
                EXPECT_NE(dynamic_cast<Em_NewProtocol*>(p), nullptr) << at;
                break;
            case Em_Protocol_Kind::Old:
                EXPECT_NE(dynamic_cast<Em_OldProtocol*>(p), nullptr) << at;
                break;
        }
        EXPECT_EQ(gnss.Get_Mnfctr(), c.mnfctr) << at;
        EXPECT_EQ(gnss.IsVeltaManufacturer(), c.mnfctr == 2) << at;
        EXPECT_EQ(gnss.GetMainBdType(), c.boardType) << at;
        // Get_GnsMd is expected to match GetMainBdType for every row, and a fresh object always
        // reports the serial port kind.
        EXPECT_EQ(gnss.Get_GnsMd(), c.boardType) << at;
        EXPECT_EQ(gnss.IsVeltaNewProtocolReceiver(), c.kind == Em_Protocol_Kind::New) << at;
        EXPECT_EQ(gnss.IsVeltaOldProtocolReceiver(), c.kind == Em_Protocol_Kind::Old) << at;
        EXPECT_EQ(gnss.Get_Com_Status(), COM_STATUS_SERIAL);
    }
}

TEST(Gnss, DefaultConstructionIsTheOldProtocolWithTheNovatelBoard) {
    Em_Gnss gnss;
    EXPECT_NE(dynamic_cast<Em_OldProtocol*>(gnss.Get_Protocol()), nullptr);
    EXPECT_EQ(gnss.GetMainBdType(), MAINBD_NOVATEL);
}

TEST(Gnss, ResetMnfctrReplacesTheObjectAndKeepsThePortKind) {
    Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NEWPROTOCOL);
    gnss.Set_Com_Status(COM_STATUS_BLUETOOTH);
    gnss.Reset_Mnfctr(GNSS_MNFCTR_VELTA);  // 2 always makes the old object
    EXPECT_NE(dynamic_cast<Em_OldProtocol*>(gnss.Get_Protocol()), nullptr);
    EXPECT_TRUE(gnss.IsVeltaOldProtocolReceiver());
    EXPECT_FALSE(gnss.IsVeltaNewProtocolReceiver());
    // After the reset the board is MAINBD_NONE rather than the new-protocol board the object was
    // built with, and Reset_GnsMd on the fresh object then succeeds.
    EXPECT_EQ(gnss.GetMainBdType(), MAINBD_NONE);
    EXPECT_EQ(gnss.Get_Com_Status(), COM_STATUS_BLUETOOTH);
    EXPECT_TRUE(gnss.Reset_GnsMd(MAINBD_HEMISPHERE2));
    EXPECT_EQ(gnss.GetMainBdType(), MAINBD_HEMISPHERE2);

    gnss.Reset_Mnfctr(GNSS_MNFCTR_OEM);
    EXPECT_NE(dynamic_cast<Em_OemProtocol*>(gnss.Get_Protocol()), nullptr);
    EXPECT_EQ(gnss.Get_Mnfctr(), GNSS_MNFCTR_OEM);
    EXPECT_FALSE(gnss.IsVeltaOldProtocolReceiver());
    EXPECT_EQ(gnss.Get_Com_Status(), COM_STATUS_BLUETOOTH);

    // An unknown maker number falls back to the Old object, as in the construction table.
    gnss.Reset_Mnfctr(M(9));
    EXPECT_NE(dynamic_cast<Em_OldProtocol*>(gnss.Get_Protocol()), nullptr);
}

TEST(Gnss, ResetGnsMdFollowsTheFactoryOfEachProtocol) {
    struct Case {
        int maker, board, reset;
        bool result;
        int type;
    };
    // Row: maker, board, board passed to Reset_GnsMd, expected result, board reported after. The
    // Old object on board 2 accepts every reset but only 3 and 1 change it; the Oem object on
    // board 4 refuses 3 and 7 and accepts 5 and 2; the New object accepts 1 yet keeps board 8; the
    // Oem object built with board 9 reports 0 and refuses 9.
    const Case cases[] = {
        {2, 2, 0, true, 2}, {2, 2, 5, true, 2}, {2, 2, 6, true, 2},  {2, 2, 9, true, 2},
        {2, 2, 3, true, 3}, {2, 2, 1, true, 1}, {1, 4, 3, false, 4}, {1, 4, 7, false, 4},
        {1, 4, 5, true, 5}, {1, 4, 2, true, 2}, {2, 8, 1, true, 8},  {1, 9, 9, false, 0},
    };
    for (const auto& c : cases) {
        Em_Gnss gnss(M(c.maker), T(c.board));
        EXPECT_EQ(gnss.Reset_GnsMd(T(c.reset)), c.result)
            << c.maker << "," << c.board << " -> " << c.reset;
        EXPECT_EQ(gnss.GetMainBdType(), c.type) << c.maker << "," << c.board << " -> " << c.reset;
    }
}

// Records what the callbacks got, in call order; users holds the user pointer from both callback
// kinds in one list so a test can check which registration each call used.
struct Seen {
    std::vector<std::pair<Msg_Type, uint32_t>> data;
    std::vector<const void*> users;
    std::vector<bool> status;
};
// Plain function pointers carry no object, so the callbacks reach the current test's Seen through
// this pointer; it is null outside a GnssParse test.
Seen* g_seen = nullptr;

void On_Data(Msg_Type category, uint32_t flags, const void* user) {
    g_seen->data.emplace_back(category, flags);
    g_seen->users.push_back(user);
}
void On_Status(bool changed, const void* user) {
    g_seen->status.push_back(changed);
    g_seen->users.push_back(user);
}

class GnssParse : public ::testing::Test {
protected:
    // Must be set before any ParseData, since On_Data and On_Status dereference g_seen without a
    // check.
    void SetUp() override { g_seen = &seen; }
    void TearDown() override { g_seen = nullptr; }

    // An Em_Gnss whose protocol object plays the script.
    std::unique_ptr<Em_Gnss> Make(std::vector<Script_Step> script, int maker = 2, int board = 2) {
        // The factory is replaced only for this call: the lambda captures script and proto by
        // reference and runs while the Em_Gnss constructor does, before both leave scope; proto
        // keeps pointing at the object handed over, so tests can read its counters later.
        Scoped_Protocol_Factory factory([&](Em_Protocol_Kind kind) {
            // The Oem kind gets maker 1 and every other kind maker 2, matching the makers the
            // construction table reports.
            proto = new Scripted_Protocol(kind == Em_Protocol_Kind::Oem ? 1 : 2, script);
            return proto;
        });
        return std::unique_ptr<Em_Gnss>(new Em_Gnss(M(maker), T(board)));
    }

    Seen seen;
    Scripted_Protocol* proto = nullptr;
    const _CALLBACKS_RECEIVER callbacks{&On_Data, &On_Status};
    int userA = 0, userB = 0;
};

TEST_F(GnssParse, OneCallbackPerMessageWithFlags) {
    // Three messages with flags 2, 0 and 4; the step whose flags are 0 raises no callback, so only
    // two calls arrive.
    auto gnss = Make({{1, MSG_OLD_REPLY, 2}, {1, MSG_OLD_REPLY, 0}, {1, MSG_GNSS_DATA, 4}});
    gnss->Reg_Callbacks(&callbacks, &userA);
    gnss->ParseData();
    ASSERT_EQ(seen.data.size(), 2u);
    EXPECT_EQ(seen.data[0], std::make_pair(MSG_OLD_REPLY, 2u));
    EXPECT_EQ(seen.data[1], std::make_pair(MSG_GNSS_DATA, 4u));
    EXPECT_EQ(seen.users, (std::vector<const void*>{&userA, &userA}));
    // Four steps: the three scripted ones and the one that ended the pass.
    EXPECT_EQ(proto->Steps, 4);
    Msg_Type category = MSG_NEW_OTHER;
    uint32_t flags = 99;
    // Get_RevMsg reports the last message parsed, overwriting the sentinels MSG_NEW_OTHER and 99.
    gnss->Get_RevMsg(&category, &flags);
    EXPECT_EQ(category, MSG_GNSS_DATA);
    EXPECT_EQ(flags, 4u);
}

TEST_F(GnssParse, FirstStepOfZeroCallsNothing) {
    // A first step returning 0 ends the pass at once, leaving the second step for the next
    // ParseData.
    auto gnss = Make({{0, MSG_OLD_REPLY, 2}, {1, MSG_OLD_REPLY, 8}});
    gnss->Reg_Callbacks(&callbacks, &userA);
    gnss->ParseData();
    EXPECT_TRUE(seen.data.empty());
    EXPECT_EQ(proto->Steps, 1);
    gnss->ParseData();  // the rest of the script
    ASSERT_EQ(seen.data.size(), 1u);
    EXPECT_EQ(seen.data[0].second, 8u);
}

TEST_F(GnssParse, NullUserDataKeepsTheEarlierOne) {
    auto gnss = Make({{1, MSG_OLD_REPLY, 1}});
    gnss->Reg_Callbacks(&callbacks, &userA);
    // A null user pointer re-registers the callbacks but keeps &userA, and both the data and the
    // status callback receive it.
    gnss->Reg_Callbacks(&callbacks, nullptr);
    gnss->ParseData();
    gnss->IsOemChanged(true);
    EXPECT_EQ(seen.users, (std::vector<const void*>{&userA, &userA}));
    EXPECT_EQ(seen.status, std::vector<bool>{true});
    // A non-null pointer replaces the stored one, as the next status call shows.
    gnss->Reg_Callbacks(&callbacks, &userB);
    gnss->IsOemChanged(false);
    EXPECT_EQ(seen.users.back(), &userB);
    EXPECT_EQ(seen.status.back(), false);
}

TEST_F(GnssParse, NoCallbacksRegisteredStillDrainsTheRing) {
    auto gnss = Make({{1, MSG_OLD_REPLY, 1}, {1, MSG_OLD_REPLY, 1}});
    gnss->ParseData();
    gnss->IsOemChanged(true);
    // Even with no callbacks, ParseData ran both message steps plus the ending step.
    EXPECT_EQ(proto->Steps, 3);
    gnss->Reg_Callbacks(nullptr, nullptr);
    EXPECT_TRUE(seen.data.empty());
}

TEST_F(GnssParse, ReceivedBytesGoToTheRingAndDataClearEmptiesIt) {
    auto gnss = Make({});
    const unsigned char bytes[] = {'$', '$', 'R', 'G'};
    gnss->RcvData(bytes, 4);
    // A null buffer or a zero length adds nothing, so the ring holds only the first four bytes.
    gnss->RcvData(nullptr, 4);
    gnss->RcvData(bytes, 0);
    EXPECT_EQ(proto->Ring()->Fill(), 4);
    gnss->Data_Clear();
    EXPECT_EQ(proto->Ring()->Fill(), 0);
}

// Messages "<n>" read from the ring, each reported with flags n; a step consumes what it read.
class Ring_Record_Protocol : public Em_GnssProtocol {
public:
    Ring_Record_Protocol() : Em_GnssProtocol(2) {}
    // Each call reads from the ring's last commit point; on a complete "<digits>" it commits past
    // the '>' and reports the number, so "<12>" gives flags 12. Other bytes are skipped, a digit
    // before any '<' is ignored and a new '<' restarts the number.
    int Parse_Step() override {
        Em_RcvRing* ring = Ring();
        ring->Rewind();
        unsigned char c = 0;
        uint32_t value = 0;
        bool open = false;
        while (ring->Read(&c, 1) == 1) {
            if (c == '<') {
                open = true;
                value = 0;
            } else if (open && c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
            } else if (open && c == '>') {
                ring->Commit();
                m_category = MSG_GNSS_DATA;
                m_flags = value;
                return 1;
            }
        }
        // With no '>' found, rewinding leaves a partial message such as "<4" in the ring for a
        // later step, and returning 0 ends the pass.
        ring->Rewind();
        return 0;
    }
    bool Create_Board(MAINBD_OEM_TYPE) override { return true; }
    int Send_DiffDataToGnss(Cmd_List&, const unsigned char*, unsigned) override { return 0; }
};

// Lets the plain-function callback reach the Em_Gnss under test; set after construction and
// cleared at the end of the test.
Em_Gnss* g_fed = nullptr;

// A receiver faster than the parser: every message parsed brings the next one.
void Feed_One_More(Msg_Type, uint32_t flags, const void*) {
    g_seen->data.emplace_back(MSG_GNSS_DATA, flags);
    // Flags n append "<n+1>", so a pass over "<1><2><3>" leaves "<2><3><4>" behind.
    const std::string next = "<" + std::to_string(flags + 1) + ">";
    g_fed->RcvData(reinterpret_cast<const unsigned char*>(next.data()),
                   static_cast<unsigned>(next.size()));
}

TEST_F(GnssParse, APassParsesWhatTheRingHeldAsItBeganAndSaysMoreIsLeft) {
    std::unique_ptr<Em_Gnss> gnss;
    {
        // The braces end the factory's scope right after construction, so only this Em_Gnss gets
        // the ring protocol.
        Scoped_Protocol_Factory factory([](Em_Protocol_Kind) { return new Ring_Record_Protocol; });
        gnss.reset(new Em_Gnss(M(2), T(2)));
    }
    g_fed = gnss.get();
    const _CALLBACKS_RECEIVER feeding{&Feed_One_More, &On_Status};
    gnss->Reg_Callbacks(&feeding, nullptr);
    const std::string start = "<1><2><3>";
    gnss->RcvData(reinterpret_cast<const unsigned char*>(start.data()), 9);
    // The first pass reads only the nine bytes present when it began, giving 1, 2 and 3, although
    // each callback appends more.
    gnss->ParseData();
    ASSERT_EQ(seen.data.size(), 3u);
    EXPECT_EQ(seen.data[2].second, 3u);
    // The bytes appended during the pass are still waiting, so Parse_Left is true.
    EXPECT_TRUE(gnss->Parse_Left());
    gnss->ParseData();  // the three that came during the first pass
    ASSERT_EQ(seen.data.size(), 6u);
    EXPECT_EQ(seen.data[5].second, 4u);
    EXPECT_TRUE(gnss->Parse_Left());

    // With On_Data registered no new bytes arrive, so the third pass parses 3, 4 and 5 and empties
    // the ring.
    gnss->Reg_Callbacks(&callbacks, nullptr);  // the stream stops
    gnss->ParseData();
    EXPECT_EQ(seen.data.size(), 9u);
    EXPECT_FALSE(gnss->Parse_Left());
    gnss->ParseData();
    EXPECT_EQ(seen.data.size(), 9u);
    EXPECT_FALSE(gnss->Parse_Left());
    g_fed = nullptr;
}

// A factory returning null leaves Em_Gnss without a protocol object; every call must then do
// nothing, with the getters reporting none and Reset_GnsMd failing.
TEST(Gnss, WithoutAProtocolObjectEverythingIsQuiet) {
    Scoped_Protocol_Factory none([](Em_Protocol_Kind) { return nullptr; });
    Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    EXPECT_EQ(gnss.Get_Protocol(), nullptr);
    const unsigned char bytes[] = {1, 2, 3};
    gnss.RcvData(bytes, 3);
    gnss.ParseData();
    gnss.Data_Clear();
    EXPECT_EQ(gnss.Get_Mnfctr(), GNSS_MNFCTR_NONE);
    EXPECT_EQ(gnss.GetMainBdType(), MAINBD_NONE);
    EXPECT_FALSE(gnss.IsVeltaOldProtocolReceiver());
    EXPECT_FALSE(gnss.IsVeltaNewProtocolReceiver());
    EXPECT_FALSE(gnss.Reset_GnsMd(MAINBD_NOVATEL));
    Msg_Type category = MSG_OLD_REPLY;
    // A null flags pointer is accepted and the category keeps its earlier value.
    gnss.Get_RevMsg(&category, nullptr);
    EXPECT_EQ(category, MSG_OLD_REPLY);
}

TEST(Gnss, LoggerWritesTheElevationLineAndCounts) {
    // Registers a fake board under maker 2 whose Status_Word, 15, is the number the log line must
    // show.
    Scoped_Board_Registration fake(2, [] {
        auto* b = new Scripted_Board(2);
        b->Data()->Status_Word = 15;
        return b;
    });
    std::ostringstream out;
    Em_Gnss::Set_Log_Stream(&out);
    Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    const unsigned long before = Em_Gnss::Logger_Count();
    // Of these three calls only the data message with these flags writes a line and counts; the
    // reply message and the DOPS flag write nothing.
    gnss.Gnss_Logger(MSG_GNSS_DATA, GNSS_FLAG_ELEV_MASK | GNSS_FLAG_COUNTED);
    gnss.Gnss_Logger(MSG_OLD_REPLY, GNSS_FLAG_ELEV_MASK | GNSS_FLAG_COUNTED);
    gnss.Gnss_Logger_Md(GNSS_FLAG_DOPS);
    // Detached while out still exists, so no later log call writes into a destroyed stream.
    Em_Gnss::Set_Log_Stream(nullptr);
    EXPECT_EQ(out.str(), "高度截止角:15\r\n");
    EXPECT_EQ(Em_Gnss::Logger_Count(), before + 1);
}

// Runs a test body in a fresh working directory and comes back.
class InTempDir : public ::testing::Test {
protected:
    // mkdtemp fills the X's of pattern in place, so dir gets the real name; the old directory is
    // kept in home to return to.
    void SetUp() override {
        char pattern[] = "/tmp/varnok_rec_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        home = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // Clears any clock a test injected so it does not carry over to later tests.
        Em_Gnss::Set_Record_Clock(nullptr);
        EXPECT_EQ(chdir(home.c_str()), 0);
        // Runs after leaving the directory, removing it with every record file written there.
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // Reads a whole file as bytes, keeping zeros; a missing file gives an empty string.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir, home;
};

std::time_t March3rd2016() {
    return 1457036107;  // 2016-03-03 20:15:07 UTC
}

// The name is year, month, day, hour, minute and second without zero padding, the hour being the
// UTC hour plus eight: 20:15:07 UTC gives "2016", "3", "3", "28", "15", "7". Going back to
// 00:15:07 and 01:00:07 UTC gives hours 8 and 9, padded to two characters by a space.
TEST(RecordFileName, HourRunsFromEightToThirtyOne) {
    EXPECT_EQ(Record_File_Name(March3rd2016()), "20163328157.bin");
    EXPECT_EQ(Record_File_Name(1457036107 - 20 * 3600), "201633 8157.bin");  // %2d pads the hour
    EXPECT_EQ(Record_File_Name(1457036107 - 19 * 3600 - 15 * 60), "201633 907.bin");
}

TEST_F(InTempDir, RecordingWritesEveryReceivedByteToTheNamedFile) {
    // The injected clock fixes the file name chosen when SetRcrdData gets no name.
    Em_Gnss::Set_Record_Clock(&March3rd2016);
    Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    const unsigned char before[] = {'n', 'o'};
    // Bytes received before recording starts never reach the file.
    gnss.RcvData(before, 2);
    gnss.SetRcrdData(true, nullptr);
    ASSERT_TRUE(Record_Is_Open());
    const unsigned char first[] = {'$', '$', 0, 1, 2};
    const unsigned char second[] = {0xFF, '\r', '\n'};
    gnss.RcvData(first, 5);
    gnss.RcvData(second, 3);
    // The file is read while recording is still on; the explicit length of 8 keeps the embedded
    // zero byte in the expected string.
    EXPECT_EQ(Slurp("20163328157.bin"), std::string("$$\0\1\2\xFF\r\n", 8));  // flushed
    gnss.SetRcrdData(false, nullptr);
    EXPECT_FALSE(Record_Is_Open());
    // After stopping, received bytes are no longer appended, so the file stays at 8 bytes.
    gnss.RcvData(before, 2);
    EXPECT_EQ(Slurp("20163328157.bin").size(), 8u);
}

TEST_F(InTempDir, OneRecordingFileAtATimeAndOnlyItsOwnerClosesItOnDestruction) {
    // There is one record file per process: owner opens first.bin, and later open requests are
    // ignored while it stays open.
    Em_Gnss owner(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    owner.SetRcrdData(true, "first.bin");
    {
        Em_Gnss other(GNSS_MNFCTR_OEM, MAINBD_NOVATEL);
        other.SetRcrdData(true, "second.bin");  // the open file stays the one in use
        EXPECT_FALSE(std::ifstream("second.bin").good());
        const unsigned char b[] = {'x'};
        // other's byte lands in first.bin, the file still in use.
        other.RcvData(b, 1);
        other.SetRcrdData(false, nullptr);  // closes the process-wide file
    }
    // Stopping through other closed the shared file even though owner opened it.
    EXPECT_FALSE(Record_Is_Open());
    owner.SetRcrdData(true, "third.bin");
    { Em_Gnss bystander(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL); }
    EXPECT_TRUE(Record_Is_Open());
    const unsigned char b[] = {'y'};
    owner.RcvData(b, 1);
    EXPECT_EQ(Slurp("first.bin"), "x");
    EXPECT_EQ(Slurp("third.bin"), "y");
}

TEST_F(InTempDir, AFileThatCannotOpenLeavesRecordingWithoutEffect) {
    Em_Gnss gnss(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    // A path in a missing directory cannot open, so nothing is recorded and the received byte and
    // the later stop have no effect.
    gnss.SetRcrdData(true, "no/such/dir/file.bin");
    EXPECT_FALSE(Record_Is_Open());
    const unsigned char b[] = {'z'};
    gnss.RcvData(b, 1);
    gnss.SetRcrdData(false, nullptr);
}

}  // namespace
