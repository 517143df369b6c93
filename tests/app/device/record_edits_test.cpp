// The read-modify-write rule of one record, as a table.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "record_edits.h"

namespace {

using Varnok::MemberState;
using Varnok::RecordMember;
using Varnok::RecordPlan;

// Any edit makes a member Edited; with no edit, a member never read is NotRead even when it is
// cut, and a read member is AsRead, or ReadCut when cut.
TEST(RecordEdits, MemberStateFollowsTheEditThenTheRead) {
    const struct {
        bool edited, read, cut;
        MemberState state;
    } rows[] = {
        {true, false, false, MemberState::Edited},   {true, true, true, MemberState::Edited},
        {false, false, false, MemberState::NotRead}, {false, false, true, MemberState::NotRead},
        {false, true, false, MemberState::AsRead},   {false, true, true, MemberState::ReadCut},
    };
    // The three streamed flags name the failing row.
    for (const auto& r : rows) {
        EXPECT_EQ(Varnok::memberState(r.edited, r.read, r.cut), r.state)
            << r.edited << r.read << r.cut;
    }
}

TEST(RecordEdits, PlanSendsLeavesOutOrRefusesNamingTheBlockingMember) {
    constexpr MemberState E = MemberState::Edited, R = MemberState::AsRead,
                          N = MemberState::NotRead, C = MemberState::ReadCut;
    const struct {
        const char* name;
        std::initializer_list<RecordMember> members;
        RecordPlan::Kind kind;
        const char* blocking;
    } rows[] = {
        {"all as read", {{"a", R}, {"b", R}}, RecordPlan::Send, nullptr},
        {"read, one edited", {{"a", E}, {"b", R}}, RecordPlan::Send, nullptr},
        {"not read, all edited", {{"a", E}, {"b", E}}, RecordPlan::Send, nullptr},
        {"not read, none edited", {{"a", N}, {"b", N}}, RecordPlan::LeaveOut, nullptr},
        {"read cut, none edited", {{"a", C}, {"b", R}}, RecordPlan::LeaveOut, nullptr},
        {"not read, one edited", {{"a", E}, {"b", N}, {"c", N}}, RecordPlan::Refuse, "b"},
        {"cut, another edited", {{"a", R}, {"b", C}, {"c", E}}, RecordPlan::Refuse, "b"},
    };
    for (const auto& r : rows) {
        const RecordPlan plan = Varnok::planRecord(r.members);
        EXPECT_EQ(plan.kind, r.kind) << r.name;
        // A null member is compared as an empty string, so a plan with no blocking member matches
        // a null blocking entry without dereferencing null.
        EXPECT_EQ(plan.member ? std::string(plan.member) : std::string(),
                  r.blocking ? std::string(r.blocking) : std::string())
            << r.name;
    }
    const RecordPlan send = Varnok::planRecord({{"a", R}});
    const RecordPlan refuse = Varnok::planRecord({{"a", E}, {"b", N}});
    // firstRefusal returns the first plan whose kind is Refuse, or nullptr when no plan refuses.
    EXPECT_EQ(Varnok::firstRefusal({&send, &refuse}), &refuse);
    EXPECT_EQ(Varnok::firstRefusal({&send}), nullptr);
}

TEST(RecordEdits, TextOverlayFillsTheFieldAndKeepsItsTerminator) {
    char field[6];
    // Filling the field with 'x' first makes any byte that putText leaves untouched show up in the
    // comparison.
    std::memset(field, 'x', sizeof field);
    // A short text fills the rest of the six bytes with zeros.
    Varnok::putText(field, sizeof field, "ab");
    EXPECT_EQ(std::string(field, sizeof field), std::string("ab\0\0\0\0", 6));
    // A long text is cut to five characters so the last byte stays a terminator.
    Varnok::putText(field, sizeof field, "abcdefgh");
    EXPECT_EQ(std::string(field, sizeof field), std::string("abcde\0", 6));
}

}  // namespace
