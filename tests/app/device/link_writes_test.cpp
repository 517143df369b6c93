// The Sets that write the network links and the RTK base set: each record starts from the one
// the receiver reported in this connection, the user's edits laid over it.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device_test_support.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManager;
using Strings = std::vector<std::string>;

template <class T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameBase(const QX_GNSS_BASE_SET_STRUCT& a, const QX_GNSS_BASE_SET_STRUCT& b) {
    return a.mode == b.mode && a.lat == b.lat && a.lon == b.lon && a.height == b.height;
}

template <std::size_t N>
void put(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

// ---- GPRS link of the old protocol.

// What the old receiver reports: every member distinct, the host name bytes past a dotted
// address included.
WirelessInfo reportedLink() {
    WirelessInfo w{};
    const unsigned char address[] = {10, 0, 0, 7};
    std::memcpy(&w.server.address, address, 4);
    w.server.count = 11;
    put(w.server.name, "old.example");
    w.port = 2101;
    w.protocol = 1;
    w.loginFlag = 1;
    put(w.textC, "B0007");
    return w;
}

cors_info reportedLogin() {
    cors_info c{};
    put(c.mountPoint, "MP0");
    put(c.userName, "rover1");
    put(c.password, "secret1");
    return c;
}

class GprsWrites : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectTcp(0));
        auto& s = *fake.script;
        s.answer<void(IP_ADRES, unsigned int, Protocol_Net)>(
            "Set_Gprs_Ip", [this](IP_ADRES a, unsigned int port, Protocol_Net p) {
                sentServer = a;
                sentPort = port;
                sentProtocol = p;
            });
        s.answer<void(unsigned char*, unsigned int)>(
            "Set_Gprs_Baseid", [this](unsigned char* bytes, unsigned int n) {
                sentBaseId.assign(reinterpret_cast<const char*>(bytes), n);
            });
        s.answer<void(const cors_info&, unsigned int)>(
            "Set_Cors_Info_Auto", [this](const cors_info& c, unsigned int kind) {
                sentLogin = c;
                sentKind = kind;
            });
    }
    // The receiver's answers: the link record, the login record with its kind letter's class
    // (and the lengths its texts came with), the login mode.
    void answerLink(const WirelessInfo& w) {
        fake.script->answer<void(WirelessInfo&)>("GetInfo_Gprs_Info",
                                                 [w](WirelessInfo& r) { r = w; });
        fireFromThread(fake.session(), 2, 0x20000000u);
        deliver();
    }
    void answerLogin(const cors_info& c, int word, Text_Lengths lengths = {}) {
        fake.script->answer<void(cors_info&, int&)>("Get_Cors_Info_Auto",
                                                    [c, word](cors_info& r, int& w) {
                                                        r = c;
                                                        w = word;
                                                    });
        fake.script->answer<void(Text_Lengths&)>("Get_Text_Lengths",
                                                 [lengths](Text_Lengths& r) { r = lengths; });
        fireFromThread(fake.session(), 2, 0x10000u);
        deliver();
    }
    void answerLoginMode(int mode) {
        fake.script->answer<int()>("GetInfo_Gprs_CosMdl", [mode] { return mode; });
        fireFromThread(fake.session(), 2, 0x400000u);
        deliver();
    }
    Strings sets() const { return fake.script->linesStartingWith("Set_"); }

    IP_ADRES sentServer{};
    unsigned int sentPort = 0;
    int sentProtocol = -1;
    std::string sentBaseId;
    cors_info sentLogin{};
    unsigned int sentKind = 99;
};

TEST_F(GprsWrites, UntouchedSetSendsEveryRecordAsRead) {
    answerLink(reportedLink());
    answerLogin(reportedLogin(), 1);
    answerLoginMode(2);
    fake.script->clear();
    ASSERT_EQ(dm->setGprsSettings(DeviceManager::GprsEdits{}), Varnok::RequestResult::Accepted);
    EXPECT_EQ(sets(), (Strings{"Set_Radio_Mdl(0)", "Set_Gprs_Modle(1)", "Set_Gprs_Ip({}, 2101, 1)",
                               "Set_Gprs_Baseid(&66, 5)", "Set_Cors_Info_Auto({}, 1)",
                               "Set_Gprs_CosMdl(2)"}));
    EXPECT_TRUE(sameBytes(sentServer, reportedLink().server));
    EXPECT_EQ(sentBaseId, "B0007");
    EXPECT_TRUE(sameBytes(sentLogin, reportedLogin()));
}

