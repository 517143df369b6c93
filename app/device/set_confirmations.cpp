#include "set_confirmations.h"

#include <algorithm>

namespace Varnok {

SetConfirmations::Ticket* SetConfirmations::ticket(unsigned t) {
    for (Ticket& k : tickets_) {
        if (k.ticket == t) {
            return &k;
        }
    }
    return nullptr;
}

unsigned SetConfirmations::begin(const std::vector<SentSet>& sets) {
    if (++lastTicket_ == 0) {
        lastTicket_ = 1;
    }
    tickets_.push_back({lastTicket_, false, false});
    for (const SentSet& s : sets) {
        Entry e;
        e.seq = ++lastSeq_;
        e.ticket = lastTicket_;
        e.set = s;
        entries_.push_back(e);
    }
    while (entries_.size() > kMaxWaiting) {
        entries_.pop_front();
    }
    // A Set none of whose entries is kept is gone with them.
    while (tickets_.size() > kMaxWaiting) {
        tickets_.pop_front();
    }
    return lastTicket_;
}

std::optional<SetConfirmations::Match> SetConfirmations::response(std::uint32_t commandId,
                                                                  int status) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.answered && !e.lost && e.seq > lastAnswered_ && e.set.commandId == commandId;
    });
    if (it == entries_.end()) {
        return std::nullopt;
    }
    it->answered = true;
    it->status = status;
    lastAnswered_ = it->seq;
    if (it->set.told) {
        answered_ = true;
    }
    const Match match{it->ticket, it->set.tag, status};
    // What went out before it had its answer before it: what is still waiting is lost.
    for (auto e = entries_.begin(); e != it; ++e) {
        if (!e->answered) {
            e->lost = true;
        }
    }
    // A Set still watched that is newer than the one answered may have lost this status to it.
    for (Ticket& k : tickets_) {
        if (k.ticket != match.ticket && !k.abandoned && k.ticket > match.ticket) {
            k.displaced = true;
        }
    }
    for (Ticket& k : tickets_) {
        settle(k.ticket);
    }
    return match;
}

// Drops what no one will ask for: the settled entries of a Set given up, and the Set itself
// once nothing of it is left.
void SetConfirmations::settle(unsigned t) {
    Ticket* k = ticket(t);
    if (!k || !k->abandoned) {
        return;
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) {
                                      return e.ticket == t &&
                                             (e.answered || e.lost || k->displaced);
                                  }),
                   entries_.end());
    const bool left = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.ticket == t; });
    if (!left) {
        tickets_.erase(std::remove_if(tickets_.begin(), tickets_.end(),
                                      [&](const Ticket& x) { return x.ticket == t; }),
                       tickets_.end());
    }
}

SetConfirmations::Outcome SetConfirmations::outcome(unsigned t) const {
    Outcome o;
    const auto k = std::find_if(tickets_.begin(), tickets_.end(),
                                [&](const Ticket& x) { return x.ticket == t; });
    if (k == tickets_.end() || k->abandoned) {
        return o;
    }
    for (const Entry& e : entries_) {
        if (e.ticket != t || !e.set.told) {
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

void SetConfirmations::abandon(unsigned t) {
    if (Ticket* k = ticket(t)) {
        k->abandoned = true;
        settle(t);
    }
}

void SetConfirmations::reset() {
    entries_.clear();
    tickets_.clear();
    lastAnswered_ = lastSeq_;
    answered_ = false;
}

}  // namespace Varnok
