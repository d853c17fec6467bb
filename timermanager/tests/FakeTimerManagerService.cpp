// A timer manager service for the client tests: registers as "zorva.TimerManager" and
// gives each connecting client its own FakeTimerManager session.
//   timermanager_fake_service [--refuse]     --refuse: every connection is refused
// The main interface has no pass-through operation, so a test reads what the service
// saw, or makes it send an event, through the control binder of
// <testsupport/FakeService.h>, registered as timermanagertest::kControlName.
#include <platform/Console.h>
#include <testsupport/FakeService.h>
#include <timermanager/ITimerManagerService.h>

#include <cstring>

#include "FakeTimerManager.h"

using namespace android;

namespace {

class Session : public timermanagertest::FakeTimerManager {
public:
    Session(testsupport::FakeSessions*, const sp<ITimerManagerClient>&) {}
};

using Entry = testsupport::FakeEntry<BnTimerManagerService, ITimerManager, ITimerManagerClient, Session>;

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const bool refuse = argc > 1 && strcmp(argv[1], "--refuse") == 0;
    sp<Entry> entry = new Entry(refuse);
    return testsupport::serveFakeService("zorva.TimerManager", entry, entry.get(),
                                         timermanagertest::kControlName);
}
