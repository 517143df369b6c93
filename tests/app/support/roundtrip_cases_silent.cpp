// The round-trip rows of the new protocol's Sets that a receiver stops answering: each page's
// plain row again, its untouched Set made once answered (the receiver is then known to answer
// sets) and once with the receiver silent from the Set's first command on. The silent Set must
// say, once, that the receiver did not confirm it (a page that ignores the missing statuses
// shows nothing and fails), claim nothing done and give the editors back.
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
