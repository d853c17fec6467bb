// Support for process-level tests: child processes (programs, or forked bodies that
// signal over a pair of pipes), a private binderd on its own socket, the command line
// of a program built in this tree, and polling for a condition.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A child process; killed (SIGKILL) and reaped when the object goes, unless waited
// for. It gets SIGKILL too when the thread that started it ends, so no child
// outlives its test.
class ChildProcess {
public:
    ChildProcess() = default;
    // Forks and execs `argv` (found on PATH when it has no slash, as the emulator of
    // a cross build is).
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    // Forks; the child runs `body(readyFd, goFd)` and exits with its result. It may
    // say it is ready by writing one byte on readyFd, and wait for go() by reading
    // one from goFd. The child may switch to another user: it is a plain fork.
    static ChildProcess fork(const std::function<int(int readyFd, int goFd)>& body);

    pid_t pid() const { return mPid; }
    // Whether the child has not ended yet; leaves an ended child to wait().
    bool running() const;
    // Waits for a forked child to write one byte on its ready pipe; false if it ended first.
    bool waitReady();
    // Lets a forked child that waits on its go pipe continue.
    void go();
    void kill(int signal = SIGKILL);
    // Waits for the end and returns the exit status (or 128 + signal); -1 without a child.
    int wait();

private:
    void release();

    pid_t mPid = -1;
    int mReady = -1;
    int mGo = -1;
};

// Stops a child process (SIGSTOP) for a scope, so that a failed assertion still resumes
// it. The stop is waited for: a process's threads stop only when one of them has taken
// the signal.
class Stopped {
public:
    explicit Stopped(pid_t pid);
    ~Stopped() { resume(); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    void resume();
    bool stopped;

private:
    pid_t mPid;
};

// Starts binderd on a fresh socket in a temporary directory and points
// BINDER_SOCKET of this process (and of every child started later) at it. Must be
// created before this process makes its first binder call. The directory can be
// entered by other users, for tests whose children switch to one.
//
// On the kernel's driver ($AUTOTEST_BINDER_DEVICES lists the binder devices tests may
// use), it takes a device no other test holds, starts `binderd --kernel` there as its
// context manager and points BINDER_DEVICE at it instead.
class BinderdInstance {
public:
    BinderdInstance();
    // Whether tests run on the kernel's driver: cases about binderd's own wire skip then.
    static bool onKernel();
    ~BinderdInstance();
    BinderdInstance(const BinderdInstance&) = delete;
    BinderdInstance& operator=(const BinderdInstance&) = delete;

    const std::string& socketPath() const { return mSocket; }
    const std::string& dir() const { return mDir; }
    pid_t pid() const { return mDaemon.pid(); }
    // Sends SIGTERM and returns binderd's exit status; -1 when it was stopped already.
    int stop();
    // On the kernel's driver: a new binderd --kernel on the same device, once the old one
    // (if still running) has stopped.
    void restartOnKernel();

    // Waits (up to 20 s) for a socket file at `path`.
    static bool waitForSocket(const std::string& path);

private:
    void startOnKernel(const std::vector<std::string>& devices);
    void startContextManager();

    std::string mDir;
    std::string mSocket;
    std::string mDevice;  // on the kernel's driver
    int mLock = -1;       // holds mDevice
    ChildProcess mDaemon;
};

// The command line that runs a program built in this tree, behind the cross build's
// emulator when there is one (qemu-user cannot exec foreign binaries itself), unless
// AUTOTEST_NATIVE says the programs run natively here.
std::vector<std::string> builtProgram(const char* name);
// The path of a program built in this tree, for a machine of its own architecture (a
// guest on the kernel's binder driver runs the armhf build natively).
std::string programPath(const char* name);

// How a sandbox differs from the usual set.
struct SandboxOptions {
    bool cmdlineNewline = true;    // /proc/cmdline ends with a newline, as the kernel's does
    bool customerWritable = true;  // false: /Customer is read-only
};

// The command line that runs `argv` through the agent's sandbox runner, where
// /proc/cmdline holds `cmdlineText` and /Customer is `customerDir`. The command keeps
// the runner's pid, so ChildProcess::kill reaches it.
std::vector<std::string> sandboxed(const std::string& cmdlineText, const std::string& customerDir,
                                   const std::vector<std::string>& argv, const SandboxOptions& options = {});
// Why this machine cannot run the sandbox (the runner's one line), or "" when it can;
// tests that need it skip with the reason.
std::string sandboxUnavailable();

// Polls `condition` every millisecond for up to `seconds` of real time. The real
// clock is used even while a test has installed a manual one, so that the test's
// count of slept time stays its own. The default is generous: it only costs time when
// the condition never comes, and a loaded machine under a sanitizer is slow.
bool eventually(const std::function<bool()>& condition, double seconds = 30.0);

// Descriptors of process `pid` that name a file (a path or a memfd); sockets, pipes
// and the like are left out, since binder connections come and go with pool threads.
// -1 when /proc does not show the process.
int openFileCount(pid_t pid);

// Name of the calling thread.
std::string threadName();

}  // namespace testsupport
