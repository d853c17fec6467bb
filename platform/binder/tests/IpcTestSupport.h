// Support for process-level binder tests: a private binderd on a socket in a
// temporary directory, and child processes forked from the test before it makes its
// first binder call.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace ipctest {

// The command line that runs binderd (behind the cross-build's emulator, if any).
std::vector<std::string> binderdCommand();

class Child {
public:
    Child() = default;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    // Forks; the child runs `body(readyFd, goFd)` and exits with its result.
    static Child fork(const std::function<int(int readyFd, int goFd)>& body);
    // Forks and execs `argv`.
    static Child exec(const std::vector<std::string>& argv);

    pid_t pid() const { return mPid; }
    // Waits for the child to write one byte on its ready pipe; false if it ended first.
    bool waitReady();
    // Lets a child that waits on its go pipe continue.
    void go();
    void kill(int signal = SIGKILL);
    // Exit status, or 128 + signal.
    int wait();

private:
    pid_t mPid = -1;
    int mReady = -1;
    int mGo = -1;
};

// Starts binderd on `dir`/socket and points BINDER_SOCKET at it.
class Daemon {
public:
    Daemon();
    ~Daemon();
    const std::string& socketPath() const { return mSocket; }
    const std::string& dir() const { return mDir; }
    // SIGTERM and the exit status.
    int stop();

    static bool waitForSocket(const std::string& path);

private:
    std::string mDir;
    std::string mSocket;
    Child mProcess;
};

// Polls `condition` every millisecond (through the system clock) up to `millis`.
bool eventually(const std::function<bool()>& condition, int millis = 5000);

// Name of the calling thread.
std::string threadName();

}  // namespace ipctest
