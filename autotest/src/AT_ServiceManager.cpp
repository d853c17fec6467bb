/*
 * Forwards the suite's requests to the television's service clients and turns the player's scan
 * reports into the end of a wait. initService() must run first, since it fetches the clients,
 * installs the listeners and starts the threads on which callbacks arrive. Operations on a client
 * held by the facade pass through connected(), which replaces a call on a missing client with a
 * console line and a neutral result. The one piece of state shared between threads is
 * bIsWaitEvent: the suite raises it before a scan, and PlayerImplClientListener clears it when a
 * report shows the end.
 */
#include "AT_ServiceManager.h"

#include <cstdio>

#include <binder/ProcessState.h>

using android::sp;

// A constant initial value, set before any dynamic initialisation, so a GetInstance() call from
// another file's static initialiser finds null here and its object is not overwritten afterwards.
AT_ServiceManager* AT_ServiceManager::m_instance = nullptr;
// Atomic because the main thread polls it while a binder thread writes it. It starts false, so a
// wait that was not preceded by raising it ends at once.
std::atomic<bool> AT_ServiceManager::bIsWaitEvent(false);

namespace {

// Whether a client is there to call; says so on the console when it is not.
bool connected(const void* client, const char* operation) {
    // Takes an untyped pointer so that one check serves every client class. It tells whether a
    // client was obtained by initService(), not whether its service is still running.
    if (client != nullptr) {
        return true;
    }
    // Callers pass __func__, so the line names the operation, for example
    // "AT_ServiceManager::isSignalStable: service not connected".
    printf("AT_ServiceManager::%s: service not connected\n", operation);
    return false;
}

}  // namespace

// Leaves all client pointers null; until initService() has run, connected() turns away every
// operation that goes through it.
AT_ServiceManager::AT_ServiceManager() {}

AT_ServiceManager* AT_ServiceManager::GetInstance() {
    // Creation takes no lock. The suite's static pointer makes the first call before main, so
    // later callers find the object already there.
    if (m_instance == nullptr) {
        m_instance = new AT_ServiceManager;
    }
    return m_instance;
}

void AT_ServiceManager::ReleaseInstance() {
    // Deleting null does nothing, so a second release is harmless. The next GetInstance() builds a
    // new object without clients, which needs its own initService(). Pointers fetched earlier,
    // such as the one the suite keeps, are no longer valid after this.
    delete m_instance;
    m_instance = nullptr;
}

// Each step returns on failure and keeps what was connected before it. If the channel manager
// cannot be reached, for instance, the scan manager and the player stay usable, while
// getProgramCount() gives 0 and programUp() only prints its line.
int AT_ServiceManager::initService() {
    pScanManagerImpl = ScanManagerImpl::connect();
    if (pScanManagerImpl == nullptr) {
        printf("Fail to connect to ScanManagerImpl service.");
        return -1;
    }
    // The pointer is checked here, but the operations below call TvManager through its class and
    // not through this member.
    pTvManager = TvManager::connect();
    if (pTvManager == nullptr) {
        printf("Fail to connect to TvManager service.");
        return -1;
    }
    pPlayerImpl = PlayerImpl::connect();
    if (pPlayerImpl == nullptr) {
        printf("Fail to connect to pPlayerImpl service.");
        return -1;
    }
    // Installed as soon as the player is there, so a later service that fails does not cost the
    // scan reports their receiver. The listener shares ownership of the player through its own
    // strong pointer.
    pPlayerImpl->setListener(new PlayerImplClientListener(pPlayerImpl));
    pChannelManager = ChannelManager::connect();
    if (pChannelManager == nullptr) {
        // This text stands for the channel manager, whose connect() has just returned null.
        printf("Fail to connect to atvplayer service.");
        return -1;
    }
    pChannelManager->setListener(new ChannelManagerClientListener(pChannelManager));
    pTimerManager = TimerManager::connect();
    if (pTimerManager == nullptr) {
        printf("Fail to connect to TimerManager service.");
        return -1;
    }
    pTimerManager->setListener(new TimerManagerClientListener(pTimerManager));
    // Binder threads deliver the listeners' callbacks. The main thread sits in a sleep loop during
    // a scan and cannot take them itself, so the pool is what lets the end of a scan get through.
    android::ProcessState::self()->startThreadPool();
    return 0;
}

