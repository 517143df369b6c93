/*
 * Settles how a Set treats each record it writes: memberState places one member, planRecord folds
 * a record's members into send, leave out or refuse, firstRefusal picks the refusal to report
 * among several records, and putText lays text over one field.
 */
#include "record_edits.h"

#include <algorithm>
#include <cstring>

namespace Varnok {

MemberState memberState(bool edited, bool recordRead, bool cut) {
    if (edited) {
        return MemberState::Edited;
    }
    if (!recordRead) {
        return MemberState::NotRead;
    }
    return cut ? MemberState::ReadCut : MemberState::AsRead;
}

// {AsRead, NotRead} is left out; {Edited, ReadCut, NotRead} is refused naming the ReadCut member,
// the first blocker; an empty list is sent.
RecordPlan planRecord(std::initializer_list<RecordMember> members) {
    RecordPlan plan;
    bool anyEdited = false;
    const RecordMember* blocking = nullptr;
    for (const RecordMember& m : members) {
        if (m.state == MemberState::Edited) {
            anyEdited = true;
        } else if (m.state != MemberState::AsRead && blocking == nullptr) {
            blocking = &m;
        }
    }
    if (blocking == nullptr) {
        plan.kind = RecordPlan::Send;
    } else if (!anyEdited) {
        plan.kind = RecordPlan::LeaveOut;
    } else {
        plan.kind = RecordPlan::Refuse;
        plan.member = blocking->name;
        plan.memberState = blocking->state;
    }
    return plan;
}

const RecordPlan* firstRefusal(std::initializer_list<const RecordPlan*> plans) {
    for (const RecordPlan* p : plans) {
        if (p->kind == RecordPlan::Refuse) {
            return p;
        }
    }
    return nullptr;
}

void putText(char* field, std::size_t fieldBytes, const std::string& bytes) {
    if (fieldBytes == 0) {
        return;
    }
    std::memset(field, 0, fieldBytes);
    // A 10-byte text in an 8-byte field copies 7 bytes, and the memset leaves the 8th as its
    // terminator.
    std::memcpy(field, bytes.data(), std::min(bytes.size(), fieldBytes - 1));
}

}  // namespace Varnok
