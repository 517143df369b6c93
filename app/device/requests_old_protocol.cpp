// The requests of the maker's old protocol (every device type but 1).
#include <QStringList>

#include <utility>

#include "base_list_request.h"
#include "device_codes.h"
#include "record_view.h"
#include "request_builder.h"

namespace Varnok {

namespace {

// The receiver keeps its own list: a request changes nothing here before it is sent.
std::optional<RequestResult> sendKeepingList(RequestDesk& d,
                                             const std::function<void(ReceiverSession*)>& calls) {
    // The list callback leaves the BasePositionList untouched and returns true, so only the
    // session calls go out.
    return sendBaseListRequest(
        d, [](BasePositionList&) { return true; }, calls);
}

// Turns an NMEA sentence code into its name for the refusal message; a code not in the table, such
// as 0x4, comes back as its decimal number, "4".
QString sentenceName(int id) {
    static const std::pair<int, const char*> kNames[] = {
        {0x1, "GPGGA"},       {0x2, "GPGLL"},     {0x10, "GPGSA"},    {0x20, "GPGST"},
        {0x40, "GPGSV"},      {0x100, "GPRMC"},   {0x200, "GPVTG"},   {0x400, "GPZDA"},
        {0x800, "GPALM"},     {0x1000, "GPRMB"},  {0x2000, "GPGRS"},  {0x4000, "PTNL,PJK"},
        {0x8000, "PTNL,PJT"}, {0x10000, "GPGNS"}, {0x20000, "GPRRE"},
    };
    // Each code appears once in the table, so the first match is the only one.
    for (const auto& n : kNames) {
        if (n.first == id) {
            return QString::fromLatin1(n.second);
        }
    }
    return QString::number(id);
}

// Maps each generic request onto the ReceiverSession commands of the old protocol; requests that
// protocol has no command for go to notInThisGeneration.
class OldProtocolRequests final : public RequestBuilder {
public:
    bool isNewProtocol() const override { return false; }
    MAINBD_OEM_TYPE sessionBoard() const override { return MAINBD_NOVATEL; }
    int passThroughOffMode() const override { return 2; }
    std::string receiverId(const DeviceCache& cache) const override {
        return DeviceRecord::receiverId(cache.deviceInfo);
    }

    // Only the device information is asked first; queryFileRecordSettings and queryRtkSettings
    // send this same query again rather than a query of their own.
    void sendFirstQueries(ReceiverSession& s) const override { s.Send_DeviceInfo(); }
    void querySourceTable(ReceiverSession& s) const override { s.Send_Gprs_GetList(); }

