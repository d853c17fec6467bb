// Test support for process-level tests: a private binderd on its own socket, and
// helper programs started as child processes that see that socket.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace servicekit::testing {

// A child process; killed (SIGKILL) and reaped when the object goes, unless waited for.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    pid_t pid() const { return mPid; }
    bool running() const;
    void kill(int signal = SIGKILL);
    // Waits for the end and returns the exit status (or 128 + signal).
    int wait();

private:
    pid_t mPid = -1;
};

// Starts binderd on a fresh socket in a temporary directory and points
// BINDER_SOCKET of this process (and of every child started later) at it.
// Must be created before this process makes its first binder call.
class BinderdInstance {
public:
    BinderdInstance();
    ~BinderdInstance();
    const std::string& socketPath() const { return mSocket; }
    ChildProcess& daemon() { return mDaemon; }

private:
    std::string mDir;
    std::string mSocket;
    ChildProcess mDaemon;
};

// The command line that runs a program built in this tree, behind the
// cross-build's emulator when there is one (qemu-user cannot exec foreign binaries itself).
std::vector<std::string> builtProgram(const char* name);

// Polls `condition` every millisecond for up to `seconds` of real time.
bool eventually(const std::function<bool()>& condition, double seconds = 5.0);

}  // namespace servicekit::testing
