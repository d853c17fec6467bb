#include <utils/Mutex.h>

#include <platform/Clock.h>

#include <cstdio>
#include <cstring>

namespace platform {

Mutex::Mutex() {
    pthread_mutex_init(&mMutex, nullptr);
}
Mutex::Mutex(const char*) : Mutex() {}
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

namespace {
void copyName(char* field, size_t size, const char* name) {
    if (name) {
        strncpy(field, name, size - 1);
        field[size - 1] = '\0';
    }
}
}  // namespace

Mutex::Autolock::Autolock(Mutex& mutex, const char* file, const char* function, int line)
    : mLock(mutex), _file(), _function(), _line(0), start(platform::now()), end() {
    copyName(_file, sizeof _file, file);
    copyName(_function, sizeof _function, function);
    _line = line;
    mLock.lock();
}

Mutex::Autolock::~Autolock() {
    mLock.unlock();
    end = platform::now();
    long seconds = long(end.tv_sec - start.tv_sec);
    if (seconds > 2) {
        long micros = long(end.tv_usec - start.tv_usec);
        if (micros < 0) {
            micros += 1000000;
            seconds -= 1;
        }
        printf("[Warning]%s,%s,%d,This Function Costs Time %ld.%ld s\n", _file, _function, _line, seconds,
               micros);
    }
}

}  // namespace platform
