// A service-manager tool: lists and checks services and calls one with arguments
// given on the command line, printing the reply parcel.
//
//   service list
//   service check SERVICE
//   service call SERVICE CODE [i32 N | i64 N | s16 STR | null] ...
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <binder/TextOutput.h>
#include <stdlib.h>
#include <string.h>
#include <utils/String8.h>
#include <utils/Vector.h>

using namespace android;

// Asks the binder for its own descriptor. A null binder or a failed transaction gives an empty
// string, so callers need no check of their own.
static String16 interfaceOf(const sp<IBinder>& service) {
    if (service == NULL) return String16();
    Parcel data, reply;
    if (service->transact(IBinder::INTERFACE_TRANSACTION, data, &reply) != NO_ERROR) return String16();
    return reply.readString16();
}

// Returns the exit code, so that main can print the help and leave in one statement. Asking for
// help with -h ends with 20 as well.
static int usage() {
    aerr << "usage: service [-h|-?]" << endl
         << "       service list" << endl
         << "       service check SERVICE" << endl
         << "       service call SERVICE CODE [i32 N | i64 N | s16 STR | null] ..." << endl;
    return 20;
}

int main(int argc, char* const argv[]) {
    sp<IServiceManager> sm = defaultServiceManager();
    if (sm == NULL) {
        aerr << "service: Unable to get default service manager!" << endl;
        return 20;
    }
    // The count is tested first, since argv[1] may be compared only when it exists.
    if (argc < 2 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "-?") == 0) return usage();

    if (strcmp(argv[1], "check") == 0) {
        if (argc < 3) return usage();
        sp<IBinder> service = sm->checkService(String16(argv[2]));
        // The answer is in the text alone: the exit code is 0 whether or not the service was
        // found.
        aout << "Service " << argv[2] << (service == NULL ? ": not found" : ": found") << endl;
        return 0;
    }

    if (strcmp(argv[1], "list") == 0) {
        Vector<String16> services = sm->listServices();
        aout << "Found " << (unsigned long)services.size() << " services:" << endl;
        for (size_t i = 0; i < services.size(); i++) {
            // A service may go away between the listing and this lookup; it is then printed with
            // empty brackets.
            sp<IBinder> service = sm->checkService(services[i]);
            aout << (unsigned long)i << "\t" << services[i] << ": [" << interfaceOf(service) << "]" << endl;
        }
        return 0;
    }

    if (strcmp(argv[1], "call") == 0) {
        if (argc < 4) return usage();
        sp<IBinder> service = sm->checkService(String16(argv[2]));
        if (service == NULL) {
            aerr << "service: Service " << argv[2] << " does not exist" << endl;
            return 10;
        }
        // Codes are given as decimal numbers, and text that is not a number becomes 0.
        const int code = atoi(argv[3]);
        Parcel data, reply;
        // The token has to match what the service checks for, so it is taken from the service
        // itself. This lets the tool call interfaces it was not built with.
        data.writeInterfaceToken(interfaceOf(service));
        for (int i = 4; i < argc; i++) {
            // Null is the one word without a value, so it is handled before the test that a value
            // follows.
            if (strcmp(argv[i], "null") == 0) {
                data.writeStrongBinder(NULL);
                continue;
            }
            // Runs before the type is looked at, so an unknown word in last place is reported as
            // lacking a value.
            if (i + 1 >= argc) {
                aerr << "service: no value given for " << argv[i] << endl;
                return usage();
            }
            if (strcmp(argv[i], "i32") == 0) {
                // The increment steps over the value, and the loop's own increment then reaches
                // the next type word. For example, "call zorva.compat 1 i32 2 i64 40" writes the
                // two arguments of add in order.
                data.writeInt32(atoi(argv[++i]));
            } else if (strcmp(argv[i], "i64") == 0) {
                data.writeInt64(atoll(argv[++i]));
            } else if (strcmp(argv[i], "s16") == 0) {
                data.writeString16(String16(argv[++i]));
            } else {
                aerr << "service: unknown option " << argv[i] << endl;
                return usage();
            }
        }
        service->transact(code, data, &reply);
        // The reply is printed as raw parcel contents, because the tool does not know the types a
        // service returns.
        aout << "Result: " << reply << endl;
        return 0;
    }

    aerr << "service: Unknown command " << argv[1] << endl;
    return usage();
}
