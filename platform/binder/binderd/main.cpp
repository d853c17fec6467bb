// binderd: the binder driver and service manager of this machine, on a Unix socket;
// or, on a machine with the kernel's binder driver, only its service manager.
//
//   binderd [--socket PATH]
//   binderd --kernel [DEVICE]
//
// The socket is PATH, else $BINDER_SOCKET, else /run/binder/socket. With --kernel, binderd
// is the context manager of DEVICE (default /dev/binder) and makes no socket. Runs in the
// foreground, logs to stderr, and on SIGTERM or SIGINT removes its socket and exits 0.
#include "Driver.h"
#include "KernelContextManager.h"

#include <platform/Console.h>

#include <malloc.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kDefaultSocket = "/run/binder/socket";
constexpr const char* kDefaultDevice = "/dev/binder";

int usage() {
    fprintf(stderr, "usage: binderd [--socket PATH] | binderd --kernel [DEVICE]\n");
    return 2;
}

bool makeParents(const std::string& path) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string dir = path.substr(0, pos);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool fillAddress(const std::string& path, sockaddr_un* addr) {
    memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path) return false;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when something accepts connections on `path`.
bool liveDaemonAt(const std::string& path) {
    sockaddr_un addr;
    if (!fillAddress(path, &addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool live = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return live;
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const char* env = getenv("BINDER_SOCKET");
    std::string path = env != nullptr && *env != '\0' ? env : kDefaultSocket;
    bool kernel = false;
    std::string device = kDefaultDevice;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--socket") == 0 && i + 1 < argc && !kernel) {
            path = argv[++i];
        } else if (strcmp(argv[i], "--kernel") == 0 && i == 1) {
            kernel = true;
            if (i + 1 < argc && strncmp(argv[i + 1], "--", 2) != 0) device = argv[++i];
        } else {
            return usage();
        }
    }
    // Log lines go out together once per turn of the event loop (Driver::run flushes), so
    // that a death that removes thousands of services costs one write, not thousands.
    setvbuf(stderr, nullptr, _IOFBF, 64 * 1024);
    // Blocks of 64 KB and more (large frames) get memory of their own, which goes back
    // to the system when they are freed, instead of heap the daemon keeps after a burst.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);

    if (kernel) {
        binderd::KernelContextManager manager(geteuid());
        if (!manager.open(device)) return 1;
        const int status = manager.run(stopFd);
        fprintf(stderr, "binderd: stopped\n");
        return status;
    }

    sockaddr_un addr;
    const std::string staging = path + ".new";
    if (!fillAddress(staging, &addr)) {
        fprintf(stderr, "binderd: socket path too long: %s\n", path.c_str());
        return 1;
    }
    if (!makeParents(path)) {
        fprintf(stderr, "binderd: cannot create the directory of %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    if (liveDaemonAt(path)) {
        fprintf(stderr, "binderd: a daemon already answers on %s\n", path.c_str());
        return 1;
    }
    // Bound and listening under a staging name, then renamed into place: whoever sees
    // the socket file can connect at once. A stale file is replaced by the rename.
    unlink(staging.c_str());
    const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Accepted connections inherit SO_PASSCRED: the kernel then gives the credentials of
    // their writers with every byte, from the first one on (see Driver::receive).
    const int passCredentials = 1;
    if (listenFd < 0 ||
        setsockopt(listenFd, SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials) != 0 ||
        bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(staging.c_str(), 0666) != 0 || listen(listenFd, 128) != 0 ||
        rename(staging.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "binderd: cannot listen on %s: %s\n", path.c_str(), strerror(errno));
        unlink(staging.c_str());
        return 1;
    }
    fprintf(stderr, "binderd: listening on %s\n", path.c_str());

    int status;
    {
        binderd::Driver driver(geteuid(), getpid());
        status = driver.run(listenFd, stopFd);
    }
    close(listenFd);
    unlink(path.c_str());
    fprintf(stderr, "binderd: stopped\n");
    return status;
}
