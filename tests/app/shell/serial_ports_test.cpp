// The serial port list over fake devices: ptys behind by-id style links, a device that is
// unplugged and plugged into another socket, a number the user's map holds, a device the user
// may not open, and the connection page's port box following the plugging.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "BVComm/Bluetooth.h"
#include "BVComm/PortPaths.h"
#include "FakeBluetoothBackend.h"
#include "com_port_map.h"
#include "connect.h"
#include "device_manager.h"
#include "serial_ports.h"
#include "shell_harness.h"
#include "ui_connect.h"

namespace varnok_test {
namespace {

using Brevan2011::BVComm::ComPortPath;
using Varnok::SerialDevice;
using Varnok::SerialPorts;

// A pseudo-terminal standing in for a USB serial adapter.
class Pty {
public:
    Pty() {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0) {
            node_ = QString::fromLocal8Bit(::ptsname(fd_));
        }
    }
    ~Pty() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const QString& node() const { return node_; }

private:
    int fd_ = -1;
    QString node_;
};

const QString kById = QStringLiteral("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");

class SerialPortList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Brevan2011::BVComm::ClearPortPaths();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("by-id")));
        byId = dir.filePath(QStringLiteral("by-id"));
        store = dir.filePath(QStringLiteral("serialports.vnk"));
    }
    void TearDown() override { Brevan2011::BVComm::ClearPortPaths(); }

    // The adapter as the system lists it, its link leading to node.
    QList<SerialDevice> plugged(const QString& node) {
        const QString link = byId + QLatin1Char('/') + kById;
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(node, link));
        QList<SerialDevice> devices{SerialDevice{
            node, QString(), QStringLiteral("FTDI FT232R USB UART"), QStringLiteral("A1B2C3")}};
        SerialPorts::resolveStablePaths(devices, byId);
        return devices;
    }

    QTemporaryDir dir;
    QString byId;
    QString store;
};

TEST_F(SerialPortList, ADeviceKeepsItsNumberAcrossReplugUnplugAndRestart) {
    Pty first;
    Pty second;
    Pty other;
    ASSERT_FALSE(first.node().isEmpty());

    QList<SerialDevice> devices = plugged(first.node());
    ASSERT_EQ(devices[0].stablePath, byId + QLatin1Char('/') + kById);
    // A device without a link is listed by its node.
    devices.append(SerialDevice{other.node(), QString(), QString(), QString()});
    SerialPorts::resolveStablePaths(devices, byId);
    EXPECT_TRUE(devices[1].stablePath.isEmpty());

    QMap<int, SerialDevice> numbered = SerialPorts(store).update(devices);
    ASSERT_EQ(numbered.keys(), (QList<int>{1, 2}));
    EXPECT_EQ(ComPortPath(1, false), first.node().toStdString());
    EXPECT_EQ(ComPortPath(2, false), other.node().toStdString());
    EXPECT_EQ(SerialPorts::label(QStringLiteral("COM"), 1, &numbered[1]),
              QStringLiteral("COM1 \u2013 FTDI FT232R USB UART (A1B2C3) ") + first.node());
    EXPECT_EQ(SerialPorts::label(QStringLiteral("COM"), 2, &numbered[2]),
              QStringLiteral("COM2 \u2013 ") + other.node());

    // Unplugged: its number opens nothing, not the first UART, and no one else takes it; after
    // a restart (the stored file) it is still named as it was listed.
    SerialPorts restarted(store);
    numbered = restarted.update({devices[1]});
    EXPECT_EQ(numbered.keys(), QList<int>{2});
    EXPECT_EQ(ComPortPath(1, false), (byId + QLatin1Char('/') + kById).toStdString());
    EXPECT_EQ(restarted.absentName(1), QStringLiteral("FTDI FT232R USB UART (A1B2C3)"));
    EXPECT_EQ(restarted.absentName(2), QString()) << "present";
    EXPECT_TRUE(restarted.holds(1) && restarted.holds(2));
    EXPECT_FALSE(restarted.holds(3));

    // Plugged into another socket after a restart (a new list from the stored file): the same
    // number leads to its new node.
    devices = plugged(second.node());
    numbered = SerialPorts(store).update(devices);
    ASSERT_EQ(numbered.keys(), QList<int>{1});
    EXPECT_EQ(ComPortPath(1, false), second.node().toStdString());
    EXPECT_EQ(numbered[1].node, second.node());
}

