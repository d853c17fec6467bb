// Proxy and stub of the scan manager's entry interface.
#include <scanmanagerimpl/IScanManagerImplService.h>

#include <servicekit/Marshal.h>

using namespace android;

// Lets a client connect to the scan manager: it sends its callback object and receives the main
// interface in return, both as binders inside the parcels.
IMPLEMENT_META_INTERFACE(ScanManagerImplService, "zorva.IScanManagerImplService");

BpScanManagerImplService::BpScanManagerImplService(const sp<IBinder>& impl)
    : BpInterface<IScanManagerImplService>(impl) {}

sp<IScanManagerImpl> BpScanManagerImplService::connect(const sp<IScanManagerImplClient>& sampleClient) {
    // The reply's binder becomes an IScanManagerImpl, which is a proxy when the object lives in
    // another process.
    return servicekit::callRemote<sp<IScanManagerImpl>>(this, CONNECT, sampleClient);
}

status_t BnScanManagerImplService::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                              uint32_t flags) {
    switch (code) {
        case CONNECT:
            return servicekit::serve(this, &IScanManagerImplService::connect, data, reply);
    }
    return BBinder::onTransact(code, data, reply, flags);
}
