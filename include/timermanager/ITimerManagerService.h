// The timer manager's entry interface: a client hands over its callback object and
// gets its own main interface. Registered as "zorva.TimerManager".
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <timermanager/ITimerManager.h>
#include <timermanager/ITimerManagerClient.h>

class ITimerManagerService : public android::IInterface {
public:
    DECLARE_META_INTERFACE(TimerManagerService);

    enum {
        CONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
    };

    // The main interface for this client; null when the service refuses.
    virtual android::sp<ITimerManager> connect(const android::sp<ITimerManagerClient>& client) = 0;
};

class BpTimerManagerService : public android::BpInterface<ITimerManagerService> {
public:
    explicit BpTimerManagerService(const android::sp<android::IBinder>& impl);
    android::sp<ITimerManager> connect(const android::sp<ITimerManagerClient>& client) override;
};

class BnTimerManagerService : public android::BnInterface<ITimerManagerService> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
