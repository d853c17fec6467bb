// The kernel driver's UAPI header first: it defines B_PACK_CHARS unconditionally.
#include <linux/android/binder.h>

#include <testsupport/Process.h>

#include "ProcessTestConfig.h"

#include <platform/Clock.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

// Builds a null-terminated argument array that borrows the strings of `argv`, then forks and
// execs. The parent keeps only the pid: mReady and mGo stay -1, so waitReady() and go() belong to
// children made by fork().
ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    fflush(nullptr);
    mPid = ::fork();
    if (mPid < 0) throw std::runtime_error("fork failed");
    if (mPid == 0) {
        // The death signal is tied to the forking thread, not the whole process, and stays set
        // across the exec below.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Returns only on failure; the child then ends with 127, which wait() reports as its exit
        // status. _exit skips the exit handlers copied from the parent.
        execvp(args[0], args.data());
        perror(args[0]);
        _exit(127);
    }
}

// Uses one pipe per direction: the child writes on `ready` and reads from `go`, and the parent
// keeps the opposite ends in the returned object.
ChildProcess ChildProcess::fork(const std::function<int(int, int)>& body) {
    int ready[2], go[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    if (pipe(go) != 0) {
        close(ready[0]);
        close(ready[1]);
        throw std::runtime_error("pipe failed");
    }
    // Text still buffered here would be copied into the child and printed a second time if `body`
    // flushes stdio.
    fflush(nullptr);
    ChildProcess c;
    c.mPid = ::fork();
    if (c.mPid < 0) throw std::runtime_error("fork failed");
    if (c.mPid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        close(go[1]);
        // Only the low 8 bits of the result reach the parent, so a body returning 256 is seen as
        // 0.
        _exit(body(ready[1], go[0]));
    }
    // While the parent held this write end, waitReady() could not see end of file and would block
    // after a child that ended without a byte.
    close(ready[1]);
    close(go[0]);
    c.mReady = ready[0];
    c.mGo = go[1];
    return c;
}

ChildProcess::~ChildProcess() {
    release();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : mPid(other.mPid), mReady(other.mReady), mGo(other.mGo) {
    // Leaves the source empty, so its destructor neither kills the child nor closes the pipes that
    // now belong here.
    other.mPid = other.mReady = other.mGo = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        release();
        mPid = other.mPid;
        mReady = other.mReady;
        mGo = other.mGo;
        other.mPid = other.mReady = other.mGo = -1;
    }
    return *this;
}

// Kills before waiting, so that wait() cannot hang on a child that is blocked or stopped. wait()
// resets mPid and the descriptors are reset here, so a second call does nothing.
void ChildProcess::release() {
    if (mPid > 0) {
        kill(SIGKILL);
        wait();
    }
    if (mReady >= 0) close(mReady);
    if (mGo >= 0) close(mGo);
    mReady = mGo = -1;
}

bool ChildProcess::running() const {
    if (mPid <= 0) return false;
    // Zeroed because, with WNOHANG, waitid also returns 0 when the child has not ended; si_pid
    // still being 0 tells the two cases apart.
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so wait() still sees its status.
    return waitid(P_PID, id_t(mPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool ChildProcess::waitReady() {
    char byte;
    ssize_t n;
    do {
        n = read(mReady, &byte, 1);
    } while (n < 0 && errno == EINTR);
    // A read of 0 is end of file: the write end closed without a byte being sent.
    return n == 1;
}

void ChildProcess::go() {
    const char byte = 'g';
    if (write(mGo, &byte, 1) != 1) perror("go");
}

void ChildProcess::kill(int signal) {
    // The guard matters: after wait() mPid is -1, and ::kill(-1, ...) would signal every process
    // this one may signal.
    if (mPid > 0) ::kill(mPid, signal);
}

int ChildProcess::wait() {
    if (mPid <= 0) return -1;
    int status = 0;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the pid can be reused by the system, so it is forgotten here. An exit with 3
    // gives 3; death by SIGKILL (9) gives 137.
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

// The kernel devices tests may take, one each: $AUTOTEST_BINDER_DEVICES, a comma list.
std::vector<std::string> kernelDevices() {
    std::vector<std::string> out;
    const char* env = getenv("AUTOTEST_BINDER_DEVICES");
    std::string list = env != nullptr ? env : "";
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        // Empty pieces are dropped: "a,,b" gives "a" and "b", and an unset variable gives an empty
        // list.
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Whether `device` has a context manager: a ping of handle 0 is answered (without one
// the driver gives BR_DEAD_REPLY at once).
bool contextManagerAnswers(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t area = 16 * 4096;
    // The driver delivers replies into this mapping and refuses a writable one, hence PROT_READ.
    void* map = mmap(nullptr, area, PROT_READ, MAP_PRIVATE, fd, 0);
    bool answered = false;
    if (map != MAP_FAILED) {
        // Packed because the driver expects the transaction data directly after the 4-byte
        // command, without padding.
        struct {
            uint32_t cmd;
            binder_transaction_data tr;
        } __attribute__((packed)) out{};
        out.cmd = BC_TRANSACTION;
        out.tr.target.handle = 0;
        out.tr.code = B_PACK_CHARS('_', 'P', 'N', 'G');
        uint32_t in[64];
        binder_write_read bwr{};
        bwr.write_size = sizeof out;
        bwr.write_buffer = binder_uintptr_t(uintptr_t(&out));
        // The reply may come after other return commands, such as the one confirming the send, so
        // several reads may be needed; 16 bounds them.
        for (int reads = 0; reads < 16 && !answered; ++reads) {
            bwr.read_size = sizeof in;
            bwr.read_consumed = 0;
            bwr.read_buffer = binder_uintptr_t(uintptr_t(in));
            if (ioctl(fd, BINDER_WRITE_READ, &bwr) != 0) break;
            // The ping is sent by the first ioctl only; later rounds just read.
            bwr.write_size = 0;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(in);
            const uint8_t* end = p + bwr.read_consumed;
            bool dead = false;
            while (p + 4 <= end) {
                uint32_t cmd;
                memcpy(&cmd, p, 4);
                // Each command encodes its payload size in its own bits, so unknown ones can be
                // skipped: a command without payload advances 4 bytes.
                p += 4 + _IOC_SIZE(cmd);
                if (cmd == BR_DEAD_REPLY) dead = true;
                if (cmd == BR_REPLY || cmd == BR_FAILED_REPLY) answered = true;
            }
            if (dead) break;
        }
    }
    if (map != MAP_FAILED) munmap(map, area);
    // Closing also makes the driver drop this client's state, including a reply buffer that was
    // not handed back.
    close(fd);
    return answered;
}

}  // namespace

bool BinderdInstance::onKernel() {
    return !kernelDevices().empty();
}

BinderdInstance::BinderdInstance() {
    char dir[] = "/tmp/binderd-test-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    mDir = dir;
    // mkdtemp creates the directory with mode 0700, which would shut out children running as
    // another user.
    chmod(mDir.c_str(), 0755);
    const std::vector<std::string> devices = kernelDevices();
    if (!devices.empty()) {
        startOnKernel(devices);
        return;
    }
    mSocket = mDir + "/socket";
    setenv("BINDER_SOCKET", mSocket.c_str(), 1);
    std::vector<std::string> argv = builtProgram("binderd");
    argv.insert(argv.end(), {"--socket", mSocket});
    mDaemon = ChildProcess(argv);
    // When this throws, the destructor of this object does not run, but that of mDaemon does, and
    // it kills the daemon.
    if (!waitForSocket(mSocket)) throw std::runtime_error("binderd did not create its socket");
}

void BinderdInstance::startOnKernel(const std::vector<std::string>& devices) {
    // A device of its own, held with a lock while the test runs, so that tests run side
    // by side; each device has one context manager.
    while (mLock < 0) {
        for (const std::string& device : devices) {
            // "/dev/binder3" gives "/tmp/autotest-binder-binder3.lock"; a name without a slash is
            // used whole, since npos + 1 is 0.
            const std::string lock = "/tmp/autotest-binder-" + device.substr(device.rfind('/') + 1) + ".lock";
            // O_CLOEXEC keeps the exec'd binderd from inheriting the descriptor; otherwise it
            // would hold the lock too.
            const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                mLock = fd;
                mDevice = device;
                break;
            }
            close(fd);
        }
        // Every device is taken: tries the whole list again after 20 ms, with no limit on the
        // rounds.
        if (mLock < 0) platform::sleepMicros(20000);
    }
    unsetenv("BINDER_SOCKET");
    setenv("BINDER_DEVICE", mDevice.c_str(), 1);
    startContextManager();
}

void BinderdInstance::startContextManager() {
    std::vector<std::string> argv = builtProgram("binderd");
    argv.insert(argv.end(), {"--kernel", mDevice});
    mDaemon = ChildProcess(argv);
    // A started process is not yet a context manager, so the device is pinged until one answers.
    if (!eventually([&] { return contextManagerAnswers(mDevice); }, 20.0))
        throw std::runtime_error("binderd --kernel did not become the context manager");
}

void BinderdInstance::restartOnKernel() {
    if (mDevice.empty()) throw std::runtime_error("restartOnKernel() needs the kernel's driver");
    // Reaps the old daemon first, because the device accepts one context manager at a time. The
    // device lock stays held throughout.
    stop();
    startContextManager();
}

// The order counts: the daemon is gone before the lock is released, so the next holder finds the
// device free, and the socket is unlinked before rmdir, which needs an empty directory.
BinderdInstance::~BinderdInstance() {
    stop();
    if (mLock >= 0) close(mLock);
    if (!mSocket.empty()) unlink(mSocket.c_str());
    rmdir(mDir.c_str());
}

int BinderdInstance::stop() {
    if (mDaemon.pid() <= 0) return -1;
    mDaemon.kill(SIGTERM);
    return mDaemon.wait();
}

bool BinderdInstance::waitForSocket(const std::string& path) {
    struct stat st;
    return eventually([&] { return stat(path.c_str(), &st) == 0; }, 20.0);
}

std::vector<std::string> builtProgram(const char* name) {
    std::vector<std::string> argv;
    // ';'-separated, empty on the host; not used on a machine of the build's own
    // architecture (AUTOTEST_NATIVE set: a guest on the kernel's driver, say).
    const char* native = getenv("AUTOTEST_NATIVE");
    // An AUTOTEST_NATIVE that is set but empty counts as unset. An emulator text "emu;-L;/root"
    // becomes three arguments in front of the program.
    const std::string emulator = native != nullptr && *native != '\0' ? "" : AUTOTEST_EMULATOR;
    for (size_t start = 0; start < emulator.size();) {
        size_t end = emulator.find(';', start);
        if (end == std::string::npos) end = emulator.size();
        if (end > start) argv.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    argv.push_back(programPath(name));
    return argv;
}

std::string programPath(const char* name) { return std::string(AUTOTEST_PROGRAM_DIR) + "/" + name; }

std::vector<std::string> sandboxed(const std::string& cmdlineText, const std::string& customerDir,
                                   const std::vector<std::string>& argv, const SandboxOptions& options) {
    std::vector<std::string> line = {AUTOTEST_SANDBOX};
    if (!options.cmdlineNewline) line.push_back("--no-newline");
    if (!options.customerWritable) line.push_back("--read-only-customer");
    // The "--" ends the runner's own arguments, so options inside `argv` go to the command.
    // `cmdlineText` stays one argument even with spaces, as no shell splits it.
    line.insert(line.end(), {cmdlineText, customerDir, "--"});
    line.insert(line.end(), argv.begin(), argv.end());
    return line;
}

std::string sandboxUnavailable() {
    // popen reads only standard output, so standard error is joined to it to catch the reason; the
    // quotes keep a path with spaces whole.
    const std::string command = std::string("'") + AUTOTEST_SANDBOX + "' --check 2>&1";
    FILE* check = popen(command.c_str(), "r");
    if (check == nullptr) return "cannot run the sandbox runner";
    std::string reason;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, check) != nullptr) reason += buffer;
    int status = pclose(check);
    if (status == 0) return "";
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return reason.empty() ? "the sandbox runner failed" : reason;
}

bool eventually(const std::function<bool()>& condition, double seconds) {
    platform::RealClock real;
    const auto micros = [](const timeval& tv) { return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec; };
    const int64_t deadline = micros(real.now()) + int64_t(seconds * 1e6);
    for (;;) {
        // Tested before the deadline, so the condition runs at least once even with `seconds` at
        // 0.
        if (condition()) return true;
        if (micros(real.now()) > deadline) return false;
        real.sleepMicros(1000);
    }
}

int openFileCount(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return -1;
    int count = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char target[512];
        const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
        // Files read as "/path" and memfds as "/memfd:name", while sockets read as "socket:[n]".
        // For the calling process the count includes the descriptor opendir holds.
        if (n > 0 && target[0] == '/') count++;
    }
    closedir(d);
    return count;
}

std::string threadName() {
    char name[32] = {};
    prctl(PR_GET_NAME, name);
    return name;
}

Stopped::Stopped(pid_t pid) : mPid(pid) {
    siginfo_t info{};
    // If the signal cannot be sent, nothing is waited for and `stopped` is false. waitid works
    // only on children of this process.
    stopped = ::kill(pid, SIGSTOP) == 0 && waitid(P_PID, id_t(pid), &info, WSTOPPED) == 0;
}

void Stopped::resume() {
    if (stopped) ::kill(mPid, SIGCONT);
    // Makes a second call harmless, so the destructor sends nothing after an explicit resume().
    stopped = false;
}

}  // namespace testsupport
