// The dump client: asks a service for its dump, written straight into this process's
// standard output.
#include <binder/IServiceManager.h>
#include <binder/TextOutput.h>
#include <string.h>
#include <unistd.h>
#include <utils/String8.h>
#include <utils/Vector.h>

using namespace android;

int main(int argc, char** argv) {
    if (argc < 2) {
        aerr << "usage: compat_dump SERVICE [ARGS...]" << endl;
        return 2;
    }
    // checkService asks once and does not wait for a service that has yet to start.
    sp<IBinder> service = defaultServiceManager()->checkService(String16(argv[1]));
    if (service == NULL) {
        aerr << "Can't find service: " << argv[1] << endl;
        return 1;
    }
    Vector<String16> args;
    for (int i = 2; i < argc; i++) args.add(String16(argv[i]));
    // The descriptor itself is passed over binder, so the service writes the text directly and
    // nothing is copied back here.
    status_t err = service->dump(STDOUT_FILENO, args);
    if (err != NO_ERROR) {
        // Many status_t values are negated errno codes, hence the minus sign for strerror.
        aerr << "Error dumping service info: (" << strerror(-err) << ") " << argv[1] << endl;
        return 1;
    }
    return 0;
}
