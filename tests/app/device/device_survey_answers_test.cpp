// Category 8 on the recording fake: the static file directory and download, and the other
// old-protocol survey answers in their order.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "device_test_support.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManagerTestAccess;
using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// One directory entry (2020-09-15 05:26:24, 36872 bytes, 1 h 30 min) and the two bytes after it.
const Bytes kEntry = {'*',  0x4C, 0x8B, 0x13, 0x00, 0xEE, 0x10, 0x20, 0x5A,
                      0x00, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0x00, 0x00};

// Fixture for category 8 answers. Each test starts from a TCP connection with the hub's events and
// the fake's recorded script lines emptied, and with a fresh temporary directory that receives
// downloaded files.
class SurveyAnswers : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // Connecting records its own calls and events, so SetUp clears both afterwards. That way
        // every expectation in a test sees only what the test itself caused.
        ASSERT_TRUE(connectTcp(2));
        hub->clear();
        fake.script->clear();
    }
    // The next piece a Get_ row hands out: the bytes and the length it reports.
    void scriptPiece(const char* getter, Bytes bytes, int length) {
        // The lambda holds its own copy of bytes, so the answer outlives the caller's temporary
        // vector. The reported length is kept apart from the bytes so a test can claim more or
        // fewer than were written.
        fake.script->answer<void(unsigned char*, int&)>(
            getter, [bytes, length](unsigned char* out, int& n) {
                // The landed readers copy at most 56 bytes.
                if (!bytes.empty()) {
                    // Bytes past 56 are dropped, so a 60-byte vector writes 56 and leaves the rest
                    // of out as it was.
                    std::memcpy(out, bytes.data(), std::min<std::size_t>(bytes.size(), 56));
                }
                n = length;
            });
    }
    // This overload reports exactly as many bytes as were handed in.
    void scriptPiece(const char* getter, const Bytes& bytes) {
        scriptPiece(getter, bytes, static_cast<int>(bytes.size()));
    }
    void fire(std::uint32_t bits) {
        // Raises category 8 with the given bits from the session, then delivers, so expectations
        // right after fire see the answer already handled.
        fireFromThread(fake.session(), 8, bits);
        deliver();
    }
    QByteArray contents(const QString& name) const {
        QFile f(dir_.filePath(name));
        // A file that cannot be opened reads as an empty array, so a missing download compares
        // equal to empty contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    void setReceiver(int board, const char* model) {
        // Writes straight into the manager's cached device info, so the header of a download
        // carries this board type and model.
        DEVICE_STR& d = DeviceManagerTestAccess::cache(*dm).deviceInfo;
        // memcpy copies the int's bytes, as they lie in memory, into boardType.
        std::memcpy(d.boardType, &board, sizeof board);
        // Zeroing the whole field first leaves no bytes of an earlier, longer model behind the new
        // one.
        std::memset(d.model, 0, sizeof d.model);
        std::memcpy(d.model, model, std::strlen(model));
    }

    QTemporaryDir dir_;
};

// Builds the expected file header: the text lines, then zeros up to 160 bytes. Offset 160 is where
// every download's pieces begin.
QByteArray header(const char* version, const char* id, const char* date, const char* model) {
    QByteArray h = QByteArray("VELTANAV COLLECTED DATA FILE\r\nver ") + version +
                   "\r\nReceiverID:" + id + "\r\nDate:" + date + "\r\nModel:" + model +
                   "\r\nAntHigh:0.000\r\n";
    h.resize(160, '\0');
    return h;
}

TEST_F(SurveyAnswers, TheDirectoryComesInPiecesAndIsAnnouncedAtItsEnd) {
    // The receiver id set here prefixes the expected entry name "0001259F".
    dm->setReceiverId(QStringLiteral("0001"));
    dm->queryStaticFileDir();
    EXPECT_EQ(fake.script->lines(), Strings{"Send_Static_FileDir()"});
    // Two full pieces, then the last: the entry straddles them.
    scriptPiece("Get_Static_FileDir", Bytes(kEntry.begin(), kEntry.begin() + 6));
    // kEntry's 17 bytes arrive as 6, then 9, then the last 2. Nothing is listed or announced until
    // the end bit arrives, since the entry is whole only then.
    fire(0x2u);
    scriptPiece("Get_Static_FileDir", Bytes(kEntry.begin() + 6, kEntry.end() - 2));
    fire(0x2u);
    EXPECT_TRUE(dm->staticFileList().empty());
    EXPECT_TRUE(hub->events().empty());
    scriptPiece("Get_Static_FileDir", Bytes(kEntry.end() - 2, kEntry.end()));
    fire(0x4u);
    EXPECT_EQ(hub->events(), Strings{"staticFileDir()"});
    ASSERT_EQ(dm->staticFileList().size(), 1u);
    EXPECT_EQ(dm->staticFileList()[0].name, "0001259F");
    EXPECT_EQ(dm->staticFileList()[0].size, 36872);

    // A piece that is both full and last is read before the reader starts over; a new query
    // empties the list.
    dm->queryStaticFileDir();
    EXPECT_TRUE(dm->staticFileList().empty());
    hub->clear();
    scriptPiece("Get_Static_FileDir", kEntry);
    // With both bits set, the 17 bytes are taken as a piece and the list is announced in the same
    // firing, giving one entry and one event.
    fire(0x2u | 0x4u);
    EXPECT_EQ(hub->events(), Strings{"staticFileDir()"});
    EXPECT_EQ(dm->staticFileList().size(), 1u);
    // A length beyond the buffer is held to it, a negative one to nothing.
    scriptPiece("Get_Static_FileDir", kEntry, 1 << 30);
    fire(0x2u);
    scriptPiece("Get_Static_FileDir", kEntry, -7);
    fire(0x4u);
}

