// A scan manager service for the client tests: registers as "zorva.ScanManagerImpl"
// and gives each connecting client its own FakeScanManager session.
//   scanmanagerimpl_fake_service [--refuse]     --refuse: every connection is refused
// A test reads what the service saw, or makes it send an event, with the control
// commands of <testsupport/FakeService.h> sent through _getRegionInfo.
#include <platform/Console.h>
#include <scanmanagerimpl/IScanManagerImplService.h>
#include <testsupport/FakeService.h>

#include <cstring>

#include "FakeScanManager.h"

using namespace android;

namespace {

class Session : public scantest::FakeScanManager {
public:
    Session(testsupport::FakeSessions* sessions, const sp<IScanManagerImplClient>& client)
        : mSessions(sessions), mClient(client) {}
    status_t _getRegionInfo(const Parcel& request, Parcel* reply) override {
        testsupport::serveControl(request, reply, *mSessions, mClient);
        return NO_ERROR;
    }

private:
    testsupport::FakeSessions* mSessions;
    sp<IScanManagerImplClient> mClient;
};

using Entry = testsupport::FakeEntry<BnScanManagerImplService, IScanManagerImpl, IScanManagerImplClient, Session>;

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const bool refuse = argc > 1 && strcmp(argv[1], "--refuse") == 0;
    return testsupport::serveFakeService("zorva.ScanManagerImpl", new Entry(refuse));
}
