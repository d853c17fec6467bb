// Proxy and stub of the channel manager's entry interface.
#include <channelmanager/IChannelManagerService.h>

#include <servicekit/Marshal.h>

using namespace android;

// Carries connect() between processes: the proxy sends the caller's callback interface in one
// CONNECT request and returns the main interface read from the reply, and the stub runs the local
// connect() for that request and writes its answer back.
IMPLEMENT_META_INTERFACE(ChannelManagerService, "zorva.IChannelManagerService");

BpChannelManagerService::BpChannelManagerService(const sp<IBinder>& impl)
    : BpInterface<IChannelManagerService>(impl) {}

sp<IChannelManager> BpChannelManagerService::connect(const sp<IChannelManagerClient>& channelManagerClient) {
    return servicekit::callRemote<sp<IChannelManager>>(this, CONNECT, channelManagerClient);
}

status_t BnChannelManagerService::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                             uint32_t flags) {
    switch (code) {
        case CONNECT:
            return servicekit::serve(this, &IChannelManagerService::connect, data, reply);
    }
    // Other codes go to the base class, with no trace printed here.
    return BBinder::onTransact(code, data, reply, flags);
}
