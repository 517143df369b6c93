// Page requests as the session calls they make, by protocol: the golden request table.
#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "device_test_support.h"
#include "radio_config.h"
#include "radio_settings.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManager;
using Strings = std::vector<std::string>;

// One golden case: a label for failure messages that also serves as a lookup key, the manager call
// to make, and the exact session calls it must leave in the script, in order.
struct Row {
    // The old radio table test looks up "send" plus each query name among these labels, so
    // renaming a common row can fail that test.
    const char* name;
    // Runs against the connected manager. Rows that also check a returned result or read state
    // back do that inside this callable.
    std::function<void(DeviceManager&)> call;
    // Compared whole and in order, so an extra, missing or reordered call fails the row. An empty
    // list means the call must send nothing.
    Strings calls;
};

// Drives a list of rows over one TCP connection; fake.script collects the session calls as text
// lines for comparison.
class GoldenRequestTable : public DeviceFixture {
protected:
    // All rows share one connection, so state a row leaves in the manager carries into later rows.
    // The row that plants a cache value resets it afterwards.
    void run(int deviceType, const std::vector<Row>& rows) {
        // If the connection fails, the ASSERT returns from run before any row is tried, instead of
        // reporting every row as a mismatch.
        ASSERT_TRUE(connectTcp(deviceType));
        for (const Row& row : rows) {
            // Cleared before every row so the comparison sees only the calls that row's request
            // made.
            fake.script->clear();
            row.call(*dm);
            // The row name is streamed into the failure message so a mismatch says which request
            // broke.
            EXPECT_EQ(fake.script->lines(), row.calls) << row.name;
        }
    }
};

