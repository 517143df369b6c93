// The caster's source table fetched from both network panels: by socket against a scripted
// loopback caster and rtklib's str2str, through the old receiver's GPRS link, and on
// new-protocol receivers through the modem's dial status.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>

#include "client.h"
#include "datachain.h"
#include "datachain_net.h"
#include "datalink_test_support.h"
#include "datalink_widget.h"
#include "new_datalink_support.h"
#include "select_get_source_method.h"
#include "source_fetch.h"
#include "str2str_caster.h"
#include "timer_scale.h"
#include "ui_wireless_widget.h"
#include "wireless_widget.h"

using namespace varnok_test;
using Varnok::Client;
using Varnok::DataChain;
using Varnok::DataChain_Net;
using Varnok::Prompts;
using Varnok::SourceFetch;
using Varnok::WirelessWidget;

namespace {

// Upper bound for every h.waitFor poll in this file. Tests that expect a time-out do not wait this
// long; they shrink the UI timer scale instead, so the fetch's own timer fires well inside this
// bound.
constexpr auto kWait = std::chrono::milliseconds(10000);

// An unopenable file yields an empty array. The loops over tables assert non-emptiness first, so a
// missing corpus file fails at once instead of comparing two empty lists.
QByteArray corpusTable(const char* name) {
    QFile f(QStringLiteral(VARNOK_CORPUS_DIR "/ntrip-sourcetables/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the expected list: the second ';' field of every line that starts with "STR;", in file
// order, with duplicates kept. For "STR;MP1;..." it gives "MP1". CAS, NET, status and header lines
// are skipped. A trailing '\r' stays on the last field only, so the name is unaffected.
QStringList strNames(const QByteArray& table) {
    QStringList names;
    for (const QByteArray& raw : table.split('\n')) {
        if (raw.startsWith("STR;")) {
            names.append(QString::fromUtf8(raw.split(';').value(1)));
        }
    }
    return names;
}

// Returns the combo box texts in index order, so a whole list can be compared with one EXPECT_EQ.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

WirelessInfo roverNtrip(bool canFetch) {
    WirelessInfo w{};
    const unsigned char addr[] = {10, 0, 0, 7};
    std::memcpy(&w.server.address, addr, 4);
    w.port = 2101;
    w.protocol = 1;
    w.loginFlag = 1;
    const std::uint32_t caps = canFetch ? (1u << 17) : 0u;
    // Both capability words are copied in host byte order into the record's byte array.
    const std::uint32_t protocols = 7u << 16;
    std::memcpy(w.capability, &caps, 4);
    std::memcpy(w.capability + 4, &protocols, 4);
    return w;
}

// A shown message box reduced to kind, title and text. Whole sequences can then be compared with
// EXPECT_EQ, and operator<< lets gtest print a mismatch readably.
struct Prompt {
    Prompts::Kind kind;
    QString title;
    QString text;
    bool operator==(const Prompt& o) const {
        return kind == o.kind && title == o.title && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Prompt& p) {
    return os << p.kind << " " << p.title.toStdString() << ": " << p.text.toStdString();
}

// Projects the recorder's list onto Prompt triples in the order the boxes were shown, so a test
// also catches an extra or missing box.
std::vector<Prompt> prompts(const RecordingPrompts& r) {
    std::vector<Prompt> out;
    for (const auto& s : r.shown) {
        out.push_back({s.kind, s.title, s.text});
    }
    return out;
}

// Each text is compared character for character with what the panel shows, so any change to a
// message in the code must be made here too.
const Prompt kGot{Prompts::Information, "Info", "Successed to get source table !"};
const Prompt kNoTable{Prompts::Information, "Varnok", "Failed to get source table!"};
const Prompt kNoConnection{Prompts::Critical, "Error", "Failed to connect to server!"};
const Prompt kUnauthorized{
    Prompts::Warning, "Warning",
    "The caster refused the request: it asks for a user name and password (401)."};
const Prompt kIncomplete{Prompts::Warning, "Warning",
                         "The caster closed the connection before the end of the source table: "
                         "the list is incomplete."};
const Prompt kClosedEmpty{Prompts::Warning, "Warning",
                          "The caster closed the connection without sending a source table."};

// The static flag makes registerPages run once per test process, even though every fixture's SetUp
// calls this.
void registerOnce() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Varnok::registerPages();
    }
}

// Fixture for the old-protocol panel. It connects as receiver kind 5, sets the timer scale to 1,
// opens the data link page with the fetch capability, then clears the prompts so boxes raised
// while opening never count against a test.
class NetFetch : public ::testing::Test {
protected:
    void SetUp() override {
        registerOnce();
        h.makeFrame();
        h.connectAs(5);
        Varnok::setUiScale(1.0);
        open(true);
        h.prompts.shown.clear();
    }
    void TearDown() override { Varnok::setUiScale(0.0); }

    // Opens the data link page on the network panel as the receiver's answers fill it.
    void open(bool canFetch) {
        h.frame()->onCommand("DataLink");
        h.deliver();
        page = qobject_cast<DataChain*>(h.frame()->page("DataLink"));
        ASSERT_NE(page, nullptr);
        net = page->netPanel();
        // The receiver's answers must come in this order for the network panel to be the one
        // shown. The cors record's "MP0" is what the source list holds before any fetch; the
        // leaving test expects exactly that afterwards.
        rx.mode(0, 0);
        rx.wireless(roverNtrip(canFetch));
        cors_info c{};
        std::memcpy(c.mountPoint, "MP0", 3);
        rx.cors(c);
        rx.loginMode(1);
        ASSERT_EQ(page->shownPanel(), net);
        ASSERT_TRUE(get()->isEnabled());
    }
    QPushButton* get() { return net->findChild<QPushButton*>("getsourceButton"); }
    QLineEdit* edit(const char* name) { return net->findChild<QLineEdit*>(name); }
    QComboBox* sources() { return net->findChild<QComboBox*>("comboBox_sourceList"); }
    // The method dialog runs inside the Get click, so this must be called before clicking. Method
    // 1 ticks Device GPRS; anything else ticks Mobile Net. With no answer scripted, the dialog is
    // cancelled.
    void choose(int method) {
        h.prompts.answerNextDialog([method](QDialog* d) {
            d->findChild<QRadioButton*>(method == 1 ? "radioButton_deviceNet"
                                                    : "radioButton_socket")
                ->setChecked(true);
            return int(QDialog::Accepted);
        });
    }
    // The complete idle state every ending must restore: no pending request, no fetch running, Get
    // and the address editor enabled, no override cursor, polling stopped. An ending that skips
    // any one of these steps fails here.
    bool editorsBack() {
        return net->pendingRequest() == 0 && !net->sourceFetch()->isRunning() &&
               get()->isEnabled() && edit("lineEdit_address")->isEnabled() &&
               !overrideCursorSet() && !net->isPolling();
    }

    ShellHarness h;
    // Declared after h because its initialiser uses h, and members are built in declaration order.
    OldReceiver rx{h};
    DataChain* page = nullptr;
    DataChain_Net* net = nullptr;
};

// ---- By socket, against a scripted caster on loopback.

class ScriptedCaster : public NetFetch {
protected:
    // Listens on loopback on a port the system picks; start() copies serverPort() into the port
    // editor.
    void SetUp() override {
        NetFetch::SetUp();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    }
    // Get with "Mobile Net": the panel connects, the caster takes the connection and reads
    // the request.
    void start() {
        edit("lineEdit_address")->setText("127.0.0.1");
        edit("lineEdit_port")->setText(QString::number(server.serverPort()));
        choose(0);
        get()->click();
        ASSERT_TRUE(net->sourceFetch()->isRunning());
        ASSERT_NE(net->sourceFetch()->client(), nullptr);
        EXPECT_FALSE(get()->isEnabled());
        received.clear();
        QObject::disconnect(watch);
        watch = QObject::connect(net->sourceFetch()->client(), &Client::message, net,
                                 [this](QString& t) { received += t; });
        // The request can arrive in several reads, so it is accumulated until the blank line that
        // ends the header.
        ASSERT_TRUE(h.waitFor([&] { return server.hasPendingConnections(); }, kWait));
        peer.reset(server.nextPendingConnection());
        request.clear();
        ASSERT_TRUE(h.waitFor(
            [&] {
                request += peer->readAll();
                return request.endsWith("\r\n\r\n");
            },
            kWait));
    }
    // Writes the bytes in the pieces the cuts make; with `each`, waits until the panel's client
    // has read every piece before the next, so each is a read of its own.
    void serve(const QByteArray& bytes, QList<qsizetype> cuts, bool each) {
        cuts.append(bytes.size());
        qsizetype from = 0;
        for (qsizetype cut : cuts) {
            peer->write(bytes.mid(from, cut - from));
            peer->flush();
            from = cut;
            // With each set, waits until the client has reported at least as many characters as
            // were written. A box shown before the last piece would mean the fetch ended on a
            // partial table.
            if (each && cut < bytes.size()) {
                const QString expected = QString::fromUtf8(bytes.left(cut));
                ASSERT_TRUE(h.waitFor([&] { return received.size() >= expected.size(); }, kWait));
                EXPECT_TRUE(h.prompts.shown.empty()) << "done early at byte " << cut;
            }
        }
    }

    QTcpServer server;
    // Owns the accepted caster-side socket; each start() replaces the one from the previous round.
    std::unique_ptr<QTcpSocket> peer;
    QByteArray request;
    // Text the client reported through its message signal, used by serve() to tell that a piece
    // was read.
    QString received;
    QMetaObject::Connection watch;
};

TEST_F(ScriptedCaster, EveryCorpusTableWholeByteByByteAndSplitInItsMarker) {
    // The expected counts are fixed per corpus file and double-check strNames, which the list is
    // also compared against.
    const struct {
        const char* file;
        int names;
    } tables[] = {
        {"sapos_NI.sourcetable", 3}, {"frednet.sourcetable", 47}, {"geortk.sourcetable", 68}};
    for (const auto& t : tables) {
        const QByteArray table = corpusTable(t.file);
        ASSERT_FALSE(table.isEmpty());
        const qsizetype marker = table.indexOf("ENDSOURCETABLE");
        QList<qsizetype> everyByte;
        // Cuts at 1 through size-1, so every byte is its own write; without waiting, the client's
        // reads may still merge them.
        for (qsizetype i = 1; i < table.size(); ++i) {
            everyByte.append(i);
        }
        const struct {
            const char* how;
            QList<qsizetype> cuts;
            bool each;
        } schedules[] = {{"whole", {}, false},
                         {"byte by byte", everyByte, false},
                         {"split in the marker", {marker + 3, marker + 10}, true},
                         {"a record split", {table.indexOf("\nSTR;") + 3}, true}};
        for (const auto& s : schedules) {
            SCOPED_TRACE(std::string(t.file) + " " + s.how);
            h.prompts.shown.clear();
            start();
            // The request is checked byte for byte, headers and their order included.
            EXPECT_EQ(request,
                      QByteArray("GET / HTTP/1.0\r\nUser-Agent: NTRIP Varnok\r\nAccept: */*\r\n"
                                 "Connection: close\r\nAuthorization: Basic Og==\r\n\r\n"));
            serve(table, s.cuts, s.each);
            ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
            EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kGot});
            EXPECT_EQ(items(sources()), strNames(table));
            EXPECT_EQ(sources()->count(), t.names);
            // After a successful fetch the first name is selected.
            EXPECT_EQ(sources()->currentText(), strNames(table).first());
            EXPECT_TRUE(editorsBack());
            // The panel hangs up once the table is in.
            EXPECT_TRUE(h.waitFor(
                [&] {
                    return peer->state() == QAbstractSocket::UnconnectedState || !peer->isValid() ||
                           peer->waitForDisconnected(10);
                },
                kWait));
        }
    }
}

TEST_F(ScriptedCaster, FailuresKeepTheListAndGiveTheEditorsBack) {
    const QByteArray table = corpusTable("frednet.sourcetable");
    const struct {
        const char* what;
        QByteArray bytes;
        bool close;
        // Only the silence row runs at 0.002, so only there can the fetch's timer be what ends it.
        // Every 1.0 row must be ended by the bytes themselves or the close.
        double scale;  // timer scale: 1 means the time-out cannot be what ends it
        Prompt shown;
    } rows[] = {
        {"silence", QByteArray(), false, 0.002, kNoTable},
        {"garbage, then a close", QByteArray(4096, '\x9c'), true, 1.0, kClosedEmpty},
        {"garbage beyond 1 MiB", QByteArray(1024 * 1024 + 1460, 'g'), false, 1.0, kNoTable},
        {"401", "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n", false,
         1.0, kUnauthorized},
        {"401, NTRIP 1 style, then a close", "HTTP/1.0 401 Unauthorized\r\n\r\n", true, 1.0,
         kUnauthorized},
        {"404",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         false,
         1.0,
         {Prompts::Warning, "Warning",
          "The caster answered with an error: HTTP/1.1 404 Not Found"}},
        {"200 but a stream",
         "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n\r\n\xd3\x00",
         false,
         1.0,
         {Prompts::Warning, "Warning", "The caster answered with an error: HTTP/1.1 200 OK"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        h.prompts.shown.clear();
        Varnok::setUiScale(r.scale);
        start();
        // Added after start() so that the list captured next is the one the failure must leave
        // untouched. Each row appends one more "KEPT", and before is taken afresh.
        sources()->addItem("KEPT");  // what the list held before the answer
        const QStringList before = items(sources());
        peer->write(r.bytes);
        peer->flush();
        if (r.close) {
            peer->disconnectFromHost();
        }
        ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
        EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{r.shown});
        EXPECT_EQ(items(sources()), before);
        EXPECT_TRUE(editorsBack());
    }
    // A close in the middle of the table: at once, the records that came fill the list, and the
    // message says it is incomplete.
    Varnok::setUiScale(1.0);
    // Cuts just after the newline that precedes the first record at or past the middle, so half
    // ends on a record boundary and holds only whole records; the +1 keeps that newline.
    const QByteArray half = table.left(table.indexOf("\nSTR;", table.size() / 2) + 1);
    for (const bool ntrip2 : {false, true}) {
        SCOPED_TRACE(ntrip2 ? "NTRIP 2" : "NTRIP 1");
        h.prompts.shown.clear();
        start();
        sources()->addItem("KEPT");
        // The NTRIP 2 body starts at the first record and is prefixed with a 200 header. NTRIP 1
        // sends half as it stands. strNames(half) fits both because no header line starts with
        // "STR;".
        const QByteArray body = half.mid(half.indexOf("STR;"));
        peer->write(ntrip2 ? "HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\n" + body
                           : half);
        peer->flush();
        peer->disconnectFromHost();
        ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
        // The list is replaced by the records received, even though the table never ended.
        EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kIncomplete});
        EXPECT_EQ(items(sources()), strNames(half));
        EXPECT_TRUE(editorsBack());
    }
    // Nobody listening.
    h.prompts.shown.clear();
    edit("lineEdit_address")->setText("127.0.0.1");
    // freeLoopbackPort is expected to have no listener, so the connect is refused and the critical
    // box names the connection.
    edit("lineEdit_port")->setText(QString::number(freeLoopbackPort()));
    choose(0);
    get()->click();
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kNoConnection});
    EXPECT_TRUE(editorsBack());
}

