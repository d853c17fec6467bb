// The timer manager service ("zorva.TimerManager"): the set's clock, time zone,
// daylight saving and time format, the sleep and on/off timers, and the EPG timer
// events, all in the shared model.
#include "host/Service.h"

#include <android/log.h>
#include <timermanager/ITimerManager.h>
#include <timermanager/ITimerManagerClient.h>
#include <timermanager/ITimerManagerService.h>

#include <algorithm>

namespace tvsim {
namespace {

using android::sp;

constexpr char kTag[] = "tvsim";

// Copies the six fields by position and checks nothing, so a caller that needs a real date runs
// validTime on the result, as setClkTime and convertStTime2Seconds do.
CalendarTime toCalendar(const ST_TIME& t) {
    return {t.u16Year, t.u8Month, t.u8Day, t.u8Hour, t.u8Minute, t.u8Second};
}

// The reverse of toCalendar, used wherever a model time goes back to a client.
ST_TIME toStTime(const CalendarTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// Turns the interface's timer record into the model's own. All eleven fields are carried over
// unchanged, so toInfo can rebuild the same record when the client reads it back.
EpgTimer toTimer(const EPG_EVENT_TIMER_INFO& e) {
    EpgTimer t;
    t.checkSum = e.u16CheckSum;
    t.timerType = e.enTimerType;
    t.repeatMode = e.enRepeatMode;
    t.startTime = e.u32StartTime;
    t.duration = e.u32DurationTime;
    t.serviceType = e.u8ServiceType;
    t.serviceNumber = e.u16ServiceNumber;
    t.eventId = e.u16EventID;
    t.majorNumber = e.u16MajorNumber;
    t.minorNumber = e.u16MinorNumber;
    t.endBeforeStart = e.bIsEndTimeBeforeStart;
    return t;
}

// The values are matched by position, not by name, so their order must follow the member order of
// EPG_EVENT_TIMER_INFO. A field added to the timer has to be added both here and in toTimer, or it
// is lost on the way through the model.
EPG_EVENT_TIMER_INFO toInfo(const EpgTimer& t) {
    return {t.checkSum,     t.timerType, t.repeatMode,  t.startTime,   t.duration,      t.serviceType,
            t.serviceNumber, t.eventId,  t.majorNumber, t.minorNumber, t.endBeforeStart};
}

// Answers one client's calls. The class declares no fields: each setting is read or written
// through set(), which hands the lambda the shared SetState and passes back what the lambda
// returns. That is why getters use set() too. Values are copied or converted inside the lambda, so
// no reference into the model outlives the call.
class TimerManagerSession : public Session<BnTimerManager> {
public:
    using Session::Session;

    void disconnect() override { releaseClient(); }

    // ---- EPG timer events (EpgCheck codes; kept in order of start time)
    int32_t addEpgEvent(EPG_EVENT_TIMER_INFO event) override {
        // The result is the code from the model's add, handed on unchanged.
        return set([&](SetState& s) { return s.clock.add(toTimer(event)); });
    }
    void cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime) override {
        set([&](SetState& s) { s.clock.cancelAt(uint32_t(timeActing), checkEndTime); });
    }
    bool delAllEpgEvent() override {
        set([](SetState& s) { s.clock.removeAll(); });
        // True even when there was nothing to remove.
        return true;
    }
    bool delEpgEvent(int32_t index) override {
        // The sign is tested before the cast, because -1 as uint32_t would be 4294967295. The &&
        // also keeps remove from being called for a negative index.
        return set([&](SetState& s) { return index >= 0 && s.clock.remove(uint32_t(index)); });
    }
    bool getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& info, uint32_t index) override {
        return set([&](SetState& s) {
            const std::vector<EpgTimer>& timers = s.clock.epgTimers();
            // An index at or past the end returns false and leaves info as the caller passed it.
            // With two timers, only 0 and 1 are accepted.
            if (index >= timers.size()) return false;
            info = toInfo(timers[index]);
            return true;
        });
    }
    uint32_t getEpgTimerEventCount() override {
        return set([](SetState& s) { return uint32_t(s.clock.epgTimers().size()); });
    }
    bool getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& info) const override {
        return set([&](SetState& s) {
            const EpgTimer* recording = s.clock.recordingNow();
            // recordingNow gives a pointer, null when nothing is recording, so the record is
            // copied while still inside the lambda. With no recording, info is left untouched.
            if (recording != nullptr) info = toInfo(*recording);
            return recording != nullptr;
        });
    }
    bool isEpgScheduleRecordRemiderExist(int32_t secondsFromNow) override {
        return set([&](SetState& s) { return s.clock.startsWithin(secondsFromNow); });
    }
    int32_t isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO event) override {
        // Converts the event exactly as addEpgEvent does, but asks check instead of add.
        return set([&](SetState& s) { return s.clock.check(toTimer(event)); });
    }
    bool deletePastEpgTimer() override {
        return set([](SetState& s) { return s.clock.removePast(); });
    }
    bool execEpgTimerAction() override {
        return set([](SetState& s) { return s.clock.execDue(); });
    }

    // ---- the clock (seconds count the calendar from 1970, without zones)
    void convertSeconds2StTime(uint32_t seconds, ST_TIME* time) const override {
        // Pure arithmetic on the argument, so the shared model is not needed. A null time is
        // ignored.
        if (time != nullptr) *time = toStTime(fromSeconds(seconds));
    }
    // 0 for a time that is not valid.
    uint32_t convertStTime2Seconds(const ST_TIME* time) override {
        // The null test comes first because toCalendar dereferences the pointer. Null gives 0 as
        // well.
        if (time == nullptr || !validTime(toCalendar(*time))) return 0;
        return toSeconds(toCalendar(*time));
    }
    void getClkTime(tm& out) override {
        // The clock is read once and the date fields are all worked out from that value, so they
        // agree with each other even if a second passes meanwhile.
        const uint32_t seconds = set([](SetState& s) { return s.clock.now(); });
        const CalendarTime t = fromSeconds(seconds);
        const uint32_t days = seconds / 86400;
        out.tm_sec = t.second;
        out.tm_min = t.minute;
        out.tm_hour = t.hour;
        out.tm_mday = t.day;
        // A tm counts months from 0 and years from 1900, so February 1971 is stored as month 1,
        // year 71.
        out.tm_mon = t.month - 1;
        out.tm_year = t.year - 1900;
        // Sunday is 0, so day 0 gives 4, Thursday. For 1 February 1971, days is 396 and (396 + 4)
        // % 7 is 1, a Monday.
        out.tm_wday = int((days + 4) % 7);  // 1970-01-01 was a Thursday
        // Days since 1 January of the same year, counted from 0. For 1 February 1971 that is 396 -
        // 365 = 31.
        out.tm_yday = int(days - toSeconds({t.year, 1, 1, 0, 0, 0}) / 86400);
        out.tm_isdst = set([](SetState& s) { return s.clock.daylightSaving ? 1 : 0; });
    }
    uint32_t getNextNDayClkTimeInSeconds(uint16_t days) override {
        return set([&](SetState& s) {
            // The sum is done in 64 bits because 65535 days alone are 5662224000 seconds, more
            // than 32 bits hold. A result too large is held at UINT32_MAX instead of wrapping
            // round to an early time.
            return uint32_t(std::min<uint64_t>(UINT32_MAX, s.clock.now() + uint64_t(days) * 86400));
        });
    }
    void getStClkTime(ST_TIME& time) override {
        time = set([](SetState& s) { return toStTime(s.clock.calendarNow()); });
    }
    // A time that is not valid is refused (and logged); the clock keeps running.
    void setClkTime(ST_TIME time, bool) override {
        // Checked before toSeconds, so the model's clock is only ever set here from a valid
        // calendar time. The second argument is ignored.
        const CalendarTime t = toCalendar(time);
        if (!validTime(t)) {
            __android_log_print(ANDROID_LOG_WARN, kTag, "setClkTime refused: %u-%u-%u %u:%u:%u is not a time\n",
                                time.u16Year, time.u8Month, time.u8Day, time.u8Hour, time.u8Minute, time.u8Second);
            return;
        }
        set([&](SetState& s) { s.clock.set(toSeconds(t)); });
    }
    int32_t getTimeZone() override {
        return set([](SetState& s) { return s.clock.timeZone; });
    }
    // The zone is the offset from UTC in seconds; one beyond 14 hours is refused.
    void setTimeZone(int32_t zone, bool) override {
        // setZone makes the range check itself and returns false on refusal. The caller gets no
        // result, so the log line is the only sign of it.
        if (!set([&](SetState& s) { return s.clock.setZone(zone); }))
            __android_log_print(ANDROID_LOG_WARN, kTag, "setTimeZone refused: %d s is not a zone offset\n", zone);
    }
    bool isTimeFormat12Hrs() override {
        return set([](SetState& s) { return s.clock.format12h; });
    }
    void setTimeFormat12Hrs() override {
        set([](SetState& s) { s.clock.format12h = true; });
    }
    void setTimeFormat24Hrs() override {
        set([](SetState& s) { s.clock.format12h = false; });
    }
    // No change of offset is scheduled.
    void getUTCTimeOffset(int32_t& offset, int32_t& nextOffset, uint32_t& nextChange) override {
        // Both offsets come from a single read, so they are always equal.
        offset = nextOffset = set([](SetState& s) { return s.clock.offsetSeconds(); });
        nextChange = 0;
    }
    int32_t getRtcClock() override {
        return set([](SetState& s) { return int32_t(s.clock.rtc()); });
    }
    int32_t getClockOffset() override {
        return set([](SetState& s) { return s.clock.offsetSeconds(); });
    }
    void setDaylightSavingState(bool on) override {
        set([&](SetState& s) { s.clock.daylightSaving = on; });
    }
    bool getDaylightSavingState() override {
        // The same flag that getClkTime reports as tm_isdst.
        return set([](SetState& s) { return s.clock.daylightSaving; });
    }

    // ---- sleep, on and off timers
    int32_t getSleeperState() override {
        // Gives the minutes left on the sleep timer, not the mode. The mode is a separate value,
        // kept by setSleepModeTime and read by getSleepModeTime.
        return set([](SetState& s) { return s.clock.sleepMinutesLeft(); });
    }
    void setSleepModeTime(int32_t state) override {
        set([&](SetState& s) { s.clock.sleepMode = state; });
    }
    uint8_t getSleepModeTime() override {
        return set([](SetState& s) { return uint8_t(s.clock.sleepMode); });
    }
    void setSleepTime(int32_t minutes) override {
        set([&](SetState& s) { s.clock.setSleepMinutes(minutes); });
    }
    void getStOnTime(ST_TIME& time) override {
        // Only the time of day part of the on timer; getOnTime gives the period, source, channel,
        // volume and boot mode as well.
        time = set([](SetState& s) { return toStTime(s.clock.onTimer.time); });
    }
    void getOnTime(ST_TIME& time, int32_t& period, TimerOnTimeTvDes& show, int32_t& bootMode) override {
        // A copy of the whole timer, so the values answered belong to one setting even if another
        // client calls setOnTime meanwhile.
        const OnTimer on = set([](SetState& s) { return s.clock.onTimer; });
        time = toStTime(on.time);
        period = on.period;
        show = {on.source, on.channel, on.volume};
        bootMode = on.bootMode;
    }
    void setOnTime(const ST_TIME& time, int32_t period, const TimerOnTimeTvDes& show, bool, bool bootSetup,
                   int32_t actionMode) override {
        set([&](SetState& s) {
            // Replaces the whole on timer at once. The values go in by position, so their order
            // must follow the members of OnTimer. bootSetup is stored as 1 or 0 and comes back
            // from getOnTime as bootMode; actionMode is stored, but getOnTime has no argument for
            // it.
            s.clock.onTimer = {toCalendar(time), period, show.enTVSrc, show.u16ChNo, show.u8Vol,
                               bootSetup ? 1 : 0, actionMode};
        });
    }
    void getOffModeStatus(ST_TIME& time, int32_t& period) override {
        // Copied in one read, so time and period belong together.
        const OffTimer off = set([](SetState& s) { return s.clock.offTimer; });
        time = toStTime(off.time);
        period = off.period;
    }
    void setOffModeStatus(const ST_TIME& time, int32_t period, bool) override {
        set([&](SetState& s) { s.clock.offTimer = {toCalendar(time), period}; });
    }
    // Clears only the period and keeps the time, so getOffModeStatus afterwards still answers the
    // old time, with period 0.
    void disablePowerOffMode(int32_t) override {
        set([](SetState& s) { s.clock.offTimer.period = 0; });
    }
    // Accepted and ignored; the call has no effect on the model.
    void setDebugMode(bool) override {}
};

