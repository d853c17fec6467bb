// ProcessState and the library's exit policy.
//
// Exit: the process state is never destroyed, and each binder thread keeps its own
// state until the thread ends. When the process begins to exit (exit() or a return
// from main), an atexit handler runs ahead of the static destructors of everything
// that existed before the first binder use: it marks the process as exiting, waits a
// short while for calls that pool threads are executing to return, and from then on
// binder threads take no new work: a thread that receives a transaction or a death
// notice blocks for good instead of running it, and the process ends around it.
#include <binder/ProcessState.h>

#include <binder/Binder.h>
#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>

#include <FlatBinderObject.h>
#include <android/log.h>

#include "Transport.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace android {

using namespace binderwire;

namespace {

const char* const kTag = "ProcessState";

std::mutex& gProcessLock = *new std::mutex;
sp<ProcessState>* gProcess = nullptr;

// Handlers count themselves without a lock; the exit and a handler that starts at the
// same moment meet through the two sequentially consistent atomics (a handler either
// sees `exiting` and backs out, or the exit sees it counted and waits for it).
struct ExitState {
    std::mutex lock;  // for the exit's wait only
    std::condition_variable idle;
    std::atomic<bool> exiting{false};
    pthread_t exitThread{};  // written before `exiting` is set
    std::atomic<int> handlers{0};
};
ExitState& gExit = *new ExitState;
thread_local int tInHandler = 0;

// How long the exit handler lets calls in progress finish.
constexpr auto kExitGrace = std::chrono::milliseconds(500);

bool readObjectAt(const uint8_t* data, size_t dataSize, uint64_t offset, flat_binder_object* obj) {
    if (offset > dataSize || dataSize - offset < sizeof *obj) return false;
    memcpy(obj, data + offset, sizeof *obj);
    return true;
}

// Calls fn for each object of a received parcel whose type is one of the two given.
template <class Fn>
void forEachObject(const uint8_t* data, size_t dataSize, const size_t* objects, size_t count,
                   uint32_t strongType, uint32_t weakType, Fn fn) {
    for (size_t i = 0; i < count; ++i) {
        flat_binder_object obj;
        if (!readObjectAt(data, dataSize, objects[i], &obj)) continue;
        if (obj.type == strongType || obj.type == weakType) fn(obj);
    }
}

}  // namespace

namespace transport {

namespace {

void leaveHandlerCount() {
    gExit.handlers.fetch_sub(1);
    if (gExit.exiting.load()) {
        std::lock_guard<std::mutex> guard(gExit.lock);
        gExit.idle.notify_all();
    }
}

}  // namespace

bool exiting() {
    return gExit.exiting.load();
}

bool enterHandler() {
    gExit.handlers.fetch_add(1);
    if (gExit.exiting.load() && !pthread_equal(gExit.exitThread, pthread_self())) {
        leaveHandlerCount();
        return false;
    }
    tInHandler++;
    return true;
}

void leaveHandler() {
    tInHandler--;
    leaveHandlerCount();
}

void park() {
    for (;;) pause();
}

}  // namespace transport

void ProcessState::onProcessExit() {
    std::unique_lock<std::mutex> guard(gExit.lock);
    gExit.exitThread = pthread_self();
    gExit.exiting.store(true);
    const int own = tInHandler;
    gExit.idle.wait_for(guard, kExitGrace, [own] { return gExit.handlers.load() <= own; });
}

sp<ProcessState> ProcessState::self() {
    std::lock_guard<std::mutex> guard(gProcessLock);
    if (gProcess == nullptr) gProcess = new sp<ProcessState>(new ProcessState);
    return *gProcess;
}

ProcessState::ProcessState() {
    atexit(&ProcessState::onProcessExit);
    const transport::Route route = transport::chooseRoute();
    if (route.kernel) {
        openDriver(route.path.c_str());
        return;
    }
    mSocketPath = String8(route.path.c_str());
    const String8& path = mSocketPath;
    std::string error;
    int pageFd = -1;
    mSocket = transport::connectDaemon(path.c_str(), ROLE_PROCESS, 0, &mProcessId, &error, &pageFd);
    if (pageFd >= 0) {
        // Without the status page the process works as well, through the daemon alone.
        void* page = mmap(nullptr, sizeof(StatusPage), PROT_READ | PROT_WRITE, MAP_SHARED, pageFd, 0);
        if (page != MAP_FAILED) mStatusPage = static_cast<StatusPage*>(page);
        close(pageFd);
    }
    if (mSocket < 0) {
        mProcessId = 0;
        __android_log_print(ANDROID_LOG_ERROR, kTag,
                            "binderd is not reachable at %s (%s): binder calls will fail", path.c_str(),
                            error.c_str());
    }
}

