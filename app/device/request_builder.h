#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base_position_list.h"
#include "device_cache.h"
#include "device_type.h"
#include "receiver_session.h"
#include "request_result.h"
#include "set_confirmations.h"

namespace Varnok {

// One sentence of the NMEA output: its rate identifier or, on the new protocol, the frequency
// code the receiver reported for a rate no identifier names, sent back as it came.
struct NmeaOutputEntry {
    int sentence = 0;
    int rate = 0;
    std::optional<int> frequencyCode;
};

// What a request may reach of the device manager beyond the calls of its batch.
class RequestDesk {
public:
    // Runs calls on the session as one request: queued whole or not at all.
    virtual RequestResult request(const std::function<void(ReceiverSession*)>& calls) = 0;
    // The session outside any batch; null when there is none.
    virtual ReceiverSession* session() = 0;
    virtual DeviceCache& cache() = 0;
    virtual BasePositionList& basePositions() = 0;
    // Forgets the data configuration list of that IO, or of every IO for -1, before it is
    // asked for again.
    virtual void forgetIoLists(int ioId) = 0;
    // Tells the page a request that was not sent; text as DeviceManager::reportFailure.
    virtual void reportFailure(const char* text, const QString& arg = QString()) = 0;

protected:
    ~RequestDesk() = default;
};

// The requests whose wire form differs between the protocol generations: one builder per
// generation, chosen when the device type is set, and the device manager's operations forward
// to it without asking which. Every operation is pure here, so a builder that lacks one does
// not build; a request one generation does not have says so in that builder's body
// (notInThisGeneration).
class RequestBuilder {
public:
    // Device type 1 speaks the new protocol, every other the old.
    static const RequestBuilder& forDeviceType(DeviceType deviceType);

    RequestBuilder() = default;
    RequestBuilder(const RequestBuilder&) = delete;
    RequestBuilder& operator=(const RequestBuilder&) = delete;
    virtual ~RequestBuilder() = default;

    // ---- The generation itself.
    virtual bool isNewProtocol() const = 0;
    // The board type the session parses for.
    virtual MAINBD_OEM_TYPE sessionBoard() const = 0;
    // The Send_QxMdl mode that leaves pass-through.
    virtual int passThroughOffMode() const = 0;
    // The receiver ID text of the cached records.
    virtual std::string receiverId(const DeviceCache& cache) const = 0;

    // ---- Calls made straight on the session, outside any batch.
    // The queries a new connection starts with.
    virtual void sendFirstQueries(ReceiverSession& s) const = 0;
    virtual void querySourceTable(ReceiverSession& s) const = 0;

    // ---- The calls of one request, made inside its batch.
    virtual void queryRadioModuleType(ReceiverSession& s) const = 0;
    virtual void queryRadioProtocol(ReceiverSession& s) const = 0;
    virtual void queryRadioInfo(ReceiverSession& s) const = 0;
    virtual void queryRadioSettings(ReceiverSession& s) const = 0;
    virtual void disconnectNetLink(ReceiverSession& s) const = 0;
    virtual void queryBasePosDifference(ReceiverSession& s) const = 0;
    virtual void queryDataLinkMode(ReceiverSession& s) const = 0;
    virtual void queryNetLinkStatus(ReceiverSession& s) const = 0;
    virtual void queryRadioBaudrates(ReceiverSession& s) const = 0;
    virtual void queryRadioChannelSpacing(ReceiverSession& s) const = 0;
    virtual void startStaticRecord(ReceiverSession& s) const = 0;
    virtual void stopStaticRecord(ReceiverSession& s) const = 0;
    virtual void queryDeviceInfo(ReceiverSession& s) const = 0;
    virtual void queryFileRecordSettings(ReceiverSession& s) const = 0;
    virtual void queryModemSettings(ReceiverSession& s) const = 0;
    virtual void queryNetLinkSettings(ReceiverSession& s) const = 0;
    virtual void queryBasePositionList(ReceiverSession& s) const = 0;
    virtual void startPositionOutput(ReceiverSession& s) const = 0;
    // The board's own position rate comes back from the cached device record.
    virtual void stopPositionOutput(ReceiverSession& s, const DeviceCache& cache) const = 0;
    // The sentences' rates to the outputs the selector names.
    virtual void setNmeaRates(RequestDesk& d, ReceiverSession& s,
                              const std::vector<NmeaOutputEntry>& list, bool keep,
                              int selector) const = 0;
    // False, with the page told, when the rates would reach no output.
    virtual bool nmeaRatesHaveOutput(RequestDesk& d, const std::vector<NmeaOutputEntry>& list,
                                     int selector) const = 0;
    virtual void queryNmeaOutputConfigs(RequestDesk& d, ReceiverSession& s) const = 0;
    virtual void queryRtkSettings(RequestDesk& d, ReceiverSession& s) const = 0;
    virtual void queryRadioChannelList(RequestDesk& d, ReceiverSession& s, bool withSpacing,
                                       bool withTypes) const = 0;

    // ---- Whole requests, with a rule of their generation around the batch. The device
    // manager has checked that a session exists.
    // False when nothing was sent.
    virtual bool setBasePosDifference(RequestDesk& d, double value) const = 0;
    // None when nothing was sent.
    virtual std::optional<RequestResult> setBaseDistance(
        RequestDesk& d, double difference,
        std::optional<unsigned short> autoBaseDistance) const = 0;
    virtual RequestResult setFileRecordSettings(RequestDesk& d, unsigned int mode,
                                                unsigned int session, unsigned int interval,
                                                unsigned int mask, bool autoOpen) const = 0;
    // None when there was nothing to send; a request not taken leaves the list as it was.
    virtual std::optional<RequestResult> clearBasePositionList(RequestDesk& d) const = 0;
    virtual std::optional<RequestResult> removeBasePosition(RequestDesk& d, int index) const = 0;
    virtual std::optional<RequestResult> addBasePosition(RequestDesk& d, double latitude,
                                                         double longitude, double height) const = 0;

protected:
    // The whole body of a request this generation does not have: it sends nothing.
    static void notInThisGeneration() {}
};

// The two generations' builders.
const RequestBuilder& oldProtocolRequests();
const RequestBuilder& newProtocolRequests();

// The one place the generation is chosen.
inline const RequestBuilder& RequestBuilder::forDeviceType(DeviceType deviceType) {
    return deviceType == DeviceType::PocketGnss ? newProtocolRequests() : oldProtocolRequests();
}

}  // namespace Varnok
