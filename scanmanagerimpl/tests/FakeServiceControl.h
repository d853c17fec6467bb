// Commands a test sends to scanmanagerimpl_fake_service through the region-info
// pass-through operation (the first word after the interface token).
#pragma once

namespace scantest {

enum FakeServiceCommand {
    // Reply: the operations received by all sessions (control commands excluded),
    // then the number of connections.
    kReportCalls = 1,
    // Followed by nEvt, ext1, ext2: the session sends that event to its client.
    kSendEvent = 2,
};

}  // namespace scantest
