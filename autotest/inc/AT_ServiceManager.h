// The agent's facade over the five service clients, and the listeners it installs on
// three of them. The suite reaches the television only through this object; the
// listeners turn the player's scan reports into the end-of-scan signal the scan tests
// wait for.
#pragma once

#include <stdint.h>
#include <time.h>

#include <atomic>

#include <channelmanager/ChannelManager.h>
#include <playerimpl/PlayerImpl.h>
#include <scanmanagerimpl/ScanManagerImpl.h>
#include <timermanager/TimerManager.h>
#include <tvmanager/TvManager.h>
#include <utils/RefBase.h>

#include "AT_Types_VEXO.h"

// There is no database-manager client in the system; the facade's pointer stays null.
class DatabaseManager : public virtual android::RefBase {};

class AT_ServiceManager {
public:
    static AT_ServiceManager* GetInstance();
    static void ReleaseInstance();

    // Connects the scan manager, TV manager, player, channel manager and timer manager
    // in that order, installs the listeners and starts the binder thread pool. Stops at
    // the first service that cannot be connected: -1, and nothing later is contacted.
    int initService();

    // Each operation calls one client operation. A client that was never connected
    // (initService() stopped before it) gives a neutral result and one console line.
    bool setInputSource(EN_AT_INPUT_SOURCE_TYPE eInputSrc);
    int getCurrentInputSource();
    int32_t getCurrentDtvRoute();
    bool setCountry(int enCountry);
    bool switchDtvRoute(short dtvRoute);
    bool isSignalStable();
    void setATVAutoTuningStart();
    void setATVAutoTuningEnd();
    void setDTVAutoTuningStart();
    bool setDVBCAutoTuningStart();
    void setDTVAutoTuningEnd();
    bool setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency, int32_t endFrequncy,
                      int16_t networkID, bool bEnPersistNitCableInfo);
    int getProgramCount(int programType);
    void getProgramInfo(ProgramInfoQueryCriteria query, int programInfoType, ProgramInfo* result);
    void programUp(int progLoopType);
    void programDown(int progLoopType);
    bool changeToFirstService(int enInputType, int enServiceType);
    void getClkTime(tm& time);

    // True while a scan runs; a listener clears it on the scan's end. Set by the main
    // thread, cleared by a binder thread.
    static std::atomic<bool> bIsWaitEvent;

    // The analogue scan's last frequency (kHz); beyond it the scan has ended.
    static constexpr int32_t kAtvScanEndFrequency = 876250;

private:
    AT_ServiceManager();

    android::sp<PlayerImpl> pPlayerImpl;
    android::sp<TvManager> pTvManager;
    android::sp<ScanManagerImpl> pScanManagerImpl;
    android::sp<ChannelManager> pChannelManager;
    android::sp<DatabaseManager> pDatabaseManager;
    android::sp<TimerManager> pTimerManager;

    static AT_ServiceManager* m_instance;
};

class PlayerImplClientListener : public PlayerImplListener {
public:
    explicit PlayerImplClientListener(const android::sp<PlayerImpl>& playerImpl);

    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) override;
    // Prints the analogue scan's progress; ends the wait past 99 % or past the last frequency.
    void PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) override;
    void PostEvent_ManualTuning(int32_t ext1, int32_t ext2) override;
    // Prints the digital scan's progress; ends the wait on STATUS_SCAN_END.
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
    void PostEvent_KvServiceDeadth(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) override;
    void PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) override;
    void PostEvent_OPServiceList(int32_t ext1, int32_t ext2) override;
    void PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) override;
    void PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) override;
    void PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) override;

private:
    android::sp<PlayerImpl> mPlayerImpl;
};

class ChannelManagerClientListener : public ChannelManagerListener {
public:
    explicit ChannelManagerClientListener(const android::sp<ChannelManager>& channelManager);

    void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    // Prints "notify(nEvt, ext1, ext2)".
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override;

private:
    android::sp<ChannelManager> mChannelManager;
};

class TimerManagerClientListener : public TimerManagerListener {
public:
    explicit TimerManagerClientListener(const android::sp<TimerManager>& timerManager);

    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override;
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
    void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) override;

private:
    android::sp<TimerManager> mTimerManager;
};