// The TV manager's operations belong to its class and connect on demand.
bool AT_ServiceManager::setInputSource(EN_AT_INPUT_SOURCE_TYPE eInputSrc) {
    // A class-level call that needs no pointer, hence no connected() check here or in the next two
    // operations.
    return TvManager::setInputSource(eInputSrc);
}

int AT_ServiceManager::getCurrentInputSource() {
    return TvManager::getCurrentInputSource();
}

int32_t AT_ServiceManager::getCurrentDtvRoute() {
    // The suite reads the number as 0 for DVB-T, 1 for DVB-C and 2 for DTMB.
    return TvManager::getCurrentDtvRoute();
}

bool AT_ServiceManager::setCountry(int enCountry) {
    // The && keeps the null pointer from being used: the right side runs only when connected()
    // said yes. False therefore means either no client or a refusal by the player, and only the
    // first prints a line here.
    return connected(pPlayerImpl.get(), __func__) && pPlayerImpl->setCountry(enCountry);
}

bool AT_ServiceManager::switchDtvRoute(short dtvRoute) {
    return connected(pPlayerImpl.get(), __func__) && pPlayerImpl->switchDtvRoute(dtvRoute);
}

bool AT_ServiceManager::isSignalStable() {
    // A missing player looks like an unstable signal to the caller, so HaveSignal() counts the
    // channel as one without signal.
    return connected(pPlayerImpl.get(), __func__) && pPlayerImpl->isSignalStable();
}

void AT_ServiceManager::setATVAutoTuningStart() {
    if (connected(pScanManagerImpl.get(), __func__)) {
        // The end frequency is the same constant that PostEvent_AtvAutoTuning() compares against.
        // Keep the two tied together: a scan that was asked to stop at a lower frequency would not
        // reach the listener's frequency limit.
        pScanManagerImpl->setAutoTuningStart(500000, 45200, kAtvScanEndFrequency, 0);
    }
}

void AT_ServiceManager::setATVAutoTuningEnd() {
    if (connected(pScanManagerImpl.get(), __func__)) {
        pScanManagerImpl->setAutoTuningEnd();
    }
}

void AT_ServiceManager::setDTVAutoTuningStart() {
    if (connected(pScanManagerImpl.get(), __func__)) {
        // The scan for the DVB-T and DTMB routes; the cable route uses setDVBCAutoTuningStart()
        // instead.
        pScanManagerImpl->startAutoScan();
    }
}

bool AT_ServiceManager::setDVBCAutoTuningStart() {
    // Runs with the values given to setScanParam(), which the suite therefore calls first.
    return connected(pScanManagerImpl.get(), __func__) && pScanManagerImpl->startFullScan();
}

void AT_ServiceManager::setDTVAutoTuningEnd() {
    if (connected(pScanManagerImpl.get(), __func__)) {
        // Ends either kind of digital scan; the suite calls it once the wait is over, whichever
        // start it used.
        pScanManagerImpl->stopScan();
    }
}

bool AT_ServiceManager::setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency,
                                     int32_t endFrequncy, int16_t networkID, bool bEnPersistNitCableInfo) {
    // Values are handed on unchanged. The symbol rate is a signed 16-bit number, so it can be at
    // most 32767; the suite's 6875 fits.
    return connected(pScanManagerImpl.get(), __func__) &&
           pScanManagerImpl->setScanParam(symbolRate, enConstellation, nitFrequency, endFrequncy, networkID,
                                          bEnPersistNitCableInfo);
}

int AT_ServiceManager::getProgramCount(int programType) {
    // Without a client the count is 0, which HaveSignal() reports as no service. Otherwise the
    // client's number is returned as it is, negative ones included, so callers must check it
    // before sizing anything from it.
    return connected(pChannelManager.get(), __func__) ? pChannelManager->getProgramCount(programType) : 0;
}

void AT_ServiceManager::getProgramInfo(ProgramInfoQueryCriteria query, int programInfoType, ProgramInfo* result) {
    if (connected(pChannelManager.get(), __func__)) {
        // Without a client the result is left untouched. HaveSignal() does not get this far in
        // that state, because getProgramCount() has already given it 0; any other caller should
        // initialise the result first.
        pChannelManager->getProgramInfo(query, programInfoType, result);
    }
}

