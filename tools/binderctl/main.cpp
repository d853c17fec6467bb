// binderctl: the binder inspector. Lists, looks up, waits for and calls the services
// registered with binderd, and shows binderd's own view of the processes and their calls.
//
// On the kernel's binder driver, ps reads the driver's own state from debugfs.
//
// Exit status: 0 success; 1 not found, refused or a failed call; 2 a usage error, or no
// binderd or binder device; 3 time-out (wait, or no answer within --timeout).
#include "CallValues.h"
#include "CodeNames.h"
#include "KernelState.h"
#include "ProcessTable.h"
#include "StatusName.h"

#include <ProcessStatus.h>

#include <binder/BpBinder.h>
#include <binder/IBinder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <binder/TextOutput.h>
#include <platform/Clock.h>
#include <platform/Console.h>

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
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

constexpr uint64_t kWaitPollMicros = 50 * 1000;
constexpr double kDefaultQuerySeconds = 5;

// The line the time-out prints: two buffers, so that the one the handler may read is never
// being written; awaiting() fills the other and then points the handler at it.
char gTimeoutLines[2][256];
const char* volatile gTimeoutLine = gTimeoutLines[0];
double gTimeoutSeconds = 0;

void onTimeout(int) {
    const char* line = gTimeoutLine;
    const ssize_t written = write(STDERR_FILENO, line, strlen(line));
    (void)written;
    _exit(kTimedOut);
}

// Says what the time-out waits for ("tvsim.control (its interface)").
void awaiting(const std::string& what) {
    char* next = gTimeoutLine == gTimeoutLines[0] ? gTimeoutLines[1] : gTimeoutLines[0];
    snprintf(next, sizeof gTimeoutLines[0], "binderctl: no answer from %s within %g s\n", what.c_str(),
             gTimeoutSeconds);
    gTimeoutLine = next;
}

