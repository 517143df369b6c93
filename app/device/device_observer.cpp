/*
 * Routes the device manager's event codes to Qt signals on one hub object that is created on first
 * use. notifyEvent takes a HubEvent or a raw int code and finds the event's row in a fixed table.
 * It then runs that row's emitter, which emits exactly one signal. An emitter whose signal carries
 * a value reads it from the device manager at the moment of emitting, not when the event arose.
 * The hub pointer is state shared by instance(), existingInstance() and the destructor. Two free
 * helpers make queued connections and cut connections, both by signature text.
 */
#include "device_observer.h"

#include "device_manager.h"

namespace Varnok {

namespace {

// The single hub, read and written by instance(), existingInstance() and the destructor. It is
// null until the first instance() call and null again after that hub is deleted.
DeviceObserver* g_observer = nullptr;

using Dm = const DeviceManager*;

// get is the device manager's or one of its cached values' (CachedValues).
template <class R, class Owner>
R read(Dm m, R (Owner::*get)() const) {
    // With no device manager this gives the value-initialized R, which is 0 for arithmetic types.
    // The signal still fires in that case, carrying that default instead of a reading.
    return m ? (m->*get)() : R{};
}

using E = HubEvent;

// One table entry: the event it answers and a captureless lambda, stored as a plain function
// pointer, that emits the event's signal on the given hub.
struct EventRow {
    HubEvent event;
    // m may be null; emitters whose signal carries a value go through read, the others ignore m.
    void (*emitFor)(DeviceObserver& o, Dm m);
};

// Events without a row (None, Initial, ComBaudSet and codes no event has) emit nothing.
const EventRow kEvents[] = {
    {E::BatteryLife,
     [](DeviceObserver& o, Dm m) { emit o.batteryLife(read(m, &DeviceManager::batteryGrade)); }},
    {E::WorkingStatus,
     [](DeviceObserver& o, Dm m) { emit o.workingStatus(read(m, &DeviceManager::workingStatus)); }},
    {E::DeviceInfo, [](DeviceObserver& o, Dm) { emit o.deviceInfo(); }},
    {E::StaticPointInfo, [](DeviceObserver& o, Dm) { emit o.staticPointInfo(); }},
    {E::GprsVersion, [](DeviceObserver& o, Dm) { emit o.gprsVersion(); }},
    {E::WirelessParamters, [](DeviceObserver& o, Dm) { emit o.wirelessParamters(); }},
    {E::WirelessStatus, [](DeviceObserver& o, Dm) { emit o.wirelessStatus(); }},
    {E::WirelessError, [](DeviceObserver& o, Dm) { emit o.wirelessError(); }},
    {E::LoginMode, [](DeviceObserver& o, Dm) { emit o.loginMode(); }},
    {E::CorsInfo, [](DeviceObserver& o, Dm) { emit o.corsInfo(); }},
    {E::SourceTable, [](DeviceObserver& o, Dm) { emit o.sourceTable(); }},
    {E::RadioProtocol, [](DeviceObserver& o, Dm) { emit o.radioProtocol(); }},
    {E::RadioFreq, [](DeviceObserver& o, Dm) { emit o.radioFreq(); }},
    {E::RadioPower, [](DeviceObserver& o, Dm) { emit o.radioPower(); }},
    {E::RadioInfo, [](DeviceObserver& o, Dm) { emit o.radioInfo(); }},
    {E::RadioFreqRange, [](DeviceObserver& o, Dm) { emit o.radioFreqRange(); }},
    {E::RadioBaudrate, [](DeviceObserver& o, Dm) { emit o.radioBaudrate(); }},
    {E::RadioSensitive, [](DeviceObserver& o, Dm) { emit o.radioSensitive(); }},
    {E::RadioFreqStep, [](DeviceObserver& o, Dm) { emit o.radioFreqStep(); }},
    {E::RadioFec, [](DeviceObserver& o, Dm) { emit o.radioFEC(); }},
    {E::RadioCallsign, [](DeviceObserver& o, Dm) { emit o.radioCallsign(); }},
    {E::ElevMask, [](DeviceObserver& o, Dm) { emit o.elevMask(); }},
    {E::BoardChanged, [](DeviceObserver& o, Dm) { emit o.oemTypeChanged(true); }},
    {E::BoardKept, [](DeviceObserver& o, Dm) { emit o.oemTypeChanged(false); }},
    {E::DeviceClosed, [](DeviceObserver& o, Dm) { emit o.deviceClosed(); }},
    {E::ConnectionFailed, [](DeviceObserver& o, Dm) { emit o.connectionFailed(); }},
    {E::StaticFileDir, [](DeviceObserver& o, Dm) { emit o.staticFileDir(); }},
    {E::StaticFileData, [](DeviceObserver& o, Dm) { emit o.staticFileData(); }},
    {E::StaticFileLength,
     [](DeviceObserver& o, Dm m) {
         emit o.staticFileLength(read(m, &DeviceManager::staticFileLength));
     }},
    {E::Position, [](DeviceObserver& o, Dm) { emit o.position(); }},
    {E::DeviceResponse,
     [](DeviceObserver& o, Dm m) {
         // Command id and status are two separate reads of the manager, each falling back to R{}
         // on its own when the manager is absent.
         emit o.deviceResponse(read(m, &DeviceManager::responseCommandId),
                               read(m, &DeviceManager::responseStatus));
     }},
    {E::FirmwareInfo, [](DeviceObserver& o, Dm) { emit o.firmwareInfo(); }},
    {E::HardwareInfo, [](DeviceObserver& o, Dm) { emit o.hardwareInfo(); }},
    {E::FileRecordStatus, [](DeviceObserver& o, Dm) { emit o.fileRecordStatus(); }},
    {E::FileRecordAutoOpen,
     [](DeviceObserver& o, Dm m) {
         emit o.fileRecordAutoOpen(read(m, &DeviceManager::fileRecordAutoOpen));
     }},
    {E::FileRecordParam, [](DeviceObserver& o, Dm) { emit o.fileRecordParam(); }},
    {E::DiffType, [](DeviceObserver& o, Dm) { emit o.diffType(); }},
    {E::BasePos, [](DeviceObserver& o, Dm) { emit o.basePos(); }},
    {E::PdopMask,
     [](DeviceObserver& o, Dm m) { emit o.pdopMask(read(m, &DeviceManager::pdopMask)); }},
    {E::WifiMode, [](DeviceObserver& o, Dm) { emit o.wifiMode(); }},
    {E::WifiParams, [](DeviceObserver& o, Dm) { emit o.wifiParams(); }},
    {E::WifiStatus, [](DeviceObserver& o, Dm) { emit o.wifiStatus(); }},
    {E::WifiAutoPower,
     [](DeviceObserver& o, Dm m) { emit o.wifiAutoPower(read(m, &DeviceManager::wifiAutoOpen)); }},
    {E::DialParams, [](DeviceObserver& o, Dm) { emit o.dialParams(); }},
    {E::ModemPowerStatus, [](DeviceObserver& o, Dm) { emit o.modemPowerStatus(); }},
    {E::ModemAutoPower,
     [](DeviceObserver& o, Dm m) {
         emit o.modemAutoPower(read(m, &DeviceManager::modemAutoPower));
     }},
    {E::ModemDialStatus, [](DeviceObserver& o, Dm) { emit o.modemDialStatus(); }},
    {E::ModemAutoDial,
     [](DeviceObserver& o, Dm m) { emit o.modemAutoDial(read(m, &DeviceManager::modemAutoDial)); }},
    {E::ModemBandMode, [](DeviceObserver& o, Dm) { emit o.modemBandMode(); }},
    {E::RadioType,
     [](DeviceObserver& o, Dm m) { emit o.radioType(read(m, &DeviceManager::radioModuleType)); }},
    {E::RadioAutoPower,
     [](DeviceObserver& o, Dm m) {
         // Any non-zero stored value emits true; a missing manager reads as R{} and so emits
         // false.
         emit o.radioAutoPower(read(m, &DeviceManager::radioAutoPower) != 0);
     }},
    {E::RadioPowerStatus, [](DeviceObserver& o, Dm) { emit o.radioPowerStatus(); }},
    {E::RadioChannelList, [](DeviceObserver& o, Dm) { emit o.radioChannelList(); }},
    {E::RadioChannelListAll, [](DeviceObserver& o, Dm) { emit o.radioChannelListAll(); }},
    {E::ServerType, [](DeviceObserver& o, Dm) { emit o.serverType(); }},
    {E::ServerAddress, [](DeviceObserver& o, Dm) { emit o.serverAddress(); }},
    {E::ServerDataSource, [](DeviceObserver& o, Dm) { emit o.serverDataSource(); }},
    {E::ServerAccount, [](DeviceObserver& o, Dm) { emit o.serverAccount(); }},
    {E::DataLinkMode, [](DeviceObserver& o, Dm) { emit o.dataLinkMode(); }},
    {E::ComBaud, [](DeviceObserver& o, Dm) { emit o.comBaud(); }},
    {E::IoConfigs, [](DeviceObserver& o, Dm) { emit o.ioConfigs(); }},
    {E::BasePosList, [](DeviceObserver& o, Dm) { emit o.basePosList(); }},
    {E::BasePosDifference, [](DeviceObserver& o, Dm) { emit o.basePosDifference(); }},
    {E::ChannelTypes, [](DeviceObserver& o, Dm) { emit o.channelTypes(); }},
    {E::ChannelFreqs, [](DeviceObserver& o, Dm) { emit o.channelFreqs(); }},
    {E::NmeaConfigs, [](DeviceObserver& o, Dm) { emit o.nmeaConfigs(); }},
    {E::WifiShare, [](DeviceObserver& o, Dm) { emit o.wifiShare(); }},
    {E::WifiAutoShare, [](DeviceObserver& o, Dm) { emit o.wifiAutoShare(); }},
    {E::ModemWorkMode, [](DeviceObserver& o, Dm) { emit o.modemWorkMode(); }},
    {E::CsdStatus, [](DeviceObserver& o, Dm) { emit o.csdStatus(); }},
    {E::CsdParams, [](DeviceObserver& o, Dm) { emit o.csdParams(); }},
    {E::LinkLost, [](DeviceObserver& o, Dm) { emit o.linkLost(); }},
    {E::RequestFailed,
     [](DeviceObserver& o, Dm m) { emit o.requestFailed(read(m, &DeviceManager::lastFailure)); }},
};

}  // namespace

// There is no Qt parent, so no parent object deletes the hub. Being private, this constructor is
// reached only through instance().
DeviceObserver::DeviceObserver() : QObject(nullptr) {}

DeviceObserver::~DeviceObserver() {
    // Only the registered hub clears the pointer. After that, a later instance() call builds a new
    // hub.
    if (g_observer == this) {
        g_observer = nullptr;
    }
}

DeviceObserver* DeviceObserver::instance() {
    // Creates the hub on the first call; every later call returns that same object until it is
    // deleted.
    if (!g_observer) {
        g_observer = new DeviceObserver();
    }
    return g_observer;
}

DeviceObserver* DeviceObserver::existingInstance() {
    return g_observer;
}

void DeviceObserver::notifyEvent(int code) {
    // The cast keeps the number as it is, and the result then takes the same table lookup as a
    // typed event.
    notifyEvent(static_cast<HubEvent>(code));
}

void DeviceObserver::notifyEvent(HubEvent event) {
    for (const EventRow& row : kEvents) {
        if (row.event == event) {
            // The manager is fetched with existingInstance, so emitting never creates one; with
            // none, value-carrying signals get R{}.
            row.emitFor(*this, DeviceManager::existingInstance());
            // The scan is linear and stops at the event's first row, so only that row's emitter
            // runs.
            return;
        }
    }
}

bool connectQueued(QObject* sender, QObject* receiver, const char* signal, const char* slot) {
    // Connecting by SIGNAL/SLOT text checks the signatures at run time, and the returned
    // Connection converts to false when nothing was connected. With queued delivery, the slot runs
    // later from the event loop of the receiver's thread.
    return static_cast<bool>(
        QObject::connect(sender, signal, receiver, slot, Qt::QueuedConnection));
}

bool disconnectSignal(QObject* sender, const char* signal, QObject* receiver) {
    // A null method makes Qt cut every connection from that signal to receiver. The result is true
    // when something was disconnected.
    return QObject::disconnect(sender, signal, receiver, nullptr);
}

}  // namespace Varnok
