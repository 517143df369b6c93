// The program's own stack (device manager, landed session, ports) against varnok-simreceiver
// running as a child process over loopback TCP and a pseudo-terminal.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BVComm/Logger.h"
#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "device_test_support.h"
#include "radio_config.h"
#include "record_view.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace varnok_test {
namespace {

using Varnok::SocketTarget;
using Strings = std::vector<std::string>;

constexpr int kWaitMs = 15000;
constexpr int kSimCom = 41;

class SimulatedReceiver : public DeviceFixture {
protected:
    // The log directory is set into the temporary folder before the fixture's setup, so every test
    // here logs into a folder removed with it.
    void SetUp() override {
        ASSERT_TRUE(logs_.isValid());
        Brevan2011::BVComm::SetLogDirectory(logs_.path().toStdString());
        DeviceFixture::SetUp();
        dm->setSessionFactory({});  // the landed session
    }
    void TearDown() override {
        DeviceFixture::TearDown();
        // Cleared after teardown so COM 41 does not keep leading to a stopped simulator's
        // pseudo-terminal.
        Brevan2011::BVComm::ClearComPortPath(kSimCom, false);
    }

    void startSim(const Strings& settings) {
        std::string error;
        ASSERT_TRUE(sim.start(settings, &error)) << error;
    }
    SocketTarget loopback() const {
        SocketTarget t{};
        t.address[0] = 127;
        t.address[3] = 1;
        t.port = sim.tcpPort();
        return t;
    }
    // Polls the manager's status rather than the hub, so a status already reached before the call
    // also counts.
    bool waitForStatus(int status) {
        return QTest::qWaitFor([&] { return dm->workingStatus() == status; }, kWaitMs);
    }
    // True once any connectionFailed event is on the hub, which is why the rows that reuse the hub
    // clear it first.
    bool waitForFailure() {
        return QTest::qWaitFor([&] { return !hub->named("connectionFailed").empty(); }, kWaitMs);
    }

