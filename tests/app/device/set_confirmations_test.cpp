// The response statuses a new-protocol Set waits for: matched by command id, or by order for
// the sets sent without one, and never taken from another Set's or an unasked command's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "set_confirmations.h"

namespace varnok_test {
namespace {

using Varnok::ExpectedStatus;
using Varnok::SetConfirmations;

std::vector<std::string> names(const std::vector<const char*>& items) {
    std::vector<std::string> out;
    for (const char* i : items) {
        out.emplace_back(i ? i : "?");
    }
    return out;
}

TEST(SetConfirmations, StatusesFindTheirSets) {
    const std::vector<ExpectedStatus> rtk = {
        {0, "serial"}, {0x0454, "radio"}, {0, "network"}, {0x0451, "elevation"}};
    struct Response {
        std::uint32_t id;
        int status;
    };
    const struct {
        const char* name;
        std::vector<Response> responses;
        std::size_t answered;
        std::vector<std::string> refused;
    } cases[] = {
        {"all taken, out of order", {{0x0451, 1}, {0, 1}, {0x0454, 1}, {0, 1}}, 4, {}},
        {"sets without an id in the order they went", {{0, 1}, {0, 0}}, 2, {"network"}},
        {"a refusal by id", {{0x0451, 2}, {0x0454, 1}}, 2, {"elevation"}},
        {"a status no set waits for", {{0x0A06, 0}, {0x0451, 1}}, 1, {}},
        {"a second status for the same id", {{0x0454, 1}, {0x0454, 0}}, 1, {}},
        {"all refused",
         {{0, 0}, {0x0454, 0}, {0, 0}, {0x0451, 0}},
         4,
         {"serial", "radio", "network", "elevation"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetConfirmations s;
        EXPECT_FALSE(s.answersSets());
        const unsigned ticket = s.begin(rtk);
        EXPECT_NE(ticket, 0u);
        for (const Response& r : c.responses) {
            s.response(r.id, r.status);
        }
        EXPECT_TRUE(s.answersSets());
        const SetConfirmations::Outcome o = s.outcome(ticket);
        EXPECT_EQ(o.sent, rtk.size());
        EXPECT_EQ(o.answered, c.answered);
        EXPECT_EQ(o.complete(), c.answered == rtk.size());
        EXPECT_EQ(names(o.refused), c.refused);
        EXPECT_EQ(o.allRefused(), c.refused.size() == rtk.size());
    }
}

// A set that built no command is not waited for and no status is ever matched to it; it is
// named as not sent.
TEST(SetConfirmations, ASetThatBuiltNothingIsNamedAndNeverMatched) {
    SetConfirmations s;
    const unsigned ticket = s.begin({{0x0451, "elevation"}}, {{0x0452, "base"}, {0, "network"}});
    SetConfirmations::Outcome o = s.outcome(ticket);
    EXPECT_EQ(o.sent, 1u);
    EXPECT_EQ(names(o.unbuilt), (std::vector<std::string>{"base", "network"}));
    s.response(0x0452, 0);
    s.response(0, 0);
    EXPECT_FALSE(s.answersSets()) << "a status for a set never sent counted as an answer";
    s.response(0x0451, 1);
    o = s.outcome(ticket);
    EXPECT_TRUE(o.complete());
    EXPECT_TRUE(o.refused.empty());
    EXPECT_FALSE(o.allRefused());
    // Given up, nothing of it is kept.
    s.abandon(ticket, SetConfirmations::Clock::now());
    EXPECT_TRUE(s.outcome(ticket).unbuilt.empty());
}

TEST(SetConfirmations, TwoSetsAndAConnectionAnew) {
    SetConfirmations s;
    const unsigned first = s.begin({{0x0703, "frequency"}});
    const unsigned second = s.begin({{0x0703, "frequency"}, {0, "mode"}});
    EXPECT_NE(first, second);
    // The older Set's set is answered first, as the receiver answers in order.
    s.response(0x0703, 0);
    EXPECT_EQ(names(s.outcome(first).refused), std::vector<std::string>{"frequency"});
    EXPECT_EQ(s.outcome(second).answered, 0u);
    s.forget(first);
    EXPECT_EQ(s.outcome(first).sent, 0u);
    s.response(0x0703, 1);
    s.response(0, 1);
    EXPECT_TRUE(s.outcome(second).complete());
    EXPECT_TRUE(s.outcome(second).refused.empty());
    s.reset();
    EXPECT_FALSE(s.answersSets());
    EXPECT_EQ(s.outcome(second).sent, 0u);
    // A Set with nothing to wait for is complete at once.
    EXPECT_TRUE(s.outcome(s.begin({})).complete());
}

// A Set given up keeps its sets waiting for one more set time, told to no one: its late
// statuses are its own, not the next Set's. Past that time, or once answered, they are gone.
TEST(SetConfirmations, ASetGivenUpTakesItsOwnLateStatuses) {
    const std::vector<ExpectedStatus> radio = {{0x0703, "frequency"}, {0, "mode"}};
    const auto later = SetConfirmations::Clock::now() + std::chrono::hours(1);
    const auto past = SetConfirmations::Clock::now() - std::chrono::milliseconds(1);
    SetConfirmations s;
    const unsigned a = s.begin(radio);
    s.abandon(a, later);
    EXPECT_EQ(s.outcome(a).sent, 0u);
    const unsigned b = s.begin(radio);
    s.response(0x0703, 0);
    s.response(0, 0);
    EXPECT_EQ(s.outcome(b).answered, 0u);
    s.response(0x0703, 1);
    s.response(0, 1);
    EXPECT_TRUE(s.outcome(b).complete());
    EXPECT_TRUE(s.outcome(b).refused.empty());
    // Answered ones go at once; the rest once their time is past.
    s.abandon(b, later);
    const unsigned c = s.begin(radio);
    s.abandon(c, past);
    const unsigned d = s.begin(radio);
    s.response(0x0703, 0);
    EXPECT_EQ(names(s.outcome(d).refused), std::vector<std::string>{"frequency"});
}

// Only a status a set waits for shows that the receiver answers sets: a power switch's or a
// dial's does not.
TEST(SetConfirmations, OnlyAWaitedStatusShowsTheReceiverAnswersSets) {
    SetConfirmations s;
    const unsigned t = s.begin({{0x0451, "elevation"}});
    s.response(0x0A06, 1);
    s.response(0, 1);
    EXPECT_FALSE(s.answersSets());
    EXPECT_EQ(s.outcome(t).answered, 0u);
    s.response(0x0451, 1);
    EXPECT_TRUE(s.answersSets());
}

}  // namespace
}  // namespace varnok_test