// Ends the program with exit status 3 when the query has not been answered within `seconds`.
// A call that a hung service holds is failed by binderd once this process has gone, and the
// service's thread is free again as soon as it has run it.
void armTimeout(double seconds, const std::string& what) {
    gTimeoutSeconds = seconds;
    awaiting(what);
    struct sigaction sa {};
    sa.sa_handler = onTimeout;
    sigaction(SIGALRM, &sa, nullptr);
    itimerval timer{};
    timer.it_value.tv_sec = time_t(seconds);
    timer.it_value.tv_usec = suseconds_t((seconds - double(timer.it_value.tv_sec)) * 1e6);
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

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
        const sp<IBinder> service = android::defaultServiceManager()->checkService(names[i]);
        awaiting(utf8(names[i]) + " (asked for its interface)");
        if (service != nullptr) descriptorOf(service, &descriptor, &status);
        awaiting("binderd");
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

int call(const std::string& name, const std::string& codeText, const std::vector<std::string>& values,
         bool oneway) {
    int64_t code = 0;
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
    awaiting(name + " (asked for its interface)");
    if (!descriptorOf(service, &descriptor, &status)) {
        fprintf(stderr, "binderctl: %s does not tell its interface: %s\n", name.c_str(),
                binderctl::statusName(status).c_str());
        return kFailed;
    }
    data.writeInterfaceToken(descriptor);
    data.appendFrom(&checked, 0, checked.dataSize());
    const std::string method = binderctl::callName(utf8(descriptor), uint32_t(code));
    awaiting(name + " to " + method);
    status = service->transact(uint32_t(code), data, &reply, oneway ? IBinder::FLAG_ONEWAY : 0);
    if (status != android::NO_ERROR) {
        fprintf(stderr, "binderctl: call %s failed: %s\n", method.c_str(), binderctl::statusName(status).c_str());
        return kFailed;
    }
    if (!oneway) android::aout << "Result: " << reply << android::endl;
    return kOk;
}

// A process's name from /proc, "" when it cannot be read, followed by "(stopped)" for a
// process stopped by a signal or a tracer, which answers no call until it is resumed.
std::string processName(int32_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream comm(dir + "/comm");
    std::string name;
    std::getline(comm, name);
    // A program run by a user-mode emulator (qemu-arm on a machine of another
    // architecture) is named by the program: its first argument after the emulator's
    // options, each of which (but a few flags) takes a value.
    if (name.rfind("qemu-", 0) == 0) {
        std::ifstream cmdline(dir + "/cmdline");
        std::string arg;
        std::getline(cmdline, arg, '\0');
        while (std::getline(cmdline, arg, '\0') && !arg.empty() && arg[0] == '-')
            if (arg != "-strace" && arg != "-singlestep" && arg != "-one-insn-per-tb") std::getline(cmdline, arg, '\0');
        if (!arg.empty() && arg[0] != '-') name = arg.substr(arg.rfind('/') + 1).substr(0, 15);
    }
    std::ifstream statFile(dir + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    // The state is the field after the name, which ends at the last ')'.
    const size_t end = stat.rfind(')');
    const char state = end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
    if (state == 'T' || state == 't') name += " (stopped)";
    return name;
}

// The binder device the library opens, "" when it talks to binderd: its rule is
// BINDER_DEVICE, else binderd at BINDER_SOCKET, else /dev/binder when it exists.
std::string kernelDevice() {
    const char* device = getenv("BINDER_DEVICE");
    if (device != nullptr && *device != '\0') return device;
    const char* socket = getenv("BINDER_SOCKET");
    if (socket != nullptr && *socket != '\0') return "";
    return access("/dev/binder", F_OK) == 0 ? "/dev/binder" : "";
}

// The effective uid of a process, -1 when /proc does not tell.
int32_t processUid(int32_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        long real = -1, effective = -1;
        if (sscanf(line.c_str(), "Uid: %ld %ld", &real, &effective) == 2) return int32_t(effective);
    }
    return -1;
}

// `ps` on the kernel's driver: its state in debugfs, kept to the device in use, with the
// services named through this process's own handles of them.
int kernelPs() {
    const android::sp<android::IServiceManager> sm = android::defaultServiceManager();
    const android::Vector<String16> names = sm->listServices();
    std::vector<sp<IBinder>> held;  // keeps each handle (and so its reference) while the state is read
    std::map<int32_t, std::string> handleNames;
    for (size_t i = 0; i < names.size(); ++i) {
        const sp<IBinder> service = sm->checkService(names[i]);
        if (service == nullptr || service->remoteBinder() == nullptr) continue;
        held.push_back(service);
        // The newest registration comes first and names a node registered twice.
        handleNames.emplace(service->remoteBinder()->handle(), utf8(names[i]));
    }
    std::ifstream in(binderctl::kKernelStatePath);
    if (!in) {
        fprintf(stderr, "binderctl: ps on the kernel's binder driver reads %s, which needs debugfs mounted at "
                        "/sys/kernel/debug and root (%s)\n",
                binderctl::kKernelStatePath, strerror(errno));
        return kFailed;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The driver names each device's context by the device's own name.
    const std::string device = kernelDevice();
    char resolved[PATH_MAX];
    const std::string path = realpath(device.c_str(), resolved) != nullptr ? resolved : device;
    const std::string context = path.substr(path.rfind('/') + 1);
    binderctl::ProcessStatus table;
    const std::string bad = binderctl::readKernelState(text.str(), context, getpid(), handleNames, &table);
    if (!bad.empty()) {
        fprintf(stderr, "binderctl: %s\n", bad.c_str());
        return kFailed;
    }
    for (auto& p : table.processes) p.uid = processUid(p.pid);
    fputs(binderctl::formatProcessStatus(table, processName).c_str(), stdout);
    return kOk;
}

int ps() {
    if (android::ProcessState::self()->usesKernel()) return kernelPs();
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
                 "Exit status: 0 success, 1 not found / refused / failed call, 2 usage error or no binderd or binder device, "
                 "3 time-out.",
                 "binderctl"};
    app.require_subcommand(1);
    std::string socket;
    app.add_option("--socket", socket, "binderd's socket (default: $BINDER_SOCKET, else /run/binder/socket)");

    // list, check and call give up when binderd or a service does not answer in time.
    double queryTimeout = kDefaultQuerySeconds;
    auto addQueryTimeout = [&](CLI::App* cmd) {
        cmd->add_option("--timeout", queryTimeout, "give up after S seconds without an answer (exit 3); default 5")
            ->check(CLI::PositiveNumber);
    };
    CLI::App* listCmd = app.add_subcommand("list", "every registered service with its interface descriptor");
    addQueryTimeout(listCmd);

    std::string name;
    CLI::App* checkCmd = app.add_subcommand("check", "whether NAME is registered (exit 0) or not (exit 1)");
    checkCmd->add_option("NAME", name, "service name")->required();
    addQueryTimeout(checkCmd);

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
    addQueryTimeout(callCmd);

    CLI::App* psCmd = app.add_subcommand(
        "ps",
        "binderd's view: processes (threads busy and idle, objects owned, handles held), calls in flight with "
        "who waits on whom and for how long, one-way calls queued per object, death notices pending. "
        "Root and binderd's own user only. On the kernel's binder driver: the same tables from the driver's "
        "state in debugfs (root).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int rc = app.exit(e);
        return rc == 0 ? kOk : kUsage;
    }
    if (!socket.empty()) setenv("BINDER_SOCKET", socket.c_str(), 1);
    if (!android::ProcessState::self()->isConnected()) {
        const std::string device = kernelDevice();
        if (!device.empty()) {
            // Says why the device cannot be opened; one that opens was refused by the library
            // (another protocol version, no receive area), which has logged why.
            const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
            const std::string why = fd < 0 ? strerror(errno) : "the library refuses it";
            if (fd >= 0) close(fd);
            const char* named = getenv("BINDER_DEVICE") != nullptr && *getenv("BINDER_DEVICE") != '\0'
                                    ? "BINDER_DEVICE names it"
                                    : "the default; BINDER_DEVICE or BINDER_SOCKET name another";
            fprintf(stderr, "binderctl: cannot use the binder device %s: %s (%s)\n", device.c_str(), why.c_str(),
                    named);
        } else {
            fprintf(stderr, "binderctl: cannot reach binderd (--socket or BINDER_SOCKET names its socket)\n");
        }
        return kUsage;
    }
    if (listCmd->parsed()) {
        armTimeout(queryTimeout, "binderd");
        return list();
    }
    if (checkCmd->parsed()) {
        armTimeout(queryTimeout, "binderd");
        return check(name);
    }
    if (waitCmd->parsed()) return waitFor(name, timeout);
    if (callCmd->parsed()) {
        armTimeout(queryTimeout, "binderd");
        return call(name, code, values, oneway);
    }
    if (psCmd->parsed()) return ps();
    return kUsage;
}
