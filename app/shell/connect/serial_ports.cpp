/*
 * Numbers the serial devices found on this machine as COM ports and reports when a tty comes or
 * goes. The device list comes from QSerialPortInfo, with stable paths filled in from the by-id
 * links, unless a Source was set in its place. SerialPorts::update merges that list with the
 * numbers file, gives unknown devices the lowest free numbers and leads each number to a path
 * through the port library. It records each path it leads in a process-wide map so a later update
 * can tell its own paths from ones set by others. SerialPortWatch turns a Monitor's readable
 * descriptor into one portsChanged signal per burst of add or remove events.
 */
#include "serial_ports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <QSocketNotifier>

#include <fcntl.h>
#include <grp.h>
#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>

#include "BVComm/PortPaths.h"
#include "atomic_file.h"
#include "config_paths.h"

namespace Varnok {

namespace {

using Brevan2011::BVComm::ComPortPath;
using Brevan2011::BVComm::SetComPortPath;

// Valid COM numbers run from 1 to this; load drops lines outside the range and update hands out no
// number above it.
constexpr int kMaxComNumber = 255;

// A function-local static, so it is shared process-wide; while it is empty, present() lists the
// system's devices.
SerialPorts::Source& sourceSlot() {
    static SerialPorts::Source source;
    return source;
}

// What this program led each number to last; a number led elsewhere since belongs to another.
std::map<int, std::string>& ledByUs() {
    // Shared by every SerialPorts instance, so one update sees the paths another one led.
    static std::map<int, std::string> led;
    return led;
}

std::string defaultPath(int number) {
    // The path a number has when nobody has led it elsewhere: COM1 gives /dev/ttyS0 and COM3 gives
    // /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(number - 1);
}

// Led elsewhere by the user's map or a caller of the port library: not ours to number.
bool heldByOthers(int number) {
    // If we led 4 to /dev/ttyUSB0 and it still leads there, it is ours; if it now leads to
    // /dev/pts/5 instead, it is held by others; an untouched /dev/ttyS3 counts as free.
    const std::string now = ComPortPath(number, false);
    const auto it = ledByUs().find(number);
    if (it != ledByUs().end() && it->second == now) {
        return false;
    }
    return now != defaultPath(number);
}

void lead(int number, const QString& path) {
    const std::string p = path.toStdString();
    SetComPortPath(number, p);
    // Recorded only after the port library has the path, so heldByOthers then treats the number as
    // ours.
    ledByUs()[number] = p;
}

}  // namespace

QList<SerialDevice> SerialPorts::systemDevices() {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice d;
        d.node = info.systemLocation();
        const QString maker = info.manufacturer().trimmed();
        const QString product = info.description().trimmed();
        // Avoids repeating the maker: maker "FTDI" with product "FTDI FT232R" gives "FTDI FT232R";
        // "Acme" with "Cable" gives "Acme Cable"; an empty product gives just the maker.
        d.description = maker.isEmpty() || product.startsWith(maker)
                            ? product
                            : (product.isEmpty() ? maker : maker + QLatin1Char(' ') + product);
        d.serialNumber = info.serialNumber().trimmed();
        devices.append(d);
    }
    resolveStablePaths(devices);
    return devices;
}

void SerialPorts::resolveStablePaths(QList<SerialDevice>& devices, const QString& byIdDir) {
    // Sorted by name, so when several links lead to one node the first by name becomes its stable
    // path.
    const QFileInfoList links = QDir(byIdDir).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (SerialDevice& d : devices) {
        const QString node = QFileInfo(d.node).canonicalFilePath();
        // The node does not resolve, so the device is left without a stable path and key() falls
        // back to its node.
        if (node.isEmpty()) {
            continue;
        }
        for (const QFileInfo& link : links) {
            if (link.isSymLink() && link.canonicalFilePath() == node) {
                d.stablePath = link.absoluteFilePath();
                break;
            }
        }
    }
}

void SerialPorts::setSource(Source source) {
    sourceSlot() = std::move(source);
}

bool SerialPorts::hasSource() {
    return static_cast<bool>(sourceSlot());
}

QList<SerialDevice> SerialPorts::present() {
    const Source& source = sourceSlot();
    return source ? source() : systemDevices();
}

SerialPorts::SerialPorts(QString storePath) : store_(std::move(storePath)) {
    if (store_.isEmpty()) {
        store_ = QString::fromStdString(ConfigPaths::filePath("serialports"));
    }
}

