/*
 * Runs a private binderd and the child processes of a test, and ties their lives to it. Child owns
 * a process id and, when forked with a body, two pipe ends: one on which the child reports that it
 * is ready, one on which the test lets it continue. Daemon builds on Child: it exports
 * BINDER_SOCKET, execs binderd and polls until the socket path exists, so it has to be constructed
 * before any child that should inherit the variable.
 */
#include "IpcTestSupport.h"

#include "IpcTestConfig.h"

#include <platform/Clock.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ipctest {

std::vector<std::string> binderdCommand() {
    std::vector<std::string> argv;
    const std::string emulator = IPCTEST_EMULATOR;  // ';'-separated, empty on the host
    for (size_t start = 0; start < emulator.size();) {
        size_t end = emulator.find(';', start);
        if (end == std::string::npos) end = emulator.size();
        // Empty pieces are dropped: "a;;b" gives "a" and "b", and an empty string leaves binderd
        // as the whole command.
        if (end > start) argv.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    argv.push_back(IPCTEST_BINDERD);
    return argv;
}

Child::Child(Child&& other) noexcept : mPid(other.mPid), mReady(other.mReady), mGo(other.mGo) {
    other.mPid = -1;
    other.mReady = other.mGo = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    // Assigning to itself must not reach the destructor call, which kills and reaps the process
    // held so far.
    if (this != &other) {
        this->~Child();
        mPid = other.mPid;
        mReady = other.mReady;
        mGo = other.mGo;
        other.mPid = -1;
        other.mReady = other.mGo = -1;
    }
    return *this;
}

Child::~Child() {
    if (mPid > 0) {
        kill(SIGKILL);
        wait();
    }
    if (mReady >= 0) close(mReady);
    if (mGo >= 0) close(mGo);
    mReady = mGo = -1;
}

Child Child::fork(const std::function<int(int, int)>& body) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) throw std::runtime_error("pipe failed");
    // Output still buffered here would be copied into the child and could be printed twice.
    fflush(nullptr);
    Child c;
    c.mPid = ::fork();
    if (c.mPid < 0) throw std::runtime_error("fork failed");
    if (c.mPid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        close(ready[0]);
        close(go[1]);
        _exit(body(ready[1], go[0]));
    }
    // With the parent's copy of the write end closed, a child that dies early gives waitReady()
    // end of file instead of a read that never returns.
    close(ready[1]);
    close(go[0]);
    c.mReady = ready[0];
    c.mGo = go[1];
    return c;
}

Child Child::exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    fflush(nullptr);
    Child c;
    c.mPid = ::fork();
    if (c.mPid < 0) throw std::runtime_error("fork failed");
    if (c.mPid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execvp(args[0], args.data());
        perror(args[0]);
        _exit(127);
    }
    return c;
}

bool Child::waitReady() {
    char byte;
    ssize_t n;
    do {
        n = read(mReady, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

void Child::go() {
    const char byte = 'g';
    if (write(mGo, &byte, 1) != 1) perror("go");
}

void Child::kill(int signal) {
    if (mPid > 0) ::kill(mPid, signal);
}

int Child::wait() {
    if (mPid <= 0) return -1;
    int status = 0;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the pid may be reused by the system; forgetting it keeps kill() and the
    // destructor away from a stranger.
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Daemon::Daemon() {
    char dir[] = "/tmp/binderd-ipc-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    mDir = dir;
    chmod(mDir.c_str(), 0755);  // reachable by tests that switch to another user
    mSocket = mDir + "/socket";
    setenv("BINDER_SOCKET", mSocket.c_str(), 1);
    std::vector<std::string> argv = binderdCommand();
    argv.insert(argv.end(), {"--socket", mSocket});
    mProcess = Child::exec(argv);
    // On a throw ~Daemon() does not run, but the already built mProcess is destroyed, which kills
    // binderd.
    if (!waitForSocket(mSocket)) throw std::runtime_error("binderd did not create its socket");
}

Daemon::~Daemon() {
    stop();
    unlink(mSocket.c_str());
    rmdir(mDir.c_str());
}

int Daemon::stop() {
    // Makes a second stop harmless, so a test may call it before the destructor does.
    if (mProcess.pid() <= 0) return -1;
    mProcess.kill(SIGTERM);
    return mProcess.wait();
}

bool Daemon::waitForSocket(const std::string& path) {
    struct stat st;
    return eventually([&] { return stat(path.c_str(), &st) == 0; }, 20000);
}

bool eventually(const std::function<bool()>& condition, int millis) {
    for (int i = 0; i < millis; ++i) {
        if (condition()) return true;
        platform::sleepMicros(1000);
    }
    // One last look after the final sleep, which also gives a `millis` of 0 its single check.
    return condition();
}

std::string threadName() {
    char name[32] = {};
    prctl(PR_GET_NAME, name);
    return name;
}

}  // namespace ipctest
