// Category 6: the new protocol's radio (kept in RadioConfig), network link, source-list pieces
// and data-link mode.
#include "answer_rows.h"
#include "device_codes.h"
#include "logic_context.h"
#include "radio_config.h"
#include "record_view.h"

namespace Varnok {

namespace {

using A = DeviceAnswersAccess;
using E = HubEvent;
using Hub = DeviceObserver;
using RC = RadioConfig;

// The single RadioConfig that every new-protocol radio answer of this file writes into.
RadioConfig& radio() {
    return RadioConfig::instance();
}

// Reads the answer's bytes as T, and gives a zero-initialised T when their count differs from
// sizeof(T).
template <class T>
T value(const CopiedBytes& in) {
    return takeBytes<T>(in);
}

// The type goes into the cache and also makes RadioConfig load what belongs to that type, so the
// radio's capabilities come back with each new module type after a connection forgets them.
bool applyModuleType(DeviceManager& m, const CopiedBytes& in) {
    const int type = value<QX_RADIO_MODULE_TYPE_ENUM>(in);
    A::cache(m).radioModuleType = type;
    radio().loadForType(type);
    return true;
}

// Runs after the module type is applied, so the channel lists are asked for only once RadioConfig
// has loaded the type. A request that is not accepted is logged and not retried here.
void afterModuleType(DeviceManager& m) {
    if (m.queryRadioChannelList(false, false) != RequestResult::Accepted) {
        LogicContext::log(QStringLiteral("Radio channel lists not asked: the receiver was busy"));
    }
}

// The call sign and how long it was as sent.
bool applyCallsign(DeviceManager& m, const CopiedBytes& in) {
    // A copy of the wrong size gives a zeroed record and zero lengths, so the call sign then comes
    // out as off, with interval 0 and an empty id.
    const auto a = takeBytes<WithLengths<QX_RADIO_CALLSIGN_STRUCT>>(in);
    const QX_RADIO_CALLSIGN_STRUCT& c = a.record;
    A::cache(m).radioCallsignV2 = c;
    A::cache(m).textLengths.callsign = a.lengths.callsign;
    RadioCallSign sign;
    // Any nonzero b1 means the call sign is on.
    sign.on = c.b1 != 0;
    sign.interval = c.b2;
    // The id is read from the record's text field, at most sizeof c.text bytes of it.
    sign.id = RecordView(c).text(offsetof(QX_RADIO_CALLSIGN_STRUCT, text), sizeof c.text);
    radio().setCallSign(sign);
    return true;
}

void copyChannelList(ReceiverSession& s, CopiedBytes& out) {
    QX_RADIO_CHANNEL_LIST_STRUCT list{};
    s.Get_Radio_Channel_List(list);
    putBytes(out, list);
}

// Only slots 1 to 9 take rounded channel values; slot 0 stays 0.0, and RadioConfig is given all
// 10.
bool applyChannelList(DeviceManager&, const CopiedBytes& in) {
    const QX_RADIO_CHANNEL_LIST_STRUCT list = value<QX_RADIO_CHANNEL_LIST_STRUCT>(in);
    double values[10] = {0.0};
    for (int i = 1; i < 10; ++i) {
        values[i] = DeviceCodes::roundChannelBits(list.channel[i]);
    }
    radio().setChannelFrequencies(values, 10);
    return false;
}

// The three lists go out as their counts and then (float bits, byte) pairs.
struct ChannelPair {
    std::uint32_t bits;
    std::uint8_t value;
};

// Each of the three lists goes out as a uint32 count and then that many pairs. For example, lists
// of 2, 0 and 1 entries give 3 counts and 3 pairs: 3 * 4 + 3 * sizeof(ChannelPair) bytes.
void copyChannelTables(ReceiverSession& s, CopiedBytes& out) {
    QX_RADIO_CHANNEL_LIST_EX_STRUCT lists;
    s.Get_Radio_Channel_List(lists);
    const std::vector<QX_RADIO_CHANNEL_ENTRY>* all[] = {&lists.list1, &lists.list2, &lists.list3};
    // The lists are appended with insert, so the buffer must start empty.
    out.clear();
    for (const auto* list : all) {
        const std::uint32_t count = static_cast<std::uint32_t>(list->size());
        const auto* c = reinterpret_cast<const unsigned char*>(&count);
        out.insert(out.end(), c, c + sizeof count);
        for (const QX_RADIO_CHANNEL_ENTRY& e : *list) {
            const ChannelPair p{e.value, e.flag};
            const auto* b = reinterpret_cast<const unsigned char*>(&p);
            out.insert(out.end(), b, b + sizeof p);
        }
    }
}

// The bytes are read in the order they were written, with `at` as the read offset. Any short piece
// returns false before any table is set, so RadioConfig keeps its old tables.
bool applyChannelTables(DeviceManager&, const CopiedBytes& in) {
    std::size_t at = 0;
    std::vector<RadioChannel> tables[3];
    for (auto& table : tables) {
        std::uint32_t count = 0;
        // Every earlier check keeps `at` no larger than in.size(), so this subtraction cannot
        // wrap.
        if (in.size() - at < sizeof count) {
            return false;
        }
        std::memcpy(&count, in.data() + at, sizeof count);
        at += sizeof count;
        // Dividing, rather than multiplying count by the pair size, means a huge count cannot
        // overflow the test.
        if ((in.size() - at) / sizeof(ChannelPair) < count) {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i, at += sizeof(ChannelPair)) {
            ChannelPair p{};
            std::memcpy(&p, in.data() + at, sizeof p);
            table.push_back({DeviceCodes::roundChannelBits(p.bits), p.value});
        }
    }
    // The first list is table 2, the last table 0.
    radio().setChannelTable(tables[0], 2);
    radio().setChannelTable(tables[1], 1);
    radio().setChannelTable(tables[2], 0);
    return false;
}

// One row for each radio setting: Read is resultRow or recordRow, W is the type the copy writes,
// and the value goes into RadioConfig through Setter, is read back through getter and is sent on
// Signal.
#define RADIO_ANSWER_ROW(Op, Get, Read, W, Flag, Event, Setter, getter, Signal, T, Set)    \
    Read<W, &ReceiverSession::Get, InRadioConfig<&RC::Setter, &RC::getter>, &Hub::Signal>( \
        Flag, E::Event),

// The rows are listed with the response status first, as every category of the new protocol's
// replies has it.
const AnswerRow kRows[] = {
    responseStatusRow(),
    {NEW_LINK_FLAG_RADIO_MODULE_TYPE,
     copyRecord<QX_RADIO_MODULE_TYPE_ENUM, &ReceiverSession::Get_Radio_Module_Type>,
     applyModuleType, E::RadioType, afterModuleType},
    // The plain radio values, one row each in radio_settings.h.
    // clang-format off
    VARNOK_RADIO_SETTINGS(VARNOK_RADIO_NONE, RADIO_ANSWER_ROW)
    // clang-format on
    {NEW_LINK_FLAG_RADIO_AUTO_POWER,
     copyResult<unsigned char, &ReceiverSession::Get_Radio_Auto_Power_On>,
     storeIsOne<&DeviceCache::radioAutoPower>, E::RadioAutoPower, nullptr},
    recordRow<QX_RADIO_POWER_STATUS_ENUM, &ReceiverSession::Get_Radio_Power_Status,
              InCache<&DeviceCache::radioPowerStatus>, &Hub::radioPowerStatusValue>(
        NEW_LINK_FLAG_RADIO_POWER_STATUS, E::RadioPowerStatus),
    {NEW_LINK_FLAG_RADIO_CALLSIGN,
     copyWithLengths<QX_RADIO_CALLSIGN_STRUCT, &ReceiverSession::Get_Radio_Callsign>, applyCallsign,
     E::RadioCallsign, nullptr},
    {NEW_LINK_FLAG_RADIO_CHANNELS, copyChannelList, applyChannelList, E::None, nullptr},
    {NEW_LINK_FLAG_RADIO_CHANNELS_ALL, copyChannelTables, applyChannelTables, E::None, nullptr},
    {NEW_LINK_FLAG_NET_STATUS,
     copyRecord<QX_NETLINK_STATUS_STRUCT, &ReceiverSession::Get_NetLink_Status>,
     store<QX_NETLINK_STATUS_STRUCT, &DeviceCache::netLinkStatus>, E::WirelessStatus, nullptr},
    {NEW_LINK_FLAG_NET_SERVER_TYPE,
     copyRecord<QX_NETLINK_SERVER_TYPE_ENUM, &ReceiverSession::Get_NetLink_Server_Type>,
     storeRead<int, &DeviceCache::serverType, &DeviceCache::Read::serverType>, E::ServerType,
     nullptr},
    {NEW_LINK_FLAG_NET_ADDRESS,
     copyRecord<QX_IP_ADDRESS_STRUCT, &ReceiverSession::Get_NetLink_Address>,
     storeRead<QX_IP_ADDRESS_STRUCT, &DeviceCache::serverAddress,
               &DeviceCache::Read::serverAddress>,
     E::ServerAddress, nullptr},
    {NEW_LINK_FLAG_NET_DATA_SOURCE,
     copyRecord<QX_CORS_DATA_SOURCE_STRUCT, &ReceiverSession::Get_NetLink_Data_Source>,
     storeRead<QX_CORS_DATA_SOURCE_STRUCT, &DeviceCache::dataSource,
               &DeviceCache::Read::dataSource>,
     E::ServerDataSource, nullptr},
    {NEW_LINK_FLAG_NET_ACCOUNT,
     copyRecord<QX_ACCOUNT_STRUCT, &ReceiverSession::Get_NetLink_Account>,
     storeRead<QX_ACCOUNT_STRUCT, &DeviceCache::account, &DeviceCache::Read::account>,
     E::ServerAccount, nullptr},
    {NEW_LINK_FLAG_NET_AUTO_OPEN,
     copyResult<unsigned char, &ReceiverSession::Get_NetLink_Auto_Open>,
     [](DeviceManager& m, const CopiedBytes& in) {
         // Any nonzero byte is stored as login mode 1, and zero as 0. The read flag lets a Set
         // start from this value, and the row's last field then sends the stored mode on
         // loginModeValue.
         A::cache(m).loginMode = value<unsigned char>(in) != 0 ? 1 : 0;
         A::cache(m).read.loginMode = true;
         return true;
     },
     E::LoginMode, nullptr, emitStored<InCache<&DeviceCache::loginMode>, &Hub::loginModeValue>},
    {NEW_LINK_FLAG_NET_SOURCE_LIST, copySourcePiece, applySourcePiece, E::SourceTable, nullptr},
    recordRow<QX_DATALINK_MODE_ENUM, &ReceiverSession::Get_DataLink_Mode,
              InCache<&DeviceCache::dataLinkMode>, &Hub::dataLinkModeValue>(
        NEW_LINK_FLAG_DATALINK_MODE, E::DataLinkMode),
};

#undef RADIO_ANSWER_ROW

// tableOf takes the row count from the array's size, so a row added to kRows is counted without
// further changes.
const AnswerTable kTable = tableOf(kRows);

}  // namespace

const AnswerTable& dataLinkAnswers() {
    return kTable;
}

}  // namespace Varnok
