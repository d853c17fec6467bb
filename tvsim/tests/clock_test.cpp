// The set's clock and timers: calendar conversion, the running time, the sleep timer
// and the EPG timer events.
#include "model/SetClock.h"

#include <platform/Clock.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvsim {
namespace {

// Valid texts are checked in both directions, so an error that cancels out in a round trip still
// shows against the fixed number of seconds.
TEST(TvsimCalendar, SecondsAndCalendarTimesConvertBothWays) {
    // Expected values from the C library's timegm.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"1970-01-01 00:00:00", 0u},
        {"2000-02-29 12:34:56", 951827696u},
        {"2026-01-15 20:00:00", 1768507200u},
        {"2100-03-01 00:00:00", 4107542400u},  // 2100 is no leap year
        {"2105-12-31 23:59:59", 4291747199u},
    };
    for (const auto& [text, seconds] : cases) {
        // The result is optional and is dereferenced below, so the assertion has to stop the test
        // when parsing fails.
        const std::optional<CalendarTime> t = parseTime(text);
        ASSERT_TRUE(t) << text;
        EXPECT_EQ(toSeconds(*t), seconds) << text;
        EXPECT_EQ(formatTime(fromSeconds(seconds)), text);
    }
    // Each text breaks one rule: a day or month that does not exist, a year outside 1970 to 2105,
    // hour 24, minute 60, a missing time, a trailing character, or no text. The range ends with
    // 2105 although 32 bits of seconds reach into February 2106.
    for (const char* bad : {"2025-02-29 00:00:00", "2024-13-01 00:00:00", "2024-04-31 00:00:00",
                            "1969-12-31 23:59:59", "2106-01-01 00:00:00", "2024-01-01 24:00:00",
                            "2024-01-01 00:60:00", "2024-01-01", "2024-01-01 00:00:00x", ""})
        EXPECT_FALSE(parseTime(bad)) << bad;
}

class TvsimSetClock : public ::testing::Test {
protected:
    // The members below are built before this body runs, so the manual clock is already in use
    // when the time is set. The tests that follow count from 20:00:00.
    TvsimSetClock() { setClock.set(toSeconds(*parseTime("2026-01-15 20:00:00"))); }

    // The parsed value is used unchecked, so the text must be a valid time.
    uint32_t at(const char* text) { return toSeconds(*parseTime(text)); }
    // With the defaults this gives a reminder without a duration. Recordings pass both a duration
    // and kTimerRecorder.
    EpgTimer timer(const char* start, uint32_t duration = 0, uint8_t type = kTimerReminder) {
        EpgTimer t;
        t.timerType = type;
        t.startTime = at(start);
        t.duration = duration;
        return t;
    }

    // The order of these three members matters. The scoped clock points at system, so system must
    // be built first and destroyed last, and setClock comes after both so that it lives entirely
    // under the manual time.
    platform::ManualClock system;
    platform::ScopedClock use{&system};
    SetClock setClock;
};

TEST_F(TvsimSetClock, RunsWithTheSystemClockFromWhereItWasSet) {
    system.advanceMicros(90 * 1000000ull);
    EXPECT_EQ(formatTime(setClock.calendarNow()), "2026-01-15 20:01:30");
    // advance shifts the set's time by signed seconds while the system clock stays put: 20:01:30
    // less 3600 s is 19:01:30.
    setClock.advance(-3600);
    EXPECT_EQ(formatTime(setClock.calendarNow()), "2026-01-15 19:01:30");
    setClock.timeZone = 3600;
    setClock.daylightSaving = true;
    // The zone's 3600 s and one more hour for daylight saving make 7200, so the RTC reads two
    // hours before 19:01:30.
    EXPECT_EQ(setClock.offsetSeconds(), 7200);
    EXPECT_EQ(formatTime(fromSeconds(setClock.rtc())), "2026-01-15 17:01:30") << "the RTC keeps UTC";
}

TEST_F(TvsimSetClock, TheSleepTimerCountsDownInWholeMinutes) {
    EXPECT_EQ(setClock.sleepMinutesLeft(), 0);
    setClock.setSleepMinutes(30);
    EXPECT_EQ(setClock.sleepMinutesLeft(), 30);
    // 1800 s less 61 s leaves 1739 s. Rounding up keeps a running timer from showing 0 before it
    // has ended.
    system.advanceMicros(61 * 1000000ull);
    EXPECT_EQ(setClock.sleepMinutesLeft(), 29) << "28 min 59 s left, rounded up";
    // This goes past the end of the timer, and the minutes left must stop at 0 instead of turning
    // negative.
    system.advanceMicros(30 * 60 * 1000000ull);
    EXPECT_EQ(setClock.sleepMinutesLeft(), 0);
    setClock.setSleepMinutes(10);
    // Setting 0 minutes switches off a timer that is running.
    setClock.setSleepMinutes(0);
    EXPECT_EQ(setClock.sleepMinutesLeft(), 0);
}

