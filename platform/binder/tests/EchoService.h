// A test interface written the way service code writes one, and its service: enough
// operations to move integers, binders and blobs, to call back, to block, to fail, and
// to report what the service saw; and what process-level tests share around it.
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
        HOLD,
        RELAY,
        FAIL_WITH,
        REPLY_BLOB,
        FETCH_SESSION,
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
    // Returns when the service's gate lets one call through.
    virtual status_t hold() = 0;
    // One-way; `carried` (when not null) travels in the parcel too.
    virtual status_t onewaySeq(int32_t seq, const sp<android::IBinder>& carried = nullptr) = 0;
    virtual Log getLog() = 0;
    virtual Caller who() = 0;
    virtual sp<android::IBinder> newSession() = 0;
    virtual int32_t liveSessions() = 0;
    virtual status_t echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) = 0;
    // Starts a service thread that calls echoInt() on `binder` until a call fails.
    virtual void startCallbacks(const sp<android::IBinder>& binder) = 0;
    // echoInt(value) here when `hops` is 0, else relay(value, hops - 1) on the stored
    // object (-1 without one).
    virtual int32_t relay(int32_t value, int32_t hops) = 0;
    // The call fails with `status`.
    virtual status_t failWith(status_t status) = 0;
    // A reply of `size` bytes, byte i being blobByte(i).
    virtual status_t replyBlob(int32_t size, std::vector<uint8_t>* out) = 0;
    // Calls newSession() on the stored object and keeps what comes back: a reply that
    // carries an object. 1 when it was an object, 0 when null, -1 without a stored one.
    virtual int32_t fetchSession() = 0;
};

// What EchoService::dump() writes: 8 bytes.
constexpr char kDumpReport[] = "dumped.";

inline uint8_t blobByte(size_t i) {
    return uint8_t(i * 7);
}

class BpEcho : public android::BpInterface<IEcho> {
public:
    explicit BpEcho(const sp<android::IBinder>& impl);
    int32_t echoInt(int32_t value) override;
    sp<android::IBinder> echoBinder(const sp<android::IBinder>& binder) override;
    int32_t callBinder(const sp<android::IBinder>& binder, int32_t value) override;
    void store(const sp<android::IBinder>& binder) override;
    void drop() override;
    status_t block() override;
    status_t hold() override;
    status_t onewaySeq(int32_t seq, const sp<android::IBinder>& carried = nullptr) override;
    Log getLog() override;
    Caller who() override;
    sp<android::IBinder> newSession() override;
    int32_t liveSessions() override;
    status_t echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) override;
    void startCallbacks(const sp<android::IBinder>& binder) override;
    int32_t relay(int32_t value, int32_t hops) override;
    status_t failWith(status_t status) override;
    status_t replyBlob(int32_t size, std::vector<uint8_t>* out) override;
    int32_t fetchSession() override;
};

class BnEcho : public android::BnInterface<IEcho> {
public:
    status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                        uint32_t flags = 0) override;
};

// The service. `enteredFd` (when not -1) gets one byte each time a call enters block()
// or hold(); hold() returns once it has read one byte from `gateFd`.
class EchoService : public BnEcho {
public:
    explicit EchoService(int32_t offset = 1, int enteredFd = -1, int gateFd = -1)
        : mOffset(offset), mEnteredFd(enteredFd), mGateFd(gateFd) {}

    int32_t echoInt(int32_t value) override;
    sp<android::IBinder> echoBinder(const sp<android::IBinder>& binder) override { return binder; }
    int32_t callBinder(const sp<android::IBinder>& binder, int32_t value) override;
    void store(const sp<android::IBinder>& binder) override;
    void drop() override;
    status_t block() override;
    status_t hold() override;
    status_t onewaySeq(int32_t seq, const sp<android::IBinder>& carried = nullptr) override;
    Log getLog() override;
    Caller who() override;
    sp<android::IBinder> newSession() override;
    int32_t liveSessions() override;
    status_t echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) override;
    void startCallbacks(const sp<android::IBinder>& binder) override;
    int32_t relay(int32_t value, int32_t hops) override;
    status_t failWith(status_t status) override;
    status_t replyBlob(int32_t size, std::vector<uint8_t>* out) override;
    int32_t fetchSession() override;
    // Writes its report, kDumpReport, to `fd`: a service that writes for whoever asks.
    status_t dump(int fd, const android::Vector<android::String16>& args) override;

    // The thread id and the calling pid and uid of the last echoInt() call.
    std::atomic<int32_t> lastTid{0};
    std::atomic<int32_t> lastCallerPid{0};
    std::atomic<int32_t> lastCallerUid{-1};
    std::atomic<int32_t> calls{0};

private:
    bool signalEntered();

    const int32_t mOffset;
    const int mEnteredFd;
    const int mGateFd;
    std::mutex mLock;
    sp<android::IBinder> mStored;
    sp<android::IBinder> mFetched;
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

// Counts the deaths reported to it, and remembers the thread and object of the last.
class DeathCounter : public android::IBinder::DeathRecipient {
public:
    void binderDied(const android::wp<android::IBinder>& who) override;
    int count();
    std::string threadSeen();
    android::wp<android::IBinder> who();

private:
    std::mutex mLock;
    int mDeaths = 0;
    std::string mThread;
    android::wp<android::IBinder> mWho;
};

// The IEcho registered under `name`, or null.
sp<IEcho> lookup(const char* name);

// The body of a service process: starts the pool (at most `maxThreads` spawned threads
// when not -1), registers an EchoService(offset, enteredFd, gateFd) under `name`,
// writes one byte on readyFd and serves.
int serveEcho(const char* name, int readyFd, int gateFd = -1, int offset = 1, int enteredFd = -1,
              int maxThreads = -1);

}  // namespace ipctest
