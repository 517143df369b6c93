// The Sets of the network links and of the RTK base set: each record starts from the one the
// receiver reported in this connection, and only what the user set is laid over it.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "device_manager.h"
#include "record_edits.h"

namespace Varnok {

namespace {

#define MEMBER(text) QT_TRANSLATE_NOOP("Varnok::DeviceManager", text)

constexpr QX_COM_PORT_ENUM kComPort = static_cast<QX_COM_PORT_ENUM>(1);

// The login kind letter's class as the login record reported it (1 'M', 2 'm'); any other is
// the receiver's '-'.
unsigned int loginKind(const DeviceCache& c) {
    return c.read.corsInfo && (c.corsWord == 1 || c.corsWord == 2)
               ? static_cast<unsigned int>(c.corsWord)
               : 0u;
}

// A record a Set may refuse, with the words for it when it was not read at all, where the
// general advice would send the user to an editor the page does not have.
struct PlanCheck {
    PlanCheck(const RecordPlan* p) : plan(p) {}  // NOLINT: a plain plan reads as one
    PlanCheck(const RecordPlan* p, const char* unread) : plan(p), notRead(unread) {}
    const RecordPlan* plan;
    const char* notRead = nullptr;
};

// The refusal of a Set that would write a member neither read nor set: every record that
// stops it is named in one failure, said through the device layer, and nothing is sent.
bool refused(DeviceManager& m, std::initializer_list<PlanCheck> plans) {
    QStringList lines;
    for (const PlanCheck& c : plans) {
        const RecordPlan* p = c.plan;
        if (p->kind != RecordPlan::Refuse) {
            continue;
        }
        if (p->memberState == MemberState::ReadCut) {
            lines << DeviceManager::tr(
                         "%1 came from the receiver longer than its field: "
                         "enter it to set it. Nothing was sent.")
                         .arg(DeviceManager::tr(p->member));
        } else if (c.notRead != nullptr) {
            lines << DeviceManager::tr(c.notRead);
        } else {
            lines << DeviceManager::tr(
                         "%1 was not read from the receiver: nothing was sent. "
                         "Press Get, or enter it to set it.")
                         .arg(DeviceManager::tr(p->member));
        }
    }
    if (lines.isEmpty()) {
        return false;
    }
    lines.removeDuplicates();
    m.reportFailure("%1", lines.join(QLatin1Char('\n')));
    return true;
}

bool sent(const RecordPlan& plan) {
    return plan.kind == RecordPlan::Send;
}

template <std::size_t N>
std::size_t textChars(const char (&field)[N]) {
    return strnlen(field, N - 1);
}

// The characters of the login record's three texts, as its command counts them.
int loginTextChars(const cors_info& r) {
    return static_cast<int>(textChars(r.mountPoint) + textChars(r.userName) +
                            textChars(r.password));
}

// A text the receiver sent filling its whole field (or more) was kept cut.
bool cutAt(std::int32_t sentLength, std::size_t fieldBytes) {
    return sentLength >= static_cast<std::int32_t>(fieldBytes);
}

}  // namespace

// ---- GPRS link (old protocol).

RequestResult DeviceManager::setGprsSettings(int workMode, int baseIdLength, WirelessInfo info,
                                             int autoLogin, cors_info cors) {
    // The base ID runs from byte 52 to the record's end at most.
    constexpr int kBaseIdOffset = static_cast<int>(offsetof(WirelessInfo, textC));
    constexpr int kMaxBaseId = static_cast<int>(sizeof(WirelessInfo)) - kBaseIdOffset;
    const unsigned int kind = loginKind(cache_);
    return request([&](ReceiverSession* s) {
        s->Set_Radio_Mdl(static_cast<Rdo_Mdl>(0));
        s->Set_Gprs_Modle(static_cast<Gprs_Modle>(workMode));
        s->Set_Gprs_Ip(info.server, static_cast<unsigned int>(info.port),
                       static_cast<Protocol_Net>(info.protocol));
        s->Set_Gprs_Baseid(reinterpret_cast<unsigned char*>(&info) + kBaseIdOffset,
                           static_cast<unsigned int>(std::clamp(baseIdLength, 0, kMaxBaseId)));
        s->Set_Cors_Info_Auto(cors, kind);
        s->Set_Gprs_CosMdl(static_cast<unsigned int>(autoLogin));
    });
}

std::optional<RequestResult> DeviceManager::setGprsSettings(const GprsEdits& e) {
    const DeviceCache::Read& read = cache_.read;
    const Text_Lengths& lengths = cache_.textLengths;
    const bool infoRead = read.wirelessInfo;
    const bool corsRead = read.corsInfo;
    const RecordPlan mode =
        planRecord({{MEMBER("Mode"), memberState(e.workMode.has_value(), infoRead)}});
    const RecordPlan link =
        planRecord({{MEMBER("Address"), memberState(e.server.has_value(), infoRead)},
                    {MEMBER("Port"), memberState(e.port.has_value(), infoRead)},
                    {MEMBER("Protocol"), memberState(e.protocol.has_value(), infoRead)}});
    const RecordPlan baseId = planRecord(
        {{MEMBER("BaseID"), memberState(e.baseId.has_value(), infoRead,
                                        cutAt(lengths.baseId, sizeof(WirelessInfo::textC)))}});
    RecordPlan cors = planRecord(
        {{MEMBER("Source"), memberState(e.source.has_value(), corsRead,
                                        cutAt(lengths.mountPoint, sizeof(cors_info::mountPoint)))},
         {MEMBER("Login kind"), memberState(false, corsRead)},
         {MEMBER("User Name"), memberState(e.user.has_value(), corsRead,
                                           cutAt(lengths.userName, sizeof(cors_info::userName)))},
         {MEMBER("Password"), memberState(e.password.has_value(), corsRead,
                                          cutAt(lengths.password, sizeof(cors_info::password)))}});
    const RecordPlan cosModel =
        planRecord({{MEMBER("Auto Login"), memberState(e.autoLogin.has_value(), read.loginMode)}});
    // The login record's kind letter has no editor: unread, only the page's Get can fill it.
    // Typed texts never go out with a kind the receiver did not report.
    if (refused(*this,
                {&mode, &link, &baseId,
                 PlanCheck(&cors, MEMBER("The NTRIP login record was not read from the receiver: "
                                         "press the page's Get to read it. Nothing was sent.")),
                 &cosModel})) {
        return std::nullopt;
    }

    WirelessInfo info = infoRead ? cache_.wirelessInfo : WirelessInfo{};
    if (e.workMode) {
        info.loginFlag = *e.workMode;
    }
    if (e.server) {
        info.server = *e.server;
    }
    if (e.port) {
        info.port = static_cast<std::int32_t>(*e.port);
    }
    if (e.protocol) {
        info.protocol = *e.protocol;
    }
    if (e.baseId) {
        putText(info.textC, sizeof info.textC, *e.baseId);
    }
    const unsigned int baseIdLength =
        static_cast<unsigned int>(strnlen(info.textC, sizeof info.textC));
    cors_info record = corsRead ? cache_.corsInfo : cors_info{};
    if (e.source) {
        putText(record.mountPoint, sizeof record.mountPoint, *e.source);
    }
    if (e.user) {
        putText(record.userName, sizeof record.userName, *e.user);
    }
    if (e.password) {
        putText(record.password, sizeof record.password, *e.password);
    }
    // The login command takes its three texts up to a total length; a longer record would be
    // dropped on the way without a word. Set by the user in part or whole, it is refused,
    // naming the texts; untouched, it stays as the receiver has it.
    if (sent(cors) && loginTextChars(record) > kLoginTextChars) {
        if (e.source || e.user || e.password) {
            reportFailure(QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                            "Source, User Name and Password are too long "
                                            "together: at most %1 characters. Nothing was sent."),
                          QString::number(kLoginTextChars));
            return std::nullopt;
        }
        cors.kind = RecordPlan::LeaveOut;
    }
    const unsigned int kind = loginKind(cache_);
    const unsigned int autoLogin =
        e.autoLogin ? (*e.autoLogin ? 1u : 0u) : static_cast<unsigned int>(cache_.loginMode);
    return request([&](ReceiverSession* s) {
        s->Set_Radio_Mdl(static_cast<Rdo_Mdl>(0));
        if (sent(mode)) {
            s->Set_Gprs_Modle(static_cast<Gprs_Modle>(info.loginFlag));
        }
        if (sent(link)) {
            s->Set_Gprs_Ip(info.server, static_cast<unsigned int>(info.port),
                           static_cast<Protocol_Net>(info.protocol));
        }
        if (sent(baseId)) {
            s->Set_Gprs_Baseid(reinterpret_cast<unsigned char*>(info.textC), baseIdLength);
        }
        if (sent(cors)) {
            s->Set_Cors_Info_Auto(record, kind);
        }
        if (sent(cosModel)) {
            s->Set_Gprs_CosMdl(autoLogin);
        }
    });
}

