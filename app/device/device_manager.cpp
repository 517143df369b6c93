/*
 * Keeps one process-wide manager that owns the receiver session, runs connecting and closing, and
 * turns the session's answers into page events. A connect makes a fresh session through factory_,
 * opens the port directly or through openRunner_, and ends in finishConnect, which sets
 * workingStatus_ and may retry at the next baud rate. The static callbacks find the manager
 * through g_manager, copy values into records stamped with generation_, and queue applyAnswers
 * onto the manager's thread, which drops records of older sessions. workingStatus_ is 0 when idle,
 * 1 while opening, 2 or 4 once open, 5 while closing.
 */
#include "device_manager.h"

#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include "BVComm/PortInstance.h"
#include "answer_rows.h"
#include "connect_log.h"
#include "device_answers.h"
#include "device_codes.h"
#include "device_observer.h"
#include "logic_context.h"
#include "record_view.h"

namespace Varnok {

namespace {

// The static session callbacks reach the manager only through this pointer, via existingInstance.
std::atomic<DeviceManager*> g_manager{nullptr};

std::unique_ptr<ReceiverSession> makeLandedSession(GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE board) {
    return std::make_unique<ReceiverSessionAdapter>(maker, board);
}

// The firmware text with its letters removed, split at dots into its non-empty parts.
QStringList versionParts(const std::string& text) {
    static const QRegularExpression letters(QStringLiteral("[a-zA-Z]"));
    QString digits = QString::fromLatin1(text.c_str()).remove(letters);
    if (!digits.contains(QLatin1Char('.'))) {
        return QStringList();
    }
    return digits.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

}  // namespace

// Creates the manager on the first call and returns the stored one afterwards; existingInstance
// only reads, so a callback never creates one.
DeviceManager* DeviceManager::instance() {
    DeviceManager* m = g_manager.load(std::memory_order_acquire);
    if (!m) {
        m = new DeviceManager();
        g_manager.store(m, std::memory_order_release);
    }
    return m;
}

DeviceManager* DeviceManager::existingInstance() {
    return g_manager.load(std::memory_order_acquire);
}

DeviceManager::DeviceManager() : QObject(nullptr) {
    factory_ = makeLandedSession;
    // These are registered only on Velta sessions, in recreateReceiver.
    callbacks_.Data_Callback = &DeviceManager::onReceiverData;
    callbacks_.Status_Callback = &DeviceManager::onReceiverStatus;
    // A first session without callbacks, so that getters answer before any connect.
    receiver_ = factory_(GNSS_MNFCTR_NONE, MAINBD_NOVATEL);
    // The single-shot timer bounds the wait for a first answer under auto baud; on timeout the
    // next rate is tried.
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kConnectTimeoutMs);
    connect(&retryTimer_, &QTimer::timeout, this, &DeviceManager::onTryToConnectTimeOut);
}

DeviceManager::~DeviceManager() {
    retryTimer_.stop();
    // The session goes first: its threads are joined before anything they reach is freed.
    liveSession_.store(nullptr, std::memory_order_release);
    receiver_.reset();
    DeviceManager* self = this;
    // Clears g_manager only if it still holds this manager, so a newer instance stays registered.
    g_manager.compare_exchange_strong(self, nullptr);
}

void DeviceManager::setSessionFactory(SessionFactory factory) {
    // A null factory restores the default, so factory_ is not left empty here.
    factory_ = factory ? std::move(factory) : SessionFactory(makeLandedSession);
}

void DeviceManager::setConnectTimeoutMs(int ms) {
    retryTimer_.setInterval(ms);
}

void DeviceManager::setManufacturer(int manufacturer) {
    manufacturer_ = manufacturer;
}

void DeviceManager::setDeviceType(int deviceType) {
    deviceType_ = toDeviceType(deviceType);
    // requests_ follows the device type and supplies the session board, the pass-through-off mode
    // and the first queries a connect sends.
    requests_ = &RequestBuilder::forDeviceType(deviceType_);
}

void DeviceManager::setConnectOptions(bool autoBaud, const QList<int>& bauds) {
    autoBaud_ = autoBaud;
    bauds_ = bauds;
}

void DeviceManager::setReceiverId(const QString& id) {
    receiverId_ = id;
}

void DeviceManager::announce(HubEvent event) {
    // Every way an attempt ends passes here: the log says how it ended.
    if (event == HubEvent::WorkingStatus && workingStatus_ == 4) {
        connectLog_.connected(baudRate_);
    } else if (event == HubEvent::ConnectionFailed) {
        connectLog_.failed();
    }
    // eventCode_ keeps the last event so announceCurrentEvent can repeat it.
    eventCode_ = toCode(event);
    DeviceObserver::instance()->notifyEvent(event);
}

void DeviceManager::reportFailure(const char* text, const QString& arg) {
    // The untranslated text is logged and the translated one kept in lastFailure_; %1 is filled in
    // both only when the source text has it, so arg is otherwise ignored.
    QString logged = QString::fromUtf8(text);
    QString shown = tr(text);
    if (logged.contains(QLatin1String("%1"))) {
        logged = logged.arg(arg);
        shown = shown.arg(arg);
    }
    LogicContext::log(logged);
    lastFailure_ = shown;
    announce(HubEvent::RequestFailed);
}

void DeviceManager::announceCurrentEvent() {
    DeviceObserver::instance()->notifyEvent(eventCode_);
}

void DeviceManager::recreateReceiver() {
    // liveSession_ is cleared before the old session is destroyed so callbacks stop reaching it,
    // and generation_ is raised so records and link-loss calls stamped for the old session are
    // dropped. Only Velta sessions get data and status callbacks; an OEM session gets link loss
    // only, and any other manufacturer leaves receiver_ null, so openPort fails.
    liveSession_.store(nullptr, std::memory_order_release);
    receiver_.reset();
    generation_.fetch_add(1, std::memory_order_acq_rel);
    if (manufacturer_ == GNSS_MNFCTR_VELTA) {
        receiver_ = factory_(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
        if (receiver_) {
            receiver_->RegisterCbs_Receiver(&callbacks_, nullptr);
        }
    } else if (manufacturer_ == GNSS_MNFCTR_OEM) {
        receiver_ = factory_(GNSS_MNFCTR_OEM, MAINBD_STXETX);
    }
    if (receiver_) {
        receiver_->RegisterCb_LinkLost(&DeviceManager::onReceiverLinkLost, nullptr);
    }
    liveSession_.store(receiver_.get(), std::memory_order_release);
}

void DeviceManager::applyReceiverType() {
    if (receiver_) {
        receiver_->setReceiverType(static_cast<GNSS_MANUFACTURER>(manufacturer_),
                                   requests_->sessionBoard());
    }
}

bool DeviceManager::openPort(int kind, unsigned char port, int baud, const SocketBlock& block,
                             int sockPort) {
    if (!receiver_) {
        return false;
    }
    // Kind 0 opens a COM port and 1 Bluetooth, both with port and baud; 2 and 102 open a socket
    // addressed from the block's leading bytes with sockPort; any other kind fails.
    switch (kind) {
        case 0: {
            PARAM_COM p;
            p.port = port;
            p.baud = baud;
            return receiver_->Port_Open(p);
        }
        case 1: {
            PARAM_BT p;
            p.port = port;
            p.baud = baud;
            return receiver_->Port_Open(p);
        }
        case 2:
        case 102: {
            PARAM_SOCK p;
            std::memcpy(&p.address, block.bytes, sizeof p.address);
            p.port = static_cast<std::uint32_t>(sockPort);
            p.reserved = 0;
            return receiver_->Port_Open(p);
        }
        default:
            return false;
    }
}

bool DeviceManager::connectDevice(int kind, unsigned char port, int baud, SocketTarget target) {
    SocketBlock block;
    // Copies as many raw bytes of target as the block holds and passes the port separately.
    std::memcpy(block.bytes, &target, sizeof block.bytes);
    return connectDevice(kind, port, baud, block, static_cast<int>(target.port));
}

bool DeviceManager::connectDevice(int kind, unsigned char port, int baud, SocketBlock block,
                                  int sockPort) {
    // Auto baud re-arms retries even when this call is then refused.
    if (autoBaud_) {
        retryArmed_ = true;
    }
    // The session of an open still running stays until it returns.
    if (workingStatus_ != 0 || opening_) {
        return false;
    }
    // A retry continues the logged attempt, so only a fresh call begins a log entry.
    if (!retrying_) {
        ConnectLog::Target target;
        target.kind = kind;
        target.comPort = port;
        target.baud = baud;
        target.autoBaud = autoBaud_;
        target.bauds = bauds_;
        target.deviceType = toCode(deviceType_);
        std::memcpy(target.address, block.bytes, sizeof target.address);
        target.tcpPort = sockPort;
        connectLog_.begin(target);
    }
    setWorkingStatus(1);
    announce(HubEvent::WorkingStatus);
    recreateReceiver();
    applyReceiverType();

    // Whether this receiver answers sets is learnt anew.
    setStatuses_.reset();
    lastSet_ = 0;
    unclaimedSet_ = 0;
    // Nothing the last receiver reported is shown or written back to this one; a Set starts
    // only from records this connection's receiver reported.
    DeviceAnswersAccess::forgetReceiver(*this);

    // Kept so retryWithNextBaudrate can reconnect to the same target at another rate.
    kind_ = kind;
    port_ = port;
    baudRate_ = baud;
    block_ = block;
    sockPort_ = sockPort;

    // The receiver leaves pass-through before the first query; its command waits a while.
    ReceiverSession* session = receiver_.get();
    // Only a Velta receiver over serial gets the pass-through-off command, sent right after the
    // port opens; the lambda uses the session pointer taken here, not receiver_.
    const bool passThroughOff = manufacturer_ == GNSS_MNFCTR_VELTA && kind == 0;
    const int model = requests_->passThroughOffMode();
    std::function<bool()> open = [this, kind, port, baud, block, sockPort, session, passThroughOff,
                                  model] {
        if (!openPort(kind, port, baud, block, sockPort)) {
            return false;
        }
        if (passThroughOff && session != nullptr) {
            session->Send_QxMdl(model);
        }
        return true;
    };
    // With a runner the open runs there and onOpened finishes; attempt_ tags this try so a close
    // or new connect in between makes the result stale. If the runner refuses, the open runs below
    // synchronously.
    if (openRunner_) {
        const std::uint64_t attempt = ++attempt_;
        opening_ = true;
        if (openRunner_(open, [this, attempt](bool opened) { onOpened(attempt, opened); })) {
            return true;
        }
        opening_ = false;
    }
    // A synchronous failure only returns false; ConnectionFailed is announced by onOpened on the
    // runner path and by retryWithNextBaudrate when rates run out.
    return finishConnect(open());
}

// opening_ is cleared first so a later close or connect is accepted again.
void DeviceManager::onOpened(std::uint64_t attempt, bool opened) {
    opening_ = false;
    if (attempt != attempt_ || workingStatus_ != 1) {
        // Closed while it opened: what was opened is closed now.
        if (opened && receiver_ && receiver_->IsPortOpen()) {
            receiver_->Port_Close();
        }
        return;
    }
    if (!finishConnect(opened)) {
        announce(HubEvent::ConnectionFailed);
    }
}

// On success a Velta receiver goes to status 2 after its first queries, any other to 4. On failure
// under auto baud, unless the device node is missing, the next rate is tried and true returned
// because the attempt goes on; otherwise the port is closed, status set to 0 and false returned.
bool DeviceManager::finishConnect(bool opened) {
    if (opened) {
        if (manufacturer_ == GNSS_MNFCTR_VELTA) {
            // The serial port direction went out as the link opened; its status shows whether
            // this receiver answers sets.
            if (kind_ == 0 && isNewProtocolReceiver()) {
                watchConnectionSets();
            }
            sendFirstQueries();
            setWorkingStatus(2);
        } else {
            setWorkingStatus(4);
        }
        announce(HubEvent::WorkingStatus);
        return true;
    }
    const int error = Brevan2011::BVComm::LastPortOpenError();
    connectLog_.openFailed(error);
    // A device node that is not there is not there at any other rate either.
    const bool nodeMissing = error == ENOENT || error == ENODEV || error == ENXIO;
    if (autoBaud_ && !nodeMissing) {
        retryWithNextBaudrate();
        return true;
    }
    connectLog_.failed();
    closePort();
    setWorkingStatus(0);
    return false;
}

void DeviceManager::sendFirstQueries() {
    // firstAnswer_ is cleared before the queries go out; the timer runs only under auto baud, and
    // markFirstAnswer stops it.
    firstAnswer_ = false;
    requests_->sendFirstQueries(*receiver_);
    if (autoBaud_) {
        retryTimer_.start();
    }
}

void DeviceManager::markFirstAnswer() {
    firstAnswer_ = true;
    retryTimer_.stop();
}

void DeviceManager::onTryToConnectTimeOut() {
    // An answer may be waiting in the hand-over queue; it counts before a retry drops it.
    applyAnswers();
    // Does nothing once an answer arrived or after closePort disarmed retries.
    if (firstAnswer_ || !retryArmed_) {
        return;
    }
    retryWithNextBaudrate();
}

void DeviceManager::retryWithNextBaudrate() {
    const int failedBaud = baudRate_;
    // Every entry equal to the failed rate is removed, so bauds_ shrinks until setConnectOptions
    // refills it: with {115200, 57600, 38400} failing at 115200 the next try is 57600, then 38400,
    // then the attempt fails.
    bauds_.removeAll(baudRate_);
    if (receiver_ && receiver_->IsPortOpen()) {
        receiver_->Port_Close();
    }
    // Status 0 lets the nested connectDevice pass its busy check.
    setWorkingStatus(0);
    if (bauds_.isEmpty()) {
        // Nothing left to try: the port is closed and the pages learn the status first, so a
        // later connect is accepted.
        retryTimer_.stop();
        announce(HubEvent::WorkingStatus);
        announce(HubEvent::ConnectionFailed);
        return;
    }
    connectLog_.retry(failedBaud, bauds_.first());
    // retrying_ stops connectDevice from logging a new attempt; a failed synchronous open inside
    // it can come back here for the next rate.
    retrying_ = true;
    const bool started = connectDevice(kind_, port_, bauds_.first(), block_, sockPort_);
    retrying_ = false;
    if (!started) {
        // The port went between two rates: nobody else hears that the attempt is over.
        announce(HubEvent::WorkingStatus);
        announce(HubEvent::ConnectionFailed);
    }
}

bool DeviceManager::closePort() {
    if (autoBaud_) {
        retryArmed_ = false;
    }
    retryTimer_.stop();
    // An idle or closing manager returns true without announcing anything.
    if (workingStatus_ == 0 || workingStatus_ == 5) {
        return true;
    }
    if (workingStatus_ == 4) {
        ConnectLog::portClosed();
    } else {
        connectLog_.endedByClose();
    }
    if (opening_) {
        // The open still runs; it is closed when it returns, and this returns at once.
        ++attempt_;
        setWorkingStatus(0);
        announce(HubEvent::WorkingStatus);
        return true;
    }
    // Status 5 is announced before the close and 0 after it; the close's result is returned.
    setWorkingStatus(5);
    announce(HubEvent::WorkingStatus);
    bool result = true;
    if (receiver_ && receiver_->IsPortOpen()) {
        result = receiver_->Port_Close();
    }
    setWorkingStatus(0);
    announce(HubEvent::WorkingStatus);
    return result;
}

void DeviceManager::setComBaudrate(int baud) {
    if (receiver_) {
        // A rate outside comBaudCode's table sends code 0; ComBaudSet is announced only when the
        // rate differs from baudRate_, which this does not update.
        receiver_->Set_Com_Baudrate(static_cast<Com_Baudrate>(DeviceCodes::comBaudCode(baud)));
    }
    if (baud != baudRate_) {
        announce(HubEvent::ComBaudSet);
    }
}

void DeviceManager::supportedPages(int* mask) const {
    if (!mask) {
        return;
    }
    // firmwareFlag_ adds 32 to the mask for every type but PocketGnss, which is 255 either way.
    switch (deviceType_) {
        case DeviceType::PocketGnss:
            *mask = 255;
            break;
        case DeviceType::P47:
            *mask = firmwareFlag_ ? 39 : 7;
            break;
        case DeviceType::P62:
            *mask = firmwareFlag_ ? 57 : 25;
            break;
        case DeviceType::MarineRtk:
            *mask = firmwareFlag_ ? 447 : 415;
            break;
        default:
            *mask = firmwareFlag_ ? 255 : 223;
            break;
    }
}

bool DeviceManager::isWifiShareCapable() const {
    const std::uint32_t kind = SystemRecord::hardwareKind(cache_.hardwareInfo);
    return newFirmwareFlag_ && (kind == 2 || kind == 3);
}

void DeviceManager::parseFirmwareVersion() {
    // firmwareFlag_ is cleared, then set by a major part of 8 or more; the minor part sets flags_
    // only then, else they keep their values. For "V8.21" the parts are 8 and 21: firmwareFlag_,
    // a, b, c, d, g, h and i are set, e and k cleared.
    if (isOldProtocolReceiver()) {
        firmwareFlag_ = false;
        const QStringList parts = versionParts(DeviceRecord::firmwareVersion(cache_.deviceInfo));
        if (parts.size() < 2) {
            return;
        }
        bool ok = false;
        const int major = parts[0].toInt(&ok);
        if (ok) {
            firmwareFlag_ = major >= 8;
        }
        const int m = parts[1].toInt(&ok);
        if (firmwareFlag_ && ok) {
            flags_.a = flags_.c = flags_.d = flags_.h = m >= 20;
            flags_.b = flags_.g = m >= 11;
            flags_.e = m == 14;
            flags_.i = m >= 21;
            flags_.k = m >= 22;
        }
        return;
    }
    // The first three parts must reach 1, 2 and 1: a part below its bound clears newFirmwareFlag_,
    // while a part that does not parse, or a missing third part, leaves it unchanged, so "1.2.3"
    // sets it and "2.1.5" clears it.
    if (SystemRecord::hardwareKind(cache_.hardwareInfo) < 2) {
        newFirmwareFlag_ = false;
        return;
    }
    const QStringList parts = versionParts(SystemRecord::firmwareText(cache_.firmwareInfo));
    if (parts.size() < 2) {
        return;
    }
    bool ok = false;
    const int p0 = parts[0].toInt(&ok);
    if (!ok) {
        return;
    }
    if (p0 < 1) {
        newFirmwareFlag_ = false;
        return;
    }
    const int p1 = parts[1].toInt(&ok);
    if (!ok) {
        return;
    }
    if (p1 < 2) {
        newFirmwareFlag_ = false;
        return;
    }
    const int p2 = (parts.size() > 2 ? parts[2] : QString()).toInt(&ok);
    if (ok) {
        newFirmwareFlag_ = p2 > 0;
    }
}

void DeviceManager::applyDeviceInfo() {
    const std::uint8_t channels = DeviceRecord::satChannels(cache_.deviceInfo);
    // The three highest bits of the channel byte become the three flags, highest bit first.
    cache_.satelliteChannels[0] = (channels & 0x80) != 0;
    cache_.satelliteChannels[1] = (channels & 0x40) != 0;
    cache_.satelliteChannels[2] = (channels & 0x20) != 0;
    parseFirmwareVersion();
    boardType_ = DeviceRecord::boardType(cache_.deviceInfo);
}

void DeviceManager::handOver(AnswerRecord record) {
    // applyAnswers is queued only when push returns true; one queued call drains every record
    // present by then.
    if (answers_.push(std::move(record))) {
        QMetaObject::invokeMethod(
            this, [this] { applyAnswers(); }, Qt::QueuedConnection);
    }
}

// Only copies: each row whose bit is set in id copies its value out of the session, the record is
// stamped with the current generation, and nothing is handed over when no bit matches or no
// manager, table or live session exists.
void DeviceManager::onReceiverData(Msg_Type category, std::uint32_t id, const void*) {
    DeviceManager* m = existingInstance();
    if (!m) {
        return;
    }
    const AnswerTable* table = DeviceAnswers::table(category);
    ReceiverSession* session = m->liveSession();
    if (!table || !session) {
        return;
    }
    AnswerRecord record;
    record.generation = m->generation_.load(std::memory_order_acquire);
    record.category = category;
    record.id = id;
    record.values.resize(table->count);
    bool any = false;
    for (std::size_t i = 0; i < table->count; ++i) {
        if (id & table->rows[i].bit) {
            table->rows[i].copyOut(*session, record.values[i]);
            any = true;
        }
    }
    if (any) {
        m->handOver(std::move(record));
    }
}

void DeviceManager::onReceiverStatus(bool changed, const void*) {
    DeviceManager* m = existingInstance();
    if (!m || !m->liveSession()) {
        return;
    }
    AnswerRecord record;
    record.generation = m->generation_.load(std::memory_order_acquire);
    record.category = kStatusCategory;
    // Status records carry only the changed flag, in id, and no values.
    record.id = changed ? 1 : 0;
    m->handOver(std::move(record));
}

void DeviceManager::onReceiverLinkLost(void*) {
    DeviceManager* m = existingInstance();
    if (!m) {
        return;
    }
    // The generation is read now so a loss from a session replaced before the queued call runs is
    // ignored.
    const std::uint64_t generation = m->generation_.load(std::memory_order_acquire);
    QMetaObject::invokeMethod(
        m, [m, generation] { m->onLinkLost(generation); }, Qt::QueuedConnection);
}

void DeviceManager::onLinkLost(std::uint64_t generation) {
    if (generation != generation_.load(std::memory_order_acquire)) {
        return;  // a session already replaced
    }
    // Answers that came before the loss still count.
    applyAnswers();
    const int status = workingStatus_;
    // Checked again because applyAnswers may have started a new session; an idle or closing
    // manager ignores the loss.
    if (generation != generation_.load(std::memory_order_acquire) || status == 0 || status == 5) {
        return;
    }
    if (status == 4) {
        ConnectLog::linkLost();
    } else {
        connectLog_.linkClosed();
    }
    // status was read before closePort sets 0, so the event below reflects the state at the loss.
    closePort();
    // While connecting the attempt ends at once; once connected the pages learn of the loss.
    announce(status == 4 ? HubEvent::LinkLost : HubEvent::ConnectionFailed);
}

void DeviceManager::applyAnswers() {
    for (const AnswerRecord& record : answers_.takeAll()) {
        // Checked per record: an earlier one may have started a new session.
        if (record.generation != generation_.load(std::memory_order_acquire)) {
            continue;
        }
        if (record.category == kStatusCategory) {
            // A status record picks one connection row by its changed flag; its event is announced
            // and its then step runs.
            const ConnectionRow& row = DeviceAnswers::connectionRow(record.id != 0);
            announce(row.event);
            if (row.then) {
                row.then(*this);
            }
            continue;
        }
        const AnswerTable* table = DeviceAnswers::table(record.category);
        // A record whose value count differs from its table is skipped.
        if (!table || record.values.size() != table->count) {
            continue;
        }
        for (std::size_t i = 0; i < table->count; ++i) {
            const AnswerRow& row = table->rows[i];
            if (!(record.id & row.bit)) {
                continue;
            }
            // A row's event and emitValue follow only when apply reports true, while then runs for
            // every row whose bit is set.
            if (row.apply(*this, record.values[i])) {
                announce(row.event);
                if (row.emitValue) {
                    row.emitValue(*this);
                }
            }
            if (row.then) {
                row.then(*this);
            }
        }
    }
}

}  // namespace Varnok
