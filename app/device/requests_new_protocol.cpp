// The requests of the new protocol (device type 1).
#include <cstdint>
#include <cstring>

#include <QtGlobal>

#include "base_list_request.h"
#include "device_codes.h"
#include "logic_context.h"
#include "radio_settings.h"
#include "record_view.h"
#include "request_builder.h"

namespace Varnok {

namespace {

// The file-record IO and the COM port every request below names, and the data type whose rate
// startPositionOutput and stopPositionOutput set.
constexpr QX_FILE_RECORD_IO_ID_ENUM kRecordIo = static_cast<QX_FILE_RECORD_IO_ID_ENUM>(1);
constexpr QX_COM_PORT_ENUM kComPort = static_cast<QX_COM_PORT_ENUM>(1);
constexpr std::uint16_t kPositionDataType = 0x410;

// A plain IO number cast to the session's enum with no range check; the requests below pass 0, 1,
// 4, 5 and 6.
QX_GNSS_IO_ID_ENUM io(int id) {
    return static_cast<QX_GNSS_IO_ID_ENUM>(id);
}

// The receiver keeps only the list it is sent: an edit works on this connection's copy and
// sends the whole list. None when the edit leaves nothing to send; a list not taken is put
// back as it was.
std::optional<RequestResult> editAndSend(RequestDesk& d,
                                         const std::function<bool(BasePositionList&)>& edit) {
    // The send reads the desk's list at the moment it runs, so it carries whatever the edit left
    // in the list.
    return sendBaseListRequest(d, edit, [&d](ReceiverSession* s) {
        s->Send_Gnss_Base_Position_list(&d.basePositions().record());
    });
}

// Every row of radio_settings.h, in its order.
void askRadioSettings(ReceiverSession& s) {
// An OWN row pastes its query call as written: OWN(Send_Radio_Callsign(nullptr)) becomes
// s.Send_Radio_Callsign(nullptr);.
#define RADIO_ASK_OWN(Ask) s.Ask;
// A VALUE row uses only its Op and asks with a null value: VALUE(Radio_FEC, ...) becomes
// s.Send_Radio_FEC(nullptr);. Either kind of row is thus one query.
#define RADIO_ASK_VALUE(Op, ...) s.Send_##Op(nullptr);
    // clang-format off
    VARNOK_RADIO_SETTINGS(RADIO_ASK_OWN, RADIO_ASK_VALUE)
    // clang-format on
#undef RADIO_ASK_OWN
#undef RADIO_ASK_VALUE
}

// Holds no state: each method only calls the session or works through the desk, so the one static
// instance from newProtocolRequests is enough.
class NewProtocolRequests final : public RequestBuilder {
public:
    bool isNewProtocol() const override { return true; }
    MAINBD_OEM_TYPE sessionBoard() const override { return MAINBD_NEWPROTOCOL; }
    int passThroughOffMode() const override { return 3; }
    // Read from the cached hardware info, which sendFirstQueries asks for when a connection
    // starts.
    std::string receiverId(const DeviceCache& cache) const override {
        return SystemRecord::hardwareSerial(cache.hardwareInfo);
    }

    // A null argument is an item's query form. The base list is asked for at once, so the base
    // edits below, which will not send before this connection's list answer, can run.
    void sendFirstQueries(ReceiverSession& s) const override {
        s.Send_System_Hardware_Info_Query();
        s.Send_System_Firmware_Info_Query();
        s.Send_Radio_Module_Type_Query();
        s.Send_Gnss_Base_Position_list(nullptr);
        s.Send_WIFI_Share(nullptr);
    }
    void querySourceTable(ReceiverSession& s) const override { s.Send_NetLink_Source_List_Query(); }

