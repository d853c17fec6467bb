// The timer manager client: each operation forwards to this object's main interface,
// or answers with its neutral value when there is none.
#include <timermanager/TimerManager.h>

using namespace android;

namespace {
using Lookup = servicekit::ServiceLookup<TimerManagerTraits>;
}  // namespace

// Serves as a process's end of the timer manager connection, in both directions. Outgoing
// operations take the main interface from main() and call the operation of the same name on it;
// without one they send nothing, return a fixed value and leave out-parameters as the caller set
// them. Incoming events enter through notify and the PostEvent methods, which hand the matching
// listener operation and the three values to post(). The looked-up service, its lock and its death
// notifier belong to the process-wide lookup and are shared by all client objects.
Mutex& TimerManager::mLock = Lookup::mLock;
// A reference to the lookup's own pointer, not a second copy, so a change made through either name
// is seen through both. Hold mLock while reading it, because a service death can clear it from
// another thread.
sp<ITimerManagerService>& TimerManager::mTimerManagerService = Lookup::mService;
sp<TimerManager::DeathNotifier>& TimerManager::mDeathNotifier = Lookup::mDeathNotifier;

// Returns the shared service entry; after a successful connect() this is the cached object, not
// the result of a new lookup.
sp<ITimerManagerService> TimerManager::getTimerManagerService() {
    return getService();
}

// An object built directly has no main interface, so its operations give their neutral answers.
// connect() is the way to get a connected one.
TimerManager::TimerManager() {}
TimerManager::~TimerManager() {}

using L = TimerManagerListener;
// clang-format off
void TimerManager::notify(int32_t msgType, int32_t ext1, int32_t ext2) { post(&L::notify, msgType, ext1, ext2); }
// This and the methods below differ only in the listener operation they name. The stub calls them
// when a transaction arrives, and the sender waits until they return, so a slow listener holds up
// the service. With no listener installed the event is dropped.
void TimerManager::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_Template, nEvt, ext1, ext2); }
void TimerManager::PostEvent_DestroyCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_DestroyCountDown, nEvt, ext1, ext2); }
void TimerManager::PostEvent_OneSecondBeat(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_OneSecondBeat, nEvt, ext1, ext2); }
void TimerManager::PostEvent_LastMinuteWarn(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_LastMinuteWarn, nEvt, ext1, ext2); }
void TimerManager::PostEvent_UpdateLastMinute(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_UpdateLastMinute, nEvt, ext1, ext2); }
void TimerManager::PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_SignalLock, nEvt, ext1, ext2); }
void TimerManager::PostEvent_EpgTimeUp(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_EpgTimeUp, nEvt, ext1, ext2); }
void TimerManager::PostEvent_EpgTimerCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_EpgTimerCountDown, nEvt, ext1, ext2); }
void TimerManager::PostEvent_EpgTimerRecordStart(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_EpgTimerRecordStart, nEvt, ext1, ext2); }
void TimerManager::PostEvent_PvrNotifyRecordStop(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_PvrNotifyRecordStop, nEvt, ext1, ext2); }
void TimerManager::PostEvent_OadTimeScan(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_OadTimeScan, nEvt, ext1, ext2); }
void TimerManager::PostEvent_Power(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_Power, nEvt, ext1, ext2); }
void TimerManager::PostEvent_SystemClkChg(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_SystemClkChg, nEvt, ext1, ext2); }
// No transaction code leads here, unlike the events above: the callback stub has no case for it.
// It reports the death of the service, and the listener then receives (0, 0, 0).
void TimerManager::PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&L::PostEvent_KvServiceDeadth, nEvt, ext1, ext2); }
// clang-format on

void TimerManager::binderDied(const wp<IBinder>&) {
    serviceDied();
}

int32_t TimerManager::addEpgEvent(EPG_EVENT_TIMER_INFO stEPGEvent) {
    // The local strong reference keeps the interface object alive for the whole call, even if
    // another thread disconnects between the null check and the use. The other operations rely on
    // the same pattern.
    sp<ITimerManager> tm = main();
    return tm != nullptr ? tm->addEpgEvent(stEPGEvent) : -1;
}

void TimerManager::cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime) {
    // With nothing to return, the request is silently skipped when there is no main interface; the
    // caller gets no sign of it.
    if (sp<ITimerManager> tm = main()) tm->cancelEpgTimerEvent(timeActing, checkEndTime);
}

