// Logs one line of its own and makes libutils log one: both must come out on standard
// output in the system's format.
#include <android/log.h>
#include <platform/Console.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include <type_traits>

static_assert(std::is_same<android::Mutex, platform::Mutex>::value, "<utils/Mutex.h> is the system's own");

namespace {
class NeverStrong : public android::RefBase {};
}  // namespace

int main() {
    platform::initConsole();
    android::Mutex mutex;
    {
        android::Mutex::Autolock lock(mutex);
        __android_log_print(ANDROID_LOG_WARN, "consumer", "installed package in use, mutex %s",
                            mutex.tryLock() == android::NO_ERROR ? "free" : "held");
    }
    // libutils warns when the last weak reference goes before any strong one.
    NeverStrong* object = new NeverStrong;
    { android::wp<NeverStrong> weak(object); }
    return 0;
}
