// Proxy and stub of the timer manager's entry interface.
#include <timermanager/ITimerManagerService.h>

#include <servicekit/Marshal.h>

using namespace android;

// Carries the single call by which a client hands its callback object to the timer manager service
// and receives its own ITimerManager in return.
IMPLEMENT_META_INTERFACE(TimerManagerService, "zorva.ITimerManagerService");

BpTimerManagerService::BpTimerManagerService(const sp<IBinder>& impl)
    : BpInterface<ITimerManagerService>(impl) {}

sp<ITimerManager> BpTimerManagerService::connect(const sp<ITimerManagerClient>& client) {
    // A service that refuses the connection shows up here as a null result.
    return servicekit::callRemote<sp<ITimerManager>>(this, CONNECT, client);
}

status_t BnTimerManagerService::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    if (code == CONNECT) return servicekit::serve(this, &ITimerManagerService::connect, data, reply);
    return BBinder::onTransact(code, data, reply, flags);
}
