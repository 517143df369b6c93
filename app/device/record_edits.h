#pragma once

// Read-modify-write of the records a Set writes: each starts from the record as last read from
// the receiver in this connection, and only the members the user set are laid over it, so a
// member no page shows goes back as the receiver reported it.

#include <cstddef>
#include <initializer_list>
#include <string>

namespace Varnok {

// Where one member of a record stands when a Set writes it.
enum class MemberState {
    Edited,   // the user set it
    AsRead,   // read with its record in this connection: goes back as read
    NotRead,  // its record was not read in this connection
    ReadCut,  // read longer than its field holds: it cannot go back as read
};

// Edited when the user set it; otherwise as its record was read (cut: too long to go back).
MemberState memberState(bool edited, bool recordRead, bool cut = false);

struct RecordMember {
    const char* name;  // the member's name as a refusal says it (translatable text)
    MemberState state;
};

// What a Set does with one record.
struct RecordPlan {
    enum Kind { Send, LeaveOut, Refuse };
    Kind kind = LeaveOut;
    // Refuse: the first member that neither the user set nor can go back as read.
    const char* member = nullptr;
    MemberState memberState = MemberState::NotRead;
};

// Sent when every member was set by the user or goes back as read; left out without a word
// when the user set none of them; refused otherwise, naming the first member that blocks it.
RecordPlan planRecord(std::initializer_list<RecordMember> members);

// The first refusal among the plans, or null when none refuses.
const RecordPlan* firstRefusal(std::initializer_list<const RecordPlan*> plans);

// A text field of a record overlaid with bytes: zero-filled, then the bytes (at most the
// field less its terminator).
void putText(char* field, std::size_t fieldBytes, const std::string& bytes);

}  // namespace Varnok
