// Old-protocol main-board slots and NMEA output with a recording fake board: which board
// commands pass through in "RZ" frames (or go direct on board type 3), and the old protocol's
// own frames around them in their order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Em_BoardRegistry.h"
#include "Em_OldProtocol.h"
#include "OldCmdDecode.h"
#include "support/Fake_Board.h"

using namespace Brevan2011::BVParse;
using namespace Brevan2011::BVParse::testing_support;
using oldcmd::Bytes;
using oldcmd::Decode;
using oldcmd::Hex;
using oldcmd::Raw;

namespace {

// What one command is, in a form a table can hold: "RZ:cmd 12" for a pass-through frame,
// "raw:cmd 12" for a board command that went direct, "RG" with payload for an own frame.
struct Seen {
    // The label that rows compare: "RZ:" or "raw:" plus the board command's text, or the two
    // letters of one of the old protocol's own frames.
    std::string what;
    Bytes payload;
    // The command's stored pause, compared exactly, so a row fails when a frame carries the wrong
    // delay.
    std::uint32_t pause;
};

// Needed so EXPECT_EQ can compare whole vectors of Seen against a table row.
bool operator==(const Seen& a, const Seen& b) {
    return a.what == b.what && a.payload == b.payload && a.pause == b.pause;
}
// Lets gtest print a row that differs. Bytes are widened to int so they print as numbers, not
// characters.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    o << s.what << " [";
    for (auto b : s.payload) {
        o << static_cast<int>(b) << " ";
    }
    return o << "] " << s.pause;
}

// Each command is first tried as an old-protocol frame. One that doesn't decode is taken as a
// board command sent direct and labelled by its text. An RZ frame's payload is board-command text,
// so it goes into the label and the payload stays empty. Any other frame keeps its two letters and
// its raw payload.
std::vector<Seen> Look(const Cmd_List& cmds) {
    std::vector<Seen> out;
    for (const auto& c : cmds) {
        const auto f = Decode(c);
        if (!f.ok) {
            out.push_back({"raw:" + Cmd_Text(c), {}, c.pause});
        } else if (f.letters == "RZ") {
            out.push_back({"RZ:" + std::string(f.payload.begin(), f.payload.end()), {}, c.pause});
        } else {
            out.push_back({f.letters, f.payload, c.pause});
        }
    }
    return out;
}

// A fake board that reports `reported` as its type; made through the registry slot the old
// protocol's factory asks for that type.
class Board_Rig {
public:
    // Types 1, 2, 3, 4 and 7 register under their own number, and every other type registers under
    // 2. The fake still reports the type it was given, so reported 5 sits in slot 2 but the board
    // says 5.
    explicit Board_Rig(int reported, std::function<Em_OemBoard*()> make = nullptr) {
        const bool own =
            reported == 1 || reported == 2 || reported == 3 || reported == 4 || reported == 7;
        const int driver = own ? reported : 2;
        if (!make) {
            make = [reported] { return new Scripted_Board(reported); };
        }
        // Kept as a member so the registration lasts as long as the rig.
        m_reg = std::make_unique<Scoped_Board_Registration>(driver, make);
        // Called only after the registration, so the factory finds the fake in its slot when it
        // makes the board.
        proto.Create_Board(static_cast<MAINBD_OEM_TYPE>(reported));
    }
    Em_OldProtocol proto;

private:
    std::unique_ptr<Scoped_Board_Registration> m_reg;
};

// What Look makes of WithMarker's one-byte command: it isn't a frame, so it reads as a direct
// command with pause 1. Rows use it to show which frames go in front of what the list already held
// and which are appended.
const Seen kMarker{"raw:X", {}, 1};

Cmd_List WithMarker() {
    Cmd_List cmds(1);
    cmds[0].data[0] = 'X';
    cmds[0].length = 1;
    cmds[0].pause = 1;
    return cmds;
}