// An NTRIP 2 caster: "HTTP/1.1 200 OK" with Content-Type gnss/sourcetable, the body whole, by
// its length, or chunked (chunks cut anywhere, a chunk extension, a trailer).
TEST_F(ScriptedCaster, AnNtrip2AnswerPlainOrChunkedFillsTheList) {
    const QByteArray table = corpusTable("geortk.sourcetable");
    ASSERT_FALSE(table.isEmpty());
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nServer: NTRIP Caster 2.0\r\n"
        "Content-Type: gnss/sourcetable\r\n";
    QByteArray chunked;
    // Chunk lengths go 1, 4, 13, 40, 121, 364, 1093 and so on (n = 3n + 1). mid clips the last
    // chunk to what remains. The hexadecimal size carries ";ext=1" only on the 4-byte chunk.
    for (qsizetype at = 0, n = 1; at < table.size(); at += n, n = n * 3 + 1) {
        const QByteArray chunk = table.mid(at, n);
        chunked += QByteArray::number(chunk.size(), 16) + (n == 4 ? ";ext=1" : "") + "\r\n" +
                   chunk + "\r\n";
    }
    // The zero-length chunk ends the body; a trailer header and the final blank line follow it.
    chunked += "0\r\nX-Trailer: 1\r\n\r\n";
    const struct {
        const char* what;
        QByteArray answer;
    } rows[] = {
        {"plain", head + "\r\n" + table},
        {"by its length",
         head + "Content-Length: " + QByteArray::number(table.size()) + "\r\n\r\n" + table},
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked},
    };
    for (const auto& r : rows) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (byteByByte ? ", byte by byte" : ""));
            h.prompts.shown.clear();
            start();
            if (byteByByte) {
                // One-byte writes are queued and flushed together, so the client may read them in
                // any grouping.
                for (qsizetype i = 0; i < r.answer.size(); ++i) {
                    peer->write(r.answer.mid(i, 1));
                }
            } else {
                peer->write(r.answer);
            }
            peer->flush();
            ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
            EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kGot});
            EXPECT_EQ(items(sources()), strNames(table));
            EXPECT_TRUE(editorsBack());
        }
    }
}

