// Proxy and stub of the player's callback interface, and the record and value
// arguments of its events.
#include <playerimpl/IPlayerImplClient.h>

#include <servicekit/Marshal.h>
#include <servicekit/Trace.h>

using namespace android;
using servicekit::callRemote;
using servicekit::serve;

// Carries the player's events across binder: the proxy turns each call into a transaction code
// with arguments, and onTransact turns the code back into the same call on the stub. Most events
// are two plain integers. For some, ext1 stands for a record or a value in memory, whose address
// may not fit in 32 bits. PlayerEventArg therefore keeps the address in a slot of the calling
// thread, and the lookup functions find it again from ext1. The PlayerEventArg must stay alive, on
// the same thread, until the call returns; the stub sets up its own around the handler.
SERVICEKIT_RECORD(stAtvEventScan, r.u8Percent, r.u32FrequencyKHz, r.u16ScannedChannelNum, r.u16CurScannedChannel,
                  r.bIsScaningEnable);
// Sender and receiver share this list of fields, so both processes need the same fields in the
// same order.
SERVICEKIT_RECORD(stDtvEventScan, r.enScanStatus, r.u8CurrRFCh, r.u8ScanPercentageNum, r.u16DTVSrvCount,
                  r.u16RadioSrvCount, r.u16DataSrvCount, r.u16SignalQuality, r.u16SignalStrength,
                  r.u32CurrFrequency, r.u32UsrData);
SERVICEKIT_RECORD(stHbbtvEventInfo, r.eEvent, r.aU32Param);

namespace {

// The object the calling thread's current event argument of type T stands for.
template <class T>
const void*& slot() {
    // There is one pointer per type and per thread, null at first. An ATV and a DTV record can
    // thus be current together, and threads don't disturb each other. The reference handed out
    // belongs to the calling thread, which is why a PlayerEventArg has to be destroyed on the
    // thread that made it.
    static thread_local const void* current = nullptr;
    return current;
}

// Keeps the lower half of an address: 0x7f1289abcdef becomes 0x89abcdef, which as a signed number
// is -1985229329. A negative ext1 is therefore normal. With 32-bit pointers nothing is lost.
int32_t low32(const void* address) {
    return int32_t(uint32_t(uintptr_t(address)));
}

// Turns ext1 back into the object it stands for, or null. The result is borrowed: it is good only
// while the PlayerEventArg and the object behind it exist.
template <class T>
const T* objectFor(int32_t ext1) {
    if constexpr (sizeof(void*) <= sizeof(int32_t)) {
        // With 32-bit pointers ext1 is the whole address and the slot isn't consulted. Zero gives
        // null; any other number is taken as an address, so ext1 must come from a living object.
        return reinterpret_cast<const T*>(uintptr_t(uint32_t(ext1)));
    } else {
        // With 64-bit pointers ext1 can't hold the address, so it only confirms the one in the
        // slot. If the slot holds 0x7f1289abcdef, ext1 must be 0x89abcdef; another number, or an
        // empty slot, gives null. Only the innermost object of a type can be found, not one
        // further out.
        const void* current = slot<T>();
        return current != nullptr && low32(current) == ext1 ? static_cast<const T*>(current) : nullptr;
    }
}

// The fields of the record ext1 stands for, then ext2; a record that cannot be found
// is sent as zeros rather than read from an unknown address.
template <class T>
void sendRecordEvent(BpPlayerImplClient* proxy, uint32_t code, int32_t ext1, int32_t ext2) {
    T record{};
    // The copy is made on the calling thread before the transaction starts, while the slot still
    // holds the caller's object. When nothing is found the event still goes out, with ext2 intact.
    if (const T* found = objectFor<T>(ext1)) record = *found;
    // The record goes first and ext2 second, the order in which serveRecordEvent reads them.
    callRemote(proxy, code, record, ext2);
}

// Sends the number itself where ext1 was, so the parcel has the shape of a plain two-integer event
// and the stub needs no special case. If the caller's uint32_t holds 90, ext1 is the low half of
// its address here, but the handler on the other side receives 90 as ext1. That handler must use
// ext1 directly and not pass it to playerEventValue.
void sendValueEvent(BpPlayerImplClient* proxy, uint32_t code, int32_t ext1, int32_t ext2) {
    const uint32_t* value = playerEventValue(ext1);
    // A value that can't be found is sent as 0, which the receiver can't tell from a real 0.
    callRemote(proxy, code, value != nullptr ? *value : 0u, ext2);
}

// Rebuilds the record (missing fields read as zero) and calls the operation with its
// argument; the argument gives the slot back (to a call further out on this thread)
// when the operation returns.
template <class T>
status_t serveRecordEvent(BnPlayerImplClient* stub, void (IPlayerImplClient::*operation)(int32_t, int32_t),
                          const Parcel& data) {
    // The token is checked before anything is read, so a parcel meant for another interface never
    // reaches the handler.
    if (!data.enforceInterface(IPlayerImplClient::descriptor)) return PERMISSION_DENIED;
    T record{};
    servicekit::get(data, record);
    const int32_t ext2 = data.readInt32();
    // Registers the local record for the handler, which gets the matching ext1 through the
    // conversion to int32_t in the call. It is declared after the record and so destroyed first:
    // the slot never points at a dead record. A handler that needs the data later must copy it,
    // because the record ends with this function.
    const PlayerEventArg ext1(record);
    (stub->*operation)(ext1, ext2);
    // Reports that the event was delivered; the operation returns nothing, and no reply is written
    // for record events.
    return NO_ERROR;
}

}  // namespace

