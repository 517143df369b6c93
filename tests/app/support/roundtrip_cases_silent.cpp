// The round-trip rows of the new protocol's Sets that a receiver stops answering: every plain
// row of the new protocol with a Set again, its untouched Set made once answered (the receiver
// is then known to answer sets) and once with the receiver silent from the Set's first command
// on. The silent Set must say, once, that the receiver did not confirm it, naming what, with
// the page's way to read again (a page that ignores the missing statuses shows nothing and
// fails), claim nothing done and give the editors back.
#include <algorithm>
#include <string>

#include "roundtrip.h"
#include "roundtrip_set_outcome.h"

namespace varnok_test {
namespace {

using roundtrip::RoundTripCase;

RoundTripCase silent(const RoundTripCase& base) {
    RoundTripCase c = base;
    c.name = base.name + "SetNotConfirmed";
    c.silentSet = true;
    c.answeredMessages = base.messages;
    c.messages = roundtrip::questions(base);
    c.messages.push_back(roundtrip::messagePattern(
        QStringLiteral("The receiver did not confirm the %1: %2 to see what it has\\.")
            .arg(roundtrip::setNamed(), roundtrip::readAgain(base))));
    // The silent Set's statuses never come: the next Set may lose its own to it once (a lost
    // status costs one Set, never a chain), so the row's edit is not pressed after it.
    c.edit = nullptr;
    c.edited.clear();
    c.editMessages.clear();
    c.editMessagesOverSerial.clear();
    return c;
}

const std::vector<RoundTripCase>& SilentCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;
        for (const RoundTripCase* c : roundtrip::newProtocolSetRows()) {
            // A receiver that already leaves an answer out (drop=) is not known to answer its
            // Set in full; the list page's Delete and Clear wait for the list, which a silent
            // receiver never sends.
            const bool drops = std::any_of(c->sim.begin(), c->sim.end(), [](const std::string& k) {
                return k.rfind("drop=", 0) == 0;
            });
            if (drops || std::string(c->page) == "BasePositionList") {
                continue;
            }
            r.push_back(silent(*c));
        }
        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_DERIVED_ROWS(Silent, SilentCases);

}  // namespace varnok_test
