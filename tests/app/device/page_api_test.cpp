// The names the shell and the pages call on the device manager, the hub and the logic
// context, as they call them. Compiling is most of the test; the calls run on a fake session.
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "client.h"
#include "device_test_support.h"
#include "str2str_caster.h"

namespace varnok_test {
namespace {

using namespace Varnok;

// Adds nothing to DeviceFixture; each test below reaches the device manager through
// DeviceManager::instance() rather than a fixture member.
class PageApi : public DeviceFixture {};

TEST_F(PageApi, DeviceManagerNames) {
    DeviceManager* m = DeviceManager::instance();
    // Manufacturer and device type are set before connecting, the order the connection page uses
    // them in.
    m->setManufacturer(2);
    m->setDeviceType(1);
    m->setReceiverId(QStringLiteral("R1"));
    m->setConnectOptions(false, QList<int>{9600, 115200});
    SocketTarget target{};
    // The SocketTarget form of connectDevice is expected to succeed on the fake session, while the
    // SocketBlock form below, with the extra argument 5017, is expected to return false.
    EXPECT_TRUE(m->connectDevice(2, static_cast<unsigned char>(0), 9600, target));
    SocketBlock block{};
    EXPECT_FALSE(m->connectDevice(2, 0, 9600, block, 5017));

    int mask = 0;
    m->supportedPages(&mask);
    // Each struct is value-initialised with {} so the getters below write into zeroed,
    // caller-owned storage.
    QX_SYSTEM_FIRMWARE_VERSION_STRUCT fw{};
    QX_SYSTEM_HARDWARE_INFO_STRUCT hw{};
    QX_FILE_RECORD_CONFIG_STRUCT rec{};
    QX_WIFI_PARA_AP_STRUCT ap{};
    QX_MODEM_DIAL_PARA_STRUCT dial{};
    QX_MODEM_DIAL_STATUS_STRUCT dialStatus{};
    QX_MODEM_CSD_STATUS_STRUCT csd{};
    QX_MODEM_CSD_PARA_STRUCT csdParams{};
    POS_INFO pos{};
    m->firmwareInfo(fw);
    m->hardwareInfo(hw);
    m->fileRecordParam(rec);
    m->wifiParams(ap);
    m->dialParams(dial);
    m->modemDialStatus(dialStatus);
    m->csdStatus(csd);
    m->csdParams(csdParams);
    m->position(pos);
    // Gathering the 21 predicates into one array makes each name compile with a bool-convertible
    // result; only their count is checked.
    const bool flags[] = {m->hasBasePositionList(),
                          m->hasNmeaOutputQuery(),
                          m->hasRadioChannelTypes(),
                          m->hasSatelliteChannelControl(),
                          m->hasStaticStatusQuery(),
                          m->isCsdSupported(),
                          m->isDeviceTypeZero(),
                          m->isNewProtocolReceiver(),
                          m->isOldProtocolReceiver(),
                          m->isFirmwareBelow8(),
                          m->isFirmwareMinor14(),
                          m->isFirmwareMinor20(),
                          m->isRadioChannelV2(),
                          m->isSerialConnection(),
                          m->isStaticFileDownloadable(),
                          m->isStaticRecordingConfigurable(),
                          m->isWifiShareSupported(),
                          m->fileRecordAutoOpen(),
                          m->modemAutoPower(),
                          m->modemAutoDial(),
                          m->wifiAutoOpen()};
    // Of these fifteen getters only values[0] is checked: baudRate() reports 9600, the rate passed
    // to connectDevice.
    const int values[] = {m->baudRate(),         m->deviceType(),    m->workingStatus(),
                          m->fileRecordStatus(), m->wifiMode(),      m->wifiStatus(),
                          m->wifiShare(),        m->wifiAutoShare(), m->modemPowerStatus(),
                          m->modemBandMode(),    m->modemWorkMode(), m->elevMask(),
                          m->radioAutoPower(),   m->comBaudrate(),   m->batteryGrade()};
    // sizeof the array over sizeof one element gives 21 here; adding or removing a predicate above
    // must change this count.
    EXPECT_EQ(sizeof flags / sizeof flags[0], 21u);
    EXPECT_EQ(values[0], 9600);
    EXPECT_EQ(mask, 255);
    // Both pointers are expected to be non-null as soon as the connect has succeeded.
    const DEVICE_STR* info = m->deviceInfo();
    const bool* channels = m->satelliteChannelStatus();
    EXPECT_NE(info, nullptr);
    EXPECT_NE(channels, nullptr);
    m->setComBaudrate(115200);
    // Closes the port opened by the connectDevice call above and is expected to report success.
    EXPECT_TRUE(m->closePort());
}

// Calls each request sender and each answer getter the pages use, then checks the getters' values
// before the receiver has answered anything.
TEST_F(PageApi, RequestAndAnswerNames) {
    DeviceManager* m = DeviceManager::instance();
    m->setManufacturer(2);
    m->setDeviceType(1);
    // ASSERT stops the test here if connecting fails, so none of the requests below run on an
    // unconnected manager.
    ASSERT_TRUE(m->connectDevice(2, static_cast<unsigned char>(0), 9600, SocketTarget{}));

    taken(  // Requests.
        m->sendGprsEroinfo());
    taken(m->sendCloseReceiver());
    taken(m->sendGnssReset());
    taken(m->sendBattery());
    taken(m->sendRadioPower());
    taken(m->sendRadioSensitivity());
    taken(m->sendRadioCallsign());
    taken(m->sendRadioFec());
    taken(m->sendGprsInfo());
    taken(m->sendRadioAutoPowerQuery());
    taken(m->sendRadioFrequencyQuery());
    taken(m->sendWifiPowerStatusQuery());
    taken(m->sendModemPowerStatusQuery());
    taken(m->sendRadioPowerStatusQuery());
    taken(m->sendModemWorkModeQuery());
    taken(m->queryCsdStatus());
    taken(m->queryStaticPoint());
    taken(m->connectNetLink());
    taken(m->sendFileRecordStatusQuery());
    taken(m->setDevcInfoAutoBaseDist(100));
    taken(m->setGprsSvcInfo(SvcInfo{}));
    // Enum arguments are built by casting integers, so these calls depend only on the enum types
    // and not on particular enumerators.
    taken(m->setGprsModel(static_cast<Gprs_Modle>(1)));
    taken(m->setGprsIp(IP_ADRES{}, 2101, static_cast<Protocol_Net>(1)));
    taken(m->setGnssNmea(1, GNSS_FRQ_1));
    taken(m->send200Data(false));
    taken(m->setRadioMdl(static_cast<Rdo_Mdl>(1)));
    taken(m->sendWifiOpen(true));
    taken(m->sendModemPower(true));
    taken(m->sendModemDial(true));
    QX_IP_ADDRESS_STRUCT address{};
    taken(m->sendNetLinkAddress(&address));
    taken(m->setComDataMonitor(false));
    taken(m->deleteStaticFile(1));
    taken(m->setRadioChannelFreq(1, 438.0, static_cast<Channel_Space>(0)));
    taken(m->setRadioChannelType(1, static_cast<Rdo_Channel_Type>(0)));
    taken(m->setRadioChannel0Enabled(true));
    taken(m->sendRadioPowerOn(true));
    taken(m->sendModemWorkMode(1));
    QX_MODEM_CSD_PARA_STRUCT csd{};
    taken(m->sendCsdParams(&csd));
    // Called without taken(), unlike the requests around it, so any result it returns goes
    // unchecked.
    m->sendQxMdl(false);
    taken(m->setSatelliteChannelStatus(SatelliteChannelBytes{1, 0, 1}));
    taken(m->queryModemDialStatus());
    taken(m->queryStaticStatus());
    taken(m->queryRadioModuleType());
    taken(m->queryRadioProtocol());
    // The configuration the manager currently holds is read back and passed straight to startBase.
    const Base_Config base = m->baseConfig();
    taken(m->startBase(base));
    m->setConnectionParams(2, 0, 9600, SocketTarget{});
    taken(m->disconnectNetLink());
    taken(m->queryBasePosDifference());
    m->setBasePosDifference(1.0);
    taken(m->queryDataLinkMode());
    taken(m->queryNetLinkStatus());
    taken(m->queryRadioBaudrates());
    taken(m->queryRadioChannelSpacing());
    taken(m->startStaticRecord());
    taken(m->stopStaticRecord());
    taken(m->queryNmeaOutputConfigs());
    taken(m->queryDeviceInfo());
    taken(m->queryFileRecordSettings());
    taken(m->queryRtkSettings());
    taken(m->queryModemSettings());
    taken(m->queryNetLinkSettings());
    taken(m->queryRadioSettings());
    taken(m->setRtkSettings(0, 1, 1, 3, 10, GNSS_FRQ_1));
    taken(m->setFileRecordSettings(1, 60, 1, 10, true));
    Static_Point point{};
    // setStaticSettings has two forms, one taking a Static_Point pointer and one taking the
    // StaticPointSettings value read on the next line; both are called.
    taken(m->setStaticSettings(1, 60, 1, 10, &point));
    const StaticPointSettings settings = m->staticPointSettings();
    taken(m->setStaticSettings(1, 60, 1, 10, settings));
    taken(m->setGprsSettings(1, 4, WirelessInfo{}, 0, cors_info{}));
    taken(m->setRadioSettings(static_cast<Rdo_Mdl>(1), 438.0, static_cast<Radio_Power>(1),
                              static_cast<Radio_Baudrate>(1), static_cast<Rdo_Sensitv>(1),
                              static_cast<Channel_Space>(1), false, Radio_Callsign{}));
    QX_WIFI_PARA_AP_STRUCT ap{};
    taken(m->setWifiSettings(1, &ap, true, true, false, false));
    taken(m->queryWifiSettings());
    QX_MODEM_DIAL_PARA_STRUCT dial{};
    taken(m->setModemSettings(&dial, true, true, 1));
    const unsigned short serverType = 2;
    QX_CORS_DATA_SOURCE_STRUCT source{};
    QX_ACCOUNT_STRUCT account{};
    // The server type is passed by pointer, and address is the same struct already sent to
    // sendNetLinkAddress above.
    taken(m->setNetLinkSettings(&serverType, &address, &source, &account, true));
    QX_RADIO_CALLSIGN_STRUCT sign{};
    taken(m->setRadioLinkSettings(1, 438.0, true, 125, 9600, 10, false, 1, &sign));
    m->sendRtkSettings(3, static_cast<QX_GNSS_DIFF_TYPE_ENUM>(6), 4, 10, 3, 0.9, 2.0, 100.0,
                       std::map<int, bool>{{1, true}});
    // After the list is cleared, a removal at index -1 and one added position, the returned list
    // is still expected to be empty on the fake session.
    taken(m->queryBasePositionList());
    m->clearBasePositionList();
    m->removeBasePosition(-1);
    m->addBasePosition(30.0, 120.0, 10.0);
    std::vector<BasePosition> positions;
    m->basePositionList(positions);
    EXPECT_TRUE(m->basePositionList().empty());
    std::vector<_set_nmea> nmea = {{12, 3}};
    taken(m->setNmeaOutput(nmea, true, 1));
    taken(m->startPositionOutput());
    taken(m->stopPositionOutput());
    NMEAConfigList configs;
    m->nmeaOutputConfigs(configs);
    taken(m->queryRadioChannelList(true, true));
    std::vector<int> types;
    std::vector<double> freqs;
    m->channelTypes(types);
    m->channelFreqs(freqs);

    // Static data files (the manager's side; no page lists them yet).
    m->queryStaticFileDir();
    // openStaticFileDownload with a null second argument is expected to fail, so the write and
    // close calls below run while no file is open and the length stays 0.
    std::vector<StaticFileRecord> files;
    m->staticFileList(files);
    EXPECT_TRUE(m->staticFileList().empty());
    EXPECT_FALSE(m->openStaticFileDownload(1u, nullptr, "2020-09-15"));
    EXPECT_FALSE(m->staticFileState().isOpen());
    m->writeStaticFile("x", 1);
    m->closeStaticFile();
    EXPECT_TRUE(m->staticAntennaType().isEmpty());
    EXPECT_EQ(m->staticFileLength(), 0);

    // Option lists and code tables.
    QStringList names;
    // The same two lists are passed to every call below; only their sizes after serverModeNames
    // are compared, and they must match.
    QList<int> codes;
    m->outputRateNames(names, codes);
    m->nmeaSentenceNames(names, codes);
    m->rtkRateNames(names, codes);
    m->diffFormatNames(names, codes);
    m->staticRateNames(names, codes);
    m->serverModeNames(names, codes);
    EXPECT_EQ(names.size(), codes.size());
    int first = 0, second = 0;
    // splitMode's two outputs are not checked; these static helpers need no connection, and each
    // one below is checked at a single input.
    DeviceManager::splitMode(3, first, second);
    EXPECT_EQ(DeviceManager::indexToCode(0), 1);
    EXPECT_EQ(DeviceManager::indexToLetter(1), 'B');
    EXPECT_EQ(DeviceManager::sentenceDataTypeCode(12), 0x408);
    EXPECT_EQ(DeviceManager::mapTypeCode(255), 2);
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, doy = 0;
    double secs = 0;
    // GPS week 1024 at second 0 goes through both converters; the first writes through pointers,
    // the second through references, and neither result is checked.
    DeviceManager::gpsTimeToDate(1024, 0, &year, &month, &day, &hours, &minutes, &secs);
    DeviceManager::gpsTimeToDayOfYear(1024, 0, year, doy, hours, minutes, secs);

    // Getters, with the defaults before any answer.
    EXPECT_EQ(m->fileRecordStatus(), 2);
    EXPECT_EQ(m->diffType(), 1);
    EXPECT_EQ(m->wifiMode(), 1);
    EXPECT_EQ(m->wifiStatus(), 3);
    EXPECT_EQ(m->radioType(), 1);
    // comBaudrate() reports 3 here while baudRate() reported 9600 in the first test, so the two
    // getters do not hold the same kind of value.
    EXPECT_EQ(m->comBaudrate(), 3);
    double lower = 0, upper = 0, step = 0;
    // radioFreqRange has an out-parameter form and a struct-returning form; the step from each
    // must agree.
    m->radioFreqRange(lower, upper, step);
    const RadioFreqRange range = m->radioFreqRange();
    EXPECT_EQ(range.stepMHz, step);
    WirelessInfo wireless{};
    cors_info cors{};
    Radio_Info radio{};
    QX_GNSS_BASE_SET_STRUCT baseSet{};
    QX_NETLINK_STATUS_STRUCT link{};
    QX_DATA_CONFIG_LIST io{};
    m->wirelessInfo(wireless);
    m->corsInfo(cors);
    m->radioInfo(radio);
    m->basePos(baseSet);
    m->netLinkStatus(link);
    m->serverAddress(address);
    m->serverDataSource(source);
    m->serverAccount(account);
    m->ioConfigs(io);
    EXPECT_FALSE(m->ioConfigs(5, io));  // no list of IO 5 since the connect
    m->radioCallsignV2(sign);
    m->radioCallsignRecord(sign);
    int mode = 0;
    double mhz = 0;
    m->radioModelAndFrequency(mode, mhz);
    // Only gprsVersion() is checked in this array, and it is expected to be 0.0 before any answer.
    const double values[] = {m->gprsVersion(), m->radioFrequency(), m->basePosDifference()};
    const int ints[] = {
        m->loginMode(),         m->wirelessStatus(), m->wirelessError(),    m->manufacturer(),
        m->radioProtocol(),     m->radioPower(),     m->radioBaudrate(),    m->radioSensitivity(),
        m->radioChannelSpace(), m->radioFec(),       m->radioPowerStatus(), m->serverType(),
        m->dataLinkMode(),      m->pdopMask(),       m->staticStatus(),     m->wifiAutoPower()};
    EXPECT_EQ(values[0], 0.0);
    // ints[3] is manufacturer(), which must still be the 2 set before connecting.
    EXPECT_EQ(ints[3], 2);
    EXPECT_NE(m->radioCallsign(), nullptr);
    EXPECT_NE(m->staticPointInfo(), nullptr);
    EXPECT_TRUE(m->receiverIdText().isEmpty());
    EXPECT_TRUE(m->closePort());
}

// Checks the observer hub's string-based connect and disconnect helpers and LogicContext's static
// helpers, each at one input.
TEST_F(PageApi, HubAndHelperNames) {
    QLineEdit edit;
    DeviceObserver* o = DeviceObserver::instance();
    // SIGNAL and SLOT name the signal and slot as strings, so a wrong name shows only as a false
    // return at run time, which this expectation catches.
    EXPECT_TRUE(connectQueued(o, &edit, SIGNAL(deviceClosed()), SLOT(clear())));
    // Removes the connection just made, so the edit is no longer cleared when the device closes.
    EXPECT_TRUE(disconnectSignal(o, SIGNAL(deviceClosed()), &edit));

    LogicContext* c = LogicContext::instance();
    c->connectWorkingStatus();
    edit.setValidator(LogicContext::validator(3, -1, -1, &edit));
    EXPECT_TRUE(LogicContext::isValidIpAddress(QStringLiteral("10.1.1.1")));
    LogicContext::setWidgetBrush(1, &edit);
    int d = 0, mi = 0;
    double s = 0;
    // The angle goes to degrees, minutes and seconds and back to degrees before formatting; only a
    // non-empty result is checked.
    LogicContext::radianToDms(0.1, d, mi, s);
    EXPECT_FALSE(LogicContext::formatDms(LogicContext::dmsToDegrees(d, mi, s), 1).isEmpty());
    EXPECT_FALSE(LogicContext::authorityPath().empty());
    EXPECT_FALSE(LogicContext::rtkSettingsPath().empty());
    EXPECT_FALSE(LogicContext::staticStationsPath().empty());
    EXPECT_EQ(LogicContext::translate(9), "2w");
}

TEST_F(PageApi, SourceTableNames) {
    DeviceManager* m = DeviceManager::instance();
    // Right after the query, before any answer, neither the header flag nor the end flag is set.
    m->querySourceTable();
    EXPECT_FALSE(m->hasSourceTableHeader());
    EXPECT_FALSE(m->hasSourceTableEnd());
    QList<QString> names = m->sourceTableRecords();
    QString piece = QStringLiteral("SOURCETABLE 200 OK\r\nSTR;MP;x\r\nENDSOURCETABLE");
    // From a header line, one STR record and the end marker, the only name expected is MP, the
    // field after "STR;".
    m->parseSourceTable(piece, names);
    EXPECT_EQ(names, QList<QString>{QStringLiteral("MP")});

    QLineEdit page;
    Client* client = new Client(&page);
    // Both panels join the signal by name, with a non-const reference.
    EXPECT_TRUE(QObject::connect(client, SIGNAL(message(QString&)), &page, SLOT(clear())));
    client->write(sourceTableRequest());
    client->disconnectFromServer();
    bool failed = false;
    // The handler is connected before connectToServer, so a failure reported during that call is
    // still seen.
    QObject::connect(client, &Client::connectFailed, [&failed] { failed = true; });
    client->connectToServer(QStringLiteral("127.0.0.1"), freeLoopbackPort(), 1000);
    // qWaitFor runs the event loop for up to 5000 ms until the lambda sees the failure; failed is
    // captured by reference and outlives the wait.
    EXPECT_TRUE(QTest::qWaitFor([&failed] { return failed; }, 5000));
}

TEST_F(PageApi, RadioChannelHelperNames) {
    std::vector<double> single, high, middle, low;
    LogicContext::defaultChannelTables(single, high, middle, low);
    // 456.06 lies 0.01 above 456.05, which is 0.8 of a 0.0125 step, so it falls off the grid.
    EXPECT_TRUE(LogicContext::isOffGrid(456.06, 456.05, 0.0125));
    // 0.8 of a step rounds to one step, giving 456.05 + 0.0125 = 456.0625, which lies inside the
    // 456.05 to 462.55 range.
    EXPECT_DOUBLE_EQ(LogicContext::snapToGrid(456.06, 456.05, 462.55, 0.0125), 456.0625);
    EXPECT_TRUE(LogicContext::radioCanTransmit());
    EXPECT_FALSE(LogicContext::radioHasChannelSpacing());
    EXPECT_EQ(LogicContext::bandOfGroup(LogicContext::radioTypeGroup(5)), 3);
    EXPECT_EQ(LogicContext::typeBandOfFrequency(410.0, 470.0, 440.0, 7), 2);
    EXPECT_EQ(LogicContext::channelSpaceCode(), 0);
    // Called with true and then false; nothing is checked beyond the calls completing.
    LogicContext::instance()->connectRadioSignals(LogicContext::instance(), true);
    LogicContext::instance()->connectRadioSignals(LogicContext::instance(), false);
}

}  // namespace
}  // namespace varnok_test