// The other constructors end up here. The slot's old pointer is saved in mOuter before the body
// replaces it, so nested events of one type behave like a stack: with A current, a call for B
// changes the slot from A to B, and the destructor puts A back.
PlayerEventArg::PlayerEventArg(const void*& slot, const void* object)
    : mSlot(&slot), mOuter(slot), mExt1(low32(object)) {
    slot = object;
}
// Only the address is kept, not a copy, so the record must outlive this object. The template
// argument picks the slot and must be the type that the lookup function for this record uses.
PlayerEventArg::PlayerEventArg(const stAtvEventScan& record) : PlayerEventArg(slot<stAtvEventScan>(), &record) {}
PlayerEventArg::PlayerEventArg(const stDtvEventScan& record) : PlayerEventArg(slot<stDtvEventScan>(), &record) {}
PlayerEventArg::PlayerEventArg(const stHbbtvEventInfo& record)
    : PlayerEventArg(slot<stHbbtvEventInfo>(), &record) {}
// Values have a slot of their own, shared by every event that passes a uint32_t, whatever the
// number means.
PlayerEventArg::PlayerEventArg(const uint32_t& value) : PlayerEventArg(slot<uint32_t>(), &value) {}
// Objects of one type must be destroyed in the reverse order of their creation, as scopes and
// temporaries do by themselves. In another order the slot would be left with the wrong pointer.
PlayerEventArg::~PlayerEventArg() {
    *mSlot = mOuter;
}

// The result is built directly in the caller, with no copy that could restore the slot early. Used
// as an argument, as in PostEvent_AtvAutoTuning(playerEventArg(record), 0), it lasts until the
// call has returned. Stored first in an int32_t, it would be gone by the end of that statement,
// and with 64-bit pointers the record would no longer be found.
PlayerEventArg playerEventArg(const stAtvEventScan& record) {
    return PlayerEventArg(record);
}
PlayerEventArg playerEventArg(const stDtvEventScan& record) {
    return PlayerEventArg(record);
}
PlayerEventArg playerEventArg(const stHbbtvEventInfo& record) {
    return PlayerEventArg(record);
}
// A literal may be passed inside the call expression, since the temporary lives as long as the
// argument does. A PlayerEventArg kept in a variable needs a named value that lives at least as
// long.
PlayerEventArg playerEventArg(const uint32_t& value) {
    return PlayerEventArg(value);
}

// For use inside a handler, with the ext1 it was given. Callers must allow for null, and may not
// keep the pointer after the handler returns.
const stAtvEventScan* atvScanRecord(int32_t ext1) {
    return objectFor<stAtvEventScan>(ext1);
}
// Looks only in the slot for DTV records, so with 64-bit pointers the ext1 of an ATV record isn't
// found here.
const stDtvEventScan* dtvScanRecord(int32_t ext1) {
    return objectFor<stDtvEventScan>(ext1);
}
const stHbbtvEventInfo* hbbtvEventRecord(int32_t ext1) {
    return objectFor<stHbbtvEventInfo>(ext1);
}
// sendValueEvent uses this on the sending side. The stub doesn't fill this slot, because value
// events arrive there as plain numbers.
const uint32_t* playerEventValue(int32_t ext1) {
    return objectFor<uint32_t>(ext1);
}

