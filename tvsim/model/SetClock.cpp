/*
 * Runs a clock of its own, converts its 32-bit count of seconds to and from calendar dates, and
 * keeps a list of events timed by it. The time is worked out on request, as a base value plus the
 * seconds the system clock has moved since the base was set, so nothing has to tick. Events go
 * through check before add stores them by start time, and execDue relies on that order when it
 * looks only at the front. Event and sleep times are absolute, so setting the clock brings them
 * nearer or further.
 */
#include "SetClock.h"

#include <platform/Clock.h>

#include <algorithm>
#include <cstdio>

namespace tvsim {

namespace {

constexpr uint32_t kDay = 86400;

// The century rule matters within the supported years: 2000 is a leap year, 2100 is not.
bool leap(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table.
unsigned daysInMonth(unsigned year, unsigned month) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date (civil calendar).
uint32_t daysFromCivil(unsigned year, unsigned month, unsigned day) {
    // Counts whole years, then whole months, then days: 1970-03-01 gives 31 + 28 + 1 - 1 = 59.
    uint32_t days = 0;
    for (unsigned y = kFirstYear; y < year; ++y) days += leap(y) ? 366 : 365;
    for (unsigned m = 1; m < month; ++m) days += daysInMonth(year, m);
    return days + day - 1;
}

int64_t systemSeconds(const timeval& t) {
    return int64_t(t.tv_sec);
}

// Time ranges that clash: a reminder occupies its start second.
bool overlaps(const EpgTimer& a, const EpgTimer& b) {
    // The sums are 64-bit so that an event near the top of the 32-bit range does not wrap. Ends
    // are exclusive: a recording from 100 lasting 60 does not clash with one starting at 160.
    const uint64_t aEnd = uint64_t(a.startTime) + std::max<uint32_t>(a.duration, 1);
    const uint64_t bEnd = uint64_t(b.startTime) + std::max<uint32_t>(b.duration, 1);
    return a.startTime < bEnd && b.startTime < aEnd;
}

}  // namespace

bool validTime(const CalendarTime& t) {
    // The month is checked before daysInMonth is called, which keeps the table index in range.
    return t.year >= kFirstYear && t.year <= kLastYear && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60;
}

uint32_t toSeconds(const CalendarTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600u + t.minute * 60u + t.second;
}

// Undoes toSeconds by taking off whole years, then whole months. Day 59 loses 31 for January and
// 28 for February, which leaves 0: the first of March.
CalendarTime fromSeconds(uint32_t seconds) {
    CalendarTime t;
    uint32_t days = seconds / kDay;
    uint32_t rest = seconds % kDay;
    unsigned year = kFirstYear;
    while (days >= (leap(year) ? 366u : 365u)) days -= leap(year++) ? 366 : 365;
    unsigned month = 1;
    while (days >= daysInMonth(year, month)) days -= daysInMonth(year, month++);
    t.year = uint16_t(year);
    t.month = uint8_t(month);
    t.day = uint8_t(days + 1);
    t.hour = uint8_t(rest / 3600);
    t.minute = uint8_t(rest % 3600 / 60);
    t.second = uint8_t(rest % 60);
    return t;
}

std::optional<CalendarTime> parseTime(const std::string& text) {
    unsigned year, month, day, hour, minute, second;
    char end = 0;
    // The seventh conversion catches trailing text: anything after the seconds, even a space,
    // makes the count 7 instead of 6.
    if (sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second, &end) !=
        6)
        return std::nullopt;
    // %u also accepts a minus sign and wraps the value, so the fields are checked before they are
    // narrowed.
    if (year > 0xffff || month > 255 || day > 255 || hour > 255 || minute > 255 || second > 255)
        return std::nullopt;
    const CalendarTime t{uint16_t(year), uint8_t(month), uint8_t(day), uint8_t(hour), uint8_t(minute),
                         uint8_t(second)};
    if (!validTime(t)) return std::nullopt;
    return t;
}

std::string formatTime(const CalendarTime& t) {
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
             t.second);
    return text;
}

SetClock::SetClock() : mBase(0), mSetAt(platform::now()) {}

uint32_t SetClock::now() const {
    // If the system clock is turned back behind mSetAt, elapsed counts as 0 and the time shown
    // holds at mBase. At the other end it stops at UINT32_MAX.
    const int64_t elapsed = systemSeconds(platform::now()) - systemSeconds(mSetAt);
    return uint32_t(std::clamp<int64_t>(int64_t(mBase) + std::max<int64_t>(elapsed, 0), 0, UINT32_MAX));
}

void SetClock::set(uint32_t seconds) {
    // Base and reading belong together: changing one alone would make now() jump.
    mBase = seconds;
    mSetAt = platform::now();
}

void SetClock::advance(int64_t seconds) {
    set(uint32_t(std::clamp<int64_t>(int64_t(now()) + seconds, 0, UINT32_MAX)));
}