// ---- Network link (new protocol).

RequestResult DeviceManager::setNetLinkSettings(const unsigned short* serverType,
                                                const QX_IP_ADDRESS_STRUCT* address,
                                                const QX_CORS_DATA_SOURCE_STRUCT* source,
                                                const QX_ACCOUNT_STRUCT* account, int autoOpen) {
    return request([&](ReceiverSession* s) {
        const unsigned short network = 3;
        s->Send_DataLink_Mode(&network);
        // The session's null would ask instead of set.
        if (serverType) {
            s->Send_NetLink_Server_Type(serverType);
        }
        if (address) {
            s->Send_NetLink_Address(address);
        }
        if (source) {
            s->Send_NetLink_Data_Source(source);
        }
        if (account) {
            s->Send_NetLink_Account(account);
        }
        const unsigned char open = autoOpen != 0 ? 1 : 0;
        s->Send_NetLink_Auto_Open(&open);
    });
}

std::optional<RequestResult> DeviceManager::setNetLinkSettings(const NetLinkEdits& e) {
    const DeviceCache::Read& read = cache_.read;
    const RecordPlan type =
        planRecord({{MEMBER("Protocol"), memberState(e.serverType.has_value(), read.serverType)}});
    const RecordPlan address =
        planRecord({{MEMBER("Address"), memberState(e.address.has_value(), read.serverAddress)},
                    {MEMBER("Port"), memberState(e.port.has_value(), read.serverAddress)}});
    const RecordPlan source =
        planRecord({{MEMBER("Source"), memberState(e.source.has_value(), read.dataSource)}});
    const RecordPlan account =
        planRecord({{MEMBER("User Name"), memberState(e.user.has_value(), read.account)},
                    {MEMBER("Password"), memberState(e.password.has_value(), read.account)}});
    const RecordPlan autoOpen =
        planRecord({{MEMBER("Auto Login"), memberState(e.autoOpen.has_value(), read.loginMode)}});
    if (refused(*this, {&type, &address, &source, &account, &autoOpen})) {
        return std::nullopt;
    }

    const unsigned short serverType =
        e.serverType ? *e.serverType : static_cast<unsigned short>(cache_.serverType);
    QX_IP_ADDRESS_STRUCT where = read.serverAddress ? cache_.serverAddress : QX_IP_ADDRESS_STRUCT{};
    // The flag and the name belong to the address and port they came with.
    const bool moved = !read.serverAddress || (e.address && *e.address != where.address) ||
                       (e.port && *e.port != where.port);
    if (e.address) {
        where.address = *e.address;
    }
    if (e.port) {
        where.port = *e.port;
    }
    if (moved) {
        where.flag = 0;
        std::memset(where.name, 0, sizeof where.name);
    }
    QX_CORS_DATA_SOURCE_STRUCT mount =
        read.dataSource ? cache_.dataSource : QX_CORS_DATA_SOURCE_STRUCT{};
    if (e.source) {
        putText(mount.source, sizeof mount.source, *e.source);
    }
    QX_ACCOUNT_STRUCT login = read.account ? cache_.account : QX_ACCOUNT_STRUCT{};
    if (e.user) {
        putText(login.user, sizeof login.user, *e.user);
    }
    if (e.password) {
        putText(login.password, sizeof login.password, *e.password);
    }
    const unsigned char open = (e.autoOpen ? *e.autoOpen : cache_.loginMode != 0) ? 1 : 0;
    return request([&](ReceiverSession* s) {
        const unsigned short network = 3;
        s->Send_DataLink_Mode(&network);
        if (sent(type)) {
            s->Send_NetLink_Server_Type(&serverType);
        }
        if (sent(address)) {
            s->Send_NetLink_Address(&where);
        }
        if (sent(source)) {
            s->Send_NetLink_Data_Source(&mount);
        }
        if (sent(account)) {
            s->Send_NetLink_Account(&login);
        }
        if (sent(autoOpen)) {
            s->Send_NetLink_Auto_Open(&open);
        }
    });
}