void TimerManager::convertSeconds2StTime(uint32_t u32Second, ST_TIME* stTime) const {
    // Without a main interface *stTime is not written, so a caller that reads it afterwards must
    // have initialised it.
    if (sp<ITimerManager> tm = main()) tm->convertSeconds2StTime(u32Second, stTime);
}

uint32_t TimerManager::convertStTime2Seconds(const ST_TIME* stTime) {
    sp<ITimerManager> tm = main();
    // The neutral 0 cannot be told from a service that really answers 0.
    return tm != nullptr ? tm->convertStTime2Seconds(stTime) : 0;
}

bool TimerManager::delAllEpgEvent() {
    sp<ITimerManager> tm = main();
    // The && stops before the call when tm is null, so false means either that the service said no
    // or that nobody was asked.
    return tm != nullptr && tm->delAllEpgEvent();
}

bool TimerManager::delEpgEvent(int32_t epgEvent) {
    sp<ITimerManager> tm = main();
    return tm != nullptr && tm->delEpgEvent(epgEvent);
}

void TimerManager::getClkTime(tm& sTime) {
    // In this method tm is the C library's time record, and the interface pointer is called timer.
    // The reply fills the fields from tm_sec to tm_wday only; tm_yday, tm_isdst, tm_gmtoff and
    // tm_zone keep what the caller put there.
    if (sp<ITimerManager> timer = main()) timer->getClkTime(sTime);
}

bool TimerManager::getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& stTimerInfo, uint32_t u32Index) {
    sp<ITimerManager> tm = main();
    // stTimerInfo goes both ways: on success the service's values replace the caller's, except
    // that u16MajorNumber and u16MinorNumber do not come back and keep their old values. On a
    // missing interface the whole record is left alone.
    return tm != nullptr && tm->getEpgTimerEventByIndex(stTimerInfo, u32Index);
}

uint32_t TimerManager::getEpgTimerEventCount() {
    sp<ITimerManager> tm = main();
    // A loop over the indexes up to this count simply does not run when there is no main
    // interface.
    return tm != nullptr ? tm->getEpgTimerEventCount() : 0;
}

bool TimerManager::getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& stTimerInfo) const {
    sp<ITimerManager> tm = main();
    return tm != nullptr && tm->getEpgTimerRecordingProgram(stTimerInfo);
}

uint32_t TimerManager::getNextNDayClkTimeInSeconds(uint16_t u16Nday) {
    sp<ITimerManager> tm = main();
    return tm != nullptr ? tm->getNextNDayClkTimeInSeconds(u16Nday) : 0;
}

int32_t TimerManager::getSleeperState() {
    sp<ITimerManager> tm = main();
    // Here -1 stands for "no main interface"; the service's own answers may be negative as well,
    // so test for the exact value.
    return tm != nullptr ? tm->getSleeperState() : -1;
}

void TimerManager::getStClkTime(ST_TIME& time) {
    if (sp<ITimerManager> tm = main()) tm->getStClkTime(time);
}

void TimerManager::getStOnTime(ST_TIME& time) {
    if (sp<ITimerManager> tm = main()) tm->getStOnTime(time);
}

int32_t TimerManager::getTimeZone() {
    sp<ITimerManager> tm = main();
    // The neutral -1 is also a plausible number for a zone, so the result alone does not prove
    // that there is a connection.
    return tm != nullptr ? tm->getTimeZone() : -1;
}

bool TimerManager::isEpgScheduleRecordRemiderExist(int32_t secFromNow) {
    sp<ITimerManager> tm = main();
    return tm != nullptr && tm->isEpgScheduleRecordRemiderExist(secFromNow);
}

int32_t TimerManager::isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO stEPGEvent) {
    sp<ITimerManager> tm = main();
    return tm != nullptr ? tm->isEpgTimerSettingValid(stEPGEvent) : -1;
}

bool TimerManager::isTimeFormat12Hrs() {
    sp<ITimerManager> tm = main();
    // The one yes-or-no operation that answers true without a main interface, hence || in place of
    // the && used by the others: a client with no connection reports the 12-hour format.
    return tm == nullptr || tm->isTimeFormat12Hrs();
}

void TimerManager::setClkTime(ST_TIME time, bool bSave) {
    if (sp<ITimerManager> tm = main()) tm->setClkTime(time, bSave);
}