// Rows whose calls are the same for both protocols.
std::vector<Row> commonRows() {
    // Rows expected to give the same script under both device types; each protocol test appends
    // its own rows after these.
    return {
        {"sendGprsEroinfo",
         [](DeviceManager& m) { taken(m.sendGprsEroinfo()); },
         {"Send_Gprs_Eroinfo()"}},
        {"sendCloseReceiver",
         [](DeviceManager& m) { taken(m.sendCloseReceiver()); },
         {"Send_CloseReceiver()"}},
        {"sendGnssReset",
         [](DeviceManager& m) { taken(m.sendGnssReset()); },
         {"Send_Gnss_Reset()"}},
        {"sendBattery", [](DeviceManager& m) { taken(m.sendBattery()); }, {"Send_Battery()"}},
        {"sendRadioPower",
         [](DeviceManager& m) { taken(m.sendRadioPower()); },
         {"Send_Radio_Power()"}},
        {"sendRadioSensitivity",
         [](DeviceManager& m) { taken(m.sendRadioSensitivity()); },
         {"Send_Radio_Sensitivity()"}},
        {"sendRadioCallsign",
         [](DeviceManager& m) { taken(m.sendRadioCallsign()); },
         {"Send_Radio_Callsign()"}},
        {"sendRadioFec", [](DeviceManager& m) { taken(m.sendRadioFec()); }, {"Send_Radio_FEC()"}},
        {"sendGprsInfo", [](DeviceManager& m) { taken(m.sendGprsInfo()); }, {"Send_Gprs_Info()"}},
        {"sendRadioAutoPowerQuery",
         [](DeviceManager& m) { taken(m.sendRadioAutoPowerQuery()); },
         {"Send_Radio_Auto_Power_On(null)"}},
        {"sendRadioFrequencyQuery",
         [](DeviceManager& m) { taken(m.sendRadioFrequencyQuery()); },
         {"Send_Radio_Frequency(null)"}},
        {"sendWifiPowerStatusQuery",
         [](DeviceManager& m) { taken(m.sendWifiPowerStatusQuery()); },
         {"Send_WIFI_Power_Status_Query()"}},
        {"sendModemPowerStatusQuery",
         [](DeviceManager& m) { taken(m.sendModemPowerStatusQuery()); },
         {"Send_Modem_Power_Status_Query()"}},
        {"sendRadioPowerStatusQuery",
         [](DeviceManager& m) { taken(m.sendRadioPowerStatusQuery()); },
         {"Send_Radio_Power_Status_Query()"}},
        {"sendModemWorkModeQuery",
         [](DeviceManager& m) { taken(m.sendModemWorkModeQuery()); },
         {"Send_Modem_Work_Mode(null)"}},
        {"queryCsdStatus",
         [](DeviceManager& m) { taken(m.queryCsdStatus()); },
         {"Send_Modem_CSD_Status_Query()"}},
        {"queryStaticPoint",
         [](DeviceManager& m) { taken(m.queryStaticPoint()); },
         {"Send_Static_AntType()", "Send_Static_Point()"}},
        {"connectNetLink",
         [](DeviceManager& m) { taken(m.connectNetLink()); },
         {"Send_NetLink_Connect(true)"}},
        {"sendFileRecordStatusQuery",
         [](DeviceManager& m) { taken(m.sendFileRecordStatusQuery()); },
         {"Send_File_Record_Status_Query(1)"}},
        {"setDevcInfoAutoBaseDist",
         [](DeviceManager& m) { taken(m.setDevcInfoAutoBaseDist(300)); },
         {"Set_DevcInfo_AutoBaseDist(300)"}},
        {"setGprsSvcInfo",
         [](DeviceManager& m) { taken(m.setGprsSvcInfo(SvcInfo{})); },
         {"Set_Gprs_SvcInfo({})"}},
        {"setGprsModel",
         [](DeviceManager& m) { taken(m.setGprsModel(static_cast<Gprs_Modle>(2))); },
         {"Set_Gprs_Modle(2)"}},
        {"setGprsIp",
         [](DeviceManager& m) {
             // The empty address prints as {}, while port 2101 and protocol 1 pass through
             // unchanged.
             taken(m.setGprsIp(IP_ADRES{}, 2101, static_cast<Protocol_Net>(1)));
         },
         {"Set_Gprs_Ip({}, 2101, 1)"}},
        {"setGnssNmea",
         [](DeviceManager& m) { taken(m.setGnssNmea(0x41, GNSS_FRQ_2)); },
         {"Set_Gnss_Nmea(65, 2, 3)"}},
        {"send200Data",
         [](DeviceManager& m) { taken(m.send200Data(true)); },
         {"Send_200Data(true)"}},
        {"setRadioMdl",
         [](DeviceManager& m) { taken(m.setRadioMdl(static_cast<Rdo_Mdl>(5))); },
         {"Set_Radio_Mdl(5)"}},
        {"sendWifiOpen",
         [](DeviceManager& m) { taken(m.sendWifiOpen(false)); },
         {"Send_WIFI_Open(false)"}},
        {"sendModemPower",
         [](DeviceManager& m) { taken(m.sendModemPower(true)); },
         {"Send_Modem_Power(true)"}},
        {"sendModemDial",
         [](DeviceManager& m) { taken(m.sendModemDial(false)); },
         {"Send_Modem_Dial(false)"}},
        {"sendNetLinkAddress query",
         [](DeviceManager& m) { taken(m.sendNetLinkAddress(nullptr)); },
         {"Send_NetLink_Address(null)"}},
        {"sendNetLinkAddress",
         [](DeviceManager& m) {
             // With an address the call writes it (&{}); with nullptr, as in the row before, it
             // queries (null).
             QX_IP_ADDRESS_STRUCT a{};
             taken(m.sendNetLinkAddress(&a));
         },
         {"Send_NetLink_Address(&{})"}},
        {"setComDataMonitor",
         [](DeviceManager& m) { taken(m.setComDataMonitor(true)); },
         {"Set_Com_Data_Monitor(true)"}},
        {"deleteStaticFile",
         [](DeviceManager& m) { taken(m.deleteStaticFile(4)); },
         {"Delete_Static_File(4)"}},
        {"setRadioChannelFreq",
         [](DeviceManager& m) {
             // Channel, frequency and spacing reach the session in the same order the call takes
             // them.
             taken(m.setRadioChannelFreq(3, 438.125, static_cast<Channel_Space>(2)));
         },
         {"Set_Radio_Channel_Freq(3, 438.125, 2)"}},
        {"setRadioChannelType",
         [](DeviceManager& m) {
             taken(m.setRadioChannelType(2, static_cast<Rdo_Channel_Type>(1)));
         },
         {"Set_Radio_Channel_Type(2, 1)"}},
        {"setRadioChannels, a use left out",
         [](DeviceManager& m) {
             // The second channel's type is left empty, so only its frequency is sent. The single
             // spacing argument 1 appears in every frequency call. Each channel's calls stay
             // together, frequency before type.
             taken(m.setRadioChannels(
                 {{0, 455.5, static_cast<Rdo_Channel_Type>(2)}, {1, 438.125, {}}},
                 static_cast<Channel_Space>(1)));
         },
         {"Set_Radio_Channel_Freq(0, 455.5, 1)", "Set_Radio_Channel_Type(0, 2)",
          "Set_Radio_Channel_Freq(1, 438.125, 1)"}},
        {"setRadioChannel0Enabled",
         [](DeviceManager& m) { taken(m.setRadioChannel0Enabled(true)); },
         {"Set_Radio_Channel0_Enabled(true)"}},
        {"sendRadioPowerOn",
         [](DeviceManager& m) { taken(m.sendRadioPowerOn(true)); },
         {"Send_Radio_Power_On(true)"}},
        {"switchRadioPower",
         [](DeviceManager& m) { taken(m.switchRadioPower(false)); },
         {"Send_Radio_Power_On(false)", "Send_Radio_Power_Status_Query()"}},
        {"sendModemWorkMode",
         [](DeviceManager& m) { taken(m.sendModemWorkMode(2)); },
         {"Send_Modem_Work_Mode(&2)"}},
        {"sendCsdParams",
         [](DeviceManager& m) {
             // Parameters passed by pointer print as &{}, the same as every other struct written
             // from a pointer.
             QX_MODEM_CSD_PARA_STRUCT p{};
             taken(m.sendCsdParams(&p));
         },
         {"Send_Modem_CSD_Param(&{})"}},
        {"sendQxMdl on", [](DeviceManager& m) { m.sendQxMdl(true); }, {"Send_QxMdl(1)"}},
        {"setSatelliteChannelStatus 1,0,1",
         [](DeviceManager& m) {
             // The expected values fit entry i adding bit 7 - i when it equals 1. Here {1,0,1}
             // gives 128 + 32 = 160. In the next row, {2,1,2} gives only 64, with the entries
             // equal to 2 adding nothing.
             taken(m.setSatelliteChannelStatus({1, 0, 1}));
         },
         {"Set_SatelliteChannelStatus(160)"}},
        {"setSatelliteChannelStatus 2 is off",
         [](DeviceManager& m) {
             taken(m.setSatelliteChannelStatus({2, 1, 2}));
         },
         {"Set_SatelliteChannelStatus(64)"}},
        {"queryModemDialStatus",
         [](DeviceManager& m) { taken(m.queryModemDialStatus()); },
         {"Send_Modem_Dial_Status_Query()"}},
        {"queryStaticStatus without the capability",
         [](DeviceManager& m) { taken(m.queryStaticStatus()); },
         {}},
        {"startBase",
         [](DeviceManager& m) {
             // The config read back after the call shows port 7 turned into 0 and PDOP mask 1
             // turned into 6. So startBase replaces both fields before Set_Gnss_BsCfg goes out.
             Base_Config c{};
             c.Port_Index = 7;
             c.Pdop_Mask = 1;
             taken(m.startBase(c));
             const Base_Config sent = m.baseConfig();
             // EXPECT_EQ binds its arguments by reference, which a bit-field member cannot take;
             // copying into int works whatever type the members have.
             const int port = sent.Port_Index;
             const int pdop = sent.Pdop_Mask;
             EXPECT_EQ(port, 0);
             EXPECT_EQ(pdop, 6);
         },
         {"Set_Gnss_BsCfg({})", "Send_Gnss_StartBs()"}},
        {"setRtkSettings",
         [](DeviceManager& m) { taken(m.setRtkSettings(1, 2, 3, 4, 10, GNSS_FRQ_5)); },
         {"Set_Gnss_ElevMask(10)", "Set_DevcInfo_OutPut(1)", "Set_DevcInfo_StrtTp(2)",
          "Set_DevcInfo_TrsmtPort(3)", "Set_DevcInfo_TrsmtFmat(4)", "Set_Position_Frq(5)",
          "Set_Gnss_PosFrq(5)"}},
        {"setGprsSettings",
         [](DeviceManager& m) { taken(m.setGprsSettings(1, 999, WirelessInfo{}, 1, cors_info{})); },
         {"Set_Radio_Mdl(0)", "Set_Gprs_Modle(1)", "Set_Gprs_Ip({}, 0, 0)",
          "Set_Gprs_Baseid(&0, 248)", "Set_Cors_Info_Auto({}, 0)", "Set_Gprs_CosMdl(1)"}},
        {"setGprsSettings with nothing read",
         [](DeviceManager& m) { m.setGprsSettings(DeviceManager::GprsEdits{}); },
         {"Set_Radio_Mdl(0)"}},
        {"setWifiSettings with nothing read",
         [](DeviceManager& m) {
             // Every optional is left empty, so there is nothing read to write back and the
             // request must send no call at all.
             nothingSent(m.setWifiSettings(1, std::nullopt, std::nullopt, true, std::nullopt,
                                           std::nullopt));
         },
         {}},
        // With the power off the Set sends nothing by design, and is taken.
        {"setWifiSettings apply false",
         [](DeviceManager& m) { taken(m.setWifiSettings(1, nullptr, true, false, true, true)); },
         {}},
        {"setWifiSettings",
         [](DeviceManager& m) {
             // With apply true, the row expects exactly two calls: auto open as &1, then the AP
             // parameters.
             QX_WIFI_PARA_AP_STRUCT ap{};
             taken(m.setWifiSettings(2, &ap, true, true, true, true));
         },
         {"Send_WIFI_Auto_Open(&1)", "Send_WIFI_Param_AP(&{})"}},
        {"queryWifiSettings",
         [](DeviceManager& m) { taken(m.queryWifiSettings()); },
         {"Send_WIFI_Power_Status_Query()", "Send_WIFI_Param_AP(null)", "Send_WIFI_Mode(null)",
          "Send_WIFI_Auto_Open(null)", "Send_Modem_Dial_Status_Query()"}},
        {"setModemSettings",
         [](DeviceManager& m) {
             // Auto power true and auto dial false go out as &1 and &0, band 3 as &3, and the dial
             // parameters come last.
             QX_MODEM_DIAL_PARA_STRUCT p{};
             taken(m.setModemSettings(&p, true, false, 3));
         },
         {"Send_Modem_Auto_Power_On(&1)", "Send_Modem_Auto_Dial(&0)", "Send_Modem_Band_Mode(&3)",
          "Send_Modem_Dial_Param(&{})"}},
        {"setModemSettings with nothing read",
         [](DeviceManager& m) { nothingSent(m.setModemSettings(ModemWrite{})); },
         {}},
        {"setModemSettings with only the band",
         [](DeviceManager& m) {
             // Only the fields set in the ModemWrite produce calls, so the band alone gives a
             // single line.
             ModemWrite w;
             w.bandMode = 2;
             taken(m.setModemSettings(w));
         },
         {"Send_Modem_Band_Mode(&2)"}},
        {"setModemSettings in CSD mode with the dial that follows",
         [](DeviceManager& m) {
             // Work mode 2 with CSD parameters and a dial sends four calls: the work mode, the CSD
             // parameters, the dial, and then a CSD status query after the dial.
             ModemWrite w;
             w.workMode = 2;
             w.csd = QX_MODEM_CSD_PARA_STRUCT{};
             w.dial = ModemDial{true, true};
             taken(m.setModemSettings(w));
         },
         {"Send_Modem_Work_Mode(&2)", "Send_Modem_CSD_Param(&{})", "Send_Modem_Dial(true)",
          "Send_Modem_CSD_Status_Query()"}},
        {"setModemSettings in packet mode with the dial that follows",
         [](DeviceManager& m) {
             // With no work mode set, the dial is followed by a dial status query instead of the
             // CSD status query.
             ModemWrite w;
             w.dialParams = QX_MODEM_DIAL_PARA_STRUCT{};
             w.autoPower = false;
             w.autoDial = true;
             w.bandMode = 1;
             w.dial = ModemDial{false, false};
             taken(m.setModemSettings(w));
         },
         {"Send_Modem_Auto_Power_On(&0)", "Send_Modem_Auto_Dial(&1)", "Send_Modem_Band_Mode(&1)",
          "Send_Modem_Dial_Param(&{})", "Send_Modem_Dial(false)",
          "Send_Modem_Dial_Status_Query()"}},
        {"setNetLinkSettings with nothing read",
         [](DeviceManager& m) { m.setNetLinkSettings(DeviceManager::NetLinkEdits{}); },
         {"Send_DataLink_Mode(&3)"}},
        {"setNetLinkSettings with the type and auto open off",
         [](DeviceManager& m) {
             // Only the edits that are set are sent, and autoOpen false is written as &0. Every
             // setNetLinkSettings row begins with the data-link mode &3, even with no edits at
             // all.
             DeviceManager::NetLinkEdits edits;
             edits.serverType = 1;
             edits.autoOpen = false;
             m.setNetLinkSettings(edits);
         },
         {"Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&1)", "Send_NetLink_Auto_Open(&0)"}},
        {"setNetLinkSettings",
         [](DeviceManager& m) {
             // The pointer form sends its parts in a fixed order after the data-link mode: type,
             // address, data source, account and auto open.
             const unsigned short type = 2;
             QX_IP_ADDRESS_STRUCT a{};
             QX_CORS_DATA_SOURCE_STRUCT src{};
             QX_ACCOUNT_STRUCT acc{};
             taken(m.setNetLinkSettings(&type, &a, &src, &acc, true));
         },
         {"Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&2)", "Send_NetLink_Address(&{})",
          "Send_NetLink_Data_Source(&{})", "Send_NetLink_Account(&{})",
          "Send_NetLink_Auto_Open(&1)"}},
    };
}

