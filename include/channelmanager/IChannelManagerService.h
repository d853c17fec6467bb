// The channel manager's entry interface: a client hands over its callback object
// and gets its own main interface. Registered as "zorva.channelManager".
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>

namespace android {

class IChannelManagerService : public IInterface {
public:
    DECLARE_META_INTERFACE(ChannelManagerService);

    enum {
        CONNECT = IBinder::FIRST_CALL_TRANSACTION,
    };

    virtual sp<IChannelManager> connect(const sp<IChannelManagerClient>& channelManagerClient) = 0;
};

class BpChannelManagerService : public BpInterface<IChannelManagerService> {
public:
    explicit BpChannelManagerService(const sp<IBinder>& impl);
    sp<IChannelManager> connect(const sp<IChannelManagerClient>& channelManagerClient) override;
};

class BnChannelManagerService : public BnInterface<IChannelManagerService> {
public:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0) override;
};

}  // namespace android