TEST_F(SurveyAnswers, ADownloadIsTheHeaderThenEveryPieceInOrder) {
    dm->setReceiverId(QStringLiteral("0001"));
    setReceiver(2, "R1");
    // 0x01020304 is sent in decimal as 16909060.
    ASSERT_TRUE(dm->openStaticFileDownload(0x01020304u, path("a.dat").c_str(), "2016-03-01"));
    EXPECT_EQ(fake.script->lines(), Strings{"Send_Read_Static_File(16909060)"});
    EXPECT_TRUE(dm->staticFileState().isOpen());
    const Bytes first(55, 'a');
    const Bytes second(55, 'b');
    const Bytes last(12, 'c');
    scriptPiece("Get_Read_Static_File", first);
    fire(0x8u);
    scriptPiece("Get_Read_Static_File", second);
    fire(0x8u);
    scriptPiece("Get_Read_Static_File", last);
    // Each piece announces its length. The end bit also announces the data and closes the file, as
    // the isOpen check below shows.
    fire(0x10u);
    EXPECT_EQ(hub->events(), (Strings{"staticFileLength(55)", "staticFileLength(55)",
                                      "staticFileLength(12)", "staticFileData()"}));
    EXPECT_FALSE(dm->staticFileState().isOpen());
    // Board type 2 gives version 54.0 in the header; board type 4 below gives 60.0.
    EXPECT_EQ(contents("a.dat"), header("54.0", "0001", "2016-03-01", "R1") + QByteArray(55, 'a') +
                                     QByteArray(55, 'b') + QByteArray(12, 'c'));

    // One message that is the whole file; another board type; into the same file, appended.
    setReceiver(4, "R2");
    // Opening the same path again appends. The first download took 160 + 55 + 55 + 12 = 282 bytes,
    // so the second header starts at offset 282.
    ASSERT_TRUE(dm->openStaticFileDownload(1, path("a.dat").c_str(), "2016-03-02"));
    hub->clear();
    scriptPiece("Get_Read_Static_File", Bytes(30, 'd'));
    fire(0x8u | 0x10u);
    EXPECT_EQ(hub->events(), (Strings{"staticFileLength(30)", "staticFileData()"}));
    // staticFileLength holds the length of the latest piece, here 30.
    EXPECT_EQ(dm->staticFileLength(), 30);
    EXPECT_EQ(contents("a.dat").mid(160 + 122),
              header("60.0", "0001", "2016-03-02", "R2") + QByteArray(30, 'd'));
}

TEST_F(SurveyAnswers, PiecesAreHeldToTheirBuffer) {
    ASSERT_TRUE(dm->openStaticFileDownload(1, path("a.dat").c_str(), "d"));
    scriptPiece("Get_Read_Static_File", Bytes(56, 'e'));
    fire(0x8u);
    // A claimed length of 2^30 is held to 64. So 64 is announced and 64 bytes are written, of
    // which the fake filled only 56.
    scriptPiece("Get_Read_Static_File", Bytes(56, 'f'), 1 << 30);
    fire(0x8u);
    // A negative length announces 0 and writes nothing.
    scriptPiece("Get_Read_Static_File", Bytes(), -5);
    fire(0x10u);
    EXPECT_EQ(hub->events(), (Strings{"staticFileLength(56)", "staticFileLength(64)",
                                      "staticFileLength(0)", "staticFileData()"}));
    // 56 bytes, then 64 (the last eight the buffer's zeros).
    EXPECT_EQ(contents("a.dat").mid(160),
              QByteArray(56, 'e') + QByteArray(56, 'f') + QByteArray(8, '\0'));
}

TEST_F(SurveyAnswers, AFileThatCannotBeOpenedAsksForNothing) {
    const std::string missing = path("missing/a.dat");
    // A missing directory makes the open fail. A null path fails as well, and neither asks the
    // receiver for the file.
    EXPECT_FALSE(dm->openStaticFileDownload(1, missing.c_str(), "d"));
    EXPECT_FALSE(dm->openStaticFileDownload(1, nullptr, "d"));
    EXPECT_TRUE(fake.script->linesStartingWith("Send_Read_Static_File").empty());
    EXPECT_FALSE(dm->staticFileState().isOpen());
    // Each refusal reaches the pages, naming the path.
    EXPECT_EQ(hub->events(),
              (Strings{"requestFailed(Static file: " + missing + " cannot be opened.)",
                       "requestFailed(Static file:  cannot be opened.)"}));
    hub->clear();
    // Pieces that come anyway are announced and written nowhere.
    scriptPiece("Get_Read_Static_File", Bytes(10, 'x'));
    // With no open file, pieces still announce their length and the end, but nothing is written.
    fire(0x8u | 0x10u);
    EXPECT_EQ(hub->events(), (Strings{"staticFileLength(10)", "staticFileData()"}));
}