// The string is the interface token that serveRecordEvent compares with the parcel's, so both
// processes must be built with the same one.
IMPLEMENT_META_INTERFACE(PlayerImplClient, "zorva.IPlayerImplClient");

BpPlayerImplClient::BpPlayerImplClient(const sp<IBinder>& impl) : BpInterface<IPlayerImplClient>(impl) {}

// clang-format off
void BpPlayerImplClient::notify(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, NOTIFY_CALLBACK, nEvt, ext1, ext2); }
// A plain event: both integers travel unchanged and mean whatever the two sides agree on. The code
// used here must be the one whose case in onTransact names the same operation.
void BpPlayerImplClient::PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DTV_CHANNELNAME_READY, ext1, ext2); }
// ext1 must come from playerEventArg on a stAtvEventScan that is still alive; a plain number leads
// to a record of zeros with 64-bit pointers.
void BpPlayerImplClient::PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) { sendRecordEvent<stAtvEventScan>(this, EVENT_ATV_AUTO_TUNING_SCAN_INFO, ext1, ext2); }
// Shares the record type, and so the slot, with automatic tuning; only the transaction code tells
// the two apart.
void BpPlayerImplClient::PostEvent_ManualTuning(int32_t ext1, int32_t ext2) { sendRecordEvent<stAtvEventScan>(this, EVENT_ATV_MANUAL_TUNING_SCAN_INFO, ext1, ext2); }
void BpPlayerImplClient::PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) { sendRecordEvent<stDtvEventScan>(this, EVENT_DTV_AUTO_TUNING_SCAN_INFO, ext1, ext2); }
void BpPlayerImplClient::PostEvent_ProgramInfoReady(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DTV_PROGRAM_INFO_READY, ext1, ext2); }
void BpPlayerImplClient::PostEvent_SignalLock(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SIGNAL_LOCK, ext1, ext2); }
void BpPlayerImplClient::PostEvent_SignalUnlock(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SIGNAL_UNLOCK, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PopupDialog(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_POPUP_DIALOG, ext1, ext2); }
void BpPlayerImplClient::PostEvent_ScreenSaverMode(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SCREEN_SAVER_MODE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_CiLoadCredentialFail(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_CI_LOAD_CREDENTIAL_FAIL, ext1, ext2); }
void BpPlayerImplClient::PostEvent_EpgTimerSimulcast(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_EPGTIMER_SIMULCAST, ext1, ext2); }
void BpPlayerImplClient::PostEvent_HbbtvStatusMode(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_HBBTV_STATUS_MODE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_Mheg5StatusMode(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_MHEG5_STATUS_MODE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_Mheg5ReturnKey(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_MHEG5_RETURN_KEY, ext1, ext2); }
void BpPlayerImplClient::PostEvent_OadHandler(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_OAD_HANDLER, ext1, ext2); }
void BpPlayerImplClient::PostEvent_OadDownload(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_OAD_DOWNLOAD, ext1, ext2); }
// ext1 must come from playerEventArg on a uint32_t, not be the number itself: the number is looked
// up here and sent in its place.
void BpPlayerImplClient::PostEvent_PvrPlaybackTime(int32_t ext1, int32_t ext2) { sendValueEvent(this, EVENT_PVR_NOTIFY_PLAYBACK_TIME, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrPlaybackSpeedChange(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_PLAYBACK_SPEED_CHANGE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrRecordTime(int32_t ext1, int32_t ext2) { sendValueEvent(this, EVENT_PVR_NOTIFY_RECORD_TIME, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrRecordSize(int32_t ext1, int32_t ext2) { sendValueEvent(this, EVENT_PVR_NOTIFY_RECORD_SIZE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrRecordStop(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_RECORD_STOP, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrPlaybackStop(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_PLAYBACK_STOP, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrPlaybackBegin(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_PLAYBACK_BEGIN, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrTimeshiftBefore(int32_t ext1, int32_t ext2) { sendValueEvent(this, EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_BEFORE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrTimeshiftAfter(int32_t ext1, int32_t ext2) { sendValueEvent(this, EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_AFTER, ext1, ext2); }
void BpPlayerImplClient::PostEvent_OverRun(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_OVER_RUN, ext1, ext2); }
void BpPlayerImplClient::PostEvent_UsbRemoved(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_USB_REMOVED, ext1, ext2); }
void BpPlayerImplClient::PostEvent_CiPlusProtection(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_CI_PLUS_PROTECTION, ext1, ext2); }
void BpPlayerImplClient::PostEvent_ParentalControl(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_PARENTAL_CONTROL, ext1, ext2); }
void BpPlayerImplClient::PostEvent_AlwaysTimeshiftProgramReady(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_READY, ext1, ext2); }
void BpPlayerImplClient::PostEvent_AlwaysTimeShiftProgramNotReady(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_NOTREADY, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PvrCiPlusRetentionLimit(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_PVR_NOTIFY_CI_PLUS_RETENTION_LIMIT_UPDATE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_AutoUpdateScan(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DTV_AUTO_UPDATE_SCAN, ext1, ext2); }
void BpPlayerImplClient::PostEvent_TsChange(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_TS_CHANGE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PopupScanDialogLossSignal(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_POPUP_SCAN_DIALOGE_LOSS_SIGNAL, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PopupScanDialogNewMultiplex(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_POPUP_SCAN_DIALOGE_NEW_MULTIPLEX, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PopupScanDialogFreqChange(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_POPUP_SCAN_DIALOGE_FREQUENCY_CHANGE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_RctPresence(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_RCT_PRESENCE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_ChangeTtxStatus(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_CHANGE_TTX_STATUS, ext1, ext2); }
void BpPlayerImplClient::PostEvent_PriComponentMissing(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DTV_PRI_COMPONENT_MISSING, ext1, ext2); }
void BpPlayerImplClient::PostEvent_AudioModeChange(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_AUDIO_MODE_CHANGE, ext1, ext2); }
void BpPlayerImplClient::PostEvent_Mheg5EventHandler(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_MHEG5_EVENT_HANDLER, ext1, ext2); }
void BpPlayerImplClient::PostEvent_OadTimeOut(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_OAD_TIMEOUT, ext1, ext2); }
void BpPlayerImplClient::PostEvent_GingaStatusMode(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_GINGA_STATUS_MODE, ext1, ext2); }
// The whole record is copied into the parcel, so the receiver never depends on this process's
// memory.
void BpPlayerImplClient::PostEvent_HbbtvEvent(int32_t ext1, int32_t ext2) { sendRecordEvent<stHbbtvEventInfo>(this, EVENT_HBBTV_UI_EVENT, ext1, ext2); }
void BpPlayerImplClient::PostEvent_EpgUpdateList(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_EPG_UPDATE_LIST, ext1, ext2); }
void BpPlayerImplClient::PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_PIP, ext1, ext2); }
void BpPlayerImplClient::PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_POP, ext1, ext2); }
void BpPlayerImplClient::PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_DUALVIEW, ext1, ext2); }
void BpPlayerImplClient::PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE, ext1, ext2); }
// The trace comes before the transaction, so it is made even when the call then fails.
void BpPlayerImplClient::PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) { servicekit::traceSend("EVENT_OP_REFRESH_QUERY"); callRemote(this, EVENT_OP_REFRESH_QUERY, ext1, ext2); }
void BpPlayerImplClient::PostEvent_OPServiceList(int32_t ext1, int32_t ext2) { servicekit::traceSend("EVENT_OP_SERVICE_LIST"); callRemote(this, EVENT_OP_SERVICE_LIST, ext1, ext2); }
void BpPlayerImplClient::PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) { servicekit::traceSend("EVENT_EXIT_OP_SERVICE_LIST"); callRemote(this, EVENT_EXIT_OP_SERVICE_LIST, ext1, ext2); }
void BpPlayerImplClient::PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_EMERGENCY_ALERT, ext1, ext2); }
void BpPlayerImplClient::PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DTV_CHANNEL_INFO_UPDATE, ext1, ext2); }
// clang-format on