TEST_F(SerialPortList, ANumberTheUsersMapHoldsIsLeftToIt) {
    Pty pty;
    ASSERT_EQ(Varnok::applyComPortMap(QStringLiteral("1=/dev/pts/999")), 1);
    const QMap<int, SerialDevice> numbered = SerialPorts(store).update(plugged(pty.node()));
    EXPECT_EQ(numbered.keys(), QList<int>{2});
    EXPECT_EQ(ComPortPath(1, false), "/dev/pts/999");
    EXPECT_EQ(ComPortPath(2, false), pty.node().toStdString());
}

TEST_F(SerialPortList, ADeviceTheUserMayNotOpenSaysWhatToDo) {
    const QString path = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const bool root = ::geteuid() == 0;
    QString group;
    if (root) {
        // As the system has it: root:dialout 0660, tried by an ordinary user.
        const struct group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(::chown(path.toLocal8Bit().constData(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0660), 0);
        ASSERT_EQ(::seteuid(65534), 0);
        group = QStringLiteral("dialout");
    } else {
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0), 0);
        group = QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
    }
    const QString refused = SerialPorts::accessProblem(path);
    const QString missing = SerialPorts::accessProblem(dir.filePath(QStringLiteral("ttyUSB9")));
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(refused, QStringLiteral("No permission to open %1: add your user to the %2 group "
                                      "and log in again.")
                           .arg(path, group));
    EXPECT_TRUE(missing.isEmpty()) << "a missing device fails as before";
}

// A udev monitor in a test's hands: events queued by the test, announced on a pipe as the
// netlink socket announces them.
class FakeMonitor : public Varnok::SerialPortWatch::Monitor {
public:
    struct Shared {
        Shared() = default;
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        // Closed once the last watcher, which owns a share, is gone.
        ~Shared() {
            for (int fd : pipe) {
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        }
        int pipe[2] = {-1, -1};
        std::deque<Varnok::SerialPortWatch::Event> events;
    };
    explicit FakeMonitor(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    int descriptor() const override { return shared_->pipe[0]; }
    bool receive(Varnok::SerialPortWatch::Event& event) override {
        char byte = 0;
        if (shared_->events.empty() || ::read(shared_->pipe[0], &byte, 1) != 1) {
            return false;
        }
        event = shared_->events.front();
        shared_->events.pop_front();
        return true;
    }

private:
    std::shared_ptr<Shared> shared_;
};

// The page: the labelled port list follows plugging while it is shown, the chosen number stays
// chosen, and a device the user may not open says so instead of failing the connection.
class SerialPortPage : public SerialPortList {
protected:
    void SetUp() override {
        SerialPortList::SetUp();
        ASSERT_EQ(::pipe2(udev->pipe, O_NONBLOCK | O_CLOEXEC), 0);
        Varnok::SerialPortWatch::setMonitorFactory(
            [this] { return std::make_unique<FakeMonitor>(udev); });
        SerialPorts::setSource([this] {
            ++listings;
            return present;
        });
        frame = h.makeFrame();
        frame->onCommand(QStringLiteral("Connection"));
        page = qobject_cast<Varnok::Connect*>(frame->page(QStringLiteral("Connection")));
        ASSERT_NE(page, nullptr);
        ui = page->form();
        ui->comboBox_connect->setCurrentIndex(ui->comboBox_connect->findData(0));
    }
    void TearDown() override {
        SerialPorts::setSource({});
        Varnok::SerialPortWatch::setMonitorFactory({});
        SerialPortList::TearDown();
    }
    QString portText(int number) const {
        const int i = ui->comboBox_port->findData(number);
        return i < 0 ? QString() : ui->comboBox_port->itemText(i);
    }
    void announce(const char* action, const char* subsystem, const QString& node) {
        udev->events.push_back({QString::fromLatin1(action), QString::fromLatin1(subsystem), node});
        ASSERT_EQ(::write(udev->pipe[1], "e", 1), 1);
    }
    // The page has read every event announced so far.
    bool eventsTaken() {
        return ShellHarness::waitFor([this] { return udev->events.empty(); });
    }

