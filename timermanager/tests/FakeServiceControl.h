// How a test steers timermanager_fake_service: a second binder, registered under
// kControlName, takes these transaction codes (no interface token).
#pragma once

namespace timermanagertest {

constexpr const char* kControlName = "timermanagertest.control";

enum FakeServiceCommand {
    // Followed by code, nEvt, ext1, ext2: the service sends that transaction to every
    // connected client's callback object and replies when all have returned.
    kSendEvent = 1,
    // Reply: the operations received by all sessions, then the number of connections.
    kReportCalls = 2,
};

}  // namespace timermanagertest
