// Round-trip rows of what a new-protocol Set's outcome says, built from the plain rows: a
// receiver that never answers sets, one setting refused, the serial port's rate and output
// refused or unconfirmed, the modem's dial after refused settings, and the NMEA output page's
// Stop.
#include <QMessageBox>

#include <set>
#include <string>

#include "SimReceiver/SimProcess.h"

#include "roundtrip.h"
#include "roundtrip_set_outcome.h"

namespace varnok_test {
namespace {

using roundtrip::Change;
using roundtrip::Driver;
using roundtrip::Link;
using roundtrip::RoundTripCase;

const QString kBaudChanged =
    "Serial port's baud rate has been changed, reconnect if you want to continue using it.";
const QString kBaudMayHaveChanged =
    "Serial port's baud rate may have been changed, reconnect if you want to continue using it.";
const QString kOutputStopped =
    "Serial port's output has been stopped, reconnect if you want to continue using it.";
const QString kOutputMayBeStopped =
    "Serial port's output may have been stopped, reconnect if you want to continue using it.";

RoundTripCase from(const std::string& base, const std::string& name) {
    RoundTripCase c = roundtrip::plainRow(base);
    c.name = base + name;
    return c;
}

// Once the page has read the receiver, the answers to these requests are held back: a set of
// them is acted on but its status does not come.
roundtrip::Hook holdAfterRead(const char* request) {
    return [request](Driver& d) {
        std::string error;
        EXPECT_TRUE(d.sim().configure(std::string("hold=") + request, &error)) << error;
    };
}

// A receiver that acts on every set and answers none: each page says only what it says to a
// receiver that answers (no "did not confirm"), one row per page.
void addQuiet(std::vector<RoundTripCase>& r) {
    std::set<std::string> pages;
    for (const RoundTripCase* c : roundtrip::newProtocolSetRows()) {
        if (!pages.insert(c->page).second) {
            continue;
        }
        RoundTripCase q = *c;
        q.name = c->name + "NoSetStatuses";
        q.sim.push_back("set_statuses=0");
        r.push_back(q);
    }
}

const std::vector<RoundTripCase>& SetOutcomeCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;
        addQuiet(r);

        // One setting refused: named alone, with the page's Get; the rest taken.
        RoundTripCase one = from("RtkNew", "OneSettingRefused");
        one.sim.push_back("refuse=Send_Gnss_ElevMask");
        one.messages = {
            "The receiver refused the RTK settings (elevation mask): press Get to see "
            "what it has."};
        one.edit = nullptr;
        one.edited.clear();
        r.push_back(one);

        // The port's new rate refused alone: no warning on a serial link.
        RoundTripCase baudRefused = from("RtkNew", "BaudRefused");
        baudRefused.sim.push_back("refuse=Send_Com_Baudrate");
        baudRefused.edit = [](Driver& d) { d.choose("cbBaud", 5); };
        baudRefused.edited.clear();
        // The rate read goes back with every Set, and is refused too.
        baudRefused.messages = {
            "The receiver refused the RTK settings (baud rate): press Get to see what it has."};
        baudRefused.editMessages = baudRefused.messages;
        r.push_back(baudRefused);

        // The port's output stop refused alone: no warning on a serial link.
        RoundTripCase stopRefused = from("RtkNew", "SerialOutputStopRefused");
        stopRefused.sim.push_back("refuse=Send_Gnss_Data_Unlogall");
        stopRefused.edit = [](Driver& d) { d.click("cbSerialPort"); };
        stopRefused.edited.clear();
        // The network output, off as read, is stopped again with every Set, and refused too.
        stopRefused.messages = {
            "The receiver refused the RTK settings (network output): press Get to see what it "
            "has."};
        stopRefused.editMessages = {
            "The receiver refused the RTK settings (serial port output, network output): press "
            "Get to see what it has."};
        r.push_back(stopRefused);

        // The port's new rate unconfirmed (its status held back once the page has read it): on
        // a serial link the warning stays, worded "may have".
        RoundTripCase baudHeld = from("RtkNew", "BaudUnconfirmed");
        baudHeld.prepare = holdAfterRead("Send_Com_Baudrate");
        baudHeld.messages = {
            "The receiver did not confirm the RTK settings (baud rate): press Get "
            "to see what it has."};
        baudHeld.edit = [](Driver& d) { d.choose("cbBaud", 5); };
        baudHeld.edited = {Change("com_baud", "5", "the baud rate chosen, not refused")};
        baudHeld.editMessages = baudHeld.messages;
        baudHeld.editMessagesOverSerial = {baudHeld.messages.front(), kBaudMayHaveChanged};
        r.push_back(baudHeld);

        // The port's output stop unconfirmed: the warning stays, worded "may have".
        RoundTripCase stopHeld = from("RtkNew", "SerialOutputStopUnconfirmed");
        stopHeld.prepare = holdAfterRead("Send_Gnss_Data_Unlogall");
        stopHeld.messages = {
            "The receiver did not confirm the RTK settings (network output): "
            "press Get to see what it has."};
        stopHeld.edit = [](Driver& d) { d.click("cbSerialPort"); };
        stopHeld.edited = {Change("io1_diff", "0", "the serial port output unticked")};
        stopHeld.editMessages = {
            "The receiver did not confirm the RTK settings (serial port "
            "output, network output): press Get to see what it has."};
        stopHeld.editMessagesOverSerial = {stopHeld.editMessages.front(), kOutputMayBeStopped};
        r.push_back(stopHeld);