    QTemporaryDir logs_;
    varnok_sim::SimProcess sim;
};

TEST_F(SimulatedReceiver, NewProtocolOverTcpConnectsAfterTheFirstQueriesInOrder) {
    startSim({"protocol=new", "serial=SN4711", "firmware=1.2.3", "hardware_kind=2"});
    dm->setDeviceType(1);
    // Kind 2 is the Wi-Fi (TCP) link, as the log test's rows name it.
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    ASSERT_TRUE(waitForStatus(4));
    // Waiting for the fifth request, not only status 4, makes sure all five names are recorded
    // before they are compared.
    ASSERT_TRUE(sim.waitForRequest("Send_WIFI_Share", kWaitMs));
    Strings first = sim.requestNames();
    // Only the first five names are compared; later requests are cut off, and a shorter list stays
    // as it is, so the comparison then fails.
    first.resize(std::min<std::size_t>(first.size(), 5));
    EXPECT_EQ(first, (Strings{"Send_System_Hardware_Info_Query", "Send_System_Firmware_Info_Query",
                              "Send_Radio_Module_Type_Query", "Send_Gnss_Base_Position_list",
                              "Send_WIFI_Share"}));
    // With the new protocol and device type 1 the status goes 1, 2, 4, without the 3 that device
    // type 5 passes through below.
    EXPECT_EQ(hub->named("workingStatus"),
              (Strings{"workingStatus(1)", "workingStatus(2)", "workingStatus(4)"}));
    EXPECT_EQ(Varnok::SystemRecord::hardwareSerial(dm->hardwareInfo()), "SN4711");
    // The Wi-Fi share answer may arrive after status 4, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm->isWifiShareCapable(); }, kWaitMs));
    EXPECT_TRUE(dm->closePort());
    EXPECT_EQ(dm->workingStatus(), 0);
}

TEST_F(SimulatedReceiver, AutoBaudOnThePtyFindsTheOnlyRateTheReceiverAnswers) {
    // The receiver answers only at 115200 b/s, so the 9600 and 38400 b/s tries go unanswered
    // before the manager reaches it.
    startSim({"protocol=new", "baud=115200"});
    Brevan2011::BVComm::SetComPortPath(kSimCom, sim.ptyPath());
    // A shorter connect timeout ends each unanswered try sooner.
    dm->setConnectTimeoutMs(3000);
    dm->setDeviceType(1);
    dm->setConnectOptions(true, {9600, 38400, 115200});
    ASSERT_TRUE(dm->connectDevice(0, kSimCom, 9600, SocketTarget{}));
    ASSERT_TRUE(waitForStatus(4));
    EXPECT_EQ(dm->baudRate(), 115200);
    // Rates that go unanswered along the way raise no connectionFailed as long as a later rate
    // answers.
    EXPECT_TRUE(hub->named("connectionFailed").empty());
    EXPECT_TRUE(dm->isSerialConnection());
}

// Over a serial link the connection's own set (the serial port direction, sent as the link
// opens) is answered, so the receiver is known to answer sets before the page's first Set: a
// Set it then leaves unanswered is not confirmed. Over TCP nothing went out before.
TEST_F(SimulatedReceiver, TheSerialLinksOwnSetShowsTheReceiverAnswersSets) {
    for (const bool serial : {true, false}) {
        // Each round starts its own receiver, in which silent_from leaves the elevation-mask set
        // and what follows it unanswered and late holds back the Send_QxMdl answer; the round
        // stops it at the end so the next starts fresh.
        SCOPED_TRACE(serial ? "pty" : "TCP");
        // The direction's status comes after the session has cleared what came during its
        // pause, as a receiver seen doing it answers it (one to three seconds on).
        startSim({"protocol=new", "baud=115200", "silent_from=Send_Gnss_ElevMask",
                  "direction_status=1", "late=Send_QxMdl:1500"});
        dm->setDeviceType(1);
        if (serial) {
            Brevan2011::BVComm::SetComPortPath(kSimCom, sim.ptyPath());
            ASSERT_TRUE(dm->connectDevice(0, kSimCom, 115200, SocketTarget{}));
        } else {
            ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
        }
        ASSERT_TRUE(waitForStatus(4));
        if (serial) {
            // On the pty the direction set sent as the link opens is answered, so answersSets
            // turns true once that status lands, which may be after status 4.
            ASSERT_TRUE(QTest::qWaitFor([&] { return dm->answersSets(); }, kWaitMs))
                << "the serial port direction's status did not count";
        } else {
            // Over TCP no set has been answered yet, so it stays false.
            EXPECT_FALSE(dm->answersSets());
        }
        const unsigned char mask = 12;
        // The elevation-mask set goes straight through the session; the receiver reads it but,
        // silent from that request on, sends no status for it.
        taken(Varnok::DeviceManagerTestAccess::request(
            *dm, [&](Varnok::ReceiverSession* s) { s->Send_Gnss_ElevMask(&mask); }));
        ASSERT_TRUE(sim.waitForRequest("Send_Gnss_ElevMask", kWaitMs));
        // With no status the set's outcome stays incomplete on both links.
        EXPECT_FALSE(dm->setOutcome(dm->lastSetTicket()).complete());
        EXPECT_TRUE(dm->closePort());
        sim.stop();
    }
}

// The texts of the program's log lines ("<date> <time> <offset> <text> [1]"), in order.
Strings logTexts(const QString& file) {
    QFile f(file);
    Strings out;
    // A log that cannot be opened yields an empty list, which then fails the row comparison.
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine()) {
        line = line.trimmed();
        // Only lines ending in " [1]" and longer than 30 characters count: mid(26, size - 30)
        // drops the 26-character date, time and offset prefix and the 4-character tail, so a
        // 40-character line gives its 10-character text.
        if (line.endsWith(" [1]") && line.size() > 30) {
            out.push_back(line.mid(26, line.size() - 30).toStdString());
        }
    }
    return out;
}

// A loopback port with nothing listening on it.
unsigned closedLoopbackPort() {
    // Binding to port 0 lets the system pick a free loopback port; closing the socket right after
    // leaves nothing listening there, so a connect to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // sin_port holds the chosen port only after getsockname has filled the address back in.
    return ntohs(a.sin_port);
}

