#include "Transport.h"

#include <FdPassing.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace android {
namespace transport {

using namespace binderwire;

namespace {

const char* const kDefaultDevice = "/dev/binder";
const char* const kDefaultSocket = "/run/binder/socket";

// Time-outs for the socket's blocking calls; zero waits without end.
void setTimeouts(int fd, unsigned ms) {
    const timeval tv = {time_t(ms / 1000), suseconds_t(ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string timedOut() {
    return "no answer from binderd within " + std::to_string(kHelloTimeoutMs) + " ms";
}

// Reads exactly `size` bytes; descriptors that come with them go to `fds`.
bool readExact(int fd, void* buf, size_t size, FdSet* fds) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (size > 0) {
        const ssize_t n = receiveWithRights(fd, p, size, 0, fds);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

Route chooseRoute() {
    const char* device = getenv("BINDER_DEVICE");
    if (device != nullptr && *device != '\0') return {true, device};
    const char* socket = getenv("BINDER_SOCKET");
    if (socket != nullptr && *socket != '\0') return {false, socket};
    if (access(kDefaultDevice, F_OK) == 0) return {true, kDefaultDevice};
    return {false, kDefaultSocket};
}

int connectDaemon(const char* path, uint32_t role, uint32_t processId, uint32_t* assignedId,
                  std::string* error, int* pageFd) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (strlen(path) >= sizeof addr.sun_path) {
        *error = "socket path too long";
        return -1;
    }
    strcpy(addr.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = strerror(errno);
        return -1;
    }
    // A daemon that cannot take the connection (its backlog full, out of descriptors)
    // makes the connect or the hello fail after a while instead of hanging.
    setTimeouts(fd, kHelloTimeoutMs);
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        *error = errno == EAGAIN ? timedOut() : strerror(errno);
        close(fd);
        return -1;
    }
    struct {
        FrameHeader h;
        HelloRequest hello;
    } request = {{sizeof request, CMD_HELLO}, {kMagic, kProtocolVersion, role, processId}};
    struct {
        FrameHeader h;
        HelloReply hello;
    } reply{};
    iovec iov = {&request, sizeof request};
    errno = 0;
    FdSet fds;
    if (!writeAll(fd, &iov, 1) || !readExact(fd, &reply, sizeof reply, &fds)) {
        *error = errno == EAGAIN || errno == EWOULDBLOCK ? timedOut() : "the daemon closed the connection";
        close(fd);
        return -1;
    }
    if (reply.h.command != EVT_HELLO_REPLY || reply.h.length != sizeof reply || reply.hello.magic != kMagic ||
        reply.hello.version != kProtocolVersion) {
        *error = "the daemon speaks another protocol version";
        close(fd);
        return -1;
    }
    if (reply.hello.status != 0) {
        *error = "the daemon refused the connection";
        close(fd);
        return -1;
    }
    // From here a call may wait as long as its service takes.
    setTimeouts(fd, 0);
    if (assignedId != nullptr) *assignedId = reply.hello.processId;
    if (pageFd != nullptr && fds.size() == 1) *pageFd = fds.release()[0];
    return fd;
}

bool writeAll(int fd, iovec* iov, int count, const int* fds, size_t fdCount, bool identity) {
    // The reader takes the writer's identity from the credentials the kernel attaches to
    // the bytes. Unasked, the kernel attaches the writer's pid and real ids; when the
    // effective uid differs, every write states it (the kernel refuses ids the process
    // does not hold), so the reader sees the uid of the moment. Readers use only the pid
    // and the uid, and every id looked up here costs a system call on each write.
    uid_t ruid = 0, euid = 0, suid;
    if (identity) getresuid(&ruid, &euid, &suid);
    const bool stateIds = euid != ruid;
    ucred cred{};
    if (stateIds) {
        gid_t rgid, sgid;
        getresgid(&rgid, &cred.gid, &sgid);
        cred.pid = getpid();
        cred.uid = euid;
    }
    alignas(cmsghdr) char control[kFdControlBytes] = {};
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = size_t(count);
    while (msg.msg_iovlen > 0) {
        const size_t credBytes = stateIds ? CMSG_SPACE(sizeof cred) : 0;
        const size_t fdBytes = fdCount > 0 ? CMSG_SPACE(fdCount * sizeof(int)) : 0;
        msg.msg_control = credBytes + fdBytes > 0 ? control : nullptr;
        msg.msg_controllen = credBytes + fdBytes;
        cmsghdr* cm = CMSG_FIRSTHDR(&msg);
        if (stateIds) {
            cm->cmsg_level = SOL_SOCKET;
            cm->cmsg_type = SCM_CREDENTIALS;
            cm->cmsg_len = CMSG_LEN(sizeof cred);
            memcpy(CMSG_DATA(cm), &cred, sizeof cred);
            cm = CMSG_NXTHDR(&msg, cm);
        }
        if (fdCount > 0) {
            cm->cmsg_level = SOL_SOCKET;
            cm->cmsg_type = SCM_RIGHTS;
            cm->cmsg_len = CMSG_LEN(fdCount * sizeof(int));
            memcpy(CMSG_DATA(cm), fds, fdCount * sizeof(int));
        }
        const ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The descriptors went with the first bytes.
        fdCount = 0;
        consume(&msg, size_t(n));
    }
    return true;
}

void consume(msghdr* msg, size_t n) {
    while (msg->msg_iovlen > 0 && n >= msg->msg_iov->iov_len) {
        n -= msg->msg_iov->iov_len;
        ++msg->msg_iov;
        --msg->msg_iovlen;
    }
    if (msg->msg_iovlen > 0) {
        msg->msg_iov->iov_base = static_cast<uint8_t*>(msg->msg_iov->iov_base) + n;
        msg->msg_iov->iov_len -= n;
    }
}

bool writeSimple(int fd, uint32_t command, const void* payload, size_t size) {
    FrameHeader h{uint32_t(sizeof h + size), command};
    iovec iov[2] = {{&h, sizeof h}, {const_cast<void*>(payload), size}};
    return writeAll(fd, iov, size > 0 ? 2 : 1);
}

}  // namespace transport
}  // namespace android
