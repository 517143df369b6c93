// Category 2: the old protocol's answers, and the end of an old-protocol connection.
#include "answer_rows.h"
#include "record_view.h"

namespace Varnok {

namespace {

using A = DeviceAnswersAccess;
using E = HubEvent;
using Hub = DeviceObserver;

// The base configuration row runs on every answer of the category.
constexpr std::uint32_t kEveryAnswer = 0xFFFFFFFFu;

// The GPRS version comes with the radio's information and range.
struct GprsVersionAnswer {
    // The modem's version as the session reports it, copied together with the radio record and
    // range so that all three are read at one moment.
    double version;
    Radio_Info info;
    Radio_Range range;
};

// The CORS record, the word returned with it and the text lengths, read together on the session's
// thread.
struct CorsAnswer {
    cors_info info;
    int word;
    Text_Lengths lengths;
};

// A null record leaves `out` as it is, and the apply step then only writes the cache when exactly
// sizeof(Base_Config) bytes arrived, so the cached configuration is kept otherwise.
void copyBaseConfig(ReceiverSession& s, CopiedBytes& out) {
    // The session's record lives only until its next parse step or board reset.
    const Base_Config* config = s.Get_Gnss_BsCfg();
    if (config) {
        putBytes(out, *config);
    }
}

bool applyBaseConfig(DeviceManager& m, const CopiedBytes& in) {
    if (in.size() == sizeof(Base_Config)) {
        A::cache(m).baseConfig = takeBytes<Base_Config>(in);
    }
    // Returns false, and its row's event is None.
    return false;
}

void copyDeviceInfo(ReceiverSession& s, CopiedBytes& out) {
    DEVICE_STR d{};
    s.GetInfo_DevcInfo(d);
    putBytes(out, d);
}

// The first answer is marked before anything else. The record is stored and marked as read before
// m.applyDeviceInfo() runs, so that call sees this answer.
bool applyDeviceInfo(DeviceManager& m, const CopiedBytes& in) {
    A::markFirstAnswer(m);
    A::cache(m).deviceInfo = takeBytes<DEVICE_STR>(in);
    A::cache(m).read.deviceInfo = true;
    m.applyDeviceInfo();
    return true;
}

// Status 2 with a known board: device type 2 is connected, the others wait for the GPRS
// version after the session's board reset.
void afterDeviceInfo(DeviceManager& m) {
    // A board type of 0 counts as unknown, and nothing changes until a known board is reported
    // while the status is 2.
    const int board = m.boardType();
    if (A::workingStatus(m) != 2 || board == 0) {
        return;
    }
    // Device type P47 goes straight to 4 (connected); every other type goes to 3 and waits for the
    // GPRS version.
    A::setWorkingStatus(m, m.isDeviceType(DeviceType::P47) ? 4 : 3);
    m.announce(HubEvent::WorkingStatus);
    if (ReceiverSession* s = A::session(m)) {
        // The session's board mode is reset to the reported board, passed as its MAINBD_OEM_TYPE
        // value.
        s->ReSetGnsMd(static_cast<MAINBD_OEM_TYPE>(board));
    }
}

// The version, the radio record and the range come from three getters in one copy, so the apply
// step gets a matching set of all three.
void copyGprsVersion(ReceiverSession& s, CopiedBytes& out) {
    GprsVersionAnswer a{};
    a.version = s.GetInfo_Gprs_Version();
    s.Get_Radio_Info(a.info);
    s.Get_Radio_Range(a.range);
    putBytes(out, a);
}

// Each field is written and then its event is announced, in the order version, radio information,
// frequency range. The step returns false.
bool applyGprsVersion(DeviceManager& m, const CopiedBytes& in) {
    const GprsVersionAnswer a = takeBytes<GprsVersionAnswer>(in);
    DeviceCache& c = A::cache(m);
    c.gprsVersion = a.version;
    m.announce(HubEvent::GprsVersion);
    c.radioInfo = a.info;
    m.announce(HubEvent::RadioInfo);
    c.radioRange = a.range;
    m.announce(HubEvent::RadioFreqRange);
    // Status 3 is the wait that afterDeviceInfo begins. The GPRS version ends it at 4, and P62
    // devices are also sent start type 2 before the status change is announced.
    if (A::workingStatus(m) == 3) {
        A::setWorkingStatus(m, 4);
        if (m.isDeviceType(DeviceType::P62)) {
            if (ReceiverSession* s = A::session(m)) {
                s->Set_DevcInfo_StrtTp(2);
            }
        }
        m.announce(HubEvent::WorkingStatus);
    }
    return false;
}

void copyCors(ReceiverSession& s, CopiedBytes& out) {
    CorsAnswer a{};
    s.Get_Cors_Info_Auto(a.info, a.word);
    s.Get_Text_Lengths(a.lengths);
    putBytes(out, a);
}

// Only the mount-point, user-name and password lengths are taken. The call-sign and base-id
// lengths in the cache belong to other rows and are left as they are.
bool applyCors(DeviceManager& m, const CopiedBytes& in) {
    const CorsAnswer a = takeBytes<CorsAnswer>(in);
    A::cache(m).corsInfo = a.info;
    A::cache(m).corsWord = a.word;
    A::cache(m).read.corsInfo = true;
    Text_Lengths& lengths = A::cache(m).textLengths;
    lengths.mountPoint = a.lengths.mountPoint;
    lengths.userName = a.lengths.userName;
    lengths.password = a.lengths.password;
    return true;
}

// The network record and how long its base id was as sent.
bool applyWireless(DeviceManager& m, const CopiedBytes& in) {
    const auto a = takeBytes<WithLengths<WirelessInfo>>(in);
    A::cache(m).wirelessInfo = a.record;
    A::cache(m).read.wirelessInfo = true;
    A::cache(m).textLengths.baseId = a.lengths.baseId;
    return true;
}

// The call sign and how long it was as sent.
bool applyCallsign(DeviceManager& m, const CopiedBytes& in) {
    const auto a = takeBytes<WithLengths<Radio_Callsign>>(in);
    A::cache(m).radioCallsign = a.record;
    A::cache(m).textLengths.callsign = a.lengths.callsign;
    return true;
}

// One recordRow for each plain old-radio setting: the value is read by Get as W, stored in the
// cache field `cached`, and sent on Signal. The remaining macro parameters are not used in this
// expansion.
#define OLD_RADIO_ANSWER(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    recordRow<W, &ReceiverSession::Get, InCache<&DeviceCache::cached>, &Hub::Signal>(Flag,  \
                                                                                     E::Event),

// The first row's mask has every bit set, so the base configuration is copied with every answer of
// the category, while the session's record is still valid. Rows that share a bit, such as
// OLD_VI_RADIO_FREQ, each run with that answer.
const AnswerRow kRows[] = {
    // Every answer: the base configuration, copied while the session's record is valid.
    {kEveryAnswer, copyBaseConfig, applyBaseConfig, E::None, nullptr},
    {OLD_FLAG_DEVICE_INFO, copyDeviceInfo, applyDeviceInfo, E::DeviceInfo, afterDeviceInfo},
    {OLD_FLAG_FB, copyRecord<Static_Point, &ReceiverSession::Get_Static_Point>,
     store<Static_Point, &DeviceCache::staticPoint>, E::StaticPointInfo, nullptr},
    {OLD_FLAG_BATTERY, copyResult<int, &ReceiverSession::Get_Battery_Grd>,
     store<int, &DeviceCache::batteryGrade>, E::BatteryLife, nullptr},
    {OLD_VI_NETWORK, copyWithLengths<WirelessInfo, &ReceiverSession::GetInfo_Gprs_Info>,
     applyWireless, E::WirelessParamters, nullptr},
    {OLD_VI_MODEM_VERSION, copyGprsVersion, applyGprsVersion, E::GprsVersion, nullptr},
    {OLD_VI_GPRS_STATUS, copyResult<gprs_status, &ReceiverSession::GetInfo_Gprs_Status>,
     store<int, &DeviceCache::gprsStatus>, E::WirelessStatus, nullptr},
    {OLD_VI_GPRS_ERROR, copyResult<gprs_ero, &ReceiverSession::GetInfo_Gprs_Eroinfo>,
     store<int, &DeviceCache::gprsError>, E::WirelessError, nullptr},
    resultRow<int, &ReceiverSession::GetInfo_Gprs_CosMdl,
              InCacheRead<&DeviceCache::loginMode, &DeviceCache::Read::loginMode>,
              &Hub::loginModeValue>(OLD_VI_CORS_MODE, E::LoginMode),
    {OLD_VI_AUTO_LOGIN, copyCors, applyCors, E::CorsInfo, nullptr},
    // One answer brings the frequency, then the transmit mode.
    resultRow<double, &ReceiverSession::Get_Radio_Frq, InCache<&DeviceCache::radioFrequency>,
              &Hub::radioFreqValue>(OLD_VI_RADIO_FREQ, E::RadioFreq),
    resultRow<Rdo_Mdl, &ReceiverSession::Get_Transmit_Mdl, InCache<&DeviceCache::transmitMode>,
              &Hub::radioProtocolValue>(OLD_VI_RADIO_FREQ, E::RadioProtocol),
    // Before the rows below, whose events a page answers with the codes as sent.
    {OLD_VI_RADIO_POWER | OLD_VI_AIR_BAUD | OLD_VI_SENSITIVITY | OLD_VI_SPACING | OLD_VI_FEC,
     copyRecord<Radio_Codes, &ReceiverSession::Get_Radio_Codes>,
     [](DeviceManager& m, const CopiedBytes& in) {
         // The codes are only stored, and the row's event is None. The power, baud and sensitivity
         // rows that follow read these codes through InCacheAsSent.
         store<Radio_Codes, &DeviceCache::radioCodes>(m, in);
         return false;
     },
     E::None, nullptr},
    resultRow<Radio_Power, &ReceiverSession::Get_Radio_Power,
              InCacheAsSent<&DeviceCache::radioPower, &Radio_Codes::power>, &Hub::radioPowerValue>(
        OLD_VI_RADIO_POWER, E::RadioPower),
    resultRow<Radio_Baudrate, &ReceiverSession::Get_Radio_Baudrate,
              InCacheAsSent<&DeviceCache::radioBaud, &Radio_Codes::airBaud>,
              &Hub::radioBaudrateValue>(OLD_VI_AIR_BAUD, E::RadioBaudrate),
    recordRow<Rdo_Sensitv, &ReceiverSession::Get_Radio_Sensitivity,
              InCacheAsSent<&DeviceCache::radioSensitivity, &Radio_Codes::sensitivity>,
              &Hub::radioSensitiveValue>(OLD_VI_SENSITIVITY, E::RadioSensitive),
    recordRow<Channel_Space, &ReceiverSession::Get_Radio_ChannelSpace,
              InCache<&DeviceCache::channelSpace>, &Hub::radioFreqStepValue>(OLD_VI_SPACING,
                                                                             E::RadioFreqStep),
    // The plain values, one VALUE row each in radio_settings.h.
    // clang-format off
    VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, OLD_RADIO_ANSWER)
    // clang-format on
    {OLD_VI_CALLSIGN, copyWithLengths<Radio_Callsign, &ReceiverSession::Get_Radio_Callsign>,
     applyCallsign, E::RadioCallsign, nullptr},
    {OLD_FLAG_GPRS_LIST, copySourcePiece, applySourcePiece, E::SourceTable, nullptr},
    {OLD_FLAG_CLOSE_ACK, [](ReceiverSession&, CopiedBytes&) {},
     [](DeviceManager&, const CopiedBytes&) { return true; }, E::DeviceClosed, nullptr},
};

#undef OLD_RADIO_ANSWER

const AnswerTable kTable = tableOf(kRows);

}  // namespace

// The length is held to the range 0 to kPieceBytes before copying. For example, -1 gives an empty
// piece, and a length above kPieceBytes is cut to kPieceBytes bytes of the zeroed buffer.
void copySourcePiece(ReceiverSession& s, CopiedBytes& out) {
    // One byte more than the session copies, so a full piece keeps its last byte.
    char piece[SourceListCollector::kPieceBytes + 1] = {};
    int length = 0;
    s.Get_Gprs_GetList(piece, &length);
    if (length < 0) {
        length = 0;
    }
    if (length > static_cast<int>(SourceListCollector::kPieceBytes)) {
        length = static_cast<int>(SourceListCollector::kPieceBytes);
    }
    out.assign(piece, piece + length);
}

// Returns what addPiece returns. Both the old-protocol list row and the category 6 source-list row
// use this step.
bool applySourcePiece(DeviceManager& m, const CopiedBytes& in) {
    return A::sourceList(m).addPiece(reinterpret_cast<const char*>(in.data()), in.size());
}

// Returns the same table on every call; its rows are fixed.
const AnswerTable& oldProtocolAnswers() {
    return kTable;
}

}  // namespace Varnok