// Each VALUE row of the old radio settings table gives the manager a query of its own: its
// row in the table both generations share.
TEST(GoldenRequestTableRows, EachOldRadioValueRowsQueryHasACommonRow) {
    // Every common row name, for the lookup below.
    std::set<std::string> named;
    for (const Row& r : commonRows()) {
        named.insert(r.name);
    }
// For each row of the old radio settings table this expands to "send" followed by the row's Query
// argument; the other arguments are ignored.
#define OLD_QUERY_ROW(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    "send" #Query,
    const char* const queries[] = {VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, OLD_QUERY_ROW)};
#undef OLD_QUERY_ROW
    for (const char* q : queries) {
        // Exactly one common row must carry that name, so a new old radio value row needs a
        // matching row in commonRows().
        EXPECT_EQ(named.count(q), 1u) << q << " has an old radio row and no row in commonRows()";
    }
}

// The new protocol's radio settings query, every row of the table in its order.
Row newRadioSettingsRow() {
    // Shared by the new protocol table and the macro test so both check one list. The power status
    // query comes first, then one query per radio setting.
    return {"queryRadioSettings",
            [](DeviceManager& m) { taken(m.queryRadioSettings()); },
            {"Send_Radio_Power_Status_Query()", "Send_Radio_Protocol(null)",
             "Send_Radio_Frequency(null)", "Send_Radio_Auto_Power_On(null)",
             "Send_Radio_Power(null)", "Send_Radio_Air_Baud(null)", "Send_Radio_Sensitivity(null)",
             "Send_Radio_Stepper(null)", "Send_Radio_Callsign(null)", "Send_Radio_FEC(null)"}};
}

