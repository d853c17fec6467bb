// The client: every call of the service through its proxy, one line each.
#include <binder/IServiceManager.h>
#include <binder/TextOutput.h>
#include <stdio.h>
#include <utils/String8.h>

#include "ICompatService.h"

using namespace android;

int main() {
    sp<ICompatService> service;
    // This typed form looks the name up and converts the binder to ICompatService, so the calls
    // below can use the interface directly.
    if (getService(String16("zorva.compat"), &service) != NO_ERROR) {
        aerr << "compat_client: zorva.compat not found" << endl;
        return 1;
    }
    // The cast selects the long long overload of TextOutput whatever type int64_t stands for.
    // Prints 42.
    aout << "add: " << (long long)service->add(2, 40) << endl;
    aout << "greet: " << service->greet(String16("compat")) << endl;

    int32_t uid = -1, pid = -1;
    if (service->whoami(&uid, &pid) == NO_ERROR) aout << "whoami: uid=" << uid << endl;

    Vector<int32_t> values;
    int64_t sum = 0;
    // Prints "squares: 1 4 9 16 sum=30".
    if (service->squares(Range(1, 4), &values, &sum) == NO_ERROR) {
        aout << "squares:";
        for (size_t i = 0; i < values.size(); i++) aout << " " << values[i];
        aout << " sum=" << (long long)sum << endl;
    }

    int32_t before = 0;
    // Add, greet, whoami and squares have each been counted by now, so a freshly started service
    // with no other client reports 4.
    status_t err = service->reset(&before);
    if (err == NO_ERROR) {
        aout << "reset: granted after " << before << " calls" << endl;
    } else {
        aout << "reset: refused " << err << endl;
    }

    Stats stats;
    err = service->getStats(&stats);
    if (err == NO_ERROR) {
        aout << "stats: granted, resets=" << stats.resets << endl;
    } else {
        // A refusal is an expected outcome here: it is printed with its status and the exit code
        // stays 0.
        aout << "stats: refused " << err << endl;
    }
    return 0;
}
