// The round-trip rows of the new protocol's Sets that the receiver refuses: each page's plain
// row again, with a receiver that answers every set with status 0 and keeps nothing. The
// untouched Set must say, once, that the receiver refused it (a page that ignores the status
// shows nothing and fails), and the receiver must end as it began.
#include "roundtrip.h"

namespace varnok_test {
namespace {

using roundtrip::Driver;
using roundtrip::Hook;
using roundtrip::RoundTripCase;

RoundTripCase refused(const std::string& base, std::vector<QString> told) {
    RoundTripCase c = roundtrip::plainRow(base);
    c.name = base + "SetRefused";
    c.sim.push_back("refuse=all");
    c.expected.clear();
    c.messages = std::move(told);
    // Nothing an edit sends is kept either: the untouched press says it all.
    c.edit = nullptr;
    c.edited.clear();
    c.editMessages.clear();
    c.editMessagesOverSerial.clear();
    return c;
}

// A new port rate refused with the rest: over a serial link the page must not say the port's
// rate changed.
RoundTripCase baudRefused(RoundTripCase c, Hook chooseBaud) {
    c.edit = std::move(chooseBaud);
    c.editMessages = c.messages;
    return c;
}

const std::vector<RoundTripCase>& RefusedCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;
        r.push_back(baudRefused(
            refused("RtkNew", {"The receiver refused the RTK settings (serial port output, radio "
                               "output, network output, baud rate, base position, elevation "
                               "mask, PDOP mask): nothing was changed."}),
            [](Driver& d) { d.choose("cbBaud", 5); }));
        r.push_back(refused("InternalRecordingNew",
                            {"The receiver refused the recording settings (auto open, recording "
                             "parameters, elevation mask): nothing was changed."}));
        r.push_back(baudRefused(
            refused("NmeaOutputNew", {"The receiver refused the NMEA output settings (Bluetooth "
                                      "output, cable output, baud rate): nothing was changed."}),
            [](Driver& d) { d.choose("comboBox_baudrate", 115200); }));
        r.push_back(refused("NewRadioFreeFrequency",
                            {"The receiver refused the radio settings (data link mode, auto power "
                             "on, protocol, spacing, power, frequency, OTA baud, sensitivity, "
                             "FEC): nothing was changed."}));
        r.push_back(refused("WifiNew", {"The receiver refused the Wi-Fi settings (auto power on, "
                                        "access point, internet access, auto share): nothing "
                                        "was changed."}));
        // The question comes first, where the modem tab asks it.
        r.push_back(refused("ModemNew",
                            {"Dial on now ?",
                             "The receiver refused the modem settings (communication mode, auto "
                             "power on, auto dial, network mode, dial settings): nothing was "
                             "changed."}));
        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_DERIVED_ROWS(Refused, RefusedCases);

}  // namespace varnok_test