// The kind letter goes back in the class read with the login record; a class no letter has,
// or none read in this connection, is the receiver's '-'.
TEST_F(GprsWrites, LoginKindFollowsTheLetterRead) {
    const struct {
        int word;
        unsigned int kind;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    answerLink(reportedLink());
    for (const auto& row : rows) {
        answerLogin(reportedLogin(), row.word);
        DeviceManager::GprsEdits edits;
        edits.password = "secret2";
        ASSERT_EQ(dm->setGprsSettings(edits), Varnok::RequestResult::Accepted) << row.word;
        EXPECT_EQ(sentKind, row.kind) << row.word;
        EXPECT_EQ(std::string(sentLogin.password), "secret2");
        EXPECT_EQ(std::string(sentLogin.userName), "rover1");
        ASSERT_EQ(dm->setGprsSettings(1, 0, reportedLink(), 1, reportedLogin()),
                  Varnok::RequestResult::Accepted);
        EXPECT_EQ(sentKind, row.kind) << "given whole, word " << row.word;
    }
}

// Nothing read in this connection: a record goes out only when the user set every member it
// carries, is left out when the user set none, and refuses the Set naming what was not read.
TEST_F(GprsWrites, RecordsNotReadGoOutOnlyWhole) {
    IP_ADRES typed{};
    const unsigned char address[] = {10, 0, 0, 9};
    std::memcpy(&typed.address, address, 4);
    DeviceManager::GprsEdits link;
    link.workMode = 0;
    link.server = typed;
    link.port = 9902;
    link.protocol = 0;
    DeviceManager::GprsEdits addressOnly;
    addressOnly.server = typed;
    DeviceManager::GprsEdits login;
    login.source = "MP1";
    login.user = "u";
    login.password = "p";
    DeviceManager::GprsEdits autoLogin;
    autoLogin.autoLogin = true;
    DeviceManager::GprsEdits addressAndUser;
    addressAndUser.server = typed;
    addressAndUser.user = "u";
    const struct {
        const char* name;
        DeviceManager::GprsEdits edits;
        Strings calls;
        const char* refusal;
    } rows[] = {
        {"the link typed, base and login left out",
         link,
         {"Set_Radio_Mdl(0)", "Set_Gprs_Modle(0)", "Set_Gprs_Ip({}, 9902, 0)"},
         nullptr},
        {"nothing set", {}, {"Set_Radio_Mdl(0)"}, nullptr},
        {"the login mode set", autoLogin, {"Set_Radio_Mdl(0)", "Set_Gprs_CosMdl(1)"}, nullptr},
        {"an address without its port",
         addressOnly,
         {},
         "Port was not read from the receiver: nothing was sent. Press Get, or enter it to set "
         "it."},
        // The kind letter has no editor: only the page's Get can read it.
        {"the login texts without their kind",
         login,
         {},
         "The NTRIP login record was not read from the receiver: press the page's Get to read "
         "it. Nothing was sent."},
        // Two records that stop the Set are named in one message.
        {"an address without its port, and a user name",
         addressAndUser,
         {},
         "Port was not read from the receiver: nothing was sent. Press Get, or enter it to set "
         "it.\nThe NTRIP login record was not read from the receiver: press the page's Get to "
         "read it. Nothing was sent."},
    };
    for (const auto& row : rows) {
        fake.script->clear();
        const std::optional<Varnok::RequestResult> sent = dm->setGprsSettings(row.edits);
        EXPECT_EQ(sets(), row.calls) << row.name;
        EXPECT_EQ(sent.has_value(), row.refusal == nullptr) << row.name;
        if (row.refusal != nullptr) {
            EXPECT_EQ(dm->lastFailure().toStdString(), row.refusal) << row.name;
        }
    }
}

// A text the receiver sent longer than its field was kept cut: it never goes back as read.
// Nothing else set, the record is left out; another member set refuses naming the cut one.
TEST_F(GprsWrites, TextReadCutNeverGoesBackCut) {
    answerLink(reportedLink());
    Text_Lengths lengths{};
    lengths.mountPoint = 25;
    answerLogin(reportedLogin(), 1, lengths);
    fake.script->clear();
    ASSERT_EQ(dm->setGprsSettings(DeviceManager::GprsEdits{}), Varnok::RequestResult::Accepted);
    EXPECT_TRUE(fake.script->linesStartingWith("Set_Cors_Info_Auto").empty());
    DeviceManager::GprsEdits edits;
    edits.user = "rover2";
    fake.script->clear();
    EXPECT_FALSE(dm->setGprsSettings(edits).has_value());
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(dm->lastFailure().toStdString(),
              "Source came from the receiver longer than its field: enter it to set it. Nothing "
              "was sent.");
    edits.source = "MP2";
    ASSERT_EQ(dm->setGprsSettings(edits), Varnok::RequestResult::Accepted);
    EXPECT_EQ(std::string(sentLogin.mountPoint), "MP2");
    EXPECT_EQ(sentKind, 1u);
}

// The login texts are laid into their fields byte for byte, a Latin-1 letter included, each
// ended by its terminator.
TEST_F(GprsWrites, LoginTextsGoOutByteForByte) {
    answerLink(reportedLink());
    answerLogin(reportedLogin(), 1);
    DeviceManager::GprsEdits edits;
    edits.source = "MP1";
    edits.user = "M\xfcller";
    edits.password = "pw";
    ASSERT_EQ(dm->setGprsSettings(edits), Varnok::RequestResult::Accepted);
    EXPECT_EQ(std::memcmp(sentLogin.mountPoint, "MP1\0", 4), 0);
    EXPECT_EQ(std::memcmp(sentLogin.userName, "M\xfcller\0", 7), 0);
    EXPECT_EQ(std::memcmp(sentLogin.password, "pw\0", 3), 0);
}

// The login command takes its three texts up to 49 characters together. A record the user set
// in part or whole beyond that is refused naming the texts; one the receiver reported so and
// the user left alone stays as the receiver has it, the rest of the Set going out.
TEST_F(GprsWrites, LoginTextsBeyondTheCommandAreNeverDroppedUnsaid) {
    answerLink(reportedLink());
    cors_info longLogin = reportedLogin();
    put(longLogin.userName, std::string(40, 'u').c_str());  // 3 + 40 + 7 = 50
    answerLogin(longLogin, 1);
    // A null user name is left as read.
    const auto edited = [](const char* user, const char* password) {
        DeviceManager::GprsEdits e;
        if (user != nullptr) {
            e.user = user;
        }
        e.password = password;
        return e;
    };
    const struct {
        const char* name;
        DeviceManager::GprsEdits edits;
        bool sent;
        const char* loginUser;  // the user name the login record went out with; null: none
    } rows[] = {
        {"untouched", {}, true, nullptr},
        {"only the password set, still too long", edited(nullptr, "secret12"), false, nullptr},
        {"a shorter user name set", edited("rover2", "secret1"), true, "rover2"},
        {"49 in all", edited(std::string(39, 'v').c_str(), "secret1"), true,
         "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"},
    };
    for (const auto& row : rows) {
        fake.script->clear();
        const std::optional<Varnok::RequestResult> sent = dm->setGprsSettings(row.edits);
        EXPECT_EQ(sent.has_value(), row.sent) << row.name;
        const Strings logins = fake.script->linesStartingWith("Set_Cors_Info_Auto");
        EXPECT_EQ(logins.size(), row.loginUser ? 1u : 0u) << row.name;
        if (row.loginUser) {
            EXPECT_EQ(std::string(sentLogin.userName), row.loginUser) << row.name;
            EXPECT_EQ(sentKind, 1u) << row.name;
        }
        if (!row.sent) {
            EXPECT_TRUE(sets().empty()) << row.name;
            EXPECT_EQ(dm->lastFailure().toStdString(),
                      "Source, User Name and Password are too long together: at most 49 "
                      "characters. Nothing was sent.")
                << row.name;
        } else {
            EXPECT_FALSE(fake.script->linesStartingWith("Set_Gprs_Ip").empty()) << row.name;
        }
    }
}

// ---- Network link of the new protocol.

QX_IP_ADDRESS_STRUCT reportedAddress() {
    QX_IP_ADDRESS_STRUCT a{};
    a.address = 0xC0A8010A;
    a.port = 2101;
    a.flag = 1;
    put(a.name, "caster.example.net");
    return a;
}

class NetLinkWrites : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectTcp(1));
        auto& s = *fake.script;
        s.answer<void(const QX_IP_ADDRESS_STRUCT*)>(
            "Send_NetLink_Address",
            [this](const QX_IP_ADDRESS_STRUCT* a) { sentAddress = a ? *a : sentAddress; });
        s.answer<void(const QX_CORS_DATA_SOURCE_STRUCT*)>(
            "Send_NetLink_Data_Source",
            [this](const QX_CORS_DATA_SOURCE_STRUCT* d) { sentSource = d ? *d : sentSource; });
        s.answer<void(const QX_ACCOUNT_STRUCT*)>(
            "Send_NetLink_Account",
            [this](const QX_ACCOUNT_STRUCT* a) { sentAccount = a ? *a : sentAccount; });
    }
    // Every network answer, each member distinct.
    void answerAll(int serverType) {
        auto& s = *fake.script;
        const QX_IP_ADDRESS_STRUCT address = reportedAddress();
        s.answer<void(QX_NETLINK_SERVER_TYPE_ENUM&)>(
            "Get_NetLink_Server_Type", [serverType](QX_NETLINK_SERVER_TYPE_ENUM& t) {
                t = static_cast<QX_NETLINK_SERVER_TYPE_ENUM>(serverType);
            });
        s.answer<void(QX_IP_ADDRESS_STRUCT&)>("Get_NetLink_Address",
                                              [address](QX_IP_ADDRESS_STRUCT& r) { r = address; });
        s.answer<void(QX_CORS_DATA_SOURCE_STRUCT&)>(
            "Get_NetLink_Data_Source", [](QX_CORS_DATA_SOURCE_STRUCT& r) { put(r.source, "MP1"); });
        s.answer<void(QX_ACCOUNT_STRUCT&)>("Get_NetLink_Account", [](QX_ACCOUNT_STRUCT& r) {
            put(r.user, "rover1");
            put(r.password, "secret1");
        });
        s.answer<unsigned char()>("Get_NetLink_Auto_Open", [] { return 1; });
        fireFromThread(fake.session(), 6,
                       NEW_LINK_FLAG_NET_SERVER_TYPE | NEW_LINK_FLAG_NET_ADDRESS |
                           NEW_LINK_FLAG_NET_DATA_SOURCE | NEW_LINK_FLAG_NET_ACCOUNT |
                           NEW_LINK_FLAG_NET_AUTO_OPEN);
        deliver();
    }
    Strings sends() const { return fake.script->linesStartingWith("Send_"); }

    QX_IP_ADDRESS_STRUCT sentAddress{};
    QX_CORS_DATA_SOURCE_STRUCT sentSource{};
    QX_ACCOUNT_STRUCT sentAccount{};
};