ProcessState::~ProcessState() {
    if (mSocket >= 0) close(mSocket);
    if (mDriverFd >= 0) close(mDriverFd);
}

void ProcessState::sendCommand(uint32_t command, const void* payload, size_t size) {
    if (mSocket < 0) return;
    std::lock_guard<std::mutex> guard(mSendLock);
    transport::writeSimple(mSocket, command, payload, size);
}

sp<IBinder> ProcessState::getContextObject(const sp<IBinder>& /*caller*/) {
    return getStrongProxyForHandle(0);
}

sp<IBinder> ProcessState::getStrongProxyForHandle(int32_t handle) {
    std::lock_guard<std::mutex> guard(mLock);
    handle_entry& e = mHandleToObject[handle];
    // A proxy whose last strong reference is going away cannot be revived: make a new
    // one, and let the old one find itself replaced when it expunges its entry.
    if (e.binder != nullptr && e.refs->attemptIncStrong(this)) {
        sp<IBinder> result = e.binder;
        e.binder->decStrong(this);
        return result;
    }
    BpBinder* b = new BpBinder(handle);
    e.binder = b;
    e.refs = b->getWeakRefs();
    e.proxies++;
    // On the kernel driver the process holds the handle for as long as it has a proxy;
    // a received buffer that brought it holds it until then.
    if (usesKernel() && !e.driverHeld) {
        e.driverHeld = true;
        driverHandleRefs(handle, true);
    }
    return b;
}

wp<IBinder> ProcessState::getWeakProxyForHandle(int32_t handle) {
    return getStrongProxyForHandle(handle);
}

void ProcessState::expungeHandle(int32_t handle, BpBinder* binder) {
    std::lock_guard<std::mutex> guard(mLock);
    auto it = mHandleToObject.find(handle);
    if (it == mHandleToObject.end()) return;
    handle_entry& e = it->second;
    if (e.proxies > 0) e.proxies--;
    if (e.binder == binder) {
        e.binder = nullptr;
        e.refs = nullptr;
    }
    releaseEntryLocked(handle, it);
}

void ProcessState::releaseEntryLocked(int32_t handle, std::map<int32_t, handle_entry>::iterator it) {
    const handle_entry& e = it->second;
    if (e.proxies > 0 || e.pins > 0) return;
    const HandleCount hc{uint32_t(handle), e.delivered};
    const bool driverHeld = e.driverHeld;
    mHandleToObject.erase(it);
    if (driverHeld) driverHandleRefs(handle, false);
    if (handle != 0 && hc.count > 0) sendCommand(CMD_RELEASE_HANDLE, &hc, sizeof hc);
}

void ProcessState::pinReceivedHandles(const uint8_t* data, size_t dataSize, const size_t* objects,
                                      size_t count) {
    if (count == 0) return;
    std::lock_guard<std::mutex> guard(mLock);
    forEachObject(data, dataSize, objects, count, BINDER_TYPE_HANDLE, BINDER_TYPE_WEAK_HANDLE,
                  [&](const flat_binder_object& obj) {
                      if (obj.handle == 0) return;
                      handle_entry& e = mHandleToObject[int32_t(obj.handle)];
                      e.delivered++;
                      e.pins++;
                  });
}

void ProcessState::unpinReceivedHandles(const uint8_t* data, size_t dataSize, const size_t* objects,
                                        size_t count) {
    if (count == 0) return;
    std::lock_guard<std::mutex> guard(mLock);
    forEachObject(data, dataSize, objects, count, BINDER_TYPE_HANDLE, BINDER_TYPE_WEAK_HANDLE,
                  [&](const flat_binder_object& obj) {
                      if (obj.handle == 0) return;
                      auto it = mHandleToObject.find(int32_t(obj.handle));
                      if (it == mHandleToObject.end()) return;
                      if (it->second.pins > 0) it->second.pins--;
                      releaseEntryLocked(int32_t(obj.handle), it);
                  });
}

