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
RealClock gRealClock;
std::atomic<Clock*> gClock{&gRealClock};
}  // namespace

Clock& clock() {
    return *gClock.load(std::memory_order_acquire);
}

Clock* setClock(Clock* replacement) {
    return gClock.exchange(replacement ? replacement : &gRealClock, std::memory_order_acq_rel);
}

}  // namespace platform