// Every server type: an untouched Set sends each record byte for byte as read, the data
// source of the types that show none included.
TEST_F(NetLinkWrites, UntouchedSetSendsEveryRecordAsRead) {
    for (int type : {2, 3, 4, 5}) {
        answerAll(type);
        fake.script->clear();
        ASSERT_EQ(dm->setNetLinkSettings(DeviceManager::NetLinkEdits{}),
                  Varnok::RequestResult::Accepted);
        EXPECT_EQ(sends(), (Strings{"Send_DataLink_Mode(&3)",
                                    "Send_NetLink_Server_Type(&" + std::to_string(type) + ")",
                                    "Send_NetLink_Address(&{})", "Send_NetLink_Data_Source(&{})",
                                    "Send_NetLink_Account(&{})", "Send_NetLink_Auto_Open(&1)"}))
            << type;
        EXPECT_TRUE(sameBytes(sentAddress, reportedAddress())) << type;
        EXPECT_EQ(std::string(sentSource.source), "MP1") << type;
        EXPECT_EQ(std::string(sentAccount.user), "rover1") << type;
    }
}

// The flag and the name belong to the address and port they came with: kept while both stay,
// cleared as soon as either is new.
TEST_F(NetLinkWrites, NewAddressOrPortDropsTheOldFlagAndName) {
    answerAll(2);
    const struct {
        const char* name;
        std::optional<std::uint32_t> address;
        std::optional<std::uint16_t> port;
        bool kept;
    } rows[] = {
        {"neither set", std::nullopt, std::nullopt, true},
        {"the same address and port set", 0xC0A8010A, 2101, true},
        {"a new address", 0xC0A8010B, std::nullopt, false},
        {"a new port", std::nullopt, 2102, false},
    };
    for (const auto& row : rows) {
        DeviceManager::NetLinkEdits edits;
        edits.address = row.address;
        edits.port = row.port;
        ASSERT_EQ(dm->setNetLinkSettings(edits), Varnok::RequestResult::Accepted) << row.name;
        EXPECT_EQ(sentAddress.address, row.address.value_or(0xC0A8010A)) << row.name;
        EXPECT_EQ(sentAddress.port, row.port.value_or(2101)) << row.name;
        EXPECT_EQ(sentAddress.flag, row.kept ? 1 : 0) << row.name;
        EXPECT_EQ(std::string(sentAddress.name), row.kept ? "caster.example.net" : "") << row.name;
    }
}

