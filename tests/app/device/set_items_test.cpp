// Each row of set_status_items.h against the frame its builder makes: the frame is a set, its
// main item and port are the row's, so the row names what a status answers; the command id
// the status comes back with is the frame's own. Queries are no sets; actions are sets the
// rows leave out of a Set's outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BVParse/Em_Gnss.h"
#include "set_frames.h"
#include "set_status_items.h"

namespace varnok_test {
namespace {

using namespace Brevan2011::BVParse;
using Varnok::ExpectedStatus;
using Varnok::NewFrame;
namespace SetStatus = Varnok::SetStatus;

using Build = std::function<void(Em_Gnss&, Cmd_List&)>;

// Runs one builder against a fresh Em_Gnss for maker GNSS_MNFCTR_VELTA on the new-protocol board,
// then returns the frames that Varnok::newFrames reads from the commands it appended. A new object
// on each call keeps one row's builder from affecting the next row.
std::vector<NewFrame> framesOf(const Build& build) {
    Em_Gnss g(GNSS_MNFCTR_VELTA, MAINBD_NEWPROTOCOL);
    Cmd_List cmds;
    build(g, cmds);
    return Varnok::newFrames(cmds);
}

// Wraps a builder that takes a pointer to its value and passes it a value-initialised T. The
// non-null pointer is what these tests expect to turn the frame into a set; the rows check only
// the frame's kind, tag, port and item, never the zeroed contents.
template <class T>
Build set(void (Em_Gnss::*op)(Cmd_List&, const T*)) {
    return [op](Em_Gnss& g, Cmd_List& c) {
        T value{};
        (g.*op)(c, &value);
    };
}

// Builds with the same method but a null value pointer, which the second test expects to yield a
// query frame rather than a set.
template <class T>
Build query(void (Em_Gnss::*op)(Cmd_List&, const T*)) {
    return [op](Em_Gnss& g, Cmd_List& c) { (g.*op)(c, nullptr); };
}

// Casts a plain number to the IO id enum, so rows can give ports as the numbers that each row's io
// is compared against.
QX_GNSS_IO_ID_ENUM io(int id) {
    return static_cast<QX_GNSS_IO_ID_ENUM>(id);
}

// Builds each row's frame once and checks four things: it is a single set, its tag or rate-list id
// matches, its port matches, and itemOf maps it back to exactly that row's item.
TEST(SetItems, EachRowIsTheFrameItsBuilderMakes) {
    // row binds to the header's constant, so the tag, io and item string checked are the header's
    // own.
    const struct {
        const ExpectedStatus& row;
        Build build;
    } rows[] = {
        {SetStatus::kSerialOutput,
         [](Em_Gnss& g, Cmd_List& c) {
             g.Get_Cmd_Gnss_IO_DiffData(c, io(1), static_cast<QX_GNSS_DIFF_TYPE_ENUM>(2));
         }},
        {SetStatus::kRadioOutput,
         [](Em_Gnss& g, Cmd_List& c) {
             g.Get_Cmd_Gnss_IO_DiffData(c, io(5), static_cast<QX_GNSS_DIFF_TYPE_ENUM>(2));
         }},
        {SetStatus::kNetworkOutput,
         [](Em_Gnss& g, Cmd_List& c) {
             g.Get_Cmd_Gnss_IO_DiffData(c, io(6), static_cast<QX_GNSS_DIFF_TYPE_ENUM>(2));
         }},
        {SetStatus::kSerialOutputOff,
         [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Gnss_Data_Unlogall(c, io(1)); }},
        {SetStatus::kRadioOutputOff,
         [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Gnss_Data_Unlogall(c, io(5)); }},
        {SetStatus::kNetworkOutputOff,
         [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Gnss_Data_Unlogall(c, io(6)); }},
        {SetStatus::kComBaud,
         [](Em_Gnss& g, Cmd_List& c) {
             // Any valid enum values will do here, because only the frame's tag, port and item are
             // checked and the rate itself is not.
             const QX_COM_BAUD_ENUM baud = static_cast<QX_COM_BAUD_ENUM>(5);
             g.Get_Cmd_Com_Baudrate(c, &baud, static_cast<QX_COM_PORT_ENUM>(1));
         }},
        {SetStatus::kBasePosition, set(&Em_Gnss::Get_Cmd_Gnss_Base_Position)},
        {SetStatus::kBaseList, set(&Em_Gnss::Get_Cmd_Gnss_Base_Position_list)},
        {SetStatus::kElevMask, set(&Em_Gnss::Get_Cmd_Gnss_ElevMask)},
        {SetStatus::kPdopMask, set(&Em_Gnss::Get_Cmd_Gnss_Pdop_Mask)},
        {SetStatus::kRecordAutoOpen,
         [](Em_Gnss& g, Cmd_List& c) {
             const unsigned char on = 1;
             g.Get_Cmd_File_Record_Auto_Open(c, &on, static_cast<QX_FILE_RECORD_IO_ID_ENUM>(1));
         }},
        {SetStatus::kRecordParam,
         [](Em_Gnss& g, Cmd_List& c) {
             // A zeroed configuration is enough, because the contents of the frame are never
             // compared.
             const QX_FILE_RECORD_CONFIG_STRUCT p{};
             g.Get_Cmd_File_Record_Param(c, &p, static_cast<QX_FILE_RECORD_IO_ID_ENUM>(1));
         }},
        {SetStatus::kCableNmea,
         [](Em_Gnss& g, Cmd_List& c) {
             // Both NMEA rows send the same single entry and differ only in port, so only the port
             // given to itemOf tells their items apart.
             g.Get_Cmd_Gnss_Data_Freq(c, std::vector<DataFreq>{{0x0412, 5}}, io(1));
         }},
        {SetStatus::kBluetoothNmea,
         [](Em_Gnss& g, Cmd_List& c) {
             g.Get_Cmd_Gnss_Data_Freq(c, std::vector<DataFreq>{{0x0412, 5}}, io(4));
         }},
        {SetStatus::kPositionOutput,
         [](Em_Gnss& g, Cmd_List& c) {
             // A different entry on a different port; the row's item must still come back from
             // itemOf for this frame's tag and port.
             g.Get_Cmd_Gnss_Data_Freq(c, std::vector<DataFreq>{{0x0410, 9}}, io(0));
         }},
        {SetStatus::kDataLinkMode, set(&Em_Gnss::Get_Cmd_DataLink_Mode)},
        {SetStatus::kRadio_Auto_Power_On, set(&Em_Gnss::Get_Cmd_Radio_Auto_Power_On)},
        {SetStatus::kRadio_Protocol, set(&Em_Gnss::Get_Cmd_Radio_Protocol)},
        {SetStatus::kRadio_Stepper, set(&Em_Gnss::Get_Cmd_Radio_Stepper)},
        {SetStatus::kRadio_Power, set(&Em_Gnss::Get_Cmd_Radio_Power)},
        {SetStatus::kRadio_Frequency, set(&Em_Gnss::Get_Cmd_Radio_Frequency)},
        {SetStatus::kRadio_Air_Baud, set(&Em_Gnss::Get_Cmd_Radio_Air_Baud)},
        {SetStatus::kRadio_Sensitivity, set<unsigned char>(&Em_Gnss::Get_Cmd_Radio_Sensitivity)},
        {SetStatus::kRadio_FEC, set<unsigned char>(&Em_Gnss::Get_Cmd_Radio_FEC)},
        {SetStatus::kRadio_Callsign,
         set<QX_RADIO_CALLSIGN_STRUCT>(&Em_Gnss::Get_Cmd_Radio_Callsign)},
        {SetStatus::kWifiAutoOpen, set(&Em_Gnss::Get_Cmd_WIFI_Auto_Open)},
        {SetStatus::kWifiAp, set(&Em_Gnss::Get_Cmd_WIFI_Param_AP)},
        {SetStatus::kWifiShare, set(&Em_Gnss::Get_Cmd_WIFI_Share)},
        {SetStatus::kWifiShareAuto, set(&Em_Gnss::Get_Cmd_WIFI_Share_Auto)},
        {SetStatus::kModemWorkMode, set(&Em_Gnss::Get_Cmd_Modem_Work_Mode)},
        {SetStatus::kModemCsd, set(&Em_Gnss::Get_Cmd_Modem_CSD_Param)},
        {SetStatus::kModemAutoPower, set(&Em_Gnss::Get_Cmd_Modem_Auto_Power_On)},
        {SetStatus::kModemAutoDial, set(&Em_Gnss::Get_Cmd_Modem_Auto_Dial)},
        {SetStatus::kModemBand, set(&Em_Gnss::Get_Cmd_Modem_Band_Mode)},
        {SetStatus::kModemDialParams, set(&Em_Gnss::Get_Cmd_Modem_Dial_Param)},
        {SetStatus::kServerType, set(&Em_Gnss::Get_Cmd_NetLink_Server_Type)},
        {SetStatus::kServerAddress, set(&Em_Gnss::Get_Cmd_NetLink_Address)},
        {SetStatus::kMountPoint, set(&Em_Gnss::Get_Cmd_NetLink_Data_Source)},
        {SetStatus::kAccount, set(&Em_Gnss::Get_Cmd_NetLink_Account)},
        {SetStatus::kAutoLogin, set(&Em_Gnss::Get_Cmd_NetLink_Auto_Open)},
        {SetStatus::kComDirect,
         [](Em_Gnss& g, Cmd_List& c) {
             // The connection's own set also appears in the loop; the end of the test checks its
             // command id more strictly.
             g.Get_Cmd_Com_Direct(c, static_cast<QX_COM_DIRECT_ENUM>(3));
         }},
    };
    // Runs before the loop, so a header row without a builder here is reported even when every
    // listed row passes.
    EXPECT_EQ(std::size(rows), std::size(SetStatus::kItems)) << "a row has no builder here";
    for (const auto& r : rows) {
        // Labels any failure below with the row's item string.
        SCOPED_TRACE(r.row.item);
        const std::vector<NewFrame> frames = framesOf(r.build);
        // ASSERT returns from the whole test, so once one builder yields zero or several frames
        // the rows after it go unchecked, and frames.front() is never read from an empty vector.
        ASSERT_EQ(frames.size(), 1u);
        const NewFrame& f = frames.front();
        EXPECT_TRUE(f.isSet());
        // Rate-list rows skip the tag comparison. Their frame's command id must equal kRateList,
        // and the item is then looked up as itemOf(kRateList, port). A data-frequency frame on
        // io(4), for example, resolves through kRateList and 4.
        const bool rateList = r.row.tag == SetStatus::kRateList;
        if (rateList) {
            EXPECT_EQ(f.commandId, std::uint32_t{SetStatus::kRateList});
        } else {
            // The frame's tag must be the row's tag, so that a status for this set finds the row.
            EXPECT_EQ(f.tag, r.row.tag);
            // Its own tag or none: the id a status of it comes back with.
            EXPECT_TRUE(f.commandId == r.row.tag || f.commandId == 0) << std::hex << f.commandId;
        }
        // An io of -1 means the row is not tied to one port, so the port is not compared, although
        // itemOf below still receives the frame's port.
        if (r.row.io != -1) {
            EXPECT_EQ(f.io, r.row.io);
        }
        // Two rows that share a tag but differ in port have to resolve to different items here.
        EXPECT_STREQ(SetStatus::itemOf(rateList ? SetStatus::kRateList : f.tag, f.io), r.row.item);
        // None of these sets may be classed as an action, because actions are left out of a Set's
        // outcome.
        EXPECT_FALSE(SetStatus::isAction(f.tag));
    }
    // The connection's own set is waited for by its tag, which its builder sends as its id.
    const std::vector<NewFrame> direct = framesOf([](Em_Gnss& g, Cmd_List& c) {
        g.Get_Cmd_Com_Direct(c, static_cast<QX_COM_DIRECT_ENUM>(3));
    });
    ASSERT_EQ(direct.size(), 1u);
    // The loop above also accepts 0 as a command id; this set must carry its tag as its id,
    // because that id is what it is waited for by.
    EXPECT_EQ(direct.front().commandId, std::uint32_t{SetStatus::kComDirect.tag});
}

// Builders called with a null value must yield non-set frames, and each action builder must yield
// one set frame that isAction recognises.
TEST(SetItems, QueriesAreNoSetsAndActionsAreNamed) {
    const Build queries[] = {
        query(&Em_Gnss::Get_Cmd_Gnss_Base_Position),
        query(&Em_Gnss::Get_Cmd_Gnss_ElevMask),
        query(&Em_Gnss::Get_Cmd_Radio_Frequency),
        query(&Em_Gnss::Get_Cmd_NetLink_Account),
        query(&Em_Gnss::Get_Cmd_Modem_Dial_Param),
        query(&Em_Gnss::Get_Cmd_WIFI_Param_AP),
        [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Gnss_Data_Configlist_Query(c, io(1)); },
    };
    for (const Build& q : queries) {
        const std::vector<NewFrame> frames = framesOf(q);
        ASSERT_EQ(frames.size(), 1u);
        // Streams the tag in hex so that a failure shows which query was built as a set.
        EXPECT_FALSE(frames.front().isSet()) << std::hex << frames.front().tag;
    }
    // name is only a trace label for failures.
    const struct {
        const char* name;
        Build build;
    } actions[] = {
        {"radio on", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Radio_Power_On(c, true); }},
        {"radio off", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Radio_Power_On(c, false); }},
        {"modem on", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Modem_Power(c, true); }},
        {"modem off", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Modem_Power(c, false); }},
        {"Wi-Fi on", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_WIFI_Open(c, true); }},
        {"Wi-Fi off", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_WIFI_Open(c, false); }},
        {"dial", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Modem_Dial(c, true); }},
        {"hang up", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_Modem_Dial(c, false); }},
        {"login", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_NetLink_Connect(c, true); }},
        {"logout", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_NetLink_Connect(c, false); }},
        {"record",
         [](Em_Gnss& g, Cmd_List& c) {
             g.Get_Cmd_File_Record_Open(c, true, static_cast<QX_FILE_RECORD_IO_ID_ENUM>(1));
         }},
        {"record stop",
         [](Em_Gnss& g, Cmd_List& c) {
             g.Get_Cmd_File_Record_Open(c, false, static_cast<QX_FILE_RECORD_IO_ID_ENUM>(1));
         }},
        {"power off", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_System_Power_Off(c); }},
        {"reboot", [](Em_Gnss& g, Cmd_List& c) { g.Get_Cmd_System_Reboot(c); }},
    };
    // Compares the counts only; that each builder's tag is in kActions is checked one builder at a
    // time by isAction below.
    EXPECT_EQ(std::size(actions), std::size(SetStatus::kActions));
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        const std::vector<NewFrame> frames = framesOf(a.build);
        ASSERT_EQ(frames.size(), 1u);
        // The on and off forms alike must be sets: an action is a set that isAction singles out,
        // not a query.
        EXPECT_TRUE(frames.front().isSet());
        EXPECT_TRUE(SetStatus::isAction(frames.front().tag)) << std::hex << frames.front().tag;
    }
}

