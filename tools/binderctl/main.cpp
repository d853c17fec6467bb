// binderctl: the binder inspector. Lists, looks up, waits for and calls the services
// registered with binderd, and shows binderd's own view of the processes and their calls.
//
// Exit status: 0 success; 1 not found, refused or a failed call; 2 a usage error or no
// binderd; 3 time-out (wait).
#include "CallValues.h"
#include "ProcessTable.h"
#include "StatusName.h"

#include <ProcessStatus.h>

#include <binder/IBinder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <binder/TextOutput.h>
#include <platform/Clock.h>
#include <platform/Console.h>

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;

namespace {

// These values are the program's interface to scripts and are repeated in the help text in main(),
// so both have to change together.
enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kTimedOut = 3 };

// The pause between two lookups, 50 ms. A wait can notice a registration, or its own deadline,
// about that much late.
constexpr uint64_t kWaitPollMicros = 50 * 1000;

// The String8 is a temporary; its text is copied into the returned string before it goes away.
std::string utf8(const String16& s) {
    return android::String8(s).c_str();
}

// Asks once and does not wait for the name to appear; null means it is not registered. waitFor()
// builds its waiting on top of this.
sp<IBinder> lookup(const std::string& name) {
    return android::defaultServiceManager()->checkService(String16(name.c_str()));
}

// The descriptor a service answers for itself; false (with the status) when it does not answer.
bool descriptorOf(const sp<IBinder>& service, String16* descriptor, status_t* status) {
    Parcel data, reply;
    *status = service->transact(IBinder::INTERFACE_TRANSACTION, data, &reply);
    // `descriptor` is left as it was on failure, so a caller that ignores the result sees its own
    // initial value.
    if (*status != android::NO_ERROR) return false;
    *descriptor = reply.readString16();
    return true;
}

int list() {
    const android::Vector<String16> names = android::defaultServiceManager()->listServices();
    printf("Found %zu services:\n", names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        String16 descriptor;
        status_t status;
        // A service can vanish between the listing and this lookup. It then keeps its line, with
        // empty brackets, as does one that doesn't answer for its descriptor.
        const sp<IBinder> service = android::defaultServiceManager()->checkService(names[i]);
        if (service != nullptr) descriptorOf(service, &descriptor, &status);
        printf("%zu\t%s: [%s]\n", i, utf8(names[i]).c_str(), utf8(descriptor).c_str());
    }
    return kOk;
}

int check(const std::string& name) {
    const bool found = lookup(name) != nullptr;
    printf("Service %s: %s\n", name.c_str(), found ? "found" : "not found");
    return found ? kOk : kFailed;
}

// Polls the service manager through the system's clock; a negative timeout waits for good.
int waitFor(const std::string& name, double timeoutSeconds) {
    const timeval start = platform::now();
    for (;;) {
        // The lookup comes before the clock test, so a timeout of 0 still makes one attempt.
        if (lookup(name) != nullptr) return kOk;
        const timeval now = platform::now();
        // The microsecond part may be negative and corrects the seconds: from 10.9 s to 11.2 s
        // gives 1 - 0.7 = 0.3.
        const double elapsed = double(now.tv_sec - start.tv_sec) + double(now.tv_usec - start.tv_usec) / 1e6;
        if (timeoutSeconds >= 0 && elapsed >= timeoutSeconds) {
            fprintf(stderr, "binderctl: %s not registered after %g s\n", name.c_str(), timeoutSeconds);
            return kTimedOut;
        }
        platform::sleepMicros(kWaitPollMicros);
    }
}

// Arguments are checked first, so a typing error ends with kUsage before the service is even
// looked up. Failures after that point, from an unknown name to a refused transaction, give
// kFailed.
int call(const std::string& name, const std::string& codeText, const std::vector<std::string>& values,
         bool oneway) {
    int64_t code = 0;
    // With 32 bits, negative codes pass too; the cast at the transact call turns -1 into
    // 0xffffffff.
    if (!binderctl::parseInteger(codeText, 32, &code)) {
        fprintf(stderr, "binderctl: '%s' is not a transaction code\n", codeText.c_str());
        return kUsage;
    }
    Parcel data, reply;
    // The values are checked before anything is sent; the token goes in front of them below.
    Parcel checked;
    const std::string bad = binderctl::writeCallValues(values, &checked);
    if (!bad.empty()) {
        fprintf(stderr, "binderctl: %s\n", bad.c_str());
        return kUsage;
    }
    const sp<IBinder> service = lookup(name);
    if (service == nullptr) {
        fprintf(stderr, "binderctl: service %s not found\n", name.c_str());
        return kFailed;
    }
    String16 descriptor;
    status_t status;
    // The token must carry the service's own descriptor, which is why each call costs a second
    // transaction ahead of the real one.
    if (!descriptorOf(service, &descriptor, &status)) {
        fprintf(stderr, "binderctl: %s does not tell its interface: %s\n", name.c_str(),
                binderctl::statusName(status).c_str());
        return kFailed;
    }
    data.writeInterfaceToken(descriptor);
    // Appends the whole range, binder objects included, so a `null` value stays an object and
    // isn't reduced to plain bytes.
    data.appendFrom(&checked, 0, checked.dataSize());
    status = service->transact(uint32_t(code), data, &reply, oneway ? IBinder::FLAG_ONEWAY : 0);
    if (status != android::NO_ERROR) {
        fprintf(stderr, "binderctl: call failed: %s\n", binderctl::statusName(status).c_str());
        return kFailed;
    }
    // A one-way call returns without a reply, so there is nothing to print.
    if (!oneway) android::aout << "Result: " << reply << android::endl;
    return kOk;
}

