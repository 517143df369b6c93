/*
 * Turns one connection attempt into plain log lines. begin records the target's device text and
 * whether it has a baud rate, and sets active_. retry, openFailed, connected, failed, linkClosed
 * and endedByClose then write only while active_ is set. connected, failed and endedByClose clear
 * it, so only the first of them writes for an attempt, and any later call is ignored until the
 * next begin. openFailed leaves a cause that failed reports, and tried_ gathers every rate
 * attempted for the failure text. linkLost and portClosed are static and write whether or not an
 * attempt is running.
 */
#include "connect_log.h"

#include <QStringList>

#include <cstring>

#include "BVComm/PortPaths.h"
#include "BVComm/RfcommPort.h"
#include "device_type.h"
#include "logic_context.h"

namespace Varnok {

namespace {

// Only a serial line has a baud rate: a Bluetooth link (RFCOMM) and TCP carry none.
bool hasBaudRate(int kind) {
    // Only kind 0 counts as having a rate; every other kind, unknown ones included, gets the
    // rate-free texts in describe, connected and failed.
    return kind == 0;
}

QString addressText(const std::uint8_t a[4], int port) {
    return QStringLiteral("%1.%2.%3.%4:%5").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]).arg(port);
}

// Where the attempt goes: the COM number and what it leads to, or the TCP address.
QString deviceText(const ConnectLog::Target& t) {
    switch (t.kind) {
        case 0: {
            // An empty path is shown as "no device" rather than as empty brackets.
            const std::string path = Brevan2011::BVComm::ComPortPath(t.comPort, false);
            return QStringLiteral("serial port COM%1 (%2)")
                .arg(t.comPort)
                .arg(path.empty() ? QStringLiteral("no device") : QString::fromStdString(path));
        }
        case 1: {
            std::uint64_t address = 0;
            // When BluetoothPortAddress reports an address, the receiver's address is shown;
            // otherwise the port's path from ComPortPath with true is shown instead.
            if (Brevan2011::BVComm::BluetoothPortAddress(t.comPort, &address)) {
                return QStringLiteral("Bluetooth COM%1 (receiver %2)")
                    .arg(t.comPort)
                    .arg(ConnectLog::bluetoothAddress(address));
            }
            return QStringLiteral("Bluetooth COM%1 (%2)")
                .arg(t.comPort)
                .arg(QString::fromStdString(Brevan2011::BVComm::ComPortPath(t.comPort, true)));
        }
        case 2:
            return QStringLiteral("Wi-Fi (TCP) ") + addressText(t.address, t.tcpPort);
        case 102:
            return QStringLiteral("server (TCP) ") + addressText(t.address, t.tcpPort);
        // An unknown kind still gets a line, naming its raw number.
        default:
            return QStringLiteral("connection kind %1").arg(t.kind);
    }
}

// For example, {9600, 115200} gives "9600, 115200"; an empty list gives an empty string.
QString bauds(const QList<int>& list) {
    QStringList texts;
    for (int b : list) {
        texts << QString::number(b);
    }
    return texts.join(QStringLiteral(", "));
}

}  // namespace

QString ConnectLog::bluetoothAddress(std::uint64_t address) {
    QStringList bytes;
    // Takes the low 48 bits, most significant byte first (shifts 40 down to 0), each as two
    // upper-case hex digits. For example, 0x00025B001001 gives "00:02:5B:00:10:01"; any bits above
    // 48 are dropped.
    for (int shift = 40; shift >= 0; shift -= 8) {
        bytes << QStringLiteral("%1")
                     .arg(static_cast<unsigned>((address >> shift) & 0xFF), 2, 16, QLatin1Char('0'))
                     .toUpper();
    }
    return bytes.join(QLatin1Char(':'));
}

QString ConnectLog::deviceTypeName(int value) {
    switch (toDeviceType(value)) {
        case DeviceType::PocketGnss:
            return QStringLiteral("Pocket GNSS");
        case DeviceType::P47:
            return QStringLiteral("P47 Series");
        case DeviceType::D38k:
            return QStringLiteral("D38K Series");
        case DeviceType::P62:
            return QStringLiteral("P62+/P315+");
        case DeviceType::MarineRtk:
            return QStringLiteral("Marine RTK");
        case DeviceType::SurveyRtk:
            // SurveyRtk breaks out to the shared return below, which also catches any value the
            // switch has no case for.
            break;
    }
    return QStringLiteral("Survey RTK");
}

