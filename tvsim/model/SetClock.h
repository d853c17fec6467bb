// The set's own clock and timers: the time it shows (running on the system's one
// clock from the moment it was set), time zone, daylight saving, 12/24-hour format,
// the sleep timer, the on and off timers, and the EPG timer events.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvsim {

// A calendar time as the set shows it (local time).
struct CalendarTime {
    uint16_t year = 1970;
    uint8_t month = 1;  // 1-12
    uint8_t day = 1;    // 1-31
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    bool operator==(const CalendarTime& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second;
    }
};

// Seconds since 1970-01-01 00:00:00 of the calendar, without zones: what the set
// shows, counted. Years 1970 to 2105 fit 32 bits.
constexpr uint16_t kFirstYear = 1970;
constexpr uint16_t kLastYear = 2105;
bool validTime(const CalendarTime& t);
uint32_t toSeconds(const CalendarTime& t);  // t must be valid
CalendarTime fromSeconds(uint32_t seconds);
// "YYYY-MM-DD hh:mm:ss"; nullopt when the text is not a valid time in that form.
std::optional<CalendarTime> parseTime(const std::string& text);
std::string formatTime(const CalendarTime& t);

// EPG timer types and repeat modes as tvsim numbers them.
enum EpgTimerType : uint8_t { kTimerReminder = 1, kTimerRecorder = 2 };
enum EpgRepeat : uint8_t { kRepeatOnce = 0, kRepeatDaily = 1, kRepeatWeekly = 2 };

// What the validity check (and adding) answers.
enum EpgCheck : int32_t {
    kEpgValid = 0,
    kEpgPast = 1,         // starts before the set's current time
    kEpgOverlap = 2,      // clashes with a stored event
    kEpgFull = 3,         // the list holds kMaxEpgTimers already
    kEpgBadType = 4,      // neither a reminder nor a recording
    kEpgBadDuration = 5,  // a recording without a duration
};
constexpr size_t kMaxEpgTimers = 64;

struct EpgTimer {
    uint16_t checkSum = 0;
    uint8_t timerType = kTimerReminder;
    uint8_t repeatMode = kRepeatOnce;
    uint32_t startTime = 0;  // set-clock seconds
    uint32_t duration = 0;   // seconds; 0 for a reminder
    uint8_t serviceType = 0;
    uint16_t serviceNumber = 0;
    uint16_t eventId = 0;
    uint16_t majorNumber = 0;
    uint16_t minorNumber = 0;
    bool endBeforeStart = false;

    uint32_t end() const { return startTime + duration; }
};

// The on timer: when the set switches itself on and what it then shows.
struct OnTimer {
    CalendarTime time;
    int32_t period = 0;  // 0: off
    int32_t source = 0;
    uint16_t channel = 0;
    uint8_t volume = 0;
    int32_t bootMode = 0;
    int32_t actionMode = 0;
};

struct OffTimer {
    CalendarTime time;
    int32_t period = 0;  // 0: off
};

class SetClock {
public:
    SetClock();

    // The set's time in seconds (see toSeconds) and as a calendar time.
    uint32_t now() const;
    CalendarTime calendarNow() const { return fromSeconds(now()); }
    // Sets the time shown from now on; it then runs with the system clock.
    void set(uint32_t seconds);
    void advance(int64_t seconds);

    int32_t timeZone = 0;  // offset from UTC in seconds, at most kMaxZoneSeconds either way
    static constexpr int32_t kMaxZoneSeconds = 14 * 3600;
    // Sets the zone; false (and unchanged) for an offset beyond kMaxZoneSeconds.
    bool setZone(int32_t seconds);
    bool daylightSaving = false;
    bool format12h = false;
    // Offset of the shown time from UTC: the zone plus an hour of daylight saving.
    int32_t offsetSeconds() const { return timeZone + (daylightSaving ? 3600 : 0); }
    // The real-time clock keeps UTC.
    uint32_t rtc() const { return now() - uint32_t(offsetSeconds()); }

    // ---- sleep timer: a state code as set, and the minutes until the set sleeps
    int32_t sleepMode = 0;
    void setSleepMinutes(int32_t minutes);  // 0 or less: off
    int32_t sleepMinutesLeft() const;       // rounded up; 0 when off or passed

    OnTimer onTimer;
    OffTimer offTimer;

    // ---- EPG timer events, kept in order of start time
    const std::vector<EpgTimer>& epgTimers() const { return mEpg; }
    int32_t check(const EpgTimer& timer) const;  // an EpgCheck; kEpgFull only from add
    int32_t add(const EpgTimer& timer);          // kEpgValid when added
    bool remove(uint32_t index);
    void removeAll() { mEpg.clear(); }
    // Removes the events starting at `time` (or, with byEnd, ending then); true if any.
    bool cancelAt(uint32_t time, bool byEnd);
    // Removes the events that are over; true if any.
    bool removePast();
    // The earliest stored event (the next one due), if any.
    const EpgTimer* nextDue() const { return mEpg.empty() ? nullptr : &mEpg.front(); }
    // Carries out the earliest event that is due: a once event goes, a repeating one
    // moves on by its period. False when none is due.
    bool execDue();
    // The recording running now, if any.
    const EpgTimer* recordingNow() const;
    // Whether an event starts within `seconds` from now.
    bool startsWithin(int32_t seconds) const;

private:
    uint32_t mBase;   // the time shown at mSetAt
    timeval mSetAt;   // system clock reading when it was set
    uint32_t mSleepAt = 0;  // set-clock seconds when the set sleeps; 0: off
    std::vector<EpgTimer> mEpg;
};

}  // namespace tvsim
