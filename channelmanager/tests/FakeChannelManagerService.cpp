// A channel manager service for the client tests: registers as "zorva.channelManager"
// and gives each connecting client its own FakeChannelManager session.
//   channelmanager_fake_service [--refuse]     --refuse: every connection is refused
// A test reads what the service saw, or makes it send an event, with the control
// commands of <testsupport/FakeService.h> sent through getProgramInfoById.
#include <channelmanager/IChannelManagerService.h>
#include <platform/Console.h>
#include <testsupport/FakeService.h>

#include <cstring>

#include "FakeChannelManager.h"

using namespace android;

namespace {

class Session : public channelmanagertest::FakeChannelManager {
public:
    Session(testsupport::FakeSessions* sessions, const sp<IChannelManagerClient>& client)
        : mSessions(sessions), mClient(client) {}
    status_t getProgramInfoById(const Parcel& request, Parcel* reply) override {
        testsupport::serveControl(request, reply, *mSessions, mClient);
        return NO_ERROR;
    }

private:
    testsupport::FakeSessions* mSessions;
    sp<IChannelManagerClient> mClient;
};

using Entry = testsupport::FakeEntry<BnChannelManagerService, IChannelManager, IChannelManagerClient, Session>;

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const bool refuse = argc > 1 && strcmp(argv[1], "--refuse") == 0;
    return testsupport::serveFakeService("zorva.channelManager", new Entry(refuse));
}