TEST_F(NetLinkWrites, RecordsNotReadGoOutOnlyWhole) {
    DeviceManager::NetLinkEdits typed;
    typed.serverType = 5;
    typed.address = 0x0A000009;
    typed.port = 9902;
    DeviceManager::NetLinkEdits addressOnly;
    addressOnly.address = 0x0A000009;
    DeviceManager::NetLinkEdits userOnly;
    userOnly.user = "u";
    const struct {
        const char* name;
        DeviceManager::NetLinkEdits edits;
        Strings calls;
        const char* refusal;
    } rows[] = {
        {"type and address typed",
         typed,
         {"Send_DataLink_Mode(&3)", "Send_NetLink_Server_Type(&5)", "Send_NetLink_Address(&{})"},
         nullptr},
        {"nothing set", {}, {"Send_DataLink_Mode(&3)"}, nullptr},
        {"an address without its port",
         addressOnly,
         {},
         "Port was not read from the receiver: nothing was sent. Press Get, or enter it to set "
         "it."},
        {"a user name without its password",
         userOnly,
         {},
         "Password was not read from the receiver: nothing was sent. Press Get, or enter it to "
         "set it."},
    };
    for (const auto& row : rows) {
        fake.script->clear();
        sentAddress = reportedAddress();
        const std::optional<Varnok::RequestResult> sent = dm->setNetLinkSettings(row.edits);
        EXPECT_EQ(sends(), row.calls) << row.name;
        EXPECT_EQ(sent.has_value(), row.refusal == nullptr) << row.name;
        if (row.refusal != nullptr) {
            EXPECT_EQ(dm->lastFailure().toStdString(), row.refusal) << row.name;
        }
    }
    // The typed address is a new one: no flag and no name of another.
    ASSERT_TRUE(dm->setNetLinkSettings(typed).has_value());
    EXPECT_EQ(sentAddress.flag, 0);
    EXPECT_EQ(std::string(sentAddress.name), "");
}