QString ConnectLog::errnoText(int error) {
    if (error == 0) {
        return QStringLiteral("no cause given");
    }
    // strerrorname_np is a glibc call that gives the symbol, such as EACCES, or null for a value
    // it does not know; the number is shown in that case.
    const char* name = ::strerrorname_np(error);
    return QStringLiteral("%1 (%2)").arg(
        QString::fromLocal8Bit(std::strerror(error)),
        name != nullptr ? QString::fromLatin1(name) : QString::number(error));
}

QString ConnectLog::describe(const Target& t) {
    QString text = deviceText(t) + QStringLiteral(", device type ") + deviceTypeName(t.deviceType);
    if (hasBaudRate(t.kind)) {
        text += QStringLiteral(", %1 b/s").arg(t.baud);
        if (t.autoBaud) {
            text += QStringLiteral(" (Auto: %1)").arg(bauds(t.bauds));
        }
    }
    return text;
}

void ConnectLog::write(const QString& line) const {
    LogicContext::log(line);
}

void ConnectLog::begin(const Target& target) {
    active_ = true;
    noBaud_ = !hasBaudRate(target.kind);
    device_ = deviceText(target);
    cause_.clear();
    // The list restarts with the first rate, so a failure text names every rate in the order it
    // was tried.
    tried_ = {target.baud};
    write(QStringLiteral("Connecting: ") + describe(target));
}

void ConnectLog::retry(int failedBaud, int nextBaud) {
    if (!active_) {
        return;
    }
    // A cause from openFailed has already been logged, so only the next rate is named. Clearing it
    // afterwards lets a later failure with no cause of its own fall back to the list of rates.
    write(cause_.isEmpty()
              ? QStringLiteral("No answer at %1 b/s; trying %2 b/s").arg(failedBaud).arg(nextBaud)
              : QStringLiteral("Trying %1 b/s").arg(nextBaud));
    cause_.clear();
    tried_ << nextBaud;
}

void ConnectLog::openFailed(int error) {
    if (!active_) {
        return;
    }
    // Kept for failed, which reports it as the reason the attempt ended; the line below logs it at
    // once.
    cause_ = device_ + QStringLiteral(" did not open: ") + errnoText(error);
    write(QStringLiteral("Could not open ") + device_ + QStringLiteral(": ") + errnoText(error));
}

void ConnectLog::connected(int baud) {
    if (!active_) {
        return;
    }
    // Clearing the flag first makes any later failed, linkClosed or endedByClose call a no-op for
    // this attempt.
    active_ = false;
    write(noBaud_ ? QStringLiteral("Connected") : QStringLiteral("Connected at %1 b/s").arg(baud));
}

void ConnectLog::failed() {
    if (!active_) {
        return;
    }
    active_ = false;
    QString cause = cause_;
    if (cause.isEmpty()) {
        // For example, rates 9600 then 115200 with no stored cause give "no answer from the
        // receiver at 9600, 115200 b/s".
        cause = noBaud_
                    ? QStringLiteral("no answer from the receiver")
                    : QStringLiteral("no answer from the receiver at %1 b/s").arg(bauds(tried_));
    }
    write(QStringLiteral("Connection failed: ") + cause);
}

void ConnectLog::linkClosed() {
    if (active_) {
        // The cause is set and then failed is called, so the line gets the same wording and
        // active_ is cleared in one place.
        cause_ = QStringLiteral("the link closed before the receiver answered");
        failed();
    }
}

void ConnectLog::endedByClose() {
    if (!active_) {
        return;
    }
    active_ = false;
    write(
        QStringLiteral("Connection attempt ended before the receiver answered (cancelled, or "
                       "the time limit passed)"));
}

void ConnectLog::linkLost() {
    LogicContext::log(QStringLiteral("Link to the receiver lost"));
}

void ConnectLog::portClosed() {
    LogicContext::log(QStringLiteral("Port closed"));
}

}  // namespace Varnok