TEST_F(ScriptedCaster, LeavingThePageEndsTheFetchWithoutAWord) {
    start();
    sources()->addItem("KEPT");
    const QByteArray table = corpusTable("sapos_NI.sourcetable");
    // 100 bytes go in whole, so the client is mid-table when the page is left.
    serve(table.left(100), {}, false);
    // Leaving must give the editors back at once, without waiting for any network event.
    page->deactivate();
    EXPECT_TRUE(editorsBack());
    // The panel hung up: the caster's rest finds nobody, and no box pops up over another page.
    ASSERT_TRUE(h.waitFor(
        [&] {
            // The caster keeps writing the rest until it notices the hang-up; any box raised by
            // those bytes would show up after the deliver below.
            peer->write(table.mid(100));
            return peer->state() == QAbstractSocket::UnconnectedState ||
                   peer->waitForDisconnected(10);
        },
        kWait));
    h.deliver();
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(items(sources()), QStringList{"KEPT"});
}

TEST_F(NetFetch, ARealCasterGivesItsMountPoint) {
    // Fails rather than skips when str2str is missing, so a machine without rtklib cannot pass
    // this test silently.
    if (Str2StrCaster::program().empty()) {
        FAIL() << "str2str not installed (scripts/install-deps.sh installs rtklib)";
    }
    Str2StrCaster caster;
    std::string error;
    // One mount point with its STR fields; the list must hold exactly its name.
    ASSERT_TRUE(
        caster.start("VARNOK_MP", "RTCM 3;1004(1);2;GPS;;DEU;52.41;9.80;0;0;;none;N;N;0", &error))
        << error;
    edit("lineEdit_address")->setText("127.0.0.1");
    edit("lineEdit_port")->setText(QString::number(caster.port()));
    choose(0);
    get()->click();
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kGot});
    EXPECT_EQ(items(sources()), QStringList{"VARNOK_MP"});
    EXPECT_TRUE(editorsBack());
}