void TimerManager::setTimeFormat12Hrs() {
    if (sp<ITimerManager> tm = main()) tm->setTimeFormat12Hrs();
}

void TimerManager::setTimeFormat24Hrs() {
    if (sp<ITimerManager> tm = main()) tm->setTimeFormat24Hrs();
}

void TimerManager::setTimeZone(int32_t timezone, bool bSave) {
    if (sp<ITimerManager> tm = main()) tm->setTimeZone(timezone, bSave);
}

void TimerManager::getOffModeStatus(ST_TIME& stTime, int32_t& enTimerPeriod) {
    // Both results are written or neither is; the caller's values survive when there is no main
    // interface.
    if (sp<ITimerManager> tm = main()) tm->getOffModeStatus(stTime, enTimerPeriod);
}

void TimerManager::setOffModeStatus(const ST_TIME& stTime, int32_t enTimerPeriod, bool bSave) {
    if (sp<ITimerManager> tm = main()) tm->setOffModeStatus(stTime, enTimerPeriod, bSave);
}

void TimerManager::getUTCTimeOffset(int32_t& s32OffsetTime, int32_t& s32NextOffsetTime,
                                    uint32_t& u32NextTimeOfChange) {
    // All three results keep the caller's values when there is no main interface, and no return
    // value tells the caller so.
    if (sp<ITimerManager> tm = main())
        tm->getUTCTimeOffset(s32OffsetTime, s32NextOffsetTime, u32NextTimeOfChange);
}

void TimerManager::getOnTime(ST_TIME& stTime, int32_t& enTimerPeriod, TimerOnTimeTvDes& stOnTimeTvDesc,
                             int32_t& enBootMode) {
    if (sp<ITimerManager> tm = main()) tm->getOnTime(stTime, enTimerPeriod, stOnTimeTvDesc, enBootMode);
}

void TimerManager::setOnTime(const ST_TIME& stTime, int32_t enTimerPeriod,
                             const TimerOnTimeTvDes& stOnTimeTvDesc, bool bSave, bool boot_setup,
                             int32_t enEpgTimerActionMode) {
    if (sp<ITimerManager> tm = main())
        tm->setOnTime(stTime, enTimerPeriod, stOnTimeTvDesc, bSave, boot_setup, enEpgTimerActionMode);
}

void TimerManager::setSleepModeTime(int32_t enSleepTimeState) {
    if (sp<ITimerManager> tm = main()) tm->setSleepModeTime(enSleepTimeState);
}

void TimerManager::setSleepTime(int32_t minutesTime) {
    if (sp<ITimerManager> tm = main()) tm->setSleepTime(minutesTime);
}

uint8_t TimerManager::getSleepModeTime() {
    sp<ITimerManager> tm = main();
    // 0 is the answer without a main interface; real answers use the full unsigned range, so 200
    // arrives as 200.
    return tm != nullptr ? tm->getSleepModeTime() : 0;
}

bool TimerManager::deletePastEpgTimer() {
    sp<ITimerManager> tm = main();
    return tm != nullptr && tm->deletePastEpgTimer();
}

bool TimerManager::execEpgTimerAction() {
    sp<ITimerManager> tm = main();
    return tm != nullptr && tm->execEpgTimerAction();
}

void TimerManager::disablePowerOffMode(int32_t offTimerMode) {
    if (sp<ITimerManager> tm = main()) tm->disablePowerOffMode(offTimerMode);
}

int32_t TimerManager::getRtcClock() {
    sp<ITimerManager> tm = main();
    return tm != nullptr ? tm->getRtcClock() : -1;
}

int32_t TimerManager::getClockOffset() {
    sp<ITimerManager> tm = main();
    // An offset can be negative, so -1 may be a real answer as well as the sign of a missing main
    // interface.
    return tm != nullptr ? tm->getClockOffset() : -1;
}

void TimerManager::setDebugMode(bool mode) {
    if (sp<ITimerManager> tm = main()) tm->setDebugMode(mode);
}

void TimerManager::setDaylightSavingState(bool flag) {
    if (sp<ITimerManager> tm = main()) tm->setDaylightSavingState(flag);
}

bool TimerManager::getDaylightSavingState() {
    sp<ITimerManager> tm = main();
    return tm != nullptr && tm->getDaylightSavingState();
}
