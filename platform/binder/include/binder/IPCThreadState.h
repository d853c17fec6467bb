// IPCThreadState: one per thread that talks binder. Each has its own connection to
// binderd, sends transactions and replies on it, and serves the calls, death notices
// and requests the daemon addresses to it.
#ifndef ANDROID_IPC_THREAD_STATE_H
#define ANDROID_IPC_THREAD_STATE_H

#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <utils/Errors.h>

#include <sys/types.h>

#include <memory>
#include <vector>

namespace binderwire {
class FdInbox;
}

namespace android {

class IPCThreadState {
public:
    // The calling thread's instance, made on first use.
    static IPCThreadState* self();
    // The calling thread's instance or null, without making one.
    static IPCThreadState* selfOrNull();

    sp<ProcessState> process();

    status_t clearLastError();

    // The sender of the incoming call being handled; outside a call this process.
    // One-way calls report pid 0.
    pid_t getCallingPid() const;
    int getCallingUid() const;

    void setStrictModePolicy(int32_t policy);
    int32_t getStrictModePolicy() const;

    void setLastTransactionBinderFlags(int32_t flags);
    int32_t getLastTransactionBinderFlags() const;

    // Makes this process the caller; the token restores the previous identity.
    int64_t clearCallingIdentity();
    void restoreCallingIdentity(int64_t token);

    // Serves incoming work on this thread until the connection ends.
    void joinThreadPool(bool isMain = true);

    // Commands are written as they are made; nothing waits in a buffer.
    void flushCommands();

    // Stops the calling thread's looper after the current command (shutdown() also
    // drops the thread's connection).
    void stopProcess(bool immediate = true);

    status_t transact(int32_t handle, uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags);

    // Asks the daemon for death notices of `handle` (cookie: the proxy).
    status_t requestDeathNotification(int32_t handle, BpBinder* proxy);
    status_t clearDeathNotification(int32_t handle, BpBinder* proxy);

    // Drops the calling thread's instance and its connection.
    static void shutdown();

private:
    IPCThreadState();
    ~IPCThreadState();

    struct Frame {
        uint32_t command;
        const uint8_t* payload;
        size_t size;
        // Descriptors that came with the frame; whoever handles it installs or closes them.
        std::vector<int> fds;
    };

    bool ensureConnected();
    status_t sendTransaction(int32_t handle, uint32_t code, const Parcel& data, uint32_t flags);
    status_t sendReply(const Parcel& reply, status_t status);
    status_t sendSimple(uint32_t command, const void* payload, size_t size);
    status_t waitForResponse(Parcel* reply, bool oneway);
    // Reads the next frame; false when the connection ended.
    bool readFrame(Frame* out);
    // Runs one command addressed to this thread; false for a frame this thread cannot take.
    status_t executeCommand(Frame& frame);
    void executeTransaction(Frame& frame);
    void fillParcel(Parcel* parcel, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                    size_t objectCount, uint32_t bufferToken, std::vector<int>* fds);
    static void freeBuffer(Parcel* parcel, const uint8_t* data, size_t dataSize, const size_t* objects,
                           size_t objectsSize, void* cookie);
    static void threadDestructor(void* st);

    const sp<ProcessState> mProcess;
    int mSocket = -1;
    bool mBroken = false;
    bool mConnectLogged = false;
    bool mStop = false;
    std::vector<uint8_t> mIn;
    size_t mInStart = 0;
    size_t mInEnd = 0;
    uint64_t mInTotal = 0;  // bytes ever read: places received descriptors in the stream
    std::unique_ptr<binderwire::FdInbox> mFdInbox;

    pid_t mCallingPid;
    uid_t mCallingUid;
    int32_t mStrictModePolicy = 0;
    int32_t mLastTransactionBinderFlags = 0;
};

}  // namespace android

#endif  // ANDROID_IPC_THREAD_STATE_H
