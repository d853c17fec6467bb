// IPlayerImplClient ("zorva.IPlayerImplClient"): the events the player service sends
// back to a connected client, and the records some of them carry.
#ifndef PLAYERIMPL_IPLAYERIMPLCLIENT_H
#define PLAYERIMPL_IPLAYERIMPLCLIENT_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>

// Analogue scan progress (events 3 and 4). The prefixes do not match the types.
struct stAtvEventScan {
    int8_t u8Percent;
    int32_t u32FrequencyKHz;
    int16_t u16ScannedChannelNum;
    int16_t u16CurScannedChannel;
    bool bIsScaningEnable;
};

// Digital scan progress (event 5); enScanStatus 8 ends the scan.
struct stDtvEventScan {
    uint32_t enScanStatus;
    uint8_t u8CurrRFCh;
    uint8_t u8ScanPercentageNum;
    uint16_t u16DTVSrvCount;
    uint16_t u16RadioSrvCount;
    uint16_t u16DataSrvCount;
    uint16_t u16SignalQuality;
    uint16_t u16SignalStrength;
    uint32_t u32CurrFrequency;
    uint32_t u32UsrData;
};

// An HbbTV user-interface event (event 46).
struct stHbbtvEventInfo {
    uint32_t eEvent;
    uint32_t aU32Param[10];
};

// ext1 of the record events (3, 4, 5, 46) and of the value events (18, 20, 21, 25,
// 26) stands for an object of the caller's: the record, or the uint32_t that a value
// event sends. On a 32-bit target ext1 is the object's address. On a wider target it
// is the low 32 bits of the address, and the address itself sits in a slot of the
// thread, one per type. A PlayerEventArg fills the slot for its own lifetime and then
// gives the slot back as it found it: on the sending side playerEventArg makes one,
// on the receiving side the stub holds one while the operation runs, and the
// accessors give the object only for an ext1 that matches the slot. The wire carries
// the record's fields (or the value), never the address, so both kinds of target
// talk to each other.
//
// Sending, on any target:
//     client->PostEvent_DtvAutoTuning(playerEventArg(record), ext2);
// The argument stands for the record until the end of the full expression, so one
// expression may post one record to several clients; a named PlayerEventArg stands
// for it until the end of its scope. The proxy reads the object as it builds the
// parcel, so the object must outlive the argument (a temporary made in the call's own
// expression does). An ext1 of 0 (and, on a wider target, any ext1 that stands for
// nothing, such as one kept as a plain int32_t after its argument ended) sends a
// record of zeros or the value 0.
//
// Receiving, in the operation (or in the listener it forwards to):
//     if (const stDtvEventScan* scan = dtvScanRecord(ext1)) ...
// The record is the stub's and lives until the operation returns: copy what is
// needed later, and never keep the pointer or hand ext1 to another thread. On a wider
// target the accessors give null for an ext1 that does not belong to the call running
// on this thread.
class PlayerEventArg {
public:
    explicit PlayerEventArg(const stAtvEventScan& record);
    explicit PlayerEventArg(const stDtvEventScan& record);
    explicit PlayerEventArg(const stHbbtvEventInfo& record);
    explicit PlayerEventArg(const uint32_t& value);
    ~PlayerEventArg();
    PlayerEventArg(const PlayerEventArg&) = delete;
    PlayerEventArg& operator=(const PlayerEventArg&) = delete;

    operator int32_t() const { return mExt1; }

private:
    PlayerEventArg(const void*& slot, const void* object);

    const void** mSlot;
    const void* mOuter;  // the slot's content before, given back at the end
    int32_t mExt1;
};

PlayerEventArg playerEventArg(const stAtvEventScan& record);
PlayerEventArg playerEventArg(const stDtvEventScan& record);
PlayerEventArg playerEventArg(const stHbbtvEventInfo& record);
PlayerEventArg playerEventArg(const uint32_t& value);

const stAtvEventScan* atvScanRecord(int32_t ext1);
const stDtvEventScan* dtvScanRecord(int32_t ext1);
const stHbbtvEventInfo* hbbtvEventRecord(int32_t ext1);
// The value a value event's sender points at (used by the proxy).
const uint32_t* playerEventValue(int32_t ext1);

class IPlayerImplClient : public android::IInterface {
public:
    DECLARE_META_INTERFACE(PlayerImplClient);

