// The system's mutex and its timed scoped lock.
//
// This header stands at the include name <utils/Mutex.h> ahead of Debian's libutils
// headers. It takes over their include guard so that the two classes named
// android::Mutex can never both be defined in one program (they would silently share
// one constructor body); the class lives in namespace platform and is aliased.
#ifndef _LIBS_UTILS_MUTEX_H
#define _LIBS_UTILS_MUTEX_H
#define AUTOTEST_UTILS_MUTEX_H

#include <pthread.h>
#include <sys/time.h>

#include <utils/Errors.h>
#include <utils/Timers.h>

namespace android {
class Condition;
}

namespace platform {

// A plain, non-recursive mutex with default attributes. Its only member is the
// pthread mutex, so it lays out as the Mutex members of libutils' classes (Thread,
// Looper) expect, and Condition waits on it directly.
class Mutex {
public:
    enum {
        PRIVATE = 0,
        SHARED = 1,  // usable across processes when placed in shared memory
    };

    Mutex();
    explicit Mutex(const char* name);
    explicit Mutex(int type, const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    android::status_t lock();
    void unlock();
    // NO_ERROR when taken, a negative errno when already held.
    android::status_t tryLock();
    // Waits at most `timeoutNs` nanoseconds: NO_ERROR when taken, TIMED_OUT when not.
    android::status_t timedLock(nsecs_t timeoutNs);

    // Holds the mutex for its lifetime and, after releasing it, prints
    // "[Warning]<file>,<function>,<line>,This Function Costs Time <s>.<us> s"
    // when the whole-second clock readings at construction (before the mutex was
    // acquired, so waiting counts) and at release differ by more than two.
    class Autolock {
    public:
        explicit Autolock(Mutex& mutex, const char* file = nullptr, const char* function = nullptr,
                          int line = 0);
        explicit Autolock(Mutex* mutex) : Autolock(*mutex) {}
        ~Autolock();
        Autolock(const Autolock&) = delete;
        Autolock& operator=(const Autolock&) = delete;

    private:
        Mutex& mLock;
        char _file[128];
        char _function[64];
        int _line;
        struct timeval start;
        struct timeval end;
    };

private:
    friend class android::Condition;
    pthread_mutex_t mMutex;
};

typedef Mutex::Autolock AutoMutex;

}  // namespace platform

namespace android {
using Mutex = ::platform::Mutex;
using AutoMutex = ::platform::AutoMutex;
}  // namespace android

#else
#ifndef AUTOTEST_UTILS_MUTEX_H
#error "Debian's <utils/Mutex.h> was included before the system's own; include ours first"
#endif
#endif  // _LIBS_UTILS_MUTEX_H
