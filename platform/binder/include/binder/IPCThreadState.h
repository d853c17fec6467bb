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
struct StatusSlot;
}
struct binder_transaction_data;

namespace android {

namespace direct {
struct Endpoint;
struct OwnLink;
struct Peer;
}  // namespace direct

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
    friend class BpBinder;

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
    // Runs `target`'s transaction as an incoming call of `pid`/`euid`; the thread's own
    // identity comes back afterwards.
    status_t runIncoming(BBinder* target, uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                         pid_t pid, uid_t euid);
    void fillParcel(Parcel* parcel, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                    size_t objectCount, uint32_t bufferToken, std::vector<int>* fds);
    static void freeBuffer(Parcel* parcel, const uint8_t* data, size_t dataSize, const size_t* objects,
                           size_t objectsSize, void* cookie);
    static void threadDestructor(void* st);

    // The direct path. A proxy's call goes direct when the daemon has given it a route, it
    // is synchronous and carries no objects, and either this thread handles no incoming
    // call and has a link to the owner, or it serves a direct call from the owner's process
    // (then the call goes back on that call's link, to the caller's waiting thread).
    // Otherwise it goes through the daemon, which may give the route with the reply.
    status_t transactProxy(BpBinder* proxy, uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags);
    // Both take a `reply` that is never null.
    status_t callDirect(direct::OwnLink* link, uint64_t route, uint32_t code, const Parcel& data, Parcel* reply,
                        uint32_t flags);
    status_t callBack(uint64_t route, uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags);
    // Waits for the reply of a call sent to `peer`, serving the call-backs it sends meanwhile.
    status_t waitDirect(const direct::Peer& peer, Parcel* reply);
    status_t waitDirectOn(const direct::Peer& peer, Parcel* reply);
    status_t serveCallBack(const direct::Peer& peer, void* block, const uint8_t* fixed, size_t dataSize, pid_t pid,
                           uid_t euid);
    direct::OwnLink* directLink(uint32_t process);
    void dropDirectLink(uint32_t process);
    // Serves the endpoint `id` that woke this looper, if it can take it.
    void serveDirect(uint64_t id, int ownEpoll);
    // Both return whether the looper still holds the endpoint (it has read bytes of the
    // caller's next frame); otherwise it let go of it just before the reply went out.
    bool serveDirectCall(const std::shared_ptr<direct::Endpoint>& e, void* block, const uint8_t* fixed,
                         size_t dataSize, pid_t pid, uid_t euid);
    bool replyDirect(const std::shared_ptr<direct::Endpoint>& e, const Parcel& reply, status_t status);
    // Runs an incoming direct call (or call-back) from `peer` and leaves its reply in `reply`.
    status_t runDirect(const direct::Peer& peer, BBinder* target, uint32_t code, const Parcel& data, Parcel* reply,
                       uint32_t flags, pid_t pid, uid_t euid);
    // The status of a direct reply as its frame states it; a reply that carries objects is
    // sent through the daemon here, to `peer`'s thread. Sets the size of the data to send.
    int32_t directReplyStatus(const direct::Peer& peer, const Parcel& reply, status_t status, size_t* dataSize);
    // A daemon call made while serving a direct call names that call's caller, whose
    // thread may then take call-backs through the daemon.
    void beforeDaemonCall(uint32_t flags);
    void adoptBuffer(Parcel* parcel, void* block, size_t dataSize);
    bool hasBufferedFrame() const;
    binderwire::StatusSlot* statusSlot() const;
    // Marks this looper free again before it reports its daemon work done.
    void freeLooperSlot();
    // Ends this looper's claim for direct calls (and answers the daemon's wish for a looper).
    void releaseDirectSlot();
    // Claims this looper for a direct call in its status-page slot; false when the daemon
    // has taken it for work.
    bool claimDirectSlot();
    // After a reply on `e` that kept the endpoint: waits briefly for its caller's next
    // call, and true with the slot claimed again when it comes; else lets go of `e`.
    bool keepServing(const std::shared_ptr<direct::Endpoint>& e);

    // On the kernel driver (Kernel.cpp).
    status_t kernelTransact(int32_t handle, uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags);
    status_t kernelSendReply(const Parcel& reply, status_t status);
    status_t kernelWaitForResponse(Parcel* reply, bool isReply = false);
    status_t kernelTalk(bool receive);
    bool kernelRead(void* out, size_t size);
    void kernelQueue(uint32_t command, const void* payload, size_t size);
    status_t kernelExecute(uint32_t command);
    void kernelExecuteTransaction(const binder_transaction_data& tr);
    void kernelNodeRefs(uint32_t command, uint64_t ptr, uint64_t cookie);
    void kernelFillParcel(Parcel* parcel, const binder_transaction_data& tr);
    static void kernelFreeBuffer(Parcel* parcel, const uint8_t* data, size_t dataSize, const size_t* objects,
                                 size_t objectsSize, void* cookie);
    void kernelJoinThreadPool(bool isMain);
    status_t kernelDeathNotice(int32_t handle, BpBinder* proxy, bool request);
    void kernelThreadExit();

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

    uint32_t mSlot = 0;    // in the status page, as the daemon gave it
    bool mLooper = false;  // in joinThreadPool
    int mServing = 0;      // incoming calls being handled on this thread, nested ones included
    std::vector<std::unique_ptr<direct::OwnLink>> mDirectLinks;  // one per owner process
    // The route that came with the last reply.
    bool mRouteArrived = false;
    uint32_t mRouteProcess = 0;
    uint32_t mRouteObject = 0;
    int mRouteFd = -1;       // the call socket's sending end
    int mRouteReplyFd = -1;  // the reply socket's receiving end
    // The direct call (or call-back) being served, at serving depth mDirectDepth.
    const direct::Peer* mServingDirect = nullptr;
    // The link of the innermost direct call (or call-back) this thread waits in.
    const direct::Peer* mWaitingOn = nullptr;
    int mDirectDepth = 0;
    bool mWoke = false;       // its caller was told to read its daemon connection too
    bool mUsedDaemon = false;  // this looper made daemon calls while serving it
    bool mDirectSlotHeld = false;  // its status-page slot says it serves a direct call
    bool mLingering = false;       // it replied and still holds the endpoint for the next call

    // The kernel driver: commands not yet written, returns not yet executed, and how
    // deep this thread is in waits for the driver.
    std::vector<uint8_t> mKernelOut;
    std::vector<uint8_t> mKernelIn;
    size_t mKernelInPos = 0;
    int mKernelDepth = 0;

    pid_t mCallingPid;
    uid_t mCallingUid;
    int32_t mStrictModePolicy = 0;
    int32_t mLastTransactionBinderFlags = 0;
};

}  // namespace android

#endif  // ANDROID_IPC_THREAD_STATE_H