    enum {
        NOTIFY_CALLBACK = android::IBinder::FIRST_CALL_TRANSACTION,
        EVENT_DTV_CHANNELNAME_READY,
        EVENT_ATV_AUTO_TUNING_SCAN_INFO,
        EVENT_ATV_MANUAL_TUNING_SCAN_INFO,
        EVENT_DTV_AUTO_TUNING_SCAN_INFO,
        EVENT_DTV_PROGRAM_INFO_READY,
        EVENT_SIGNAL_LOCK,
        EVENT_SIGNAL_UNLOCK,
        EVENT_POPUP_DIALOG,
        EVENT_SCREEN_SAVER_MODE,
        EVENT_CI_LOAD_CREDENTIAL_FAIL,
        EVENT_EPGTIMER_SIMULCAST,
        EVENT_HBBTV_STATUS_MODE,
        EVENT_MHEG5_STATUS_MODE,
        EVENT_MHEG5_RETURN_KEY,
        EVENT_OAD_HANDLER,
        EVENT_OAD_DOWNLOAD,
        EVENT_PVR_NOTIFY_PLAYBACK_TIME,
        EVENT_PVR_NOTIFY_PLAYBACK_SPEED_CHANGE,
        EVENT_PVR_NOTIFY_RECORD_TIME,
        EVENT_PVR_NOTIFY_RECORD_SIZE,
        EVENT_PVR_NOTIFY_RECORD_STOP,
        EVENT_PVR_NOTIFY_PLAYBACK_STOP,
        EVENT_PVR_NOTIFY_PLAYBACK_BEGIN,
        EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_BEFORE,
        EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_AFTER,
        EVENT_PVR_NOTIFY_OVER_RUN,
        EVENT_PVR_NOTIFY_USB_REMOVED,
        EVENT_PVR_NOTIFY_CI_PLUS_PROTECTION,
        EVENT_PVR_NOTIFY_PARENTAL_CONTROL,
        EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_READY,
        EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_NOTREADY,
        EVENT_PVR_NOTIFY_CI_PLUS_RETENTION_LIMIT_UPDATE,
        EVENT_DTV_AUTO_UPDATE_SCAN,
        EVENT_TS_CHANGE,
        EVENT_POPUP_SCAN_DIALOGE_LOSS_SIGNAL,
        EVENT_POPUP_SCAN_DIALOGE_NEW_MULTIPLEX,
        EVENT_POPUP_SCAN_DIALOGE_FREQUENCY_CHANGE,
        EVENT_RCT_PRESENCE,
        EVENT_CHANGE_TTX_STATUS,
        EVENT_DTV_PRI_COMPONENT_MISSING,
        EVENT_AUDIO_MODE_CHANGE,
        EVENT_MHEG5_EVENT_HANDLER,
        EVENT_OAD_TIMEOUT,
        EVENT_GINGA_STATUS_MODE,
        EVENT_HBBTV_UI_EVENT,
        EVENT_EPG_UPDATE_LIST,
        EVENT_4K2K_HDMI_DISABLE_PIP,
        EVENT_4K2K_HDMI_DISABLE_POP,
        EVENT_4K2K_HDMI_DISABLE_DUALVIEW,
        EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE,
        EVENT_OP_REFRESH_QUERY,
        EVENT_OP_SERVICE_LIST,
        EVENT_EXIT_OP_SERVICE_LIST,
        EVENT_EMERGENCY_ALERT,
        EVENT_DTV_CHANNEL_INFO_UPDATE,
    };

