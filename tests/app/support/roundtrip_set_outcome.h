// What the derived rows of the new protocol's Sets share: which plain rows have a Set, and the
// words a page gives its outcome.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "roundtrip.h"

namespace varnok_test {
namespace roundtrip {

// The plain rows of the new protocol whose untouched press sends a Set: a key other than Get,
// and no message but the questions the row answers (a page's own refusal sends nothing).
inline std::vector<const RoundTripCase*> newProtocolSetRows() {
    std::vector<const RoundTripCase*> out;
    for (const RoundTripCase* c : plainRows()) {
        if (c->protocol != Protocol::New || c->press == nullptr || std::string(c->press) == "Get" ||
            c->messages.size() > c->answers.size()) {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// The page's way to read the receiver again, as its outcome names it.
inline QString readAgain(const RoundTripCase& c) {
    // The NMEA output page has no Get key.
    return std::string(c.page) == "0183OutPut"
               ? QStringLiteral("press Back and open this page again")
               : QStringLiteral("press Get");
}

// What a Set is called in its outcome ("RTK settings", "base distance"), then the items.
inline QString setNamed() {
    return QStringLiteral("(?:[A-Za-z-]+ )*(?:settings|distance|list) \\([a-zA-Z ,-]+\\)");
}

// The questions the row's press asks before its Set goes.
inline std::vector<QString> questions(const RoundTripCase& c) {
    return std::vector<QString>(c.messages.begin(),
                                c.messages.begin() + static_cast<long>(c.messages.size()));
}

}  // namespace roundtrip
}  // namespace varnok_test
