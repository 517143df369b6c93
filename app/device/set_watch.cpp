// The response statuses of the new protocol's Sets: every set a request sends waits for its
// status, by construction, from the frames the request built.
#include <algorithm>
#include <cstring>

#include "device_manager.h"
#include "set_frames.h"
#include "set_status_items.h"

namespace Varnok {

namespace {

// The rate list's frame carries the group's set code as its command id.
constexpr std::uint32_t kRateListId = 0x0E;

}  // namespace

void DeviceManager::watchSets(const std::vector<_STR_CMD>& commands) {
    std::vector<SentSet> sets;
    bool told = false;
    for (const NewFrame& f : newFrames(commands)) {
        if (!f.isSet()) {
            continue;
        }
        const std::uint16_t tag =
            f.operation == kRateListId && f.commandId == kRateListId ? SetStatus::kRateList : f.tag;
        const bool action = SetStatus::isAction(tag);
        sets.push_back({f.commandId, tag, SetStatus::itemOf(tag, f.io), !action});
        told = told || !action;
    }
    if (sets.empty()) {
        return;
    }
    const unsigned ticket = setStatuses_.begin(sets);
    if (told) {
        lastSet_ = ticket;
        unclaimedSet_ = ticket;
    } else {
        // Actions alone: their statuses keep their place, and no page waits for them.
        setStatuses_.abandon(ticket);
    }
}

void DeviceManager::watchConnectionSets() {
    const ExpectedStatus& direct = SetStatus::kComDirect;
    // Its builder passes its tag as the frame's command id.
    const unsigned ticket = setStatuses_.begin({{direct.tag, direct.tag, direct.item, true}});
    setStatuses_.abandon(ticket);
}

void DeviceManager::claimSet(unsigned ticket) {
    if (ticket == unclaimedSet_) {
        unclaimedSet_ = 0;
    }
}

SetConfirmations::Outcome DeviceManager::setOutcome(unsigned ticket) const {
    return setStatuses_.outcome(ticket);
}

void DeviceManager::forgetSet(unsigned ticket, int) {
    setStatuses_.abandon(ticket);
}

void DeviceManager::noteResponse(std::uint32_t commandId, int status) {
    const std::optional<SetConfirmations::Match> m = setStatuses_.response(commandId, status);
    if (m && pendingBase_ && m->ticket == pendingBase_->ticket &&
        m->tag == SetStatus::kBasePosition.tag) {
        if (m->status == SetConfirmations::kAccepted) {
            pendingBase_.reset();  // the receiver has it
        } else {
            settleBaseSet(true);
        }
    }
}

void DeviceManager::holdBaseSet(const QX_GNSS_BASE_SET_STRUCT& typed) {
    // As a receiver that never answers sets has it: the typed record, put back when refused
    // or, by a receiver that answers sets, left unanswered.
    if (lastSet_ != 0) {
        pendingBase_ = PendingBase{lastSet_, typed, cache_.baseSet};
    }
    cache_.baseSet = typed;
}

void DeviceManager::settleBaseSet(bool refused) {
    if (!pendingBase_) {
        return;
    }
    const bool stillTyped =
        std::memcmp(&cache_.baseSet, &pendingBase_->typed, sizeof cache_.baseSet) == 0;
    // A Get since then left the receiver's own record there.
    if ((refused || setStatuses_.answersSets()) && stillTyped) {
        cache_.baseSet = pendingBase_->before;
    }
    pendingBase_.reset();
}

}  // namespace Varnok
