// The scan manager's callback interface: the one event a service sends to a
// connected client.
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>

#include <stdint.h>

// Declares one binder callback carrying three integers: the service calls it on a
// BpScanManagerImplClient, and BnScanManagerImplClient receives it in onTransact on the client's
// side.
class IScanManagerImplClient : public android::IInterface {
public:
    DECLARE_META_INTERFACE(ScanManagerImplClient);

    enum {
        // The code is 1, the first one binder leaves to applications; sender and receiver must be
        // built with the same value.
        EVENT_NOTIFY_TEMPLATE = android::IBinder::FIRST_CALL_TRANSACTION,
    };

    virtual void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
};

class BpScanManagerImplClient : public android::BpInterface<IScanManagerImplClient> {
public:
    explicit BpScanManagerImplClient(const android::sp<android::IBinder>& impl);
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override;
};

class BnScanManagerImplClient : public android::BnInterface<IScanManagerImplClient> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
