// The simulator's own surface: its settings, its reading of broken input, and the executable.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BVParse/Em_Gnss.h"
#include "Em_OldFrames.h"
#include "SimReceiver/SimProcess.h"
#include "SimSession.h"

namespace varnok_test {
namespace {

namespace BV = Brevan2011::BVParse;

TEST(SimReceiverSettings, BadSettingsAreRefusedWithTheirKey) {
    struct Case {
        const char* script;
        const char* mentions;
    };
    const Case cases[] = {
        {"bogus=1", "bogus"},
        {"battery=101", "battery"},
        {"protocol=maybe", "protocol"},
        {"delay_ms=abc", "delay_ms"},
        {"baud=-1", "baud"},
        {"serial=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "serial"},
        {"device_type=x", "device_type"},
        {"late=Send_Battery", "late"},
        {"late=Send_Battery:-5", "late"},
        {"battery_form=ints", "battery_form"},
        {"noequals", "noequals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        varnok_sim::SimReceiver sim;
        std::string error;
        EXPECT_FALSE(sim.configure(c.script, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(SimReceiverSettings, ScriptsSetKeysAndDeviceTypeNamesTheProtocol) {
    varnok_sim::SimReceiver sim;
    ASSERT_TRUE(sim.configure("# a receiver\nprotocol=new; serial=X1\n  battery=5  # low\n"));
    EXPECT_EQ(sim.value("serial"), "X1");
    EXPECT_EQ(sim.value("battery"), "5");
    EXPECT_EQ(sim.value("firmware"), "1.2.3");
    ASSERT_TRUE(sim.configure("device_type=2"));
    EXPECT_EQ(sim.value("protocol"), "old");
    EXPECT_EQ(sim.value("firmware"), "8.20");
    ASSERT_TRUE(sim.configure("device_type=1"));
    EXPECT_EQ(sim.value("protocol"), "new");
    // A bad key stops the script; the settings before it stay.
    EXPECT_FALSE(sim.configure("serial=X2 nope=1 serial=X3"));
    EXPECT_EQ(sim.value("serial"), "X2");
}

int ConnectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

std::vector<std::uint8_t> OldText(const char* text) {
    std::vector<std::uint8_t> frame(BV::kOldFrameMaxLength);
    std::uint32_t length = 0;
    EXPECT_TRUE(
        BV::Pack_OldFrame(text, frame.data(), &length, BV::kOldFormSerial, BV::kOldKindText));
    frame.resize(length);
    return frame;
}

// Noise, a frame with a bad check byte, a chunk without its CR LF and a truncated frame are
// skipped; the whole request after them is decoded and answered.
TEST(SimReceiverWire, BrokenRequestsAreSkippedAndTheNextIsAnswered) {
    varnok_sim::SimReceiver sim;
    ASSERT_TRUE(sim.configure("protocol=old"));
    ASSERT_TRUE(sim.start());
    const int fd = ConnectTo(sim.tcpPort());
    ASSERT_GE(fd, 0);

    std::vector<std::uint8_t> wire = {0x00, 0xFF, '$', 'x', 0x24};
    std::vector<std::uint8_t> badCheck = OldText("SD");
    badCheck[badCheck.size() - 3] ^= 0x55;
    wire.insert(wire.end(), badCheck.begin(), badCheck.end());
    const std::uint8_t brokenChunk[] = {'$', '$', 0x01, 0x00, 0x02, 0x04, 0x11, 'x', 'x'};
    wire.insert(wire.end(), std::begin(brokenChunk), std::end(brokenChunk));
    const std::vector<std::uint8_t> query = OldText("SI");
    wire.insert(wire.end(), query.begin(), query.end());
    const std::vector<std::uint8_t> truncated = OldText("SD");
    wire.insert(wire.end(), truncated.begin(), truncated.end() - 4);
    ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(wire.size()));

    ASSERT_TRUE(sim.waitForRequest("Send_DeviceInfo", kWaitMs));
    ASSERT_TRUE(sim.waitForBytesSent(128 + 3 * 9, kWaitMs));  // the block in three SI frames
    const std::vector<std::string> names = {"Send_DeviceInfo"};
    EXPECT_EQ(sim.requestNames(), names);
    ::close(fd);
}

// An '@' request of the old protocol's data link in its "VS" frame, as the library builds it.
std::vector<std::uint8_t> AtRequest(std::uint8_t code, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> frame(BV::kOldFrameMaxLength);
    std::uint32_t length = 0;
    EXPECT_TRUE(BV::Pack_OldAtFrame(code, frame.data(), &length, data.size(), data.data(),
                                    BV::kOldFormSerial));
    frame.resize(length);
    return frame;
}

// Reads exactly n bytes, waiting at most kWaitMs for each part; fewer when the time ran out.
std::vector<std::uint8_t> ReadBytes(int fd, std::size_t n) {
    timeval limit{kWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::vector<std::uint8_t> got(n);
    std::size_t have = 0;
    while (have < n) {
        const ssize_t r = ::recv(fd, got.data() + have, n - have, 0);
        if (r <= 0) {
            break;
        }
        have += static_cast<std::size_t>(r);
    }
    got.resize(have);
    return got;
}

struct OldByteItem {
    std::uint8_t query;
    std::uint8_t set;
    const char* queryRequest;
    const char* setRequest;
    const char* key;
};

const OldByteItem kOldByteItems[] = {
#define SIM_OLD_BYTE(query, set, queryRequest, setRequest, key) \
    {query, set, queryRequest, setRequest, key},
#include VARNOK_SIMRECEIVER_ITEMS
};

// Every old one-byte item of src/SimItems.def: a set stores the request's byte in the key; the
// query answers it in one byte of a "VI" reply carrying the query's code; silent_at leaves the
// query unanswered (that reply would hold the value before the set and come first).
TEST(SimReceiverWire, OldOneByteItemsStoreTheSetByteAndAnswerIt) {
    ASSERT_GT(std::size(kOldByteItems), 0u);
    for (const OldByteItem& item : kOldByteItems) {
        SCOPED_TRACE(item.key);
        varnok_sim::SimReceiver sim;
        ASSERT_TRUE(sim.configure("protocol=old"));
        const std::uint8_t value = sim.value(item.key) == "1" ? 2 : 1;
        std::vector<std::string> names;
        std::vector<std::uint8_t> wire;
        if (item.query != 0) {
            ASSERT_TRUE(sim.set("silent_at", std::to_string(item.query)));
            wire = AtRequest(item.query, {});
            names.push_back(item.queryRequest);
        }
        const std::vector<std::uint8_t> set = AtRequest(item.set, {value});
        wire.insert(wire.end(), set.begin(), set.end());
        names.push_back(item.setRequest);
        ASSERT_TRUE(sim.start());
        const int fd = ConnectTo(sim.tcpPort());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(wire.size()));
        ASSERT_TRUE(sim.waitForRequests(names.size(), kWaitMs));
        EXPECT_EQ(sim.value(item.key), std::to_string(value));
        const std::vector<std::pair<std::string, std::string>> stored = {
            {item.key, std::to_string(value)}};
        EXPECT_EQ(sim.requests().back().writes, stored);

        if (item.query != 0) {
            ASSERT_TRUE(sim.set("silent_at", ""));
            const std::vector<std::uint8_t> query = AtRequest(item.query, {});
            ASSERT_EQ(::send(fd, query.data(), query.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(query.size()));
            names.push_back(item.queryRequest);
            // The reply: 0x40, the code, its complement, a 32-bit length, the byte, the XOR of
            // all before and two zeros, framed as "VI".
            std::vector<std::uint8_t> at = {
                0x40, item.query, static_cast<std::uint8_t>(item.query ^ 0xFF), 1, 0, 0, 0, value};
            std::uint8_t check = 0;
            for (std::uint8_t b : at) {
                check ^= b;
            }
            at.insert(at.end(), {check, 0, 0});
            std::vector<std::uint8_t> reply(BV::kOldFrameMaxLength);
            std::uint32_t length = 0;
            ASSERT_TRUE(BV::Pack_OldBinFrame('V', 'I', at.data(), at.size(), reply.data(), &length,
                                             BV::kOldFormSerial));
            reply.resize(length);
            EXPECT_EQ(ReadBytes(fd, reply.size()), reply);
            ASSERT_TRUE(sim.waitForRequests(names.size(), kWaitMs));
        }
        EXPECT_EQ(sim.requestNames(), names);
        ::close(fd);
    }
}

std::string HardwareSerial(unsigned port) {
    Brevan2011::BVDevice::EmGnss_Receiver session(BV::GNSS_MNFCTR_VELTA, BV::MAINBD_NEWPROTOCOL);
    Reports::instance().reset(&session);
    session.RegisterCbs_Receiver(Reports::callbacks(), nullptr);
    Brevan2011::BVComm::PARAM_SOCK p;
    p.address = htonl(INADDR_LOOPBACK);
    p.port = port;
    Reported hardware;
    if (session.Port_Open(p)) {
        session.Send_System_Hardware_Info_Query();
        Reports::instance().waitFor(4, 0x2, kWaitMs, &hardware);
        session.Port_Close();
    }
    Reports::instance().reset(nullptr);
    return hardware.texts["serial"];
}

// The executable through SimProcess: its "tcp" and "pty" lines, an answer, settings on its
// standard input, and SIGTERM ending it with status 0.
TEST(SimReceiverTool, ExecutableServesUntilSigterm) {
    varnok_sim::SimProcess child;
    std::string error;
    ASSERT_TRUE(child.start({"protocol=new", "serial=CHILD1"}, &error)) << error;
    ASSERT_GT(child.tcpPort(), 0u);
    EXPECT_EQ(child.ptyPath().compare(0, 5, "/dev/"), 0) << child.ptyPath();

    EXPECT_EQ(HardwareSerial(child.tcpPort()), "CHILD1");
    EXPECT_TRUE(child.waitForRequest("Send_System_Hardware_Info_Query", kWaitMs));

    ASSERT_TRUE(child.configure("serial=CHILD2", &error)) << error;
    EXPECT_EQ(HardwareSerial(child.tcpPort()), "CHILD2");
    EXPECT_FALSE(child.configure("bogus=1", &error));
    EXPECT_NE(error.find("bogus"), std::string::npos) << error;
    // The answer can reach the session before the child's log line reaches this process.
    EXPECT_TRUE(child.waitForRequests(2, kWaitMs));
    const std::vector<std::string> both(2, "Send_System_Hardware_Info_Query");
    EXPECT_EQ(child.requestNames(), both);

    const int status = child.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// "dump" on the standard input: every key with its value, settings made since included.
TEST(SimReceiverTool, ExecutableDumpsItsWholeState) {
    varnok_sim::SimProcess child;
    std::string error;
    ASSERT_TRUE(child.start({"protocol=old", "serial=DUMP01"}, &error)) << error;
    std::map<std::string, std::string> state;
    ASSERT_TRUE(child.state(&state, &error)) << error;
    EXPECT_EQ(state["protocol"], "old");
    EXPECT_EQ(state["serial"], "DUMP01");
    EXPECT_EQ(state["battery"], "80");
    EXPECT_EQ(state.count("point_name"), 1u);  // empty, but there
    varnok_sim::SimReceiver defaults;
    EXPECT_EQ(state.size(), defaults.state().size());
    ASSERT_TRUE(child.configure("battery=40 late=Send_Battery:250", &error)) << error;
    ASSERT_TRUE(child.state(&state, &error)) << error;
    EXPECT_EQ(state["battery"], "40");
    EXPECT_EQ(state["late"], "Send_Battery:250");
    // A dump between settings does not take their replies.
    EXPECT_FALSE(child.configure("late=Send_Battery", &error));
    EXPECT_NE(error.find("late"), std::string::npos) << error;
    ASSERT_TRUE(child.state(&state, &error)) << error;
    EXPECT_EQ(state["late"], "Send_Battery:250");
}

std::vector<std::string> SplitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) {
            return parts;
        }
        at = next + separator.size();
    }
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The keys of the one-value items: the README sends the reader to their rows.
const std::set<std::string> kItemKeys = {
#define SIM_ITEM(tag, request, wire, key, initial) key,
#include VARNOK_SIMRECEIVER_ITEMS
};

// The README is the simulator's manual: every key must be named there (a one-value item's by
// its row in src/SimItems.def, which the README points to), and where the keys table gives one
// default per key, each must be the one the simulator starts with.
TEST(SimReceiverReadme, NamesEveryKeyWithItsDefault) {
    std::ifstream file(VARNOK_SIMRECEIVER_README);
    ASSERT_TRUE(file.good()) << "cannot read " << VARNOK_SIMRECEIVER_README;
    std::stringstream whole;
    whole << file.rdbuf();
    const std::string readme = whole.str();
    EXPECT_NE(readme.find("`src/SimItems.def`"), std::string::npos)
        << "README.md does not say where the one-value items' keys are";
    const std::map<std::string, std::string> state = varnok_sim::SimReceiver().state();
    for (const auto& key : state) {
        if (kItemKeys.count(key.first) != 0) {
            continue;
        }
        EXPECT_NE(readme.find("`" + key.first + "`"), std::string::npos)
            << "README.md does not name the key " << key.first;
    }

    const std::size_t keys = readme.find("## Keys");
    ASSERT_NE(keys, std::string::npos);
    std::istringstream lines(readme.substr(keys));
    std::string line;
    int compared = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("| `", 0) != 0) {
            continue;
        }
        const std::vector<std::string> cells = SplitOn(line, " | ");
        ASSERT_GE(cells.size(), 2u) << line;
        std::vector<std::string> names;
        for (const std::string& name : SplitOn(cells[0].substr(2), ", ")) {
            const std::string trimmed = Trimmed(name);
            if (trimmed.size() < 2 || trimmed.front() != '`' || trimmed.back() != '`') {
                break;
            }
            names.push_back(trimmed.substr(1, trimmed.size() - 2));
        }
        const std::vector<std::string> defaults = SplitOn(cells[1], ", ");
        if (names.size() != defaults.size()) {
            continue;  // a default described in words
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string value = Trimmed(defaults[i]);
            if (value.empty() || value == "empty" || value.front() == '(' ||
                value.find(' ') != std::string::npos) {
                continue;
            }
            if (value == "\"\"") {
                value.clear();
            }
            const auto known = state.find(names[i]);
            ASSERT_NE(known, state.end()) << "README.md names a key the simulator lacks: " << line;
            EXPECT_EQ(known->second, value) << "the default of " << names[i] << " in: " << line;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0) << "no default of the keys table was read";
}

TEST(SimReceiverTool, ExecutableRefusesABadSetting) {
    varnok_sim::SimProcess child;
    std::string error;
    EXPECT_FALSE(child.start({"protocol=new", "battery=200"}, &error));
    EXPECT_NE(error.find("did not start"), std::string::npos) << error;
}

}  // namespace
}  // namespace varnok_test
