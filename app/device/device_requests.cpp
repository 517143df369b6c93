// The request operations: each sends one session call or a fixed batch and returns at once.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

#include "device_codes.h"
#include "device_manager.h"
#include "logic_context.h"
#include "radio_config.h"
#include "record_view.h"

namespace Varnok {

namespace {

// The record IO id passed to the file-record status query in this file; the value 1 is cast
// straight to the enum.
constexpr QX_FILE_RECORD_IO_ID_ENUM kRecordIo = static_cast<QX_FILE_RECORD_IO_ID_ENUM>(1);

// A request made inside another joins that one's batch: what became of it is the outer
// request's result, which its caller tells.
void joinsOuter(RequestResult) {}

}  // namespace

// Every request goes to the session when there is one (none after a connect with another
// maker), as one batch: queued whole or not at all.
RequestResult DeviceManager::request(const std::function<void(ReceiverSession*)>& calls) {
    // A missing session ends here with NoSession before calls runs, so no command is built and no
    // batch state changes.
    ReceiverSession* s = receiver_.get();
    if (!s) {
        return RequestResult::NoSession;
    }
    // A request inside another joins its batch, and its sets that Set's statuses.
    const bool outer = requestDepth_ == 0;
    // Only the outermost request resets lastSet_ and gives up a set status left unclaimed by the
    // previous batch. Nested requests leave both alone, so their sets count toward the outer
    // batch.
    if (outer) {
        lastSet_ = 0;
        if (unclaimedSet_ != 0) {
            setStatuses_.abandon(unclaimedSet_);
            unclaimedSet_ = 0;
        }
    }
    // The depth is raised before calls runs, so any request() made inside calls sees a non-zero
    // depth. That inner request takes the Send_Batch branch and joins this batch instead of
    // starting its own.
    ++requestDepth_;
    std::vector<_STR_CMD> built;
    // Only the outer batch collects its built commands, which watchSets needs; an inner Send_Batch
    // adds to the open batch. Example: switchStaticRecord runs its start or stop request and then
    // the status query at depth 1, so all of them land in the one outer batch.
    const ReceiverSession::BatchResult batch =
        outer ? s->Send_Batch_Built([&] { calls(s); }, &built) : s->Send_Batch([&] { calls(s); });
    --requestDepth_;
    // Starting as NoSession means a Closed batch, which has no assignment of its own below,
    // reports NoSession.
    RequestResult result = RequestResult::NoSession;
    switch (batch) {
        case ReceiverSession::BatchResult::Queued:
            result = RequestResult::Accepted;
            break;
        case ReceiverSession::BatchResult::Refused:
            result = RequestResult::QueueFull;
            break;
        case ReceiverSession::BatchResult::Empty:
            result = RequestResult::NothingSent;
            break;
        case ReceiverSession::BatchResult::Closed:
            break;
    }
    // Only an accepted outer batch is watched. A refused or empty batch sent nothing, and an inner
    // request's commands are already in its outer batch's built list.
    if (outer && result == RequestResult::Accepted) {
        watchSets(built);
    }
    return result;
}

// ---- Plain forwarders.

RequestResult DeviceManager::sendGprsEroinfo() {
    return request([&](ReceiverSession* s) { s->Send_Gprs_Eroinfo(); });
}

RequestResult DeviceManager::sendCloseReceiver() {
    return request([&](ReceiverSession* s) { s->Send_CloseReceiver(); });
}

std::uint64_t DeviceManager::refusedRequests() const {
    // Gives 0 when there is no session; otherwise it gives the session's own refusal counter.
    return receiver_ ? receiver_->Refused_Requests() : 0;
}

// Unlike sendCloseReceiver, this call blocks. It sends Send_CloseReceiver outside any batch and
// returns true only when Wait_Written succeeds, all within kPowerOffWaitMs counted from the call.
bool DeviceManager::powerOffReceiver() {
    ReceiverSession* s = receiver_.get();
    if (!s) {
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Milliseconds left of the budget, clamped at 0. Example: with a 3000 ms budget and 1200 ms
    // spent it gives 1800; with 3100 ms spent it gives 0, which ends the wait at once.
    const auto left = [&] {
        const long long spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        return spent >= static_cast<long long>(kPowerOffWaitMs)
                   ? 0ul
                   : static_cast<unsigned long>(kPowerOffWaitMs - spent);
    };
    // Read before the send so a failed wait can pick its message: a count that moved gives the
    // link-failure text, an unchanged count the busy text.
    const std::uint64_t unwritten = s->Unwritten_Commands();
    for (;;) {
        // A refused send returns no error; it shows only as a rise in this counter, so the counter
        // is read before each try.
        const std::uint64_t refused = s->Refused_Requests();
        s->Send_CloseReceiver();
        // An unchanged counter means the command was queued, and the retry loop ends.
        if (s->Refused_Requests() == refused) {
            break;
        }
        // A full queue: wait for a slot to come free, then ask again.
        if (left() == 0 || !s->Wait_Room(1, left())) {
            // Reached when the budget is spent or no slot came free in the time left. Every retry
            // draws on the same budget, so the retries end when it runs out.
            reportFailure(
                QT_TR_NOOP("Power Off Receiver was not sent: the command queue stayed full."));
            return false;
        }
    }
    // This wait gets whatever the retries left of the budget, so both phases together share
    // kPowerOffWaitMs.
    if (!s->Wait_Written(left())) {
        reportFailure(s->Unwritten_Commands() != unwritten
                          ? QT_TR_NOOP("Power Off Receiver was not sent: the link to the "
                                       "receiver failed.")
                          : QT_TR_NOOP("Power Off Receiver was not sent: the receiver was still "
                                       "busy."));
        return false;
    }
    return true;
}

RequestResult DeviceManager::sendGnssReset() {
    return request([&](ReceiverSession* s) { s->Send_Gnss_Reset(); });
}

RequestResult DeviceManager::sendBattery() {
    return request([&](ReceiverSession* s) { s->Send_Battery(); });
}

RequestResult DeviceManager::sendRadioPower() {
    return request([&](ReceiverSession* s) { s->Send_Radio_Power(); });
}

RequestResult DeviceManager::sendRadioSensitivity() {
    return request([&](ReceiverSession* s) { s->Send_Radio_Sensitivity(); });
}

RequestResult DeviceManager::sendRadioCallsign() {
    return request([&](ReceiverSession* s) { s->Send_Radio_Callsign(); });
}

// For each row the old-radio list hands to its second macro, this defines a sendQuery() that sends
// that row's Send_Op alone in its own batch.
#define OLD_RADIO_QUERY(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    RequestResult DeviceManager::send##Query() {                                           \
        return request([&](ReceiverSession* s) { s->Send_##Op(); });                       \
    }
VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, OLD_RADIO_QUERY)
#undef OLD_RADIO_QUERY

RequestResult DeviceManager::sendGprsInfo() {
    return request([&](ReceiverSession* s) { s->Send_Gprs_Info(); });
}

RequestResult DeviceManager::sendRadioAutoPowerQuery() {
    // A null pointer makes this call a query. setRadioLinkSettings passes a value's address to the
    // same call to set it.
    return request([&](ReceiverSession* s) { s->Send_Radio_Auto_Power_On(nullptr); });
}

RequestResult DeviceManager::sendRadioFrequencyQuery() {
    // A query by null pointer; setRadioLinkSettings sets the frequency through the same call with
    // a float's address.
    return request([&](ReceiverSession* s) { s->Send_Radio_Frequency(nullptr); });
}

RequestResult DeviceManager::sendWifiPowerStatusQuery() {
    return request([&](ReceiverSession* s) { s->Send_WIFI_Power_Status_Query(); });
}

RequestResult DeviceManager::sendModemPowerStatusQuery() {
    return request([&](ReceiverSession* s) { s->Send_Modem_Power_Status_Query(); });
}

RequestResult DeviceManager::sendRadioPowerStatusQuery() {
    return request([&](ReceiverSession* s) { s->Send_Radio_Power_Status_Query(); });
}

RequestResult DeviceManager::sendModemWorkModeQuery() {
    // A query by null pointer; sendModemWorkMode and setModemSettings pass a mode's address to set
    // it.
    return request([&](ReceiverSession* s) { s->Send_Modem_Work_Mode(nullptr); });
}

RequestResult DeviceManager::queryCsdStatus() {
    return request([&](ReceiverSession* s) { s->Send_Modem_CSD_Status_Query(); });
}

RequestResult DeviceManager::queryStaticPoint() {
    // Both static queries go in one batch, antenna type first, so a full queue refuses both
    // together.
    return request([&](ReceiverSession* s) {
        s->Send_Static_AntType();
        s->Send_Static_Point();
    });
}

RequestResult DeviceManager::connectNetLink() {
    return request([&](ReceiverSession* s) { s->Send_NetLink_Connect(true); });
}

RequestResult DeviceManager::sendFileRecordStatusQuery() {
    return request([&](ReceiverSession* s) { s->Send_File_Record_Status_Query(kRecordIo); });
}

RequestResult DeviceManager::setDevcInfoAutoBaseDist(unsigned short distance) {
    return request([&](ReceiverSession* s) { s->Set_DevcInfo_AutoBaseDist(distance); });
}

RequestResult DeviceManager::setGprsSvcInfo(SvcInfo info) {
    return request([&](ReceiverSession* s) { s->Set_Gprs_SvcInfo(info); });
}

RequestResult DeviceManager::setGprsModel(Gprs_Modle model) {
    return request([&](ReceiverSession* s) { s->Set_Gprs_Modle(model); });
}

RequestResult DeviceManager::setGprsIp(IP_ADRES address, unsigned int port, Protocol_Net protocol) {
    return request([&](ReceiverSession* s) { s->Set_Gprs_Ip(address, port, protocol); });
}

RequestResult DeviceManager::setGnssNmea(unsigned long mask, GNSS_FRQ rate) {
    // The third argument is fixed at 3; callers choose only the mask and the rate.
    return request([&](ReceiverSession* s) { s->Set_Gnss_Nmea(mask, rate, 3); });
}

RequestResult DeviceManager::send200Data(bool on) {
    return request([&](ReceiverSession* s) { s->Send_200Data(on); });
}

RequestResult DeviceManager::setRadioMdl(Rdo_Mdl mode) {
    return request([&](ReceiverSession* s) { s->Set_Radio_Mdl(mode); });
}

RequestResult DeviceManager::sendWifiOpen(bool on) {
    return request([&](ReceiverSession* s) { s->Send_WIFI_Open(on); });
}

RequestResult DeviceManager::switchWifiPower(bool on) {
    // The status query goes right behind the switch in the same batch, so the status read follows
    // the switch, and the two are queued or refused together.
    return request([&](ReceiverSession* s) {
        s->Send_WIFI_Open(on);
        s->Send_WIFI_Power_Status_Query();
    });
}

RequestResult DeviceManager::sendModemPower(bool on) {
    return request([&](ReceiverSession* s) { s->Send_Modem_Power(on); });
}

RequestResult DeviceManager::sendModemDial(bool on) {
    return request([&](ReceiverSession* s) { s->Send_Modem_Dial(on); });
}

RequestResult DeviceManager::sendNetLinkAddress(const QX_IP_ADDRESS_STRUCT* address) {
    return request([&](ReceiverSession* s) { s->Send_NetLink_Address(address); });
}

RequestResult DeviceManager::setComDataMonitor(bool on) {
    return request([&](ReceiverSession* s) { s->Set_Com_Data_Monitor(on); });
}

RequestResult DeviceManager::deleteStaticFile(unsigned int index) {
    return request([&](ReceiverSession* s) { s->Delete_Static_File(index); });
}

RequestResult DeviceManager::setRadioChannelFreq(int channel, double mhz, Channel_Space space) {
    return request([&](ReceiverSession* s) { s->Set_Radio_Channel_Freq(channel, mhz, space); });
}

RequestResult DeviceManager::setRadioChannelType(int channel, Rdo_Channel_Type type) {
    return request([&](ReceiverSession* s) { s->Set_Radio_Channel_Type(channel, type); });
}

RequestResult DeviceManager::setRadioChannels(const std::vector<RadioChannelWrite>& channels,
                                              Channel_Space space) {
    // One batch carries the whole list: each channel's frequency, then its type when one is given.
    // Example: entries {1, 450.125, no type} and {2, 451.0, a type} queue three commands, and a
    // full queue refuses all three.
    return request([&](ReceiverSession* s) {
        for (const RadioChannelWrite& c : channels) {
            s->Set_Radio_Channel_Freq(c.channel, c.mhz, space);
            if (c.type) {
                s->Set_Radio_Channel_Type(c.channel, *c.type);
            }
        }
    });
}

RequestResult DeviceManager::setRadioChannel0Enabled(bool on) {
    return request([&](ReceiverSession* s) { s->Set_Radio_Channel0_Enabled(on); });
}

RequestResult DeviceManager::sendRadioPowerOn(bool on) {
    return request([&](ReceiverSession* s) { s->Send_Radio_Power_On(on); });
}

RequestResult DeviceManager::switchRadioPower(bool on) {
    // As with switchWifiPower, the power-status query follows the switch in the same batch.
    return request([&](ReceiverSession* s) {
        s->Send_Radio_Power_On(on);
        s->Send_Radio_Power_Status_Query();
    });
}

RequestResult DeviceManager::sendModemWorkMode(unsigned short mode) {
    return request([&](ReceiverSession* s) { s->Send_Modem_Work_Mode(&mode); });
}

RequestResult DeviceManager::sendCsdParams(const QX_MODEM_CSD_PARA_STRUCT* params) {
    return request([&](ReceiverSession* s) { s->Send_Modem_CSD_Param(params); });
}

// ---- Operations with a rule of their own.

void DeviceManager::sendQxMdl(bool on) {
    // Not a batch: the switch waits for its own command to be written.
    ReceiverSession* s = receiver_.get();
    if (!s) {
        return;
    }
    // On always sends mode 1, while off sends the mode the builder gives, so the off code can
    // differ by protocol. The call returns nothing, so callers watch the session counters.
    s->Send_QxMdl(on ? 1 : requests_->passThroughOffMode());
}

// Works like powerOffReceiver but without a retry loop: a full queue fails at once, and only the
// write is waited for, up to kPowerOffWaitMs.
bool DeviceManager::passThroughOnExit() {
    ReceiverSession* s = receiver_.get();
    if (!s) {
        return false;
    }
    // Both counters are read before sendQxMdl, which reports no result; a rise in refusals
    // afterwards means the queue rejected the command.
    const std::uint64_t refused = s->Refused_Requests();
    const std::uint64_t unwritten = s->Unwritten_Commands();
    sendQxMdl(true);
    if (s->Refused_Requests() != refused) {
        reportFailure(
            QT_TR_NOOP("Activate Pass-Through was not sent: the command queue was full."));
        return false;
    }
    if (!s->Wait_Written(kPowerOffWaitMs)) {
        reportFailure(s->Unwritten_Commands() != unwritten
                          ? QT_TR_NOOP("Activate Pass-Through was not sent: the link to the "
                                       "receiver failed.")
                          : QT_TR_NOOP("Activate Pass-Through was not sent: the receiver was "
                                       "still busy."));
        return false;
    }
    return true;
}

RequestResult DeviceManager::setSatelliteChannelStatus(SatelliteChannelBytes bytes) {
    return request([&](ReceiverSession* s) {
        unsigned int mask = 0;
        // Only a byte equal to 1 sets its bit; 0, 2 or any other value leaves the bit clear.
        // Example: l2c 1, l5 0 and l3 1 give 0x80 + 0x20 = 0xA0.
        mask += bytes.l2c == 1 ? 0x80 : 0;
        mask += bytes.l5 == 1 ? 0x40 : 0;
        mask += bytes.l3 == 1 ? 0x20 : 0;
        s->Set_SatelliteChannelStatus(mask);
    });
}

RequestResult DeviceManager::queryModemDialStatus() {
    return request([&](ReceiverSession* s) {
        // The cached power status is read while the batch is built, so only the cache as it stands
        // then decides. A cached 3 puts a power-on ahead of the dial status query.
        if (cache_.modemPowerStatus == 3) {
            s->Send_Modem_Power(true);
        }
        s->Send_Modem_Dial_Status_Query();
    });
}

RequestResult DeviceManager::sendModemDialStatusQuery() {
    return request([&](ReceiverSession* s) { s->Send_Modem_Dial_Status_Query(); });
}

RequestResult DeviceManager::queryStaticStatus() {
    const RequestResult result = request([&](ReceiverSession* s) {
        // Without the query the batch is empty, so request returns NothingSent and the return
        // below reports it as Accepted. NoSession and QueueFull pass through unchanged.
        if (hasStaticStatusQuery()) {
            s->QueryStaticStatus();
        }
    });
    // A receiver without the query is polled for nothing by design: the poll did its work.
    return !hasStaticStatusQuery() && result == RequestResult::NothingSent ? RequestResult::Accepted
                                                                           : result;
}

RequestResult DeviceManager::queryRadioModuleType() {
    // The protocol's builder puts its own commands into this batch through the session, as do the
    // other requests_ calls below that take only a session.
    return request([&](ReceiverSession* s) { requests_->queryRadioModuleType(*s); });
}

RequestResult DeviceManager::queryRadioProtocol() {
    return request([&](ReceiverSession* s) { requests_->queryRadioProtocol(*s); });
}

RequestResult DeviceManager::startBase(Base_Config config) {
    // config is a by-value copy, so the caller's struct is untouched. Two fixed spots are
    // overwritten before sending: byte 55 is set to 6 and bytes 18 to 21 are zeroed. The type must
    // therefore span at least 56 bytes.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&config);
    bytes[55] = 6;
    std::memset(bytes + 18, 0, 4);
    const RequestResult result = request([&](ReceiverSession* s) {
        // Config and start share one batch, so a full queue refuses both rather than sending a
        // start alone.
        s->Set_Gnss_BsCfg(config);
        s->Send_Gnss_StartBs();
    });
    // The cache holds what went out only once it went.
    if (result == RequestResult::Accepted) {
        // The cache stores the altered copy that went out, not the caller's original.
        cache_.baseConfig = config;
    }
    return result;
}

void DeviceManager::setConnectionParams(int kind, unsigned char port, int baud,
                                        SocketTarget target) {
    kind_ = kind;
    port_ = port;
    baudRate_ = baud;
    // Copies the first 40 of the 44 packed bytes: 4 address + 4 word + 32 reserved = 40. So block_
    // holds everything but the port, which is stored separately in sockPort_.
    std::memcpy(block_.bytes, &target, sizeof block_.bytes);
    sockPort_ = static_cast<int>(target.port);
}

// ---- Operations that differ by protocol: the generation's builder makes them.

RequestResult DeviceManager::disconnectNetLink() {
    return request([&](ReceiverSession* s) { requests_->disconnectNetLink(*s); });
}

RequestResult DeviceManager::queryBasePosDifference() {
    return request([&](ReceiverSession* s) { requests_->queryBasePosDifference(*s); });
}

bool DeviceManager::setBasePosDifference(double value) {
    if (!receiver_) {
        // With no session this returns false at once. Otherwise the builder gets the manager
        // itself rather than a session, so how it batches is its own choice.
        return false;
    }
    return requests_->setBasePosDifference(*this, value);
}

std::optional<RequestResult> DeviceManager::setBaseDistance(
    double difference, std::optional<unsigned short> autoBaseDistance) {
    if (!receiver_) {
        // Without a session the result is NoSession. Otherwise the builder's optional result is
        // returned as it is, even when empty.
        return RequestResult::NoSession;
    }
    return requests_->setBaseDistance(*this, difference, autoBaseDistance);
}

RequestResult DeviceManager::queryDataLinkMode() {
    return request([&](ReceiverSession* s) { requests_->queryDataLinkMode(*s); });
}

RequestResult DeviceManager::queryNetLinkStatus() {
    return request([&](ReceiverSession* s) { requests_->queryNetLinkStatus(*s); });
}

RequestResult DeviceManager::queryRadioBaudrates() {
    return request([&](ReceiverSession* s) { requests_->queryRadioBaudrates(*s); });
}

RequestResult DeviceManager::queryRadioChannelSpacing() {
    return request([&](ReceiverSession* s) { requests_->queryRadioChannelSpacing(*s); });
}

RequestResult DeviceManager::startStaticRecord() {
    return request([&](ReceiverSession* s) { requests_->startStaticRecord(*s); });
}

RequestResult DeviceManager::stopStaticRecord() {
    return request([&](ReceiverSession* s) { requests_->stopStaticRecord(*s); });
}

RequestResult DeviceManager::switchStaticRecord(bool on) {
    // The inner requests join this one's batch.
    return request([&](ReceiverSession*) {
        // The session argument is unused: each inner call runs at depth 1 and so joins this batch.
        // Their own results are dropped, and this request's result stands for all of them.
        if (on) {
            joinsOuter(startStaticRecord());
        } else {
            joinsOuter(stopStaticRecord());
        }
        // When the receiver lacks the status query, this adds nothing, leaving only the start or
        // stop command in the batch.
        joinsOuter(queryStaticStatus());
    });
}

RequestResult DeviceManager::queryNmeaOutputConfigs() {
    // Unlike most queries here, the builder also gets the manager, not just the session.
    return request([&](ReceiverSession* s) { requests_->queryNmeaOutputConfigs(*this, *s); });
}

RequestResult DeviceManager::queryDeviceInfo() {
    return request([&](ReceiverSession* s) { requests_->queryDeviceInfo(*s); });
}

RequestResult DeviceManager::queryFileRecordSettings() {
    return request([&](ReceiverSession* s) { requests_->queryFileRecordSettings(*s); });
}

RequestResult DeviceManager::queryRtkSettings() {
    return request([&](ReceiverSession* s) { requests_->queryRtkSettings(*this, *s); });
}

RequestResult DeviceManager::queryModemSettings() {
    return request([&](ReceiverSession* s) { requests_->queryModemSettings(*s); });
}

RequestResult DeviceManager::queryNetLinkSettings() {
    return request([&](ReceiverSession* s) { requests_->queryNetLinkSettings(*s); });
}

RequestResult DeviceManager::queryRadioSettings() {
    return request([&](ReceiverSession* s) { requests_->queryRadioSettings(*s); });
}

// ---- Setting batches.

RequestResult DeviceManager::setRtkSettings(unsigned int output, unsigned int startType,
                                            unsigned int port, unsigned int format,
                                            unsigned int mask, GNSS_FRQ rate) {
    RtkWrite items;
    items.output = output;
    items.startType = startType;
    items.port = port;
    items.format = format;
    items.elevMask = mask;
    items.rate = rate;
    // Only these six fields are filled before deferring to the RtkWrite overload; auto base
    // distance and radio mode keep whatever RtkWrite starts with.
    return setRtkSettings(items);
}

RequestResult DeviceManager::setRtkSettings(const RtkWrite& w) {
    return request([&](ReceiverSession* s) {
        // Each field is sent only when set, in a fixed order: elevation mask, output, start type,
        // port, format, rate, auto base distance, radio mode. With no field set the batch is
        // empty, and the result is NothingSent.
        if (w.elevMask) {
            s->Set_Gnss_ElevMask(*w.elevMask);
        }
        if (w.output) {
            s->Set_DevcInfo_OutPut(*w.output);
        }
        if (w.startType) {
            s->Set_DevcInfo_StrtTp(*w.startType);
        }
        if (w.port) {
            s->Set_DevcInfo_TrsmtPort(*w.port);
        }
        if (w.format) {
            s->Set_DevcInfo_TrsmtFmat(*w.format);
        }
        if (w.rate) {
            s->Set_Position_Frq(*w.rate);
            // The rate goes out twice in this batch, once as position rate and once as GNSS
            // position rate.
            s->Set_Gnss_PosFrq(*w.rate);
        }
        if (w.autoBaseDistance) {
            s->Set_DevcInfo_AutoBaseDist(*w.autoBaseDistance);
        }
        if (w.radioMode) {
            s->Set_Radio_Mdl(*w.radioMode);
        }
    });
}

RequestResult DeviceManager::setFileRecordSettings(unsigned int mode, unsigned int session,
                                                   unsigned int interval, unsigned int mask,
                                                   bool autoOpen) {
    // This goes straight to the builder with the manager instead of through request here. The
    // static setters call it inside their own batch, so any request() the builder makes joins
    // theirs.
    return requests_->setFileRecordSettings(*this, mode, session, interval, mask, autoOpen);
}

RequestResult DeviceManager::setStaticSettings(unsigned int mode, unsigned int session,
                                               unsigned int interval, unsigned int mask,
                                               Static_Point* point) {
    if (!point) {
        // With no point, the file record settings and Set_Static_Point(nullptr) share one batch,
        // and no antenna code is sent.
        return request([&](ReceiverSession* s) {
            joinsOuter(setFileRecordSettings(mode, session, interval, mask, false));
            s->Set_Static_Point(nullptr);
        });
    }
    // The record keeps no antenna code (its last word is the method): none is sent.
    return setStaticSettings(mode, session, interval, mask,
                             StaticPointSettings::fromRecord(*point, nullptr, 0));
}

RequestResult DeviceManager::setStaticSettings(unsigned int mode, unsigned int session,
                                               unsigned int interval, unsigned int mask,
                                               const StaticPointSettings& point) {
    return request([&](ReceiverSession* s) {
        // The file record settings join this batch first, then the point, then the antenna code,
        // so all of them are queued or none.
        joinsOuter(setFileRecordSettings(mode, session, interval, mask, false));
        Static_Point record = point.toRecord();
        s->Set_Static_Point(&record);
        // The code is held in a local string so the c_str pointer stays valid through the
        // Set_Static_AntType call.
        const std::string code = point.codeToSend();
        s->Set_Static_AntType(code.c_str());
    });
}

StaticPointSettings DeviceManager::staticPointSettings() const {
    // Built from the cached point and the cached antenna buffer; the buffer's size is passed so
    // fromRecord knows how far it may read.
    return StaticPointSettings::fromRecord(cache_.staticPoint, cache_.staticAntType,
                                           sizeof cache_.staticAntType);
}

RequestResult DeviceManager::setRadioSettings(Rdo_Mdl mode, double mhz, Radio_Power power,
                                              Radio_Baudrate baud, Rdo_Sensitv sensitivity,
                                              Channel_Space space, bool fec,
                                              Radio_Callsign callsign) {
    RadioWrite w;
    w.mode = mode;
    w.mhz = mhz;
    w.power = power;
    w.baud = baud;
    w.sensitivity = sensitivity;
    w.space = space;
    w.fec = fec;
    w.callsign = callsign;
    // Every field is filled here, and the RadioWrite overload then decides which ones reach the
    // receiver.
    return setRadioSettings(w);
}

RequestResult DeviceManager::setRadioSettings(const RadioWrite& w) {
    return request([&](ReceiverSession* s) {
        if (w.mode) {
            s->Set_Radio_Mdl(*w.mode);
        }
        // The capability word is read from the cache while the batch is built. Each old-radio
        // setting is sent only when its row's bit is set. Example: a word of 0x0A has bits 1 and 3
        // set, so has(3) is true and has(2) false. With a word of 0, only the mode can go out.
        const std::uint32_t word = cache_.radioInfo.wordC;
        auto has = [word](int bit) { return (word >> bit & 1u) != 0; };
#define OLD_RADIO_SET(Op, Bit, member, M) \
    if (has(Bit) && w.member) {           \
        s->Set_##Op(*w.member);           \
    }
#define OLD_RADIO_SET_VALUE(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    OLD_RADIO_SET(Op, Bit, member, M)
        // Expands to one guarded Set_Op per row of the old-radio list, plain and value rows alike,
        // in the list's order.
        VARNOK_OLD_RADIO_SETTINGS(OLD_RADIO_SET, OLD_RADIO_SET_VALUE)
#undef OLD_RADIO_SET_VALUE
#undef OLD_RADIO_SET
    });
}

namespace {

template <class T>
std::optional<T> given(const T* value) {
    // Copies the pointee into an optional; a null pointer gives an empty one, which the setters
    // then skip.
    return value ? std::optional<T>(*value) : std::nullopt;
}

// A radio setting in its wire form W: none when it has no value, when the radio cannot set it,
// or when W cannot hold it (a bool goes as 1 or 0).
template <class W, class M>
std::optional<W> wireValue(const RadioConfig& radio, int capability,
                           const std::optional<M>& value) {
    static_assert(std::is_integral<W>::value && std::is_unsigned<W>::value,
                  "a radio setting goes as an unsigned code");
    // kAnyRadio skips the capability check. Any other capability must read exactly 2 from the
    // radio config, and any other reading drops the setting.
    if (!value || (capability != kAnyRadio && radio.capability(capability) != 2)) {
        return std::nullopt;
    }
    if constexpr (std::is_signed<M>::value) {
        // A negative value of a signed type cannot fit an unsigned code, so it is dropped rather
        // than wrapped.
        if (*value < 0) {
            return std::nullopt;
        }
    }
    if constexpr (!std::is_same<M, bool>::value) {
        // Example: with W as unsigned char, 300 > 255 gives no value, while 200 passes and goes
        // out as 200. A bool skips this test, since 1 and 0 fit any W.
        if (static_cast<std::uintmax_t>(*value) > std::numeric_limits<W>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<W>(*value);
}

}  // namespace

RequestResult DeviceManager::setWifiSettings(int mode, const QX_WIFI_PARA_AP_STRUCT* params,
                                             bool autoOpen, bool apply, int share, int shareAuto) {
    // autoOpen is always given, and share and shareAuto become true for any non-zero int. So this
    // overload leaves none of those three empty.
    return setWifiSettings(mode, given(params), std::optional<bool>(autoOpen), apply,
                           std::optional<bool>(share != 0), std::optional<bool>(shareAuto != 0));
}

RequestResult DeviceManager::setWifiSettings(int,
                                             const std::optional<QX_WIFI_PARA_AP_STRUCT>& params,
                                             std::optional<bool> autoOpen, bool apply,
                                             std::optional<bool> share,
                                             std::optional<bool> shareAuto) {
    const RequestResult result = request([&](ReceiverSession* s) {
        // A false apply leaves the batch empty. request then reports NothingSent, which the return
        // below turns into Accepted.
        if (!apply) {
            return;
        }
        if (autoOpen) {
            const unsigned char open = *autoOpen ? 1 : 0;
            s->Send_WIFI_Auto_Open(&open);
        }
        if (params) {
            s->Send_WIFI_Param_AP(&*params);
        }
        // Share settings go only to receivers that support them; elsewhere they are dropped even
        // when given.
        if (isWifiShareSupported()) {
            if (share) {
                const unsigned char on = *share ? 1 : 0;
                s->Send_WIFI_Share(&on);
            }
            if (shareAuto) {
                const unsigned char on = *shareAuto ? 1 : 0;
                s->Send_WIFI_Share_Auto(&on);
            }
        }
    });
    // With the power off the Set sends nothing by design, and that is its whole work.
    return !apply && result == RequestResult::NothingSent ? RequestResult::Accepted : result;
}

RequestResult DeviceManager::queryWifiSettings() {
    // One batch reads power status, AP parameters, mode, auto-open and the modem dial status, plus
    // the two share settings where they are supported.
    return request([&](ReceiverSession* s) {
        s->Send_WIFI_Power_Status_Query();
        s->Send_WIFI_Param_AP(nullptr);
        s->Send_WIFI_Mode(nullptr);
        s->Send_WIFI_Auto_Open(nullptr);
        s->Send_Modem_Dial_Status_Query();
        if (isWifiShareSupported()) {
            s->Send_WIFI_Share(nullptr);
            s->Send_WIFI_Share_Auto(nullptr);
        }
    });
}

RequestResult DeviceManager::setModemSettings(const QX_MODEM_DIAL_PARA_STRUCT* params,
                                              bool autoPower, bool autoDial,
                                              unsigned short bandMode) {
    ModemWrite items;
    // given turns a null params pointer into an empty optional, so no dial parameters are sent;
    // the other three fields are always set.
    items.dialParams = given(params);
    items.autoPower = autoPower;
    items.autoDial = autoDial;
    items.bandMode = bandMode;
    return setModemSettings(items);
}

RequestResult DeviceManager::setModemSettings(const ModemWrite& w) {
    return request([&](ReceiverSession* s) {
        // The order is fixed: work mode, CSD parameters, auto power, auto dial, band mode, dial
        // parameters, and last the dial switch with its follow-up. So a dial runs after any
        // parameters set in the same batch.
        if (w.workMode) {
            const unsigned short mode = *w.workMode;
            s->Send_Modem_Work_Mode(&mode);
        }
        if (w.csd) {
            s->Send_Modem_CSD_Param(&*w.csd);
        }
        if (w.autoPower) {
            const unsigned char power = *w.autoPower ? 1 : 0;
            s->Send_Modem_Auto_Power_On(&power);
        }
        if (w.autoDial) {
            const unsigned char dial = *w.autoDial ? 1 : 0;
            s->Send_Modem_Auto_Dial(&dial);
        }
        if (w.bandMode) {
            const unsigned short band = *w.bandMode;
            s->Send_Modem_Band_Mode(&band);
        }
        if (w.dialParams) {
            s->Send_Modem_Dial_Param(&*w.dialParams);
        }
        if (const std::optional<ModemDial>& dial = w.dial) {
            s->Send_Modem_Dial(dial->on);
            // dial->csd picks the follow-up query: CSD status for a CSD dial, the dial status
            // query for any other.
            if (dial->csd) {
                s->Send_Modem_CSD_Status_Query();
            } else {
                // As queryModemDialStatus: a modem read as off is switched on first.
                if (cache_.modemPowerStatus == 3) {
                    s->Send_Modem_Power(true);
                }
                s->Send_Modem_Dial_Status_Query();
            }
        }
    });
}

RequestResult DeviceManager::setRadioLinkSettings(int protocol, double mhz, bool autoPower,
                                                  unsigned int stepper, unsigned int airBaud,
                                                  unsigned int power, bool fec, int sensitivity,
                                                  const QX_RADIO_CALLSIGN_STRUCT* callsign) {
    // ~0u marks an unset unsigned argument, while protocol uses any negative value and sensitivity
    // uses -1. Example: stepper ~0u leaves items.stepper empty, and stepper 5 sets it to 5.
    constexpr unsigned int kUnset = ~0u;
    const auto item = [](unsigned int v) {
        return v != kUnset ? std::optional<unsigned int>(v) : std::nullopt;
    };
    RadioLinkWrite items;
    items.protocol = protocol >= 0 ? std::optional<int>(protocol) : std::nullopt;
    items.mhz = mhz;
    items.autoPower = autoPower;
    items.stepper = item(stepper);
    items.airBaud = item(airBaud);
    items.power = item(power);
    items.fec = fec;
    if (sensitivity != -1) {
        // The sensitivity is turned into the receiver's code here; -1 leaves it unset.
        items.sensitivity = RadioConfig::sensitivityCode(sensitivity);
    }
    items.callsign = given(callsign);
    return setRadioLinkSettings(items);
}

RequestResult DeviceManager::setRadioLinkSettings(const RadioLinkWrite& w) {
    return request([&](ReceiverSession* s) {
        const RadioConfig& radio = RadioConfig::instance();
        // Data link mode 1 goes out first in every batch of this method, before any radio setting.
        const unsigned short radioMode = 1;
        s->Send_DataLink_Mode(&radioMode);
        // Auto power is sent without a capability check; the settings below need their capability
        // to read 2.
        if (w.autoPower) {
            const unsigned char powerOn = *w.autoPower ? 1 : 0;
            s->Send_Radio_Auto_Power_On(&powerOn);
        }
        // The protocol must also lie between 0 and 0xFFFE to fit the unsigned short code; 0xFFFF
        // itself is not sent.
        if (radio.capability(1) == 2 && w.protocol && *w.protocol >= 0 && *w.protocol < 0xFFFF) {
            const unsigned short code = static_cast<unsigned short>(*w.protocol);
            s->Send_Radio_Protocol(&code);
        }
        if (radio.capability(3) == 2 && w.stepper) {
            const unsigned int value = *w.stepper;
            s->Send_Radio_Stepper(&value);
        }
        if (radio.capability(2) == 2 && w.power) {
            const unsigned int value = *w.power;
            s->Send_Radio_Power(&value);
        }
        // The frequency always goes out, narrowed from double to float, with no capability check.
        const float frequency = static_cast<float>(w.mhz);
        s->Send_Radio_Frequency(&frequency);
        // The Sent rows of radio_settings.h, in its order.
#define RADIO_SEND_Own (void)send;
// For a Sent row, wireValue turns the member into the row's wire type, or into nothing, and only
// an actual value is sent, by address. Own rows expand to (void)send and send nothing here.
#define RADIO_SEND_Sent(member, M, capability)                                            \
    if (const std::optional<Wire> value = wireValue<Wire>(radio, capability, w.member)) { \
        send(&*value);                                                                    \
    }
// Each row gets its own scope for Wire and send, so the same names are reused row after row; the
// row's Set token picks RADIO_SEND_Own or RADIO_SEND_Sent.
#define RADIO_SEND(Op, Get, Read, W, Flag, Event, Setter, getter, Signal, T, Set) \
    {                                                                             \
        using Wire [[maybe_unused]] = W;                                          \
        const auto send = [s](const auto* value) { s->Send_##Op(value); };        \
        RADIO_SEND_##Set                                                          \
    }
        // clang-format off
        VARNOK_RADIO_SETTINGS(VARNOK_RADIO_NONE, RADIO_SEND)
        // clang-format on
#undef RADIO_SEND
#undef RADIO_SEND_Own
#undef RADIO_SEND_Sent
        if (radio.capability(7) == 2 && w.callsign) {
            // The callsign goes last, only when capability 7 reads 2 and a callsign was given.
            s->Send_Radio_Callsign(&*w.callsign);
        }
    });
}

// ---- Base position list.

RequestResult DeviceManager::queryBasePositionList() {
    return request([&](ReceiverSession* s) {
        // The displayed list is cleared while the batch is built, before any answer comes. Without
        // a session calls never runs, so the display is kept.
        basePositions_.clearDisplay();
        requests_->queryBasePositionList(*s);
    });
}

std::optional<RequestResult> DeviceManager::clearBasePositionList() {
    if (!receiver_) {
        return RequestResult::NoSession;
    }
    // An empty result means the builder did not clear the list, which is reported to the user. Any
    // other result is returned as it is.
    std::optional<RequestResult> result = requests_->clearBasePositionList(*this);
    if (!result) {
        reportFailure(QT_TR_NOOP(
            "Base position list not cleared: the receiver's list has not been read yet."));
    }
    return result;
}

std::optional<RequestResult> DeviceManager::removeBasePosition(int index) {
    if (!receiver_) {
        return RequestResult::NoSession;
    }
    if (index < 0) {
        // No row chosen: nothing to remove on either protocol.
        reportFailure(QT_TR_NOOP("Base position not removed: no row chosen."));
        // A negative index is refused before the builder is asked.
        return std::nullopt;
    }
    std::optional<RequestResult> result = requests_->removeBasePosition(*this, index);
    if (!result) {
        // Rows are counted from 1 in the message, so index 2 reports base position 3.
        reportFailure(QT_TR_NOOP("Base position %1 not removed: it is not in the receiver's list."),
                      QString::number(index + 1));
    }
    return result;
}

std::optional<RequestResult> DeviceManager::addBasePosition(double latitude, double longitude,
                                                            double height) {
    if (!receiver_) {
        return RequestResult::NoSession;
    }
    std::optional<RequestResult> result =
        requests_->addBasePosition(*this, latitude, longitude, height);
    // An empty result means the builder did not add the point, which is reported to the user.
    if (!result) {
        reportFailure(QT_TR_NOOP(
            "Base position not added: the receiver's list has not been read yet or is full."));
    }
    return result;
}

// ---- NMEA and position output.

std::optional<RequestResult> DeviceManager::setNmeaOutput(std::vector<_set_nmea>& list, bool keep,
                                                          int selector) {
    std::vector<NmeaOutputEntry> entries;
    entries.reserve(list.size());
    for (const _set_nmea& e : list) {
        // Each old entry gets an empty third value, and the call below asks for no baud change.
        entries.push_back({e.Nmea_Id, e.Rate_Id, std::nullopt});
    }
    return setNmeaOutput(entries, keep, selector, std::nullopt);
}

std::optional<RequestResult> DeviceManager::setNmeaOutput(
    const std::optional<std::vector<NmeaOutputEntry>>& list, bool keep, int selector,
    std::optional<int> comBaud) {
    // With a session and a list, the builder's nmeaRatesHaveOutput check runs first; if it fails,
    // nothing is queued and the result is empty. Without a session the check is skipped, and
    // request returns NoSession.
    if (receiver_ && list && !requests_->nmeaRatesHaveOutput(*this, *list, selector)) {
        return std::nullopt;
    }
    const RequestResult result = request([&](ReceiverSession* s) {
        if (list) {
            requests_->setNmeaRates(*this, *s, *list, keep, selector);
        }
        if (comBaud) {
            // The baud goes in the receiver's own code, after the NMEA rates in the same batch.
            s->Set_Com_Baudrate(static_cast<Com_Baudrate>(DeviceCodes::comBaudCode(*comBaud)));
        }
    });
    // ComBaudSet is announced only for an accepted batch whose baud differs from baudRate_.
    // Example: 115200 requested while baudRate_ is 9600 announces it; 9600 again does not.
    if (result == RequestResult::Accepted && comBaud && *comBaud != baudRate_) {
        announce(HubEvent::ComBaudSet);
    }
    return result;
}

RequestResult DeviceManager::startPositionOutput() {
    return request([&](ReceiverSession* s) { requests_->startPositionOutput(*s); });
}

RequestResult DeviceManager::stopPositionOutput() {
    // The builder also gets the cached values.
    return request([&](ReceiverSession* s) { requests_->stopPositionOutput(*s, cache_); });
}

// ---- Radio channel lists.

RequestResult DeviceManager::queryRadioInfo() {
    return request([&](ReceiverSession* s) { requests_->queryRadioInfo(*s); });
}

RequestResult DeviceManager::queryRadioChannelTables() {
    // The two requests join this one batch.
    return request([&](ReceiverSession*) {
        // Their own results are dropped, and this request's result covers both; the list is asked
        // for without spacing or types.
        joinsOuter(queryRadioModuleType());
        joinsOuter(queryRadioChannelList(false, false));
    });
}

RequestResult DeviceManager::queryRadioChannelList(bool withSpacing, bool withTypes) {
    return request([&](ReceiverSession* s) {
        // The builder gets the manager as well, and the two flags pass to it unchanged.
        requests_->queryRadioChannelList(*this, *s, withSpacing, withTypes);
    });
}

}  // namespace Varnok
