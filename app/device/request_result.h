#pragma once

namespace Varnok {

// What became of one page request (a Get or a whole Set): the session took all of it, or none
// of it went out and the page must say why. Never dropped: a refusal unsaid is a Set reported
// done that never reached the receiver.
enum class [[nodiscard]] RequestResult{
    Accepted,
    QueueFull,    // the session's queue could not take the whole request
    NoSession,    // no receiver is connected
    NothingSent,  // the request built no command: nothing went out
};

}  // namespace Varnok
