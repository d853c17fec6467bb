// The plain Mutex and the timed scoped lock, timed with a clock the test drives.
//
// Debian's headers come first on purpose: if any of them pulled in Debian's Mutex
// header, <utils/Mutex.h> below would stop the build.
#include <utils/CallStack.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>
#include <utils/Vector.h>

#include <utils/Mutex.h>

#include <gtest/gtest.h>
#include <platform/Clock.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <testsupport/OutputCapture.h>

// Checks the system Mutex, first by type and then by behaviour: which holds the timed scoped lock
// reports, what the report says, and whether the lock keeps other threads out. The timed cases
// install a manual clock, start capturing output, let a lock go out of scope after the clock has
// moved, and compare the captured text with warning(). The report comes when the lock is
// destroyed, so its scope has to close before finish() is called. WatchedClock adds a reading
// count and a hook for the cases where the moment of a reading matters.
static_assert(std::is_same<android::Mutex, platform::Mutex>::value, "android::Mutex is the system's own");
static_assert(std::is_same<android::Mutex::Autolock, android::AutoMutex>::value,
              "AutoMutex is the timed lock");

namespace {

using testsupport::OutputCapture;

// A manual clock that tells when it is read and can run a check at each reading.
class WatchedClock : public platform::Clock {
public:
    explicit WatchedClock(timeval start) : mBase(start) {}
    timeval now() override {
        // The hook runs before mMutex is taken, so it may do its own locking without holding up
        // waitForReadings.
        if (onRead) onRead();
        timeval t = mBase.now();
        {
            // The count goes up after the time was taken, so once waitForReadings returns, a later
            // advance can no longer change that reading.
            std::lock_guard<std::mutex> guard(mMutex);
            ++mReadings;
        }
        mRead.notify_all();
        return t;
    }
    void sleepMicros(uint64_t micros) override { mBase.sleepMicros(micros); }
    void advanceMicros(uint64_t micros) { mBase.advanceMicros(micros); }
    // Counts from construction and accepts more readings than asked for; it blocks for as long as
    // too few have happened.
    void waitForReadings(int count) {
        std::unique_lock<std::mutex> lock(mMutex);
        mRead.wait(lock, [&] { return mReadings >= count; });
    }