using TimerManagerEntry = Entry<BnTimerManagerService, TimerManagerSession, ITimerManager, ITimerManagerClient>;

// The new object is handed straight to the sp, whose reference count then owns it.
sp<android::IBinder> makeEntry(const std::shared_ptr<ServiceContext>& context) {
    return new TimerManagerEntry(context);
}

// Sends one event to a client callback. A code in the table goes through the typed interface
// method; other codes go out by sendRawEvent under the same interface descriptor. The typed path
// reads v[0] to v[2], so v must hold at least three values.
std::string sendEvent(const sp<android::IBinder>& callback, uint32_t code, const std::vector<int32_t>& v) {
    using Event = void (ITimerManagerClient::*)(int32_t, int32_t, int32_t);
    // Pairs each code with the method to call. The names do not always match: EVENT_POWER_OFF goes
    // to PostEvent_Power. Every method here must take three int32_t values to fit the Event type.
    static const std::pair<uint32_t, Event> kEvents[] = {
        {ITimerManagerClient::NOTIFY_CALLBACK, &ITimerManagerClient::notify},
        {ITimerManagerClient::EVENT_NOTIFY_TEMPLATE, &ITimerManagerClient::PostEvent_Template},
        {ITimerManagerClient::EVENT_DESTROY_COUNT_DOWN, &ITimerManagerClient::PostEvent_DestroyCountDown},
        {ITimerManagerClient::EVENT_ONE_SECOND_BEAT, &ITimerManagerClient::PostEvent_OneSecondBeat},
        {ITimerManagerClient::EVENT_LAST_MINUTE_WARN, &ITimerManagerClient::PostEvent_LastMinuteWarn},
        {ITimerManagerClient::EVENT_UPDATE_LAST_MINUTE, &ITimerManagerClient::PostEvent_UpdateLastMinute},
        {ITimerManagerClient::EVENT_SIGNAL_LOCK, &ITimerManagerClient::PostEvent_SignalLock},
        {ITimerManagerClient::EVENT_EPG_TIME_UP, &ITimerManagerClient::PostEvent_EpgTimeUp},
        {ITimerManagerClient::EVENT_EPG_TIMER_COUNT_DOWN, &ITimerManagerClient::PostEvent_EpgTimerCountDown},
        {ITimerManagerClient::EVENT_EPG_TIMER_RECORD_START, &ITimerManagerClient::PostEvent_EpgTimerRecordStart},
        {ITimerManagerClient::EVENT_PVR_NOTIFY_RECORD_STOP, &ITimerManagerClient::PostEvent_PvrNotifyRecordStop},
        {ITimerManagerClient::EVENT_OAD_TIME_SCAN, &ITimerManagerClient::PostEvent_OadTimeScan},
        {ITimerManagerClient::EVENT_POWER_OFF, &ITimerManagerClient::PostEvent_Power},
        {ITimerManagerClient::EVENT_TIMER_SYSTEM_CLK_CHG, &ITimerManagerClient::PostEvent_SystemClkChg},
    };
    for (const auto& [eventCode, event] : kEvents) {
        if (eventCode != code) continue;
        // The call through the member pointer is virtual, so it reaches the proxy when the
        // callback lives in another process.
        sp<ITimerManagerClient> client = android::interface_cast<ITimerManagerClient>(callback);
        (client.get()->*event)(v[0], v[1], v[2]);
        return "";
    }
    return sendRawEvent(callback, ITimerManagerClient::descriptor, code, v);
}

