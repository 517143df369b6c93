// The round-trip rows of the survey pages: static recording (old protocol) and internal
// recording (new), the two RTK pages, the base position page and its list, the NMEA output
// page and the satellite channel page, each in the protocols it serves.
#include "roundtrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

#include "app_config.h"
#include "config_paths.h"
#include "device_manager.h"
#include "device_observer.h"
#include "father_widget.h"
#include "jsettings.h"
#include "shell_harness.h"
#include "widget.h"

namespace varnok_test {
namespace {

using roundtrip::Change;
using roundtrip::Driver;
using roundtrip::Protocol;
using roundtrip::RoundTripCase;

// A record's bytes as the simulator keeps them: the text, zero-filled to the field, in hex.
std::string Hex(const std::string& text, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

const char* const kBaudChanged =
    "Serial port's baud rate has been changed, reconnect if you want to continue using it.";

// The old receiver's recording settings: the device block carries record_*, and a setting
// stores both key families, so both start equal.
std::vector<std::string> OldRecording(int board, int mode, int session, int interval, int mask) {
    const std::string m = std::to_string(mode), s = std::to_string(session),
                      i = std::to_string(interval), k = std::to_string(mask);
    return {"firmware=8.20",        "board=" + std::to_string(board),
            "record_mode=" + m,     "log_mode=" + m,
            "record_session=" + s,  "session_length=" + s,
            "record_interval=" + i, "sample_interval=" + i,
            "record_mask=" + k};
}

void AddStatic(std::vector<RoundTripCase>& r) {
    // The recording settings as read go back unchanged; "2 Min" is one of them.
    RoundTripCase s;
    s.name = "StaticOld";
    s.page = "Static";
    s.protocol = Protocol::Old;
    s.sim = OldRecording(2, 1, 24, 120, 15);
    s.sim.push_back("memory=3");
    s.polls = {"QueryStaticStatus"};
    s.shows = {{"comboBox_record_method", "Auto"},
               {"comboBox_record_period", "1 day"},
               {"comboBox_sample_gap", "2 Min"},
               {"leMask", "15"},
               {"lineEdit_memory", "16GB"}};
    s.edit = [](Driver& d) { d.choose("comboBox_sample_gap", 30); };
    s.edited = {Change("sample_interval", "30", "the interval chosen"),
                Change("record_interval", "30", "the interval chosen")};
    r.push_back(s);

    // A mask above the receiver's 90 degrees is shown and refused, never sent.
    RoundTripCase mask = s;
    mask.name = "StaticOldMaskOverNinety";
    mask.sim = OldRecording(2, 1, 24, 5, 95);
    mask.shows = {{"leMask", "95"}};
    mask.messages = {"Elevation Mask should be between 0 and 90 degrees."};
    mask.edit = [](Driver& d) { d.typeText("leMask", "90"); };
    mask.edited = {Change("record_mask", "90", "the mask typed")};
    r.push_back(mask);

    // An interval no item carries (5 Hz on board 7) is shown by its code and goes back as read.
    RoundTripCase gap = s;
    gap.name = "StaticOldIntervalNoItemCarries";
    gap.sim = OldRecording(7, 0, 1, 251, 10);
    gap.shows = {{"comboBox_sample_gap", "Code 251"}, {"comboBox_record_method", "Manual"}};
    gap.edit = [](Driver& d) { d.choose("comboBox_sample_gap", 5); };
    gap.edited = {Change("sample_interval", "5", "the interval chosen"),
                  Change("record_interval", "5", "the interval chosen")};
    r.push_back(gap);

    // A data log mode and session no item carries: each shown by its code, marked, and both go
    // back as read; the mode picked changes the mode alone.
    RoundTripCase log = s;
    log.name = "StaticOldDataLogCodesNoItemCarries";
    log.sim = OldRecording(2, 5, 7, 5, 10);
    log.shows = {{"comboBox_record_method", "Code 5"}, {"comboBox_record_period", "Code 7"}};
    log.edit = [](Driver& d) { d.choose("comboBox_record_method", 0); };
    log.edited = {Change("log_mode", "0", "the mode chosen"),
                  Change("record_mode", "0", "the mode chosen")};
    r.push_back(log);
}

void AddStaticPoint(std::vector<RoundTripCase>& r) {
    // A height read as a tiny float: shown in the editor's form (marked, as it is not the
    // value), and Set writes the point back bit for bit.
    RoundTripCase p;
    p.name = "StaticOldPointTinyHeight";
    p.page = "Static";
    p.protocol = Protocol::Old;
    p.sim = OldRecording(2, 1, 24, 5, 10);
    for (const char* k : {"point_name=PT01", "point_height_bits=1873", "point_antenna=28",
                          "point_method=3", "static_antenna=ZORK45"}) {
        p.sim.push_back(k);
    }
    p.polls = {"QueryStaticStatus"};
    p.prepare = [](Driver& d) {
        d.click("checkBox_advance");
        d.pressKey("Get");
    };
    p.shows = {{"lineEdit_Point", "PT01"},
               {"lineEdit_antenna_height", "0.0000"},
               {"comboBox_antenna_type", "K45"},
               {"comboBox_survey_to", "Slant"}};
    p.edit = [](Driver& d) { d.typeText("lineEdit_antenna_height", "1.5"); };
    p.edited = {Change("point_height_bits", "1069547520", "the height typed")};
    r.push_back(p);

    // Neither the antenna code nor its type number is on the list: the antenna is shown by its
    // code and goes back exactly as read; an antenna chosen goes out with its code.
    RoundTripCase antenna = p;
    antenna.name = "StaticOldAntennaNoItemCarries";
    for (std::string& setting : antenna.sim) {
        if (setting.rfind("point_antenna=", 0) == 0) {
            setting = "point_antenna=77";
        } else if (setting.rfind("static_antenna=", 0) == 0) {
            setting = "static_antenna=ODD-ANT-X";
        }
    }
    antenna.shows = {{"lineEdit_Point", "PT01"}, {"comboBox_antenna_type", "ODD-ANT-X"}};
    antenna.edit = [](Driver& d) { d.choose("comboBox_antenna_type", 28); };
    antenna.edited = {Change("point_antenna", "28", "the antenna chosen"),
                      Change("static_antenna", "ZORK45", "the antenna chosen")};
    r.push_back(antenna);

    // A point name filling its 32-character field: shown whole and kept as read, whole.
    RoundTripCase name = p;
    name.name = "StaticOldPointNameFillingItsField";
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    for (std::string& setting : name.sim) {
        if (setting.rfind("point_name=", 0) == 0) {
            setting = "point_name=" + name32;
        }
    }
    name.shows = {{"lineEdit_Point", QString::fromStdString(name32)},
                  {"lineEdit_antenna_height", "0.0000"}};
    r.push_back(name);

    // Late answers over typed text: the point name, then the height, typed while the point's
    // answer is out. The answer fills the rest; the typed value goes out.
    struct Typed {
        const char* name;
        const char* field;
        const char* text;
        Change change;
    };
    const Typed typed[] = {
        {"StaticOldPointNameTypedWhileItsQueryIsOut", "lineEdit_Point", "TYPED",
         Change("point_name", "TYPED", "the name typed while the point's answer was out")},
        // 2.5 as a float is 0x40200000.
        {"StaticOldPointHeightTypedWhileItsQueryIsOut", "lineEdit_antenna_height", "2.5",
         Change("point_height_bits", "1075838976",
                "the height typed while the point's answer was out")},
    };
    for (const Typed& t : typed) {
        RoundTripCase late = p;
        late.name = t.name;
        const char* field = t.field;
        const QString text = QString::fromLatin1(t.text);
        late.prepare = [field, text](Driver& d) {
            // The page listens for the point all through its visit, its editors on: the point
            // asked for, its answer held while the user types, then let come.
            d.click("checkBox_advance");
            int came = 0;
            const QMetaObject::Connection counted =
                QObject::connect(Varnok::DeviceObserver::instance(),
                                 &Varnok::DeviceObserver::staticPointInfo, [&came] { ++came; });
            d.whileAnswersHeld(
                {"Send_Static_Point"},
                [] {
                    ASSERT_EQ(Varnok::DeviceManager::instance()->queryStaticPoint(),
                              Varnok::RequestResult::Accepted);
                },
                [&d, field, text] { d.typeText(field, text); });
            EXPECT_TRUE(Driver::waitFor([&came] { return came > 0; }))
                << "the point's answer did not come";
            QObject::disconnect(counted);
            ShellHarness::deliver();
        };
        late.shows = {{field, text}, {"comboBox_survey_to", "Slant"}};
        late.expected = {t.change};
        late.edit = nullptr;
        late.edited = {};
        r.push_back(late);
    }
}

void AddInternalRecording(std::vector<RoundTripCase>& r) {
    RoundTripCase rec;
    rec.name = "InternalRecordingNew";
    rec.page = "Static";
    rec.protocol = Protocol::New;
    rec.sim = {"record_minutes=1440", "record_code=15", "elevation_mask=90", "record_auto_open=1"};
    rec.query = "Send_File_Record_Param";
    rec.polls = {"Send_File_Record_Status_Query"};
    rec.shows = {{"leDataLogSession", "1440"},
                 {"cbInterval", "60 s"},
                 {"leMask", "90"},
                 {"cbAuto", "checked"},
                 {"lblStatus", "Status: OFF"}};
    rec.edit = [](Driver& d) { d.typeText("leDataLogSession", "10"); };
    rec.edited = {Change("record_minutes", "10", "the session typed")};
    r.push_back(rec);

    // The auto-open switch never answers: shown as not known (not off), and Set asks the user
    // to choose it rather than writing a guess.
    RoundTripCase autoOpen = rec;
    autoOpen.name = "InternalRecordingNewAutoOpenUnanswered";
    autoOpen.sim.push_back("drop=Send_File_Record_Auto_Open");
    autoOpen.shows = {{"leDataLogSession", "1440"}, {"cbAuto", "partly checked"}};
    autoOpen.messages = {
        "Please enter parameters.\nAuto Open was not read from the receiver: check or clear it "
        "to set it."};
    autoOpen.editMessages = autoOpen.messages;
    autoOpen.edited.clear();
    r.push_back(autoOpen);

    // The parameter record never came: Set would send zeros for it, so it refuses, also
    // once every field the page shows is set by the user (the rest of the record, which no
    // editor shows, is still not known).
    RoundTripCase silent = rec;
    silent.name = "InternalRecordingNewParametersUnanswered";
    silent.sim = {"record_minutes=60", "record_code=9", "drop=Send_File_Record_Param",
                  "record_param_raw=" + Hex("REC-NAME", 20) + std::string(46, '0')};
    silent.shows = {{"leDataLogSession", ""}};
    silent.messages = {
        "Recording parameters were not read from the receiver: press Get and try again."};
    silent.edit = [](Driver& d) {
        d.typeText("leDataLogSession", "10");
        d.choose("cbInterval", 15);
        d.typeText("leMask", "10");
        d.click("cbAuto");
    };
    silent.edited = {};
    silent.editMessages = silent.messages;
    r.push_back(silent);

    // A mask above 90 degrees is shown as read and refused, never sent.
    RoundTripCase mask = rec;
    mask.name = "InternalRecordingNewMaskOverNinety";
    mask.sim = {"record_minutes=1440", "record_code=15", "elevation_mask=95", "record_auto_open=1"};
    mask.shows = {{"leMask", "95"}};
    mask.messages = {"Elevation Mask should be between 0 and 90 degrees."};
    mask.edit = [](Driver& d) { d.typeText("leMask", "90"); };
    mask.edited = {Change("elevation_mask", "90", "the mask typed")};
    r.push_back(mask);

    // A session the editor's range lacks is shown as read and refused, not clamped.
    RoundTripCase longer = rec;
    longer.name = "InternalRecordingNewSessionOverItsRange";
    longer.sim = {"record_minutes=2000", "record_code=9", "elevation_mask=10"};
    longer.shows = {{"leDataLogSession", "2000"}};
    longer.messages = {"Data log session should be between 10 and 1440 minutes."};
    longer.edit = [](Driver& d) { d.typeText("leDataLogSession", "1440"); };
    longer.edited = {Change("record_minutes", "1440", "the session typed")};
    r.push_back(longer);
}

void AddRtk(std::vector<RoundTripCase>& r) {
    RoundTripCase old;
    old.name = "RtkOld";
    old.page = "RTK";
    old.protocol = Protocol::Old;
    old.sim = {"firmware=8.20",   "board=2",           "output_mode=1",         "start_mode=2",
               "transmit_port=2", "transmit_format=3", "rtk_elevation_mask=15", "output_rate_hz=5"};
    old.shows = {{"comboBox_outPut", "Raw Data"},      {"comboBox_startWay", "Auto Rover"},
                 {"comboBox_sendPort", "GPRS Or UHF"}, {"comboBox_diffMode", "RTCM3"},
                 {"comboBox_output_freq", "5 Hz"},     {"lineEdit_elevMask", "15"}};
    old.edit = [](Driver& d) { d.choose("comboBox_diffMode", 1); };
    old.edited = {Change("transmit_format", "1", "the format chosen")};
    r.push_back(old);

    // A transmit port no item carries: shown by its code, marked, and goes back as read.
    RoundTripCase port = old;
    port.name = "RtkOldTransmitPortNoItemCarries";
    port.sim = {"firmware=8.20",         "board=2",         "transmit_port=7", "transmit_format=3",
                "rtk_elevation_mask=15", "output_rate_hz=1"};
    port.shows = {{"comboBox_sendPort", "Code 7"}};
    port.edit = [](Driver& d) { d.choose("comboBox_sendPort", 1); };
    port.edited = {Change("transmit_port", "1", "the port chosen")};
    r.push_back(port);

    // An output rate no code writes is not 1 Hz: shown in Hz, marked, and left out of the Set,
    // so the receiver keeps it.
    RoundTripCase rate = old;
    rate.name = "RtkOldOutputRateNoItemCarries";
    rate.sim = {"firmware=8.20",         "board=2",          "output_mode=1",
                "start_mode=2",          "transmit_port=2",  "transmit_format=3",
                "rtk_elevation_mask=15", "output_rate_hz=20"};
    rate.shows = {{"comboBox_output_freq", "20 Hz"}};
    rate.edit = [](Driver& d) { d.choose("comboBox_output_freq", 2); };
    rate.edited = {Change("output_rate_hz", "5", "the rate chosen")};
    r.push_back(rate);

    // 10 Hz has a rate code no item carries: shown in Hz, marked, and written back as 10 Hz.
    RoundTripCase ten = rate;
    ten.name = "RtkOldOutputRateTenHz";
    ten.sim.back() = "output_rate_hz=10";
    ten.shows = {{"comboBox_output_freq", "10 Hz"}};
    ten.edit = [](Driver& d) { d.choose("comboBox_output_freq", 11); };
    ten.edited = {Change("output_rate_hz", "2", "the rate chosen")};
    r.push_back(ten);

    // An output mode, receiver mode or data format no item carries: shown by its code, marked,
    // and goes back as read.
    const struct {
        const char* name;
        const char* key;
        const char* box;
        int chosen;
    } unknownCodes[] = {
        {"RtkOldOutputModeNoItemCarries", "output_mode", "comboBox_outPut", 0},
        {"RtkOldReceiverModeNoItemCarries", "start_mode", "comboBox_startWay", 0},
        {"RtkOldDataFormatNoItemCarries", "transmit_format", "comboBox_diffMode", 1},
    };
    for (const auto& u : unknownCodes) {
        RoundTripCase c = old;
        c.name = u.name;
        for (std::string& s : c.sim) {
            if (s.rfind(std::string(u.key) + "=", 0) == 0) {
                s = std::string(u.key) + "=9";
            }
        }
        c.shows = {{u.box, "Code 9"}};
        const std::string box = u.box;
        const int chosen = u.chosen;
        c.edit = [box, chosen](Driver& d) { d.choose(box.c_str(), chosen); };
        c.edited = {Change(u.key, std::to_string(u.chosen), "the item chosen")};
        r.push_back(c);
    }

    // A mask read as 255 is shown and marked, and goes back as 255, never as 0.
    RoundTripCase mask = old;
    mask.name = "RtkOldElevationMask255";
    mask.sim = {"firmware=8.20",          "board=2",         "output_mode=1",
                "start_mode=2",           "transmit_port=2", "transmit_format=3",
                "rtk_elevation_mask=255", "output_rate_hz=5"};
    mask.shows = {{"lineEdit_elevMask", "255"}};
    mask.edit = [](Driver& d) { d.typeText("lineEdit_elevMask", "15"); };
    mask.edited = {Change("rtk_elevation_mask", "15", "the mask typed")};
    r.push_back(mask);

    // With the application's language type 1 and "GPRS And Cable", Set also switches the
    // radio module off: the one write the untouched Set makes beyond what it read.
    RoundTripCase typeOne = old;
    typeOne.name = "RtkOldCurrentTypeOneGprsAndCable";
    typeOne.sim = {
        "firmware=8.20",         "board=2",          "transmit_port=3", "transmit_format=3",
        "rtk_elevation_mask=15", "output_rate_hz=1", "transmit_mode=1"};
    typeOne.shows = {{"comboBox_sendPort", "GPRS And Cable"}};
    typeOne.expected = {Change("transmit_mode", "0",
                               "language type 1 with GPRS And Cable sends the radio module off")};
    typeOne.open = [](Driver& d) -> Varnok::Widget* {
        {
            JSettings s(ConfigPaths::filePath("config"), "global", JSettings::kOpenFile);
            s.beginGroup("Language");
            s.setIntValue("CurrentType", 1);
            s.endGroup();
        }
        QString name, suffix;
        AppConfig::instance().load(name, suffix);
        EXPECT_EQ(AppConfig::instance().currentType(), 1);
        d.frame()->onCommand(QStringLiteral("RTK"));
        return d.frame()->currentPage();
    };
    r.push_back(typeOne);

    // Every answer read: the set-up goes back as it came.
    RoundTripCase rtk;
    rtk.name = "RtkNew";
    rtk.page = "RTK";
    rtk.protocol = Protocol::New;
    // The coordinates an Auto Rover does not show go back as read.
    rtk.sim = {"io1_diff=6",
               "io5_diff=6",
               "io6_diff=0",
               "diff_type=6",
               "com_baud=3",
               "base_mode=1",
               "base_latitude_rad=0.973",
               "base_longitude_rad=0.6566",
               "base_height=151.25",
               "elevation_mask=15",
               "pdop_mask=4"};
    rtk.query = "Send_Com_Baudrate";
    rtk.shows = {{"cbMode", "Auto Rover"},    {"leElevMask", "15"},   {"lePdopMask", "4"},
                 {"cbSerialPort", "checked"}, {"cbRadio", "checked"}, {"cbNetwork", "unchecked"}};
    rtk.edit = [](Driver& d) { d.typeText("lePdopMask", "5"); };
    rtk.edited = {Change("pdop_mask", "5", "the PDOP mask typed")};
    r.push_back(rtk);

    // Another start mode: the base record goes out with it, and a refused one is not kept as
    // the record read.
    RoundTripCase mode = rtk;
    mode.name = "RtkNewStartModeChosen";
    mode.links = {roundtrip::Link::Tcp};
    mode.edit = [](Driver& d) { d.choose("cbMode", 2); };
    mode.edited = {Change("base_mode", "2", "the start mode chosen")};
    r.push_back(mode);

    // A start mode no item carries: shown as read and an untouched Set writes it back; an
    // item picked writes its own.
    RoundTripCase oddMode = rtk;
    oddMode.name = "RtkNewStartModeNoItemCarries";
    oddMode.sim = {"io1_diff=6",
                   "io5_diff=6",
                   "io6_diff=0",
                   "diff_type=6",
                   "com_baud=3",
                   "base_mode=9",
                   "base_latitude_rad=0.973",
                   "base_longitude_rad=0.6566",
                   "base_height=151.25",
                   "elevation_mask=15",
                   "pdop_mask=4"};
    oddMode.shows = {{"cbMode", "Code 9"}, {"lePdopMask", "4"}};
    oddMode.edit = [](Driver& d) { d.choose("cbMode", 2); };
    oddMode.edited = {Change("base_mode", "2", "the start mode chosen")};
    r.push_back(oddMode);

    // No IO list answers: no output is switched, and a new port rate still warns over a
    // serial link.
    RoundTripCase lists = rtk;
    lists.name = "RtkNewListsUnanswered";
    lists.sim = {"io1_diff=6",
                 "diff_type=6",
                 "com_baud=3",
                 "base_mode=1",
                 "elevation_mask=15",
                 "pdop_mask=4",
                 "drop=Send_Gnss_Data_Configlist_Query"};
    lists.shows = {{"cbSerialPort", "partly checked"}, {"lePdopMask", "4"}};
    lists.edit = [](Driver& d) { d.choose("cbBaud", 5); };
    lists.edited = {Change("com_baud", "5", "the baud rate chosen")};
    lists.editMessagesOverSerial = {kBaudChanged};
    r.push_back(lists);

    // An Auto Rover whose port baud never answers: the baud is neither shown nor read, and no
    // rate goes out over the port's 57600.
    RoundTripCase baud = rtk;
    baud.name = "RtkNewAutoRoverBaudUnanswered";
    baud.sim = {"io1_diff=6",
                "io5_diff=6",
                "io6_diff=0",
                "diff_type=6",
                "com_baud=8",
                "base_mode=1",
                "base_latitude_rad=0.973",
                "base_longitude_rad=0.6566",
                "base_height=151.25",
                "elevation_mask=15",
                "pdop_mask=4",
                "drop=Send_Com_Baudrate"};
    baud.shows = {{"cbMode", "Auto Rover"}, {"lePdopMask", "4"}};
    r.push_back(baud);
}

// The old receiver's base list: 33.8568 S 151.2153 E -12.34567 m, then 55.123456789 N
// 37.987654321 W 150.5 m, as three little-endian doubles each.
const std::string kOldBaseList =
    "3D9B559FABED40C0865AD3BCE3E66240A96A82A8FBB028C0"
    "B29C9B6ECD8F4B405B39F0746BFE42C00000000000D06240";

// The new receiver's base list: 31.5 N 120.25 W 12.5 m, then 33.75 S 151.125 E -5 m, each as
// two doubles in radians and the height as a float, high byte first as the item carries them.
const std::string kNewBaseList =
    "3FE197C987C952C4C000CA41DB7E9CB441480000"
    "BFE2D97C7F3321D2400519DD25260A21C0A00000";

void AddBasePosition(std::vector<RoundTripCase>& r) {
    RoundTripCase old;
    old.name = "BasePositionOldDistance";
    old.page = "BasePosition";
    old.protocol = Protocol::Old;
    old.deviceType = 2;
    // Five decimals (the editor shows six digits) and an auto-base distance the page never
    // reads: the untouched Set writes the distance back exactly as read and leaves the
    // auto-base distance alone; a typed distance goes out as both.
    old.sim = {"firmware=8.20", "base_list_radius=12.34567", "auto_base_distance=300"};
    old.query = "Query_BasePosition_Difference";
    old.shows = {{"leDist", "12.3457"}};
    old.edit = [](Driver& d) { d.typeText("leDist", "20.12345"); };
    old.edited = {Change("base_list_radius", "20.12345", "the distance typed"),
                  Change("auto_base_distance", "20", "its whole metres")};
    r.push_back(old);

    // The editor stays off while the page's query is out: a distance typed once it timed out
    // survives the answer that comes late, and the untouched press writes the typed distance,
    // not the receiver's.
    RoundTripCase late = old;
    late.name = "BasePositionOldDistanceTypedAfterItsQueryTimedOut";
    late.held = {"Query_BasePosition_Difference"};
    late.whileHeld = [](Driver& d) {
        d.endQueryNow();
        QWidget* distance = d.widget("leDist");
        ASSERT_TRUE(Driver::waitFor([distance] { return distance->isEnabled(); }))
            << "the distance editor stayed off after the query timed out";
        d.typeText("leDist", "20.5");
    };
    late.shows = {{"leDist", "20.5"}};
    late.expected = {
        Change("base_list_radius", "20.5", "the distance typed while its answer was out"),
        Change("auto_base_distance", "20", "its whole metres")};
    late.edit = nullptr;
    late.edited = {};
    r.push_back(late);

    // No distance answer: the default shown is marked and never written untouched.
    RoundTripCase silent = old;
    silent.name = "BasePositionOldDistanceUnanswered";
    silent.sim = {"firmware=8.20", "base_list_radius=12.5", "drop=Query_BasePosition_Difference"};
    silent.shows = {{"leDist", "10"}};
    silent.expected = {};
    silent.messages = {"Distance was not read from the receiver: enter it to set it."};
    r.push_back(silent);

    RoundTripCase fresh;
    fresh.name = "BasePositionNewDistance";
    fresh.page = "BasePosition";
    fresh.protocol = Protocol::New;
    fresh.sim = {"base_list_radius=12.34567", "base_list_limit=10"};
    fresh.query = "Send_Gnss_Base_Position_list";
    fresh.shows = {{"leDist", "12.3457"}};
    fresh.edit = [](Driver& d) { d.typeText("leDist", "20"); };
    fresh.edited = {Change("base_list_radius", "20", "the distance typed")};
    r.push_back(fresh);

    // The list never came: neither the untouched default nor a typed distance goes out (the
    // list record carries both), and each refusal says why.
    RoundTripCase noList = fresh;
    noList.name = "BasePositionNewListUnanswered";
    noList.sim = {"base_list_radius=12.5", "drop=Send_Gnss_Base_Position_list"};
    noList.shows = {{"leDist", "10"}};
    noList.messages = {"Distance was not read from the receiver: enter it to set it."};
    noList.edited = {};
    noList.editMessages = {
        "The distance is kept in the receiver's base position record, which has not been read "
        "yet: press Get to read it. Nothing was sent."};
    r.push_back(noList);

    // The list page only reads.
    for (Protocol p : {Protocol::Old, Protocol::New}) {
        RoundTripCase list;
        list.name = p == Protocol::Old ? "BasePositionListOld" : "BasePositionListNew";
        list.page = "BasePositionList";
        list.protocol = p;
        list.deviceType = 2;
        // Two entries with signed angles and five decimals of height; each must show in its
        // own column after the read, the press and a second read.
        list.sim = {"firmware=8.20", "base_list_limit=10",
                    p == Protocol::Old ? "old_base_list=" + kOldBaseList
                                       : "base_list_entries=" + kNewBaseList};
        if (p == Protocol::Old) {
            list.shows = {{"tableWidget@0,0", "-33:51:24.48000"},
                          {"tableWidget@0,1", "151:12:55.08000"},
                          {"tableWidget@0,2", "-12.34567"},
                          {"tableWidget@1,0", "55:07:24.44444"},
                          {"tableWidget@1,1", "-37:59:15.55556"}};
        } else {
            list.shows = {
                {"tableWidget@0,0", "31:30:00.00000"},  {"tableWidget@0,1", "-120:15:00.00000"},
                {"tableWidget@0,2", "12.50000"},        {"tableWidget@1,0", "-33:45:00.00000"},
                {"tableWidget@1,1", "151:07:30.00000"}, {"tableWidget@1,2", "-5.00000"}};
        }
        list.query =
            p == Protocol::Old ? "Query_BasePosition_List" : "Send_Gnss_Base_Position_list";
        list.press = "Get";
        r.push_back(list);
    }

    // The new list's Clear: the list goes out empty and is read again. (Delete is the page
    // tests': a second press here finds no row selected once the list was read again.)
    RoundTripCase clear;
    clear.name = "BasePositionListNewClear";
    clear.page = "BasePositionList";
    clear.protocol = Protocol::New;
    clear.sim = {"base_list_limit=10", "base_list_entries=" + kNewBaseList};
    clear.query = "Send_Gnss_Base_Position_list";
    clear.press = "Clear";
    clear.expected = {Change("base_list_entries", "", "the list cleared")};
    r.push_back(clear);
}

void AddOutput(std::vector<RoundTripCase>& r) {
    // Old protocol: port, output, the kept flag and the rates read go back (the reboot
    // question answered as the receiver has it), and the board's logs get the same rates.
    RoundTripCase old;
    old.name = "NmeaOutputOld";
    old.page = "0183OutPut";
    old.protocol = Protocol::Old;
    old.sim = {"firmware=8.20",
               "board=2",
               "nmea_port=250",
               "nmea_output=2",
               "nmea_keep=1",
               "nmea_rates=4,3,0,0,0,6,0,0,0,0,0",
               "board_logs=GPGGA:2.00,GPGLL:10.00,GPGSV:1.00"};
    old.query = "Query_NMEA_Output_Configs";
    old.press = "Accept";
    old.answers = {QMessageBox::Yes};
    old.messages = {"Output selected data after reboot?"};
    old.shows = {{"comboBox_baudrate", "57600 b/s"}, {"cbMethods", "BlueTooth"}};
    old.edit = [](Driver& d) { d.choose("comboBox_baudrate", 115200); };
    old.edited = {Change("nmea_port", "253", "the baud rate chosen")};
    old.editAnswers = {QMessageBox::Yes};
    old.editMessages = {"Output selected data after reboot?"};
    old.editMessagesOverSerial = {"Output selected data after reboot?", kBaudChanged};
    r.push_back(old);

    // Board type 3 lists nine sentences: the last two rates the receiver reports (12 and 4)
    // belong to no entry of its list and go back as read.
    RoundTripCase nine = old;
    nine.name = "NmeaOutputOldBoardListingNineSentences";
    nine.sim = {"firmware=8.20", "board=3",     "nmea_port=250",
                "nmea_output=2", "nmea_keep=1", "nmea_rates=4,3,0,0,0,6,0,0,0,12,4"};
    r.push_back(nine);

    // Firmware before x.20 has no configuration query: no port rate is shown, as none is read,
    // so the untouched Accept writes none and says so; a chosen one goes out. No sentence is
    // shown off, so none is switched off unasked.
    RoundTripCase noQuery;
    noQuery.name = "NmeaOutputOldWithoutTheConfigQuery";
    noQuery.page = "0183OutPut";
    noQuery.protocol = Protocol::Old;
    noQuery.sim = {"firmware=8.14", "board=2", "nmea_port=250", "nmea_output=2",
                   "nmea_rates=3,0,0,0,0,0,0,0,0,0,0"};
    noQuery.press = "Accept";
    noQuery.shows = {{"comboBox_baudrate", ""}, {"checkBox", "partly checked"}};
    noQuery.messages = {"Baudrate was not read from the receiver: choose one to write it."};
    noQuery.edit = [](Driver& d) { d.choose("comboBox_baudrate", 115200); };
    noQuery.edited = {Change("nmea_port", "253", "the baud rate chosen")};
    noQuery.editMessagesOverSerial = {kBaudChanged};
    r.push_back(noQuery);

    // A port byte no baud carries is not 9600: shown as none, and Accept leaves the port.
    RoundTripCase oldPort = old;
    oldPort.name = "NmeaOutputOldPortByteNoBaudCarries";
    oldPort.sim = {"firmware=8.20",        "board=2",     "nmea_port=100",
                   "nmea_output=2",        "nmea_keep=1", "nmea_rates=3,0,0,0,0,0,0,0,0,0,0",
                   "board_logs=GPGGA:1.00"};
    oldPort.shows = {{"comboBox_baudrate", ""}, {"cbMethods", "BlueTooth"}};
    r.push_back(oldPort);

    // An output code no item carries is not "Both": shown as "Code 7", an untouched Accept
    // writes it back as read, and an item picked writes its own.
    RoundTripCase method = old;
    method.name = "NmeaOutputOldMethodNoItemCarries";
    method.sim = {"firmware=8.20",        "board=2",     "nmea_port=250",
                  "nmea_output=7",        "nmea_keep=1", "nmea_rates=3,0,0,0,0,0,0,0,0,0,0",
                  "board_logs=GPGGA:1.00"};
    method.shows = {{"comboBox_baudrate", "57600 b/s"}, {"cbMethods", "Code 7"}};
    method.edit = [](Driver& d) { d.choose("cbMethods", 1); };
    method.edited = {Change("nmea_output", "1", "the output method chosen")};
    method.editMessagesOverSerial = {};
    r.push_back(method);

    // GPGGA's 7 and GPGLL's 9 are codes no item carries (the configuration list reads them as
    // 3), and the board's log has no interval for them: the old command would hand them to the
    // board as 1 s. An untouched Accept is refused naming both, so the record and the board's
    // own logs stay; a rate chosen for each goes out to both.
    RoundTripCase odd = old;
    odd.name = "NmeaOutputOldRateCodesNoItemCarries";
    odd.sim = {"firmware=8.20",
               "board=2",
               "nmea_port=250",
               "nmea_output=2",
               "nmea_keep=1",
               "nmea_rates=7,3,0,0,0,9,0,0,0,0,0",
               "board_logs=GPGGA:0.50,GPGLL:5.00,GPGSV:1.00"};
    // The refusal comes before the reboot question, each row named with what to do.
    const QString oddRefusal =
        "GPGGALONG: the receiver reports rate code 7, which no item carries, and the board may "
        "log at another rate: choose a rate for it. Nothing was sent.\nGPGLL: the receiver reports "
        "rate code 9, which no item carries, and the board may log at another rate: choose a rate "
        "for it. Nothing was sent.";
    odd.messages = {oddRefusal};
    odd.edit = [](Driver& d) {
        auto* layout = d.page()->findChild<QFormLayout*>(QStringLiteral("formLayout"));
        ASSERT_NE(layout, nullptr);
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem* label = layout->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = layout->itemAt(row, QFormLayout::FieldRole);
            auto* box = label ? qobject_cast<QCheckBox*>(label->widget()) : nullptr;
            auto* rate = field ? qobject_cast<QComboBox*>(field->widget()) : nullptr;
            if (box && rate && (box->text().startsWith("GPGGA") || box->text() == "GPGLL")) {
                const int i = rate->findData(4);  // "2 s"
                rate->setCurrentIndex(i);
                emit rate->activated(i);
            }
        }
    };
    odd.edited = {Change("nmea_rates", "4,3,0,0,0,4,0,0,0,0,0", "a rate chosen for each"),
                  Change("board_logs", "GPGGA:2.00,GPGLL:2.00,GPGSV:1.00",
                         "the board logs the rates chosen")};
    odd.editMessagesOverSerial = {};
    r.push_back(odd);

    // New protocol: Accept writes the rates read from IO 0 to the Bluetooth and serial ports
    // (IO 4 and 1), which the query cannot read back; the port's rate goes back as read.
    RoundTripCase fresh;
    fresh.name = "NmeaOutputNew";
    fresh.page = "0183OutPut";
    fresh.protocol = Protocol::New;
    fresh.sim = {"data_rates=12:9,27:6", "com_baud=8"};
    fresh.query = "Send_Com_Baudrate";
    fresh.press = "Accept";
    fresh.shows = {{"comboBox_baudrate", "57600 b/s"}, {"checkBox", "checked"}};
    // Every sentence row goes out, the ones IO 0 does not send as off (code 1).
    const std::string off = "28:1,29:1,30:1,32:1,33:1,37:1,38:1,39:1,40:1,41:1,42:1,43:1";
    const std::string written = "12:9,13:1,25:1,26:1,27:6," + off;
    fresh.expected = {Change("io1_rates", written, "Accept writes IO 1 from IO 0's list"),
                      Change("io4_rates", written, "Accept writes IO 4 from IO 0's list")};
    fresh.edit = [](Driver& d) { d.choose("comboBox_baudrate", 115200); };
    fresh.edited = {Change("com_baud", "9", "the baud rate chosen")};
    fresh.editMessagesOverSerial = {kBaudChanged};
    r.push_back(fresh);

    // A port code no item carries: shown as none, and Accept leaves the port alone.
    RoundTripCase port = fresh;
    port.name = "NmeaOutputNewPortCodeNoItemCarries";
    port.sim = {"data_rates=12:9", "com_baud=7"};
    const std::string portWritten = "12:9,13:1,25:1,26:1,27:1," + off;
    port.expected = {Change("io1_rates", portWritten, "Accept writes IO 1 from IO 0's list"),
                     Change("io4_rates", portWritten, "Accept writes IO 4 from IO 0's list")};
    port.shows = {{"comboBox_baudrate", ""}};
    port.edit = [](Driver& d) { d.choose("comboBox_baudrate", 19200); };
    port.edited = {Change("com_baud", "5", "the baud rate chosen")};
    r.push_back(port);

    // A list code without a name is shown by its code and goes back unchanged, not as off.
    RoundTripCase code = fresh;
    code.name = "NmeaOutputNewListCodeWithoutAName";
    code.sim = {"data_rates=12:3", "com_baud=8"};
    const std::string codeWritten = "12:3,13:1,25:1,26:1,27:1," + off;
    code.expected = {Change("io1_rates", codeWritten, "Accept writes IO 1 from IO 0's list"),
                     Change("io4_rates", codeWritten, "Accept writes IO 4 from IO 0's list")};
    r.push_back(code);

    // The port's answer never came: the handheld's own rate is not written for it.
    RoundTripCase silent = port;
    silent.name = "NmeaOutputNewPortUnanswered";
    silent.sim = {"data_rates=12:9", "com_baud=6", "drop=Send_Com_Baudrate"};
    silent.query = "Send_Gnss_Data_Configlist_Query";
    // Nor is a rate chosen confirmed, by a receiver that confirms the rates' sets; the page has
    // no Get, so it names its own way to read again.
    const QString unconfirmed =
        "The receiver did not confirm the NMEA output settings (baud rate): press Back and open "
        "this page again to see what it has.";
    silent.editMessages = {unconfirmed};
    // Over the serial link the port may have moved: the warning stays, worded so.
    silent.editMessagesOverSerial = {unconfirmed,
                                     "Serial port's baud rate may have been changed, reconnect "
                                     "if you want to continue using it."};
    r.push_back(silent);

    // The sentence list never answers: the rows and the output box are not known, and the page
    // says so. The untouched Accept writes only the port's rate as read; a sentence ticked and
    // given a rate goes out alone, and the ports keep every sentence not read.
    RoundTripCase unread = fresh;
    unread.name = "NmeaOutputNewListUnanswered";
    unread.sim = {"data_rates=12:9,27:6", "io1_rates=12:9,13:11,27:6", "io4_rates=12:9,27:6",
                  "com_baud=8", "drop=Send_Gnss_Data_Configlist_Query"};
    unread.query = "Send_Gnss_Data_Configlist_Query";
    unread.shows = {
        {"comboBox_baudrate", "57600 b/s"},
        {"checkBox", "partly checked"},
        {"labelListNote",
         "The NMEA list was not read from the receiver: a sentence shown partly checked keeps "
         "what the receiver has. Tick Output Data Format, then a sentence and its rate, to set "
         "it; or press Back and open this page again to read the list."}};
    unread.expected = {};
    unread.edit = [](Driver& d) {
        d.click("checkBox");
        auto* layout = d.page()->findChild<QFormLayout*>(QStringLiteral("formLayout"));
        ASSERT_NE(layout, nullptr);
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem* label = layout->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = layout->itemAt(row, QFormLayout::FieldRole);
            auto* box = label ? qobject_cast<QCheckBox*>(label->widget()) : nullptr;
            auto* rate = field ? qobject_cast<QComboBox*>(field->widget()) : nullptr;
            if (box && rate && box->text() == "GPRMC") {
                box->click();
                const int i = rate->findData(2);  // "5 Hz"
                rate->setCurrentIndex(i);
                emit rate->activated(i);
            }
        }
    };
    unread.edited = {Change("io1_rates", "12:9,13:11,27:7", "GPRMC ticked at 5 Hz, alone"),
                     Change("io4_rates", "12:9,27:7", "GPRMC ticked at 5 Hz, alone")};
    unread.editMessagesOverSerial = {};
    r.push_back(unread);
}

void AddSatelliteChannels(std::vector<RoundTripCase>& r) {
    RoundTripCase sat;
    sat.name = "SatelliteChannelsOld";
    sat.page = "SatelliteChannelControl";
    sat.protocol = Protocol::Old;
    sat.sim = {"firmware=8.21", "board=2", "sat_channels=160"};
    sat.shows = {{"L2CBox", "checked"}, {"L5Box", "unchecked"}, {"L3Box", "checked"}};
    sat.edit = [](Driver& d) { d.click("L5Box"); };
    sat.edited = {Change("sat_channels", "224", "L5 ticked")};
    r.push_back(sat);
}

// An interval code no item carries (0): shown by its code, written back as read by the
// untouched Set; an interval chosen goes out.
void AddInternalRecordingKeptCodes(std::vector<RoundTripCase>& r) {
    RoundTripCase rec;
    rec.name = "InternalRecordingNewIntervalCodeNoItemCarries";
    rec.page = "Static";
    rec.protocol = Protocol::New;
    rec.sim = {"record_minutes=60", "record_code=0", "elevation_mask=10", "record_auto_open=0"};
    rec.query = "Send_File_Record_Param";
    rec.polls = {"Send_File_Record_Status_Query"};
    rec.shows = {{"leDataLogSession", "60"}, {"cbInterval", "Code 0"}, {"leMask", "10"}};
    rec.edit = [](Driver& d) { d.choose("cbInterval", 9); };
    rec.edited = {Change("record_code", "9", "the interval chosen")};
    r.push_back(rec);
}

const std::vector<RoundTripCase>& SurveyCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;
        AddStatic(r);
        AddStaticPoint(r);
        AddInternalRecording(r);
        AddInternalRecordingKeptCodes(r);
        AddRtk(r);
        AddBasePosition(r);
        AddOutput(r);
        AddSatelliteChannels(r);
        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_ROWS(Survey, SurveyCases);

}  // namespace varnok_test