// ---- Through the receiver's GPRS link.

class ThroughReceiver : public NetFetch {
protected:
    // The receiver's next source-list piece, reported as the old protocol does.
    void piece(const QByteArray& bytes) {
        // The bytes go into a shared_ptr, so every copy of the scripted answer owns them after
        // this call returns.
        auto copy = std::make_shared<QByteArray>(bytes);
        h.script().answer<void(char*, int*)>("Get_Gprs_GetList", [copy](char* out, int* n) {
            // Answers the receiver's list read by copying the piece out and reporting its length;
            // rx.fire then signals that a piece is ready.
            std::memcpy(out, copy->constData(), static_cast<std::size_t>(copy->size()));
            *n = static_cast<int>(copy->size());
        });
        rx.fire(0x1000u);
    }
    void table(const QByteArray& bytes) {
        // 700-byte pieces; a 1500-byte table goes out as 700, 700 and 100.
        for (qsizetype at = 0; at < bytes.size(); at += 700) {
            piece(bytes.mid(at, 700));
        }
    }
};

TEST_F(ThroughReceiver, AChangedLinkGoesFirstThenTheListOnceTheLinkIsReady) {
    edit("lineEdit_address")->setText("192.168.1.20");
    choose(1);
    h.clearCalls();
    get()->click();
    EXPECT_EQ(h.prompts.dialogsRun, std::vector<QString>{"SelectGetSourceMethodClass"});
    ASSERT_EQ(net->pendingRequest(), 2);
    EXPECT_EQ(h.script().lines(), std::vector<std::string>{"Set_Gprs_Ip({}, 2101, 1)"});
    EXPECT_TRUE(overrideCursorSet());
    EXPECT_FALSE(get()->isEnabled());

    // Status 4 before the list is asked sends one disconnect and no list request. The following
    // status 3 sends the one list request. Later statuses, 4 included, send nothing more.
    rx.status(4);  // logged on with the old link: dropped first
    EXPECT_EQ(calls(h, "Send_Gprs_DisConct").size(), 1u);
    EXPECT_TRUE(calls(h, "Send_Gprs_GetList").empty());
    rx.status(3);
    rx.status(3);
    rx.status(4);  // once asked, statuses change nothing
    EXPECT_EQ(calls(h, "Send_Gprs_GetList").size(), 1u);
    EXPECT_EQ(calls(h, "Send_Gprs_DisConct").size(), 1u);

    // A table naming one mount point twice, cut in 700-byte pieces.
    QByteArray bytes = corpusTable("sapos_NI.sourcetable");
    // The first record, from "STR;" through its newline inclusive, is inserted again just before
    // the end marker.
    const QByteArray firstRecord =
        bytes.mid(bytes.indexOf("STR;"),
                  bytes.indexOf("\n", bytes.indexOf("STR;")) - bytes.indexOf("STR;") + 1);
    bytes.insert(bytes.indexOf("ENDSOURCETABLE"), firstRecord);
    table(bytes);
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kGot});
    // Compared with the unmodified file, so the second copy of the mount point must not reach the
    // list.
    EXPECT_EQ(items(sources()), strNames(corpusTable("sapos_NI.sourcetable")));
    EXPECT_TRUE(editorsBack());
}

TEST_F(ThroughReceiver, EndingsRefusalsAndTheMethodChoice) {
    const struct {
        const char* what;
        double scale;
        std::function<void()> act;
        std::vector<Prompt> shown;
    } rows[] = {
        {"radio mode",
         1.0,
         [this] { rx.status(9); },
         {{Prompts::Warning, "Warning", "Device mode is radio now!"}}},
        {"a listed GPRS error",
         1.0,
         [this] { rx.error(3); },
         {{Prompts::Warning, "Warning", "TCP connection Unavailable"}}},
        {"no table in time",
         0.002,
         [this] {
             // At scale 0.002 the wait for the table times out. The lambda waits itself, because
             // the common checks below run right after act().
             rx.status(3);
             h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait);
         },
         {kNoTable}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Varnok::setUiScale(r.scale);
        h.prompts.shown.clear();
        choose(1);
        h.clearCalls();
        get()->click();
        ASSERT_EQ(net->pendingRequest(), 2);
        // The link is the receiver's own: nothing is set.
        EXPECT_TRUE(calls(h, "Set_").empty());
        r.act();
        EXPECT_EQ(prompts(h.prompts), r.shown);
        EXPECT_TRUE(editorsBack());
    }

    // Cancel: nothing pending, nothing sent.
    Varnok::setUiScale(1.0);
    h.prompts.shown.clear();
    h.prompts.dialogsRun.clear();
    h.clearCalls();
    get()->click();  // no answer scripted: the dialog is cancelled
    EXPECT_EQ(h.prompts.dialogsRun, std::vector<QString>{"SelectGetSourceMethodClass"});
    EXPECT_TRUE(calls(h, "Set_").empty());
    EXPECT_TRUE(calls(h, "Send_").empty());
    EXPECT_TRUE(editorsBack());

    // An address the record cannot carry: marked and named, nothing sent, no dialog.
    edit("lineEdit_address")->setText("caster.example");
    h.prompts.dialogsRun.clear();
    h.prompts.shown.clear();
    get()->click();
    // The old panel's validation box uses "!" and Warning; the new panel's, further down, uses "."
    // and Critical.
    EXPECT_EQ(prompts(h.prompts),
              (std::vector<Prompt>{{Prompts::Warning, "Warning",
                                    "Please enter parameters!\nAddress: not an IP address."}}));
    EXPECT_TRUE(h.prompts.dialogsRun.empty());
    EXPECT_TRUE(calls(h, "Set_").empty());
    EXPECT_TRUE(calls(h, "Send_").empty());
    EXPECT_TRUE(editorsBack());

    // Without the capability no dialog: straight to the socket.
    h.frame()->close();
    h.deliver();
    open(false);
    h.clearCalls();
    h.prompts.shown.clear();
    // Nobody listens on this port, so the socket path ends with the connection error and the
    // receiver gets no Set or Send call.
    edit("lineEdit_port")->setText(QString::number(freeLoopbackPort()));
    edit("lineEdit_address")->setText("127.0.0.1");
    get()->click();
    EXPECT_TRUE(h.prompts.dialogsRun.empty());
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kNoConnection});
    EXPECT_TRUE(calls(h, "Set_").empty());
    EXPECT_TRUE(calls(h, "Send_").empty());
}

