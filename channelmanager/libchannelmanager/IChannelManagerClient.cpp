// Proxy and stub of the channel manager's callback interface; both sides trace the
// event on the console.
#include <channelmanager/IChannelManagerClient.h>

#include <servicekit/Marshal.h>
#include <servicekit/Trace.h>

using namespace android;

IMPLEMENT_META_INTERFACE(ChannelManagerClient, "zorva.IChannelManagerClient");

BpChannelManagerClient::BpChannelManagerClient(const sp<IBinder>& impl)
    : BpInterface<IChannelManagerClient>(impl) {}

void BpChannelManagerClient::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) {
    servicekit::traceSend("EVENT_NOTIFY_TEMPLATE");
    servicekit::callRemote(this, EVENT_NOTIFY_TEMPLATE, nEvt, ext1, ext2);
}

status_t BnChannelManagerClient::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                            uint32_t flags) {
    switch (code) {
        case EVENT_NOTIFY_TEMPLATE:
            // Traced before the token is checked.
            servicekit::traceReceive("EVENT_NOTIFY_TEMPLATE");
            return servicekit::serve(this, &IChannelManagerClient::PostEvent_Template, data, reply);
    }
    servicekit::logUnknownCallbackCode("IChannelManagerClient", code);
    return BBinder::onTransact(code, data, reply, flags);
}
