/*
 * Wraps a pthread mutex, turning pthread's positive error numbers into negative status values,
 * with 0 for success. Autolock holds such a mutex for a scope and prints a warning with the
 * caller's location when that took long.
 */
#include <utils/Mutex.h>

#include <platform/Clock.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {

Mutex::Mutex() {
    pthread_mutex_init(&mMutex, nullptr);
}
Mutex::Mutex(const char*) : Mutex() {}
Mutex::Mutex(int type, const char*) {
    if (type == SHARED) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // Lets other processes lock it too, provided the object lies in memory they share.
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutex_init(&mMutex, &attr);
        pthread_mutexattr_destroy(&attr);
    } else {
        pthread_mutex_init(&mMutex, nullptr);
    }
}
Mutex::~Mutex() {
    pthread_mutex_destroy(&mMutex);
}

android::status_t Mutex::lock() {
    return -pthread_mutex_lock(&mMutex);
}
void Mutex::unlock() {
    pthread_mutex_unlock(&mMutex);
}
android::status_t Mutex::tryLock() {
    return -pthread_mutex_trylock(&mMutex);
}
// pthread takes an absolute deadline on the realtime clock; the kernel does the waiting.
android::status_t Mutex::timedLock(nsecs_t timeoutNs) {
    if (timeoutNs < 0) timeoutNs = 0;
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    // Carries surplus nanoseconds into seconds, as tv_nsec must stay below one billion: 0.9 s plus
    // a 1.3 s timeout gives 2 s and 200000000 ns.
    const nsecs_t nanos = deadline.tv_nsec + timeoutNs % 1000000000;
    deadline.tv_sec += time_t(timeoutNs / 1000000000 + nanos / 1000000000);
    deadline.tv_nsec = long(nanos % 1000000000);
    return -pthread_mutex_timedlock(&mMutex, &deadline);
}

namespace {
void copyName(char* field, size_t size, const char* name) {
    if (name) {
        strncpy(field, name, size - 1);
        // strncpy leaves a truncated name unterminated.
        field[size - 1] = '\0';
    }
}
}  // namespace

// The start time is taken before locking, so the measured span includes the wait for the mutex as
// well as the time held.
Mutex::Autolock::Autolock(Mutex& mutex, const char* file, const char* function, int line)
    : mLock(mutex), _file(), _function(), _line(0), start(platform::now()), end() {
    copyName(_file, sizeof _file, file);
    copyName(_function, sizeof _function, function);
    _line = line;
    mLock.lock();
}

Mutex::Autolock::~Autolock() {
    // Unlocks first, so printing never prolongs the hold.
    mLock.unlock();
    end = platform::now();
    long seconds = long(end.tv_sec - start.tv_sec);
    if (seconds > 2) {
        long micros = long(end.tv_usec - start.tv_usec);
        // Borrows a second: 10.9 to 14.1 gives 4 and -800000, which becomes 3 and 200000.
        if (micros < 0) {
            micros += 1000000;
            seconds -= 1;
        }
        printf("[Warning]%s,%s,%d,This Function Costs Time %ld.%ld s\n", _file, _function, _line, seconds,
               micros);
    }
}

}  // namespace platform