TEST_F(ThroughReceiver, LeavingThePageEndsTheFetchWithoutAWord) {
    choose(1);
    get()->click();
    // After the click the panel polls the receiver for the link status; closing the frame must
    // stop that polling.
    ASSERT_TRUE(net->isPolling());
    h.frame()->close();
    h.deliver();
    EXPECT_TRUE(editorsBack());
    // Whatever the receiver says now is nobody's business.
    h.clearCalls();
    rx.status(3);
    table(corpusTable("sapos_NI.sourcetable"));
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_TRUE(calls(h, "Send_Gprs_GetList").empty());
    // The list keeps what the cors answer filled in when the page opened.
    EXPECT_EQ(items(sources()), QStringList{"MP0"});
}

TEST_F(ThroughReceiver, ATooLongLoginWarnsButTheFetchGoesOn) {
    // Source, user name and password of 49 characters in all: the Set would refuse them, the
    // fetch only says so.
    edit("lineEdit_guestName")->setText(QString(25, 'u'));
    edit("lineEdit_psw")->setText(QString(19, 'p'));
    sources()->setEditText(QString(5, 's'));
    choose(1);
    get()->click();
    EXPECT_EQ(
        prompts(h.prompts),
        (std::vector<Prompt>{{Prompts::Critical, "Error",
                              "Total length of source\nuserName and password\nis beyond 49!"}}));
    EXPECT_EQ(h.prompts.dialogsRun, std::vector<QString>{"SelectGetSourceMethodClass"});
    EXPECT_EQ(net->pendingRequest(), 2);
    EXPECT_TRUE(net->isPolling());
}

