// A test fixture for death notices that stay pending:
//   death_fixture own NAME   registers an object under NAME, prints "ready" and sleeps;
//   death_fixture hold NAME  asks for a death notice on NAME and sleeps without a binder
//                            thread, so the notice, once the owner dies, waits for it.
// Both sleep until they are killed.
#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <platform/Console.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

class Recipient : public android::IBinder::DeathRecipient {
public:
    void binderDied(const android::wp<android::IBinder>&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    if (argc != 3) return 2;
    const android::String16 name(argv[2]);
    const android::sp<android::IServiceManager> sm = android::defaultServiceManager();
    android::sp<android::IBinder> object;
    android::sp<Recipient> recipient = new Recipient;
    if (strcmp(argv[1], "own") == 0) {
        object = new android::BBinder;
        if (sm->addService(name, object) != android::NO_ERROR) return 1;
    } else if (strcmp(argv[1], "hold") == 0) {
        object = sm->checkService(name);
        if (object == nullptr || object->linkToDeath(recipient) != android::NO_ERROR) return 1;
    } else {
        return 2;
    }
    printf("ready\n");
    for (;;) pause();
}