    // Radio module type, radio protocol and radio settings have no old-protocol query, so all
    // three go to notInThisGeneration.
    void queryRadioModuleType(ReceiverSession&) const override { notInThisGeneration(); }
    void queryRadioProtocol(ReceiverSession&) const override { notInThisGeneration(); }
    // The old receiver tells its radio's type and capabilities with the modem version.
    void queryRadioInfo(ReceiverSession& s) const override { s.Send_Gprs_Version(); }
    void queryRadioSettings(ReceiverSession&) const override { notInThisGeneration(); }
    void disconnectNetLink(ReceiverSession& s) const override { s.Send_Gprs_DisConct(); }
    void queryBasePosDifference(ReceiverSession& s) const override {
        s.Query_BasePosition_Difference();
    }
    // In this protocol the data-link mode is asked with the radio frequency command.
    void queryDataLinkMode(ReceiverSession& s) const override { s.Send_Radio_Frq(); }
    void queryNetLinkStatus(ReceiverSession& s) const override { s.Send_Gprs_Status(); }
    void queryRadioBaudrates(ReceiverSession& s) const override { s.Send_Radio_Baudrate(); }
    void queryRadioChannelSpacing(ReceiverSession& s) const override {
        s.Send_Radio_ChannelSpace();
    }
    void startStaticRecord(ReceiverSession& s) const override { s.Set_Static_Begin(true); }
    void stopStaticRecord(ReceiverSession& s) const override { s.Set_Static_Begin(false); }
    // A full device query sends three commands: device information, then the modem version (which
    // queryRadioInfo also uses), then the battery.
    void queryDeviceInfo(ReceiverSession& s) const override {
        s.Send_DeviceInfo();
        s.Send_Gprs_Version();
        s.Send_Battery();
    }
    void queryFileRecordSettings(ReceiverSession& s) const override { s.Send_DeviceInfo(); }
    void queryModemSettings(ReceiverSession& s) const override { s.Send_Gprs_Info(); }
    // Shares Send_Gprs_Info with queryModemSettings, then adds two more queries.
    void queryNetLinkSettings(ReceiverSession& s) const override {
        s.Send_Gprs_Info();
        s.Send_Gprs_CosMdl();
        s.Send_Cors_Info_Auto();
    }
    void queryBasePositionList(ReceiverSession& s) const override { s.Query_BasePosition_List(); }
    // Turns position output on and sets the board rate to GNSS_FRQ_3; stopPositionOutput turns it
    // off and takes the rate from the device information, not from a value saved here.
    void startPositionOutput(ReceiverSession& s) const override {
        s.Send_200Data(true);
        s.Set_Gnss_PosFrq(GNSS_FRQ_3);
    }
    void stopPositionOutput(ReceiverSession& s, const DeviceCache& cache) const override {
        s.Send_200Data(false);
        // The board's own position rate, as the device information reported it, comes back
        // (its RTK output may depend on it); 0 where that rate has no code.
        GNSS_FRQ rate = GNSS_FRQ_0;
        // The rate byte maps as follows: 1 gives enum value 3, 2 gives 11, 5 gives 2 and 10 gives
        // 1. Any other byte, such as 0 or 20, leaves GNSS_FRQ_0.
        switch (DeviceRecord::byteAt(cache.deviceInfo, DeviceRecord::OutputRateHz)) {
            case 1:
                rate = static_cast<GNSS_FRQ>(3);
                break;
            case 2:
                rate = static_cast<GNSS_FRQ>(11);
                break;
            case 5:
                rate = static_cast<GNSS_FRQ>(2);
                break;
            case 10:
                rate = static_cast<GNSS_FRQ>(1);
                break;
            default:
                break;
        }
        s.Set_Gnss_PosFrq(rate);
    }
    // The desk is not used; keep and selector go unchanged to Set_Velta_NMEA.
    void setNmeaRates(RequestDesk&, ReceiverSession& s, const std::vector<NmeaOutputEntry>& list,
                      bool keep, int selector) const override {
        // One _set_nmea per entry, holding its sentence code and rate, in list order.
        std::vector<_set_nmea> rates;
        rates.reserve(list.size());
        for (const NmeaOutputEntry& e : list) {
            rates.push_back({e.sentence, e.rate});
        }
        s.Set_Velta_NMEA(rates, selector, keep);
    }
    // The old command carries its selector to the receiver, which holds its own outputs.
    // The same rates go to the board's log too: a code no item carries that the board has no
    // interval for would re-rate that log, so such a Set is refused naming each sentence. With
    // the board not known, any code some board would re-rate is refused so.
    bool nmeaRatesHaveOutput(RequestDesk& d, const std::vector<NmeaOutputEntry>& list,
                             int) const override {
        using DeviceCodes::BoardRateFold;
        // A record of an earlier connection names no board of this one.
        const int board =
            d.cache().read.deviceInfo ? DeviceRecord::boardType(d.cache().deviceInfo) : 0;
        // Collects one label per entry whose rate the board would fold; an entry with sentence
        // 0x100 and rate r is listed as "GPRMC (code r)".
        QStringList odd;
        // Holds the kind of the last folding entry, so when kinds are mixed the message follows
        // the last one. Every folding entry is still named in odd.
        BoardRateFold fold = BoardRateFold::None;
        for (const NmeaOutputEntry& e : list) {
            const BoardRateFold f = DeviceCodes::oldBoardRateFold(board, e.rate);
            if (f != BoardRateFold::None) {
                fold = f;
                odd.append(
                    QStringLiteral("%1 (code %2)").arg(sentenceName(e.sentence)).arg(e.rate));
            }
        }
        // The None case returns before any report, so reaching reportFailure means at least one
        // entry folded and odd is not empty.
        const char* text = nullptr;
        switch (fold) {
            case BoardRateFold::None:
                return true;
            case BoardRateFold::NovatelOneSecond:
                // QT_TRANSLATE_NOOP only marks the text for the "Varnok::DeviceManager" context
                // and yields it unchanged; the joined names go to reportFailure as its second
                // argument.
                text = QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                         "NMEA output not set: the receiver reports a rate no "
                                         "item carries for %1, which its NovAtel board would log "
                                         "at 1 s. Choose a rate for each. Nothing was sent.");
                break;
            case BoardRateFold::HemisphereOneHertz:
                text = QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                         "NMEA output not set: the receiver reports a rate no "
                                         "item carries for %1, which its Hemisphere board would "
                                         "output at 1 Hz. Choose a rate for each. Nothing was "
                                         "sent.");
                break;
            case BoardRateFold::BoardUnknown:
                // Two texts cover the unknown case. The first is used when the device information
                // was read but names a board that is not recognised. The second is used when it
                // was not read in this connection, so board was passed as 0.
                text = d.cache().read.deviceInfo
                           ? QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                               "NMEA output not set: the receiver reports a rate "
                                               "for %1 that its board may log at another rate, "
                                               "and the board it names is not one this program "
                                               "knows. Choose a rate for each. Nothing was sent.")
                           : QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                               "NMEA output not set: the receiver reports a rate "
                                               "for %1 that its board may log at another rate, "
                                               "and the receiver's board was not read. Choose a "
                                               "rate for each. Nothing was sent.");
                break;
        }
        // The names are joined with ", ", in list order.
        d.reportFailure(text, odd.join(QStringLiteral(", ")));
        // False tells the caller that nothing is to be sent.
        return false;
    }
    void queryNmeaOutputConfigs(RequestDesk&, ReceiverSession& s) const override {
        s.Query_NMEA_Output_Configs();
    }
    void queryRtkSettings(RequestDesk&, ReceiverSession& s) const override { s.Send_DeviceInfo(); }
    void queryRadioChannelList(RequestDesk& d, ReceiverSession& s, bool withSpacing,
                               bool withTypes) const override {
        // The cached channel types and frequencies are cleared before the queries, so the replies
        // fill empty lists. The spacing query goes first when asked for, and the types query goes
        // last.
        d.cache().channelTypes.clear();
        d.cache().channelFreqs.clear();
        if (withSpacing) {
            s.Send_Radio_ChannelSpace();
        }
        s.Query_Radio_ChannelList_Freq();
        if (withTypes) {
            s.Query_Radio_ChannelList_Type();
        }
    }

    // Sent directly on the desk's session with no request wrapper, so no result is kept; it always
    // returns true.
    bool setBasePosDifference(RequestDesk& d, double value) const override {
        d.session()->Set_BasePosition_Difference(value);
        return true;
    }
    std::optional<RequestResult> setBaseDistance(
        RequestDesk& d, double difference,
        std::optional<unsigned short> autoBaseDistance) const override {
        // The difference and, only when one is given, the auto base distance go out in one
        // request.
        return d.request([&](ReceiverSession* s) {
            s->Set_BasePosition_Difference(difference);
            if (autoBaseDistance) {
                s->Set_DevcInfo_AutoBaseDist(*autoBaseDistance);
            }
        });
    }
    // The trailing bool is ignored by this protocol.
    RequestResult setFileRecordSettings(RequestDesk& d, unsigned int mode, unsigned int session,
                                        unsigned int interval, unsigned int mask,
                                        bool) const override {
        // Record type, session time, interval and mask are set in this order within one request.
        return d.request([&](ReceiverSession* s) {
            s->Set_DevcInfo_RrdTp(mode);
            s->Set_DevcInfo_RrdTime(session);
            s->Set_DevcInfo_RrdFrq(interval);
            s->Set_DevcInfo_Mask(mask);
        });
    }
    std::optional<RequestResult> clearBasePositionList(RequestDesk& d) const override {
        return sendKeepingList(d, [&d](ReceiverSession* s) {
            // The shown list is cleared inside the calls, just before the receiver is told to
            // clear its own list.
            d.basePositions().clearDisplay();
            s->Clear_BasePosition_List();
        });
    }
    std::optional<RequestResult> removeBasePosition(RequestDesk& d, int index) const override {
        return sendKeepingList(d,
                               [index](ReceiverSession* s) { s->Remove_BasePos_From_List(index); });
    }
    std::optional<RequestResult> addBasePosition(RequestDesk& d, double latitude, double longitude,
                                                 double height) const override {
        return sendKeepingList(
            d, [&](ReceiverSession* s) { s->Add_BasePos_To_List(latitude, longitude, height); });
    }
};

}  // namespace

// Every caller gets the same instance; it is stateless and built on the first call, and C++11
// makes that first initialisation thread-safe.
const RequestBuilder& oldProtocolRequests() {
    static const OldProtocolRequests builder;
    return builder;
}

}  // namespace Varnok
