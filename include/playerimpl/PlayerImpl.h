// PlayerImpl: the application's client of the player service. It finds and connects
// to the service, forwards each operation of IPlayerImpl, and passes the service's
// events and its death to a listener.
#ifndef PLAYERIMPL_PLAYERIMPL_H
#define PLAYERIMPL_PLAYERIMPL_H

#include <stdint.h>

#include <binder/Parcel.h>
#include <playerimpl/IPlayerImpl.h>
#include <playerimpl/IPlayerImplClient.h>
#include <playerimpl/IPlayerImplService.h>
#include <playerimpl/PlayerImplType.h>
#include <servicekit/ServiceClient.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

// Implemented by the application to hear the player's events: the callback
// interface's operations in its order, with the service's death after
// PostEvent_EpgUpdateList. Every call runs on a binder thread; the records of the
// record events are read with the accessors of IPlayerImplClient.h, during the call.
class PlayerImplListener : virtual public android::RefBase {
public:
    // The one callback that names its event in an argument: nEvt carries the event number. In the
    // other callbacks the operation called is itself the event, and only ext1 and ext2 carry data.
    virtual void notify(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) = 0;
    // Read the scan progress with atvScanRecord(ext1), on this thread and before returning. Check
    // the pointer: on a 64-bit target it is null when ext1 does not match the record in the
    // thread's slot.
    virtual void PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) = 0;
    // Carries the same record type as PostEvent_AtvAutoTuning, so the two can share one handler;
    // only the operation called tells an automatic scan from a manual one.
    virtual void PostEvent_ManualTuning(int32_t ext1, int32_t ext2) = 0;
    // ext1 leads to a stDtvEventScan here, not the analogue record, so use dtvScanRecord(ext1). An
    // enScanStatus of 8 in it marks the end of the scan; copy out the counts wanted later, since
    // the record goes when this call returns.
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
    virtual void PostEvent_PvrPlaybackTime(int32_t ext1, int32_t ext2) = 0;
    // Stands between value events but is not one: ext1 is the plain signed number the sender
    // passed, so the cast to uint32_t used for its neighbours does not belong here.
    virtual void PostEvent_PvrPlaybackSpeedChange(int32_t ext1, int32_t ext2) = 0;
    // Value event, read like PostEvent_PvrPlaybackTime: ext1 holds the 32 bits of an unsigned
    // value.
    virtual void PostEvent_PvrRecordTime(int32_t ext1, int32_t ext2) = 0;
    // Value event. A size above 2147483647 looks negative in ext1 until it is cast to uint32_t, so
    // cast before comparing or adding.
    virtual void PostEvent_PvrRecordSize(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrRecordStop(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrPlaybackStop(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrPlaybackBegin(int32_t ext1, int32_t ext2) = 0;
    // Value event, as is PostEvent_PvrTimeshiftAfter: both hand over the unsigned value itself in
    // ext1.
    virtual void PostEvent_PvrTimeshiftBefore(int32_t ext1, int32_t ext2) = 0;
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
    // The last of the record events: hbbtvEventRecord(ext1) gives eEvent and its ten parameters.
    // To handle the event on another thread, copy the whole struct first, because the slot behind
    // ext1 belongs to this thread.
    virtual void PostEvent_HbbtvEvent(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgUpdateList(int32_t ext1, int32_t ext2) = 0;
    // The service died (both arguments 0).
    virtual void PostEvent_KvServiceDeadth(int32_t ext1, int32_t ext2) = 0;
    // From here on the order is one place behind that of IPlayerImplClient, because
    // PostEvent_KvServiceDeadth comes in between. The two classes' virtual tables therefore do not
    // line up, and one cannot be used in place of the other.
    virtual void PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OPServiceList(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) = 0;
    // Listeners are reference counted through RefBase, so hold them in an sp and let the last
    // strong reference delete them; one on the stack or deleted by hand breaks the counting.
    virtual ~PlayerImplListener() {}
};

class PlayerImpl;

// The player's values for the shared client shape.
struct PlayerImplTraits {
    using Main = IPlayerImpl;
    using Entry = IPlayerImplService;
    using CallbackStub = BnPlayerImplClient;
    using Listener = PlayerImplListener;
    // The name the service is registered under, which is not the descriptor
    // "zorva.IPlayerImplService" of the entry interface. It must stay equal to the name the
    // service publishes, or a lookup by it finds nothing.
    static constexpr const char* kName = "zorva.PlayerImpl";
    static constexpr const char* kTag = "PlayerImpl";
    static constexpr const char* kWaiting = "PlayerImplService not published, waiting...\n";
    static constexpr const char* kFailure = "Can't get zorva.PlayerImpl service!\n";
};

// Made by connect(); while not connected (never, after disconnect() or after the
// service died) every operation answers at once without a transaction and writes
// nothing to its output parameters: false, 0 or an empty string, except -1 from
// getPhaseRange, getVideoStandard, getVideoStandardDetectionState, getDtvRouteCount,
// getChinaDvbcRegion and getCurrentEventStatus, and 65535 from getAntennaType. The
// pass-through operations leave the reply parcel as it was; getRrtInformation and
// getVChipRatingInfo then answer DEAD_OBJECT, as a call to a service that has just
// died does, so that no caller takes the untouched reply for the service's answer.
class PlayerImpl : public servicekit::ServiceClient<PlayerImpl, PlayerImplTraits> {
public:
    // Clears the looked-up entry interface when the service process dies.
    using DeathNotifier = servicekit::ServiceLookup<PlayerImplTraits>::DeathNotifier;

    // Class-wide state of the lookup (shared with the client shape).
    static android::Mutex& mLock;
    // A reference, not a second pointer: assigning through it replaces the entry interface that
    // the lookup itself uses. It becomes null when the service process dies, so take a copy before
    // using it rather than reading it twice.
    static android::sp<IPlayerImplService>& mPlayerImplService;
    // Binder keeps only a weak reference to a death recipient, so a strong one has to live
    // somewhere for as long as the notice is wanted. Clearing this one may let the notifier go,
    // and then a dead service would stay in mPlayerImplService.
    static android::sp<DeathNotifier>& mDeathNotifier;
    // Returns a strong reference of the caller's own, so the proxy stays valid even if the
    // notifier clears the shared pointer on another thread in the meantime. Transactions through
    // it then fail, but the object is not freed under the caller.
    static android::sp<IPlayerImplService> getPlayerImplService();

    // Constructing an object does not replace connect(): until a connection is made, the
    // operations below answer with their unconnected values.
    PlayerImpl();
    // The object is also the callback binder handed to the service, so it is reference counted and
    // must be held in an sp. The service's reference to the callback can keep it alive after the
    // application has dropped its own.
    ~PlayerImpl() override;

    // This and the PostEvent overrides below are the receiving end of the service's calls: the
    // stub's onTransact calls them on a binder thread and they pass the event to the listener. The
    // service sends each event synchronously, so its sending thread waits until the listener
    // returns; a slow listener holds it up.
    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) override;
    // ext1 has to reach the listener unchanged, on this same thread and before this call returns.
    // The stub's record lives only that long, and on a 64-bit target the slot that atvScanRecord
    // checks belongs to the thread, so queuing the event for later would lose the record.
    void PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) override;
    void PostEvent_ManualTuning(int32_t ext1, int32_t ext2) override;
    // The same rule as for PostEvent_AtvAutoTuning holds for this digital scan record and its own
    // slot.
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
    // Unlike a record event, this one carries its whole content in ext1, so nothing here depends
    // on the thread or on how long the call lasts.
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
    // Passed on like the scan events: hbbtvEventRecord gives the listener the record only while
    // this call is running.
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
    // Not an override: the callback interface has no such operation and no transaction code for
    // it, so the service cannot send it. It is raised inside this process by postServiceDeath().
    // Being a new virtual, it takes a slot ahead of startPcModeAtuoTune, and moving it would shift
    // the slots that follow.
    virtual void PostEvent_KvServiceDeadth(int32_t ext1, int32_t ext2);

    // For this and the other operations that return bool, false has two sources: the service's own
    // answer, or no connection. Callers that must tell them apart cannot do it from the result
    // alone.
    virtual bool startPcModeAtuoTune();
    virtual bool closeTeletext();
    virtual bool stopCc();
    // Returns nothing and leaves info alone when not connected, so fill info with known values
    // before the call; otherwise an unset struct is read as if it were an answer.
    virtual void getAspectRatio(VideoArcInfo& info);
    // Here -1 sets a missing connection apart from a range of 0, so test for a negative result
    // before using it as a limit.
    virtual int32_t getPhaseRange();
    virtual void getVideoInfo(VideoInfo& infoOut);
    virtual int32_t getVideoStandard();
    virtual int32_t getVideoStandardDetectionState();
    virtual bool doesCcExist();
    virtual bool isHdmiMode();
    virtual bool isSignalStable();
    virtual bool hasTeletextSignal();
    virtual bool hasTeletextClockSignal();
    virtual bool isTeletextDisplayed();
    virtual bool isTeletextSubtitleChannel();
    virtual bool openTeletext(int32_t eMode);
    virtual bool sendTeletextCommand(int32_t eCmd);
    virtual bool openPAT(int32_t eCmd);
    virtual bool setHPosition(int32_t hPosition);
    virtual bool setPhase(int32_t adcPhase);
    virtual bool setSize(int32_t hTotalSize);
    virtual bool setVPosition(int32_t vPosition);
    virtual bool startCc();
    virtual bool setMirror(bool enable);
    virtual bool disableAutoScartOut();
    virtual bool enableAutoScartOut();
    virtual bool sendMheg5Command(int16_t cmd);
    virtual bool sendMheg5IcsCommand(int32_t cmd, int16_t type);
    virtual bool isMheg5Running();
    virtual void initOfflineDetection();
    virtual bool detectInputSource(int32_t enInputSource);
    virtual bool setHDMIGPIO(int32_t* u16GPIO);
    // A void setter gives no sign that it was dropped: without a connection the mode is lost and
    // is not sent later. After a reconnect the caller has to set it again.
    virtual void setCcMode(uint8_t u8mode);
    // Answers 0 without a connection, which cannot be told from a mode of 0 reported by the
    // service.
    virtual uint8_t getCcMode();
    virtual uint8_t getAirChannelType();
    virtual uint32_t getStatus(uint32_t selector);
    virtual bool exitPreviewCC();
    virtual bool createPreviewCCWindow();
    virtual bool drawPreviewCC(DTV_CaptionSettingOption_Type* pccOpt);
    virtual bool disableAft();
    virtual bool enableAft();
    virtual void initAtvVif();
    virtual bool isAftEnabled();
    virtual bool saveAtvProgram(int32_t currentProgramNo);
    virtual void setChannelChangeFreezeMode(bool isFreezeImage);
    virtual void StartAutoStandardDetection();
    virtual void ForceVideoStandard(int32_t eVideoStandardType);
    virtual void getAudioInfo(DtvAudioInfo& audioInfoOut);
    virtual void getRfInfo(int32_t rfSignalInfoType, int32_t rfChNo, RfInfo& rfInfoOut);
    virtual bool playCurrentProgram();
    // The frequency is in kHz, so 474 MHz is passed as 474000. setManualTuneByRf takes a channel
    // number in an int16_t instead, where such a frequency would not fit.
    virtual bool setManualTuneByFreq(int32_t frequencyKHz);
    virtual bool setManualTuneByRf(int16_t rfNo);
    virtual bool changeManualScanRF(int32_t rfNo);
    virtual void switchAudioTrack(int32_t track);
    virtual bool setAudioMode(int32_t mode);
    virtual void getCurrentMuxInfo(DvbMuxInfo& DMuxInfo);
    // The -1 given without a connection ends a signed loop at once, but stored in a uint32_t it
    // becomes 4294967295. Keep the result signed and check it before using it as a bound.
    virtual int32_t getDtvRouteCount();
    // The program is picked by number and service type together, the same pair that
    // ProgramInfoQueryCriteria carries. With no result to test, preset DMuxInfo to recognise a
    // call that wrote nothing.
    virtual void getMuxInfoByProgramNumber(int32_t no, int16_t serviceType, DvbMuxInfo& DMuxInfo);
    virtual void setDtvRoute(int16_t dtvRoute);
    virtual void setFavoriteRegion(int32_t regionIndex);
    virtual bool switchDtvRoute(int16_t dtvRoute);
    virtual bool unlockChannel();
    // The code comes back through codeOut, not as a result, so without a connection the string
    // keeps its earlier content rather than becoming empty. Pass in an empty string if old content
    // could be mistaken for an answer.
    virtual void getCountryCode(android::String8& codeOut);
    virtual bool setCountry(int32_t enCountry);
    virtual void setParental(int8_t u8ParentalRating);
    virtual void getLanguageCode(android::String8& codeOut);
    virtual void enableAutoClock();
    virtual void disableAutoClock();
    virtual void getMheg5PfgContent(android::String8& pstUIContentOut);
    virtual void setTimeZone(int32_t timezone);
    virtual void setDebugMode(bool mode);
    virtual void getCurrentSignalInformation(ProgramSignalInfo& info);
    // Read the two frequencies only after a true result; when not connected both variables keep
    // what the caller had in them.
    virtual bool getNitFrequencyByDtvRegion(int32_t eRegion, uint32_t& u32NITFreq, uint32_t& u32NITFreq2);
    virtual int32_t getChinaDvbcRegion();
    virtual void setChinaDvbcRegion(int32_t eRegion);
    // The unconnected answer is -1 cut to 16 bits. Compare with 65535 or 0xFFFF, not with -1: the
    // uint16_t is widened to the int 65535, so a test against -1 is never true. Do not pass that
    // value on to setAntennaType.
    virtual uint16_t getAntennaType();
    virtual bool autostartApplication();
    virtual bool startApplication(int64_t aid, int64_t oid);
    virtual bool stopApplication();
    virtual bool enableGinga();
    virtual bool disableGigna();
    virtual bool isGingaEnabled();
    virtual bool isGingaRunning();
    virtual bool processKey(uint32_t keycode, bool bPressed);
    // Gives no status, unlike getRrtInformation, so the reply parcel is the only evidence of an
    // answer. Pass a fresh parcel: if its dataSize() is still 0 afterwards, nothing was written.
    virtual void getGingaApps(const android::Parcel& request, android::Parcel* reply);
    virtual void setCurrentEventStatus(uint32_t EventType, bool Flag);
    // Returns int32_t although setCurrentEventStatus takes a bool, which leaves room for -1. Used
    // directly as a condition, -1 counts as true, so compare the result explicitly.
    virtual int32_t getCurrentEventStatus(uint32_t EventType);
    virtual bool setVChipGuideline(int16_t RatingType, int16_t Para1, int16_t Para2, int16_t Para3);
    virtual void setEasProgressDone();
    virtual void setEasAudioDesired(bool bOnOff);
    virtual bool getEasProgressSatus();
    virtual bool getEASInProgress(MwAtscEasInfo* stEAS);
    // Two booleans come back: the result, and the lock state in *IsLock. Look at the result first,
    // since without a connection it is false and *IsLock still holds the caller's old value.
    virtual bool getCurrentVChipBlockStatus(bool* IsLock);
    virtual bool enterPassToUnlockUnratedByUser(bool bEn);
    virtual bool enterPassToUnlockByUser(bool bEn);
    // Returned by value, so no connection shows as an empty string, unlike getCountryCode, which
    // leaves its argument as it was.
    virtual android::String8 getCurrentRatingInformation();
    virtual bool setAudioMute(uint8_t eAudioMuteType, uint32_t eZapiSrcType);
    // Check the status before reading reply. Both a missing connection and a service that died
    // during the call give DEAD_OBJECT, so one error path covers them.
    virtual android::status_t getRrtInformation(const android::Parcel& request, android::Parcel* reply);
    virtual void setAntennaType(uint16_t eAntennaType);
    virtual bool getDTVDemodVersion(Dtv_Demod_Type eDemodType, Dtv_Demod_Version* tDemodVersion);
    virtual bool GetDemodDVBTInfo(Dtv_Demod_DVBT_info* pstDtvDemodDvbtInfo);
    virtual bool GetDemodDVBCInfo(Dtv_Demod_DVBC_info* pstDtvDemodDvbcInfo);
    virtual bool setAutoSync(bool bSync);
    // The call passes no buffer length, so the caller has to settle the room behind u8Data
    // beforehand; the width and height are separate reference arguments. Use none of the three
    // after a false result.
    virtual bool getLogoData(uint8_t* u8Data, uint32_t& u32imageWidth, uint32_t& u32imageHeight);
    virtual android::status_t getVChipRatingInfo(const android::Parcel& request, android::Parcel* reply);
    // Without a connection the count is 0, not the -1 of getDtvRouteCount, so a loop over the
    // satellites simply does not run, just as with an empty list.
    virtual int32_t getCurrentSatelliteCount();
    // Takes an index, while the update, delete and transponder operations take a satelliteNumber.
    // Do not assume that the two count alike when passing one on as the other.
    virtual bool getSatelliteInfo(int32_t index, Dtv_DVBS_Satellite_Info& info);
    virtual int32_t getCurrentSatelliteNumber();
    virtual bool setCurrentSatelliteNumber(int32_t satelliteNumber);
    virtual int32_t getTransponderCount(int32_t satelliteNumber);
    virtual int32_t getCurrentTransponderNumber();
    virtual bool setCurrentTransponderNumber(int32_t transponderNumber);
    // A transponder is addressed by the pair of satellite and transponder number, as in
    // updateTransponderInfo and deleteTransponderInfo. getCurrentTransponderNumber gives only the
    // second half; the first has to come from elsewhere, such as getCurrentSatelliteNumber.
    virtual bool getTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber, Dtv_DVBS_Transponder_Info& info);
    virtual bool updateSatelliteInfo(int32_t satelliteNumber, const Dtv_DVBS_Satellite_Info& info);
    virtual bool updateTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber, const Dtv_DVBS_Transponder_Info& info);
    // info is only read, and the result is just a bool, so the number of the new satellite is not
    // handed back; a caller that needs it has to look it up afterwards.
    virtual bool addSatelliteInfo(const Dtv_DVBS_Satellite_Info& info);
    virtual bool addTransponderInfo(int32_t satelliteNumber, const Dtv_DVBS_Transponder_Info& info);
    virtual bool deleteSatelliteInfo(int32_t satelliteNumber);
    virtual bool deleteTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber);
    virtual bool verifySlotFrequency();
    virtual bool setDishLNBPowerMode(int32_t mode);
    virtual bool setDish22KMode(int32_t mode);
    virtual bool setDishToneburstMode(int32_t mode);
    virtual bool setDiSEqCSwitchPort(uint8_t port, uint8_t unCommited);
    virtual bool sendDiSEqCMotorCommand(int32_t command);
    virtual int32_t getUserLocationCount();
    virtual bool getUserLocationInfo(int32_t locationNumber, Dtv_DVBS_Location_Info& info);
    virtual bool isHbbTVEnabled();
    virtual bool isAnyHbbTVApplicationRunning();
    virtual bool hbbtvKeyHandler(uint32_t keycode);
    virtual void setCookiesEnabledAttribute();
    // The main interface died: clears the connection and posts PostEvent_KvServiceDeadth.
    // Declared after the class's other virtual operations, so that it takes the last slot.
    void binderDied(const android::wp<android::IBinder>& who) override;

private:
    // The client shape is a base class that gets PlayerImpl as a template argument; friendship
    // lets it call the private postServiceDeath() on the derived object without opening it to
    // applications.
    friend class servicekit::ServiceClient<PlayerImpl, PlayerImplTraits>;
    // Goes through the virtual PostEvent_KvServiceDeadth, so a class derived from PlayerImpl that
    // overrides it sees the death too. The zeros are fixed, so a listener learns nothing from the
    // arguments.
    void postServiceDeath() { PostEvent_KvServiceDeadth(0, 0); }
};

#endif  // PLAYERIMPL_PLAYERIMPL_H