// A bare dialog, so registration and the application object are set up by hand.
TEST(SelectGetSourceMethod, OffersMobileNetFirstAndEndsOnlyThroughItsButtons) {
    registerOnce();
    ShellHarness::application();
    Varnok::SelectGetSourceMethod dialog;
    EXPECT_EQ(dialog.objectName(), "SelectGetSourceMethodClass");
    EXPECT_EQ(dialog.windowTitle(), "Get source table");
    auto* socket = dialog.findChild<QRadioButton*>("radioButton_socket");
    auto* device = dialog.findChild<QRadioButton*>("radioButton_deviceNet");
    ASSERT_TRUE(socket && device);
    EXPECT_EQ(socket->text(), "Mobile Net");
    EXPECT_EQ(device->text(), "Device GPRS");
    // Mobile Net is checked when the dialog opens, which makes method 0 the default.
    EXPECT_TRUE(socket->isChecked());
    EXPECT_EQ(dialog.method(), 0);
    device->setChecked(true);
    EXPECT_EQ(dialog.method(), 1);
    // With neither the close nor the help hint set, OK and Cancel are the only ways to end the
    // dialog.
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    dialog.findChild<QPushButton*>("okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The same dialog is ended twice; the second click overwrites the first result.
    dialog.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---- New-protocol receivers: the modem's dial status decides.

class ThroughDial : public ::testing::Test {
protected:
    // The new-protocol SourceFetch is tested on its own, with a plain widget as parent and no
    // page. Each finished(bool) is recorded in ends, so a test can count endings as well as read
    // their outcomes.
    void SetUp() override {
        registerOnce();
        h.makeFrame();
        h.connectAs(1);
        Varnok::setUiScale(1.0);
        QObject::connect(&fetch, &SourceFetch::finished, &panel,
                         [this](bool ok) { ends.push_back(ok); });
        h.clearCalls();
    }
    void TearDown() override { Varnok::setUiScale(0.0); }
    // Scripts the modem status read to return a zeroed record with only status set, fires the
    // event from another thread, and delivers the queued events so the fetch reacts before the
    // helper returns.
    void dial(std::uint16_t status) {
        h.script().answer<void(QX_MODEM_DIAL_STATUS_STRUCT&)>(
            "Get_Modem_Dial_Status", [status](QX_MODEM_DIAL_STATUS_STRUCT& s) {
                s = QX_MODEM_DIAL_STATUS_STRUCT{};
                s.status = status;
            });
        h.fireFromThread(5, 0x20u);
        h.deliver();
    }

    ShellHarness h;
    QWidget panel;
    SourceFetch fetch{&panel, SourceFetch::NewPanel};
    std::vector<bool> ends;
};

TEST_F(ThroughDial, ADialledModemGetsTheAddressThenTheListQuery) {
    // Copies the record the fetch passes, so its fields can be checked after the call.
    QX_IP_ADDRESS_STRUCT sent{};
    h.script().answer<void(const QX_IP_ADDRESS_STRUCT*)>("Send_NetLink_Address",
                                                         [&sent](const QX_IP_ADDRESS_STRUCT* a) {
                                                             if (a) {
                                                                 sent = *a;
                                                             }
                                                         });
    ASSERT_TRUE(fetch.fetchThroughDial("192.168.1.20", 2101));
    // Starting only queries the dial status; nothing goes to the network link before the answer.
    EXPECT_EQ(calls(h, "Send_Modem_Dial_Status_Query").size(), 1u);
    EXPECT_TRUE(calls(h, "Send_NetLink").empty());
    dial(1);
    // The item carries the address first number first, then the port: C0 A8 01 14 08 35.
    EXPECT_EQ(sent.address, 0xC0A80114u);
    EXPECT_EQ(sent.port, 0x0835);
    EXPECT_EQ(sent.flag, 0);
    const std::vector<std::string> order = calls(h, "Send_NetLink");
    ASSERT_EQ(order.size(), 2u);
    // The address item must come before the list query; the check compares only the prefix of the
    // first recorded call.
    EXPECT_EQ(order[0].rfind("Send_NetLink_Address", 0), 0u);
    EXPECT_EQ(order[1], "Send_NetLink_Source_List_Query()");

    // The receiver forwards the caster's whole answer, status line first.
    const QByteArray table = "SOURCETABLE 200 OK\r\n" + corpusTable("geortk.sourcetable");
    // The table goes out in 4096-byte reads, each delivered before the next is scripted.
    for (qsizetype at = 0; at < table.size(); at += 4096) {
        auto copy = std::make_shared<QByteArray>(table.mid(at, 4096));
        h.script().answer<void(char*, int*)>("Get_Gprs_GetList", [copy](char* out, int* n) {
            std::memcpy(out, copy->constData(), static_cast<std::size_t>(copy->size()));
            *n = static_cast<int>(copy->size());
        });
        h.fireFromThread(6, 0x2000u);
        h.deliver();
    }
    // Exactly one successful ending, although the table arrived in several reads.
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(QStringList(fetch.names()), strNames(table));
    EXPECT_EQ(prompts(h.prompts), (std::vector<Prompt>{{Prompts::Information, "Information",
                                                        "Successed to get source table !"}}));
    QComboBox box;
    box.addItem("old");
    // Replaces "old". Drops the empty name and the second "B", keeping first-seen order, and
    // selects index 0.
    SourceFetch::fillSourceList(&box, {"", "B", "A", "B"}, false);
    EXPECT_EQ(items(&box), (QStringList{"B", "A"}));
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST_F(ThroughDial, RefusalsAndEndings) {
    // A host name would go out as 255.255.255.255: refused before anything is sent.
    for (const char* address : {"foo", "192.168.1", "192.168.1.256", ""}) {
        h.prompts.shown.clear();
        EXPECT_FALSE(fetch.fetchThroughDial(address, 2101)) << address;
        EXPECT_EQ(prompts(h.prompts),
                  (std::vector<Prompt>{{Prompts::Critical, "Error",
                                        "Please enter parameters.\nAddress: not an IP address."}}));
        EXPECT_TRUE(calls(h, "Send_").empty()) << address;
        EXPECT_FALSE(fetch.isRunning());
    }
    h.prompts.shown.clear();
    ASSERT_TRUE(fetch.fetchThroughDial("192.168.1.20", 2101));
    // In these tests status 1 counts as dialled; status 2 here and 0 later are both treated as not
    // dialled.
    dial(2);
    EXPECT_EQ(prompts(h.prompts),
              (std::vector<Prompt>{{Prompts::Warning, "Warning", "Dial modem on first."}}));
    EXPECT_TRUE(calls(h, "Send_NetLink").empty());
    EXPECT_EQ(ends, std::vector<bool>{false});

    h.prompts.shown.clear();
    // At scale 0.002 the wait for the table ends by its timer.
    Varnok::setUiScale(0.002);
    ASSERT_TRUE(fetch.fetchThroughDial("192.168.1.20", 2101));
    dial(1);
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts),
              (std::vector<Prompt>{{Prompts::Warning, "Warning", "Failed to get source table!"}}));
    EXPECT_EQ(ends, (std::vector<bool>{false, false}));
    EXPECT_FALSE(fetch.isRunning());

    // Cancelled: silent, and a late dial answer does nothing.
    h.prompts.shown.clear();
    Varnok::setUiScale(1.0);
    ASSERT_TRUE(fetch.fetchThroughDial("192.168.1.20", 2101));
    // cancel emits no finished: ends keeps its two entries, and the late dial answer sends
    // nothing.
    fetch.cancel();
    h.clearCalls();
    dial(1);
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_TRUE(calls(h, "Send_").empty());
    EXPECT_EQ(ends.size(), 2u);
}

// The caster address and the list query are one request: a full queue refuses both, nothing
// reaches the wire, the fetch ends and the page says so once.
TEST_F(ThroughDial, AFullQueueRefusesAddressAndQueryWhole) {
    // A separate fetch, parented to a page widget, whose busy message is counted below.
    Varnok::Widget page;
    SourceFetch pageFetch{&page, SourceFetch::NewPanel};
    std::vector<bool> pageEnds;
    QObject::connect(&pageFetch, &SourceFetch::finished, &page,
                     [&pageEnds](bool ok) { pageEnds.push_back(ok); });
    ASSERT_TRUE(pageFetch.fetchThroughDial("192.168.1.20", 2101));
    h.clearCalls();
    // The refused batch holds both the address and the query. The answer is restored to true
    // straight after, so later sends in the fixture go through.
    h.script().answer<bool()>("Send_Batch", [] { return false; });
    dial(1);
    h.script().answer<bool()>("Send_Batch", [] { return true; });
    EXPECT_TRUE(calls(h, "Send_").empty());
    EXPECT_EQ(pageEnds, std::vector<bool>{false});
    EXPECT_FALSE(pageFetch.isRunning());
    EXPECT_EQ(
        prompts(h.prompts),
        (std::vector<Prompt>{{Prompts::Warning, "Warning", "The receiver is busy, try again."}}));
}

// ---- The new-protocol network panel.

class NewPanelFetch : public ::testing::Test {
protected:
    // Connects as receiver kind 1, opens the new data link page in mode 3, and lets its settings
    // query time out so the form is usable. Selecting protocol data 2 makes the Get source button
    // visible. The caster's address and port are set, and prompts and calls are cleared so setup
    // traffic never counts.
    void SetUp() override {
        registerOnce();
        h.makeFrame();
        h.connectAs(1);
        Varnok::setUiScale(1.0);
        h.frame()->onCommand("DataLink");
        h.deliver();
        page = qobject_cast<Varnok::DataLinkWidget*>(h.frame()->page("DataLink"));
        ASSERT_NE(page, nullptr);
        rx.mode(3);
        net = page->netPanel();
        ASSERT_EQ(page->shownPanel(), net);
        fireTimer(net, queryTimerOf(net));  // the settings query ends unanswered
        h.deliver();
        f = net->form();
        f->cbProtocol->setCurrentIndex(f->cbProtocol->findData(2));
        ASSERT_FALSE(f->tbGetSource->isHidden());
        ASSERT_TRUE(f->tbGetSource->isEnabled());
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        f->leAddress->setText("127.0.0.1");
        f->lePort->setText(QString::number(server.serverPort()));
        h.prompts.shown.clear();
        h.clearCalls();
    }
    void TearDown() override { Varnok::setUiScale(0.0); }

    void choose(int method) {
        h.prompts.answerNextDialog([method](QDialog* d) {
            d->findChild<QRadioButton*>(method == 1 ? "radioButton_deviceNet"
                                                    : "radioButton_socket")
                ->setChecked(true);
            return int(QDialog::Accepted);
        });
    }
    // The new panel's idle state: operation state 0, no fetch, no timer running, Get and address
    // enabled, normal cursor.
    bool editorsBack() {
        return net->operationState() == 0 && !net->sourceFetch()->isRunning() &&
               !net->anyTimerRunning() && f->tbGetSource->isEnabled() &&
               f->leAddress->isEnabled() && !overrideCursorSet();
    }
    // Get with "Mobile Net": after the panel's short timers it connects and sends the request.
    void start() {
        choose(0);
        f->tbGetSource->click();
        // The state changes at the click, but the connection comes only after the panel's short
        // timers run, hence the wait.
        ASSERT_EQ(net->operationState(), WirelessWidget::kFetchBySocket);
        ASSERT_TRUE(h.waitFor([&] { return server.hasPendingConnections(); }, kWait));
        EXPECT_FALSE(f->tbGetSource->isEnabled());
        EXPECT_TRUE(overrideCursorSet());
        peer.reset(server.nextPendingConnection());
        request.clear();
        ASSERT_TRUE(h.waitFor(
            [&] {
                request += peer->readAll();
                return request.endsWith("\r\n\r\n");
            },
            kWait));
    }
    void dial(std::uint16_t status) {
        h.script().answer<void(QX_MODEM_DIAL_STATUS_STRUCT&)>(
            "Get_Modem_Dial_Status", [status](QX_MODEM_DIAL_STATUS_STRUCT& s) {
                s = QX_MODEM_DIAL_STATUS_STRUCT{};
                s.status = status;
            });
        h.fireFromThread(5, 0x20u);
        h.deliver();
    }
    // Same 4096-byte reads as in ThroughDial, each one fired and delivered in turn.
    void receiverTable(const QByteArray& table) {
        for (qsizetype at = 0; at < table.size(); at += 4096) {
            auto copy = std::make_shared<QByteArray>(table.mid(at, 4096));
            h.script().answer<void(char*, int*)>("Get_Gprs_GetList", [copy](char* out, int* n) {
                std::memcpy(out, copy->constData(), static_cast<std::size_t>(copy->size()));
                *n = static_cast<int>(copy->size());
            });
            h.fireFromThread(6, 0x2000u);
            h.deliver();
        }
    }
    // Get with "Device GPRS", waiting for the dial-status query its start sends.
    void startThroughDial() {
        choose(1);
        f->tbGetSource->click();
        ASSERT_EQ(net->operationState(), WirelessWidget::kFetchThroughReceiver);
        // The dial-status query is sent after a timer, so it is waited for rather than checked at
        // once.
        ASSERT_TRUE(
            h.waitFor([&] { return !calls(h, "Send_Modem_Dial_Status_Query").empty(); }, kWait));
    }

    ShellHarness h;
    NewReceiver rx{h};
    Varnok::DataLinkWidget* page = nullptr;
    WirelessWidget* net = nullptr;
    Ui::WirelessWidgetClass* f = nullptr;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    QByteArray request;
};

// The new panel's success box has the title "Information", where the old one used "Info".
const Prompt kNewGot{Prompts::Information, "Information", "Successed to get source table !"};
const Prompt kEnterParameters{Prompts::Critical, "Error", "Please enter parameters."};

TEST_F(NewPanelFetch, EveryCorpusTableCutAnywhereFillsTheList) {
    const struct {
        const char* file;
        int names;
    } tables[] = {
        {"sapos_NI.sourcetable", 3}, {"frednet.sourcetable", 47}, {"geortk.sourcetable", 68}};
    for (const auto& t : tables) {
        const QByteArray table = corpusTable(t.file);
        ASSERT_FALSE(table.isEmpty());
        const qsizetype marker = table.indexOf("ENDSOURCETABLE");
        const struct {
            const char* how;
            qsizetype step;  // 0: the cuts below
            QList<qsizetype> cuts;
        } schedules[] = {{"whole", 0, {}},
                         {"byte by byte", 1, {}},
                         {"in 7-byte pieces", 7, {}},
                         {"split in the marker", 0, {marker + 3, marker + 10}},
                         {"a record split", 0, {table.indexOf("\nSTR;") + 3}}};
        for (const auto& s : schedules) {
            SCOPED_TRACE(std::string(t.file) + " " + s.how);
            h.prompts.shown.clear();
            // "OLD" must be replaced by the fetched names, which the list comparison below checks.
            f->cbSource->clear();
            f->cbSource->addItem("OLD");
            start();
            EXPECT_EQ(request,
                      QByteArray("GET / HTTP/1.0\r\nUser-Agent: NTRIP Varnok\r\nAccept: */*\r\n"
                                 "Connection: close\r\nAuthorization: Basic Og==\r\n\r\n"));
            QList<qsizetype> cuts = s.cuts;
            // Step schedules add cuts every step bytes (7, 14, 21 and so on); the s.step > 0 test
            // leaves cut-list schedules as they are. A 20-byte table in 7-byte pieces gets cuts 7,
            // 14 and 20.
            for (qsizetype at = s.step; s.step > 0 && at < table.size(); at += s.step) {
                cuts.append(at);
            }
            cuts.append(table.size());
            qsizetype from = 0;
            for (qsizetype cut : cuts) {
                peer->write(table.mid(from, cut - from));
                from = cut;
                // Only cut-list schedules flush and deliver after each piece, so those pieces are
                // read separately. Step pieces may arrive merged.
                if (s.step == 0) {
                    peer->flush();
                    h.deliver();
                }
            }
            peer->flush();
            ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
            EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kNewGot});
            EXPECT_EQ(items(f->cbSource), strNames(table));
            EXPECT_EQ(f->cbSource->count(), t.names);
            EXPECT_EQ(f->cbSource->currentIndex(), 0);
            EXPECT_TRUE(editorsBack());
        }
    }
}