// A frame cut into chunks is read whole; an old-protocol command between is passed over.
TEST(SetItems, ChunkedFramesAreJoined) {
    Em_Gnss g(GNSS_MNFCTR_VELTA, MAINBD_NEWPROTOCOL);
    Cmd_List cmds;
    // Forty value-initialised entries make the list long enough for the builder to split it over
    // more than one command; the ASSERT below confirms that premise.
    BASE_POS_LIST_STRUCT list{};
    list.list.resize(40);
    g.Get_Cmd_Gnss_Base_Position_list(cmds, &list);
    ASSERT_GT(cmds.size(), 1u) << "the list is not long enough to be cut";
    // A hand-made old-protocol command, nine bytes copied in with its length set to match, is put
    // ahead of the chunks. newFrames must skip it and still join the chunks into one frame.
    _STR_CMD old{};
    std::memcpy(old.data, "$$RG,B0\r\n", 9);
    old.length = 9;
    cmds.insert(cmds.begin(), old);
    const std::vector<NewFrame> frames = Varnok::newFrames(cmds);
    // One frame in all: none for the old command and none for each separate chunk.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front().tag, SetStatus::kBaseList.tag);
    EXPECT_TRUE(frames.front().isSet());
}

}  // namespace
}  // namespace varnok_test