    std::shared_ptr<FakeMonitor::Shared> udev = std::make_shared<FakeMonitor::Shared>();
    int listings = 0;
    ShellHarness h;
    QList<SerialDevice> present;
    Varnok::FatherWidget* frame = nullptr;
    Varnok::Connect* page = nullptr;
    Ui::Connect* ui = nullptr;
};

// The list is read again when udev says a tty came or went, and only then: nothing polls.
TEST_F(SerialPortPage, ThePortListFollowsPluggingWhileShown) {
    Pty pty;
    EXPECT_EQ(portText(1), QStringLiteral("COM1"));
    ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(3));
    const QString label = QStringLiteral("COM1 \u2013 FTDI FT232R USB UART (A1B2C3) ") + pty.node();

    const struct {
        const char* what;
        const char* action;
        const char* subsystem;
        bool plug;
        bool read;  // the list is read again
        QString shown;
    } rows[] = {
        {"a tty is added", "add", "tty", true, true, label},
        {"a tty's attributes change", "change", "tty", false, false, label},
        {"another subsystem's device is removed", "remove", "usb", false, false, label},
        {"the tty is removed", "remove", "tty", false, true,
         QStringLiteral("COM1 \u2013 FTDI FT232R USB UART (A1B2C3)")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        present = r.plug ? plugged(pty.node()) : QList<SerialDevice>();
        const int before = listings;
        announce(r.action, r.subsystem, pty.node());
        ASSERT_TRUE(eventsTaken()) << "the page reads the monitor's event";
        EXPECT_TRUE(ShellHarness::waitFor([&] { return portText(1) == r.shown; }))
            << portText(1).toStdString();
        EXPECT_EQ(listings - before, r.read ? 1 : 0);
        EXPECT_EQ(page->comPort(), 3) << "the chosen number stays chosen";
    }
    EXPECT_EQ(ui->comboBox_port->currentData().toInt(), 3);
    for (const QTimer* t : page->findChildren<QTimer*>()) {
        EXPECT_FALSE(t->isActive() && t->interval() > 0 && !t->isSingleShot())
            << "no timer repeats on the page";
    }
}

// Without a udev daemon no event comes: the page reads the list each time it is shown.
TEST_F(SerialPortPage, ThePortListIsReadWhenThePageIsShown) {
    Pty pty;
    frame->backAction()->trigger();
    present = plugged(pty.node());
    frame->onCommand(QStringLiteral("Connection"));
    EXPECT_EQ(portText(1),
              QStringLiteral("COM1 \u2013 FTDI FT232R USB UART (A1B2C3) ") + pty.node());
}

TEST_F(SerialPortPage, ADeviceTheUserMayNotOpenStopsTheAttemptWithWhatToDo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to act as another user";
    }
    const QString path = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const struct group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    ASSERT_EQ(::chown(path.toLocal8Bit().constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0660), 0);
    Brevan2011::BVComm::SetComPortPath(4, path.toStdString());
    ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(4));
    h.clearCalls();
    h.prompts.shown.clear();
    ASSERT_EQ(::seteuid(65534), 0);
    page->connectAction()->trigger();
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(h.prompts.shown[0].text,
              QStringLiteral("No permission to open %1: add your user to the dialout group and "
                             "log in again.")
                  .arg(path));
    EXPECT_TRUE(h.callsStartingWith("Port_Open").empty());
}

// A number the user's map leads elsewhere shows where it leads; the others stay as they were.
TEST_F(SerialPortPage, ANumberTheUsersMapHoldsShowsWhereItLeads) {
    const QString path = dir.filePath(QStringLiteral("ttyACM7"));
    ASSERT_EQ(Varnok::applyComPortMap(QStringLiteral("6=") + path), 1);
    Varnok::Connect fresh(nullptr);
    const QComboBox* box = fresh.form()->comboBox_port;
    EXPECT_EQ(box->itemText(box->findData(6)), QStringLiteral("COM6 \u2013 ") + path);
    EXPECT_EQ(box->itemText(box->findData(2)), QStringLiteral("COM2"));
}

