// The round-trip rows of the new protocol's Sets that a receiver stops answering: each page's
// plain row again, its untouched Set made once answered (the receiver is then known to answer
// sets) and once with the receiver silent from the Set's first command on. The silent Set must
// say, once, that the receiver did not confirm it (a page that ignores the missing statuses
// shows nothing and fails), claim nothing done and give the editors back.
#include <algorithm>

#include "roundtrip.h"

namespace varnok_test {
namespace {

using roundtrip::RoundTripCase;

QString notConfirmed(const char* what) {
    return QStringLiteral("The receiver did not confirm the %1: press Get to see what it has.")
        .arg(QLatin1String(what));
}

// before: what the page asks before its Set goes (the modem tab's question).
RoundTripCase silent(const std::string& base, const char* what, std::vector<QString> before = {}) {
    RoundTripCase c = roundtrip::plainRow(base);
    c.name = base + "SetNotConfirmed";
    c.silentSet = true;
    c.answeredMessages = c.messages;
    c.messages = std::move(before);
    c.messages.push_back(notConfirmed(what));
    // The silent Set's sets still wait, so the statuses of the edited Set that follows are
    // taken as its late ones: that one Set may not be confirmed (never a chain of them).
    c.editMessages.push_back(notConfirmed(what));
    if (!c.editMessagesOverSerial.empty()) {
        // An unconfirmed baud set drops the port's warning today.
        std::vector<QString>& serial = c.editMessagesOverSerial;
        serial.erase(
            std::remove_if(serial.begin(), serial.end(),
                           [](const QString& m) {
                               return m.startsWith(QStringLiteral("Serial port's baud rate"));
                           }),
            serial.end());
        serial.push_back(notConfirmed(what));
    }
    return c;
}

const std::vector<RoundTripCase>& SilentCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;
        r.push_back(silent("RtkNew", "RTK settings"));
        r.push_back(silent("InternalRecordingNew", "recording settings"));
        r.push_back(silent("NmeaOutputNew", "NMEA output settings"));
        r.push_back(silent("NewRadioFreeFrequency", "radio settings"));
        r.push_back(silent("WifiNew", "Wi-Fi settings"));
        r.push_back(silent("ModemNew", "modem settings", {"Dial on now ?"}));
        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_DERIVED_ROWS(Silent, SilentCases);

}  // namespace varnok_test
