// The scan manager's entry interface: a client hands over its callback object and
// gets its own main interface. Registered as "zorva.ScanManagerImpl".
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <scanmanagerimpl/IScanManagerImpl.h>
#include <scanmanagerimpl/IScanManagerImplClient.h>

class IScanManagerImplService : public android::IInterface {
public:
    DECLARE_META_INTERFACE(ScanManagerImplService);

    enum {
        CONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
    };

    virtual android::sp<IScanManagerImpl> connect(const android::sp<IScanManagerImplClient>& sampleClient) = 0;
};

class BpScanManagerImplService : public android::BpInterface<IScanManagerImplService> {
public:
    explicit BpScanManagerImplService(const android::sp<android::IBinder>& impl);
    android::sp<IScanManagerImpl> connect(const android::sp<IScanManagerImplClient>& sampleClient) override;
};

class BnScanManagerImplService : public android::BnInterface<IScanManagerImplService> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
