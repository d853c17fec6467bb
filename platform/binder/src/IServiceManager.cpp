/*
 * Gives the process its service manager: defaultServiceManager() makes a proxy over the context
 * object on first use, under a lock, and hands out that same one afterwards. The proxy's calls
 * become transactions whose parcel starts with the interface token, followed by the arguments in
 * the order the receiver must read them. getService() polls through checkService() and so can
 * block its caller for seconds.
 */
#include <binder/IServiceManager.h>

#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>

#include <android/log.h>
#include <platform/Clock.h>
#include <utils/String8.h>

#include <mutex>

namespace android {

namespace {

constexpr int kLookupAttempts = 5;

// Allocated and never deleted, so the lock stays usable by calls made while static objects are
// being destroyed.
std::mutex& gDefaultLock = *new std::mutex;
sp<IServiceManager>* gDefaultServiceManager = nullptr;

}  // namespace

sp<IServiceManager> defaultServiceManager() {
    std::lock_guard<std::mutex> guard(gDefaultLock);
    if (gDefaultServiceManager == nullptr) {
        gDefaultServiceManager = new sp<IServiceManager>(
            interface_cast<IServiceManager>(ProcessState::self()->getContextObject(NULL)));
    }
    return *gDefaultServiceManager;
}

class BpServiceManager : public BpInterface<IServiceManager> {
public:
    explicit BpServiceManager(const sp<IBinder>& impl) : BpInterface<IServiceManager>(impl) {}

    virtual sp<IBinder> getService(const String16& name) const {
        // A miss costs a one-second sleep, the last one too: an absent service gives NULL after
        // about 5 seconds.
        for (int n = 0; n < kLookupAttempts; ++n) {
            sp<IBinder> svc = checkService(name);
            if (svc != NULL) return svc;
            __android_log_print(ANDROID_LOG_INFO, "ServiceManager", "Waiting for service %s...\n",
                                String8(name).c_str());
            platform::sleepSeconds(1);
        }
        return NULL;
    }

    virtual sp<IBinder> checkService(const String16& name) const {
        Parcel data, reply;
        data.writeInterfaceToken(IServiceManager::getInterfaceDescriptor());
        data.writeString16(name);
        remote()->transact(CHECK_SERVICE_TRANSACTION, data, &reply);
        // An empty reply has no room for an object and reads as NULL, which getService() takes as
        // a reason to wait.
        return reply.readStrongBinder();
    }

    virtual status_t addService(const String16& name, const sp<IBinder>& service, bool allowIsolated) {
        Parcel data, reply;
        data.writeInterfaceToken(IServiceManager::getInterfaceDescriptor());
        data.writeString16(name);
        data.writeStrongBinder(service);
        data.writeInt32(allowIsolated ? 1 : 0);
        const status_t err = remote()->transact(ADD_SERVICE_TRANSACTION, data, &reply);
        // A transport error is returned as it is; otherwise the result is the code the other side
        // put in the reply.
        return err == NO_ERROR ? reply.readExceptionCode() : err;
    }

    virtual Vector<String16> listServices() {
        Vector<String16> res;
        // Asks for index 0, 1, 2 and so on; the first transaction that fails ends the list,
        // whatever its error.
        for (int n = 0;; ++n) {
            Parcel data, reply;
            data.writeInterfaceToken(IServiceManager::getInterfaceDescriptor());
            data.writeInt32(n);
            if (remote()->transact(LIST_SERVICES_TRANSACTION, data, &reply) != NO_ERROR) break;
            res.add(reply.readString16());
        }
        return res;
    }
};

IMPLEMENT_META_INTERFACE(ServiceManager, "android.os.IServiceManager");

}  // namespace android