QMap<QString, int> SerialPorts::load(QMap<QString, QString>* names) const {
    QMap<QString, int> numbers;
    QFile file(store_);
    // With no readable file every device counts as fresh, and update writes the file anew.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return numbers;
    }
    QSet<int> used;
    // "<number> <path>" a line, then a tab and the device's name when it had one; anything
    // else, or a number given twice, is skipped.
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        QString name;
        // The name is split off before the rest is trimmed, so spaces inside a name survive.
        if (const qsizetype tab = line.indexOf(QLatin1Char('\t')); tab >= 0) {
            name = line.mid(tab + 1).trimmed();
            line.truncate(tab);
        }
        line = line.trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        // "3 /dev/ttyUSB0" gives number 3 and key "/dev/ttyUSB0"; a line with no space or with a
        // non-numeric first word leaves ok false.
        const int number = space > 0 ? line.left(space).toInt(&ok) : 0;
        const QString key = space > 0 ? line.mid(space + 1).trimmed() : QString();
        // The first line wins: a later line that repeats its number or its key is dropped.
        if (!ok || number < 1 || number > kMaxComNumber || !key.startsWith(QLatin1Char('/')) ||
            used.contains(number) || numbers.contains(key)) {
            continue;
        }
        used.insert(number);
        numbers.insert(key, number);
        if (names != nullptr && !name.isEmpty()) {
            names->insert(key, name);
        }
    }
    return numbers;
}

void SerialPorts::save(const QMap<QString, int>& numbers,
                       const QMap<QString, QString>& names) const {
    std::string bytes;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        // QMap iterates by key, so the file is written sorted by path, in the same format load
        // reads.
        bytes += std::to_string(it.value()) + ' ' + it.key().toStdString();
        const QString name = names.value(it.key());
        if (!name.isEmpty()) {
            bytes += '\t' + name.toStdString();
        }
        bytes += '\n';
    }
    // errno is cleared so a stale value is not reported; EIO stands in when the write fails
    // without setting it.
    errno = 0;
    if (!AtomicFile::write(store_.toStdString(), bytes)) {
        // The numbers are then given anew at each look; the user hears of the folder once.
        const int error = errno != 0 ? errno : EIO;
        ConfigPaths::reportProblem(QFileInfo(store_).path().toStdString(), error);
    }
}

QMap<int, SerialDevice> SerialPorts::update(const QList<SerialDevice>& devices) {
    QMap<QString, QString> names;
    QMap<QString, int> numbers = load(&names);
    // Copies kept so the file is rewritten only when a number or a name actually changed.
    const QMap<QString, int> stored = numbers;
    const QMap<QString, QString> storedNames = names;
    QMap<int, SerialDevice> present;
    QSet<int> taken;
    // Numbers of remembered but absent devices are taken too, so they are never handed to another
    // device.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        taken.insert(it.value());
    }
    QList<SerialDevice> fresh;
    for (const SerialDevice& d : devices) {
        if (d.node.isEmpty()) {
            continue;
        }
        const auto found = numbers.constFind(d.key());
        // A stored number goes to the device when it is still ours and not yet given; a number now
        // held by others sends the device off for a new one; a second device with the same key is
        // dropped.
        if (found != numbers.cend() && !heldByOthers(found.value()) &&
            !present.contains(found.value())) {
            present.insert(found.value(), d);
        } else if (found == numbers.cend() || heldByOthers(found.value())) {
            fresh.append(d);
        }
    }
    // next only grows, so each fresh device gets the lowest number still free after the one before
    // it.
    int next = 1;
    for (const SerialDevice& d : std::as_const(fresh)) {
        while (next <= kMaxComNumber && (taken.contains(next) || heldByOthers(next))) {
            ++next;
        }
        // Once 255 is passed, the remaining fresh devices get no number and are left out of the
        // result.
        if (next > kMaxComNumber) {
            break;
        }
        numbers.insert(d.key(), next);
        taken.insert(next);
        present.insert(next, d);
    }
    // Rebuilt on each update, so absentName and holds describe only the last one.
    absent_.clear();
    held_.clear();
    // A number held by others whose device is absent is still in held_, but it is neither led nor
    // listed as absent.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const int number = it.value();
        held_.insert(number);
        if (present.contains(number)) {
            const SerialDevice& d = present.value(number);
            lead(number, d.node);
            // Kept so that the device, unplugged, is still named as it was listed.
            if (const QString name = deviceName(d); !name.isEmpty()) {
                names.insert(it.key(), name);
            }
        } else if (!heldByOthers(number)) {
            // An absent device's number opens nothing rather than another device.
            lead(number, it.key());
            absent_.insert(number, names.value(it.key()));
        }
    }
    if (numbers != stored || names != storedNames) {
        save(numbers, names);
    }
    return present;
}

QString SerialPorts::absentName(int number) const {
    return absent_.value(number);
}