// ---- RTK base set of the new protocol.

class RtkWrites : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectTcp(1));
        fake.script->answer<void(const QX_GNSS_BASE_SET_STRUCT*)>(
            "Send_Gnss_Base_Position",
            [this](const QX_GNSS_BASE_SET_STRUCT* b) { sentBase.push_back(*b); });
    }
    void answerBase(const QX_GNSS_BASE_SET_STRUCT& set) {
        fake.script->answer<void(QX_GNSS_BASE_SET_STRUCT&)>(
            "Get_Gnss_Base_Position", [set](QX_GNSS_BASE_SET_STRUCT& r) { r = set; });
        fireFromThread(fake.session(), 3, NEW_GNSS_FLAG_BASE_SET);
        deliver();
    }
    std::optional<Varnok::RequestResult> send(int mode, double lat = 0, double lon = 0,
                                              double height = 0) {
        return dm->sendRtkSettings(mode, static_cast<QX_GNSS_DIFF_TYPE_ENUM>(6), std::nullopt, 10,
                                   3, lat, lon, height, {});
    }

    std::vector<QX_GNSS_BASE_SET_STRUCT> sentBase;
};

// A Set the queue refuses leaves the cache as the receiver reported it: a later Set that is
// taken sends the coordinates read, not the ones of the refused one.
TEST_F(RtkWrites, RefusedSetLeavesTheBaseSetAsRead) {
    const QX_GNSS_BASE_SET_STRUCT read{2, 0.9730, 0.6566, 151.25};
    answerBase(read);
    int batches = 0;
    fake.script->answer<bool()>("Send_Batch", [&batches] { return ++batches > 1; });
    EXPECT_EQ(send(3, 0.5, 0.25, 10.0), Varnok::RequestResult::QueueFull);
    EXPECT_TRUE(sentBase.empty());
    EXPECT_TRUE(sameBase(dm->basePos(), read));
    EXPECT_EQ(send(2), Varnok::RequestResult::Accepted);
    ASSERT_EQ(sentBase.size(), 1u);
    EXPECT_TRUE(sameBase(sentBase[0], read));
    // Taken, the cache holds what went out.
    EXPECT_EQ(send(3, 0.5, 0.25, 10.0), Varnok::RequestResult::Accepted);
    const QX_GNSS_BASE_SET_STRUCT manual{3, 0.5, 0.25, 10.0};
    EXPECT_TRUE(sameBase(dm->basePos(), manual));
}

