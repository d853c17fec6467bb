// The entry side of a fake service process for client tests. Each connection gets
// its own session, made as Session(sessions, client); a session answers the control
// commands below when a test sends them through one of the service's pass-through
// operations (the first word after the interface token).
#pragma once

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace testsupport {

enum FakeServiceCommand {
    // Reply: the operations received by all sessions (control commands excluded),
    // then the number of connections.
    kReportCalls = 1,
    // Followed by nEvt, ext1, ext2: the session sends that template event to its client.
    kSendEvent = 2,
};

class FakeSessions {
public:
    virtual ~FakeSessions() = default;
    virtual void report(android::Parcel* reply) = 0;
};

// Carries out the control command in `request` for the session of `client`.
template <class Client>
void serveControl(const android::Parcel& request, android::Parcel* reply, FakeSessions& sessions,
                  const android::sp<Client>& client) {
    switch (request.readInt32()) {
        case kReportCalls:
            sessions.report(reply);
            break;
        case kSendEvent: {
            const int32_t nEvt = request.readInt32();
            const int32_t ext1 = request.readInt32();
            const int32_t ext2 = request.readInt32();
            if (client != nullptr) client->PostEvent_Template(nEvt, ext1, ext2);
            break;
        }
    }
}

// Entry is the entry stub (BnXService), Main and Client the interfaces its connect
// deals in; Session derives from the fake main service and has calls(). With
// `refuse` every connection is refused.
template <class Entry, class Main, class Client, class Session>
class FakeEntry : public Entry, public FakeSessions {
public:
    explicit FakeEntry(bool refuse) : mRefuse(refuse) {}

    android::sp<Main> connect(const android::sp<Client>& client) override {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mConnects;
        if (mRefuse) return nullptr;
        android::sp<Session> session = new Session(this, client);
        mSessions.push_back(session);
        return session;
    }

    void report(android::Parcel* reply) override {
        std::lock_guard<std::mutex> guard(mMutex);
        int32_t calls = 0;
        for (const android::sp<Session>& s : mSessions) calls += s->calls();
        reply->writeInt32(calls);
        reply->writeInt32(mConnects);
    }

private:
    const bool mRefuse;
    std::mutex mMutex;
    int32_t mConnects = 0;
    std::vector<android::sp<Session>> mSessions;
};

// Registers `entry` under `name` and serves it until the process is killed.
inline int serveFakeService(const char* name, const android::sp<android::IBinder>& entry) {
    if (android::defaultServiceManager()->addService(android::String16(name), entry) != android::NO_ERROR) {
        fprintf(stderr, "fake service: cannot register %s\n", name);
        return 1;
    }
    android::ProcessState::self()->startThreadPool();
    android::IPCThreadState::self()->joinThreadPool();
    return 0;
}

}  // namespace testsupport