QString SerialPorts::deviceName(const SerialDevice& device) {
    QString text = device.description;
    if (!device.serialNumber.isEmpty()) {
        if (!text.isEmpty()) {
            text += QLatin1Char(' ');
        }
        text += QLatin1Char('(') + device.serialNumber + QLatin1Char(')');
    }
    return text;
}

QString SerialPorts::label(const QString& com, int number, const SerialDevice* device) {
    QString text = com + QString::number(number);
    if (device == nullptr) {
        return text;
    }
    QString name = deviceName(*device);
    // The space goes only between a non-empty name and a node, so an unplugged device's label has
    // no trailing space.
    if (!name.isEmpty() && !device->node.isEmpty()) {
        name += QLatin1Char(' ');
    }
    return text + QStringLiteral(" \u2013 ") + name + device->node;
}

QString SerialPorts::accessProblem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Access is checked with effective IDs; a missing file (ENOENT) or any error other than EACCES
    // gives no message.
    if (path.isEmpty() || ::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) == 0 ||
        errno != EACCES) {
        return QString();
    }
    // Falls back to dialout when stat fails or the node belongs to group 0.
    QString group = QStringLiteral("dialout");
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && st.st_gid != 0) {
        if (const struct group* g = ::getgrgid(st.st_gid); g != nullptr && g->gr_name != nullptr) {
            group = QString::fromLocal8Bit(g->gr_name);
        }
    }
    return QCoreApplication::translate(
               "Connect",
               "No permission to open %1: add your user to the %2 group and log in again.")
        .arg(path, group);
}

namespace {

class UdevMonitor : public SerialPortWatch::Monitor {
public:
    // Any failed step leaves both handles null, so ok() is false and udevMonitor returns null.
    UdevMonitor() : udev_(udev_new()) {
        if (udev_ == nullptr) {
            return;
        }
        // "udev": events after the udev daemon has made the node and its links.
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_ == nullptr ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0) {
            release();
        }
    }
    ~UdevMonitor() override { release(); }
    bool ok() const { return monitor_ != nullptr; }
    int descriptor() const override { return udev_monitor_get_fd(monitor_); }
    bool receive(SerialPortWatch::Event& event) override {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (device == nullptr) {
            return false;
        }
        // libudev gives null for a missing field; it becomes an empty string here.
        const auto text = [](const char* s) { return QString::fromUtf8(s != nullptr ? s : ""); };
        event.action = text(udev_device_get_action(device));
        event.subsystem = text(udev_device_get_subsystem(device));
        event.node = text(udev_device_get_devnode(device));
        // The strings were copied into the event first, since they belong to the device being
        // released.
        udev_device_unref(device);
        return true;
    }

private:
    void release() {
        if (monitor_ != nullptr) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
        if (udev_ != nullptr) {
            udev_unref(udev_);
            udev_ = nullptr;
        }
    }

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

// Function-local static; while it is empty, each new watch uses libudev's monitor.
SerialPortWatch::MonitorFactory& monitorFactory() {
    static SerialPortWatch::MonitorFactory factory;
    return factory;
}

}  // namespace

SerialPortWatch::Monitor::~Monitor() = default;

std::unique_ptr<SerialPortWatch::Monitor> SerialPortWatch::udevMonitor() {
    auto monitor = std::make_unique<UdevMonitor>();
    if (!monitor->ok()) {
        return nullptr;
    }
    return monitor;
}

void SerialPortWatch::setMonitorFactory(MonitorFactory factory) {
    monitorFactory() = std::move(factory);
}

SerialPortWatch::SerialPortWatch(QObject* parent) : QObject(parent) {
    const MonitorFactory& factory = monitorFactory();
    monitor_ = factory ? factory() : udevMonitor();
    // A negative descriptor counts as no monitor, and watching() then stays false.
    if (monitor_ == nullptr || monitor_->descriptor() < 0) {
        monitor_.reset();
        return;  // no monitor: the page still reads the list each time it is shown
    }
    // Parented to the watch; the destructor still deletes it first, for the reason given there.
    notifier_ = new QSocketNotifier(monitor_->descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SerialPortWatch::onReadable);
}

SerialPortWatch::~SerialPortWatch() {
    delete notifier_;  // before the descriptor it watches goes with the monitor
}

void SerialPortWatch::onReadable() {
    bool changed = false;
    Event event;
    // Drains every waiting event in one activation, so a burst of events emits portsChanged at
    // most once.
    while (monitor_->receive(event)) {
        // Only a tty that comes or goes changes the list; its attributes changing does not.
        changed =
            changed ||
            (event.subsystem == QLatin1String("tty") &&
             (event.action == QLatin1String("add") || event.action == QLatin1String("remove")));
    }
    if (changed) {
        emit portsChanged();
    }
}

}  // namespace Varnok
