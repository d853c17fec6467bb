// Proxy and stub of the scan manager's callback interface.
#include <scanmanagerimpl/IScanManagerImplClient.h>

#include <servicekit/Marshal.h>

using namespace android;

// Carries scan manager events from the service to a client: the proxy sends an event number with
// two values, and the stub hands them to the client's PostEvent_Template.
IMPLEMENT_META_INTERFACE(ScanManagerImplClient, "zorva.IScanManagerImplClient");

BpScanManagerImplClient::BpScanManagerImplClient(const sp<IBinder>& impl)
    : BpInterface<IScanManagerImplClient>(impl) {}

void BpScanManagerImplClient::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) {
    servicekit::callRemote(this, EVENT_NOTIFY_TEMPLATE, nEvt, ext1, ext2);
}

status_t BnScanManagerImplClient::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                             uint32_t flags) {
    switch (code) {
        case EVENT_NOTIFY_TEMPLATE:
            return servicekit::serve(this, &IScanManagerImplClient::PostEvent_Template, data, reply);
    }
    // Logged before BBinder sees the code, so a standard one such as INTERFACE_TRANSACTION leaves
    // a line too.
    servicekit::logUnknownCallbackCode("IScanManagerImplClient", code);
    return BBinder::onTransact(code, data, reply, flags);
}
