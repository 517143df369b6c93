#include "set_confirmations.h"

namespace Varnok {

unsigned SetConfirmations::begin(const std::vector<ExpectedStatus>& sets,
                                 const std::vector<ExpectedStatus>& unbuilt) {
    dropExpired(Clock::now());
    if (++lastTicket_ == 0) {
        lastTicket_ = 1;
    }
    for (const ExpectedStatus& s : sets) {
        entries_.push_back({lastTicket_, s, false, true, 0});
    }
    for (const ExpectedStatus& s : unbuilt) {
        entries_.push_back({lastTicket_, s, true, false, 0});
    }
    while (entries_.size() > kMaxWaiting) {
        entries_.pop_front();
    }
    return lastTicket_;
}

void SetConfirmations::response(std::uint32_t commandId, int status) {
    dropExpired(Clock::now());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!it->answered && it->set.commandId == commandId) {
            // Only a settings set shows that the receiver answers sets.
            answered_ = true;
            if (it->abandoned) {
                entries_.erase(it);
            } else {
                it->answered = true;
                it->status = status;
            }
            return;
        }
    }
}

void SetConfirmations::abandon(unsigned ticket, Clock::time_point until) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->ticket != ticket) {
            ++it;
        } else if (it->answered) {
            it = entries_.erase(it);
        } else {
            it->abandoned = true;
            it->until = until;
            ++it;
        }
    }
}

void SetConfirmations::dropExpired(Clock::time_point now) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        it = it->abandoned && it->until <= now ? entries_.erase(it) : it + 1;
    }
}

SetConfirmations::Outcome SetConfirmations::outcome(unsigned ticket) const {
    Outcome o;
    for (const Entry& e : entries_) {
        if (e.ticket != ticket || e.abandoned) {
            continue;
        }
        if (!e.built) {
            o.unbuilt.push_back(e.set.item);
            continue;
        }
        ++o.sent;
        if (e.answered) {
            ++o.answered;
            if (e.status != kAccepted) {
                o.refused.push_back(e.set.item);
            }
        } else {
            o.unanswered.push_back(e.set.item);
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