// Each VALUE row of the new radio settings table has its query in the golden row of
// queryRadioSettings.
TEST(GoldenRequestTableRows, EachNewRadioValueRowsQueryIsInTheRadioSettingsRow) {
    const Strings calls = newRadioSettingsRow().calls;
// Builds "Send_<Op>(null)" from each new radio settings row: the query form of that row's call.
#define NEW_QUERY_ROW(Op, ...) "Send_" #Op "(null)",
    const char* const queries[] = {VARNOK_RADIO_SETTINGS(VARNOK_RADIO_NONE, NEW_QUERY_ROW)};
#undef NEW_QUERY_ROW
    for (const char* q : queries) {
        // Each query must appear exactly once in the golden row, so a duplicated query also fails.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), q), 1)
            << q << " has a new radio row and is not in the queryRadioSettings row";
    }
}

// Runs the common rows followed by this table's own rows over one connection opened as device type
// 2.
TEST_F(GoldenRequestTable, OldProtocol) {
    std::vector<Row> rows = commonRows();
    // Many of these rows map the same manager request to a different session call than the new
    // table does, such as disconnectNetLink or queryBasePosDifference.
    const std::vector<Row> own = {
        {"sendQxMdl off", [](DeviceManager& m) { m.sendQxMdl(false); }, {"Send_QxMdl(2)"}},
        {"queryRadioModuleType",
         [](DeviceManager& m) { nothingSent(m.queryRadioModuleType()); },
         {}},
        {"queryRadioProtocol", [](DeviceManager& m) { nothingSent(m.queryRadioProtocol()); }, {}},
        {"disconnectNetLink",
         [](DeviceManager& m) { taken(m.disconnectNetLink()); },
         {"Send_Gprs_DisConct()"}},
        {"queryBasePosDifference",
         [](DeviceManager& m) { taken(m.queryBasePosDifference()); },
         {"Query_BasePosition_Difference()"}},
        {"setBasePosDifference",
         [](DeviceManager& m) { m.setBasePosDifference(2.5); },
         {"Set_BasePosition_Difference(2.5)"}},
        {"queryDataLinkMode",
         [](DeviceManager& m) { taken(m.queryDataLinkMode()); },
         {"Send_Radio_Frq()"}},
        {"queryNetLinkStatus",
         [](DeviceManager& m) { taken(m.queryNetLinkStatus()); },
         {"Send_Gprs_Status()"}},
        {"queryRadioBaudrates",
         [](DeviceManager& m) { taken(m.queryRadioBaudrates()); },
         {"Send_Radio_Baudrate()"}},
        {"queryRadioChannelSpacing",
         [](DeviceManager& m) { taken(m.queryRadioChannelSpacing()); },
         {"Send_Radio_ChannelSpace()"}},
        {"startStaticRecord",
         [](DeviceManager& m) { taken(m.startStaticRecord()); },
         {"Set_Static_Begin(true)"}},
        {"stopStaticRecord",
         [](DeviceManager& m) { taken(m.stopStaticRecord()); },
         {"Set_Static_Begin(false)"}},
        {"queryNmeaOutputConfigs",
         [](DeviceManager& m) { taken(m.queryNmeaOutputConfigs()); },
         {"Query_NMEA_Output_Configs()"}},
        {"queryDeviceInfo",
         [](DeviceManager& m) { taken(m.queryDeviceInfo()); },
         {"Send_DeviceInfo()", "Send_Gprs_Version()", "Send_Battery()"}},
        {"queryFileRecordSettings",
         [](DeviceManager& m) { taken(m.queryFileRecordSettings()); },
         {"Send_DeviceInfo()"}},
        {"queryRtkSettings",
         [](DeviceManager& m) { taken(m.queryRtkSettings()); },
         {"Send_DeviceInfo()"}},
        {"queryModemSettings",
         [](DeviceManager& m) { taken(m.queryModemSettings()); },
         {"Send_Gprs_Info()"}},
        {"queryNetLinkSettings",
         [](DeviceManager& m) { taken(m.queryNetLinkSettings()); },
         {"Send_Gprs_Info()", "Send_Gprs_CosMdl()", "Send_Cors_Info_Auto()"}},
        {"queryRadioSettings", [](DeviceManager& m) { nothingSent(m.queryRadioSettings()); }, {}},
        {"setFileRecordSettings",
         [](DeviceManager& m) { taken(m.setFileRecordSettings(1, 2, 3, 4, true)); },
         {"Set_DevcInfo_RrdTp(1)", "Set_DevcInfo_RrdTime(2)", "Set_DevcInfo_RrdFrq(3)",
          "Set_DevcInfo_Mask(4)"}},
        {"setStaticSettings",
         [](DeviceManager& m) {
             // The static settings send the same four record calls as setFileRecordSettings, then
             // the point and an antenna type that prints as an empty string.
             Static_Point p{};
             taken(m.setStaticSettings(1, 2, 3, 4, &p));
         },
         {"Set_DevcInfo_RrdTp(1)", "Set_DevcInfo_RrdTime(2)", "Set_DevcInfo_RrdFrq(3)",
          "Set_DevcInfo_Mask(4)", "Set_Static_Point(&{})", "Set_Static_AntType(\"\")"}},
        {"queryRadioChannelList spacing, no types",
         [](DeviceManager& m) { taken(m.queryRadioChannelList(true, false)); },
         {"Send_Radio_ChannelSpace()", "Query_Radio_ChannelList_Freq()"}},
        {"queryRadioChannelList types",
         [](DeviceManager& m) { taken(m.queryRadioChannelList(false, true)); },
         {"Query_Radio_ChannelList_Freq()", "Query_Radio_ChannelList_Type()"}},
        {"queryBasePositionList",
         [](DeviceManager& m) { taken(m.queryBasePositionList()); },
         {"Query_BasePosition_List()"}},
        {"clearBasePositionList",
         [](DeviceManager& m) { m.clearBasePositionList(); },
         {"Clear_BasePosition_List()"}},
        {"removeBasePosition",
         [](DeviceManager& m) { m.removeBasePosition(1); },
         {"Remove_BasePos_From_List(1)"}},
        {"removeBasePosition without a row",
         [](DeviceManager& m) { m.removeBasePosition(-1); },
         {}},
        {"addBasePosition",
         [](DeviceManager& m) { m.addBasePosition(30, 120, 5); },
         {"Add_BasePos_To_List(30, 120, 5)"}},
        {"startPositionOutput",
         [](DeviceManager& m) { taken(m.startPositionOutput()); },
         {"Send_200Data(true)", "Set_Gnss_PosFrq(3)"}},
        {"stopPositionOutput",
         [](DeviceManager& m) { taken(m.stopPositionOutput()); },
         {"Send_200Data(false)", "Set_Gnss_PosFrq(0)"}},
        // The device information's rate (2 Hz, byte 78) is put back.
        {"stopPositionOutput after a read rate",
         [](DeviceManager& m) {
             // Plants 2 in byte 78 of the cached device information. With it, the expected
             // position rate becomes 11 instead of the 0 sent when the cache is empty.
             reinterpret_cast<unsigned char*>(&DeviceManagerTestAccess::cache(m).deviceInfo)[78] =
                 2;
             taken(m.stopPositionOutput());
             // Empties the cache again so the rows after this one see no device information.
             DeviceManagerTestAccess::cache(m).deviceInfo = {};
         },
         {"Send_200Data(false)", "Set_Gnss_PosFrq(11)"}},
        {"setNmeaOutput empty",
         [](DeviceManager& m) {
             // An empty list still sends one call, with the flag and the number in the opposite
             // order from how setNmeaOutput takes them.
             std::vector<_set_nmea> list;
             taken(m.setNmeaOutput(list, true, 2));
         },
         {"Set_Velta_NMEA({}, 2, true)"}},
    };
    // Common rows run first and this protocol's own rows after them; order matters only through
    // the state that rows leave behind.
    rows.insert(rows.end(), own.begin(), own.end());
    run(2, rows);
}