bool SetClock::setZone(int32_t seconds) {
    if (seconds < -kMaxZoneSeconds || seconds > kMaxZoneSeconds) return false;
    timeZone = seconds;
    return true;
}

void SetClock::setSleepMinutes(int32_t minutes) {
    // Stored as a moment, not a countdown: with 30 minutes set, advancing the clock by 10 minutes
    // leaves 20.
    mSleepAt = minutes > 0 ? now() + uint32_t(minutes) * 60u : 0;
}

int32_t SetClock::sleepMinutesLeft() const {
    const uint32_t t = now();
    if (mSleepAt == 0 || mSleepAt <= t) return 0;
    // Adding 59 rounds up: 61 seconds left give 2 minutes, 60 give 1.
    return int32_t((mSleepAt - t + 59) / 60);
}

// The first failing test decides the answer. Only events of the same type clash, so a reminder may
// fall inside a recording, while adding the same event twice gives kEpgOverlap.
int32_t SetClock::check(const EpgTimer& timer) const {
    if (timer.timerType != kTimerReminder && timer.timerType != kTimerRecorder) return kEpgBadType;
    if (timer.timerType == kTimerRecorder && timer.duration == 0) return kEpgBadDuration;
    if (timer.startTime < now()) return kEpgPast;
    for (const EpgTimer& stored : mEpg)
        if (stored.timerType == timer.timerType && overlaps(stored, timer)) return kEpgOverlap;
    return kEpgValid;
}

int32_t SetClock::add(const EpgTimer& timer) {
    const int32_t verdict = check(timer);
    if (verdict != kEpgValid) return verdict;
    // Tested after check, so a bad timer gets its own verdict even when the list is full.
    if (mEpg.size() >= kMaxEpgTimers) return kEpgFull;
    // upper_bound puts an event behind those with the same start time.
    auto at = std::upper_bound(mEpg.begin(), mEpg.end(), timer,
                               [](const EpgTimer& a, const EpgTimer& b) { return a.startTime < b.startTime; });
    mEpg.insert(at, timer);
    return kEpgValid;
}

bool SetClock::remove(uint32_t index) {
    if (index >= mEpg.size()) return false;
    mEpg.erase(mEpg.begin() + index);
    return true;
}

bool SetClock::cancelAt(uint32_t time, bool byEnd) {
    const size_t before = mEpg.size();
    // Compares exact seconds and ignores the type, so a reminder and a recording that start
    // together both go.
    mEpg.erase(std::remove_if(mEpg.begin(), mEpg.end(),
                              [&](const EpgTimer& e) { return (byEnd ? e.end() : e.startTime) == time; }),
               mEpg.end());
    return mEpg.size() != before;
}

bool SetClock::removePast() {
    const uint32_t t = now();
    const size_t before = mEpg.size();
    mEpg.erase(std::remove_if(mEpg.begin(), mEpg.end(),
                              [&](const EpgTimer& e) {
                                  // A reminder still counts in its start second, while a recording
                                  // is over once its end is reached. Repeating events stay
                                  // whatever their time.
                                  return e.repeatMode == kRepeatOnce &&
                                         (e.duration == 0 ? e.startTime < t : e.end() <= t);
                              }),
               mEpg.end());
    return mEpg.size() != before;
}

// Handles one event per call. A repeating event moves one period from its own start, not from now,
// so after a jump of several days it can be due again at once.
bool SetClock::execDue() {
    if (mEpg.empty() || mEpg.front().startTime > now()) return false;
    // Copied because the erase below invalidates the front element.
    EpgTimer due = mEpg.front();
    mEpg.erase(mEpg.begin());
    if (due.repeatMode == kRepeatDaily || due.repeatMode == kRepeatWeekly) {
        due.startTime += due.repeatMode == kRepeatDaily ? kDay : 7 * kDay;
        auto at = std::upper_bound(mEpg.begin(), mEpg.end(), due, [](const EpgTimer& a, const EpgTimer& b) {
            return a.startTime < b.startTime;
        });
        mEpg.insert(at, due);
    }
    return true;
}

// The pointer refers into mEpg and holds only until the list changes.
const EpgTimer* SetClock::recordingNow() const {
    const uint32_t t = now();
    for (const EpgTimer& e : mEpg)
        if (e.timerType == kTimerRecorder && e.startTime <= t && t < e.end()) return &e;
    return nullptr;
}

bool SetClock::startsWithin(int32_t seconds) const {
    if (seconds < 0) return false;
    // Widened to 64 bits so that adding the span cannot wrap. Events already started do not count,
    // and a span of 0 matches only a start at this very second.
    const uint64_t t = now();
    for (const EpgTimer& e : mEpg)
        if (e.startTime >= t && e.startTime <= t + uint64_t(seconds)) return true;
    return false;
}

}  // namespace tvsim
