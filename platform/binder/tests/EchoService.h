// A test interface written the way service code writes one, and its service: enough
// operations to move integers, binders and blobs, to call back, to block, and to
// report what the service saw.
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ipctest {

using android::sp;
using android::status_t;

class IEcho : public android::IInterface {
public:
    DECLARE_META_INTERFACE(Echo);

    enum {
        ECHO_INT = android::IBinder::FIRST_CALL_TRANSACTION,
        ECHO_BINDER,
        CALL_BINDER,
        STORE,
        DROP,
        BLOCK,
        ONEWAY_SEQ,
        GET_LOG,
        WHO,
        NEW_SESSION,
        LIVE_SESSIONS,
        ECHO_BLOB,
        START_CALLBACKS,
    };

    struct Log {
        std::vector<int32_t> seqs;
        int32_t maxConcurrent = 0;
        int32_t lastOnewayPid = -1;
    };
    struct Caller {
        int32_t pid = 0;
        int32_t uid = 0;
        std::string threadName;
        int32_t tid = 0;
    };

    // value + the service's offset
    virtual int32_t echoInt(int32_t value) = 0;
    virtual sp<android::IBinder> echoBinder(const sp<android::IBinder>& binder) = 0;
    // Calls echoInt(value) on `binder` (an IEcho) and returns its result.
    virtual int32_t callBinder(const sp<android::IBinder>& binder, int32_t value) = 0;
    virtual void store(const sp<android::IBinder>& binder) = 0;
    virtual void drop() = 0;
    // Does not return; the call ends when the service dies.
    virtual status_t block() = 0;
    virtual status_t onewaySeq(int32_t seq) = 0;
    virtual Log getLog() = 0;
    virtual Caller who() = 0;
    virtual sp<android::IBinder> newSession() = 0;
    virtual int32_t liveSessions() = 0;
    virtual status_t echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) = 0;
    // Starts a service thread that calls echoInt() on `binder` until a call fails.
    virtual void startCallbacks(const sp<android::IBinder>& binder) = 0;
};

class BpEcho : public android::BpInterface<IEcho> {
public:
    explicit BpEcho(const sp<android::IBinder>& impl);
    int32_t echoInt(int32_t value) override;
    sp<android::IBinder> echoBinder(const sp<android::IBinder>& binder) override;
    int32_t callBinder(const sp<android::IBinder>& binder, int32_t value) override;
    void store(const sp<android::IBinder>& binder) override;
    void drop() override;
    status_t block() override;
    status_t onewaySeq(int32_t seq) override;
    Log getLog() override;
    Caller who() override;
    sp<android::IBinder> newSession() override;
    int32_t liveSessions() override;
    status_t echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) override;
    void startCallbacks(const sp<android::IBinder>& binder) override;
};

class BnEcho : public android::BnInterface<IEcho> {
public:
    status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                        uint32_t flags = 0) override;
};

// The service. `enteredFd` (when not -1) gets one byte each time a call enters block().
class EchoService : public BnEcho {
public:
    explicit EchoService(int32_t offset = 1, int enteredFd = -1) : mOffset(offset), mEnteredFd(enteredFd) {}

    int32_t echoInt(int32_t value) override;
    sp<android::IBinder> echoBinder(const sp<android::IBinder>& binder) override { return binder; }
    int32_t callBinder(const sp<android::IBinder>& binder, int32_t value) override;
    void store(const sp<android::IBinder>& binder) override;
    void drop() override;
    status_t block() override;
    status_t onewaySeq(int32_t seq) override;
    Log getLog() override;
    Caller who() override;
    sp<android::IBinder> newSession() override;
    int32_t liveSessions() override;
    status_t echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) override;
    void startCallbacks(const sp<android::IBinder>& binder) override;

    // The thread id of the last echoInt() call.
    std::atomic<int32_t> lastTid{0};
    std::atomic<int32_t> calls{0};

private:
    const int32_t mOffset;
    const int mEnteredFd;
    std::mutex mLock;
    sp<android::IBinder> mStored;
    Log mLog;
    std::atomic<int32_t> mActive{0};
    Caller mLastCaller;
};

// A local object that reports its destruction.
class Tracked : public android::BBinder {
public:
    explicit Tracked(std::atomic<int>* live) : mLive(live) { ++*mLive; }
    ~Tracked() override { --*mLive; }

private:
    std::atomic<int>* mLive;
};

}  // namespace ipctest
