#include "set_confirmations.h"

namespace Varnok {

unsigned SetConfirmations::begin(const std::vector<ExpectedStatus>& sets) {
    if (++lastTicket_ == 0) {
        lastTicket_ = 1;
    }
    for (const ExpectedStatus& s : sets) {
        entries_.push_back({lastTicket_, s, false, 0});
    }
    while (entries_.size() > kMaxWaiting) {
        entries_.pop_front();
    }
    return lastTicket_;
}

void SetConfirmations::response(std::uint32_t commandId, int status) {
    answered_ = true;
    for (Entry& e : entries_) {
        if (!e.answered && e.set.commandId == commandId) {
            e.answered = true;
            e.status = status;
            return;
        }
    }
}

SetConfirmations::Outcome SetConfirmations::outcome(unsigned ticket) const {
    Outcome o;
    for (const Entry& e : entries_) {
        if (e.ticket != ticket) {
            continue;
        }
        ++o.sent;
        if (e.answered) {
            ++o.answered;
            if (e.status != kAccepted) {
                o.refused.push_back(e.set.item);
            }
        }
    }
    return o;
}

void SetConfirmations::forget(unsigned ticket) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        it = it->ticket == ticket ? entries_.erase(it) : it + 1;
    }
}

void SetConfirmations::reset() {
    entries_.clear();
    answered_ = false;
}

}  // namespace Varnok
