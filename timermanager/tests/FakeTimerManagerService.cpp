// A timer manager service for the client tests: registers as "zorva.TimerManager" and
// gives each connecting client its own FakeTimerManager session.
//   timermanager_fake_service [--refuse]     --refuse: every connection is refused
// A test reads what the service saw, or makes it send an event, through the control
// binder of FakeServiceControl.h.
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Console.h>
#include <timermanager/ITimerManagerService.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "FakeServiceControl.h"
#include "FakeTimerManager.h"

using namespace android;
using namespace timermanagertest;

namespace {

struct Connection {
    sp<FakeTimerManager> session;
    sp<ITimerManagerClient> client;
};

class Entry : public BnTimerManagerService {
public:
    explicit Entry(bool refuse) : mRefuse(refuse) {}

    sp<ITimerManager> connect(const sp<ITimerManagerClient>& client) override {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mConnects;
        if (mRefuse) return nullptr;
        Connection c{new FakeTimerManager(), client};
        mConnections.push_back(c);
        return c.session;
    }

    std::vector<Connection> connections() {
        std::lock_guard<std::mutex> guard(mMutex);
        return mConnections;
    }
    int32_t connects() {
        std::lock_guard<std::mutex> guard(mMutex);
        return mConnects;
    }

private:
    const bool mRefuse;
    std::mutex mMutex;
    int32_t mConnects = 0;
    std::vector<Connection> mConnections;
};

class Control : public BBinder {
public:
    explicit Control(const sp<Entry>& entry) : mEntry(entry) {}

    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t) override {
        switch (code) {
            case kSendEvent: {
                const uint32_t event = uint32_t(data.readInt32());
                const int32_t nEvt = data.readInt32();
                const int32_t ext1 = data.readInt32();
                const int32_t ext2 = data.readInt32();
                for (const Connection& c : mEntry->connections()) {
                    Parcel request, answer;
                    request.writeInterfaceToken(ITimerManagerClient::descriptor);
                    request.writeInt32(nEvt);
                    request.writeInt32(ext1);
                    request.writeInt32(ext2);
                    IInterface::asBinder(c.client)->transact(event, request, &answer, 0);
                }
                return NO_ERROR;
            }
            case kReportCalls: {
                int32_t calls = 0;
                for (const Connection& c : mEntry->connections()) calls += c.session->calls();
                reply->writeInt32(calls);
                reply->writeInt32(mEntry->connects());
                return NO_ERROR;
            }
        }
        return UNKNOWN_TRANSACTION;
    }

private:
    sp<Entry> mEntry;
};

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const bool refuse = argc > 1 && strcmp(argv[1], "--refuse") == 0;
    sp<Entry> entry = new Entry(refuse);
    sp<IServiceManager> sm = defaultServiceManager();
    // The control binder first: a test that sees the service registered can steer it.
    if (sm->addService(String16(kControlName), new Control(entry)) != NO_ERROR ||
        sm->addService(String16("zorva.TimerManager"), entry) != NO_ERROR) {
        fprintf(stderr, "timermanager_fake_service: cannot register\n");
        return 1;
    }
    ProcessState::self()->startThreadPool();
    IPCThreadState::self()->joinThreadPool();
    return 0;
}
