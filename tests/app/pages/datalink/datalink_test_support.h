/*
 * Gives the data-link tests helpers that feed scripted receiver answers through the shell harness
 * and read back what it recorded. OldReceiver pairs each query name with a canned answer on the
 * harness's script, then fires a notification bit from another thread and calls the harness's
 * deliver. Each public method scripts first and fires second, so the answer is already in place
 * when the fired bit is handled. The free functions search recorded lines, filter calls by prefix,
 * empty the process-wide server store, check for an override cursor and collect the texts of shown
 * prompts.
 */
#pragma once

#include <QApplication>
#include <QComboBox>

#include <cstring>
#include <string>
#include <vector>

#include "device_manager.h"
#include "net_server.h"
#include "net_server_config.h"
#include "register_pages.h"
#include "shell_harness.h"

namespace varnok_test {

// What an old-protocol receiver's answers put in the device manager's cache, scripted on the
// fake session and fired from another thread as the session would.
class OldReceiver {
public:
    // Holds a reference only, so the harness must outlive this object.
    explicit OldReceiver(ShellHarness& h) : h_(h) {}

    // One fire covers two answers, the info record and the range record, both built from the same
    // bounds and step; with the defaults the range is 410 to 470 at 12.5.
    void radioInfo(std::uint32_t protocols, std::uint32_t caps, std::uint32_t powers,
                   double lower = 410, double upper = 470, double stepKHz = 12.5, int type = 1) {
        Radio_Info info{};
        info.lower = lower;
        info.upper = upper;
        info.spacing = stepKHz;
        info.radioType = type;
        info.wordA = protocols;
        info.wordC = caps;
        info.wordD = powers;
        Radio_Range range{upper, lower, stepKHz};
        // The lambdas capture by value, so the script keeps its own copy and later changes to the
        // caller's arguments do not reach it.
        h_.script().answer<int(Radio_Info&)>("Get_Radio_Info", [info](Radio_Info& r) {
            r = info;
            return 0;
        });
        h_.script().answer<int(Radio_Range&)>("Get_Radio_Range", [range](Radio_Range& r) {
            r = range;
            return 0;
        });
        fire(0x1000000u);
    }
    // Both codes are narrowed to one byte each, so a value such as 300 reaches the record as 44.
    void deviceInfo(int baudCode, int byte109 = 0) {
        DEVICE_STR d{};
        d.byte113 = static_cast<std::uint8_t>(baudCode);
        d.byte109 = static_cast<std::uint8_t>(byte109);
        h_.script().answer<void(DEVICE_STR&)>("GetInfo_DevcInfo", [d](DEVICE_STR& r) { r = d; });
        fire(0x80000000u);
    }
    void mode(int mode, double mhz) {
        h_.script().answer<double()>("Get_Radio_Frq", [mhz] { return mhz; });
        h_.script().answer<Rdo_Mdl()>("Get_Transmit_Mdl",
                                      [mode] { return static_cast<Rdo_Mdl>(mode); });
        fire(0x2000000u);
    }
    void spacing(int code) {
        h_.script().answer<void(Channel_Space&)>(
            "Get_Radio_ChannelSpace",
            [code](Channel_Space& s) { s = static_cast<Channel_Space>(code); });
        fire(0x40u);
    }
    void power(int code) {
        h_.script().answer<Radio_Power()>("Get_Radio_Power",
                                          [code] { return static_cast<Radio_Power>(code); });
        fire(0x4000u);
    }
    void callsign(const Radio_Callsign& c) {
        h_.script().answer<void(Radio_Callsign&)>("Get_Radio_Callsign",
                                                  [c](Radio_Callsign& r) { r = c; });
        fire(0x20u);
    }
    void wireless(const WirelessInfo& info) {
        h_.script().answer<void(WirelessInfo&)>("GetInfo_Gprs_Info",
                                                [info](WirelessInfo& r) { r = info; });
        fire(0x20000000u);
    }
    // word: the class of the login kind letter the record came with (1 'M', 2 'm').
    void cors(const cors_info& info, int word = 0) {
        h_.script().answer<void(cors_info&, int&)>("Get_Cors_Info_Auto",
                                                   [info, word](cors_info& r, int& w) {
                                                       r = info;
                                                       w = word;
                                                   });
        fire(0x10000u);
    }
    void loginMode(int mode) {
        h_.script().answer<int()>("GetInfo_Gprs_CosMdl", [mode] { return mode; });
        fire(0x400000u);
    }
    void status(int s) {
        h_.script().answer<gprs_status()>("GetInfo_Gprs_Status", [s] { return s; });
        fire(0x8000000u);
    }
    void error(int e) {
        h_.script().answer<gprs_ero()>("GetInfo_Gprs_Eroinfo", [e] { return e; });
        fire(0x100000u);
    }
    // Every method ends here, so a scripted answer is only exercised after this call.
    void fire(std::uint32_t bit) {
        h_.fireFromThread(2, bit);
        h_.deliver();
    }

private:
    ShellHarness& h_;
};

// Linear scan for an exact match; an empty list gives false.
inline bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

inline std::vector<std::string> calls(const ShellHarness& h, const std::string& prefix) {
    return h.callsStartingWith(prefix);
}

// The server store outlives a case run in the same process: each case starts with it empty.
inline void emptyServerStore() {
    NetServerConfig& store = NetServerConfig::instance();
    QList<NetServer> stored;
    // The servers are read into a separate list first and then removed by key, so the removals do
    // not disturb the loop.
    store.readAllServers(stored);
    for (const NetServer& s : stored) {
        store.removeServer(s.key);
    }
}

// Any cursor on the application's override stack counts, whichever code pushed it.
inline bool overrideCursorSet() {
    return QApplication::overrideCursor() != nullptr;
}

// Keeps the order in which the prompts were shown, so tests can compare whole sequences.
inline std::vector<QString> shownTexts(const RecordingPrompts& p) {
    std::vector<QString> out;
    for (const auto& s : p.shown) {
        out.push_back(s.text);
    }
    return out;
}

}  // namespace varnok_test
