// The round-trip rows of the new protocol's Sets that the receiver refuses: every plain row of
// the new protocol with a Set again, with a receiver that answers every set with status 0 and
// keeps nothing. The untouched Set must say, once, that the receiver refused it, naming what
// (a page that ignores the status shows nothing and fails), and the receiver must end as it
// began.
#include "roundtrip.h"
#include "roundtrip_set_outcome.h"

namespace varnok_test {
namespace {

using roundtrip::Driver;
using roundtrip::Hook;
using roundtrip::RoundTripCase;

RoundTripCase refused(const RoundTripCase& base) {
    RoundTripCase c = base;
    c.name = base.name + "SetRefused";
    c.sim.push_back("refuse=all");
    // What the row's press would have changed (a value typed while the query was out) is not
    // what a second Get shows now.
    if (!c.expected.empty()) {
        c.shows.clear();
    }
    c.expected.clear();
    c.messages = roundtrip::questions(base);
    // A row whose receiver leaves a set unanswered (its answer dropped) has not had all refused.
    c.messages.push_back(roundtrip::messagePattern(
        QStringLiteral(
            "The receiver refused the %1: (?:nothing was changed|%2 to see what it has)\\.")
            .arg(roundtrip::setNamed(), roundtrip::readAgain(base))));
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
    c.name += "NewBaud";
    c.edit = std::move(chooseBaud);
    c.editMessages = c.messages;
    return c;
}

const std::vector<RoundTripCase>& RefusedCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;
        for (const RoundTripCase* c : roundtrip::newProtocolSetRows()) {
            r.push_back(refused(*c));
        }
        r.push_back(baudRefused(refused(roundtrip::plainRow("RtkNew")),
                                [](Driver& d) { d.choose("cbBaud", 5); }));
        r.push_back(baudRefused(refused(roundtrip::plainRow("NmeaOutputNew")),
                                [](Driver& d) { d.choose("comboBox_baudrate", 115200); }));
        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_DERIVED_ROWS(Refused, RefusedCases);

}  // namespace varnok_test