        // The first Set of a connection, the receiver silent from it on: over a serial link the
        // connection's own set (Com Direct) was answered, so the silence is told; over TCP no
        // set was answered before, so nothing is said.
        for (Link link : {Link::Pty, Link::Tcp}) {
            RoundTripCase first =
                from("InternalRecordingNew",
                     link == Link::Pty ? "FirstSetSilentOverSerial" : "FirstSetSilentOverTcp");
            first.links = {link};
            // The direction set is answered late, past the session's pause after it.
            first.sim.push_back("direction_status=1");
            first.sim.push_back("late=Send_QxMdl:1500");
            first.prepare = [](Driver& d) {
                std::string error;
                EXPECT_TRUE(d.sim().configure("silent_from=Send_File_Record_Auto_Open", &error))
                    << error;
            };
            first.expected.clear();
            // The receiver stays silent: no second read, no edit.
            first.shows.clear();
            first.edit = nullptr;
            first.edited.clear();
            first.messages.clear();
            if (link == Link::Pty) {
                first.messages = {
                    "The receiver did not confirm the recording settings (auto "
                    "open, recording parameters, elevation mask): press Get to see "
                    "what it has."};
            }
            r.push_back(first);
        }

        // A status lost (the elevation mask's of a first Set), then two Sets answered in full,
        // each pressed as soon as the page is back: the lost status costs no later Set its
        // outcome (a given-up set must not take the next Set's status of its id).
        RoundTripCase lost = from("RtkNew", "AfterALostStatus");
        lost.prepare = [](Driver& d) {
            std::string error;
            EXPECT_TRUE(d.sim().configure("drop=Send_Gnss_ElevMask", &error)) << error;
            EXPECT_TRUE(d.pressKey("Set")) << "the Set whose status is lost did not come back";
            EXPECT_TRUE(d.sim().configure("drop=", &error)) << error;
        };
        r.push_back(lost);

        // A typed Manual Base position refused, then Auto Base chosen and Set: the base record
        // carries the coordinates the receiver reported, not the refused ones.
        RoundTripCase base = from("RtkNew", "ManualBaseRefusedThenAutoBase");
        base.prepare = [](Driver& d) {
            std::string error;
            d.choose("cbMode", 3);
            d.typeText("leBD", "10");
            EXPECT_TRUE(d.sim().configure("refuse=Send_Gnss_Base_Position", &error)) << error;
            EXPECT_TRUE(d.pressKey("Set")) << "the refused Manual Base Set did not come back";
            EXPECT_TRUE(d.sim().configure("refuse=", &error)) << error;
            d.choose("cbMode", 2);
        };
        base.shows.clear();
        base.expected = {Change("base_mode", "2", "Auto Base chosen")};
        r.push_back(base);

        // The modem's settings refused with "Dial on now ?" answered Yes: no dial goes out (a
        // dial would move the dial status).
        RoundTripCase modem = from("ModemNew", "SettingsRefusedDialYes");
        modem.sim.push_back(
            "refuse=Send_Modem_Work_Mode,Send_Modem_Auto_Power_On,Send_Modem_Auto_Dial,"
            "Send_Modem_Band_Mode,Send_Modem_Dial_Param,Send_Modem_CSD_Param");
        modem.answers = {QMessageBox::Yes};
        modem.expected.clear();
        modem.messages = {"Dial on now ?",
                          roundtrip::messagePattern(QStringLiteral(
                              "The receiver refused the modem settings \\([a-z ,]+\\): "
                              "nothing was changed\\."))};
        modem.edit = nullptr;
        modem.edited.clear();
        modem.editAnswers.clear();
        modem.editMessages.clear();
        r.push_back(modem);

        // The NMEA output page's Stop, refused: the page has no Get, so it says nothing to
        // press but Back.
        RoundTripCase stop = from("NmeaOutputNew", "StopRefused");
        stop.press = "Stop";
        stop.sim.push_back("refuse=all");
        stop.expected.clear();
        stop.messages = {roundtrip::messagePattern(
            QStringLiteral("The receiver refused the NMEA output settings \\([A-Za-z ,]+\\): "
                           "nothing was changed\\."))};
        stop.edit = nullptr;
        stop.edited.clear();
        stop.editMessagesOverSerial.clear();
        r.push_back(stop);

        // The Stop unconfirmed by a receiver known to answer sets.
        RoundTripCase stopSilent = from("NmeaOutputNew", "StopNotConfirmed");
        stopSilent.press = "Stop";
        stopSilent.silentSet = true;
        const std::string allOff =
            "12:1,13:1,25:1,26:1,27:1,28:1,29:1,30:1,32:1,33:1,37:1,38:1,39:1,40:1,41:1,42:1,43:1";
        stopSilent.expected = {Change("io1_rates", allOff, "Stop writes every sentence off"),
                               Change("io4_rates", allOff, "Stop writes every sentence off")};
        stopSilent.answeredMessages = {};
        stopSilent.messages = {roundtrip::messagePattern(QStringLiteral(
            "The receiver did not confirm the NMEA output settings \\([A-Za-z ,]+\\): "
            "press Back and open this page again to see what it has\\."))};
        stopSilent.edit = nullptr;
        stopSilent.edited.clear();
        stopSilent.editMessagesOverSerial.clear();
        r.push_back(stopSilent);
        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_DERIVED_ROWS(SetOutcome, SetOutcomeCases);

}  // namespace varnok_test