TEST_F(NewPanelFetch, SocketFailuresKeepTheListAndGiveTheEditorsBack) {
    f->cbSource->addItem("KEPT");
    // Missing fields of a record never read: named as not read, no dialog.
    f->leAddress->clear();
    f->lePort->clear();
    f->tbGetSource->click();
    EXPECT_EQ(prompts(h.prompts),
              (std::vector<Prompt>{
                  {Prompts::Critical, "Error",
                   "Please enter parameters.\nAddress was not read from the receiver: press Get at "
                   "the foot of the page to read it, or enter it to set it.\nPort was not read "
                   "from the receiver: press Get at the foot of the page to read it, or enter it "
                   "to set it."}}));
    EXPECT_TRUE(h.prompts.dialogsRun.empty());
    // Cancelled dialog: nothing happens.
    f->leAddress->setText("127.0.0.1");
    f->lePort->setText(QString::number(freeLoopbackPort()));
    h.prompts.shown.clear();
    // No answer is scripted, so the dialog is cancelled and the panel must stay idle.
    f->tbGetSource->click();
    EXPECT_EQ(h.prompts.dialogsRun, std::vector<QString>{"SelectGetSourceMethodClass"});
    EXPECT_TRUE(editorsBack());
    // Nobody listening.
    choose(0);
    f->tbGetSource->click();
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kNoConnection});
    EXPECT_TRUE(editorsBack());
    // The caster hangs up before any record: said at once.
    h.prompts.shown.clear();
    f->lePort->setText(QString::number(server.serverPort()));
    start();
    const QByteArray table = corpusTable("frednet.sourcetable");
    // Everything before the first record's newline, then a close: the empty-close warning, with
    // the list untouched.
    peer->write(table.left(table.indexOf("\nSTR;")));
    peer->disconnectFromHost();
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kClosedEmpty});
    EXPECT_EQ(items(f->cbSource), QStringList{"KEPT"});
    EXPECT_TRUE(editorsBack());
    // The socket path never talks to the receiver.
    EXPECT_TRUE(calls(h, "Send_").empty());
}

