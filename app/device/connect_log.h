#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace Varnok {

// What a connection attempt leaves in the program's log (log.txt) for whoever supports the
// surveyor: how and where it connected, with which device type and baud rates, and how it
// ended, with the cause the system gave. A connection to a receiver carries no credentials, and
// nothing here takes any.
class ConnectLog {
public:
    // One attempt as the connection page starts it.
    struct Target {
        int kind = 0;  // 0 serial, 1 Bluetooth, 2 Wi-Fi (TCP), 102 server (TCP)
        int comPort = 0;
        int baud = 0;
        bool autoBaud = false;
        QList<int> bauds;  // tried in this order when autoBaud
        int deviceType = 0;
        std::uint8_t address[4] = {0, 0, 0, 0};
        int tcpPort = 0;
    };

    // "serial port COM3 (/dev/ttyUSB0), device type Pocket GNSS, 115200 b/s (Auto: ...)"
    static QString describe(const Target& target);
    // "00:02:5B:00:10:01"
    static QString bluetoothAddress(std::uint64_t address);
    // The device type's name as the connection page lists it.
    static QString deviceTypeName(int value);
    // The system's text for an errno value and its symbol: "Permission denied (EACCES)".
    static QString errnoText(int error);

    bool active() const { return active_; }
    // The texts are handed to the sink (the log) one line each.
    void begin(const Target& target);
    void retry(int failedBaud, int nextBaud);
    // The port did not open: why, as an errno value (0: no cause known).
    void openFailed(int error);
    void connected(int baud);
    // Every rate was tried, or the link closed, or the port would not open: the attempt is over.
    void failed();
    // The link closed while the attempt waited for the receiver.
    void linkClosed();
    // Closed by the page (cancelled, or its time limit passed) before the receiver answered.
    void endedByClose();
    // After a connection: the link went; the port was closed (by the user, the exit, or after
    // the link went).
    static void linkLost();
    static void portClosed();

private:
    void write(const QString& line) const;

    bool active_ = false;
    bool noBaud_ = false;  // Bluetooth or TCP
    QString device_;
    QString cause_;
    QList<int> tried_;
};

}  // namespace Varnok
