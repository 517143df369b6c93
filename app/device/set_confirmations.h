#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Varnok {

// A set of the new protocol that the receiver answers with a response status: the command id
// of its frame (0 when the builder gives none) and what it sets, for the message that names a
// refusal (a text marked for translation in the context "SetConfirmations").
struct ExpectedStatus {
    std::uint32_t commandId = 0;
    const char* item = nullptr;
};

// The response statuses a Set waits for. A status is matched to the oldest set still waiting
// that went out with the same command id; a status with id 0 to the oldest set sent with id 0.
// A status no set waits for is left alone (a power switch, a dial). The sets of a Set given up
// keep waiting, told to no one, so its late statuses do not fill a later Set's.
class SetConfirmations {
public:
    // The status the receiver gives a set it took.
    static constexpr int kAccepted = 1;
    // Sets kept waiting at most, over every Set not yet forgotten; the oldest go first.
    static constexpr std::size_t kMaxWaiting = 256;

    struct Outcome {
        std::size_t sent = 0;      // sets of the Set that wait for a status
        std::size_t answered = 0;  // of them, answered
        // What the refused sets set, in the order they went out (null where not known).
        std::vector<const char*> refused;
        // What the sets not answered set, in the order they went out.
        std::vector<const char*> unanswered;
        // What the sets whose operation built no command set: nothing went out for them, so
        // no status is waited for.
        std::vector<const char*> unbuilt;
        bool complete() const { return answered == sent; }
        bool allRefused() const { return sent != 0 && refused.size() == sent; }
    };

    // A Set the session took, its sets in the order they went out; its ticket (never 0).
    using Clock = std::chrono::steady_clock;
    unsigned begin(const std::vector<ExpectedStatus>& sets,
                   const std::vector<ExpectedStatus>& unbuilt = {});
    void response(std::uint32_t commandId, int status);
    Outcome outcome(unsigned ticket) const;
    // The Set is given up: its sets still waiting take their own late statuses until answered
    // or until; the Set's outcome is no longer kept.
    void abandon(unsigned ticket, Clock::time_point until);
    // The Set's sets are dropped at once, waiting or not.
    void forget(unsigned ticket);
    // The receiver has answered a set a Set waited for with its status in this connection.
    bool answersSets() const { return answered_; }
    // A new connection: nothing waits and nothing was answered.
    void reset();

private:
    struct Entry {
        unsigned ticket = 0;
        ExpectedStatus set;
        bool answered = false;
        // False for a set that built no command: answered from the start, never matched.
        bool built = true;
        int status = 0;
        bool abandoned = false;
        Clock::time_point until{};
    };
    void dropExpired(Clock::time_point now);
    std::deque<Entry> entries_;
    unsigned lastTicket_ = 0;
    bool answered_ = false;
};

}  // namespace Varnok