// The expected bytes for the two links differ in two places, so the link status shows in the
// pass-through frame.
TEST(OldBoardCommands, PassThroughFrameWrittenOutByHand) {
    for (Com_Status link : {COM_STATUS_SERIAL, COM_STATUS_BLUETOOTH}) {
        Board_Rig rig(1);
        rig.proto.Set_Com_Status(link);
        Cmd_List cmds;
        rig.proto.Get_Gnss_Inite(cmds);
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(Raw(cmds[0]),
                  Hex(link == COM_STATUS_SERIAL ? "24 24 52 5A 18 05 63 6D 64 20 31 6E 0D 0A"
                                                : "24 24 52 5A 38 05 63 6D 64 20 31 4E 0D 0A"));
        EXPECT_EQ(cmds[0].pause, 50u);  // a short board command keeps its own pause
    }
}

// On types 1, 4 and 7 RG is put in front of any existing command and the rest is appended. Type 2
// sends RK first and its own SJ and ST after the board command, all with 3000 pauses. Type 3 sends
// the command direct with no frames of its own. Types 5, 6 and 9 add nothing.
TEST(OldBoardCommands, StartBaseOnEmptyAndFilledLists) {
    const Seen rg{"RG", {0}, 100};
    const Seen sj100{"SJ", {96, 3}, 100};
    const Seen rk{"RK", {0}, 3000};
    const Seen sj3000{"SJ", {96, 3}, 3000};
    const Seen st{"ST", {1}, 3000};
    const Seen base{"RZ:cmd 12", {}, 50};
    struct Row {
        int type;
        std::vector<Seen> empty;
        std::vector<Seen> filled;
    };
    const std::vector<Row> rows = {
        {1, {rg, sj100, base}, {rg, kMarker, sj100, base}},
        {4, {rg, sj100, base}, {rg, kMarker, sj100, base}},
        {7, {rg, sj100, base}, {rg, kMarker, sj100, base}},
        {2, {rk, base, sj3000, st}, {rk, kMarker, base, sj3000, st}},
        {3, {{"raw:cmd 12", {}, 50}}, {kMarker, {"raw:cmd 12", {}, 50}}},
        {5, {}, {kMarker}},
        {6, {}, {kMarker}},
        {9, {}, {kMarker}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Board_Rig rig(row.type);
        Cmd_List empty;
        rig.proto.Get_Gnss_StartBase(empty);
        EXPECT_EQ(Look(empty), row.empty);
        // The filled run shows whether RG or RK goes ahead of the marker or after it.
        Cmd_List filled = WithMarker();
        rig.proto.Get_Gnss_StartBase(filled);
        EXPECT_EQ(Look(filled), row.filled);
    }
}

TEST(OldBoardCommands, StartRoverOnTheNovAtelBoardSetsTheRoverMode) {
    const std::vector<std::pair<int, int>> modes = {{3, 0x20}, {4, 0x40},  {5, 0xA0},
                                                    {7, 0x60}, {14, 0x60}, {9, 0x80}};
    // A mask above 90 is expected to go out as 13, so 95 becomes 13 while 10 goes through
    // unchanged.
    for (int mask : {10, 95}) {
        const int e = mask > 90 ? 13 : mask;
        for (const auto& m : modes) {
            SCOPED_TRACE(::testing::Message() << "mask " << mask << " mode " << m.first);
            Board_Rig rig(2);
            rig.proto.Board()->Cmd()->Rover_Cfg.Elev_Mask = static_cast<unsigned char>(mask);
            rig.proto.Board()->Cmd()->Board_Mode = m.first;
            Cmd_List cmds;
            rig.proto.Get_Gnss_StartRover(cmds);
            // RM carries the mode's bits ORed with the mask. For example, mode 4 with mask 10
            // gives 0x40 | 10 = 0x4A. Modes 7 and 14 both give 0x60.
            const std::vector<Seen> want = {
                {"SJ", {0x38, static_cast<std::uint8_t>(e)}, 200},
                {"RZ:cmd 6 " + std::to_string(e) + " 4", {}, 50},
                {"SW", {1, static_cast<std::uint8_t>(e)}, 200},
                {"RM", {static_cast<std::uint8_t>(m.second | e)}, 2000},
            };
            EXPECT_EQ(Look(cmds), want);
        }
    }
}

// Types 1 and 4 follow the rover command with the elevation trio at the default mask of 5. Type 7
// sends only the rover command, type 3 sends it direct, and types 5, 6 and 9 send nothing.
TEST(OldBoardCommands, StartRoverOnOtherBoards) {
    const Seen rover{"RZ:cmd 13", {}, 50};
    const std::vector<Seen> elev = {
        {"SJ", {0x38, 5}, 200}, {"RZ:cmd 6 5 4", {}, 50}, {"SW", {1, 5}, 200}};
    struct Row {
        int type;
        std::vector<Seen> want;
    };
    std::vector<Seen> withElev = {rover};
    withElev.insert(withElev.end(), elev.begin(), elev.end());
    const std::vector<Row> rows = {
        {1, withElev}, {4, withElev}, {7, {rover}}, {3, {{"raw:cmd 13", {}, 50}}},
        {5, {}},       {6, {}},       {9, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Board_Rig rig(row.type);
        Cmd_List cmds;
        rig.proto.Get_Gnss_StartRover(cmds);
        EXPECT_EQ(Look(cmds), row.want);
    }
}

// On framed board types the restart goes after what the list held. On types 3, 5, 6 and 9, RK 255
// is put in front of it instead, and type 3 also adds its direct command.
TEST(OldBoardCommands, ResetPutsRestartInFrontOnUnframedBoards) {
    const Seen rk{"RK", {255}, 3000};
    struct Row {
        int type;
        std::vector<Seen> want;
    };
    const std::vector<Row> rows = {
        {1, {kMarker, {"RZ:cmd 14", {}, 50}}},
        {2, {kMarker, {"RZ:cmd 14", {}, 50}}},
        {4, {kMarker, {"RZ:cmd 14", {}, 50}}},
        {7, {kMarker, {"RZ:cmd 14", {}, 50}}},
        {3, {rk, kMarker, {"raw:cmd 14", {}, 50}}},
        {5, {rk, kMarker}},
        {6, {rk, kMarker}},
        {9, {rk, kMarker}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Board_Rig rig(row.type);
        Cmd_List cmds = WithMarker();
        rig.proto.Get_Gnss_Reset(cmds);
        EXPECT_EQ(Look(cmds), row.want);
    }
}

// SJ and SW surround the board command on every type. Type 3's direct command ends in 1, while the
// framed ones end in the 4 passed in. The 5.0 argument shows in no expected output.
TEST(OldBoardCommands, ElevationMaskOnEveryBoardType) {
    for (int type : {1, 2, 3, 4, 5, 6, 7, 9}) {
        SCOPED_TRACE(type);
        Board_Rig rig(type);
        Cmd_List cmds;
        rig.proto.Set_Gnss_ElevDgre(cmds, 12, 5.0, 4);
        std::vector<Seen> want = {{"SJ", {0x38, 12}, 200}};
        if (type == 3) {
            want.push_back({"raw:cmd 6 12 1", {}, 50});
        } else if (type != 5 && type != 6 && type != 9) {
            want.push_back({"RZ:cmd 6 12 4", {}, 50});
        }
        want.push_back({"SW", {1, 12}, 200});
        EXPECT_EQ(Look(cmds), want);
    }
    // Without a board driver the old protocol's own frames still go.
    Em_OldProtocol bare;
    Cmd_List cmds;
    bare.Set_Gnss_ElevDgre(cmds, 7, 5.0, 4);
    EXPECT_EQ(Look(cmds), (std::vector<Seen>{{"SJ", {0x38, 7}, 200}, {"SW", {1, 7}, 200}}));
}

// Every plain slot takes the same route with pause 50: direct on type 3, nothing on types 5, 6 and
// 9, and an RZ frame otherwise.
TEST(OldBoardCommands, PlainSlotsFollowTheBoardRoute) {
    struct Slot {
        const char* name;
        std::function<void(Em_OldProtocol&, Cmd_List&)> run;
        std::string text;
    };
    // The arguments show in the text: GNSS_FRQ_5 gives "5" and 0x41 gives "65". The nmea slot's
    // last argument, 9, does not appear.
    const std::vector<Slot> slots = {
        {"initialise", [](auto& p, auto& c) { p.Get_Gnss_Inite(c); }, "cmd 1"},
        {"position rate", [](auto& p, auto& c) { p.Set_Gnss_PosFrq(c, GNSS_FRQ_5); }, "cmd 2 5"},
        {"observations", [](auto& p, auto& c) { p.Send_Gnss_Obs(c, GNSS_FRQ_2); }, "cmd 3 2"},
        {"nmea", [](auto& p, auto& c) { p.Set_Gnss_Nmea(c, 0x41, GNSS_FRQ_1, 9); }, "cmd 8 65 1"},
        {"mask query", [](auto& p, auto& c) { p.Get_Gnss_ElevMask(c); }, "cmd 10"},
        {"unlog", [](auto& p, auto& c) { p.Send_Gnss_UnlogData(c); }, "cmd 11"},
    };
    for (const Slot& slot : slots) {
        for (int type : {1, 2, 3, 4, 5, 6, 7, 9}) {
            SCOPED_TRACE(::testing::Message() << slot.name << ", type " << type);
            Board_Rig rig(type);
            Cmd_List cmds;
            slot.run(rig.proto, cmds);
            std::vector<Seen> want;
            if (type == 3) {
                want.push_back({"raw:" + slot.text, {}, 50});
            } else if (type != 5 && type != 6 && type != 9) {
                want.push_back({"RZ:" + slot.text, {}, 50});
            }
            EXPECT_EQ(Look(cmds), want);
        }
    }
}

// A board whose initialise command is 120 bytes long.
class Long_Cmd : public Em_OemCmd {
public:
    // 55 + 55 + 10 = 120 bytes, long enough to need three pieces. The 7 it returns shows whether
    // the protocol passes the board's result through.
    int Get_Gnss_Inite(Cmd_List& c) override {
        Add_Text(c, std::string(55, 'a') + std::string(55, 'b') + std::string(10, 'c'), 50);
        return 7;
    }
};
// Type 2 with the long command object and the test support's scripted data.
class Long_Board : public Em_OemBoard {
public:
    explicit Long_Board(int type) {
        Set_Board_Type(type);
        Set_Cmd(new Long_Cmd);
        Set_Data(new Script_Data);
    }
};

// The board's command comes back in pieces of at most 55 bytes, so 120 gives 55, 55 and 10. Each
// piece has pause 100, not the 50 the command asked for, and the board's 7 is returned unchanged.
TEST(OldBoardCommands, LongBoardCommandIsSplitIntoRzPieces) {
    Board_Rig rig(2, [] { return new Long_Board(2); });
    Cmd_List cmds;
    EXPECT_EQ(rig.proto.Get_Gnss_Inite(cmds), 7);
    EXPECT_EQ(Look(cmds), (std::vector<Seen>{{"RZ:" + std::string(55, 'a'), {}, 100},
                                             {"RZ:" + std::string(55, 'b'), {}, 100},
                                             {"RZ:" + std::string(10, 'c'), {}, 100}}));
}

// A zero-length send still makes one empty VD frame. Two frames built into the same list are kept
// in call order.
TEST(OldBoardCommands, DifferentialDataInVdFrames) {
    Em_OldProtocol p;
    Cmd_List cmds;
    const unsigned char three[3] = {1, 2, 3};
    p.Send_DiffDataToGnss(cmds, three, 0);
    p.Send_DiffDataToGnss(cmds, three, 3);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Raw(cmds[0]), Hex("24 24 56 44 18 00 0A 0D 0A"));
    EXPECT_EQ(Raw(cmds[1]), Hex("24 24 56 44 18 03 01 02 03 09 0D 0A"));

    std::vector<unsigned char> data(111);
    // Each byte holds its index, so joining the payloads catches lost, doubled or reordered
    // pieces.
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i);
    }
    // Pieces are at most 55 bytes: 56 gives 55 + 1, and 111 gives 55 + 55 + 1. An empty input
    // still gives one frame.
    const std::vector<std::pair<unsigned, std::vector<std::size_t>>> rows = {
        {0, {0}}, {55, {55}}, {56, {55, 1}}, {110, {55, 55}}, {111, {55, 55, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        Cmd_List out;
        p.Send_DiffDataToGnss(out, data.data(), row.first);
        ASSERT_EQ(out.size(), row.second.size());
        Bytes joined;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto f = Decode(out[i]);
            EXPECT_EQ(f.letters, "VD");
            EXPECT_EQ(f.payload.size(), row.second[i]);
            EXPECT_EQ(f.pause, 10u);
            joined.insert(joined.end(), f.payload.begin(), f.payload.end());
        }
        EXPECT_EQ(joined, Bytes(data.begin(), data.begin() + row.first));
    }
    Cmd_List none;
    // A null data pointer builds nothing, even with a length of 5.
    p.Send_DiffDataToGnss(none, nullptr, 5);
    EXPECT_TRUE(none.empty());
}

// Builds the NMEA list in the order given from (type bit, rate) pairs.
std::vector<_set_nmea> List(std::initializer_list<std::pair<int, int>> entries) {
    std::vector<_set_nmea> out;
    for (const auto& e : entries) {
        out.push_back({e.first, e.second});
    }
    return out;
}

// 0x10000 and 0x20000 fold onto the same bits as 0x800 and 0x1000, and 0x40000 maps to nothing. An
// entry whose type has both 0x1 and 0x40 gives 0x1 alone, not 0x3.
TEST(OldBoardCommands, ThreeArgumentNmeaMask) {
    const std::vector<std::pair<int, std::uint32_t>> bits = {
        {0x1, 0x1},      {0x40, 0x2},     {0x10, 0x4},      {0x20, 0x8},      {0x100, 0x10},
        {0x2, 0x20},     {0x200, 0x40},   {0x400, 0x80},    {0x800, 0x100},   {0x1000, 0x200},
        {0x2000, 0x400}, {0x4000, 0x800}, {0x8000, 0x1000}, {0x10000, 0x100}, {0x20000, 0x200},
        {0x40000, 0},    {0x41, 0x1},
    };
    for (const auto& b : bits) {
        EXPECT_EQ(Em_OldProtocol::Nmea_Mask(List({{b.first, 1}})), b.second) << b.first;
    }
    // Two entries that fold onto one bit still give that single bit.
    EXPECT_EQ(Em_OldProtocol::Nmea_Mask(List({{0x800, 1}, {0x10000, 1}})), 0x100u);

    // With three arguments, the board command comes before RF. RF holds the mask's high and low
    // bytes and then the rate: 0x1, 0x800 and 0x10000 give 0x101, so the payload is 01 01 05. Type
    // 5 gets RF alone.
    for (int type : {2, 3, 5}) {
        SCOPED_TRACE(type);
        Board_Rig rig(type);
        Cmd_List cmds;
        rig.proto.Set_Velta_NMEA(cmds, List({{0x1, 1}, {0x800, 2}, {0x10000, 1}}), 5);
        std::vector<Seen> want;
        if (type == 2) {
            want.push_back({"RZ:cmd 9 3", {}, 50});
        } else if (type == 3) {
            want.push_back({"raw:cmd 9 3", {}, 50});
        }
        want.push_back({"RF", Hex("01 01 05"), 100});
        EXPECT_EQ(Look(cmds), want);
    }
}

// With the flag set, RF and RD come before the board command. This is the reverse of the
// three-argument order.
TEST(OldBoardCommands, FourArgumentNmeaRateTable) {
    const auto list = List({{0x1, 1},
                            {0x40, 2},
                            {0x10, 0},
                            {0x20, 4},
                            {0x100, 5},
                            {0x2, 6},
                            {0x200, 7},
                            {0x400, 8},
                            {0x2000, 9},
                            {0x800, 10},
                            {0x1000, 11},
                            {0x4000, 12},
                            {0x10000, 13}});
    struct Row {
        int type;
        std::uint32_t mask;
        std::uint8_t r10, r11;
    };
    // 0x800/0x1000 count on type 2, 0x4000 on type 1, 0x10000 on types 4 and 7.
    const std::vector<Row> rows = {
        {2, 0x7FB, 10, 11}, {1, 0xCFB, 12, 0}, {4, 0x5FB, 13, 0},
        {7, 0x5FB, 13, 0},  {3, 0x4FB, 0, 0},  {5, 0x4FB, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Board_Rig rig(row.type);
        Cmd_List cmds;
        rig.proto.Set_Velta_NMEA(cmds, list, 3, true);
        const Bytes rf = {static_cast<std::uint8_t>(row.mask >> 8),
                          static_cast<std::uint8_t>(row.mask), 3};
        // RD holds the flag, the mask bytes and the rate, then the per-entry rates. R11 comes
        // before R10.
        Bytes rd = {1,
                    static_cast<std::uint8_t>(row.mask >> 8),
                    static_cast<std::uint8_t>(row.mask),
                    3,
                    1,
                    2,
                    0,
                    4,
                    5,
                    6,
                    7,
                    8,
                    9,
                    row.r11,
                    row.r10};
        std::vector<Seen> want = {{"RF", rf, 100}, {"RD", rd, 100}};
        if (row.type == 3) {
            want.push_back({"raw:cmd 9 13", {}, 50});
        } else if (row.type != 5) {
            want.push_back({"RZ:cmd 9 13", {}, 50});
        }
        EXPECT_EQ(Look(cmds), want);
    }

    // Flag clear, the rate code's low byte, and a zero rate that stores 0 without a mask bit.
    Board_Rig rig(5);
    Cmd_List cmds;
    // The cleared flag makes RD's first byte 0. Rate 0x1FF is stored as its low byte FF, and the
    // 0x2000 entry with rate 0 adds no bit, so the mask is 00 01.
    rig.proto.Set_Velta_NMEA(cmds, List({{0x1, 0x1FF}, {0x2000, 0}}), 1, false);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Decode(cmds[1]).payload, Hex("00 00 01 01 FF 00 00 00 00 00 00 00 00 00 00"));
}

// The rates of the last RC reply that no entry of the board's list can carry (R10 and R11 on a
// board with nine entries) go back in the RD as read; the list's own entries, ticked or not,
// and the board's log commands are as without a reply.
TEST(OldBoardCommands, RdKeepsTheRcRatesTheBoardsListHasNoEntryFor) {
    // RC: port, flag, two bytes, output, then the eleven rates; bytes 14 and 15 are 12 and 4.
    const Bytes rc = {250, 1, 0, 0, 2, 4, 3, 0, 0, 0, 6, 0, 0, 0, 12, 4};
    struct Row {
        int type;
        std::uint8_t r10, r11;  // in the RD sent
    };
    // Types 3 and 5 list nine entries; type 2's list carries R10 and R11 (here unticked).
    const std::vector<Row> rows = {{3, 12, 4}, {5, 12, 4}, {2, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Board_Rig rig(row.type);
        // Stores the reply on the receiver for the rig's board type. Set_Velta_NMEA then reads it.
        rig.proto.Receiver().Decode_RC(rc.data(), rc.size(), rig.proto.Board_Type());
        // The page sends the ticked entries of the list as read: GGA 4, RMC 3, GLL 6.
        Cmd_List cmds;
        rig.proto.Set_Velta_NMEA(cmds, List({{0x1, 4}, {0x40, 3}, {0x2, 6}}), 2, true);
        ASSERT_GE(cmds.size(), 2u);
        EXPECT_EQ(Decode(cmds[1]).letters, "RD");
        // The ticked types 0x1, 0x40 and 0x2 give mask bits 0x1, 0x2 and 0x20, which is 0x23.
        // Their rates 4, 3 and 6 land in the first, second and sixth rate slots.
        EXPECT_EQ(Decode(cmds[1]).payload,
                  Bytes({1, 0, 0x23, 2, 4, 3, 0, 0, 0, 6, 0, 0, 0, row.r11, row.r10}));
    }
    // No RC read: nothing to keep.
    Board_Rig fresh(3);
    Cmd_List cmds;
    fresh.proto.Set_Velta_NMEA(cmds, List({{0x1, 4}}), 2, true);
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(Decode(cmds[1]).payload, Bytes({1, 0, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
