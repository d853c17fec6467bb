// A timer manager service side for tests: records each call it receives as text
// ("name(arg,arg,...)") and answers with fixed values.
#pragma once

#include <testsupport/WireWords.h>
#include <timermanager/ITimerManager.h>

#include <atomic>
#include <mutex>
#include <string>

// Records as call arguments ("{f1,f2,...}"), found by testsupport::describeCall
// through argument-dependent lookup: the records live in the global namespace.
inline std::string callArg(const ST_TIME& t) {
    // std::to_string turns the 8-bit fields into int first, so they print as digits and not as
    // characters: kClock gives "{2024,12,31,23,59,58}".
    return "{" + std::to_string(t.u16Year) + "," + std::to_string(t.u8Month) + "," + std::to_string(t.u8Day) +
           "," + std::to_string(t.u8Hour) + "," + std::to_string(t.u8Minute) + "," +
           std::to_string(t.u8Second) + "}";
}
inline std::string callArg(const EPG_EVENT_TIMER_INFO& e) {
    // Numbers print in decimal and the final bool as 0 or 1, so kStoredEvent gives
    // "{258,3,4,1000,60,2,300,42,111,222,0}". The expected strings in the tests depend on this
    // field order.
    return "{" + std::to_string(e.u16CheckSum) + "," + std::to_string(e.enTimerType) + "," +
           std::to_string(e.enRepeatMode) + "," + std::to_string(e.u32StartTime) + "," +
           std::to_string(e.u32DurationTime) + "," + std::to_string(e.u8ServiceType) + "," +
           std::to_string(e.u16ServiceNumber) + "," + std::to_string(e.u16EventID) + "," +
           std::to_string(e.u16MajorNumber) + "," + std::to_string(e.u16MinorNumber) + "," +
           std::to_string(e.bIsEndTimeBeforeStart) + "}";
}
inline std::string callArg(const TimerOnTimeTvDes& d) {
    // The signed source keeps its minus sign: kOnTimeTvDes gives "{-2,65535,100}".
    return "{" + std::to_string(d.enTVSrc) + "," + std::to_string(d.u16ChNo) + "," + std::to_string(d.u8Vol) +
           "}";
}
// Every field of the C library's record, those that do not travel included.
inline std::string callArg(const tm& t) {
    // A null tm_zone prints as "-", because adding a null char pointer to a string is undefined
    // behaviour.
    return "{" + std::to_string(t.tm_sec) + "," + std::to_string(t.tm_min) + "," + std::to_string(t.tm_hour) +
           "," + std::to_string(t.tm_mday) + "," + std::to_string(t.tm_mon) + "," +
           std::to_string(t.tm_year) + "," + std::to_string(t.tm_wday) + "," + std::to_string(t.tm_yday) +
           "," + std::to_string(t.tm_isdst) + "," + std::to_string(t.tm_gmtoff) + "," +
           (t.tm_zone != nullptr ? t.tm_zone : "-") + "}";
}
namespace timermanagertest {

using testsupport::describeCall;

// What the fake answers: distinct values, top bits set where a width can be lost.
constexpr ST_TIME kClock = {2024, 12, 31, 23, 59, 58};
// Differs from kClock in every field, so a reply that mixes up the clock and the on-time is
// noticed.
constexpr ST_TIME kOnTime = {2025, 1, 2, 7, 30, 0};
// -2 would turn into a large positive number if its sign were lost, and 65535 would turn into -1
// if read as a signed 16-bit value.
constexpr TimerOnTimeTvDes kOnTimeTvDes = {-2, 65535, 100};
// The check sum has two different bytes, so swapping them would give 0x0201, or 513, in place of
// 258.
constexpr EPG_EVENT_TIMER_INFO kStoredEvent = {0x0102, 3, 4, 1000, 60, 2, 300, 42, 111, 222, false};

// A caller's record before a call, to show which fields a reply leaves alone.
inline tm untouchedTm() {
    tm t{};
    // 99 is a value that getClkTime of the fake never writes, so a 99 found after a call must be
    // the caller's own.
    t.tm_sec = t.tm_min = t.tm_hour = t.tm_mday = t.tm_mon = t.tm_year = t.tm_wday = 99;
    t.tm_yday = t.tm_isdst = 99;
    t.tm_gmtoff = 99;
    // A string literal, so the pointer stays valid in every copy of the record and nobody has to
    // free it.
    t.tm_zone = "KEPT";
    return t;
}

// Where the fake service program registers its control binder.
constexpr const char* kControlName = "timermanagertest.control";

// Each operation first passes its name and incoming arguments to note(), then gives a constant
// answer that does not depend on the arguments or on earlier calls. Setters therefore do not
// change what getters return. The answers are chosen to differ from the client's neutral ones, so
// a test can tell a forwarded call from one that was never sent.
class FakeTimerManager : public BnTimerManager {
public:
    // Counted like any other operation, so a client that connects and disconnects leaves a count
    // of 1.
    void disconnect() override { note("disconnect"); }
    int32_t addEpgEvent(EPG_EVENT_TIMER_INFO e) override {
        note("addEpgEvent", e);
        return 5;
    }
    void cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime) override {
        note("cancelEpgTimerEvent", timeActing, checkEndTime);
    }
    void convertSeconds2StTime(uint32_t seconds, ST_TIME* t) const override {
        // Recorded before the assignment below, so the text shows the record as it arrived and not
        // the answer. The other operations that take a record both ways keep this order too.
        note("convertSeconds2StTime", seconds, *t);
        *t = kClock;
    }
    uint32_t convertStTime2Seconds(const ST_TIME* t) override {
        note("convertStTime2Seconds", *t);
        // 2147483648, one more than an int32 can hold, so a conversion to a signed type on the way
        // back would change its sign.
        return 0x80000000u;
    }
    bool delAllEpgEvent() override {
        note("delAllEpgEvent");
        return true;
    }
    bool delEpgEvent(int32_t epgEvent) override {
        note("delEpgEvent", epgEvent);
        return true;
    }
    void getClkTime(tm& t) override {
        note("getClkTime", t);
        t.tm_sec = 1;
        t.tm_min = 2;
        t.tm_hour = 3;
        t.tm_mday = 4;
        // tm_mon counts from 0 and tm_year from 1900, so 5 and 124 mean June 2024.
        t.tm_mon = 5;
        t.tm_year = 124;
        t.tm_wday = 6;
        t.tm_yday = 155;  // does not travel
    }
    bool getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& e, uint32_t index) override {
        note("getEpgTimerEventByIndex", e, index);
        e = kStoredEvent;
        return true;
    }
    uint32_t getEpgTimerEventCount() override {
        note("getEpgTimerEventCount");
        // Above the int32 maximum of 2147483647, to show that the count stays unsigned all the
        // way.
        return 3000000000u;
    }
    bool getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& e) const override {
        note("getEpgTimerRecordingProgram", e);
        e = kStoredEvent;
        return true;
    }
    uint32_t getNextNDayClkTimeInSeconds(uint16_t days) override {
        note("getNextNDayClkTimeInSeconds", days);
        return 86400;
    }
    int32_t getSleeperState() override {
        note("getSleeperState");
        // Negative, yet not the -1 that a client without a main interface returns.
        return -3;
    }
    void getStClkTime(ST_TIME& t) override {
        // Only the name is recorded, because t is purely a result here and holds nothing the
        // caller sent.
        note("getStClkTime");
        t = kClock;
    }
    void getStOnTime(ST_TIME& t) override {
        note("getStOnTime");
        t = kOnTime;
    }
    int32_t getTimeZone() override {
        note("getTimeZone");
        return -5;
    }
    bool isEpgScheduleRecordRemiderExist(int32_t secFromNow) override {
        note("isEpgScheduleRecordRemiderExist", secFromNow);
        return true;
    }
    int32_t isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO e) override {
        note("isEpgTimerSettingValid", e);
        return 2;
    }
    // False, unlike the answer of a client without a connection.
    bool isTimeFormat12Hrs() override {
        note("isTimeFormat12Hrs");
        return false;
    }
    void setClkTime(ST_TIME t, bool bSave) override { note("setClkTime", t, bSave); }
    void setTimeFormat12Hrs() override { note("setTimeFormat12Hrs"); }
    void setTimeFormat24Hrs() override { note("setTimeFormat24Hrs"); }
    void setTimeZone(int32_t timezone, bool bSave) override { note("setTimeZone", timezone, bSave); }
    void getOffModeStatus(ST_TIME& t, int32_t& period) override {
        note("getOffModeStatus");
        t = kClock;
        period = 2;
    }
    void setOffModeStatus(const ST_TIME& t, int32_t period, bool bSave) override {
        note("setOffModeStatus", t, period, bSave);
    }
    void getUTCTimeOffset(int32_t& offset, int32_t& nextOffset, uint32_t& nextChange) override {
        note("getUTCTimeOffset");
        // The three results differ in sign and size, so exchanging any two would show. 0xffffffff
        // is 4294967295 and would read as -1 if taken as signed.
        offset = 3600;
        nextOffset = -7200;
        nextChange = 0xffffffffu;
    }
    void getOnTime(ST_TIME& t, int32_t& period, TimerOnTimeTvDes& des, int32_t& bootMode) override {
        note("getOnTime");
        t = kOnTime;
        period = 1;
        des = kOnTimeTvDes;
        bootMode = 4;
    }
    void setOnTime(const ST_TIME& t, int32_t period, const TimerOnTimeTvDes& des, bool bSave, bool bootSetup,
                   int32_t actionMode) override {
        note("setOnTime", t, period, des, bSave, bootSetup, actionMode);
    }
    void setSleepModeTime(int32_t state) override { note("setSleepModeTime", state); }
    void setSleepTime(int32_t minutes) override { note("setSleepTime", minutes); }
    uint8_t getSleepModeTime() override {
        note("getSleepModeTime");
        // Above 127, so it would come back as -56 if the byte were treated as signed.
        return 200;
    }
    bool deletePastEpgTimer() override {
        note("deletePastEpgTimer");
        return true;
    }
    bool execEpgTimerAction() override {
        note("execEpgTimerAction");
        return true;
    }
    void disablePowerOffMode(int32_t mode) override { note("disablePowerOffMode", mode); }
    int32_t getRtcClock() override {
        note("getRtcClock");
        return 1700000000;
    }
    int32_t getClockOffset() override {
        note("getClockOffset");
        return -60;
    }
    void setDebugMode(bool mode) override { note("setDebugMode", mode); }
    void setDaylightSavingState(bool flag) override { note("setDaylightSavingState", flag); }
    bool getDaylightSavingState() override {
        note("getDaylightSavingState");
        return true;
    }

    std::string lastCall() const {
        // The text is copied while the lock is held, so the caller's string is not affected by a
        // call that arrives later.
        std::lock_guard<std::mutex> guard(mMutex);
        return mLast;
    }
    // Reads the atomic without the lock. A call may arrive between this and lastCall(), so the two
    // need not describe the same moment.
    int calls() const { return mCalls; }

private:
    // Const, because const operations of the interface record themselves as well; that is why the
    // members below are mutable.
    template <class... A>
    void note(const char* name, const A&... args) const {
        // Calls may come in on several binder threads at once; the lock keeps the text and the
        // count in step while they are written.
        std::lock_guard<std::mutex> guard(mMutex);
        // Arguments that are records are turned into text by the callArg overloads at the top,
        // plain numbers by describeCall itself.
        mLast = describeCall(name, args...);
        ++mCalls;
    }
    mutable std::mutex mMutex;
    mutable std::string mLast;
    // Atomic for the sake of calls(), which reads it without taking mMutex.
    mutable std::atomic<int> mCalls{0};
};

}  // namespace timermanagertest
