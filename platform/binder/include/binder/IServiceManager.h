// The service manager interface (handle 0, served by binderd): services are found
// and registered by name.
#ifndef ANDROID_ISERVICE_MANAGER_H
#define ANDROID_ISERVICE_MANAGER_H

#include <binder/IInterface.h>
#include <utils/String16.h>
#include <utils/Vector.h>

namespace android {

class IServiceManager : public IInterface {
public:
    DECLARE_META_INTERFACE(ServiceManager);

    // Up to five checks, each miss logged ("Waiting for service %s...") and followed by
    // a one-second pause; null when the name never appeared.
    virtual sp<IBinder> getService(const String16& name) const = 0;

    // One lookup, no waiting.
    virtual sp<IBinder> checkService(const String16& name) const = 0;

    // Registers `service` under `name`; PERMISSION_DENIED for a caller that may not.
    virtual status_t addService(const String16& name, const sp<IBinder>& service,
                                bool allowIsolated = false) = 0;

    // The names of the live services, newest first.
    virtual Vector<String16> listServices() = 0;

    enum {
        GET_SERVICE_TRANSACTION = IBinder::FIRST_CALL_TRANSACTION,
        CHECK_SERVICE_TRANSACTION,
        ADD_SERVICE_TRANSACTION,
        LIST_SERVICES_TRANSACTION,
    };
};

// The service manager of this process; never null and never waits. Without a daemon
// its calls fail and lookups find nothing.
sp<IServiceManager> defaultServiceManager();

// Whether the caller of the incoming call (outside a call: this process) holds
// `permission`; the two out-parameters receive the identity that was checked.
bool checkCallingPermission(const String16& permission);
bool checkCallingPermission(const String16& permission, int32_t* outPid, int32_t* outUid);
// Whether `uid` holds `permission`: root and this process's own uid hold every
// permission, other uids those the permission file grants them (none without the file).
bool checkPermission(const String16& permission, pid_t pid, uid_t uid);

template <typename INTERFACE>
status_t getService(const String16& name, sp<INTERFACE>* outService) {
    const sp<IServiceManager> sm = defaultServiceManager();
    if (sm != NULL) {
        *outService = interface_cast<INTERFACE>(sm->getService(name));
        if ((*outService) != NULL) return NO_ERROR;
    }
    return NAME_NOT_FOUND;
}

}  // namespace android

#endif  // ANDROID_ISERVICE_MANAGER_H