// Each way an attempt ends leaves in the log where it went, with which device type and rates,
// and how it ended with its cause.
TEST_F(SimulatedReceiver, EachAttemptLeavesItsTargetOutcomeAndCauseInTheLog) {
    using Brevan2011::BVCore::Logger;
    const QString log = logs_.filePath(QStringLiteral("log.txt"));
    // A path inside the temporary folder that never exists, giving the ENOENT rows.
    const std::string missing = logs_.filePath(QStringLiteral("no-such-tty")).toStdString();
    startSim({"protocol=new", "baud=115200"});
    const std::string tcp = "127.0.0.1:" + std::to_string(sim.tcpPort());
    const unsigned refused = closedLoopbackPort();
    const std::string pty = sim.ptyPath();
    struct Row {
        const char* what;
        int deviceType;
        // By the rows' log texts: 0 is a serial port, 102 a server (TCP) and 2 Wi-Fi (TCP).
        int kind;
        std::string comPath;  // where kSimCom leads, for serial rows
        // The port for the TCP rows; serial rows leave it at 0.
        unsigned tcpPort;
        QList<int> autoBauds;  // empty: no Auto
        Strings expected;
    };
    // Each row's expected lines are the whole log of its attempt, in order, from the first
    // connecting line to how it ended.
    const Row rows[] = {
        {"a COM number whose device is gone",
         1,
         0,
         missing,
         0,
         {},
         {"Connecting: serial port COM41 (" + missing + "), device type Pocket GNSS, 9600 b/s",
          "Could not open serial port COM41 (" + missing + "): No such file or directory (ENOENT)",
          "Connection failed: serial port COM41 (" + missing +
              ") did not open: No such file or directory (ENOENT)"}},
        {"a missing device node under Auto: one attempt, not one per rate",
         0,
         0,
         missing,
         0,
         {9600, 19200, 38400, 57600, 115200},
         {"Connecting: serial port COM41 (" + missing +
              "), device type Survey RTK, 9600 b/s (Auto: 9600, 19200, 38400, 57600, 115200)",
          "Could not open serial port COM41 (" + missing + "): No such file or directory (ENOENT)",
          "Connection failed: serial port COM41 (" + missing +
              ") did not open: No such file or directory (ENOENT)"}},
        {"a server that refuses",
         0,
         102,
         "",
         refused,
         {},
         {"Connecting: server (TCP) 127.0.0.1:" + std::to_string(refused) +
              ", device type Survey RTK",
          "Could not open server (TCP) 127.0.0.1:" + std::to_string(refused) +
              ": Connection refused (ECONNREFUSED)",
          "Connection failed: server (TCP) 127.0.0.1:" + std::to_string(refused) +
              " did not open: Connection refused (ECONNREFUSED)"}},
        {"a receiver that answers at none of the rates tried",
         1,
         0,
         pty,
         0,
         {9600, 38400},
         {"Connecting: serial port COM41 (" + pty +
              "), device type Pocket GNSS, 9600 b/s (Auto: 9600, 38400)",
          "No answer at 9600 b/s; trying 38400 b/s",
          "Connection failed: no answer from the receiver at 9600, 38400 b/s"}},
        {"a receiver that answers",
         1,
         2,
         "",
         sim.tcpPort(),
         {},
         {"Connecting: Wi-Fi (TCP) " + tcp + ", device type Pocket GNSS", "Connected",
          "Port closed"}},
    };
    // Short enough that the pty row's two unanswered rates fail quickly.
    dm->setConnectTimeoutMs(300);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The log file, the log directory and logger 1 are reset for each row, so the file holds
        // that row's lines only.
        QFile::remove(log);
        Brevan2011::BVCore::setLogDirectory(logs_.path().toStdString());
        Logger::remove(1);
        Brevan2011::BVComm::SetComPortPath(kSimCom, r.comPath);
        dm->setDeviceType(r.deviceType);
        // An empty rate list turns Auto off, so only the second row and the pty row list more than
        // one rate.
        dm->setConnectOptions(!r.autoBauds.isEmpty(), r.autoBauds);
        SocketTarget target = loopback();
        target.port = r.tcpPort;
        // Cleared so the failure wait sees this row's connectionFailed and not one left by an
        // earlier row.
        hub->clear();
        const bool started = dm->connectDevice(r.kind, kSimCom, 9600, target);
        // Only the Wi-Fi row is expected to connect; closing it logs its "Port closed" line.
        if (r.kind == 2) {
            ASSERT_TRUE(started);
            ASSERT_TRUE(waitForStatus(4));
            EXPECT_TRUE(dm->closePort());
        } else if (started) {
            ASSERT_TRUE(waitForFailure()) << "the attempt ends";
        }
        EXPECT_EQ(logTexts(log), r.expected);
    }
    Logger::remove(1);
}

