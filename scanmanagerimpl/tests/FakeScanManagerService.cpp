// A scan manager service for the client tests: registers as "zorva.ScanManagerImpl"
// and gives each connecting client its own FakeScanManager session.
//   scanmanagerimpl_fake_service [--refuse]     --refuse: every connection is refused
// A test reads what the service saw, or makes it send an event, with the commands of
// FakeServiceControl.h.
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Console.h>
#include <scanmanagerimpl/IScanManagerImplService.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "FakeScanManager.h"
#include "FakeServiceControl.h"

using namespace android;
using namespace scantest;

namespace {

class Entry;

class Session : public FakeScanManager {
public:
    Session(Entry* entry, const sp<IScanManagerImplClient>& client) : mEntry(entry), mClient(client) {}
    status_t _getRegionInfo(const Parcel& request, Parcel* reply) override;

private:
    Entry* mEntry;
    sp<IScanManagerImplClient> mClient;
};

class Entry : public BnScanManagerImplService {
public:
    explicit Entry(bool refuse) : mRefuse(refuse) {}

    sp<IScanManagerImpl> connect(const sp<IScanManagerImplClient>& client) override {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mConnects;
        if (mRefuse) return nullptr;
        sp<Session> session = new Session(this, client);
        mSessions.push_back(session);
        return session;
    }

    void report(Parcel* reply) {
        std::lock_guard<std::mutex> guard(mMutex);
        int32_t calls = 0;
        for (const sp<Session>& s : mSessions) calls += s->calls();
        reply->writeInt32(calls);
        reply->writeInt32(mConnects);
    }

private:
    const bool mRefuse;
    std::mutex mMutex;
    int32_t mConnects = 0;
    std::vector<sp<Session>> mSessions;
};

status_t Session::_getRegionInfo(const Parcel& request, Parcel* reply) {
    switch (request.readInt32()) {
        case kReportCalls:
            mEntry->report(reply);
            break;
        case kSendEvent: {
            const int32_t nEvt = request.readInt32();
            const int32_t ext1 = request.readInt32();
            const int32_t ext2 = request.readInt32();
            if (mClient != nullptr) mClient->PostEvent_Template(nEvt, ext1, ext2);
            break;
        }
    }
    return NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const bool refuse = argc > 1 && strcmp(argv[1], "--refuse") == 0;
    sp<Entry> entry = new Entry(refuse);
    if (defaultServiceManager()->addService(String16("zorva.ScanManagerImpl"), entry) != NO_ERROR) {
        fprintf(stderr, "scanmanagerimpl_fake_service: cannot register\n");
        return 1;
    }
    ProcessState::self()->startThreadPool();
    IPCThreadState::self()->joinThreadPool();
    return 0;
}
