#pragma once

#include <functional>
#include <optional>

#include "request_builder.h"

namespace Varnok {

// A request on the base position list, for either generation: edit lays the change over this
// connection's copy and says whether there is anything to send (none when not); calls are the
// batch. A request not taken puts the list back as it was.
inline std::optional<RequestResult> sendBaseListRequest(
    RequestDesk& d, const std::function<bool(BasePositionList&)>& edit,
    const std::function<void(ReceiverSession*)>& calls) {
    const BasePositionList before = d.basePositions();
    if (!edit(d.basePositions())) {
        return std::nullopt;
    }
    const RequestResult result = d.request(calls);
    if (result != RequestResult::Accepted) {
        d.basePositions() = before;
    }
    return result;
}

}  // namespace Varnok