TEST_F(SimulatedReceiver, OldProtocolDeviceTypeTwoConnectsOnTheDeviceInformation) {
    startSim({"protocol=old", "firmware=8.20"});
    dm->setDeviceType(2);
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    // Under the old protocol device type 2 asks for the device information, which is where the
    // board type read below comes from.
    ASSERT_TRUE(sim.waitForRequest("Send_DeviceInfo", kWaitMs));
    ASSERT_TRUE(waitForStatus(4));
    EXPECT_EQ(hub->named("workingStatus"),
              (Strings{"workingStatus(1)", "workingStatus(2)", "workingStatus(4)"}));
    EXPECT_EQ(dm->boardType(), 2);
    EXPECT_TRUE(dm->closePort());
}

TEST_F(SimulatedReceiver, OldProtocolTypeFiveGoesThroughTheGprsVersion) {
    startSim({"protocol=old", "firmware=8.20", "gprs_version=3.60"});
    dm->setDeviceType(5);
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    ASSERT_TRUE(waitForStatus(4));
    // Device type 5 passes through status 3 on its way to 4.
    EXPECT_EQ(hub->named("workingStatus"), (Strings{"workingStatus(1)", "workingStatus(2)",
                                                    "workingStatus(3)", "workingStatus(4)"}));
    EXPECT_TRUE(sim.waitForRequest("Send_Gprs_Version", kWaitMs));
    // "gprs_version=3.60" reads back as 3.6, and the version is announced only once.
    EXPECT_DOUBLE_EQ(dm->gprsVersion(), 3.6);
    EXPECT_EQ(hub->named("gprsVersion").size(), 1u);
    EXPECT_TRUE(dm->closePort());
}

TEST_F(SimulatedReceiver, NewProtocolRadioAnswersLandInTheRadioStore) {
    startSim({"protocol=new", "radio_module=4", "radio_frequency=438.125", "radio_power=20",
              "radio_stepper=250", "radio_air_baud=19200", "radio_protocol=5"});
    dm->setDeviceType(1);
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    ASSERT_TRUE(waitForStatus(4));
    // The radio type arrives after connecting without being asked for; the other radio settings
    // come only after queryRadioSettings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->named("radioType").empty(); }, kWaitMs));
    EXPECT_EQ(hub->named("radioType"), Strings{"radioType(4)"});
    taken(dm->queryRadioSettings());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !hub->named("radioFreq").empty() && !hub->named("radioProtocol").empty() &&
                   !hub->named("radioPower").empty() && !hub->named("radioFreqStep").empty() &&
                   !hub->named("radioBaudrate").empty();
        },
        kWaitMs));
    // A snapshot of every hub event, so the positions of the radio type and the first frequency
    // event can be compared.
    const Strings events = hub->events();
    const auto at = [&events](const std::string& e) {
        // An event that is not found yields events.size(), so a missing radioType would sort after
        // radioFreq and fail the check.
        return std::find(events.begin(), events.end(), e) - events.begin();
    };
    EXPECT_LT(at("radioType(4)"), at("radioFreq()"));
    // The answers land in the RadioConfig singleton, matching the receiver's settings: 4, 438.125,
    // 20, 250, 19200 and 5.
    const RadioConfig& radio = RadioConfig::instance();
    EXPECT_EQ(radio.radioType(), 4);
    EXPECT_EQ(radio.frequency(), 438.125);
    EXPECT_EQ(radio.power(), 20);
    EXPECT_EQ(radio.stepper(), 250);
    EXPECT_EQ(radio.baud(), 19200);
    EXPECT_EQ(radio.protocol(), 5);
    EXPECT_TRUE(sim.waitForRequest("Send_Radio_Channel_List_All_Query", kWaitMs));
    EXPECT_TRUE(dm->closePort());
}

