// The system's one clock: every wall-clock reading and every wait goes through it,
// so tests can replace real time with a clock that never sleeps.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time as gettimeofday gives it.
    virtual timeval now() = 0;
    virtual void sleepMicros(uint64_t micros) = 0;
};

// The real clock: gettimeofday and nanosleep.
class RealClock : public Clock {
public:
    timeval now() override;
    void sleepMicros(uint64_t micros) override;
};

// A clock for tests: time stands still until advanced, and sleeping advances it at once.
class ManualClock : public Clock {
public:
    explicit ManualClock(timeval start = {1000, 0});
    timeval now() override;
    void sleepMicros(uint64_t micros) override;
    void advanceMicros(uint64_t micros);
    uint64_t sleptMicros() const;

private:
    mutable std::mutex mMutex;
    uint64_t mMicros;
    uint64_t mSlept = 0;
};

// The clock in use; the real one unless a test installed another.
Clock& clock();
// Installs `replacement` (nullptr restores the real clock) and returns the previous one.
Clock* setClock(Clock* replacement);

// Installs a clock for the life of the object (a test's scope), then restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(Clock* replacement) : mPrevious(setClock(replacement)) {}
    ~ScopedClock() { setClock(mPrevious); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* mPrevious;
};

// Shorthands through the installed clock.
inline timeval now() {
    return clock().now();
}
inline void sleepMicros(uint64_t micros) {
    clock().sleepMicros(micros);
}
inline void sleepSeconds(unsigned seconds) {
    clock().sleepMicros(uint64_t(seconds) * 1000000u);
}

}  // namespace platform