// A process's name from /proc, or "" when it cannot be read.
std::string processName(int32_t pid) {
    // If the process has gone, the stream fails to open, getline reads nothing and the name stays
    // empty. Its signature fits the callback of formatProcessStatus.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

int ps() {
    // The request goes to the context manager, binderd itself, as a raw transaction, so the
    // interface token has to be written by hand.
    const sp<IBinder> manager = android::ProcessState::self()->getContextObject(nullptr);
    Parcel data, reply;
    data.writeInterfaceToken(android::IServiceManager::descriptor);
    const status_t status = manager->transact(binderwire::kProcessStatusTransaction, data, &reply);
    if (status != android::NO_ERROR) {
        fprintf(stderr, "binderctl: binderd refuses the process status%s: %s\n",
                status == android::PERMISSION_DENIED ? " (only root and binderd's own user may see it)" : "",
                binderctl::statusName(status).c_str());
        return kFailed;
    }
    binderctl::ProcessStatus table;
    // The reply is decoded completely before anything is printed, so a broken one leaves standard
    // output empty.
    const std::string bad = binderctl::readProcessStatus(reply, &table);
    if (!bad.empty()) {
        fprintf(stderr, "binderctl: %s\n", bad.c_str());
        return kFailed;
    }
    fputs(binderctl::formatProcessStatus(table, processName).c_str(), stdout);
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    CLI::App app{"binderctl: lists, looks up, waits for and calls binder services, and shows binderd's view "
                 "of the processes and their calls.\n"
                 "Exit status: 0 success, 1 not found / refused / failed call, 2 usage error or no binderd, "
                 "3 time-out.",
                 "binderctl"};
    // Exactly one subcommand has to be given, which lets check, wait and call share the variable
    // `name`.
    app.require_subcommand(1);
    std::string socket;
    app.add_option("--socket", socket, "binderd's socket (default: $BINDER_SOCKET, else /run/binder/socket)");

    CLI::App* listCmd = app.add_subcommand("list", "every registered service with its interface descriptor");

    std::string name;
    CLI::App* checkCmd = app.add_subcommand("check", "whether NAME is registered (exit 0) or not (exit 1)");
    checkCmd->add_option("NAME", name, "service name")->required();

    // Negative stands for no limit in waitFor(). The range check applies only to a value typed by
    // the user, so this default passes while `--timeout -1` is refused.
    double timeout = -1;
    CLI::App* waitCmd = app.add_subcommand("wait", "wait until NAME is registered (exit 0)");
    waitCmd->add_option("NAME", name, "service name")->required();
    waitCmd->add_option("--timeout", timeout, "give up after S seconds (exit 3); default: wait for good")
        ->check(CLI::NonNegativeNumber);

    std::string code;
    std::vector<std::string> values;
    bool oneway = false;
    CLI::App* callCmd = app.add_subcommand(
        "call",
        "call NAME with transaction CODE: writes the service's own interface token, then the values, and "
        "prints the reply parcel as words with their ASCII view, then the objects it carries. Exit 0 when the transaction succeeded.");
    callCmd->add_option("NAME", name, "service name")->required();
    callCmd->add_option("CODE", code, "transaction code, decimal or 0x hex")->required();
    callCmd->add_option("VALUES", values,
                        "values in order: i32 N | i64 N | f N | d N | s16 STR | s8 STR | null "
                        "(a string that starts with '-' goes after --)");
    callCmd->add_flag("--oneway", oneway, "send one-way: do not wait, print nothing");

    CLI::App* psCmd = app.add_subcommand(
        "ps",
        "binderd's view: processes (threads busy and idle, objects owned, handles held), calls in flight with "
        "who waits on whom and for how long, one-way calls queued per object, death notices pending. "
        "Root and binderd's own user only.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error text. Help comes back as 0 and stays a success;
        // CLI11's own error numbers are all folded into kUsage.
        const int rc = app.exit(e);
        return rc == 0 ? kOk : kUsage;
    }
    // Has to precede the first ProcessState::self(), which creates the process's connection to
    // binderd. The option overrides a value already in the environment.
    if (!socket.empty()) setenv("BINDER_SOCKET", socket.c_str(), 1);
    // Tested once here, so none of the commands below has to deal with a missing binderd.
    if (!android::ProcessState::self()->isConnected()) {
        fprintf(stderr, "binderctl: cannot reach binderd (--socket or BINDER_SOCKET names its socket)\n");
        return kUsage;
    }
    if (listCmd->parsed()) return list();
    if (checkCmd->parsed()) return check(name);
    if (waitCmd->parsed()) return waitFor(name, timeout);
    if (callCmd->parsed()) return call(name, code, values, oneway);
    if (psCmd->parsed()) return ps();
    return kUsage;
}