// A batch the queue refuses leaves each record the Set starts from as the receiver reported
// it; once a batch is taken the cache holds what went out.
TEST_F(RtkWrites, TheCacheChangesOnlyOnceTheBatchIsTaken) {
    const QX_GNSS_BASE_SET_STRUCT read{2, 0.9730, 0.6566, 151.25};
    answerBase(read);
    const QX_FILE_RECORD_CONFIG_STRUCT params = dm->fileRecordParam();
    const Base_Config config = dm->baseConfig();
    Base_Config other{};
    std::memset(&other, 0x11, sizeof other);
    const struct {
        const char* name;
        std::function<Varnok::RequestResult()> send;
        std::function<bool()> moved;
    } rows[] = {
        {"the RTK base set",
         [&] { return send(3, 0.5, 0.25, 10.0).value_or(Varnok::RequestResult::NoSession); },
         [&] { return !sameBase(dm->basePos(), read); }},
        {"the file-record settings", [&] { return dm->setFileRecordSettings(0, 30, 12, 15, true); },
         [&] { return !sameBytes(dm->fileRecordParam(), params); }},
        {"the base configuration", [&] { return dm->startBase(other); },
         [&] { return !sameBytes(dm->baseConfig(), config); }},
    };
    for (const auto& row : rows) {
        fake.script->answer<bool()>("Send_Batch", [] { return false; });
        EXPECT_EQ(row.send(), Varnok::RequestResult::QueueFull) << row.name;
        EXPECT_FALSE(row.moved()) << row.name;
        fake.script->answer<bool()>("Send_Batch", [] { return true; });
        EXPECT_EQ(row.send(), Varnok::RequestResult::Accepted) << row.name;
        EXPECT_TRUE(row.moved()) << row.name;
    }
}

// No base set read in this connection: only a manual base, whose coordinates the user gave,
// goes out; any other mode is refused naming the base position, whose editors that mode
// hides: the advice is Get or Manual Base, never "enter it".
TEST_F(RtkWrites, BaseSetNotReadGoesOutOnlyAsAManualBase) {
    fake.script->clear();
    for (int mode : {1, 2}) {
        EXPECT_FALSE(send(mode).has_value()) << mode;
        EXPECT_EQ(dm->lastFailure().toStdString(),
                  "Base position was not read from the receiver: press Get to read it, or "
                  "choose Manual Base to enter it. Nothing was sent.");
    }
    EXPECT_TRUE(fake.script->linesStartingWith("Send_").empty());
    EXPECT_EQ(send(3, 0.5, 0.25, 10.0), Varnok::RequestResult::Accepted);
    ASSERT_EQ(sentBase.size(), 1u);
    const QX_GNSS_BASE_SET_STRUCT manual{3, 0.5, 0.25, 10.0};
    EXPECT_TRUE(sameBase(sentBase[0], manual));
}

}  // namespace
}  // namespace varnok_test
