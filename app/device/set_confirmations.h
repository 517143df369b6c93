#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace Varnok {

// One row of set_status_items.h: a set of the new protocol known by the tag of its main item
// (the first after the items that name a port or recording), the port where that matters (-1:
// any), and what it sets, for the message that names it (a text marked for translation in the
// context "SetConfirmations").
struct ExpectedStatus {
    std::uint16_t tag = 0;
    int io = -1;
    const char* item = nullptr;
};

// A set as it went out: the command id its frame carried and what it sets.
struct SentSet {
    std::uint32_t commandId = 0;
    std::uint16_t tag = 0;
    const char* item = nullptr;
    // False for an action whose status its page reads itself (a power switch, a dial): it
    // keeps its place in the order, so its status is not taken by another, but its Set's
    // outcome leaves it out and its answer does not show that the receiver answers sets.
    bool told = true;
};

// The response statuses of the sets that went out, credited to the Set they answer. A status
// carries only its value and the frame's command id, and the receiver answers frames in the
// order they came, so a status answers the oldest waiting set with its id that went out after
// the last set answered; a set still waiting that is older than an answered one is lost. A Set
// given up keeps its waiting sets, so its late statuses are its own, not a later Set's; but a
// Set that saw an older Set take statuses while it was watched (its own, shifted by a status
// lost before) is counted lost whole when it is given up, so a lost status costs one Set at most.
class SetConfirmations {
public:
    // The status the receiver gives a set it took.
    static constexpr int kAccepted = 1;
    // Sets kept at most, over every Set not yet settled; the oldest go first.
    static constexpr std::size_t kMaxWaiting = 256;

    struct Outcome {
        std::size_t sent = 0;      // sets of the Set that wait for a status
        std::size_t answered = 0;  // of them, answered
        // What the refused sets set, in the order they went out (null where not known).
        std::vector<const char*> refused;
        // What the sets not answered set, in the order they went out.
        std::vector<const char*> unanswered;
        // Not filled any more (a set that built nothing has no frame to wait on); kept for
        // the pages that still read it.
        std::vector<const char*> unbuilt;
        bool complete() const { return answered == sent; }
        bool allRefused() const { return sent != 0 && refused.size() == sent; }
    };

    // A status as matched: the Set and the set it answered.
    struct Match {
        unsigned ticket = 0;
        std::uint16_t tag = 0;
        int status = 0;
    };

    // A request that went out, its sets in the order they went; its ticket (never 0).
    unsigned begin(const std::vector<SentSet>& sets);
    // A response status as it came; the set it answered, if any.
    std::optional<Match> response(std::uint32_t commandId, int status);
    Outcome outcome(unsigned ticket) const;
    // No one asks for the Set's outcome any more.
    void abandon(unsigned ticket);
    // The receiver has answered a set that is not an action in this connection.
    bool answersSets() const { return answered_; }
    // A new connection: nothing waits and nothing was answered.
    void reset();

private:
    struct Entry {
        std::uint64_t seq = 0;
        unsigned ticket = 0;
        SentSet set;
        bool answered = false;
        bool lost = false;
        int status = 0;
    };
    struct Ticket {
        unsigned ticket = 0;
        bool abandoned = false;
        // An older Set took a status while this one was watched.
        bool displaced = false;
    };
    Ticket* ticket(unsigned t);
    void settle(unsigned t);
    std::deque<Entry> entries_;
    std::deque<Ticket> tickets_;
    std::uint64_t lastSeq_ = 0;
    std::uint64_t lastAnswered_ = 0;
    unsigned lastTicket_ = 0;
    bool answered_ = false;
};

}  // namespace Varnok
