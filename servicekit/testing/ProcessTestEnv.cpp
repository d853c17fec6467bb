/*
 * Starts and stops the processes a process-level test needs. BinderdInstance makes a temporary
 * directory, exports BINDER_SOCKET, launches the daemon through builtProgram and ChildProcess,
 * then polls with eventually until the socket path exists. A ChildProcess owns one pid; -1 marks
 * it as empty, moved from or already reaped. Children inherit the environment at fork, so those
 * started after the instance see its socket.
 */
#include "ProcessTestEnv.h"

#include "ProcessTestConfig.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace servicekit::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Empties this process's stdio buffers so that earlier output appears before whatever the
    // child prints.
    fflush(nullptr);
    mPid = fork();
    if (mPid < 0) throw std::runtime_error("fork failed");
    if (mPid == 0) {
        execvp(args[0], args.data());  // the emulator of a cross build is found on PATH
        perror(args[0]);
        // Ends the failed child without running the atexit handlers and static destructors it
        // copied from the parent, whose wait() then returns 127.
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (mPid > 0) {
        kill(SIGKILL);
        wait();
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : mPid(other.mPid) {
    other.mPid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The process held so far must be reaped before its pid is overwritten, or nothing could
        // wait for it later.
        if (mPid > 0) {
            kill(SIGKILL);
            wait();
        }
        mPid = other.mPid;
        other.mPid = -1;
    }
    return *this;
}

bool ChildProcess::running() const {
    if (mPid <= 0) return false;
    // With WNOHANG, waitid also returns 0 while the child runs; si_pid staying zero tells that
    // case apart.
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so wait() still sees its status.
    return waitid(P_PID, id_t(mPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void ChildProcess::kill(int signal) {
    if (mPid > 0) ::kill(mPid, signal);
}

int ChildProcess::wait() {
    if (mPid <= 0) return -1;
    int status = 0;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    // The system may reuse a reaped pid, so it is dropped and a later kill() does nothing.
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

BinderdInstance::BinderdInstance() {
    char dir[] = "/tmp/binderd-test-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
    mDir = dir;
    mSocket = mDir + "/socket";
    setenv("BINDER_SOCKET", mSocket.c_str(), 1);
    std::vector<std::string> argv = builtProgram("binderd");
    argv.insert(argv.end(), {"--socket", mSocket});
    mDaemon = ChildProcess(argv);
    struct stat st;
    if (!eventually([&] { return stat(mSocket.c_str(), &st) == 0; }, 10.0))
        throw std::runtime_error("binderd did not create its socket");
}

BinderdInstance::~BinderdInstance() {
    mDaemon.kill(SIGTERM);
    // The daemon must be gone before the cleanup, as rmdir removes only an empty directory.
    mDaemon.wait();
    unlink(mSocket.c_str());
    rmdir(mDir.c_str());
}

std::vector<std::string> builtProgram(const char* name) {
    std::vector<std::string> argv;
    const std::string emulator = AUTOTEST_EMULATOR;  // ';'-separated, empty on the host
    for (size_t start = 0; start < emulator.size();) {
        size_t end = emulator.find(';', start);
        if (end == std::string::npos) end = emulator.size();
        // Empty pieces are skipped: "a;;b" gives a and b.
        if (end > start) argv.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    argv.push_back(std::string(AUTOTEST_PROGRAM_DIR) + "/" + name);
    return argv;
}

bool eventually(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so it runs at least once even with zero seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace servicekit::testing
