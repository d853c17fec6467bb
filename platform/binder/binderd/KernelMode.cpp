// binderd on the kernel's binder driver: the context manager, serving handle 0 with the
// same service manager as in binderd's own mode. The kernel is the driver: it routes the
// calls, translates the objects and vouches for the callers. The names hold proxies of
// the services, and each proxy's death notice drops its names.
#include "KernelMode.h"

#include "ServiceManager.h"

#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace binderd {

namespace {

using namespace android;

class KernelServiceManager : public BBinder, public IBinder::DeathRecipient, private ServiceManager::Host {
public:
    KernelServiceManager() : mServices(this, geteuid()) {}

    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t /*flags*/) override {
        const uid_t caller = uid_t(IPCThreadState::self()->getCallingUid());
        const size_t* objects = data.ipcObjects();
        const size_t count = data.ipcObjectsCount();
        std::lock_guard<std::mutex> guard(mLock);
        const ServiceManager::Reply r =
            mServices.call(caller, code, data.data(), data.dataSize(), [&](size_t at) {
                for (size_t i = 0; i < count; ++i)
                    if (objects[i] == at) return true;
                return false;
            });
        if (r.status != 0) return r.status;
        if (r.hasObject) return reply->writeStrongBinder(mHeld[r.handle].proxy);
        return reply->write(r.words.data(), r.words.size());
    }

    void binderDied(const wp<IBinder>& who) override {
        std::lock_guard<std::mutex> guard(mLock);
        for (auto& [handle, held] : mHeld) {
            if (held.proxy.get() != who.unsafe_get()) continue;
            mServices.dropObject(handle);
            return;
        }
    }

private:
    struct Held {
        sp<IBinder> proxy;
        uint32_t names = 0;
    };

    bool hold(uint32_t handle) override {
        Held& held = mHeld[handle];
        if (held.names == 0) {
            held.proxy = ProcessState::self()->getStrongProxyForHandle(int32_t(handle));
            if (held.proxy == nullptr || held.proxy->linkToDeath(this) != NO_ERROR) {
                mHeld.erase(handle);
                return false;
            }
        }
        held.names++;
        return true;
    }

    void release(uint32_t handle) override {
        auto it = mHeld.find(handle);
        if (it == mHeld.end() || --it->second.names > 0) return;
        it->second.proxy->unlinkToDeath(this);
        mHeld.erase(it);
    }

    // The driver's state is in debugfs: binderctl reads it there.
    bool processStatus(std::vector<uint8_t>*) override { return false; }

    std::mutex mLock;  // guards both below: calls come on several pool threads
    ServiceManager mServices;
    std::map<uint32_t, Held> mHeld;  // by handle in this process
};

}  // namespace

int runKernelMode(const char* device) {
    // The library opens the device this names (see the transport's choice).
    setenv("BINDER_DEVICE", device, 1);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    sp<ProcessState> process = ProcessState::self();
    if (!process->usesKernel()) return 1;  // the library said why
    sp<KernelServiceManager> manager = new KernelServiceManager;
    if (!process->becomeContextManager(manager)) return 1;
    fprintf(stderr, "binderd: context manager on %s\n", device);
    fflush(stderr);
    process->startThreadPool();

    int signal = 0;
    sigwait(&stopSignals, &signal);
    fprintf(stderr, "binderd: stopped\n");
    fflush(stderr);
    // The pool threads are left to the exit: the process ends around them.
    exit(0);
}

}  // namespace binderd