    void queryRadioModuleType(ReceiverSession& s) const override {
        s.Send_Radio_Module_Type_Query();
    }
    void queryRadioProtocol(ReceiverSession& s) const override { s.Send_Radio_Protocol(nullptr); }
    // The radio's type comes with queryRadioModuleType, its capabilities with its settings.
    void queryRadioInfo(ReceiverSession&) const override { notInThisGeneration(); }
    void queryRadioSettings(ReceiverSession& s) const override { askRadioSettings(s); }
    void disconnectNetLink(ReceiverSession& s) const override { s.Send_NetLink_Connect(false); }
    // The difference is kept in the base list's record (setBaseDistance reads record().value), so
    // asking for it means asking for the whole list.
    void queryBasePosDifference(ReceiverSession& s) const override {
        s.Send_Gnss_Base_Position_list(nullptr);
    }
    void queryDataLinkMode(ReceiverSession& s) const override { s.Send_DataLink_Mode(nullptr); }
    void queryNetLinkStatus(ReceiverSession& s) const override { s.Send_NetLink_Status_Query(); }
    // This generation has no baud-rate list query: the air baud item is asked for instead, as the
    // stepper is for channel spacing.
    void queryRadioBaudrates(ReceiverSession& s) const override { s.Send_Radio_Air_Baud(nullptr); }
    void queryRadioChannelSpacing(ReceiverSession& s) const override {
        s.Send_Radio_Stepper(nullptr);
    }
    // The status query is queued right after the open, so the same request also brings back the
    // recording status after the change.
    void startStaticRecord(ReceiverSession& s) const override {
        s.Send_File_Record_Open(true, kRecordIo);
        s.Send_File_Record_Status_Query(kRecordIo);
    }
    void stopStaticRecord(ReceiverSession& s) const override {
        s.Send_File_Record_Open(false, kRecordIo);
        s.Send_File_Record_Status_Query(kRecordIo);
    }
    void queryDeviceInfo(ReceiverSession& s) const override {
        s.Send_Battery();
        s.Send_System_Firmware_Info_Query();
        s.Send_System_Hardware_Info_Query();
    }
    // The three settings setFileRecordSettings writes, plus the recording status.
    void queryFileRecordSettings(ReceiverSession& s) const override {
        s.Send_File_Record_Status_Query(kRecordIo);
        s.Send_File_Record_Auto_Open(nullptr, kRecordIo);
        s.Send_File_Record_Param(nullptr, kRecordIo);
        s.Send_Gnss_ElevMask(nullptr);
    }
    void queryModemSettings(ReceiverSession& s) const override {
        s.Send_Modem_Power_Status_Query();
        s.Send_Modem_Dial_Status_Query();
        s.Send_Modem_Dial_Param(nullptr);
        s.Send_Modem_Auto_Power_On(nullptr);
        s.Send_Modem_Auto_Dial(nullptr);
        s.Send_Modem_Band_Mode(nullptr);
        s.Send_Modem_Work_Mode(nullptr);
        s.Send_Modem_CSD_Param(nullptr);
        s.Send_Modem_CSD_Status_Query();
    }
    void queryNetLinkSettings(ReceiverSession& s) const override {
        s.Send_Modem_Dial_Status_Query();
        s.Send_NetLink_Server_Type(nullptr);
        s.Send_NetLink_Address(nullptr);
        s.Send_NetLink_Data_Source(nullptr);
        s.Send_NetLink_Account(nullptr);
        s.Send_NetLink_Auto_Open(nullptr);
    }
    void queryBasePositionList(ReceiverSession& s) const override {
        s.Send_Gnss_Base_Position_list(nullptr);
    }
    void startPositionOutput(ReceiverSession& s) const override {
        // One entry on IO 0 with rate code 9; stopPositionOutput sends the same entry with code 1.
        s.Send_Gnss_Data_Freq(std::vector<DataFreq>{{kPositionDataType, 9}}, io(0));
    }
    // The cache is unused here: the rate code sent is fixed.
    void stopPositionOutput(ReceiverSession& s, const DeviceCache&) const override {
        s.Send_Gnss_Data_Freq(std::vector<DataFreq>{{kPositionDataType, 1}}, io(0));
    }
    void setNmeaRates(RequestDesk&, ReceiverSession& s, const std::vector<NmeaOutputEntry>& list,
                      bool, int selector) const override {
        // An empty list sends nothing whatever the selector, which is why nmeaRatesHaveOutput lets
        // it through.
        if (list.empty()) {
            return;
        }
        std::vector<DataFreq> freqs;
        freqs.reserve(list.size());
        for (const NmeaOutputEntry& e : list) {
            // A reported code goes back unchanged; only without one is the rate mapped. For
            // example, {rate 3, code 7} sends 7, and {rate 3, no code} sends mapTypeCode(3).
            // mapTypeCode is called in both cases, as the argument of value_or.
            const int code = e.frequencyCode.value_or(DeviceCodes::mapTypeCode(e.rate));
            freqs.push_back(
                {static_cast<std::uint16_t>(DeviceCodes::sentenceDataTypeCode(e.sentence)),
                 static_cast<std::uint16_t>(code)});
        }
        // Selector 1 sends to IO 1, 2 to IO 4, and 3 to IO 4 then IO 1 with the same list. Any
        // other selector sends nothing, which nmeaRatesHaveOutput refuses beforehand for a
        // non-empty list.
        switch (selector) {
            case 1:
                s.Send_Gnss_Data_Freq(freqs, io(1));
                break;
            case 2:
                s.Send_Gnss_Data_Freq(freqs, io(4));
                break;
            case 3:
                s.Send_Gnss_Data_Freq(freqs, io(4));
                s.Send_Gnss_Data_Freq(freqs, io(1));
                break;
            default:
                break;
        }
    }
    bool nmeaRatesHaveOutput(RequestDesk& d, const std::vector<NmeaOutputEntry>& list,
                             int selector) const override {
        // The rates go to the chosen ports only: without one they would go nowhere, and the
        // port's rate with them would go out alone.
        if (!list.empty() && (selector < 1 || selector > 3)) {
            d.reportFailure(QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                              "NMEA output not set: no output method chosen."));
            return false;
        }
        return true;
    }
    void queryNmeaOutputConfigs(RequestDesk& d, ReceiverSession& s) const override {
        // The IO 0 list is forgotten before its query, so only the answer to this query fills it
        // again; the COM port's baud rate is asked for in the same request.
        d.forgetIoLists(0);
        s.Send_Gnss_Data_Configlist_Query(io(0));
        s.Send_Com_Baudrate(nullptr, kComPort);
    }
    void queryRtkSettings(RequestDesk& d, ReceiverSession& s) const override {
        // Every IO's list is forgotten, not only the three asked for here (IOs 5, 6 and 1).
        d.forgetIoLists(-1);
        s.Send_Gnss_Data_Configlist_Query(io(5));
        s.Send_Gnss_Data_Configlist_Query(io(6));
        s.Send_Gnss_Data_Configlist_Query(io(1));
        s.Send_Gnss_Base_Position(nullptr);
        s.Send_Gnss_Diff_Type(nullptr);
        s.Send_Gnss_ElevMask(nullptr);
        s.Send_Gnss_Pdop_Mask(nullptr);
        s.Send_Com_Baudrate(nullptr, kComPort);
    }
    // Spacing and types are not chosen separately here: both channel list queries are sent every
    // time.
    void queryRadioChannelList(RequestDesk&, ReceiverSession& s, bool, bool) const override {
        s.Send_Radio_Channel_List_Query();
        s.Send_Radio_Channel_List_All_Query();
    }