status_t BnPlayerImplClient::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using C = IPlayerImplClient;
    // The operations are virtual members named through the interface, so each case reaches the
    // override in the class derived from this stub. A new event needs its code here and in the
    // proxy, with the same kind of helper on both sides.
    switch (code) {
        // clang-format off
        case NOTIFY_CALLBACK: return serve(this, &C::notify, data, reply);
        case EVENT_DTV_CHANNELNAME_READY: return serve(this, &C::PostEvent_ChannelNameReady, data, reply);
        // Record events need serveRecordEvent: the parcel holds the record's fields, not an ext1,
        // and the handler needs a local record to look up. The plain helper would take the start
        // of the record for the two integers.
        case EVENT_ATV_AUTO_TUNING_SCAN_INFO: return serveRecordEvent<stAtvEventScan>(this, &C::PostEvent_AtvAutoTuning, data);
        case EVENT_ATV_MANUAL_TUNING_SCAN_INFO: return serveRecordEvent<stAtvEventScan>(this, &C::PostEvent_ManualTuning, data);
        case EVENT_DTV_AUTO_TUNING_SCAN_INFO: return serveRecordEvent<stDtvEventScan>(this, &C::PostEvent_DtvAutoTuning, data);
        case EVENT_DTV_PROGRAM_INFO_READY: return serve(this, &C::PostEvent_ProgramInfoReady, data, reply);
        case EVENT_SIGNAL_LOCK: return serve(this, &C::PostEvent_SignalLock, data, reply);
        case EVENT_SIGNAL_UNLOCK: return serve(this, &C::PostEvent_SignalUnlock, data, reply);
        case EVENT_POPUP_DIALOG: return serve(this, &C::PostEvent_PopupDialog, data, reply);
        case EVENT_SCREEN_SAVER_MODE: return serve(this, &C::PostEvent_ScreenSaverMode, data, reply);
        case EVENT_CI_LOAD_CREDENTIAL_FAIL: return serve(this, &C::PostEvent_CiLoadCredentialFail, data, reply);
        case EVENT_EPGTIMER_SIMULCAST: return serve(this, &C::PostEvent_EpgTimerSimulcast, data, reply);
        case EVENT_HBBTV_STATUS_MODE: return serve(this, &C::PostEvent_HbbtvStatusMode, data, reply);
        case EVENT_MHEG5_STATUS_MODE: return serve(this, &C::PostEvent_Mheg5StatusMode, data, reply);
        case EVENT_MHEG5_RETURN_KEY: return serve(this, &C::PostEvent_Mheg5ReturnKey, data, reply);
        case EVENT_OAD_HANDLER: return serve(this, &C::PostEvent_OadHandler, data, reply);
        case EVENT_OAD_DOWNLOAD: return serve(this, &C::PostEvent_OadDownload, data, reply);
        // The plain helper is right for value events, since the proxy has already put the number
        // where ext1 goes. The handler gets the number itself.
        case EVENT_PVR_NOTIFY_PLAYBACK_TIME: return serve(this, &C::PostEvent_PvrPlaybackTime, data, reply);
        case EVENT_PVR_NOTIFY_PLAYBACK_SPEED_CHANGE: return serve(this, &C::PostEvent_PvrPlaybackSpeedChange, data, reply);
        case EVENT_PVR_NOTIFY_RECORD_TIME: return serve(this, &C::PostEvent_PvrRecordTime, data, reply);
        case EVENT_PVR_NOTIFY_RECORD_SIZE: return serve(this, &C::PostEvent_PvrRecordSize, data, reply);
        case EVENT_PVR_NOTIFY_RECORD_STOP: return serve(this, &C::PostEvent_PvrRecordStop, data, reply);
        case EVENT_PVR_NOTIFY_PLAYBACK_STOP: return serve(this, &C::PostEvent_PvrPlaybackStop, data, reply);
        case EVENT_PVR_NOTIFY_PLAYBACK_BEGIN: return serve(this, &C::PostEvent_PvrPlaybackBegin, data, reply);
        case EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_BEFORE: return serve(this, &C::PostEvent_PvrTimeshiftBefore, data, reply);
        case EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_AFTER: return serve(this, &C::PostEvent_PvrTimeshiftAfter, data, reply);
        case EVENT_PVR_NOTIFY_OVER_RUN: return serve(this, &C::PostEvent_OverRun, data, reply);
        case EVENT_PVR_NOTIFY_USB_REMOVED: return serve(this, &C::PostEvent_UsbRemoved, data, reply);
        case EVENT_PVR_NOTIFY_CI_PLUS_PROTECTION: return serve(this, &C::PostEvent_CiPlusProtection, data, reply);
        case EVENT_PVR_NOTIFY_PARENTAL_CONTROL: return serve(this, &C::PostEvent_ParentalControl, data, reply);
        case EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_READY: return serve(this, &C::PostEvent_AlwaysTimeshiftProgramReady, data, reply);
        case EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_NOTREADY: return serve(this, &C::PostEvent_AlwaysTimeShiftProgramNotReady, data, reply);
        case EVENT_PVR_NOTIFY_CI_PLUS_RETENTION_LIMIT_UPDATE: return serve(this, &C::PostEvent_PvrCiPlusRetentionLimit, data, reply);
        case EVENT_DTV_AUTO_UPDATE_SCAN: return serve(this, &C::PostEvent_AutoUpdateScan, data, reply);
        case EVENT_TS_CHANGE: return serve(this, &C::PostEvent_TsChange, data, reply);
        case EVENT_POPUP_SCAN_DIALOGE_LOSS_SIGNAL: return serve(this, &C::PostEvent_PopupScanDialogLossSignal, data, reply);
        case EVENT_POPUP_SCAN_DIALOGE_NEW_MULTIPLEX: return serve(this, &C::PostEvent_PopupScanDialogNewMultiplex, data, reply);
        case EVENT_POPUP_SCAN_DIALOGE_FREQUENCY_CHANGE: return serve(this, &C::PostEvent_PopupScanDialogFreqChange, data, reply);
        case EVENT_RCT_PRESENCE: return serve(this, &C::PostEvent_RctPresence, data, reply);
        case EVENT_CHANGE_TTX_STATUS: return serve(this, &C::PostEvent_ChangeTtxStatus, data, reply);
        case EVENT_DTV_PRI_COMPONENT_MISSING: return serve(this, &C::PostEvent_PriComponentMissing, data, reply);
        case EVENT_AUDIO_MODE_CHANGE: return serve(this, &C::PostEvent_AudioModeChange, data, reply);
        case EVENT_MHEG5_EVENT_HANDLER: return serve(this, &C::PostEvent_Mheg5EventHandler, data, reply);
        case EVENT_OAD_TIMEOUT: return serve(this, &C::PostEvent_OadTimeOut, data, reply);
        case EVENT_GINGA_STATUS_MODE: return serve(this, &C::PostEvent_GingaStatusMode, data, reply);
        // The record type named here must be the one the proxy sends for this code, because the
        // parcel is read by that type's field list.
        case EVENT_HBBTV_UI_EVENT: return serveRecordEvent<stHbbtvEventInfo>(this, &C::PostEvent_HbbtvEvent, data);
        case EVENT_EPG_UPDATE_LIST: return serve(this, &C::PostEvent_EpgUpdateList, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_PIP: return serve(this, &C::PostEvent_4k2kHDMIDisablePip, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_POP: return serve(this, &C::PostEvent_4k2kHDMIDisablePop, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_DUALVIEW: return serve(this, &C::PostEvent_4k2kHDMIDisableDualView, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE: return serve(this, &C::PostEvent_4k2kHDMIDisableTravelingMode, data, reply);
        // The three traces come before the token check.
        case EVENT_OP_REFRESH_QUERY: servicekit::traceReceive("EVENT_OP_REFRESH_QUERY"); return serve(this, &C::PostEvent_OPRefreshQuery, data, reply);
        case EVENT_OP_SERVICE_LIST: servicekit::traceReceive("EVENT_OP_SERVICE_LIST"); return serve(this, &C::PostEvent_OPServiceList, data, reply);
        case EVENT_EXIT_OP_SERVICE_LIST: servicekit::traceReceive("EVENT_EXIT_OP_SERVICE_LIST"); return serve(this, &C::PostEvent_ExitOPServiceList, data, reply);
        case EVENT_EMERGENCY_ALERT: return serve(this, &C::PostEvent_Emerency_Alert, data, reply);
        case EVENT_DTV_CHANNEL_INFO_UPDATE: return serve(this, &C::PostEvent_DtvChannelInfoUpdate, data, reply);
            // clang-format on
    }
    // Each case above returns, so only codes without a case get here.
    servicekit::logUnknownCallbackCode("IPlayerImplClient", code);
    // BBinder answers the standard binder requests, such as the one for the interface descriptor,
    // and returns an error for codes it doesn't know. Without this call those standard requests
    // would go unanswered.
    return BBinder::onTransact(code, data, reply, flags);
}
