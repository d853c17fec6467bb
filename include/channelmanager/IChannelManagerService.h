// The channel manager's entry interface: a client hands over its callback object
// and gets its own main interface. Registered as "zorva.channelManager".
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>

// Opens a client's connection in one call: connect() carries the client's callback binder to the
// service and returns the IChannelManager on which the later operations run.
class IChannelManagerService : public android::IInterface {
public:
    DECLARE_META_INTERFACE(ChannelManagerService);

    enum {
        // Is 1, as IChannelManager::DISCONNECT is; codes count per interface, so the two do not
        // clash.
        CONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
    };

    virtual android::sp<IChannelManager> connect(
        const android::sp<IChannelManagerClient>& channelManagerClient) = 0;
};

class BpChannelManagerService : public android::BpInterface<IChannelManagerService> {
public:
    explicit BpChannelManagerService(const android::sp<android::IBinder>& impl);
    android::sp<IChannelManager> connect(
        const android::sp<IChannelManagerClient>& channelManagerClient) override;
};

// Leaves connect() to the service class derived from it.
class BnChannelManagerService : public android::BnInterface<IChannelManagerService> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