// Names for the transaction codes, given to registerService. It must stay above registered:
// objects in one source file are initialized in order of definition, and the registration reads
// this table.
const std::vector<OperationName> kOperations = {
    {ITimerManager::DISCONNECT, "disconnect"},
    {ITimerManager::TIMER_ADD_EPG_EVENT, "addEpgEvent"},
    {ITimerManager::TIMER_CANCEL_EPG_TIMER_EVENT, "cancelEpgTimerEvent"},
    {ITimerManager::TIMER_CONVERT_SECONDS_2_ST_TIME, "convertSeconds2StTime"},
    {ITimerManager::TIMER_CONVERT_ST_TIME_2_SECONDS, "convertStTime2Seconds"},
    {ITimerManager::TIMER_DEL_ALL_EPG_EVENT, "delAllEpgEvent"},
    {ITimerManager::TIMER_DEL_EPG_EVENT, "delEpgEvent"},
    {ITimerManager::TIMER_GET_CLK_TIME, "getClkTime"},
    {ITimerManager::TIMER_GET_EPG_TIMER_EVENT_BY_INDEX, "getEpgTimerEventByIndex"},
    {ITimerManager::TIMER_GET_EPG_TIMER_EVENT_COUNT, "getEpgTimerEventCount"},
    {ITimerManager::TIMER_GET_EPG_TIMER_RECORDING_PROGRAM, "getEpgTimerRecordingProgram"},
    {ITimerManager::TIMER_GET_NEXT_N_DAY_CLK_TIME_IN_SEC, "getNextNDayClkTimeInSeconds"},
    {ITimerManager::TIMER_GET_SLEEPER_STATE, "getSleeperState"},
    {ITimerManager::TIMER_GET_ST_CLK_TIME, "getStClkTime"},
    {ITimerManager::TIMER_GET_ST_ON_TIME, "getStOnTime"},
    {ITimerManager::TIMER_GET_TIME_ZONE, "getTimeZone"},
    {ITimerManager::TIMER_IS_EPG_SCHEDULE_RECORD_REMIDER_EXIST, "isEpgScheduleRecordRemiderExist"},
    {ITimerManager::TIMER_IS_EPG_TIMER_SETTING_VALID, "isEpgTimerSettingValid"},
    {ITimerManager::TIMER_IS_TIME_FORMAT_12HRS, "isTimeFormat12Hrs"},
    {ITimerManager::TIMER_SET_CLK_TIME, "setClkTime"},
    {ITimerManager::TIMER_SET_TIME_FORMAT_12HRS, "setTimeFormat12Hrs"},
    {ITimerManager::TIMER_SET_TIME_FORMAT_24HRS, "setTimeFormat24Hrs"},
    {ITimerManager::TIMER_SET_TIME_ZONE, "setTimeZone"},
    {ITimerManager::TIMER_GET_OFF_MODE_STATUS, "getOffModeStatus"},
    {ITimerManager::TIMER_SET_OFF_MODE_STATUS, "setOffModeStatus"},
    {ITimerManager::TIMER_GET_ON_TIME, "getOnTime"},
    {ITimerManager::TIMER_SET_ON_TIME, "setOnTime"},
    {ITimerManager::TIMER_SET_SLEEP_MODE_TIME, "setSleepModeTime"},
    {ITimerManager::TIMER_SET_SLEEP_TIME, "setSleepTime"},
    {ITimerManager::TIMER_GET_SLEEP_MODE_TIME, "getSleepModeTime"},
    {ITimerManager::TIMER_DELETE_PAST_EPG_TIMER, "deletePastEpgTimer"},
    {ITimerManager::TIMER_EXEC_EPG_TIMER_ACTION, "execEpgTimerAction"},
    {ITimerManager::TIMER_DISABLE_POWER_OFF_MODE, "disablePowerOffMode"},
    {ITimerManager::TIMER_GET_RTC_CLOCK, "getRtcClock"},
    {ITimerManager::TIMER_GET_CLOCK_OFFSET, "getClockOffset"},
    {ITimerManager::TIMER_SETDEBUGMODE, "setDebugMode"},
    {ITimerManager::TIMER_GETUTCTIMEOFFSET, "getUTCTimeOffset"},
    {ITimerManager::TIMER_SETDAYLIGHTSAVINGSTATE, "setDaylightSavingState"},
    {ITimerManager::TIMER_GETDAYLIGHTSAVINGSTATE, "getDaylightSavingState"},
};

// Defined for its side effect: initializing it registers the service before anything asks for it
// by value. Nothing reads the variable, hence maybe_unused.
[[maybe_unused]] const bool registered =
    registerService({"timer", "zorva.TimerManager", kOperations, 3, makeEntry, sendEvent});

}  // namespace
}  // namespace tvsim