    virtual void notify(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) = 0;
    // ext1: atvScanRecord(ext1)
    virtual void PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) = 0;
    // ext1: atvScanRecord(ext1)
    virtual void PostEvent_ManualTuning(int32_t ext1, int32_t ext2) = 0;
    // ext1: dtvScanRecord(ext1)
    virtual void PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ProgramInfoReady(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalLock(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalUnlock(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PopupDialog(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ScreenSaverMode(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_CiLoadCredentialFail(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimerSimulcast(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_HbbtvStatusMode(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Mheg5StatusMode(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Mheg5ReturnKey(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OadHandler(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OadDownload(int32_t ext1, int32_t ext2) = 0;
    // Value event: the sender's ext1 is playerEventArg(value), the receiver's the value.
    virtual void PostEvent_PvrPlaybackTime(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrPlaybackSpeedChange(int32_t ext1, int32_t ext2) = 0;
    // Value event.
    virtual void PostEvent_PvrRecordTime(int32_t ext1, int32_t ext2) = 0;
    // Value event.
    virtual void PostEvent_PvrRecordSize(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrRecordStop(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrPlaybackStop(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrPlaybackBegin(int32_t ext1, int32_t ext2) = 0;
    // Value event.
    virtual void PostEvent_PvrTimeshiftBefore(int32_t ext1, int32_t ext2) = 0;
    // Value event.
    virtual void PostEvent_PvrTimeshiftAfter(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OverRun(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_UsbRemoved(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_CiPlusProtection(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ParentalControl(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_AlwaysTimeshiftProgramReady(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_AlwaysTimeShiftProgramNotReady(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrCiPlusRetentionLimit(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_AutoUpdateScan(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_TsChange(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PopupScanDialogLossSignal(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PopupScanDialogNewMultiplex(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PopupScanDialogFreqChange(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_RctPresence(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ChangeTtxStatus(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PriComponentMissing(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_AudioModeChange(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Mheg5EventHandler(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OadTimeOut(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_GingaStatusMode(int32_t ext1, int32_t ext2) = 0;
    // ext1: hbbtvEventRecord(ext1)
    virtual void PostEvent_HbbtvEvent(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgUpdateList(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OPServiceList(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) = 0;
};

// The sending side (the service's). Every event is a synchronous call; events 52 to
// 54 print "Send " and their enumerator first.
class BpPlayerImplClient : public android::BpInterface<IPlayerImplClient> {
public:
    explicit BpPlayerImplClient(const android::sp<android::IBinder>& impl);

    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) override;
    void PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) override;
    void PostEvent_ManualTuning(int32_t ext1, int32_t ext2) override;
    void PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) override;
    void PostEvent_ProgramInfoReady(int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalLock(int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalUnlock(int32_t ext1, int32_t ext2) override;
    void PostEvent_PopupDialog(int32_t ext1, int32_t ext2) override;
    void PostEvent_ScreenSaverMode(int32_t ext1, int32_t ext2) override;
    void PostEvent_CiLoadCredentialFail(int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimerSimulcast(int32_t ext1, int32_t ext2) override;
    void PostEvent_HbbtvStatusMode(int32_t ext1, int32_t ext2) override;
    void PostEvent_Mheg5StatusMode(int32_t ext1, int32_t ext2) override;
    void PostEvent_Mheg5ReturnKey(int32_t ext1, int32_t ext2) override;
    void PostEvent_OadHandler(int32_t ext1, int32_t ext2) override;
    void PostEvent_OadDownload(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrPlaybackTime(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrPlaybackSpeedChange(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrRecordTime(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrRecordSize(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrRecordStop(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrPlaybackStop(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrPlaybackBegin(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrTimeshiftBefore(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrTimeshiftAfter(int32_t ext1, int32_t ext2) override;
    void PostEvent_OverRun(int32_t ext1, int32_t ext2) override;
    void PostEvent_UsbRemoved(int32_t ext1, int32_t ext2) override;
    void PostEvent_CiPlusProtection(int32_t ext1, int32_t ext2) override;
    void PostEvent_ParentalControl(int32_t ext1, int32_t ext2) override;
    void PostEvent_AlwaysTimeshiftProgramReady(int32_t ext1, int32_t ext2) override;
    void PostEvent_AlwaysTimeShiftProgramNotReady(int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrCiPlusRetentionLimit(int32_t ext1, int32_t ext2) override;
    void PostEvent_AutoUpdateScan(int32_t ext1, int32_t ext2) override;
    void PostEvent_TsChange(int32_t ext1, int32_t ext2) override;
    void PostEvent_PopupScanDialogLossSignal(int32_t ext1, int32_t ext2) override;
    void PostEvent_PopupScanDialogNewMultiplex(int32_t ext1, int32_t ext2) override;
    void PostEvent_PopupScanDialogFreqChange(int32_t ext1, int32_t ext2) override;
    void PostEvent_RctPresence(int32_t ext1, int32_t ext2) override;
    void PostEvent_ChangeTtxStatus(int32_t ext1, int32_t ext2) override;
    void PostEvent_PriComponentMissing(int32_t ext1, int32_t ext2) override;
    void PostEvent_AudioModeChange(int32_t ext1, int32_t ext2) override;
    void PostEvent_Mheg5EventHandler(int32_t ext1, int32_t ext2) override;
    void PostEvent_OadTimeOut(int32_t ext1, int32_t ext2) override;
    void PostEvent_GingaStatusMode(int32_t ext1, int32_t ext2) override;
    void PostEvent_HbbtvEvent(int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgUpdateList(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) override;
    void PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) override;
    void PostEvent_OPServiceList(int32_t ext1, int32_t ext2) override;
    void PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) override;
    void PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) override;
    void PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) override;
};

// The receiving side; the client object derives from it. Record events rebuild the
// record and call with its ext1; unknown codes are logged before the default handling.
class BnPlayerImplClient : public android::BnInterface<IPlayerImplClient> {
public:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};

#endif  // PLAYERIMPL_IPLAYERIMPLCLIENT_H
