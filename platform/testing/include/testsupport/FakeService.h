// The entry side of a fake service process for client tests. Each connection gets
// its own session, made as Session(sessions, client); the process answers the control
// commands below. A test sends them either through one of the service's pass-through
// operations (the command and its words after the interface token; the session hands
// the request to serveControl) or, for a service without one, through a control binder
// that serveFakeService registers beside the service (the same words, no token).
// <testsupport/FakeServiceControl.h> is the test's side.
#pragma once

#include <binder/Binder.h>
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
    // then the number of connections (refused ones included).
    kReportCalls = 1,
    // Followed by nEvt, ext1, ext2: the session sends that template event to its
    // client through the callback proxy. Not through the control binder, which has
    // no session.
    kSendEvent = 2,
    // Followed by code, nEvt, ext1, ext2: the process sends callback transaction
    // `code` with those three words to every connected client and replies when all
    // of them have handled it.
    kSendEventToAll = 3,
    // Followed by a strong binder: every later connection is answered with it as the
    // main interface (no session is made), e.g. with a binder whose process has died.
    kAnswerConnectionsWith = 4,
};

class FakeSessions {
public:
    virtual ~FakeSessions() = default;
    virtual void report(android::Parcel* reply) = 0;
    virtual void sendToAll(uint32_t code, int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void answerConnectionsWith(const android::sp<android::IBinder>& main) = 0;
};

// Carries out `command` if it needs no session (its words follow in `request`);
// false for any other command.
inline bool serveSessionlessControl(int32_t command, const android::Parcel& request, android::Parcel* reply,
                                    FakeSessions& sessions) {
    switch (command) {
        case kReportCalls:
            sessions.report(reply);
            return true;
        case kSendEventToAll: {
            const uint32_t code = uint32_t(request.readInt32());
            const int32_t nEvt = request.readInt32();
            const int32_t ext1 = request.readInt32();
            const int32_t ext2 = request.readInt32();
            sessions.sendToAll(code, nEvt, ext1, ext2);
            return true;
        }
        case kAnswerConnectionsWith:
            sessions.answerConnectionsWith(request.readStrongBinder());
            return true;
    }
    return false;
}

// Carries out the control command in `request` (read from its current position) for
// the session of `client`.
template <class Client>
void serveControl(const android::Parcel& request, android::Parcel* reply, FakeSessions& sessions,
                  const android::sp<Client>& client) {
    const int32_t command = request.readInt32();
    if (serveSessionlessControl(command, request, reply, sessions)) return;
    if (command == kSendEvent) {
        const int32_t nEvt = request.readInt32();
        const int32_t ext1 = request.readInt32();
        const int32_t ext2 = request.readInt32();
        if (client != nullptr) client->PostEvent_Template(nEvt, ext1, ext2);
    }
}

// Entry is the entry stub (BnXService), Main and Client the interfaces its connect
// deals in; Session derives from the fake main service, is made as
// Session(sessions, client) and has calls(). With `refuse` every connection is refused.
template <class Entry, class Main, class Client, class Session>
class FakeEntry : public Entry, public FakeSessions {
public:
    explicit FakeEntry(bool refuse) : mRefuse(refuse) {}

    android::sp<Main> connect(const android::sp<Client>& client) override {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mConnects;
        if (mRefuse) return nullptr;
        if (mAnswer != nullptr) return android::interface_cast<Main>(mAnswer);
        android::sp<Session> session = new Session(this, client);
        mSessions.push_back(session);
        mClients.push_back(client);
        return session;
    }

    void report(android::Parcel* reply) override {
        std::lock_guard<std::mutex> guard(mMutex);
        int32_t calls = 0;
        for (const android::sp<Session>& s : mSessions) calls += s->calls();
        reply->writeInt32(calls);
        reply->writeInt32(mConnects);
    }

    void sendToAll(uint32_t code, int32_t nEvt, int32_t ext1, int32_t ext2) override {
        std::vector<android::sp<Client>> clients;
        {
            std::lock_guard<std::mutex> guard(mMutex);
            clients = mClients;
        }
        for (const android::sp<Client>& client : clients) {
            if (client == nullptr) continue;
            android::Parcel request, answer;
            request.writeInterfaceToken(Client::descriptor);
            request.writeInt32(nEvt);
            request.writeInt32(ext1);
            request.writeInt32(ext2);
            android::IInterface::asBinder(client)->transact(code, request, &answer, 0);
        }
    }

    void answerConnectionsWith(const android::sp<android::IBinder>& main) override {
        std::lock_guard<std::mutex> guard(mMutex);
        mAnswer = main;
    }

private:
    const bool mRefuse;
    std::mutex mMutex;
    int32_t mConnects = 0;
    android::sp<android::IBinder> mAnswer;
    std::vector<android::sp<Session>> mSessions;
    std::vector<android::sp<Client>> mClients;
};

// The control binder: every transaction is one control command.
class FakeControlBinder : public android::BBinder {
public:
    explicit FakeControlBinder(FakeSessions* sessions) : mSessions(sessions) {}
    android::status_t onTransact(uint32_t, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t) override {
        serveSessionlessControl(data.readInt32(), data, reply, *mSessions);
        return android::NO_ERROR;
    }

private:
    FakeSessions* mSessions;
};

// Registers `entry` under `name` and serves it until the process is killed. With a
// `controlName`, a control binder for `sessions` is registered under it first, so a
// test that sees the service registered can steer it.
inline int serveFakeService(const char* name, const android::sp<android::IBinder>& entry,
                            FakeSessions* sessions = nullptr, const char* controlName = nullptr) {
    android::sp<android::IServiceManager> sm = android::defaultServiceManager();
    if (controlName != nullptr && sm->addService(android::String16(controlName),
                                                 new FakeControlBinder(sessions)) != android::NO_ERROR) {
        fprintf(stderr, "fake service: cannot register %s\n", controlName);
        return 1;
    }
    if (sm->addService(android::String16(name), entry) != android::NO_ERROR) {
        fprintf(stderr, "fake service: cannot register %s\n", name);
        return 1;
    }
    android::ProcessState::self()->startThreadPool();
    android::IPCThreadState::self()->joinThreadPool();
    return 0;
}

}  // namespace testsupport