TEST_F(SurveyAnswers, ASecondDownloadClosesTheFirstAndTheHelpersWrite) {
    ASSERT_TRUE(dm->openStaticFileDownload(1, path("a.dat").c_str(), "d"));
    // The second open closes the first file, leaving just its 160-byte header on disk.
    ASSERT_TRUE(dm->openStaticFileDownload(2, path("b.dat").c_str(), "d"));
    // The first file is closed: its header is on disk.
    EXPECT_EQ(contents("a.dat").size(), 160);
    // writeStaticFile goes to the open file, b.dat. After closeStaticFile, a write no longer
    // reaches b.dat.
    dm->writeStaticFile("xyz", 3);
    dm->closeStaticFile();
    EXPECT_FALSE(dm->staticFileState().isOpen());
    dm->writeStaticFile("ignored", 7);
    EXPECT_EQ(contents("b.dat").mid(160), QByteArray("xyz"));
}

TEST_F(SurveyAnswers, TheProgramsEndClosesAnOpenDownload) {
    ASSERT_TRUE(dm->openStaticFileDownload(1, path("a.dat").c_str(), "d"));
    dm->writeStaticFile("abc", 3);
    // Shutting down the logic context closes the still-open download, so its 3 written bytes are
    // on disk: 160 + 3 = 163.
    Varnok::LogicContext::instance()->shutdown();
    // dm is cleared after shutdown, and the test uses no manager after this point.
    dm = nullptr;
    EXPECT_EQ(contents("a.dat").size(), 163);
    EXPECT_EQ(contents("a.dat").mid(160), QByteArray("abc"));
}

TEST_F(SurveyAnswers, TheOtherAnswersInTheirOrder) {
    // Each answer row fills its output as the receiver's getter would. The base position list
    // below is the only answer given as raw bytes.
    fake.script->answer<void(char*)>("Get_Static_AntType",
                                     [](char* out) { std::strcpy(out, "ANT-123"); });
    fake.script->answer<void(double&)>("Get_BasePosition_Difference", [](double& d) { d = 2.5; });
    fake.script->answer<void(std::vector<double>&)>("Get_Radio_ChannelList_Freq",
                                                    [](std::vector<double>& v) {
                                                        v = {1.0, 2.0, 3.0};
                                                    });
    fake.script->answer<void(std::vector<int>&)>("Get_Radio_ChannelList_Type",
                                                 [](std::vector<int>& v) {
                                                     v = {0, 3};
                                                 });
    fake.script->answer<void(NMEAConfigList&)>("Get_NMEA_Output_Configs", [](NMEAConfigList& l) {
        l.port = 3;
        l.keepAfterRestart = 1;
        l.messages = {{1, 3}, {64, 2}};
    });
    fake.script->answer<void(bool&)>("GetStaticStatus", [](bool& b) { b = true; });
    // A list of no entries (16-byte header, n = 0).
    scriptPiece("Get_BasePosition_List", Bytes(16, 0));
    // One firing carries seven bits. The events come in the listed order, one per bit, except the
    // antenna type, which only updates staticAntennaType.
    fire(0x20u | 0x80u | 0x100u | 0x200u | 0x400u | 0x800u | 0x1000u);
    EXPECT_EQ(hub->events(), (Strings{"basePosList()", "basePosDifference()", "channelFreqs()",
                                      "channelTypes()", "nmeaConfigs()", "fileRecordStatus()"}));
    EXPECT_EQ(dm->staticAntennaType(), QStringLiteral("ANT-123"));
    EXPECT_EQ(dm->basePosDifference(), 2.5);
    EXPECT_EQ(dm->channelFreqs(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(dm->channelTypes(), (std::vector<int>{0, 3}));
    NMEAConfigList nmea;
    // nmeaOutputConfigs fills a caller's struct rather than returning one.
    dm->nmeaOutputConfigs(nmea);
    EXPECT_EQ(nmea.port, 3);
    EXPECT_EQ(nmea.keepAfterRestart, 1);
    ASSERT_EQ(nmea.messages.size(), 2u);
    EXPECT_EQ(nmea.messages[1].Nmea_Id, 64);
    EXPECT_EQ(nmea.messages[1].Rate_Id, 2);
    EXPECT_TRUE(dm->staticStatus());
    // The antenna type alone announces nothing; a new connection clears the status.
    hub->clear();
    // Fired alone, the antenna-type bit produces no event.
    fire(0x20u);
    EXPECT_TRUE(hub->events().empty());
    // Closing the port and connecting again resets staticStatus to false.
    EXPECT_TRUE(dm->closePort());
    ASSERT_TRUE(connectTcp(2));
    EXPECT_FALSE(dm->staticStatus());
}

}  // namespace
}  // namespace varnok_test
