// Proxy and stub of the timer manager's callback interface: every event is three
// int32 values, sent synchronously.
#include <timermanager/ITimerManagerClient.h>

#include <servicekit/Marshal.h>

using namespace android;
using servicekit::callRemote;
using servicekit::serve;

// Carries timer events from the service process to a client process over binder. On the sending
// side each proxy method packs three int32 values under a transaction code of its own; on the
// receiving side onTransact picks the operation by that code and calls it on the local object. The
// code is all that tells one event from another, because the payloads have the same form. A proxy
// method and its switch case must therefore name the same code, and a new event needs both.
IMPLEMENT_META_INTERFACE(TimerManagerClient, "zorva.ITimerManagerClient");

BpTimerManagerClient::BpTimerManagerClient(const sp<IBinder>& impl)
    : BpInterface<ITimerManagerClient>(impl) {}

// clang-format off
void BpTimerManagerClient::notify(int32_t msgType, int32_t ext1, int32_t ext2) { callRemote(this, NOTIFY_CALLBACK, msgType, ext1, ext2); }
void BpTimerManagerClient::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_NOTIFY_TEMPLATE, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_DestroyCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DESTROY_COUNT_DOWN, nEvt, ext1, ext2); }
// For example, (4, 100, 0) travels under EVENT_ONE_SECOND_BEAT, and the case for that code calls
// PostEvent_OneSecondBeat(4, 100, 0) in the receiving process.
void BpTimerManagerClient::PostEvent_OneSecondBeat(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_ONE_SECOND_BEAT, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_LastMinuteWarn(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_LAST_MINUTE_WARN, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_UpdateLastMinute(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_UPDATE_LAST_MINUTE, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SIGNAL_LOCK, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_EpgTimeUp(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_EPG_TIME_UP, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_EpgTimerCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_EPG_TIMER_COUNT_DOWN, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_EpgTimerRecordStart(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_EPG_TIMER_RECORD_START, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_PvrNotifyRecordStop(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_RECORD_STOP, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_OadTimeScan(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_OAD_TIME_SCAN, nEvt, ext1, ext2); }
// The method and its code are named differently here; the stub pairs EVENT_POWER_OFF with
// PostEvent_Power in the same way.
void BpTimerManagerClient::PostEvent_Power(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_POWER_OFF, nEvt, ext1, ext2); }
void BpTimerManagerClient::PostEvent_SystemClkChg(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_TIMER_SYSTEM_CLK_CHG, nEvt, ext1, ext2); }
// clang-format on

status_t BnTimerManagerClient::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using C = ITimerManagerClient;
    // Each case hands serve() a pointer to a virtual member of the interface, so the call lands in
    // the override of the concrete callback object. Every case returns, so the code after the
    // switch sees unmatched codes only.
    switch (code) {
        // clang-format off
        case NOTIFY_CALLBACK: return serve(this, &C::notify, data, reply);
        case EVENT_NOTIFY_TEMPLATE: return serve(this, &C::PostEvent_Template, data, reply);
        case EVENT_DESTROY_COUNT_DOWN: return serve(this, &C::PostEvent_DestroyCountDown, data, reply);
        case EVENT_ONE_SECOND_BEAT: return serve(this, &C::PostEvent_OneSecondBeat, data, reply);
        case EVENT_LAST_MINUTE_WARN: return serve(this, &C::PostEvent_LastMinuteWarn, data, reply);
        case EVENT_UPDATE_LAST_MINUTE: return serve(this, &C::PostEvent_UpdateLastMinute, data, reply);
        case EVENT_SIGNAL_LOCK: return serve(this, &C::PostEvent_SignalLock, data, reply);
        case EVENT_EPG_TIME_UP: return serve(this, &C::PostEvent_EpgTimeUp, data, reply);
        case EVENT_EPG_TIMER_COUNT_DOWN: return serve(this, &C::PostEvent_EpgTimerCountDown, data, reply);
        case EVENT_EPG_TIMER_RECORD_START: return serve(this, &C::PostEvent_EpgTimerRecordStart, data, reply);
        case EVENT_PVR_NOTIFY_RECORD_STOP: return serve(this, &C::PostEvent_PvrNotifyRecordStop, data, reply);
        case EVENT_OAD_TIME_SCAN: return serve(this, &C::PostEvent_OadTimeScan, data, reply);
        case EVENT_POWER_OFF: return serve(this, &C::PostEvent_Power, data, reply);
        case EVENT_TIMER_SYSTEM_CLK_CHG: return serve(this, &C::PostEvent_SystemClkChg, data, reply);
            // clang-format on
    }
    // A code that no case claims is logged before it is passed on: code 15, one past the last
    // event, appears as 0000000f in the warning.
    servicekit::logUnknownCallbackCode("ITimerManagerClient", code);
    // The base class still has to see these codes, since it answers binder's own requests, such as
    // the query for the interface descriptor, and rejects those it does not know.
    return BBinder::onTransact(code, data, reply, flags);
}
