// The timer manager's callback interface: the fourteen events the service sends to a
// connected client, each with three integers whose meaning the service sets.
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>

#include <stdint.h>

// Carries events against the usual direction: the application owns the BnTimerManagerClient object
// and hands it over in connect(), and the service calls it through a BpTimerManagerClient. Each
// method sends its three integers under its own code, and onTransact on the application's side
// picks the method from that code. The first integer is an ordinary argument and does not choose
// the method, so both sides depend on the shared enum.
class ITimerManagerClient : public android::IInterface {
public:
    DECLARE_META_INTERFACE(TimerManagerClient);

    enum {
        // Codes run from 1 here to 14 at EVENT_TIMER_SYSTEM_CLK_CHG. EVENT_NOTIFY_TEMPLATE is
        // therefore 2, while the same name is 1 in IScanManagerImplClient; the two do not clash,
        // because a code counts only within the interface it is sent to.
        NOTIFY_CALLBACK = android::IBinder::FIRST_CALL_TRANSACTION,
        EVENT_NOTIFY_TEMPLATE,
        EVENT_DESTROY_COUNT_DOWN,
        EVENT_ONE_SECOND_BEAT,
        EVENT_LAST_MINUTE_WARN,
        EVENT_UPDATE_LAST_MINUTE,
        EVENT_SIGNAL_LOCK,
        EVENT_EPG_TIME_UP,
        EVENT_EPG_TIMER_COUNT_DOWN,
        EVENT_EPG_TIMER_RECORD_START,
        EVENT_PVR_NOTIFY_RECORD_STOP,
        EVENT_OAD_TIME_SCAN,
        // Thirteenth in the list, as PostEvent_Power is among the methods; the two names differ
        // although they hold the same place.
        EVENT_POWER_OFF,
        EVENT_TIMER_SYSTEM_CLK_CHG,
    };

    virtual void notify(int32_t msgType, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_DestroyCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OneSecondBeat(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_LastMinuteWarn(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_UpdateLastMinute(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimeUp(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimerCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimerRecordStart(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrNotifyRecordStop(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OadTimeScan(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Power(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SystemClkChg(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
};

class BpTimerManagerClient : public android::BpInterface<ITimerManagerClient> {
public:
    explicit BpTimerManagerClient(const android::sp<android::IBinder>& impl);

    // All fourteen methods share one signature, so an event sent under the wrong code would still
    // unpack without an error and merely reach the wrong method. Compare code and method on both
    // sides when adding one.
    void notify(int32_t msgType, int32_t ext1, int32_t ext2) override;
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_DestroyCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_OneSecondBeat(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_LastMinuteWarn(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_UpdateLastMinute(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimeUp(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimerCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimerRecordStart(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrNotifyRecordStop(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_OadTimeScan(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_Power(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SystemClkChg(int32_t nEvt, int32_t ext1, int32_t ext2) override;
};

// The client side's callback stub; unknown codes are logged before the default handling.
class BnTimerManagerClient : public android::BnInterface<ITimerManagerClient> {
public:
    // This class implements onTransact alone and stays abstract; the derived class supplies the
    // fourteen event methods.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