// The same common rows run as device type 1, followed by the rows whose calls differ under this
// protocol or exist only under it.
TEST_F(GoldenRequestTable, NewProtocol) {
    std::vector<Row> rows = commonRows();
    const std::vector<Row> own = {
        {"sendQxMdl off", [](DeviceManager& m) { m.sendQxMdl(false); }, {"Send_QxMdl(3)"}},
        {"queryRadioModuleType",
         [](DeviceManager& m) { taken(m.queryRadioModuleType()); },
         {"Send_Radio_Module_Type_Query()"}},
        {"queryRadioProtocol",
         [](DeviceManager& m) { taken(m.queryRadioProtocol()); },
         {"Send_Radio_Protocol(null)"}},
        {"disconnectNetLink",
         [](DeviceManager& m) { taken(m.disconnectNetLink()); },
         {"Send_NetLink_Connect(false)"}},
        {"queryBasePosDifference",
         [](DeviceManager& m) { taken(m.queryBasePosDifference()); },
         {"Send_Gnss_Base_Position_list(null)"}},
        {"setBasePosDifference before the list answer",
         [](DeviceManager& m) { m.setBasePosDifference(2.5); },
         {}},
        {"queryDataLinkMode",
         [](DeviceManager& m) { taken(m.queryDataLinkMode()); },
         {"Send_DataLink_Mode(null)"}},
        {"queryNetLinkStatus",
         [](DeviceManager& m) { taken(m.queryNetLinkStatus()); },
         {"Send_NetLink_Status_Query()"}},
        {"queryRadioBaudrates",
         [](DeviceManager& m) { taken(m.queryRadioBaudrates()); },
         {"Send_Radio_Air_Baud(null)"}},
        {"queryRadioChannelSpacing",
         [](DeviceManager& m) { taken(m.queryRadioChannelSpacing()); },
         {"Send_Radio_Stepper(null)"}},
        {"startStaticRecord",
         [](DeviceManager& m) { taken(m.startStaticRecord()); },
         {"Send_File_Record_Open(true, 1)", "Send_File_Record_Status_Query(1)"}},
        {"stopStaticRecord",
         [](DeviceManager& m) { taken(m.stopStaticRecord()); },
         {"Send_File_Record_Open(false, 1)", "Send_File_Record_Status_Query(1)"}},
        {"queryNmeaOutputConfigs",
         [](DeviceManager& m) { taken(m.queryNmeaOutputConfigs()); },
         {"Send_Gnss_Data_Configlist_Query(0)", "Send_Com_Baudrate(null, 1)"}},
        {"queryDeviceInfo",
         [](DeviceManager& m) { taken(m.queryDeviceInfo()); },
         {"Send_Battery()", "Send_System_Firmware_Info_Query()",
          "Send_System_Hardware_Info_Query()"}},
        {"queryFileRecordSettings",
         [](DeviceManager& m) { taken(m.queryFileRecordSettings()); },
         {"Send_File_Record_Status_Query(1)", "Send_File_Record_Auto_Open(null, 1)",
          "Send_File_Record_Param(null, 1)", "Send_Gnss_ElevMask(null)"}},
        {"queryRtkSettings",
         [](DeviceManager& m) { taken(m.queryRtkSettings()); },
         {"Send_Gnss_Data_Configlist_Query(5)", "Send_Gnss_Data_Configlist_Query(6)",
          "Send_Gnss_Data_Configlist_Query(1)", "Send_Gnss_Base_Position(null)",
          "Send_Gnss_Diff_Type(null)", "Send_Gnss_ElevMask(null)", "Send_Gnss_Pdop_Mask(null)",
          "Send_Com_Baudrate(null, 1)"}},
        {"queryModemSettings",
         [](DeviceManager& m) { taken(m.queryModemSettings()); },
         {"Send_Modem_Power_Status_Query()", "Send_Modem_Dial_Status_Query()",
          "Send_Modem_Dial_Param(null)", "Send_Modem_Auto_Power_On(null)",
          "Send_Modem_Auto_Dial(null)", "Send_Modem_Band_Mode(null)", "Send_Modem_Work_Mode(null)",
          "Send_Modem_CSD_Param(null)", "Send_Modem_CSD_Status_Query()"}},
        {"queryNetLinkSettings",
         [](DeviceManager& m) { taken(m.queryNetLinkSettings()); },
         {"Send_Modem_Dial_Status_Query()", "Send_NetLink_Server_Type(null)",
          "Send_NetLink_Address(null)", "Send_NetLink_Data_Source(null)",
          "Send_NetLink_Account(null)", "Send_NetLink_Auto_Open(null)"}},
        newRadioSettingsRow(),
        {"setFileRecordSettings",
         [](DeviceManager& m) {
             // Reads the stored parameter struct back as twelve 32-bit words. The frequency 5 is
             // in word 10 and the time 3600 in word 8, while the mask 15 goes out separately as
             // the elevation mask.
             taken(m.setFileRecordSettings(1, 3600, 5, 15, true));
             const QX_FILE_RECORD_CONFIG_STRUCT p = m.fileRecordParam();
             std::uint32_t words[12] = {};
             std::memcpy(words, &p, sizeof words);
             EXPECT_EQ(words[10], 5u);
             EXPECT_EQ(words[8], 3600u);
         },
         {"Send_File_Record_Auto_Open(&1, 1)", "Send_File_Record_Param(&{}, 1)",
          "Send_Gnss_ElevMask(&15)"}},
        {"queryRadioChannelList",
         [](DeviceManager& m) { taken(m.queryRadioChannelList(true, true)); },
         {"Send_Radio_Channel_List_Query()", "Send_Radio_Channel_List_All_Query()"}},
        {"queryRadioChannelTables",
         [](DeviceManager& m) { taken(m.queryRadioChannelTables()); },
         {"Send_Radio_Module_Type_Query()", "Send_Radio_Channel_List_Query()",
          "Send_Radio_Channel_List_All_Query()"}},
        {"queryBasePositionList",
         [](DeviceManager& m) { taken(m.queryBasePositionList()); },
         {"Send_Gnss_Base_Position_list(null)"}},
        {"base list edits before the list answer",
         [](DeviceManager& m) {
             // None of the three list edits sends anything before a list answer has arrived. In
             // the old table, removing and adding a position go out at once.
             m.clearBasePositionList();
             m.removeBasePosition(0);
             m.addBasePosition(30, 120, 5);
         },
         {}},
        {"startPositionOutput",
         [](DeviceManager& m) { taken(m.startPositionOutput()); },
         {"Send_Gnss_Data_Freq({}, 0)"}},
        {"stopPositionOutput",
         [](DeviceManager& m) { taken(m.stopPositionOutput()); },
         {"Send_Gnss_Data_Freq({}, 0)"}},
        {"sendRtkSettings",
         [](DeviceManager& m) {
             // 0x10F is 271, and the elevation mask sent is 15, its low byte; the next row's 10
             // passing through unchanged fits the same rule. From the diff list only the entry
             // marked true, 5, is sent, with diff type 6. Baud 4 goes out as &4.
             m.sendRtkSettings(3, static_cast<QX_GNSS_DIFF_TYPE_ENUM>(6), 4, 0x10F, 3, 1, 2, 3,
                               {{5, true}, {1, false}});
         },
         {"Send_Gnss_Data_Unlogall(1)", "Send_Gnss_IO_DiffData(5, 6)", "Send_Com_Baudrate(&4, 1)",
          "Send_Gnss_Base_Position(&{})", "Send_Gnss_ElevMask(&15)", "Send_Gnss_Pdop_Mask(&3)"}},
        {"sendRtkSettings without baud",
         [](DeviceManager& m) {
             // With no baud and an empty list, the unlog, diff data and baud calls are all left
             // out. Only the base position, the mask and the PDOP are written.
             m.sendRtkSettings(3, static_cast<QX_GNSS_DIFF_TYPE_ENUM>(6), std::nullopt, 10, 5, 1, 2,
                               3, {});
         },
         {"Send_Gnss_Base_Position(&{})", "Send_Gnss_ElevMask(&10)", "Send_Gnss_Pdop_Mask(&5)"}},
    };
    rows.insert(rows.end(), own.begin(), own.end());
    run(1, rows);
}

}  // namespace
}  // namespace varnok_test
