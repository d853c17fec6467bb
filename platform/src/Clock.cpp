/*
 * Supplies the process-wide time source: real system time, or a manual clock that moves only when
 * told to. Callers reach it through clock(), which falls back to the real one until setClock()
 * installs another. Installed clocks are not owned here and must outlive their users.
 */
#include <platform/Clock.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {

timeval RealClock::now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return tv;
}

void RealClock::sleepMicros(uint64_t micros) {
    timespec req{time_t(micros / 1000000u), long(micros % 1000000u) * 1000};
    // nanosleep writes the unslept remainder back into req, so a signal resumes the wait instead
    // of restarting or shortening it.
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

ManualClock::ManualClock(timeval start)
    : mMicros(uint64_t(start.tv_sec) * 1000000u + uint64_t(start.tv_usec)) {}

timeval ManualClock::now() {
    std::lock_guard<std::mutex> guard(mMutex);
    return timeval{time_t(mMicros / 1000000u), suseconds_t(mMicros % 1000000u)};
}

void ManualClock::sleepMicros(uint64_t micros) {
    std::lock_guard<std::mutex> guard(mMutex);
    mMicros += micros;
    // Counts only requested sleeps; advanceMicros moves the time without touching this total.
    mSlept += micros;
}

void ManualClock::advanceMicros(uint64_t micros) {
    std::lock_guard<std::mutex> guard(mMutex);
    mMicros += micros;
}

uint64_t ManualClock::sleptMicros() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mSlept;
}

namespace {
// Never destroyed: threads that still read the clock while the process exits must not
// meet a half-destroyed object.
RealClock& realClock() {
    static RealClock* const real = new RealClock;
    return *real;
}
std::atomic<Clock*> gClock{nullptr};
}  // namespace

Clock& clock() {
    Clock* installed = gClock.load(std::memory_order_acquire);
    return installed ? *installed : realClock();
}

// Null brings back the real clock; the result is never null, so passing it back later restores the
// earlier state.
Clock* setClock(Clock* replacement) {
    Clock* previous = gClock.exchange(replacement, std::memory_order_acq_rel);
    return previous ? previous : &realClock();
}

}  // namespace platform