void AT_ServiceManager::programUp(int progLoopType) {
    if (connected(pChannelManager.get(), __func__)) {
        // Gives no sign of success. HaveSignal() finds out by polling getProgramInfo() until the
        // service type or number differs from the previous one.
        pChannelManager->programUp(progLoopType);
    }
}

void AT_ServiceManager::programDown(int progLoopType) {
    if (connected(pChannelManager.get(), __func__)) {
        pChannelManager->programDown(progLoopType);
    }
}

bool AT_ServiceManager::changeToFirstService(int enInputType, int enServiceType) {
    // Used after a digital scan to leave the television on a channel; its result does not affect
    // the scan's verdict.
    return connected(pChannelManager.get(), __func__) &&
           pChannelManager->changeToFirstService(enInputType, enServiceType);
}

void AT_ServiceManager::getClkTime(tm& time) {
    if (connected(pTimerManager.get(), __func__)) {
        // Fills the caller's structure in place; without a client it keeps its former content.
        pTimerManager->getClkTime(time);
    }
}

// Copies the strong pointer, so the player object lives at least as long as this listener.
PlayerImplClientListener::PlayerImplClientListener(const sp<PlayerImpl>& playerImpl) : mPlayerImpl(playerImpl) {}

void PlayerImplClientListener::PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) {
    // The event carries its data as an integer, which atvScanRecord() turns into the record or
    // into null. The second argument is not used.
    const stAtvEventScan* record = atvScanRecord(ext1);
    if (record == nullptr) {
        return;  // not a record of this call: nothing to read
    }
    const stAtvEventScan& scan = *record;
    printf("u8Percent = %d\n", scan.u8Percent);
    // Printed as unsigned although the field is signed: a value of -1 would show as 4294967295,
    // while the comparison below still treats it as negative.
    printf("u32FrequencyKHz = %u\n", static_cast<unsigned>(scan.u32FrequencyKHz));
    printf("u16ScannedChannelNum = %d\n", scan.u16ScannedChannelNum);
    printf("u16CurScannedChannel = %d\n", scan.u16CurScannedChannel);
    printf("bIsScaningEnable = %d\n", scan.bIsScaningEnable ? 1 : 0);
    // Both fields are signed, whatever their prefixes say.
    if (scan.u8Percent > 99 || scan.u32FrequencyKHz > AT_ServiceManager::kAtvScanEndFrequency) {
        // Either limit is enough. At 99 percent and 876250 kHz the scan still counts as running;
        // 100 percent or 876251 kHz ends it. Reports that come later store false again, which
        // changes nothing until the next scan raises the flag.
        AT_ServiceManager::bIsWaitEvent = false;
    }
}

void PlayerImplClientListener::PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) {
    // The digital counterpart of the analogue handler, with its own record type and lookup.
    const stDtvEventScan* record = dtvScanRecord(ext1);
    if (record == nullptr) {
        return;  // not a record of this call: nothing to read
    }
    const stDtvEventScan& scan = *record;
    printf("enScanStatus = %d\n", static_cast<int>(scan.enScanStatus));
    printf("u8CurrRFCh = %d\n", scan.u8CurrRFCh);
    printf("u8ScanPercentageNum = %d\n", scan.u8ScanPercentageNum);
    printf("u16DTVSrvCount = %d\n", scan.u16DTVSrvCount);
    printf("u16RadioSrvCount = %d\n", scan.u16RadioSrvCount);
    printf("u16DataSrvCount = %d\n", scan.u16DataSrvCount);
    printf("u16SignalQuality = %d\n", scan.u16SignalQuality);
    printf("u16SignalStrength = %d\n", scan.u16SignalStrength);
    printf("u32CurrFrequency = %d\n", static_cast<int>(scan.u32CurrFrequency));
    printf("u32UsrData = %u\n", static_cast<unsigned>(scan.u32UsrData));
    if (scan.enScanStatus == STATUS_SCAN_END) {
        // Only the status decides here: a report of 100 percent with another status keeps the
        // suite waiting. Both kinds of scan can share the flag because the suite runs one at a
        // time on the main thread.
        AT_ServiceManager::bIsWaitEvent = false;
    }
}