TEST_F(SimulatedReceiver, NewProtocolPositionOutputIsOneRateItemWithoutAPort) {
    startSim({"protocol=new"});
    dm->setDeviceType(1);
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    ASSERT_TRUE(waitForStatus(4));
    // The details of the requests that carry the position's data type, in order.
    const auto positionRequests = [this] {
        Strings out;
        for (const std::string& d : sim.requestDetails()) {
            // Requests are matched by the position data type 0x0410 appearing in their detail
            // text.
            if (d.find("0x0410") != std::string::npos) {
                out.push_back(d);
            }
        }
        return out;
    };
    taken(dm->startPositionOutput());
    // Waiting for the count after each call keeps start and stop apart: one request after the
    // start, a second after the stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return positionRequests().size() == 1; }, kWaitMs));
    taken(dm->stopPositionOutput());
    ASSERT_TRUE(QTest::qWaitFor([&] { return positionRequests().size() == 2; }, kWaitMs));
    // Rate code 9 on, 1 off; no port item (0x0404) goes with it.
    EXPECT_EQ(positionRequests(), (Strings{"set 0x0410=0009", "set 0x0410=0001"}));
    EXPECT_TRUE(dm->closePort());
}

// Every set a request sends waits for its status with nothing written for it; a set whose
// operation built no command (a record item cannot carry a rate) never reached the wire, so no
// status is waited for it.
TEST_F(SimulatedReceiver, EverySetSentWaitsForItsStatusAndNothingElse) {
    startSim({"protocol=new"});
    dm->setDeviceType(1);
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    ASSERT_TRUE(waitForStatus(4));
    using Access = Varnok::DeviceManagerTestAccess;
    // -2 is neither 0 nor a positive count, so a Last_Built that was never read fails both checks.
    int builtForRecord = -2;
    int builtForRate = -2;
    const Varnok::RequestResult result = Access::request(*dm, [&](Varnok::ReceiverSession* s) {
        // 0x0452 is a record item, which cannot carry a rate, so no command is built for it and
        // Last_Built reads 0.
        s->Send_Gnss_Data_Freq(std::vector<DataFreq>{{0x0452, 1}},
                               static_cast<QX_GNSS_IO_ID_ENUM>(1));
        builtForRecord = s->Last_Built();
        // 0x0410 with rate code 9 builds a command, so Last_Built reads more than 0.
        s->Send_Gnss_Data_Freq(std::vector<DataFreq>{{0x0410, 9}},
                               static_cast<QX_GNSS_IO_ID_ENUM>(1));
        builtForRate = s->Last_Built();
        s->Send_Gnss_ElevMask(nullptr);  // a query waits for no status
    });
    EXPECT_EQ(result, Varnok::RequestResult::Accepted);
    EXPECT_EQ(builtForRecord, 0);
    EXPECT_GT(builtForRate, 0);
    // The ticket covers the sets that went out; the unbuilt record set and the query add nothing
    // to it, so only one is counted as sent.
    const unsigned ticket = dm->lastSetTicket();
    ASSERT_NE(ticket, 0u) << "the rate set does not wait for its status";
    EXPECT_EQ(dm->setOutcome(ticket).sent, 1u) << "only the rate set went out";
    dm->claimSet(ticket);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm->setOutcome(ticket).complete(); }, kWaitMs))
        << "the receiver's status was not credited to the rate set";
    EXPECT_TRUE(dm->setOutcome(ticket).refused.empty());
    EXPECT_TRUE(dm->closePort());
}