    std::function<void()> onRead;

private:
    platform::ManualClock mBase;
    std::mutex mMutex;
    std::condition_variable mRead;
    int mReadings = 0;
};

// The elapsed time is passed as text because its microseconds are not padded: 3 s and 42 µs is
// "3.42", which no ordinary number format would give.
std::string warning(const std::string& names, const std::string& elapsed) {
    return "[Warning]" + names + ",This Function Costs Time " + elapsed + " s\n";
}

struct HoldCase {
    const char* name;
    timeval start;
    uint64_t heldMicros;
    const char* elapsed;  // null: no warning
};

// The threshold looks at the tv_sec fields: 1000.5 s plus 2.9 s ends at 1003.4 s, a step of 3, and
// warns, while 1000 s plus 2.999999 s ends in second 1002, a step of 2, and is silent. The printed
// time is the real difference with a borrow: 1000.999999 to 1003.000001 gives "2.2".
TEST(TimedLock, WarnsOnlyWhenWholeSecondsDifferByMoreThanTwo) {
    const HoldCase cases[] = {
        {"three and a half seconds", {1000, 0}, 3500000, "3.500000"},
        {"borrow: nine tenths into a second to two tenths into the third after",
         {1000, 900000},
         2300000,
         "2.300000"},
        {"just under three seconds within the same whole-second steps", {1000, 0}, 2999999, nullptr},
        {"just under three seconds across three whole-second steps", {1000, 500000}, 2900000, "2.900000"},
        {"two seconds exactly", {1000, 0}, 2000000, nullptr},
        {"three seconds exactly", {1000, 0}, 3000000, "3.0"},
        {"microseconds print without leading zeros", {1000, 0}, 3000042, "3.42"},
        {"borrow to a small remainder", {1000, 999999}, 2000002, "2.2"},
        {"a short hold is silent", {1000, 0}, 10, nullptr},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock(c.start);
        platform::ScopedClock use(&clock);
        android::Mutex mutex;
        OutputCapture out;
        {
            // Null names print as empty fields, hence the ",,0" expected below.
            android::Mutex::Autolock lock(mutex, nullptr, nullptr, 0);
            clock.advanceMicros(c.heldMicros);
        }
        EXPECT_EQ(out.finish(), c.elapsed ? warning(",,0", c.elapsed) : "");
    }
}

TEST(TimedLock, WarningNamesTheCallerAndCutsLongNames) {
    platform::ManualClock clock({1000, 0});
    platform::ScopedClock use(&clock);
    android::Mutex mutex;
    const std::string longFile(200, 'f');
    const std::string longFunction(100, 'g');
    OutputCapture out;
    {
        android::Mutex::Autolock lock(mutex, "TvManager.cpp", "setInputSource", 120);
        clock.advanceMicros(4000000);
    }
    {
        android::AutoMutex lock(mutex, longFile.c_str(), longFunction.c_str(), 7);
        clock.advanceMicros(5000000);
    }
    {
        android::Mutex::Autolock lock(mutex);
        clock.advanceMicros(6000000);
    }
    // The names are cut to 127 and 63 characters, and a lock built without names prints the same
    // fields as one given nulls.
    EXPECT_EQ(out.finish(), warning("TvManager.cpp,setInputSource,120", "4.0") +
                                warning(std::string(127, 'f') + "," + std::string(63, 'g') + ",7", "5.0") +
                                warning(",,0", "6.0"));
}

// The start reading comes before the mutex is acquired, so a long wait for a mutex
// that another thread holds is reported even when the critical section itself is short.
TEST(TimedLock, TheWaitForTheMutexCounts) {
    WatchedClock clock({1000, 0});
    platform::ScopedClock use(&clock);
    android::Mutex mutex;
    mutex.lock();
    OutputCapture out;
    std::thread waiter([&mutex] { android::Mutex::Autolock lock(mutex); });
    // Without this wait the clock could move before the waiter took its start reading, and the
    // four seconds would be missed.
    clock.waitForReadings(1);
    clock.advanceMicros(4000000);
    mutex.unlock();
    // The join makes sure the waiter's lock has been destroyed, and its warning written, before
    // the capture ends.
    waiter.join();
    EXPECT_EQ(out.finish(), warning(",,0", "4.0"));
}

// Both clock readings are taken while the mutex is free: before acquiring, after releasing.
TEST(TimedLock, ReadsTheClockOutsideTheCriticalSection) {
    WatchedClock clock({1000, 0});
    platform::ScopedClock use(&clock);
    android::Mutex mutex;
    std::vector<bool> freeAtReading;
    clock.onRead = [&] {
        // tryLock does not block, so a reading taken inside the critical section would be recorded
        // as false instead of hanging the test.
        const bool taken = mutex.tryLock() == android::NO_ERROR;
        if (taken) mutex.unlock();
        freeAtReading.push_back(taken);
    };
    {
        android::Mutex::Autolock lock(mutex);
        EXPECT_NE(mutex.tryLock(), android::NO_ERROR);
    }
    clock.onRead = nullptr;
    EXPECT_EQ(freeAtReading, (std::vector<bool>{true, true}));
    EXPECT_EQ(mutex.tryLock(), android::NO_ERROR);
    mutex.unlock();
}

TEST(Mutex, TryLockTakesOnlyAFreeMutexAndIsNotRecursive) {
    android::Mutex mutex;
    ASSERT_EQ(mutex.tryLock(), android::NO_ERROR);
    EXPECT_NE(mutex.tryLock(), android::NO_ERROR);
    std::thread([&mutex] { EXPECT_NE(mutex.tryLock(), android::NO_ERROR); }).join();
    mutex.unlock();
    std::thread([&mutex] {
        EXPECT_EQ(mutex.tryLock(), android::NO_ERROR);
        mutex.unlock();
    }).join();
    EXPECT_EQ(mutex.lock(), android::NO_ERROR);
    mutex.unlock();
}

TEST(Mutex, AutolockExcludesOtherThreads) {
    android::Mutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                android::Mutex::Autolock lock(mutex);
                int seen = counter;
                // Yielding between the read and the write invites a switch, so a lock that failed
                // to exclude would lose updates and leave counter below 4 * 2000.
                std::this_thread::yield();
                counter = seen + 1;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(counter, 8000);
}

}  // namespace
