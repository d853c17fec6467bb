// Commands a test sends to player_client_fake_service through the pass-through
// getRrtInformation (the first word after the interface token).
#pragma once

namespace playertest {

enum FakeCommand {
    // Reply: the transactions all sessions received (commands excluded), the number of
    // connections, then the last transaction's code, the number of its request words
    // after the token, and those words.
    kReport = 1,
    // Followed by an event code and the event's words as its wire table gives them:
    // the session sends that event to its client through the callback proxy, from a
    // thread of its own, and replies once the client has handled it.
    kSendEvent = 2,
};

}  // namespace playertest