TEST_F(SimulatedReceiver, OldProtocolStaticFilesAreListedAndDownloaded) {
    // Two files: 2020-09-15 05:26:24 (1 h 30 min) and 16 s later; 130 bytes each, so a
    // download comes in pieces of 55, 55 and 20.
    startSim({"protocol=old", "firmware=8.21", "serial=000123",
              "static_files=1284182784:36872:90,1284182800:70:5", "static_file_size=130",
              "static_status=1", "static_antenna=ANT-7"});
    dm->setDeviceType(2);
    // The receiver id reappears in the downloaded file's header as "ReceiverID:0001".
    dm->setReceiverId(QStringLiteral("0001"));
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
    ASSERT_TRUE(waitForStatus(4));

    dm->queryStaticFileDir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->named("staticFileDir").empty(); }, kWaitMs));
    const std::vector<Varnok::StaticFileRecord> files = dm->staticFileList();
    ASSERT_EQ(files.size(), 2u);
    // The first file's name begins with the receiver id 0001; its 90-minute length reads back as 1
    // h 30 min.
    EXPECT_EQ(files[0].name, "0001259F");
    EXPECT_EQ(files[0].size, 36872);
    EXPECT_EQ(files[0].secondTime.hour, 1);
    EXPECT_EQ(files[0].secondTime.minute, 30);
    EXPECT_EQ(files[1].gpsTime, 1284182800u);
    EXPECT_EQ(files[1].size, 70);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("0001259F.dat"));
    const std::uint32_t file = 7;
    // File 7 is asked for; the simulated data bytes follow from it, byte i being (i + 7) % 251.
    ASSERT_TRUE(dm->openStaticFileDownload(file, path.toUtf8().constData(), "2020-09-15"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->named("staticFileData").empty(); }, kWaitMs));
    EXPECT_EQ(hub->named("staticFileLength"),
              (Strings{"staticFileLength(55)", "staticFileLength(55)", "staticFileLength(20)"}));
    // The file starts with a text header carrying the receiver id and the date passed in,
    // zero-padded to 160 bytes, then the 130 data bytes.
    QByteArray expected(
        "VELTANAV COLLECTED DATA FILE\r\nver 54.0\r\nReceiverID:0001\r\n"
        "Date:2020-09-15\r\nModel:1905\r\nAntHigh:0.000\r\n");
    expected.resize(160, '\0');
    for (int i = 0; i < 130; ++i) {
        // For 130 bytes this runs from 7 to 136, so the modulus never wraps here.
        expected.append(static_cast<char>((i + file) % 251));
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);

    // A file of whole pieces ends with an empty one.
    std::string error;
    // 110 bytes make two whole pieces of 55, so the download ends with a piece of length 0.
    ASSERT_TRUE(sim.configure("static_file_size=110", &error)) << error;
    hub->clear();
    const QString second = dir.filePath(QStringLiteral("second.dat"));
    ASSERT_TRUE(dm->openStaticFileDownload(file, second.toUtf8().constData(), "2020-09-15"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->named("staticFileData").empty(); }, kWaitMs));
    EXPECT_EQ(hub->named("staticFileLength"),
              (Strings{"staticFileLength(55)", "staticFileLength(55)", "staticFileLength(0)"}));
    // The 160 header bytes plus the 110 data bytes: 270.
    EXPECT_EQ(QFileInfo(second).size(), 160 + 110);

    // The recording status and the antenna type.
    ASSERT_TRUE(dm->hasStaticStatusQuery());
    taken(dm->queryStaticStatus());
    taken(dm->queryStaticPoint());
    // staticStatus turns true from the receiver's "static_status=1" once the status answer
    // arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm->staticStatus(); }, kWaitMs));
    // The status query raises fileRecordStatus exactly once.
    EXPECT_EQ(hub->named("fileRecordStatus").size(), 1u);
    // The antenna type comes from the point query, matching the receiver's "static_antenna=ANT-7".
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm->staticAntennaType() == QStringLiteral("ANT-7"); },
                                kWaitMs));
    EXPECT_TRUE(dm->closePort());
}

TEST_F(SimulatedReceiver, BadLinksUnderAutoBaudFailOnceAndLeaveTheManagerIdle) {
    // Two bad links: one answering with garbage and one that closes ("close_after=10").
    for (const char* mode : {"mode=garbage", "close_after=10"}) {
        SCOPED_TRACE(mode);
        // TearDown then SetUp gives each mode a fresh manager and hub, so the single-failure count
        // is not mixed with the previous mode's events.
        TearDown();
        SetUp();
        // The previous mode's receiver is stopped before one with the new mode is started.
        sim.stop();
        startSim({"protocol=new", mode});
        dm->setConnectTimeoutMs(400);
        dm->setDeviceType(1);
        // Two rates under Auto, yet only one connectionFailed is expected for the whole attempt.
        dm->setConnectOptions(true, {9600, 115200});
        ASSERT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
        ASSERT_TRUE(waitForFailure());
        EXPECT_EQ(hub->named("connectionFailed").size(), 1u);
        EXPECT_EQ(dm->workingStatus(), 0);
        // The first request of the connect sequence did reach the receiver, so the failure came
        // from the link itself.
        EXPECT_TRUE(sim.waitForRequest("Send_System_Hardware_Info_Query", kWaitMs));
        // A later connect is accepted.
        dm->setConnectOptions(false, {});
        // The manager went back to idle after the failure, so a new connect is accepted.
        EXPECT_TRUE(dm->connectDevice(2, 0, 9600, loopback()));
        EXPECT_TRUE(dm->closePort());
    }
}

}  // namespace
}  // namespace varnok_test