    bool setBasePosDifference(RequestDesk& d, double value) const override {
        // Sending before this connection's list answer would replace the receiver's positions.
        if (!d.basePositions().setDifference(value)) {
            d.reportFailure(QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                              "Base position distance not sent: the receiver's "
                                              "base position list has not been read yet."));
            return false;
        }
        d.session()->Send_Gnss_Base_Position_list(&d.basePositions().record());
        return true;
    }
    std::optional<RequestResult> setBaseDistance(
        RequestDesk& d, double difference,
        std::optional<unsigned short> autoBaseDistance) const override {
        BasePositionList& list = d.basePositions();
        if (!list.answered()) {
            // Sending before this connection's list answer would replace the receiver's
            // positions.
            LogicContext::log(
                QStringLiteral("Base position difference not sent: no list answer yet"));
            return std::nullopt;
        }
        // Kept so that a refused request can put the old value back.
        const double before = list.record().value;
        const RequestResult result = d.request([&](ReceiverSession* s) {
            // The difference is set inside the batch, just before the send reads the record; its
            // result goes unchecked, as answered() was checked above. The auto-base distance goes
            // in the same batch, and only when given, so both are queued or neither.
            list.setDifference(difference);
            s->Send_Gnss_Base_Position_list(&list.record());
            if (autoBaseDistance) {
                s->Set_DevcInfo_AutoBaseDist(*autoBaseDistance);
            }
        });
        if (result != RequestResult::Accepted) {
            list.setDifference(before);  // not sent: the list keeps what the receiver has
        }
        return result;
    }
    RequestResult setFileRecordSettings(RequestDesk& d, unsigned int, unsigned int session,
                                        unsigned int interval, unsigned int mask,
                                        bool autoOpen) const override {
        // The interval is the low half of the 11th word of the record (the upper half is the
        // receiver's and goes back as read), the session the 9th.
        QX_FILE_RECORD_CONFIG_STRUCT param = d.cache().fileRecordParam;
        unsigned char* words = reinterpret_cast<unsigned char*>(&param);
        static_assert(sizeof(QX_FILE_RECORD_CONFIG_STRUCT) >= 44, "file-record words");
        // Only the low 16 bits of the interval go: 70000 becomes 4464. Both copies go in the
        // host's byte order over a copy of the cached record, so every other byte goes back as the
        // cache holds it.
        const std::uint16_t rate = static_cast<std::uint16_t>(interval);
        const std::uint32_t time = session;
        std::memcpy(words + 40, &rate, 2);
        std::memcpy(words + 32, &time, 4);
        const RequestResult result = d.request([&](ReceiverSession* s) {
            const unsigned char open = autoOpen ? 1 : 0;
            // Only the low byte of the mask is kept: 300 becomes 44.
            const unsigned char elev = static_cast<unsigned char>(mask);
            s->Send_File_Record_Auto_Open(&open, kRecordIo);
            s->Send_File_Record_Param(&param, kRecordIo);
            s->Send_Gnss_ElevMask(&elev);
        });
        // The cache holds what went out only once it went.
        if (result == RequestResult::Accepted) {
            d.cache().fileRecordParam = param;
        }
        return result;
    }
    std::optional<RequestResult> clearBasePositionList(RequestDesk& d) const override {
        return editAndSend(d, [](BasePositionList& list) {
            // The display is cleared even when clear() then returns false.
            list.clearDisplay();
            return list.clear();
        });
    }
    std::optional<RequestResult> removeBasePosition(RequestDesk& d, int index) const override {
        return editAndSend(d, [index](BasePositionList& list) { return list.remove(index); });
    }
    std::optional<RequestResult> addBasePosition(RequestDesk& d, double latitude, double longitude,
                                                 double height) const override {
        return editAndSend(
            d, [&](BasePositionList& list) { return list.add(latitude, longitude, height); });
    }
};

}  // namespace

const RequestBuilder& newProtocolRequests() {
    // Built once, on the first call (C++ makes that initialization thread-safe), and the same
    // object is returned on every later call.
    static const NewProtocolRequests builder;
    return builder;
}

}  // namespace Varnok
