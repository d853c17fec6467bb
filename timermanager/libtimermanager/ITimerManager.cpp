// Proxy and stub of ITimerManager. Ordinary rows are written once through the helper
// pair, rows with out-parameters only through callForOut/serveOut; rows with pointers
// or an EPG event record are written out.
#include <timermanager/ITimerManager.h>

#include <servicekit/Marshal.h>

// A record names the fields that travel when the type is passed as an argument or result. Proxy
// and stub both depend on this one list, so a field left out of it is lost in both directions.
SERVICEKIT_RECORD(ST_TIME, r.u16Year, r.u8Month, r.u8Day, r.u8Hour, r.u8Minute, r.u8Second);
// Used by getOnTime and setOnTime, where this record travels beside plain integers.
SERVICEKIT_RECORD(TimerOnTimeTvDes, r.enTVSrc, r.u16ChNo, r.u8Vol);
// Only the first seven fields of the broken-down time travel.
SERVICEKIT_RECORD(tm, r.tm_sec, r.tm_min, r.tm_hour, r.tm_mday, r.tm_mon, r.tm_year, r.tm_wday);

using namespace android;
namespace {

// The two wire forms of an EPG timer event: the full one (adding an event) and the
// short one without the channel numbers, which therefore keep the receiver's values.
SERVICEKIT_LAYOUT(EpgEventFull, EPG_EVENT_TIMER_INFO, r.u16CheckSum, r.enTimerType, r.enRepeatMode,
                  r.u32StartTime, r.u32DurationTime, r.u8ServiceType, r.u16ServiceNumber, r.u16EventID,
                  r.u16MajorNumber, r.u16MinorNumber, r.bIsEndTimeBeforeStart);
// Differs from the full form only in lacking u16MajorNumber and u16MinorNumber. The two are not
// interchangeable: data written in one form and read in the other goes out of step after
// u16EventID. Looking up an event, asking for the recording program and checking a setting use
// this form.
SERVICEKIT_LAYOUT(EpgEventShort, EPG_EVENT_TIMER_INFO, r.u16CheckSum, r.enTimerType, r.enRepeatMode,
                  r.u32StartTime, r.u32DurationTime, r.u8ServiceType, r.u16ServiceNumber, r.u16EventID,
                  r.bIsEndTimeBeforeStart);

using Call = servicekit::Call<ITimerManager>;
using servicekit::callForOut;
using servicekit::callRemote;
using servicekit::put;
using servicekit::serve;
using servicekit::serveOut;

// The proxy's const rows send through the same remote binder.
BpTimerManager* writable(const BpTimerManager* proxy) {
    // Call is built from a non-const proxy pointer, while two interface methods are const. The
    // cast changes no state of the proxy, and it is valid because asInterface creates proxies as
    // non-const objects.
    return const_cast<BpTimerManager*>(proxy);
}

}  // namespace

// Supplies the descriptor that the stub's checkInterface compares with the token of an incoming
// call, and asInterface, which creates the proxy.
IMPLEMENT_META_INTERFACE(TimerManager, "zorva.ITimerManager");

BpTimerManager::BpTimerManager(const sp<IBinder>& impl) : BpInterface<ITimerManager>(impl) {}

