// A reported value reaches the pages by one route, whichever protocol brought it: the answer
// puts it in the store its protocol keeps it in, announces the event, then sends the value as
// stored on its value signal. A replayed event code sends no value.
#include <QMetaMethod>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "device_test_support.h"
#include "radio_config.h"
#include "radio_settings.h"

namespace varnok_test {
namespace {

using Strings = std::vector<std::string>;
using Script = std::function<void(FakeScript&)>;

// The session's getter returns v.
template <class T>
Script returns(const char* name, T v) {
    return [name, v](FakeScript& s) { s.answer<T()>(name, [v] { return v; }); };
}
// The session's getter fills its record with v.
template <class T>
Script fills(const char* name, T v) {
    return [name, v](FakeScript& s) { s.answer<void(T&)>(name, [v](T& out) { out = v; }); };
}
Strings words(const std::string& text) {
    std::istringstream in(text);
    Strings out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// The new protocol's base position list record: no positions, the base distance v.
Script baseList(double v) {
    return [v](FakeScript& s) {
        s.answer<void(BASE_POS_LIST_STRUCT&)>("Get_Gnss_Base_Position_list",
                                              [v](BASE_POS_LIST_STRUCT& l) {
                                                  l.value = v;
                                                  l.limit = 4;
                                                  l.list.clear();
                                              });
    };
}

Script both(Script a, Script b) {
    return [a, b](FakeScript& s) {
        a(s);
        b(s);
    };
}

RadioConfig& radio() {
    return RadioConfig::instance();
}

// Where each protocol keeps an item: the new protocol's radio settings in RadioConfig, the
// rest in the device manager's cache. An item only the cache holds has no RadioConfig reader,
// a new-protocol radio value only RadioConfig holds no cache reader.
struct Stores {
    std::function<double()> radioConfig;
    std::function<double(const DeviceManager&)> cache;
};

const std::map<std::string, Stores>& storeTable() {
    static const std::map<std::string, Stores> stores = {
        {"protocol",
         {[] { return radio().protocol(); }, [](auto& m) { return m.radioProtocol(); }}},
        {"frequency",
         {[] { return radio().frequency(); }, [](auto& m) { return m.radioFrequency(); }}},
        {"power", {[] { return radio().power(); }, [](auto& m) { return m.radioPower(); }}},
        {"air baud", {[] { return radio().baud(); }, [](auto& m) { return m.radioBaudrate(); }}},
        {"sensitivity",
         {[] { return radio().reportedSensitivity(); },
          [](auto& m) { return m.radioSensitivity(); }}},
        {"step", {[] { return radio().stepper(); }, [](auto& m) { return m.radioChannelSpace(); }}},
        {"FEC", {[] { return radio().fecOn(); }, [](auto& m) { return m.radioFec(); }}},
        {"login mode", {nullptr, [](auto& m) { return m.loginMode(); }}},
        {"elevation mask", {nullptr, [](auto& m) { return m.elevMask(); }}},
        {"differential type", {nullptr, [](auto& m) { return m.diffType(); }}},
        {"serial rate", {nullptr, [](auto& m) { return m.comBaudrate(); }}},
        {"modem power", {nullptr, [](auto& m) { return m.modemPowerStatus(); }}},
        {"radio power status", {nullptr, [](auto& m) { return m.radioPowerStatus(); }}},
        {"data link mode", {nullptr, [](auto& m) { return m.dataLinkMode(); }}},
        {"base difference", {nullptr, [](auto& m) { return m.basePosDifference(); }}},
    };
    return stores;
}

const Stores& storesOf(const std::string& item) {
    return storeTable().at(item);
}

struct Case {
    std::string item;
    int deviceType;  // 1 speaks the new protocol, 2 the old one
    int category;
    std::uint32_t bit;
    Script answer;
    std::string events;  // the signals, in order, apart by spaces
    std::string values;  // the value signals the same way
    double stored;       // what the generation's store holds after the answer
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.item << " (device type " << c.deviceType << ")";
}

const Case kCases[] = {
    // The radio: RadioConfig for the new protocol, the cache for the old one.
    {"protocol", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_PROTOCOL,
     fills("Get_Radio_Protocol", static_cast<QX_RADIO_PROTOCOL_ENUM>(4)), "radioProtocol()",
     "radioProtocolValue(4)", 4},
    {"frequency", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_FREQUENCY,
     returns("Get_Radio_Frequency", 438.125f), "radioFreq()", "radioFreqValue(438.125)", 438.125},
    {"power", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_POWER, returns("Get_Radio_Power_V2", 20u),
     "radioPower()", "radioPowerValue(20)", 20},
    {"air baud", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_AIR_BAUD,
     returns("Get_Radio_Air_Baud", 19200u), "radioBaudrate()", "radioBaudrateValue(19200)", 19200},
    // A code no choice names, as it came.
    {"sensitivity", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_SENSITIVITY,
     returns("Get_Radio_Sensitivity", static_cast<unsigned char>(5)), "radioSensitive()",
     "radioSensitiveValue(5)", 5},
    {"step", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_STEPPER, returns("Get_Radio_Stepper", 250u),
     "radioFreqStep()", "radioFreqStepValue(250)", 250},
    {"FEC", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_FEC,
     returns("Get_Radio_FEC", static_cast<unsigned char>(7)), "radioFEC()", "radioFECValue(true)",
     1},
    // One old answer brings the frequency, then the transmit mode.
    {"frequency", 2, MSG_OLD_REPLY, OLD_VI_RADIO_FREQ,
     both(returns("Get_Radio_Frq", 455.5), returns("Get_Transmit_Mdl", static_cast<Rdo_Mdl>(3))),
     "radioFreq() radioProtocol()", "radioFreqValue(455.5) radioProtocolValue(3)", 455.5},
    {"protocol", 2, MSG_OLD_REPLY, OLD_VI_RADIO_FREQ,
     both(returns("Get_Radio_Frq", 455.5), returns("Get_Transmit_Mdl", static_cast<Rdo_Mdl>(3))),
     "radioFreq() radioProtocol()", "radioFreqValue(455.5) radioProtocolValue(3)", 3},
    // The folded value is stored; the page gets the code as the receiver sent it.
    {"power", 2, MSG_OLD_REPLY, OLD_VI_RADIO_POWER,
     both(returns("Get_Radio_Power", static_cast<Radio_Power>(2)),
          fills("Get_Radio_Codes", Radio_Codes{9, -1, -1, -1, -1})),
     "radioPower()", "radioPowerValue(9)", 2},
    // No code beside it: the folded value.
    {"air baud", 2, MSG_OLD_REPLY, OLD_VI_AIR_BAUD,
     returns("Get_Radio_Baudrate", static_cast<Radio_Baudrate>(3)), "radioBaudrate()",
     "radioBaudrateValue(3)", 3},
    {"sensitivity", 2, MSG_OLD_REPLY, OLD_VI_SENSITIVITY,
     both(fills("Get_Radio_Sensitivity", static_cast<Rdo_Sensitv>(1)),
          fills("Get_Radio_Codes", Radio_Codes{-1, -1, 6, -1, -1})),
     "radioSensitive()", "radioSensitiveValue(6)", 1},
    {"step", 2, MSG_OLD_REPLY, OLD_VI_SPACING, fills("Get_Radio_ChannelSpace", Channel_Space(1)),
     "radioFreqStep()", "radioFreqStepValue(1)", 1},
    {"FEC", 2, MSG_OLD_REPLY, OLD_VI_FEC, fills("Get_Radio_FEC", true), "radioFEC()",
     "radioFECValue(true)", 1},
    // Items the cache holds for either protocol.
    {"login mode", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_NET_AUTO_OPEN,
     returns("Get_NetLink_Auto_Open", static_cast<unsigned char>(5)), "loginMode()",
     "loginModeValue(1)", 1},
    {"login mode", 2, MSG_OLD_REPLY, OLD_VI_CORS_MODE, returns("GetInfo_Gprs_CosMdl", 2),
     "loginMode()", "loginModeValue(2)", 2},
    {"elevation mask", 1, MSG_NEW_CLASS_3, NEW_GNSS_FLAG_ELEV_MASK,
     returns("Get_Gnss_ElevMask", 12), "elevMask()", "elevMaskValue(12)", 12},
    {"elevation mask", 2, MSG_GNSS_DATA, GNSS_FLAG_ELEV_MASK, returns("GetInfo_Gnss_ElevMask", 15u),
     "elevMask()", "elevMaskValue(15)", 15},
    {"differential type", 1, MSG_NEW_CLASS_3, NEW_GNSS_FLAG_DIFF_TYPE,
     fills("Get_Gnss_Diff_Type", static_cast<QX_GNSS_DIFF_TYPE_ENUM>(6)), "diffType()",
     "diffTypeValue(6)", 6},
    {"serial rate", 1, MSG_NEW_CLASS_4, NEW_SYS_FLAG_COM_BAUD,
     fills("Get_Com_Baudrate", static_cast<QX_COM_BAUD_ENUM>(9)), "comBaud()", "comBaudValue(9)",
     9},
    {"modem power", 1, MSG_NEW_CLASS_5, NEW_WLS_FLAG_MODEM_POWER_STATUS,
     fills("Get_Modem_Power_Status", static_cast<QX_MODEM_POWER_STATUS_ENUM>(2)),
     "modemPowerStatus()", "modemPowerStatusValue(2)", 2},
    {"radio power status", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_RADIO_POWER_STATUS,
     fills("Get_Radio_Power_Status", static_cast<QX_RADIO_POWER_STATUS_ENUM>(3)),
     "radioPowerStatus()", "radioPowerStatusValue(3)", 3},
    {"data link mode", 1, MSG_NEW_CLASS_6, NEW_LINK_FLAG_DATALINK_MODE,
     fills("Get_DataLink_Mode", static_cast<QX_DATALINK_MODE_ENUM>(4)), "dataLinkMode()",
     "dataLinkModeValue(4)", 4},
    {"base difference", 2, MSG_OLD_REPLY_EX, OLD_EX_FLAG_FK,
     fills("Get_BasePosition_Difference", 2.5), "basePosDifference()",
     "basePosDifferenceValue(2.5)", 2.5},
    // The new protocol's list record carries the distance.
    {"base difference", 1, MSG_NEW_CLASS_3, NEW_GNSS_FLAG_BASE_LIST, baseList(7.5), "basePosList()",
     "basePosDifferenceValue(7.5)", 7.5},
};

class ValueRoute : public DeviceFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        radio().reset();
    }
    void TearDown() override {
        radio().reset();
        DeviceFixture::TearDown();
    }
};

TEST_P(ValueRoute, TheAnswerFillsItsGenerationsStoreAndSendsTheStoredValue) {
    const Case& c = GetParam();
    const Stores& stores = storesOf(c.item);
    ASSERT_TRUE(connectTcp(c.deviceType));
    const bool newProtocol = c.deviceType == 1;
    // The store this generation does not keep the item in, as it was before the answer.
    const double otherBefore = !stores.radioConfig || !stores.cache ? 0.0
                               : newProtocol                        ? stores.cache(*dm)
                                                                    : stores.radioConfig();
    hub->clear();
    c.answer(*fake.script);
    fireFromThread(fake.session(), c.category, c.bit);
    deliver();

    EXPECT_EQ(hub->events(), words(c.events));
    EXPECT_EQ(hub->values(), words(c.values));
    if (!stores.radioConfig) {
        EXPECT_EQ(stores.cache(*dm), c.stored);
    } else if (newProtocol) {
        EXPECT_EQ(stores.radioConfig(), c.stored) << "not in RadioConfig";
        if (stores.cache) {
            EXPECT_EQ(stores.cache(*dm), otherBefore) << "written to the cache";
        }
    } else {
        EXPECT_EQ(stores.cache(*dm), c.stored) << "not in the cache";
        EXPECT_EQ(stores.radioConfig(), otherBefore) << "written to RadioConfig";
    }

    // Replayed, the event sends no value: no hub row reads one back from a store. A value
    // without an event has nothing to replay.
    if (words(c.events).empty()) {
        return;
    }
    hub->clear();
    dm->announceCurrentEvent();
    EXPECT_EQ(hub->events(), Strings{words(c.events).back()});
    EXPECT_TRUE(hub->values().empty());
}

INSTANTIATE_TEST_SUITE_P(Items, ValueRoute, ::testing::ValuesIn(kCases));

// Every value signal of the hub has its cases above, and each radio item one per protocol.
TEST(ValueRouteTable, CoversEveryValueSignalAndBothProtocolsOfTheRadio) {
    std::set<std::string> reached;
    std::map<std::string, std::set<int>> generations;
    for (const Case& c : kCases) {
        for (const std::string& v : words(c.values)) {
            reached.insert(v.substr(0, v.find('(')));
        }
        generations[c.item].insert(c.deviceType);
    }
    std::set<std::string> declared;
    const QMetaObject* mo = &DeviceObserver::staticMetaObject;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name().endsWith("Value")) {
            declared.insert(m.name().toStdString());
        }
    }
    EXPECT_EQ(reached, declared);
    for (const char* item :
         {"protocol", "frequency", "power", "air baud", "sensitivity", "step", "FEC"}) {
        EXPECT_EQ(generations[item], (std::set<int>{1, 2})) << item;
    }
}

