#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace Varnok {

// A serial device present on this machine.
struct SerialDevice {
    QString node;          // "/dev/ttyUSB0"
    QString stablePath;    // "/dev/serial/by-id/usb-FTDI_…-if00-port0", "" when there is none
    QString description;   // "FTDI FT232R USB UART"
    QString serialNumber;  // "A1B2C3", "" when unknown

    // What the device is remembered by: its stable path, else its node.
    QString key() const { return stablePath.isEmpty() ? node : stablePath; }
    bool operator==(const SerialDevice& o) const {
        return node == o.node && stablePath == o.stablePath && description == o.description &&
               serialNumber == o.serialNumber;
    }
};

// Gives each serial device present a COM number of its own and leads that number to the
// device's node. A device keeps its number across replugs and restarts: numbers are stored by
// the device's stable path in their own file beside the settings. A number that something else
// already leads elsewhere (VARNOK_COM_MAP, a test's pty) is left alone.
class SerialPorts {
public:
    using Source = std::function<QList<SerialDevice>()>;

    // The devices present: USB serial and CDC-ACM adapters and real UARTs.
    static QList<SerialDevice> systemDevices();
    // Fills in the stable path of each device from the links of byIdDir that lead to its node.
    static void resolveStablePaths(QList<SerialDevice>& devices,
                                   const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));
    // The devices listed from now on (tests); an empty source restores the system's.
    static void setSource(Source source);
    static bool hasSource();
    static QList<SerialDevice> present();

    // "<store>" is the numbers file; "" for the one beside the settings.
    explicit SerialPorts(QString storePath = QString());

    // Numbers the present devices, leads each number to its device (a remembered device that
    // is absent keeps its number, which then opens nothing), and returns number → device.
    QMap<int, SerialDevice> update(const QList<SerialDevice>& devices);

    // "COM3 – FTDI FT232R USB UART (A1B2C3) /dev/ttyUSB0"; "COM3" without a device; a device
    // without a node (unplugged) is named without one.
    static QString label(const QString& com, int number, const SerialDevice* device);
    // "FTDI FT232R USB UART (A1B2C3)"; "" for a device that gives neither.
    static QString deviceName(const SerialDevice& device);
    // The name a remembered device had when it was last present, for a number whose device
    // the last update did not find; "" when it gave none or the number is not such a one.
    QString absentName(int number) const;
    // Whether the last update gave the number to a serial device, present or remembered.
    bool holds(int number) const { return held_.contains(number); }

    // Why a serial device may not be opened by this user; "" when it may be, or does not exist.
    static QString accessProblem(const QString& path);

private:
    QMap<QString, int> load(QMap<QString, QString>* names = nullptr) const;
    void save(const QMap<QString, int>& numbers, const QMap<QString, QString>& names) const;

    QString store_;
    QMap<int, QString> absent_;  // number → name, of the remembered devices not present
    QSet<int> held_;             // every number a serial device has
};

// Says when a serial device appears or goes: libudev's monitor of the tty subsystem, its
// descriptor watched by the event loop. Nothing polls: the list is read again only when a tty
// is added or removed (and by the page when it is shown, for a machine without a udev daemon).
class SerialPortWatch : public QObject {
    Q_OBJECT
public:
    // One device event as the monitor reports it.
    struct Event {
        QString action;     // "add", "remove", "change", ...
        QString subsystem;  // "tty"
        QString node;       // "/dev/ttyUSB0"
    };
    // The source of events: a descriptor that turns readable when one waits, and the next one.
    class Monitor {
    public:
        virtual ~Monitor();
        virtual int descriptor() const = 0;
        // False when no event waits.
        virtual bool receive(Event& event) = 0;
    };
    using MonitorFactory = std::function<std::unique_ptr<Monitor>()>;

    // libudev's monitor of the tty subsystem; null when it cannot be had.
    static std::unique_ptr<Monitor> udevMonitor();
    // The monitors made from now on (tests); an empty factory restores libudev's.
    static void setMonitorFactory(MonitorFactory factory);

    explicit SerialPortWatch(QObject* parent = nullptr);
    ~SerialPortWatch() override;
    bool watching() const { return notifier_ != nullptr; }

signals:
    // A tty was added or removed.
    void portsChanged();

private:
    void onReadable();

    std::unique_ptr<Monitor> monitor_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace Varnok