// The plainest kind of row: no arguments and no result to read.
void BpTimerManager::disconnect() {
    callRemote(this, DISCONNECT);
}
// The one call that uses the full layout, so the channel numbers reach the service. The stub case
// for this code must read with EpgEventFull too.
int32_t BpTimerManager::addEpgEvent(EPG_EVENT_TIMER_INFO stEPGEvent) {
    Call call(this, TIMER_ADD_EPG_EVENT);
    EpgEventFull::write(call.data(), stEPGEvent);
    call.send();
    return call.result<int32_t>();
}
// The stub hands serve a pointer to the interface method, so the arguments listed here must keep
// the order and types of that method's signature.
void BpTimerManager::cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime) {
    callRemote(this, TIMER_CANCEL_EPG_TIMER_EVENT, timeActing, checkEndTime);
}
// The structure travels both ways: its present contents go out behind the seconds and the reply
// then overwrites it. stTime must therefore point to a valid, initialized object before the call.
void BpTimerManager::convertSeconds2StTime(uint32_t u32Second, ST_TIME* stTime) const {
    Call call(writable(this), TIMER_CONVERT_SECONDS_2_ST_TIME);
    call.in(u32Second, *stTime).send();
    call.out(*stTime);
}
// Sends the value behind the pointer, so stTime must not be null. The stub rebuilds a local copy
// and passes that copy's address to the service.
uint32_t BpTimerManager::convertStTime2Seconds(const ST_TIME* stTime) {
    return callRemote<uint32_t>(this, TIMER_CONVERT_ST_TIME_2_SECONDS, *stTime);
}
bool BpTimerManager::delAllEpgEvent() {
    return callRemote<bool>(this, TIMER_DEL_ALL_EPG_EVENT);
}
bool BpTimerManager::delEpgEvent(int32_t epgEvent) {
    return callRemote<bool>(this, TIMER_DEL_EPG_EVENT, epgEvent);
}
// The time comes back through the reference, with no separate return value; the stub answers with
// serveOut to match.
void BpTimerManager::getClkTime(tm& sTime) {
    callForOut(this, TIMER_GET_CLK_TIME, sTime);
}
// The event is both input and output. The request holds the short event and then the index; the
// reply holds the event and then the flag. The event is overwritten even when the result is false,
// apart from the two channel numbers, which keep what the caller had in them.
bool BpTimerManager::getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& stTimerInfo, uint32_t u32Index) {
    Call call(this, TIMER_GET_EPG_TIMER_EVENT_BY_INDEX);
    EpgEventShort::write(call.data(), stTimerInfo);
    call.in(u32Index).send();
    EpgEventShort::read(call.reply(), stTimerInfo);
    // Has to come after the event is read, because the stub puts the flag last.
    return call.result<bool>();
}
uint32_t BpTimerManager::getEpgTimerEventCount() {
    return callRemote<uint32_t>(this, TIMER_GET_EPG_TIMER_EVENT_COUNT);
}
// The same exchange as the lookup by index, without an index. The caller's event is sent first and
// refilled from the reply, whatever the flag says.
bool BpTimerManager::getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& stTimerInfo) const {
    Call call(writable(this), TIMER_GET_EPG_TIMER_RECORDING_PROGRAM);
    EpgEventShort::write(call.data(), stTimerInfo);
    call.send();
    EpgEventShort::read(call.reply(), stTimerInfo);
    return call.result<bool>();
}
// The argument goes out as 16 bits and the result comes back as 32; each type must match the
// interface method the stub serves.
uint32_t BpTimerManager::getNextNDayClkTimeInSeconds(uint16_t u16Nday) {
    return callRemote<uint32_t>(this, TIMER_GET_NEXT_N_DAY_CLK_TIME_IN_SEC, u16Nday);
}
int32_t BpTimerManager::getSleeperState() {
    return callRemote<int32_t>(this, TIMER_GET_SLEEPER_STATE);
}
void BpTimerManager::getStClkTime(ST_TIME& time) {
    callForOut(this, TIMER_GET_ST_CLK_TIME, time);
}
// Has the same shape as getStClkTime, so only the transaction code tells the two apart. A wrong
// code here would still compile and return a well-formed time.
void BpTimerManager::getStOnTime(ST_TIME& time) {
    callForOut(this, TIMER_GET_ST_ON_TIME, time);
}
int32_t BpTimerManager::getTimeZone() {
    return callRemote<int32_t>(this, TIMER_GET_TIME_ZONE);
}
bool BpTimerManager::isEpgScheduleRecordRemiderExist(int32_t secFromNow) {
    return callRemote<bool>(this, TIMER_IS_EPG_SCHEDULE_RECORD_REMIDER_EXIST, secFromNow);
}
// The event goes out in the short form and only the verdict returns. The service sees both channel
// numbers as 0, so its answer cannot depend on the caller's values.
int32_t BpTimerManager::isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO stEPGEvent) {
    Call call(this, TIMER_IS_EPG_TIMER_SETTING_VALID);
    EpgEventShort::write(call.data(), stEPGEvent);
    call.send();
    return call.result<int32_t>();
}
bool BpTimerManager::isTimeFormat12Hrs() {
    return callRemote<bool>(this, TIMER_IS_TIME_FORMAT_12HRS);
}
void BpTimerManager::setClkTime(ST_TIME time, bool bSave) {
    callRemote(this, TIMER_SET_CLK_TIME, time, bSave);
}
void BpTimerManager::setTimeFormat12Hrs() {
    callRemote(this, TIMER_SET_TIME_FORMAT_12HRS);
}
void BpTimerManager::setTimeFormat24Hrs() {
    callRemote(this, TIMER_SET_TIME_FORMAT_24HRS);
}
void BpTimerManager::setTimeZone(int32_t timezone, bool bSave) {
    callRemote(this, TIMER_SET_TIME_ZONE, timezone, bSave);
}
// The outputs are filled in the order given, which must be the parameter order of the interface
// method served by the stub.
void BpTimerManager::getOffModeStatus(ST_TIME& stTime, int32_t& enTimerPeriod) {
    callForOut(this, TIMER_GET_OFF_MODE_STATUS, stTime, enTimerPeriod);
}
void BpTimerManager::setOffModeStatus(const ST_TIME& stTime, int32_t enTimerPeriod, bool bSave) {
    callRemote(this, TIMER_SET_OFF_MODE_STATUS, stTime, enTimerPeriod, bSave);
}
// Two signed offsets are followed by an unsigned time. The types are taken from the variables
// passed, so changing a parameter's type here changes how the reply is read.
void BpTimerManager::getUTCTimeOffset(int32_t& s32OffsetTime, int32_t& s32NextOffsetTime,
                                      uint32_t& u32NextTimeOfChange) {
    callForOut(this, TIMER_GETUTCTIMEOFFSET, s32OffsetTime, s32NextOffsetTime, u32NextTimeOfChange);
}
void BpTimerManager::getOnTime(ST_TIME& stTime, int32_t& enTimerPeriod, TimerOnTimeTvDes& stOnTimeTvDesc,
                               int32_t& enBootMode) {
    callForOut(this, TIMER_GET_ON_TIME, stTime, enTimerPeriod, stOnTimeTvDesc, enBootMode);
}
// bSave and boot_setup are neighbours of the same type, so swapping them would compile and
// silently exchange their meaning at the service.
void BpTimerManager::setOnTime(const ST_TIME& stTime, int32_t enTimerPeriod,
                               const TimerOnTimeTvDes& stOnTimeTvDesc, bool bSave, bool boot_setup,
                               int32_t enEpgTimerActionMode) {
    callRemote(this, TIMER_SET_ON_TIME, stTime, enTimerPeriod, stOnTimeTvDesc, bSave, boot_setup,
               enEpgTimerActionMode);
}
void BpTimerManager::setSleepModeTime(int32_t enSleepTimeState) {
    callRemote(this, TIMER_SET_SLEEP_MODE_TIME, enSleepTimeState);
}
void BpTimerManager::setSleepTime(int32_t minutesTime) {
    callRemote(this, TIMER_SET_SLEEP_TIME, minutesTime);
}
// The result is read as uint8_t although setSleepModeTime sends an int32_t. The template argument
// has to follow this method's return type, since that is what the stub writes.
uint8_t BpTimerManager::getSleepModeTime() {
    return callRemote<uint8_t>(this, TIMER_GET_SLEEP_MODE_TIME);
}
bool BpTimerManager::deletePastEpgTimer() {
    return callRemote<bool>(this, TIMER_DELETE_PAST_EPG_TIMER);
}
bool BpTimerManager::execEpgTimerAction() {
    return callRemote<bool>(this, TIMER_EXEC_EPG_TIMER_ACTION);
}
void BpTimerManager::disablePowerOffMode(int32_t offTimerMode) {
    callRemote(this, TIMER_DISABLE_POWER_OFF_MODE, offTimerMode);
}
int32_t BpTimerManager::getRtcClock() {
    return callRemote<int32_t>(this, TIMER_GET_RTC_CLOCK);
}
int32_t BpTimerManager::getClockOffset() {
    return callRemote<int32_t>(this, TIMER_GET_CLOCK_OFFSET);
}
void BpTimerManager::setDebugMode(bool mode) {
    callRemote(this, TIMER_SETDEBUGMODE, mode);
}
void BpTimerManager::setDaylightSavingState(bool flag) {
    callRemote(this, TIMER_SETDAYLIGHTSAVINGSTATE, flag);
}
bool BpTimerManager::getDaylightSavingState() {
    return callRemote<bool>(this, TIMER_GETDAYLIGHTSAVINGSTATE);
}