// Each VALUE row of the old radio settings table has its old-protocol case above, on its
// flag and its value signal: the new protocol's case of the same signal does not stand in.
TEST(ValueRouteTable, EachOldRadioValueRowHasAnOldProtocolCase) {
    struct RowSignal {
        std::uint32_t flag;
        std::string signal;
    };
#define OLD_VALUE_ROW(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    {Flag, #Signal},
    const RowSignal rows[] = {VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, OLD_VALUE_ROW)};
#undef OLD_VALUE_ROW
    for (const RowSignal& r : rows) {
        bool found = false;
        for (const Case& c : kCases) {
            if (c.deviceType != 2 || c.bit != r.flag) {
                continue;
            }
            for (const std::string& v : words(c.values)) {
                found = found || v.substr(0, v.find('(')) == r.signal;
            }
        }
        EXPECT_TRUE(found) << r.signal << " has an old radio row and no old-protocol case";
    }
}

// Each VALUE row of the new radio settings table has its new-protocol case above, on its flag
// and its value signal, and the case's item a RadioConfig reader in storeTable(): the row's
// answer keeps the value there.
TEST(ValueRouteTable, EachNewRadioValueRowHasANewProtocolCaseReadFromRadioConfig) {
    struct RowSignal {
        std::uint32_t flag;
        std::string signal;
    };
#define NEW_VALUE_ROW(Op, Get, Read, W, Flag, Event, Setter, getter, Signal, T, Set) \
    {Flag, #Signal},
    const RowSignal rows[] = {VARNOK_RADIO_SETTINGS(VARNOK_RADIO_NONE, NEW_VALUE_ROW)};
#undef NEW_VALUE_ROW
    for (const RowSignal& r : rows) {
        const Case* found = nullptr;
        for (const Case& c : kCases) {
            for (const std::string& v : words(c.values)) {
                if (c.deviceType == 1 && c.bit == r.flag && v.substr(0, v.find('(')) == r.signal) {
                    found = &c;
                }
            }
        }
        if (found == nullptr) {
            ADD_FAILURE() << r.signal << " has a new radio row and no new-protocol case";
            continue;
        }
        const auto store = storeTable().find(found->item);
        EXPECT_TRUE(store != storeTable().end() && store->second.radioConfig)
            << found->item << " has no RadioConfig reader in storeTable()";
    }
}

}  // namespace
}  // namespace varnok_test