void ProcessState::acquireLocalObjects(const uint8_t* data, size_t dataSize, const size_t* objects,
                                       size_t count) {
    if (count == 0) return;
    std::lock_guard<std::mutex> guard(mLock);
    forEachObject(data, dataSize, objects, count, BINDER_TYPE_BINDER, BINDER_TYPE_WEAK_BINDER,
                  [&](const flat_binder_object& obj) {
                      if (obj.binder == 0 || obj.cookie == 0) return;
                      uint32_t& held = mLocalObjects[obj.cookie];
                      // The parcel holds the object now; from here the daemon's count does.
                      if (held++ == 0) reinterpret_cast<IBinder*>(uintptr_t(obj.cookie))->incStrong(this);
                  });
}

void ProcessState::releaseLocalObject(uint64_t cookie, uint32_t count) {
    IBinder* release = nullptr;
    {
        std::lock_guard<std::mutex> guard(mLock);
        auto it = mLocalObjects.find(cookie);
        if (it == mLocalObjects.end()) return;
        it->second -= count < it->second ? count : it->second;
        if (it->second == 0) {
            release = reinterpret_cast<IBinder*>(uintptr_t(cookie));
            mLocalObjects.erase(it);
        }
    }
    if (release != nullptr) release->decStrong(this);
}

sp<BpBinder> ProcessState::proxyForDeathNotice(int32_t handle, uint64_t cookie) {
    std::lock_guard<std::mutex> guard(mLock);
    auto it = mHandleToObject.find(handle);
    if (it == mHandleToObject.end()) return nullptr;
    handle_entry& e = it->second;
    if (e.binder == nullptr || uint64_t(uintptr_t(e.binder)) != cookie || !e.refs->attemptIncStrong(this))
        return nullptr;
    sp<BpBinder> result = e.binder;
    e.binder->decStrong(this);
    return result;
}

sp<BpBinder> ProcessState::proxyForCookie(uint64_t cookie) {
    std::lock_guard<std::mutex> guard(mLock);
    for (auto& [handle, e] : mHandleToObject) {
        if (e.binder == nullptr || uint64_t(uintptr_t(e.binder)) != cookie || !e.refs->attemptIncStrong(this))
            continue;
        sp<BpBinder> result = e.binder;
        e.binder->decStrong(this);
        return result;
    }
    return nullptr;
}

void ProcessState::startThreadPool() {
    bool expected = false;
    if (mThreadPoolStarted.compare_exchange_strong(expected, true)) spawnPooledThread(true);
}

String8 ProcessState::makeBinderThreadName() {
    const int32_t s = mThreadPoolSeq.fetch_add(1);
    String8 name;
    name.appendFormat("Binder_%X", s);
    return name;
}

void ProcessState::giveThreadPoolName() {
    prctl(PR_SET_NAME, makeBinderThreadName().c_str());
}

namespace {

struct PoolThreadStart {
    bool isMain;
    String8 name;
};

void* poolThreadMain(void* arg) {
    PoolThreadStart* start = static_cast<PoolThreadStart*>(arg);
    prctl(PR_SET_NAME, start->name.c_str());
    const bool isMain = start->isMain;
    delete start;
    IPCThreadState::self()->joinThreadPool(isMain);
    return nullptr;
}

}  // namespace

void ProcessState::spawnOneLooper() {
    // One start at a time, whoever asks (the daemon, or a looper that took the last free
    // place for a direct call), so that two starts cannot both pass the maximum's check. A
    // start declined while another is under way ends with that thread's registration.
    if (mSpawnPending.exchange(true)) return;
    if (mSpawned.load() < mMaxThreads)
        spawnPooledThread(false);
    else
        mSpawnPending = false;
}

void ProcessState::spawnPooledThread(bool isMain) {
    if (!isConnected() || transport::exiting()) return;
    PoolThreadStart* start = new PoolThreadStart{isMain, makeBinderThreadName()};
    if (!isMain) mSpawned++;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (pthread_create(&thread, &attr, poolThreadMain, start) != 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot start binder thread %s", start->name.c_str());
        if (!isMain) mSpawned--;
        mSpawnPending = false;
        delete start;
    }
    pthread_attr_destroy(&attr);
}

status_t ProcessState::setThreadPoolMaxThreadCount(size_t maxThreads) {
    if (!isConnected()) return NO_INIT;
    mMaxThreads = maxThreads;
    if (usesKernel()) return driverSetMaxThreads(maxThreads);
    const MaxThreads mt{uint32_t(maxThreads), 0};
    sendCommand(CMD_SET_MAX_THREADS, &mt, sizeof mt);
    return NO_ERROR;
}

}  // namespace android