// Each case mirrors the proxy method with the same code. Rows whose arguments are plain values go
// through serve, rows with only out-parameters through serveOut, and the rest unpack by hand. The
// helpers receive pointers to ITimerManager's virtual methods, so the calls reach the service's
// overrides.
status_t BnTimerManager::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using servicekit::read;
    using servicekit::readArgs;
    using T = ITimerManager;

    switch (code) {
        case DISCONNECT:
            return serve(this, &T::disconnect, data, reply);
        case TIMER_ADD_EPG_EVENT: {
            // Must precede the other reads, because checking the interface also consumes the token
            // at the front of the parcel. On a mismatch the service method is not called.
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            EPG_EVENT_TIMER_INFO event{};
            EpgEventFull::read(data, event);
            // Puts the return value as the whole reply; the proxy picks it up with result.
            put(*reply, addEpgEvent(event));
            return NO_ERROR;
        }
        case TIMER_CANCEL_EPG_TIMER_EVENT:
            return serve(this, &T::cancelEpgTimerEvent, data, reply);
        case TIMER_CONVERT_SECONDS_2_ST_TIME: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // The template arguments list the types in the order the proxy wrote them. The time
            // carries the caller's contents into the call, and the service may change it through
            // the pointer.
            auto [seconds, time] = readArgs<uint32_t, ST_TIME>(data);
            convertSeconds2StTime(seconds, &time);
            put(*reply, time);
            return NO_ERROR;
        }
        case TIMER_CONVERT_ST_TIME_2_SECONDS: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // The local copy gives the service an address to read from; nothing of it is sent
            // back, only the seconds.
            const ST_TIME time = read<ST_TIME>(data);
            put(*reply, convertStTime2Seconds(&time));
            return NO_ERROR;
        }
        case TIMER_DEL_ALL_EPG_EVENT:
            return serve(this, &T::delAllEpgEvent, data, reply);
        case TIMER_DEL_EPG_EVENT:
            return serve(this, &T::delEpgEvent, data, reply);
        case TIMER_GET_CLK_TIME:
            // The interface method returns void, so the reply is built from the variable it fills
            // in.
            return serveOut<0>(this, &T::getClkTime, data, reply);
        case TIMER_GET_EPG_TIMER_EVENT_BY_INDEX: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // The channel numbers do not travel: the service sees them as 0.
            EPG_EVENT_TIMER_INFO event{};
            // Event first, then index, as the proxy wrote them. Reading them the other way round
            // would misplace the whole event.
            EpgEventShort::read(data, event);
            const uint32_t index = read<uint32_t>(data);
            // The flag is held back in a local: the call must run before the event is written,
            // since it fills it, yet the flag has to follow the event in the reply.
            const bool found = getEpgTimerEventByIndex(event, index);
            EpgEventShort::write(*reply, event);
            put(*reply, found);
            return NO_ERROR;
        }
        case TIMER_GET_EPG_TIMER_EVENT_COUNT:
            return serve(this, &T::getEpgTimerEventCount, data, reply);
        case TIMER_GET_EPG_TIMER_RECORDING_PROGRAM: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            EPG_EVENT_TIMER_INFO event{};
            EpgEventShort::read(data, event);
            const bool recording = getEpgTimerRecordingProgram(event);
            // The event is sent back even when nothing is being recorded, because the proxy reads
            // it in either case.
            EpgEventShort::write(*reply, event);
            put(*reply, recording);
            return NO_ERROR;
        }
        case TIMER_GET_NEXT_N_DAY_CLK_TIME_IN_SEC:
            return serve(this, &T::getNextNDayClkTimeInSeconds, data, reply);
        case TIMER_GET_SLEEPER_STATE:
            return serve(this, &T::getSleeperState, data, reply);
        case TIMER_GET_ST_CLK_TIME:
            return serveOut<0>(this, &T::getStClkTime, data, reply);
        case TIMER_GET_ST_ON_TIME:
            return serveOut<0>(this, &T::getStOnTime, data, reply);
        case TIMER_GET_TIME_ZONE:
            return serve(this, &T::getTimeZone, data, reply);
        case TIMER_IS_EPG_SCHEDULE_RECORD_REMIDER_EXIST:
            return serve(this, &T::isEpgScheduleRecordRemiderExist, data, reply);
        case TIMER_IS_EPG_TIMER_SETTING_VALID: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            EPG_EVENT_TIMER_INFO event{};  // zero-filled: the channel numbers do not travel
            EpgEventShort::read(data, event);
            // The event is passed by value and not returned, so changes the service makes to its
            // copy stay there.
            put(*reply, isEpgTimerSettingValid(event));
            return NO_ERROR;
        }
        case TIMER_IS_TIME_FORMAT_12HRS:
            return serve(this, &T::isTimeFormat12Hrs, data, reply);
        case TIMER_SET_CLK_TIME:
            return serve(this, &T::setClkTime, data, reply);
        case TIMER_SET_TIME_FORMAT_12HRS:
            return serve(this, &T::setTimeFormat12Hrs, data, reply);
        case TIMER_SET_TIME_FORMAT_24HRS:
            return serve(this, &T::setTimeFormat24Hrs, data, reply);
        case TIMER_SET_TIME_ZONE:
            return serve(this, &T::setTimeZone, data, reply);
        case TIMER_GET_OFF_MODE_STATUS:
            return serveOut<0>(this, &T::getOffModeStatus, data, reply);
        case TIMER_SET_OFF_MODE_STATUS:
            return serve(this, &T::setOffModeStatus, data, reply);
        case TIMER_GET_ON_TIME:
            // Four outputs of mixed kinds, two records and two integers, go back in the parameter
            // order of getOnTime.
            return serveOut<0>(this, &T::getOnTime, data, reply);
        case TIMER_SET_ON_TIME:
            return serve(this, &T::setOnTime, data, reply);
        case TIMER_SET_SLEEP_MODE_TIME:
            return serve(this, &T::setSleepModeTime, data, reply);
        case TIMER_SET_SLEEP_TIME:
            return serve(this, &T::setSleepTime, data, reply);
        case TIMER_GET_SLEEP_MODE_TIME:
            return serve(this, &T::getSleepModeTime, data, reply);
        case TIMER_DELETE_PAST_EPG_TIMER:
            return serve(this, &T::deletePastEpgTimer, data, reply);
        case TIMER_EXEC_EPG_TIMER_ACTION:
            return serve(this, &T::execEpgTimerAction, data, reply);
        case TIMER_DISABLE_POWER_OFF_MODE:
            return serve(this, &T::disablePowerOffMode, data, reply);
        case TIMER_GET_RTC_CLOCK:
            return serve(this, &T::getRtcClock, data, reply);
        case TIMER_GET_CLOCK_OFFSET:
            return serve(this, &T::getClockOffset, data, reply);
        case TIMER_SETDEBUGMODE:
            return serve(this, &T::setDebugMode, data, reply);
        case TIMER_GETUTCTIMEOFFSET:
            return serveOut<0>(this, &T::getUTCTimeOffset, data, reply);
        case TIMER_SETDAYLIGHTSAVINGSTATE:
            return serve(this, &T::setDaylightSavingState, data, reply);
        case TIMER_GETDAYLIGHTSAVINGSTATE:
            return serve(this, &T::getDaylightSavingState, data, reply);
    }
    // Every case above returns, so only codes without a case arrive here. BBinder answers the
    // general ones, such as the interface query, and reports the others as unknown.
    return BBinder::onTransact(code, data, reply, flags);
}
