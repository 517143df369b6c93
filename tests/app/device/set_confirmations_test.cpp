// The response statuses a new-protocol Set waits for: each credited to the Set it answers, by
// command id and by the order the receiver answers in, never to another Set's or an action's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "set_confirmations.h"

namespace varnok_test {
namespace {

using Varnok::SentSet;
using Varnok::SetConfirmations;

std::vector<std::string> names(const std::vector<const char*>& items) {
    std::vector<std::string> out;
    for (const char* i : items) {
        out.emplace_back(i ? i : "?");
    }
    return out;
}

struct Response {
    std::uint32_t id;
    int status;
};

void answer(SetConfirmations& s, const std::vector<Response>& responses) {
    for (const Response& r : responses) {
        s.response(r.id, r.status);
    }
}

// A radio Set: the frequency (its own id) and the mode (sent without one).
const std::vector<SentSet> kRadio = {{0x0703, 0x0703, "frequency"}, {0, 0x1503, "mode"}};
const std::vector<Response> kRadioTaken = {{0x0703, 1}, {0, 1}};

TEST(SetConfirmations, StatusesFindTheirSets) {
    const std::vector<SentSet> rtk = {{0, 0x0405, "serial"},
                                      {0x0454, 0x0454, "radio"},
                                      {0, 0x0405, "network"},
                                      {0x0451, 0x0451, "elevation"}};
    const struct {
        const char* name;
        std::vector<Response> responses;
        std::size_t answered;
        std::vector<std::string> refused;
        std::vector<std::string> unanswered;
    } cases[] = {
        {"all taken", {{0, 1}, {0x0454, 1}, {0, 1}, {0x0451, 1}}, 4, {}, {}},
        {"a refusal by id", {{0, 1}, {0x0454, 1}, {0, 1}, {0x0451, 2}}, 4, {"elevation"}, {}},
        {"a status no set waits for",
         {{0x0A06, 0}, {0, 1}, {0x0454, 1}, {0, 1}, {0x0451, 1}},
         4,
         {},
         {}},
        {"statuses of other ids",
         {{0x0452, 1}, {0x0703, 0}},
         0,
         {},
         {"serial", "radio", "network", "elevation"}},
        {"a second status for the same id",
         {{0, 1}, {0x0454, 1}, {0x0454, 0}},
         2,
         {},
         {"network", "elevation"}},
        // The radio output's status lost: the second status without an id is the network's,
        // and the radio's, older than it, is not waited for any more.
        {"a status lost", {{0, 1}, {0, 1}, {0x0454, 1}, {0x0451, 1}}, 3, {}, {"radio"}},
        {"all refused",
         {{0, 0}, {0x0454, 0}, {0, 0}, {0x0451, 0}},
         4,
         {"serial", "radio", "network", "elevation"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetConfirmations s;
        EXPECT_FALSE(s.answersSets());
        const unsigned ticket = s.begin(rtk);
        EXPECT_NE(ticket, 0u);
        answer(s, c.responses);
        EXPECT_EQ(s.answersSets(), c.answered != 0);
        const SetConfirmations::Outcome o = s.outcome(ticket);
        EXPECT_EQ(o.sent, rtk.size());
        EXPECT_EQ(o.answered, c.answered);
        EXPECT_EQ(o.complete(), c.answered == rtk.size());
        EXPECT_EQ(names(o.refused), c.refused);
        EXPECT_EQ(names(o.unanswered), c.unanswered);
        EXPECT_EQ(o.allRefused(), c.refused.size() == rtk.size());
    }
}

// Sets whose statuses were lost, given up, then Sets answered in full as soon as each is sent:
// the first may not be confirmed (its statuses may be the lost Set's, late), the next are.
TEST(SetConfirmations, ALostStatusCostsOneSetAtMost) {
    SetConfirmations s;
    const unsigned lost = s.begin(kRadio);
    s.abandon(lost);
    const unsigned first = s.begin(kRadio);
    answer(s, kRadioTaken);
    EXPECT_FALSE(s.outcome(first).complete())
        << "statuses that may be the given-up Set's, late, confirmed a later Set";
    s.abandon(first);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const unsigned next = s.begin(kRadio);
        answer(s, kRadioTaken);
        const SetConfirmations::Outcome o = s.outcome(next);
        EXPECT_TRUE(o.complete()) << "one lost status costs a chain of Sets";
        EXPECT_TRUE(o.refused.empty());
        s.abandon(next);
    }
}

// A Set given up, its statuses late: they are its own, so a later Set the receiver never
// answers stays unconfirmed; the Set after that takes its own.
TEST(SetConfirmations, LateStatusesOfAGivenUpSetAreItsOwn) {
    SetConfirmations s;
    const unsigned late = s.begin(kRadio);
    s.abandon(late);
    const unsigned silent = s.begin(kRadio);
    answer(s, {{0x0703, 0}, {0, 0}});  // the given-up Set's refusals, late
    SetConfirmations::Outcome o = s.outcome(silent);
    EXPECT_EQ(o.answered, 0u) << "a given-up Set's late statuses were taken by a later Set";
    EXPECT_TRUE(o.refused.empty());
    EXPECT_EQ(names(o.unanswered), (std::vector<std::string>{"frequency", "mode"}));
    s.abandon(silent);
    const unsigned next = s.begin(kRadio);
    answer(s, {{0x0703, 1}, {0, 0}});
    o = s.outcome(next);
    EXPECT_TRUE(o.complete());
    EXPECT_EQ(names(o.refused), std::vector<std::string>{"mode"});
}

// An action keeps its place among the sets, so its status is not taken for a setting's; its
// Set's outcome leaves it out, and only a setting's answer shows the receiver answers sets.
TEST(SetConfirmations, ActionsKeepTheirPlaceAndAreNotCounted) {
    SetConfirmations s;
    const unsigned t = s.begin({{0, 0x1405, "dial", false}, {0, 0x1503, "mode"}});
    EXPECT_EQ(s.outcome(t).sent, 1u);
    s.response(0, 1);
    EXPECT_FALSE(s.answersSets()) << "a dial's status counted as an answer to a set";
    EXPECT_EQ(s.outcome(t).answered, 0u) << "the dial's status was taken for the mode's";
    s.response(0, 0);
    EXPECT_TRUE(s.answersSets());
    EXPECT_EQ(names(s.outcome(t).refused), std::vector<std::string>{"mode"});
}

TEST(SetConfirmations, TwoSetsInFlightAndAConnectionAnew) {
    SetConfirmations s;
    const unsigned first = s.begin(kRadio);
    const unsigned second = s.begin(kRadio);
    EXPECT_NE(first, second);
    // The receiver answers in order: the older Set first.
    answer(s, {{0x0703, 0}, {0, 1}});
    EXPECT_EQ(names(s.outcome(first).refused), std::vector<std::string>{"frequency"});
    EXPECT_EQ(s.outcome(second).answered, 0u);
    answer(s, kRadioTaken);
    EXPECT_TRUE(s.outcome(second).complete());
    EXPECT_TRUE(s.outcome(second).refused.empty());
    // Given up, nothing of it is told.
    s.abandon(first);
    EXPECT_EQ(s.outcome(first).sent, 0u);
    s.reset();
    EXPECT_FALSE(s.answersSets());
    EXPECT_EQ(s.outcome(second).sent, 0u);
    // A status of the last connection finds nothing of this one's.
    const unsigned third = s.begin(kRadio);
    EXPECT_EQ(s.outcome(third).answered, 0u);
    // A Set with nothing to wait for is complete at once.
    EXPECT_TRUE(s.outcome(s.begin({})).complete());
}

// The bound on what is kept: the oldest Sets go first, and a status still finds the newest.
TEST(SetConfirmations, ManySetsGivenUpUnansweredStayBounded) {
    SetConfirmations s;
    for (std::size_t i = 0; i < 2 * SetConfirmations::kMaxWaiting; ++i) {
        s.abandon(s.begin(kRadio));
    }
    const unsigned last = s.begin(kRadio);
    EXPECT_EQ(s.outcome(last).sent, kRadio.size());
}

}  // namespace
}  // namespace varnok_test