// Every other player event, the service's death included, is of no interest to the agent.
void PlayerImplClientListener::notify(int32_t, int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_ChannelNameReady(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_ManualTuning(int32_t, int32_t) {}
// HaveSignal() learns of a new channel by polling getProgramInfo(), so this event is not needed.
void PlayerImplClientListener::PostEvent_ProgramInfoReady(int32_t, int32_t) {}
// Lock and unlock events are dropped too; the signal is asked for with isSignalStable() when a
// test wants it.
void PlayerImplClientListener::PostEvent_SignalLock(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_SignalUnlock(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PopupDialog(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_ScreenSaverMode(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_CiLoadCredentialFail(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_EpgTimerSimulcast(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_HbbtvStatusMode(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_Mheg5StatusMode(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_Mheg5ReturnKey(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_OadHandler(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_OadDownload(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrPlaybackTime(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrPlaybackSpeedChange(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrRecordTime(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrRecordSize(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrRecordStop(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrPlaybackStop(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrPlaybackBegin(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrTimeshiftBefore(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrTimeshiftAfter(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_OverRun(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_UsbRemoved(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_CiPlusProtection(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_ParentalControl(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_AlwaysTimeshiftProgramReady(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_AlwaysTimeShiftProgramNotReady(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PvrCiPlusRetentionLimit(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_AutoUpdateScan(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_TsChange(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PopupScanDialogLossSignal(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PopupScanDialogNewMultiplex(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PopupScanDialogFreqChange(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_RctPresence(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_ChangeTtxStatus(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_PriComponentMissing(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_AudioModeChange(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_Mheg5EventHandler(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_OadTimeOut(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_GingaStatusMode(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_HbbtvEvent(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_EpgUpdateList(int32_t, int32_t) {}
// The facade's pointer is not cleared when the service dies, so connected() goes on answering yes
// for the player.
void PlayerImplClientListener::PostEvent_KvServiceDeadth(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_4k2kHDMIDisablePip(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_4k2kHDMIDisablePop(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_4k2kHDMIDisableDualView(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_4k2kHDMIDisableTravelingMode(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_OPRefreshQuery(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_OPServiceList(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_ExitOPServiceList(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_Emerency_Alert(int32_t, int32_t) {}
void PlayerImplClientListener::PostEvent_DtvChannelInfoUpdate(int32_t, int32_t) {}

// Shares ownership of the channel manager, as the player's listener does with the player.
ChannelManagerClientListener::ChannelManagerClientListener(const sp<ChannelManager>& channelManager)
    : mChannelManager(channelManager) {}

void ChannelManagerClientListener::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) {
    // Channel manager events leave this trace on the console and nothing else; no test waits for
    // them.
    printf("notify(%d, %d, %d)\n", nEvt, ext1, ext2);
}

void ChannelManagerClientListener::PostEvent_KvServiceDeadth(int32_t, int32_t, int32_t) {}

// Keeps the timer manager alive in the same way, although none of the handlers below uses it.
TimerManagerClientListener::TimerManagerClientListener(const sp<TimerManager>& timerManager)
    : mTimerManager(timerManager) {}

// The agent needs nothing of the timer manager's events.
void TimerManagerClientListener::notify(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_Template(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_DestroyCountDown(int32_t, int32_t, int32_t) {}
// The suite's waits are timed by its own sleeps and do not depend on this beat.
void TimerManagerClientListener::PostEvent_OneSecondBeat(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_LastMinuteWarn(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_UpdateLastMinute(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_SignalLock(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_EpgTimeUp(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_EpgTimerCountDown(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_EpgTimerRecordStart(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_PvrNotifyRecordStop(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_OadTimeScan(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_Power(int32_t, int32_t, int32_t) {}
// Clock changes need no handling, since getClkTime() asks the timer manager afresh on each call.
void TimerManagerClientListener::PostEvent_SystemClkChg(int32_t, int32_t, int32_t) {}
void TimerManagerClientListener::PostEvent_KvServiceDeadth(int32_t, int32_t, int32_t) {}
