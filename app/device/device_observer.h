#pragma once

#include <QObject>
#include <QString>

#include "hub_event.h"
#include "radio_settings.h"

// A value signal of the hub.
#define VARNOK_RADIO_SIGNAL(Op, Get, Read, W, Flag, Event, Setter, getter, Signal, T, Set) \
    void Signal(T);

namespace Varnok {

// The event hub: turns each event code of the device manager into one signal. It emits on
// the GUI thread, where the device manager applies the receiver's answers.
class DeviceObserver : public QObject {
    Q_OBJECT

public:
    static DeviceObserver* instance();
    // The hub when it exists; never creates it.
    static DeviceObserver* existingInstance();
    ~DeviceObserver() override;

    // Emits the signal of the event, its argument read from the device manager now.
    void notifyEvent(HubEvent event);
    // The same for a stored event code; codes no event has emit nothing.
    void notifyEvent(int code);

signals:
    void workingStatus(int status);
    void deviceInfo();
    void staticPointInfo();
    void wirelessParamters();
    void gprsVersion();
    void corsInfo();
    void loginMode();
    void batteryLife(int grade);
    void elevMask();
    void oemTypeChanged(bool changed);
    void radioProtocol();
    void radioFreq();
    void radioInfo();
    void radioPower();
    void radioFreqRange();
    void radioBaudrate();
    void radioSensitive();
    void radioFreqStep();
    void radioFEC();
    void radioCallsign();
    void radioType();
    void radioAutoPower(bool on);
    void radioPowerStatus();
    void radioChannelList();
    void radioChannelListAll();
    void wirelessStatus();
    void wirelessError();
    void sourceTable();
    void deviceClosed();
    void connectionFailed();
    // The link to a connected receiver was lost and the connection closed.
    void linkLost();
    void firmwareInfo();
    void hardwareInfo();
    void radioType(int type);
    void fileRecordStatus();
    void fileRecordAutoOpen(bool on);
    void fileRecordParam();
    void basePos();
    void diffType();
    void pdopMask(int mask);
    void wifiMode();
    void wifiParams();
    void wifiStatus();
    void wifiAutoPower(bool on);
    void dialParams();
    void modemPowerStatus();
    void modemDialStatus();
    void modemAutoPower(bool on);
    void modemAutoDial(bool on);
    void modemBandMode();
    void serverStatus();
    void serverType();
    void serverAddress();
    void serverDataSource();
    void serverAccount();
    void dataLinkMode();
    void deviceResponse(int commandId, int status);
    void staticFileDir();
    void staticFileData();
    void staticFileLength(int length);
    void position();
    void ioConfigs();
    void comBaud();
    void basePosList();
    void basePosDifference();
    void channelTypes();
    void channelFreqs();
    void initRadioChannelList();
    void nmeaConfigs();
    void wifiShare();
    void wifiAutoShare();
    void modemWorkMode();
    void csdStatus();
    void csdParams();
    // A request or answer of the device layer failed; message says what, for the user.
    void requestFailed(const QString& message);

    // Beside their signals above, the answers' values as their stores hold them: the answer
    // row that stored the value sends it right after its event, whatever the protocol, so a
    // page takes the value here rather than ask a store for it. A replayed code sends none.
    void loginModeValue(int mode);
    void elevMaskValue(int mask);
    void diffTypeValue(int type);
    void modemPowerStatusValue(int status);
    void radioPowerStatusValue(int status);
    void dataLinkModeValue(int mode);
    void comBaudValue(int code);
    void basePosDifferenceValue(double distance);
    // The radio's values, one per VALUE row of radio_settings.h (radioProtocolValue(int),
    // radioFreqValue(double), radioFECValue(bool), ...); power, air baud and sensitivity as the
    // receiver's codes.
    // clang-format off
    VARNOK_RADIO_SETTINGS(VARNOK_RADIO_NONE, VARNOK_RADIO_SIGNAL)
    // clang-format on

private:
    DeviceObserver();
};

// A queued connection of signal to slot (signature texts as SIGNAL() and SLOT() make them).
bool connectQueued(QObject* sender, QObject* receiver, const char* signal, const char* slot);
// Cuts every slot of receiver on that signal.
bool disconnectSignal(QObject* sender, const char* signal, QObject* receiver);

}  // namespace Varnok
