// ProcessState: this process's connection to binderd, its table of proxies (one per
// handle) and its binder thread pool.
#ifndef ANDROID_PROCESS_STATE_H
#define ANDROID_PROCESS_STATE_H

#include <binder/IBinder.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

#include <sys/types.h>

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

namespace binderwire {
struct StatusPage;
}

namespace android {

class BBinder;
class IPCThreadState;
class Parcel;

class ProcessState : public virtual RefBase {
public:
    // The process-wide instance, connected to the daemon on first use. It lives until
    // the process ends.
    static sp<ProcessState> self();

    // The service manager (handle 0).
    sp<IBinder> getContextObject(const sp<IBinder>& caller);

    // Starts the first looper thread; later calls do nothing.
    void startThreadPool();

    // The single proxy of `handle` in this process, made when there is none.
    sp<IBinder> getStrongProxyForHandle(int32_t handle);
    wp<IBinder> getWeakProxyForHandle(int32_t handle);

    // Starts a looper thread named by makeBinderThreadName().
    void spawnPooledThread(bool isMain);

    // How many threads the daemon may ask this process to spawn (15 by default); the
    // thread of startThreadPool() and threads that join the pool themselves are extra.
    status_t setThreadPoolMaxThreadCount(size_t maxThreads);

    // Renames the calling thread as the next pool thread.
    void giveThreadPoolName();

    // "Binder_%X", numbered from 1.
    String8 makeBinderThreadName();

    // False when the daemon could not be reached; every transaction then fails.
    bool isConnected() const { return mProcessId != 0 || mDriverFd >= 0; }

    // Whether this process talks to the kernel's binder driver rather than to binderd.
    bool usesKernel() const { return mDriverFd >= 0; }

    // On the kernel driver: makes this process the context manager, serving handle 0
    // with `object`. False (and a log line) when the driver refuses, or on binderd.
    bool becomeContextManager(const sp<BBinder>& object);

private:
    friend class IPCThreadState;
    friend class BpBinder;

    ProcessState();
    ~ProcessState();
    ProcessState(const ProcessState&);
    ProcessState& operator=(const ProcessState&);

    struct handle_entry {
        BpBinder* binder = nullptr;
        RefBase::weakref_type* refs = nullptr;
        uint32_t proxies = 0;    // proxies of this handle not yet destroyed
        uint32_t pins = 0;       // received buffers that carry this handle
        uint32_t delivered = 0;  // times the daemon delivered it since the last release
        bool driverHeld = false;  // the kernel driver counts this process's reference
    };

    // The socket path: BINDER_SOCKET or the default.
    String8 mSocketPath;  // binderd's socket, when the process talks to binderd

    // The kernel driver (Kernel.cpp): opens and maps the device; writes commands that
    // need no answer; takes or drops the process's reference on a handle.
    bool openDriver(const char* device);
    void driverCommand(const void* commands, size_t size);
    void driverHandleRefs(int32_t handle, bool acquire);
    status_t driverSetMaxThreads(size_t maxThreads);
    // Takes (or gives back) a strong or weak reference on an own object for the driver,
    // which says that other processes hold it (BR_ACQUIRE/BR_INCREFS, and their releases).
    void driverHolds(uint64_t ptr, uint64_t cookie, bool strong, bool take);

    // Sends one process-level command (no answer is awaited) on the process socket.
    void sendCommand(uint32_t command, const void* payload, size_t size);

    // Outgoing local objects: each BINDER object sent holds the object until the
    // daemon gives the count back.
    void acquireLocalObjects(const uint8_t* data, size_t dataSize, const size_t* objects, size_t count);
    void releaseLocalObject(uint64_t cookie, uint32_t count);

    // Incoming handles pin their table entry until the buffer that carried them goes.
    void pinReceivedHandles(const uint8_t* data, size_t dataSize, const size_t* objects, size_t count);
    void unpinReceivedHandles(const uint8_t* data, size_t dataSize, const size_t* objects, size_t count);

    // A proxy is going away: its entry goes (and the handle is released) once nothing
    // else holds it.
    void expungeHandle(int32_t handle, BpBinder* binder);
    void releaseEntryLocked(int32_t handle, std::map<int32_t, handle_entry>::iterator it);

    // The proxy for a death notice, when it is still alive.
    sp<BpBinder> proxyForDeathNotice(int32_t handle, uint64_t cookie);
    // The live proxy whose address is `cookie`, if any (the kernel's death notices name
    // only the cookie).
    sp<BpBinder> proxyForCookie(uint64_t cookie);

    static void onProcessExit();

    // Starts one more pool thread, within the maximum and one start at a time: on the
    // daemon's request, or when the last free looper took a direct call.
    void spawnOneLooper();

    int mSocket = -1;
    uint32_t mProcessId = 0;
    int mDriverFd = -1;
    void* mReceiveArea = nullptr;
    sp<BBinder> mContextObject;
    std::mutex mSendLock;

    std::mutex mLock;  // guards the tables below
    std::map<int32_t, handle_entry> mHandleToObject;
    std::unordered_map<uint64_t, uint32_t> mLocalObjects;
    struct DriverHold {
        uint32_t strong = 0;
        uint32_t weak = 0;
    };
    std::unordered_map<uint64_t, DriverHold> mDriverHolds;  // by object, on the kernel's driver

    std::atomic<bool> mThreadPoolStarted{false};
    std::atomic<int32_t> mThreadPoolSeq{1};
    size_t mMaxThreads = 15;
    // Shared with the daemon; null when the daemon could not make it (no direct path then).
    binderwire::StatusPage* mStatusPage = nullptr;
    std::atomic<size_t> mSpawned{0};  // pool threads started on request (not the main one)
    std::atomic<bool> mSpawnPending{false};
};

}  // namespace android

#endif  // ANDROID_PROCESS_STATE_H
