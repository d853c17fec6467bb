#include "Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Console.h"

namespace atctl {

int runShell(const std::string& command, double seconds, const std::function<void(const std::string&)>& onLine) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw Error(std::string("cannot run on-timeout: ") + strerror(errno));
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(out[0]);
        close(out[1]);
        throw Error(std::string("cannot run on-timeout: ") + strerror(error));
    }
    if (pid == 0) {
        // A group of its own, so a time-out ends what it started too.
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid);  // also here: the group exists before anything is killed
    close(out[1]);
    const uint64_t deadline = nowMicros() + uint64_t(seconds * 1e6);
    std::string pending;
    bool timedOut = false;
    for (;;) {
        const uint64_t now = nowMicros();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int wait = int(std::min<uint64_t>((deadline - now + 999) / 1000, 1000));
        if (poll(&p, 1, wait) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // every writer gone: the command (and what it left running) ended
        pending.append(chunk, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            onLine(pending.substr(0, end));
    }
    close(out[0]);
    if (!pending.empty()) onLine(pending);
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace atctl