TEST_F(NewPanelFetch, ThroughTheDialledModem) {
    f->leAddress->setText("192.168.1.20");
    f->lePort->setText("2101");
    startThroughDial();
    EXPECT_FALSE(f->tbGetSource->isEnabled());
    dial(1);
    // Dialled: exactly one list query goes out.
    EXPECT_EQ(calls(h, "Send_NetLink_Source_List_Query").size(), 1u);
    const QByteArray table = "SOURCETABLE 200 OK\r\n" + corpusTable("frednet.sourcetable");
    receiverTable(table);
    EXPECT_EQ(prompts(h.prompts), std::vector<Prompt>{kNewGot});
    EXPECT_EQ(items(f->cbSource), strNames(table));
    EXPECT_EQ(f->cbSource->count(), 47);
    EXPECT_TRUE(editorsBack());
}

TEST_F(NewPanelFetch, DialPathRefusals) {
    f->cbSource->addItem("KEPT");
    // A host name cannot go in the address record: refused at the start, nothing sent.
    f->leAddress->setText("caster.example");
    choose(1);
    f->tbGetSource->click();
    // The refusal comes after the method dialog, so the test waits for the box.
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts), (std::vector<Prompt>{{Prompts::Critical, "Error",
                                                        "Please enter parameters.\nAddress: not "
                                                        "an IP address."}}));
    EXPECT_TRUE(calls(h, "Send_").empty());
    EXPECT_TRUE(editorsBack());

    // The modem is not dialled.
    h.prompts.shown.clear();
    f->leAddress->setText("192.168.1.20");
    startThroughDial();
    dial(0);
    EXPECT_EQ(prompts(h.prompts),
              (std::vector<Prompt>{{Prompts::Warning, "Warning", "Dial modem on first."}}));
    EXPECT_TRUE(calls(h, "Send_NetLink").empty());
    EXPECT_TRUE(editorsBack());

    // Dialled, but no table comes.
    h.prompts.shown.clear();
    Varnok::setUiScale(0.002);
    startThroughDial();
    dial(1);
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }, kWait));
    EXPECT_EQ(prompts(h.prompts),
              (std::vector<Prompt>{{Prompts::Warning, "Warning", "Failed to get source table!"}}));
    EXPECT_EQ(items(f->cbSource), QStringList{"KEPT"});
    EXPECT_TRUE(editorsBack());
}

TEST_F(NewPanelFetch, LeavingMidFetchEndsItWithoutAWord) {
    f->cbSource->addItem("KEPT");
    // By socket, half the table in.
    start();
    const QByteArray table = corpusTable("sapos_NI.sourcetable");
    peer->write(table.left(100));
    peer->flush();
    h.deliver();
    net->deactivate();
    EXPECT_TRUE(editorsBack());
    ASSERT_TRUE(h.waitFor(
        [&] {
            peer->write(table.mid(100));
            return peer->state() == QAbstractSocket::UnconnectedState ||
                   peer->waitForDisconnected(10);
        },
        kWait));
    h.deliver();
    EXPECT_TRUE(h.prompts.shown.empty());

    // Chosen but not started yet: the start never comes.
    choose(0);
    // The click and deactivate come before the panel's timers fire, so the deferred connect must
    // never happen.
    f->tbGetSource->click();
    net->deactivate();
    EXPECT_TRUE(editorsBack());
    h.deliver();
    EXPECT_FALSE(server.hasPendingConnections());

    // Through the modem, waiting for the table.
    f->leAddress->setText("192.168.1.20");
    startThroughDial();
    dial(1);
    // Closing the frame while the table is awaited; the table that arrives afterwards must neither
    // prompt nor change the list.
    h.frame()->close();
    h.deliver();
    EXPECT_TRUE(editorsBack());
    receiverTable(corpusTable("geortk.sourcetable"));
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(items(f->cbSource), QStringList{"KEPT"});
}

}  // namespace
