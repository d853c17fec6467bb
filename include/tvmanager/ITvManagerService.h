// ITvManagerService ("zorva.ITvManagerService"), registered as "zorva.TvManager":
// a client hands over its callback object and receives the main interface.
#ifndef TVMANAGER_ITVMANAGERSERVICE_H
#define TVMANAGER_ITVMANAGERSERVICE_H

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>

class ITvManagerService : public android::IInterface {
public:
    DECLARE_META_INTERFACE(TvManagerService);

    enum {
        CONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
    };

    // The main interface for this client; null when the service refuses.
    virtual android::sp<ITvManager> connect(const android::sp<ITvManagerClient>& sampleClient) = 0;
};

class BpTvManagerService : public android::BpInterface<ITvManagerService> {
public:
    explicit BpTvManagerService(const android::sp<android::IBinder>& impl);
    android::sp<ITvManager> connect(const android::sp<ITvManagerClient>& sampleClient) override;
};

class BnTvManagerService : public android::BnInterface<ITvManagerService> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};

#endif  // TVMANAGER_ITVMANAGERSERVICE_H
