// IPlayerImplService ("zorva.IPlayerImplService"), registered as "zorva.PlayerImpl":
// a client hands over its callback object and receives the main interface.
#ifndef PLAYERIMPL_IPLAYERIMPLSERVICE_H
#define PLAYERIMPL_IPLAYERIMPLSERVICE_H

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <playerimpl/IPlayerImpl.h>
#include <playerimpl/IPlayerImplClient.h>

class IPlayerImplService : public android::IInterface {
public:
    DECLARE_META_INTERFACE(PlayerImplService);

    enum {
        CONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
    };

    // The main interface for this client; null when the service gives none.
    virtual android::sp<IPlayerImpl> connect(const android::sp<IPlayerImplClient>& sampleClient) = 0;
};

class BpPlayerImplService : public android::BpInterface<IPlayerImplService> {
public:
    explicit BpPlayerImplService(const android::sp<android::IBinder>& impl);
    android::sp<IPlayerImpl> connect(const android::sp<IPlayerImplClient>& sampleClient) override;
};

class BnPlayerImplService : public android::BnInterface<IPlayerImplService> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};

#endif  // PLAYERIMPL_IPLAYERIMPLSERVICE_H