TEST_F(TvsimSetClock, EpgEventsAreCheckedAndKeptInStartOrder) {
    // The later event goes in first, so the order checked below comes from sorting and not from
    // the order of the calls.
    EXPECT_EQ(setClock.add(timer("2026-01-15 22:00:00", 3600, kTimerRecorder)), kEpgValid);
    EXPECT_EQ(setClock.add(timer("2026-01-15 21:00:00")), kEpgValid);
    const std::vector<std::pair<EpgTimer, int32_t>> refused = {
        {timer("2026-01-15 19:59:59"), kEpgPast},
        {timer("2026-01-15 21:00:00"), kEpgOverlap},                       // the same reminder second
        {timer("2026-01-15 22:59:59", 60, kTimerRecorder), kEpgOverlap},   // inside the recording
        {timer("2026-01-15 21:30:00", 0, kTimerRecorder), kEpgBadDuration},
        {timer("2026-01-15 21:30:00", 0, 7), kEpgBadType},
    };
    for (const auto& [t, verdict] : refused) {
        // check gives the verdict without storing anything, and add must refuse for the same
        // reason. The list size checked below shows that no refused event got in.
        EXPECT_EQ(setClock.check(t), verdict) << formatTime(fromSeconds(t.startTime));
        EXPECT_EQ(setClock.add(t), verdict);
    }
    EXPECT_EQ(setClock.check(timer("2026-01-15 22:30:00")), kEpgValid) << "a reminder during a recording";
    // The end of a recording is exclusive: 22:00 plus 3600 s is 23:00, so a start at 23:00 fits
    // while 22:59:59 above overlaps.
    EXPECT_EQ(setClock.check(timer("2026-01-15 23:00:00", 60, kTimerRecorder)), kEpgValid) << "right after it";
    ASSERT_EQ(setClock.epgTimers().size(), 2u);
    EXPECT_EQ(setClock.epgTimers()[0].startTime, at("2026-01-15 21:00:00"));
    // nextDue points into the list itself, so the addresses can be compared.
    EXPECT_EQ(setClock.nextDue(), &setClock.epgTimers()[0]);
    // 21:00 is exactly 3600 s after 20:00, which shows that the limit is inclusive.
    EXPECT_TRUE(setClock.startsWithin(3600));
    EXPECT_FALSE(setClock.startsWithin(3599));
    // Two events are stored, so index 2 is just past the end.
    EXPECT_FALSE(setClock.remove(2));
    // The time given matches the recording's end, not its start at 22:00.
    EXPECT_TRUE(setClock.cancelAt(at("2026-01-15 23:00:00"), true));
    EXPECT_EQ(setClock.epgTimers().size(), 1u) << "the recording ending at 23:00 is cancelled";

    // The start is derived from the current size, one minute per entry, so no two reminders share
    // a second. With one event left, the first new start is 00:01.
    while (setClock.epgTimers().size() < kMaxEpgTimers)
        ASSERT_EQ(setClock.add(timer(formatTime(fromSeconds(at("2026-01-16 00:00:00") +
                                                            60 * uint32_t(setClock.epgTimers().size())))
                                         .c_str())),
                  kEpgValid);
    // The time itself is free and in the future, so only the full list can be the reason for
    // refusal.
    EXPECT_EQ(setClock.add(timer("2026-02-01 00:00:00")), kEpgFull);
}

TEST_F(TvsimSetClock, DueEventsAreCarriedOutAndPastOnesRemoved) {
    EpgTimer daily = timer("2026-01-15 20:10:00");
    daily.repeatMode = kRepeatDaily;
    ASSERT_EQ(setClock.add(daily), kEpgValid);
    ASSERT_EQ(setClock.add(timer("2026-01-15 20:20:00", 1200, kTimerRecorder)), kEpgValid);
    ASSERT_EQ(setClock.add(timer("2026-01-15 20:30:00")), kEpgValid);
    EXPECT_FALSE(setClock.execDue()) << "nothing due yet";
    // The daily reminder of 20:10 is now due, and the recording runs from 20:20 to 20:40.
    system.advanceMicros(25 * 60 * 1000000ull);  // 20:25
    ASSERT_NE(setClock.recordingNow(), nullptr);
    EXPECT_EQ(setClock.recordingNow()->startTime, at("2026-01-15 20:20:00"));
    EXPECT_TRUE(setClock.execDue());
    // The moved event now starts after the one at 20:30, so it must have been sorted to the back.
    EXPECT_EQ(setClock.epgTimers().back().startTime, at("2026-01-16 20:10:00")) << "a daily event moves on a day";
    system.advanceMicros(20 * 60 * 1000000ull);  // 20:45
    EXPECT_EQ(setClock.recordingNow(), nullptr);
    // At 20:45 the recording and the 20:30 reminder are both over. The daily event stays because
    // it was already moved to the next day.
    EXPECT_TRUE(setClock.removePast());
    ASSERT_EQ(setClock.epgTimers().size(), 1u);
    EXPECT_EQ(setClock.epgTimers()[0].startTime, at("2026-01-16 20:10:00"));
    // The result tells whether anything was removed, so a second call returns false.
    EXPECT_FALSE(setClock.removePast());
}

}  // namespace
}  // namespace tvsim
