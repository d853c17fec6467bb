// Proxy and stub of the player's entry interface.
#include <playerimpl/IPlayerImplService.h>

#include <servicekit/Marshal.h>

using namespace android;

// Lets a client hand over its callback object and receive the player interface in a single CONNECT
// transaction, which the proxy sends and the stub answers by running connect.
IMPLEMENT_META_INTERFACE(PlayerImplService, "zorva.IPlayerImplService");

BpPlayerImplService::BpPlayerImplService(const sp<IBinder>& impl) : BpInterface<IPlayerImplService>(impl) {}

sp<IPlayerImpl> BpPlayerImplService::connect(const sp<IPlayerImplClient>& sampleClient) {
    return servicekit::callRemote<sp<IPlayerImpl>>(this, CONNECT, sampleClient);
}

status_t BnPlayerImplService::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    if (code == CONNECT) return servicekit::serve(this, &IPlayerImplService::connect, data, reply);
    // Other codes go to the base class, which answers the general Binder ones.
    return BBinder::onTransact(code, data, reply, flags);
}
