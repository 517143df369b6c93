#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hub_event.h"
#include "receiver_session.h"

namespace Varnok {

class DeviceManager;

using CopiedBytes = std::vector<unsigned char>;

// One value of a category: the bit that says the message updated it, the getter that copies
// it out on the session's thread, the store write on the GUI thread, the event announced
// after it and what follows the event.
struct AnswerRow {
    std::uint32_t bit;
    void (*copyOut)(ReceiverSession& session, CopiedBytes& out);
    // Writes the store; false when the event is not to be announced.
    bool (*apply)(DeviceManager& manager, const CopiedBytes& in);
    HubEvent event;
    void (*then)(DeviceManager& manager);
    // Sends the value as its store now holds it on the row's value signal, right after the
    // event; null for a row without one. The hub never reads a value back for these signals.
    void (*emitValue)(DeviceManager& manager) = nullptr;
};

struct AnswerTable {
    const AnswerRow* rows;
    std::size_t count;
};

// The status callback's rows: the flag, the event, what follows.
struct ConnectionRow {
    bool changed;
    HubEvent event;
    void (*then)(DeviceManager& manager);
};

struct DeviceAnswers {
    // The category's rows in the order they are tested; null for categories not handled.
    static const AnswerTable* table(int category);
    static const ConnectionRow& connectionRow(bool changed);
};

}  // namespace Varnok