// ---- RTK set-up (new protocol).

std::optional<RequestResult> DeviceManager::sendRtkSettings(
    int startMode, QX_GNSS_DIFF_TYPE_ENUM diffType, std::optional<int> comBaud,
    unsigned int elevMask, int pdopMask, double latitude, double longitude, double height,
    const std::map<int, bool>& outputs) {
    return sendRtkSettings(RtkParamsWrite{startMode, diffType, comBaud, elevMask, pdopMask,
                                          latitude, longitude, height, outputs});
}

std::optional<RequestResult> DeviceManager::sendRtkSettings(const RtkParamsWrite& w) {
    // A typed base position the receiver refused or left unanswered is not what it has.
    settleBaseSet();
    const bool manual = w.startMode == 3;
    const bool baseRead = cache_.read.baseSet;
    // Only a manual base carries coordinates of the user's; any other mode sends them as read.
    const RecordPlan base = planRecord({{MEMBER("Mode"), MemberState::Edited},
                                        {MEMBER("Base position"), memberState(manual, baseRead)}});
    // Outside Manual Base the coordinates are not shown: only Get can read them.
    if (refused(*this,
                {PlanCheck(&base, MEMBER("Base position was not read from the receiver: press "
                                         "Get to read it, or choose Manual Base to enter it. "
                                         "Nothing was sent."))})) {
        return std::nullopt;
    }
    QX_GNSS_BASE_SET_STRUCT set = baseRead ? cache_.baseSet : QX_GNSS_BASE_SET_STRUCT{};
    set.mode = static_cast<std::uint16_t>(w.startMode);
    if (manual) {
        set.lat = w.latitude;
        set.lon = w.longitude;
        set.height = w.height;
    }
    const RequestResult result = request([&](ReceiverSession* s) {
        for (const auto& [port, on] : w.outputs) {
            const QX_GNSS_IO_ID_ENUM id = static_cast<QX_GNSS_IO_ID_ENUM>(port);
            if (on) {
                s->Send_Gnss_IO_DiffData(id, w.diffType);
            } else {
                s->Send_Gnss_Data_Unlogall(id);
            }
        }
        if (w.comBaud) {
            QX_COM_BAUD_ENUM code = static_cast<QX_COM_BAUD_ENUM>(*w.comBaud);
            s->Send_Com_Baudrate(&code, kComPort);
        }
        s->Send_Gnss_Base_Position(&set);
        const unsigned char elev = static_cast<unsigned char>(w.elevMask & 0xFF);
        const unsigned char pdop = static_cast<unsigned char>(w.pdopMask & 0xFF);
        s->Send_Gnss_ElevMask(&elev);
        s->Send_Gnss_Pdop_Mask(&pdop);
    });
    if (result != RequestResult::Accepted) {
        return result;
    }
    // The cache holds what went out once it went, and keeps it only when the receiver took it.
    holdBaseSet(set);
    // Announced outside the batch: a page answering at once must not join it.
    if (w.comBaud && *w.comBaud != baudRate_) {
        announce(HubEvent::ComBaudSet);
    }
    return result;
}

#undef MEMBER

}  // namespace Varnok