// A device node that is not there fails the connection, and the user learns which one and the
// likely why: a number the user's map leads to a node that does not exist, and an adapter
// unplugged since it was listed.
TEST_F(SerialPortPage, AMissingDeviceNodeIsNamedAfterTheFailure) {
    Varnok::DeviceManager::instance()->setSessionFactory({});  // the landed session opens it
    ui->cbAuto->setChecked(false);
    const QString absent = dir.filePath(QStringLiteral("ttyUSB9"));
    ASSERT_EQ(Varnok::applyComPortMap(QStringLiteral("5=") + absent), 1);
    const QString link = byId + QLatin1Char('/') + kById;
    {
        Pty pty;
        present = plugged(pty.node());
        announce("add", "tty", pty.node());
        ASSERT_TRUE(ShellHarness::waitFor([&] { return portText(1) != QStringLiteral("COM1"); }))
            << "the plugged adapter never reached the list";
    }
    // Unplugged: the node and its link are gone.
    QFile::remove(link);
    present.clear();
    announce("remove", "tty", QString());
    const QString name = QStringLiteral("FTDI FT232R USB UART (A1B2C3)");
    ASSERT_TRUE(ShellHarness::waitFor([&] {
        return portText(1) == QStringLiteral("COM1 \u2013 ") + name;
    })) << "the unplugged adapter is listed by its name: "
        << portText(1).toStdString();
    const struct {
        int number;
        QString path;
        QString named;  // as the failure names it
    } cases[] = {{5, absent, absent}, {1, link, name}};
    for (const auto& c : cases) {
        ASSERT_EQ(ComPortPath(c.number, false), c.path.toStdString());
        ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(c.number));
        h.prompts.shown.clear();
        h.prompts.answerNextDialog([](QDialog* d) { return d->exec(); });
        page->connectAction()->trigger();
        ASSERT_TRUE(ShellHarness::waitFor([&] { return !h.prompts.shown.empty(); }))
            << "the failure was never said, COM" << c.number;
        EXPECT_EQ(h.prompts.shown[0].text,
                  QStringLiteral("Connection Failed!\nThe device %1 is not there (unplugged?).")
                      .arg(c.named))
            << c.number;
        EXPECT_EQ(Varnok::DeviceManager::instance()->workingStatus(), 0);
    }
}

// A Bluetooth binding's COM box lists plain numbers and none that a serial device holds,
// present, unplugged or led by the user's map; back on "Port" the serial labels return.
TEST_F(SerialPortPage, TheBluetoothComBoxOffersNoSerialDevicesNumber) {
    auto radio = std::make_shared<FakeBluetoothBackend::State>();
    Varnok::Connect::setBluetoothFactory([radio] {
        return std::make_unique<Brevan2011::BVComm::Bluetooth>(
            std::make_unique<FakeBluetoothBackend>(radio));
    });
    struct Restore {
        ~Restore() { Varnok::Connect::setBluetoothFactory({}); }
    } restore;
    ASSERT_EQ(Varnok::applyComPortMap(QStringLiteral("2=") + dir.filePath("ttyACM2")), 1);
    Pty unplugged;
    Pty pty;
    present = plugged(unplugged.node());
    announce("add", "tty", unplugged.node());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return portText(1) != QStringLiteral("COM1"); }));
    // The first adapter goes; another device comes and gets a number of its own.
    present = {SerialDevice{pty.node(), QString(), QStringLiteral("USB ACM"), QString()}};
    announce("add", "tty", pty.node());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return portText(3).contains(pty.node()); }))
        << portText(3).toStdString();
    ui->comboBox_port->setCurrentIndex(ui->comboBox_port->findData(1));
    for (const int method : {1, 101}) {
        SCOPED_TRACE(method);
        ui->comboBox_connect->setCurrentIndex(ui->comboBox_connect->findData(method));
        const QComboBox* box = ui->comboBox_port;
        ASSERT_GT(box->count(), 0);
        for (int i = 0; i < box->count(); ++i) {
            const int n = box->itemData(i).toInt();
            EXPECT_EQ(box->itemText(i), QStringLiteral("COM%1").arg(n));
            EXPECT_FALSE(n == 1 || n == 2 || n == 3) << "COM" << n << " is a serial device's";
        }
        EXPECT_EQ(page->comPort(), box->currentData().toInt());
        EXPECT_EQ(page->comPort(), 4) << "the first number no serial device holds";
    }
    ui->comboBox_connect->setCurrentIndex(ui->comboBox_connect->findData(0));
    EXPECT_EQ(portText(1), QStringLiteral("COM1 \u2013 FTDI FT232R USB UART (A1B2C3)"));
    EXPECT_TRUE(portText(3).contains(pty.node()));
}

}  // namespace
}  // namespace varnok_test
