// binderd as a program (command line, socket file) and against bad input sent by a
// raw socket client: each bad connection or transaction is refused, and everyone else
// keeps working.
#include "EchoService.h"

#include <BinderWire.h>
#include <FdPassing.h>
#include <FlatBinderObject.h>
#include <ProcessStatus.h>
#include <ProcessTable.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <platform/Clock.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/Process.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

using namespace android;
using namespace binderwire;
using namespace ipctest;
using testsupport::BinderdInstance;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::openFileCount;
using testsupport::Stopped;

namespace {

// The words of a parcel, written by hand.
struct Words {
    // Built through the methods below, the length stays a multiple of 4: i32 adds 4 bytes, object
    // adds 24 and str16 pads itself. Tests compute object offsets from this size, so a new method
    // has to keep to it.
    std::vector<uint8_t> bytes;
    Words& i32(int32_t v) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
        return *this;
    }
    // Writes the length in characters without the terminator, then each char widened to 16 bits,
    // low byte first, then the terminator, which is why the loop runs to i <= n. "test.raw" takes
    // 4 + 18 = 22 bytes after an aligned start and is padded to 24; "test.echo" takes 4 + 20 = 24
    // and needs no padding.
    Words& str16(const char* s) {
        const size_t n = strlen(s);
        i32(int32_t(n));
        for (size_t i = 0; i <= n; ++i) {
            const uint16_t ch = uint8_t(s[i]);
            bytes.push_back(uint8_t(ch));
            bytes.push_back(uint8_t(ch >> 8));
        }
        while (bytes.size() % 4) bytes.push_back(0);
        return *this;
    }
    // The prefix that the service manager expects on its requests. A request with another
    // interface name in this place is answered with status -1, as
    // ServiceManagerRepliesInItsWireForms checks.
    Words& token() { return i32(0x100).str16("android.os.IServiceManager"); }
    // Appends one 24-byte object. For BINDER_TYPE_HANDLE the handle number is passed as `binder`,
    // since both share a field. The object is not listed anywhere by this call: the caller must
    // pass its offset separately to transaction().
    Words& object(uint32_t type, uint64_t binder, uint64_t cookie) {
        flat_binder_object obj{};
        obj.type = type;
        obj.flags = 0x17f;
        obj.binder = binder;
        obj.cookie = cookie;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&obj);
        bytes.insert(bytes.end(), p, p + sizeof obj);
        return *this;
    }
};

// A client that speaks the wire protocol by hand.
class Raw {
public:
    // A failed connect does not fail the test here; it only leaves `connected` false, so that
    // callers can probe a socket nobody listens on. The address is zeroed and one byte is kept
    // back from strncpy, so the path stays terminated even when it is cut.
    explicit Raw(const std::string& path) {
        mFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        connected = connect(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // Closes the descriptor that this object owns. A copy would close the same number twice, so
    // the tests keep many of these in a std::deque and build them in place with emplace_back,
    // which does not move existing elements.
    ~Raw() { close(mFd); }

    // Expects the whole buffer to be taken in one call. A failed ASSERT returns from this method
    // only, so the caller runs on with the failure recorded. MSG_NOSIGNAL turns a write to a
    // closed connection into EPIPE instead of a SIGPIPE that would end the test program.
    void send(const void* bytes, size_t size) {
        ASSERT_EQ(ssize_t(size), ::send(mFd, bytes, size, MSG_NOSIGNAL));
    }
    // Sends with SCM_CREDENTIALS {pid, uid, gid}; the sendmsg result, -1 with errno.
    ssize_t sendAs(const void* bytes, size_t size, pid_t pid, uid_t uid, gid_t gid) {
        // The kernel checks these claimed values when the message is sent: a process without
        // privileges may name only its own pid and its own user and group ids, otherwise sendmsg
        // fails with EPERM and no bytes go out.
        const ucred cred{pid, uid, gid};
        // CMSG_SPACE counts the padding after the data and sizes the buffer; CMSG_LEN, used for
        // cmsg_len below, does not. The alignment is needed because the buffer is accessed through
        // a cmsghdr pointer.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof cred)] = {};
        iovec iov = {const_cast<void*>(bytes), size};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        // Has to be set before CMSG_FIRSTHDR, which returns null when the control length is too
        // small for a header.
        msg.msg_controllen = sizeof control;
        cmsghdr* cm = CMSG_FIRSTHDR(&msg);
        cm->cmsg_level = SOL_SOCKET;
        cm->cmsg_type = SCM_CREDENTIALS;
        cm->cmsg_len = CMSG_LEN(sizeof cred);
        memcpy(CMSG_DATA(cm), &cred, sizeof cred);
        return sendmsg(mFd, &msg, MSG_NOSIGNAL);
    }
    // Sends with `fds` as SCM_RIGHTS; the sendmsg result.
    ssize_t sendWithFds(const void* bytes, size_t size, const std::vector<int>& fds) {
        iovec iov = {const_cast<void*>(bytes), size};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        // Without descriptors a plain message is sent, with no control header at all. The case of
        // an object that lacks its descriptor goes this way.
        if (fds.empty()) return sendmsg(mFd, &msg, MSG_NOSIGNAL);
        std::vector<char> control(CMSG_SPACE(fds.size() * sizeof(int)));
        msg.msg_control = control.data();
        msg.msg_controllen = control.size();
        cmsghdr* cm = CMSG_FIRSTHDR(&msg);
        cm->cmsg_level = SOL_SOCKET;
        cm->cmsg_type = SCM_RIGHTS;
        cm->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        memcpy(CMSG_DATA(cm), fds.data(), fds.size() * sizeof(int));
        // The kernel passes duplicates, so the caller still owns its descriptors afterwards and
        // may list the same one several times in `fds`.
        return sendmsg(mFd, &msg, MSG_NOSIGNAL);
    }
    // The length word counts the 8-byte header as well as the body, so a command without a body
    // announces 8. Header and body leave in one send.
    void frame(uint32_t command, const void* fixed = nullptr, size_t size = 0) {
        std::vector<uint8_t> f(sizeof(FrameHeader) + size);
        const FrameHeader h{uint32_t(f.size()), command};
        memcpy(f.data(), &h, sizeof h);
        if (size) memcpy(f.data() + sizeof h, fixed, size);
        send(f.data(), f.size());
    }
    // The hello exchange; returns the daemon's status (or 1 when it closed at once).
    int32_t hello(uint32_t role, uint32_t processId = 0, uint32_t version = kProtocolVersion) {
        // Sends the request and waits for one frame. Anything other than a hello reply, or no
        // frame at all, gives 1, which cannot be confused with the statuses the tests expect: 0 or
        // a negative number.
        const HelloRequest req{kMagic, version, role, processId};
        frame(CMD_HELLO, &req, sizeof req);
        uint32_t command;
        std::vector<uint8_t> payload;
        if (!read(&command, &payload) || command != EVT_HELLO_REPLY) return 1;
        HelloReply reply;
        memcpy(&reply, payload.data(), sizeof reply);
        // Taken from the reply whatever its status is. RawProcess needs it, because a thread
        // connection names the process it joins by this number.
        id = reply.processId;
        return reply.status;
    }
    // Builds the frame without sending it, so that tests can split it, repeat it or attach
    // descriptors and credentials. Layout: header, request, data, zero padding up to a multiple of
    // 8, then the 8-byte offsets.
    static std::vector<uint8_t> transactionFrame(uint32_t handle, uint32_t code, const std::vector<uint8_t>& data,
                                                 const std::vector<uint64_t>& offsets, uint32_t flags = 0) {
        // The data size is given without its padding. For 28 bytes of data the request says 28,
        // while the offsets start 32 bytes after the request.
        const TransactionRequest tr{handle, code, flags, uint32_t(data.size()), uint32_t(offsets.size()), 0};
        std::vector<uint8_t> f(parcelFrameLength(sizeof tr, data.size(), offsets.size()));
        const FrameHeader h{uint32_t(f.size()), CMD_TRANSACTION};
        memcpy(f.data(), &h, sizeof h);
        memcpy(f.data() + sizeof h, &tr, sizeof tr);
        if (!data.empty()) memcpy(f.data() + sizeof h + sizeof tr, data.data(), data.size());
        if (!offsets.empty())
            memcpy(f.data() + sizeof h + sizeof tr + align8(data.size()), offsets.data(), offsets.size() * 8);
        return f;
    }
    void transaction(uint32_t handle, uint32_t code, const std::vector<uint8_t>& data,
                     const std::vector<uint64_t>& offsets, uint32_t flags = 0) {
        const std::vector<uint8_t> f = transactionFrame(handle, code, data, offsets, flags);
        send(f.data(), f.size());
    }
    // Reads and drops `size` bytes; false when they did not come.
    bool drain(size_t size) {
        std::vector<uint8_t> buf(64 * 1024);
        while (size > 0) {
            const size_t n = std::min(size, buf.size());
            if (!readExact(buf.data(), n)) return false;
            size -= n;
        }
        return true;
    }
    // The next frame, or false when the daemon closed the connection (or said nothing).
    bool read(uint32_t* command, std::vector<uint8_t>* payload) {
        FrameHeader h;
        // A length below the header size is refused here because the subtraction on the next line
        // would wrap around to a huge payload size.
        if (!readExact(&h, sizeof h) || h.length < sizeof h) return false;
        payload->resize(h.length - sizeof h);
        *command = h.command;
        return readExact(payload->data(), payload->size());
    }
    // The status of the next reply (skipping notices), or 1 when none came.
    int32_t replyStatus() {
        uint32_t command;
        std::vector<uint8_t> payload;
        while (read(&command, &payload)) {
            if (command != EVT_REPLY) continue;
            ReplyEvent ev;
            memcpy(&ev, payload.data(), sizeof ev);
            return ev.status;
        }
        return 1;
    }
    // The next reply (skipping notices): its status, data and offsets.
    bool reply(ReplyEvent* ev, std::vector<uint8_t>* data, std::vector<uint64_t>* offsets) {
        uint32_t command;
        std::vector<uint8_t> payload;
        while (read(&command, &payload)) {
            if (command != EVT_REPLY) continue;
            memcpy(ev, payload.data(), sizeof *ev);
            data->assign(payload.begin() + sizeof *ev, payload.begin() + long(sizeof *ev + ev->dataSize));
            offsets->resize(ev->objectCount);
            if (ev->objectCount)
                memcpy(offsets->data(), payload.data() + sizeof *ev + align8(ev->dataSize),
                       ev->objectCount * 8);
            return true;
        }
        return false;
    }
    // Discards whatever is still unread, such as replies sent before the close, until the end of
    // the stream shows. waitMs limits each wait and not the sum of them; with 0 the close must
    // already have happened.
    bool closedByDaemon(int waitMs = 10000) {
        uint8_t byte;
        for (;;) {
            pollfd p{mFd, POLLIN, 0};
            if (poll(&p, 1, waitMs) != 1) return false;
            const ssize_t n = recv(mFd, &byte, 1, 0);
            if (n == 0) return true;
            // A Unix socket reports ECONNRESET instead of a plain end when the other side closed
            // with unread input left, so this too counts as closed by the daemon.
            if (n < 0) return errno == ECONNRESET;
        }
    }

    int fd() const { return mFd; }

    bool connected = false;
    uint32_t id = 0;
    // Descriptors that came with what was read: a process connection's status page.
    FdSet received;

private:
    bool readExact(void* buf, size_t size) {
        uint8_t* p = static_cast<uint8_t*>(buf);
        while (size > 0) {
            pollfd pfd{mFd, POLLIN, 0};
            if (poll(&pfd, 1, 10000) != 1) return false;
            FdSet fds;
            const ssize_t n = receiveWithRights(mFd, p, size, 0, &fds);
            received.append(std::move(fds));
            if (n <= 0) return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }
    int mFd = -1;
};

// A process connection and one thread connection, by hand.
struct RawProcess {
    // The two hellos must come in this order, since the second passes the id that the first
    // received. EXPECT is used because the ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit RawProcess(const std::string& path) : process(path), thread(path) {
        EXPECT_EQ(0, process.hello(ROLE_PROCESS));
        EXPECT_EQ(0, thread.hello(ROLE_THREAD, process.id));
    }
    Raw process;
    Raw thread;
};

// As an int32_t this is -2147483646, the status a refused transaction is answered with in these
// tests. It tells a refusal by the daemon from the 1 of replyStatus(), which means that no reply
// came.
constexpr int32_t kFailed = int32_t(0x80000002u);
// Sent to handle 0 with no data it is answered with status 0, so the tests use it to show that a
// connection still works. The bad parcels carry it too, so that their objects or target are the
// reason for the failure.
constexpr uint32_t kPing = 0x5f504e47;

// Resident memory of a process in KB, from /proc.
long residentKb(pid_t pid) {
    // Gives -1 when the file cannot be opened or has no VmRSS line, for instance because the
    // process is gone. The tests compare differences between two readings, not the figures
    // themselves.
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f) != nullptr)
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    fclose(f);
    return kb;
}

// The address sanitizer keeps freed memory resident in its quarantine; the binderd of
// these tests keeps a small one, so that its memory figures show what it holds.
struct SmallQuarantine {
    // Adds to the options already set instead of replacing them, with a colon only when there is
    // something to separate. It works through the environment that binderd inherits, so it must
    // run before the daemon is started.
    SmallQuarantine() {
        const char* old = getenv("ASAN_OPTIONS");
        const std::string options = old != nullptr && *old != '\0' ? std::string(old) + ":" : "";
        setenv("ASAN_OPTIONS", (options + "quarantine_size_mb=1").c_str(), 1);
    }
};

// An echo service run as root whose dump writes a report of 8 bytes into the descriptor
// it is handed, whatever that is: a deputy that writes where a caller points it.
class ReportingEcho : public EchoService {
public:
    status_t dump(int fd, const Vector<String16>&) override {
        return write(fd, "echo ok\n", 8) == 8 ? NO_ERROR : UNKNOWN_ERROR;
    }
};

class DaemonInput : public ::testing::Test {
protected:
    void SetUp() override {
        mService = ChildProcess::fork([](int ready, int) {
            ProcessState::self()->startThreadPool();
            if (defaultServiceManager()->addService(String16("test.echo"), new ReportingEcho) != NO_ERROR)
                return 10;
            const char byte = 'r';
            if (write(ready, &byte, 1) != 1) return 11;
            for (;;) pause();
        });
        ASSERT_TRUE(mService.waitReady());
    }
    void TearDown() override {
        // Everyone else still works, and the daemon is alive to the end.
        const sp<IEcho> echo =
            interface_cast<IEcho>(defaultServiceManager()->checkService(String16("test.echo")));
        ASSERT_NE(nullptr, echo);
        EXPECT_EQ(42, echo->echoInt(41));
        mService = ChildProcess();
        EXPECT_EQ(0, mDaemon.stop());
    }

    // Members are constructed in the order they are declared, so the sanitizer options are in the
    // environment before mDaemon exists. Keep this one first.
    SmallQuarantine mQuarantine;
    BinderdInstance mDaemon;
    ChildProcess mService;
};

}  // namespace

TEST_F(DaemonInput, MalformedConnectionsAreClosed) {
    // Only the 8 header bytes of this frame are sent, so the daemon has to close because of the
    // announced length and not because of a body.
    const FrameHeader oversized{uint32_t(2 * 1024 * 1024), CMD_TRANSACTION};
    const FrameHeader odd{12, CMD_HELLO};
    const FrameHeader unknown{8, 99};
    const FrameHeader daemonsOwn{8, EVT_SPAWN_LOOPER};
    // 64 KB is a multiple of 8, so the alignment rule is kept and the refusal rests on the
    // command, whose frames have one fixed size.
    const FrameHeader longFixed{64 * 1024, CMD_FREE_BUFFER};
    const TransactionRequest lying{0, kPing, 0, 100, 0, 0};  // says 100 bytes of data, has none
    const struct {
        const char* name;
        bool hello;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"garbage before the hello", false, {'G', 'A', 'R', 'B', 'A', 'G', 'E', '!'}},
        {"first frame is not a hello", false, {8, 0, 0, 0, CMD_ENTER_LOOPER, 0, 0, 0}},
        {"length not a multiple of 8", false,
         [&] {
             // Twelve bytes are sent to match the announced 12, so the frame is complete and only
             // its length, which is no multiple of 8, is wrong.
             std::vector<uint8_t> b(12, 0);
             memcpy(b.data(), &odd, sizeof odd);
             return b;
         }()},
        {"oversized frame", true,
         std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&oversized),
                              reinterpret_cast<const uint8_t*>(&oversized) + sizeof oversized)},
        {"unknown command", true,
         std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&unknown),
                              reinterpret_cast<const uint8_t*>(&unknown) + sizeof unknown)},
        {"a daemon's command sent by a client", true,
         std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&daemonsOwn),
                              reinterpret_cast<const uint8_t*>(&daemonsOwn) + sizeof daemonsOwn)},
        {"a fixed-size command announcing a large frame", true,
         std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&longFixed),
                              reinterpret_cast<const uint8_t*>(&longFixed) + sizeof longFixed)},
        {"parcel sizes disagree with the frame", true,
         [&] {
             // The header's length is the true number of bytes sent, so the frame arrives whole.
             // The contradiction is inside: the request claims 100 bytes of data where the frame
             // has room for none.
             std::vector<uint8_t> b(sizeof(FrameHeader) + sizeof lying);
             const FrameHeader h{uint32_t(b.size()), CMD_TRANSACTION};
             memcpy(b.data(), &h, sizeof h);
             memcpy(b.data() + sizeof h, &lying, sizeof lying);
             return b;
         }()},
    };
    // Each case has a connection of its own, because a correct daemon closes it. Cases marked with
    // `hello` get past the handshake first, so that the later checks are reached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Raw raw(mDaemon.socketPath());
        ASSERT_TRUE(raw.connected);
        if (c.hello) {
            ASSERT_EQ(0, raw.hello(ROLE_PROCESS));
        }
        raw.send(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(raw.closedByDaemon());
    }
}

TEST_F(DaemonInput, BadHellosAreRefused) {
    {
        Raw raw(mDaemon.socketPath());
        EXPECT_EQ(-71, raw.hello(ROLE_PROCESS, 0, kProtocolVersion + 1));  // the version word is checked
        EXPECT_TRUE(raw.closedByDaemon());
    }
    {
        Raw raw(mDaemon.socketPath());
        EXPECT_EQ(-1, raw.hello(ROLE_THREAD, 9999));  // no such process
        EXPECT_TRUE(raw.closedByDaemon());
    }
    {
        Raw raw(mDaemon.socketPath());
        ASSERT_EQ(0, raw.hello(ROLE_PROCESS));
        raw.frame(CMD_HELLO);
        EXPECT_TRUE(raw.closedByDaemon());  // a second hello
    }
    {
        Raw raw(mDaemon.socketPath());
        ASSERT_EQ(0, raw.hello(ROLE_PROCESS));
        // This is the same ping that succeeds on a thread connection; here it comes on the process
        // connection, and that alone is the reason for the close.
        raw.transaction(0, kPing, {}, {});
        EXPECT_TRUE(raw.closedByDaemon());  // transactions belong to thread connections
    }
    // A thread connection cannot join another process.
    Raw owner(mDaemon.socketPath());
    ASSERT_EQ(0, owner.hello(ROLE_PROCESS));
    const uint32_t id = owner.id;
    const std::string path = mDaemon.socketPath();
    // The attempt is made from a forked child because a join from this process would be accepted,
    // as RawProcess shows. The child reports through its exit status, since a failed expectation
    // there would not reach this process.
    ChildProcess other = ChildProcess::fork([id, path](int, int) {
        Raw raw(path);
        return raw.hello(ROLE_THREAD, id) == -1 && raw.closedByDaemon() ? 0 : 1;
    });
    EXPECT_EQ(0, other.wait());
}

TEST_F(DaemonInput, UntrustworthyTransactionsFailAndTheConnectionGoesOn) {
    RawProcess p(mDaemon.socketPath());
    // A service of this raw process, so that a pointer is registered with one cookie.
    Words add;
    add.token().str16("test.raw").object(BINDER_TYPE_BINDER, 0x1000, 0x2000).i32(0);
    // The object is followed by one 4-byte word, so it starts 24 + 4 = 28 bytes before the end.
    // Here the token takes 64 bytes and the name 24, which puts the object at 88 in a parcel of
    // 116 bytes.
    p.thread.transaction(0, 3, add.bytes, {add.bytes.size() - 28});
    ASSERT_EQ(0, p.thread.replyStatus());

    const std::vector<uint8_t> oneObject = Words().object(BINDER_TYPE_HANDLE, 0, 0).bytes;
    // Both objects repeat the pointer and cookie registered above, so each is acceptable alone and
    // the cases that use them can fail only because of their offsets.
    const std::vector<uint8_t> twoObjects =
        Words().object(BINDER_TYPE_BINDER, 0x1000, 0x2000).object(BINDER_TYPE_BINDER, 0x1000, 0x2000).bytes;
    // Each entry breaks one rule. With 24 bytes of data, an object at offset 8 would end at 32.
    // Offset 2 in 28 bytes ends at 26, so it is in range and only misaligned. Offsets 0 and 8 are
    // ascending, but the second object would start inside the first, which ends at 24.
    const struct {
        const char* name;
        uint32_t target;
        std::vector<uint8_t> data;
        std::vector<uint64_t> offsets;
    } cases[] = {
        {"offset out of range", 0, oneObject, {8}},
        {"offset past the data", 0, oneObject, {1u << 20}},
        {"misaligned offset", 0, Words().i32(0).object(BINDER_TYPE_HANDLE, 1, 0).bytes, {2}},
        {"offsets not ascending", 0, twoObjects, {24, 0}},
        {"overlapping objects", 0, twoObjects, {0, 8}},
        {"handle the sender does not hold", 0, Words().object(BINDER_TYPE_HANDLE, 77, 0).bytes, {0}},
        {"pointer registered with another cookie",
         0,
         Words().object(BINDER_TYPE_BINDER, 0x1000, 0x3000).bytes,
         {0}},
        {"file descriptor", 0, Words().object(BINDER_TYPE_FD, 3, 0).bytes, {0}},
        {"unknown object type", 0, Words().object(0x12345678, 1, 0).bytes, {0}},
        {"target handle the sender does not hold", 55, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.thread.transaction(c.target, kPing, c.data, c.offsets);
        // Waiting for the reply before the next call keeps calls and replies paired. The sound
        // ping that follows would show a wrong status if the daemon had answered the bad call
        // twice or lost its place in the stream.
        EXPECT_EQ(kFailed, p.thread.replyStatus());
        // The connection still serves a sound call.
        p.thread.transaction(0, kPing, {}, {});
        EXPECT_EQ(0, p.thread.replyStatus());
    }
}

// Descriptors come with their frame and must match its descriptor objects one for one;
// whatever the daemon does not pass on it closes, the connection's unread ones too.
TEST_F(DaemonInput, DescriptorsThatDoNotMatchTheirObjectsAreRefusedAndClosed) {
    // Counted before the raw client connects, so the figure is reached again only when the
    // client's connections and all the descriptors it sent are closed in the daemon.
    const int daemonBefore = openFileCount(mDaemon.pid());
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    {
        // The inner scope ends the raw connections before the final count. The frame left half
        // sent at its end is still unfinished when that happens.
        RawProcess p(mDaemon.socketPath());
        Words check;
        check.token().str16("test.echo");
        // The raw process first asks for test.echo by the CHECK call to get a handle of its own,
        // so that the cases below have a target other than the service manager.
        p.thread.transaction(0, 2, check.bytes, {});
        ReplyEvent ev;
        std::vector<uint8_t> data;
        std::vector<uint64_t> offsets;
        ASSERT_TRUE(p.thread.reply(&ev, &data, &offsets));
        ASSERT_EQ(1u, offsets.size());
        flat_binder_object echo;
        memcpy(&echo, data.data(), sizeof echo);
        ASSERT_EQ(BINDER_TYPE_HANDLE, echo.type);

        Words fdObjects;
        // Runs to i <= limit to make one object more than the limit allows; the smaller cases take
        // a prefix of the same lists. The offsets are 0, 24, 48 and so on.
        for (size_t i = 0; i <= kMaxFdsPerTransaction; ++i) fdObjects.object(BINDER_TYPE_FD, 0, 0);
        std::vector<uint64_t> fdOffsets;
        for (size_t i = 0; i <= kMaxFdsPerTransaction; ++i) fdOffsets.push_back(i * sizeof(flat_binder_object));
        auto firstOffsets = [&](size_t n) { return std::vector<uint64_t>(fdOffsets.begin(), fdOffsets.begin() + long(n)); };
        auto firstObjects = [&](size_t n) {
            return std::vector<uint8_t>(fdObjects.bytes.begin(), fdObjects.bytes.begin() + long(n * sizeof(flat_binder_object)));
        };
        // The first five entries are refused with kFailed. The last one has matching counts and
        // reaches the service, whose answer to an unknown code shows that the daemon passed the
        // call on and that the refusals before it did not harm the connection.
        const struct {
            const char* name;
            uint32_t target;
            size_t objects;
            size_t fds;
            int32_t status;
        } cases[] = {
            {"an object without its descriptor", echo.handle, 1, 0, kFailed},
            {"a descriptor more than the objects", echo.handle, 1, 2, kFailed},
            {"one past the limit", echo.handle, kMaxFdsPerTransaction + 1, kMaxFdsPerTransaction + 1,
             kFailed},
            {"to the service manager, which takes none", 0, 1, 1, kFailed},
            {"descriptors with a call that has no objects", 0, 0, 3, kFailed},
            {"as many as objects", echo.handle, 2, 2, -74},  // UNKNOWN_TRANSACTION from the service
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::vector<uint8_t> f =
                Raw::transactionFrame(c.target, c.target == 0 ? kPing : 0x7777, firstObjects(c.objects),
                                      firstOffsets(c.objects), TF_ACCEPT_FDS);
            // The same descriptor is listed c.fds times, and the daemon receives a separate one
            // for each entry. A single one left open would therefore show in the count at the end.
            ASSERT_EQ(ssize_t(f.size()), p.thread.sendWithFds(f.data(), f.size(), std::vector<int>(c.fds, file)));
            EXPECT_EQ(c.status, p.thread.replyStatus());
        }
        // Descriptors with a command that takes none, and with half a frame when the
        // connection ends.
        const FrameHeader enter{8, CMD_ENTER_LOOPER};
        ASSERT_EQ(8, p.thread.sendWithFds(&enter, sizeof enter, {file, file}));
        const std::vector<uint8_t> f = Raw::transactionFrame(0, kPing, {}, {});
        // Only the header of the transaction is sent, together with one descriptor. The scope then
        // closes the connection, so the daemon must drop a descriptor whose frame never became
        // complete.
        ASSERT_EQ(8, p.thread.sendWithFds(f.data(), 8, {file}));
    }
    // Polled, because the daemon notices the closed connections some time after they were closed
    // here.
    EXPECT_TRUE(testsupport::eventually([&] { return openFileCount(mDaemon.pid()) == daemonBefore; }));
    close(file);
}

// Who registers is decided per frame, from the credentials the kernel gives with its
// bytes, not from the connection or from anything the client claims.
TEST_F(DaemonInput, RegistrationGoesByTheCredentialsEachFrameWasWrittenWith) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client that gives up root";
    const std::string path = mDaemon.socketPath();
    ChildProcess client = ChildProcess::fork([path](int, int) {
        RawProcess p(path);
        auto add = [](const char* name) {
            Words w;
            w.token().str16(name).object(BINDER_TYPE_BINDER, 0x1000, 0x2000).i32(0);
            return Raw::transactionFrame(0, 3, w.bytes, {w.bytes.size() - 28});
        };
        const std::vector<uint8_t> asRoot = add("test.root");
        p.thread.send(asRoot.data(), asRoot.size());
        if (p.thread.replyStatus() != 0) return 80;

        // Half of a frame written as root, the rest after giving up root: a frame has
        // one writer, and this one has none; its connection ends.
        const std::vector<uint8_t> split = add("test.split");
        const size_t half = split.size() / 2;
        p.thread.send(split.data(), half);
        if (setgid(65534) != 0 || setuid(65534) != 0) return 81;
        p.thread.send(split.data() + half, split.size() - half);
        if (!p.thread.closedByDaemon()) return 82;

        // Root's credentials are no longer this process's to claim; its own are.
        Raw thread(path);
        if (thread.hello(ROLE_THREAD, p.process.id) != 0) return 86;
        const std::vector<uint8_t> claimed = add("test.claimed");
        if (thread.sendAs(claimed.data(), claimed.size(), getpid(), 0, 0) != -1 || errno != EPERM) return 83;
        if (thread.sendAs(claimed.data(), claimed.size(), getpid(), 65534, 65534) != ssize_t(claimed.size()))
            return 84;
        if (thread.replyStatus() != -1) return 85;
        return 0;
    });
    EXPECT_EQ(0, client.wait());
    const sp<IServiceManager> sm = defaultServiceManager();
    EXPECT_EQ(nullptr, sm->checkService(String16("test.split")));
    EXPECT_EQ(nullptr, sm->checkService(String16("test.claimed")));
}

// A client that hands its connection, a call short of its last bytes in it, to a root
// service that writes into what it is given: the call is not root's, nor delivered at all.
TEST_F(DaemonInput, AFrameFinishedByAnotherWriterIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client that gives up root";
    const std::string path = mDaemon.socketPath();
    ChildProcess hostile = ChildProcess::fork([path](int, int) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 60;
        RawProcess p(path);
        Raw errands(path);
        if (errands.hello(ROLE_THREAD, p.process.id) != 0) return 61;
        errands.transaction(0, 2, Words().token().str16("test.echo").bytes, {});
        if (errands.replyStatus() != 0) return 62;  // the service is handle 1 here
        // who(), but for the last 8 bytes, which the service does not read.
        const std::vector<uint8_t> whoData = Words().i32(0x100).str16("test.IEcho").i32(0).i32(0).bytes;
        const std::vector<uint8_t> who = Raw::transactionFrame(1, IEcho::WHO, whoData, {});
        p.thread.send(who.data(), who.size() - 8);
        // The service's dump writes its 8-byte report there.
        const std::vector<uint8_t> dumpData =
            Words().object(BINDER_TYPE_FD, uint64_t(p.thread.fd()), 0).i32(0).bytes;
        const std::vector<uint8_t> dump =
            Raw::transactionFrame(1, IBinder::DUMP_TRANSACTION, dumpData, {0}, TF_ACCEPT_FDS);
        if (errands.sendWithFds(dump.data(), dump.size(), {p.thread.fd()}) != ssize_t(dump.size())) return 63;
        if (errands.replyStatus() != 0) return 64;
        ReplyEvent ev;
        std::vector<uint8_t> data;
        std::vector<uint64_t> offsets;
        if (p.thread.reply(&ev, &data, &offsets)) {
            int32_t uid = -1;
            if (ev.status == 0 && data.size() >= 8) memcpy(&uid, data.data() + 4, 4);
            return uid == 0 ? 65 : 66;  // 65: the call ran as root's
        }
        if (!p.thread.closedByDaemon()) return 67;
        // The rest of the process goes on.
        errands.transaction(1, IEcho::WHO, Words().i32(0x100).str16("test.IEcho").bytes, {});
        if (!errands.reply(&ev, &data, &offsets) || ev.status != 0 || data.size() < 8) return 68;
        int32_t uid = -1;
        memcpy(&uid, data.data() + 4, 4);
        return uid == 65534 ? 0 : 69;
    });
    EXPECT_EQ(0, hostile.wait());
}

// The status page is the process's to write but not to resize, and binderd reads it as
// untrusted input: whatever its words say, binderd reads nothing outside the page, waits
// on nothing there, and goes on serving everyone.
TEST_F(DaemonInput, AHostileStatusPageCannotStopTheDaemon) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client that gives up root";
    const std::string path = mDaemon.socketPath();
    ChildProcess hostile = ChildProcess::fork([path](int ready, int go) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 70;
        RawProcess p(path);
        Raw second(path);
        if (second.hello(ROLE_THREAD, p.process.id) != 0 || p.process.received.size() != 1) return 71;
        const int fd = p.process.received[0];
        void* map = mmap(nullptr, sizeof(StatusPage), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) return 72;
        StatusPage* page = static_cast<StatusPage*>(map);
        memset(page, 0xa5, sizeof *page);
        // The first thread's slot reads settled, and names this process in a direct call
        // it serves for a thread that does not exist, of an object never numbered, sent
        // at the start of time; every other slot is being written for ever.
        for (StatusSlot& slot : page->slots) slot.seq = 1;
        StatusSlot& first = page->slots[p.thread.id];
        first.seq = 2;
        first.callProcess = first.serveProcess = p.process.id;
        first.callObject = first.serveThread = 0xffffffffu;
        first.callSentMs = INT64_MIN;
        munmap(map, sizeof(StatusPage));
        const bool shrunk = ftruncate(fd, 0) == 0;
        // A reply to a direct call of its own: binderd looks for the caller in the page.
        const DirectParent parent{p.process.id, p.thread.id};
        p.thread.frame(CMD_DIRECT_PARENT, &parent, sizeof parent);
        const ReplyRequest rr{0, 0, 8, 0};
        const uint64_t word = 0;
        std::vector<uint8_t> reply(sizeof(FrameHeader) + sizeof rr + sizeof word);
        const FrameHeader h{uint32_t(reply.size()), CMD_REPLY};
        memcpy(reply.data(), &h, sizeof h);
        memcpy(reply.data() + sizeof h, &rr, sizeof rr);
        p.thread.send(reply.data(), reply.size());
        p.thread.transaction(0, kPing, {}, {});
        if (p.thread.replyStatus() != 0) return 73;
        char byte = 'r';
        if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) return 74;
        return shrunk ? 75 : 0;
    });
    ASSERT_TRUE(hostile.waitReady());
    // Root asks for the process status while the page says all that.
    const sp<IBinder> manager = ProcessState::self()->getContextObject(nullptr);
    Parcel data, reply;
    data.writeInterfaceToken(IServiceManager::descriptor);
    ASSERT_EQ(NO_ERROR, manager->transact(kProcessStatusTransaction, data, &reply));
    binderctl::ProcessStatus status;
    EXPECT_EQ("", binderctl::readProcessStatus(reply, &status));
    const auto listed =
        std::find_if(status.processes.begin(), status.processes.end(),
                     [&](const binderctl::ProcessStatus::Process& p) { return p.pid == hostile.pid(); });
    ASSERT_NE(status.processes.end(), listed);
    EXPECT_EQ(2, listed->threads);
    for (const auto& call : status.calls)
        if (call.callerPid == hostile.pid()) {
            EXPECT_GE(call.waitedMs, 0);
        }
    hostile.go();
    EXPECT_EQ(0, hostile.wait()) << "75: the page could be shrunk";
}

// The service manager's reply forms, word for word.
TEST_F(DaemonInput, ServiceManagerRepliesInItsWireForms) {
    RawProcess p(mDaemon.socketPath());
    ReplyEvent ev;
    std::vector<uint8_t> data;
    std::vector<uint64_t> offsets;
    for (uint32_t code : {1u, 2u}) {  // GET and CHECK answer alike
        SCOPED_TRACE(code);
        // Found: one handle object, listed at offset 0.
        p.thread.transaction(0, code, Words().token().str16("test.echo").bytes, {});
        ASSERT_TRUE(p.thread.reply(&ev, &data, &offsets));
        EXPECT_EQ(0, ev.status);
        ASSERT_EQ(24u, data.size());
        EXPECT_EQ(std::vector<uint64_t>{0}, offsets);
        flat_binder_object obj;
        memcpy(&obj, data.data(), sizeof obj);
        EXPECT_EQ(uint32_t(BINDER_TYPE_HANDLE), obj.type);
        EXPECT_EQ(1u, obj.handle);  // the first handle of this process
        EXPECT_EQ(0u, obj.cookie);
        // Not found: a single int32 0.
        p.thread.transaction(0, code, Words().token().str16("test.absent").bytes, {});
        ASSERT_TRUE(p.thread.reply(&ev, &data, &offsets));
        EXPECT_EQ(0, ev.status);
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), data);
        EXPECT_TRUE(offsets.empty());
    }
    // LIST(0) is the one name as a String16; LIST past the end is status -1.
    p.thread.transaction(0, 4, Words().token().i32(0).bytes, {});
    ASSERT_TRUE(p.thread.reply(&ev, &data, &offsets));
    EXPECT_EQ(0, ev.status);
    EXPECT_EQ(Words().str16("test.echo").bytes, data);
    p.thread.transaction(0, 4, Words().token().i32(1).bytes, {});
    EXPECT_EQ(-1, p.thread.replyStatus());
    // A name whose length would wrap the size arithmetic on 32 bits is a bad name.
    for (const int32_t length : {0x7ffffffe, 0x7fffffff}) {
        SCOPED_TRACE(length);
        p.thread.transaction(0, 2, Words().token().i32(length).i32(0x00620061).bytes, {});
        EXPECT_EQ(-1, p.thread.replyStatus());
    }
    // Another descriptor, or an ADD without an object: status -1.
    p.thread.transaction(0, 2, Words().i32(0x100).str16("android.os.IOther").str16("test.echo").bytes, {});
    EXPECT_EQ(-1, p.thread.replyStatus());
    p.thread.transaction(0, 3, Words().token().str16("test.none").i32(0).bytes, {});
    EXPECT_EQ(-1, p.thread.replyStatus());
    // ADD replies int32 0.
    Words add;
    add.token().str16("test.raw").object(BINDER_TYPE_BINDER, 0x1000, 0x2000).i32(0);
    p.thread.transaction(0, 3, add.bytes, {add.bytes.size() - 28});
    ASSERT_TRUE(p.thread.reply(&ev, &data, &offsets));
    EXPECT_EQ(0, ev.status);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), data);
}

// ---------------------------------------------------------------------------------
// Hostile peers: what binderd holds for them stays bounded

namespace {

// Sends ONEWAY_SEQ(seq) one-way, with `filler` bytes after the sequence number;
// returns the call's status and, in `bytes`, the size of its parcel.
status_t sendOnewaySeq(const sp<IBinder>& remote, int32_t seq, size_t filler, size_t* bytes = nullptr) {
    // The size is stored before the call is made, so the caller gets it for refused calls as well.
    // The filler's content has no meaning; it only makes the parcel take up space in the
    // receiver's area.
    Parcel data;
    data.writeInterfaceToken(IEcho::descriptor);
    data.writeInt32(seq);
    const std::vector<uint8_t> padding(filler, 0x5a);
    data.write(padding.data(), padding.size());
    if (bytes != nullptr) *bytes = data.dataSize();
    return remote->transact(IEcho::ONEWAY_SEQ, data, nullptr, IBinder::FLAG_ONEWAY);
}

// Threads joined when the scope ends.
struct Joined {
    // A std::thread destroyed while still joinable ends the whole program, so this covers the
    // early returns of the ASSERT macros too.
    ~Joined() {
        for (std::thread& t : threads) t.join();
    }
    std::vector<std::thread> threads;
};

}  // namespace

TEST_F(DaemonInput, CallsToAStoppedServiceAreBoundedByItsReceiveArea) {
    const sp<IEcho> echo = interface_cast<IEcho>(defaultServiceManager()->checkService(String16("test.echo")));
    ASSERT_NE(nullptr, echo);
    const sp<IBinder> remote = IInterface::asBinder(echo);
    // A complete round trip before the first memory reading, so that what the daemon sets up for
    // this pair of processes is not counted as growth.
    ASSERT_EQ(42, echo->echoInt(41));
    const long before = residentKb(mDaemon.pid());
    // Declared ahead of `service` and so destroyed after it. A thread whose call was accepted can
    // be joined only once the service runs again.
    Joined callers;
    Stopped service(mService.pid());
    ASSERT_TRUE(service.stopped);

    // 100 MB of one-way calls: they may take half of the 1,040,384-byte area, and
    // every call beyond that fails at once.
    const size_t filler = 100 * 1024;
    size_t perCall = 0;
    std::vector<int32_t> accepted;
    // The loop goes on after the first refusal to show that later calls fail too and do not wait.
    // Any status other than success or FAILED_TRANSACTION stops the test.
    for (int32_t seq = 0; seq < 1000; ++seq) {
        const status_t st = sendOnewaySeq(remote, seq, filler, &perCall);
        if (st == NO_ERROR)
            accepted.push_back(seq);
        else
            ASSERT_EQ(FAILED_TRANSACTION, st) << seq;
    }
    // 520,192 is half of 1,040,384. With parcels slightly above 102,400 bytes, 5 calls fit: they
    // take a little over 512,000, and the roughly 8,000 bytes left are too few for a sixth.
    ASSERT_EQ(520192 / align8(perCall), accepted.size());
    // Accepted numbers must be 0, 1, 2 and so on without a gap: once one call was refused, no
    // later one of the same size may slip in while the service is stopped.
    for (size_t i = 0; i < accepted.size(); ++i) EXPECT_EQ(int32_t(i), accepted[i]);

    // Synchronous calls have the rest of the area: of two 300 KB calls one fits, and
    // the other fails without waiting.
    const std::vector<uint8_t> blob(300 * 1024, 0xa5);
    std::atomic<int> done{0};
    // The start value 1 means not finished: NO_ERROR is 0 and the errors are negative. The checks
    // below use it to find out which of the two calls has ended.
    std::atomic<status_t> results[2] = {{1}, {1}};
    for (std::atomic<status_t>& result : results) {
        callers.threads.emplace_back([&] {
            std::vector<uint8_t> back;
            // Stored before `done` is raised, so whoever sees the counter at 1 or 2 can rely on
            // that many results being there.
            result = echo->echoBlob(blob, &back);
            done++;
        });
    }
    ASSERT_TRUE(eventually([&] { return done.load() == 1; }, 30.0));
    // Which of the two calls gets the space depends on the threads' timing, so the finished one is
    // looked up: if the first is still 1, it is the second.
    EXPECT_EQ(FAILED_TRANSACTION, results[0] == 1 ? results[1].load() : results[0].load());
    const long peak = residentKb(mDaemon.pid());
    // About 100 MB of calls were offered, so a daemon that queued the refused ones would exceed
    // this limit of 32 MB clearly.
    EXPECT_LT(peak - before, 32 * 1024) << "binderd grew from " << before << " to " << peak << " KB";

    service.resume();
    ASSERT_TRUE(eventually([&] { return done.load() == 2; }, 30.0));
    EXPECT_EQ(NO_ERROR, results[0] == FAILED_TRANSACTION ? results[1].load() : results[0].load());
    IEcho::Log log;
    // One-way calls have no reply to wait for, so the service's log is polled. The loop waits for
    // at least the accepted number, and the comparison after it then fails on an extra, missing or
    // reordered call.
    ASSERT_TRUE(eventually([&] {
        log = echo->getLog();
        return log.seqs.size() >= accepted.size();
    }));
    EXPECT_EQ(accepted, log.seqs);
    // The area is free again once the calls are done.
    EXPECT_EQ(NO_ERROR, sendOnewaySeq(remote, 1000, filler));
    EXPECT_TRUE(eventually([&] { return echo->getLog().seqs.size() == accepted.size() + 1; }));
    const long after = residentKb(mDaemon.pid());
    EXPECT_LT(after - before, 32 * 1024) << "binderd kept " << after - before << " KB";
}

TEST_F(DaemonInput, ASlowReaderCostsNoMoreThanTheOutputLimit) {
    RawProcess p(mDaemon.socketPath());
    const std::string name(127, 'n');
    Words add;
    add.token().str16(name.c_str()).object(BINDER_TYPE_BINDER, 0x1000, 0x2000).i32(0);
    p.thread.transaction(0, 3, add.bytes, {add.bytes.size() - 28});
    ASSERT_EQ(0, p.thread.replyStatus());
    // LIST(0) names the newest service, this one: a reply of about three times the request.
    const std::vector<uint8_t> request = Raw::transactionFrame(0, 4, Words().token().i32(0).bytes, {});
    // One call is measured first, because the rest of the test counts replies in bytes. That works
    // because the requests are identical and so are their replies.
    p.thread.send(request.data(), request.size());
    uint32_t command;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(p.thread.read(&command, &payload));
    ASSERT_EQ(uint32_t(EVT_REPLY), command);
    const size_t replyBytes = sizeof(FrameHeader) + payload.size();

    // The reader keeps four batches of replies (2.4 MB) unread, so that the daemon's queue
    // never drains, while 64 MB go through it.
    const size_t batchCalls = 2000, lag = 4, batches = 110;
    std::vector<uint8_t> batch;
    // Joins 2000 complete requests into one buffer, so that a single send queues that many calls
    // without a reply being read in between.
    for (size_t i = 0; i < batchCalls; ++i) batch.insert(batch.end(), request.begin(), request.end());
    const long before = residentKb(mDaemon.pid());
    long peak = before;
    for (size_t i = 0; i < batches; ++i) {
        p.thread.send(batch.data(), batch.size());
        // The first four rounds only send. From the fifth on, each round sends one batch and reads
        // one batch of replies, so four batches stay unread throughout and are collected after the
        // loop.
        if (i >= lag) {
            ASSERT_TRUE(p.thread.drain(batchCalls * replyBytes)) << "batch " << i;
        }
        peak = std::max(peak, residentKb(mDaemon.pid()));
    }
    ASSERT_TRUE(p.thread.drain(lag * batchCalls * replyBytes));
    EXPECT_LT(peak - before, 32 * 1024) << "binderd grew from " << before << " to " << peak << " KB";
    // This reply is found only if the drains ended exactly on a frame boundary, so it also checks
    // that no reply was lost or had another size.
    p.thread.transaction(0, kPing, {}, {});
    EXPECT_EQ(0, p.thread.replyStatus());
}

TEST_F(DaemonInput, HeadersAnnouncingLargeFramesCostNothingUntilTheBytesCome) {
    const std::string path = mDaemon.socketPath();
    // The mask rounds the limit down to a multiple of 8, so the length breaks neither the size
    // limit nor the alignment rule and only the point under test remains.
    const FrameHeader large{uint32_t(kMaxFrameBytes & ~size_t(7)), CMD_TRANSACTION};
    const FrameHeader largeHello{uint32_t(kMaxFrameBytes & ~size_t(7)), CMD_HELLO};
    RawProcess p(path);
    const long before = residentKb(mDaemon.pid());
    std::deque<Raw> early, late;
    for (int i = 0; i < 100; ++i) {
        // Before a hello only a hello may come, and a hello has one size.
        early.emplace_back(path);
        // Odd rounds announce a transaction before any hello, even rounds a hello of the wrong
        // size. Both can be judged from the 8 header bytes, and nothing more is sent.
        early.back().send(i % 2 ? &large : &largeHello, sizeof large);
        // After it, a frame may be large, but its buffer fills only as its bytes arrive.
        late.emplace_back(path);
        ASSERT_EQ(0, late.back().hello(ROLE_THREAD, p.process.id));
        late.back().send(&large, sizeof large);
    }
    // Ten round trips give the daemon turns to take in the headers sent above before its memory is
    // read. The check for closed connections at the end, which does not wait, relies on this as
    // well.
    for (int i = 0; i < 10; ++i) {
        p.thread.transaction(0, kPing, {}, {});
        ASSERT_EQ(0, p.thread.replyStatus());
    }
    const long after = residentKb(mDaemon.pid());
    EXPECT_LT(after - before, 32 * 1024) << "binderd grew from " << before << " to " << after << " KB";
    for (Raw& raw : early) EXPECT_TRUE(raw.closedByDaemon(0)) << "closed on the header";
}

// An idle client costs the daemon a few kB, and what its connections used goes back to
// the system when the clients are gone.
TEST_F(DaemonInput, IdleClientsCostLittleAndTheirMemoryIsGivenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator pads and keeps memory of its own";
#endif
    const std::string path = mDaemon.socketPath();
    // At 4 KB for each client the limit is 1200 KB in total, and each client has two connections.
    constexpr int kClients = 300;
    const long before = residentKb(mDaemon.pid());
    std::deque<RawProcess> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(path);
        // Each client makes one call, so the figure covers connections that have been used and
        // then fall idle, not only freshly accepted ones.
        clients.back().thread.transaction(0, kPing, {}, {});
        ASSERT_EQ(0, clients.back().thread.replyStatus());
    }
    const long idle = residentKb(mDaemon.pid());
    EXPECT_LT(idle - before, kClients * 4) << "binderd grew from " << before << " to " << idle << " KB";
    clients.clear();
    RawProcess last(path);
    long after = 0;
    // Memory returns some time after the clients have gone, so it is polled. A new client's ping
    // in each round gives the daemon work to wake up for. The condition holds once less than half
    // of the growth is left: of 1000 KB, under 500.
    EXPECT_TRUE(eventually([&] {
        last.thread.transaction(0, kPing, {}, {});
        EXPECT_EQ(0, last.thread.replyStatus());
        after = residentKb(mDaemon.pid());
        return after - before < (idle - before) / 2;
    })) << "binderd kept " << after - before << " of " << idle - before << " KB";
}

TEST_F(DaemonInput, ConnectionsWithoutAHelloAreClosedAfterAFewSeconds) {
    const std::string path = mDaemon.socketPath();
    RawProcess p(path);  // done with its hello: stays open
    const HelloRequest hello{kMagic, kProtocolVersion, ROLE_PROCESS, 0};
    // Header and request lie next to each other as they do on the wire, so the first c.bytes bytes
    // of this object are a correct but unfinished hello.
    struct {
        FrameHeader h;
        HelloRequest hello;
    } frame = {{sizeof frame, CMD_HELLO}, hello};
    const struct {
        const char* name;
        size_t bytes;  // of a hello frame
    } cases[] = {{"nothing", 0}, {"the header", 8}, {"half a hello", 12}, {"all but one byte", sizeof frame - 1}};
    std::deque<Raw> silent;
    for (const auto& c : cases) {
        silent.emplace_back(path);
        if (c.bytes > 0) silent.back().send(&frame, c.bytes);
    }
    // Up to 60 seconds are allowed for each close. The connection with a single byte missing shows
    // that partial input does not exempt a client from the deadline.
    for (size_t i = 0; i < silent.size(); ++i) EXPECT_TRUE(silent[i].closedByDaemon(60000)) << cases[i].name;
    // This client connected before the silent ones and is still served, so the deadline applies to
    // the missing hello and not to the age of a connection.
    p.thread.transaction(0, kPing, {}, {});
    EXPECT_EQ(0, p.thread.replyStatus());
}

namespace {

// A file that cannot be opened counts as 0 lines, so this can be polled while the log does not
// exist yet. Lines longer than 511 characters are read in pieces, and each piece with the text
// counts.
size_t linesWith(const std::string& file, const char* text) {
    FILE* f = fopen(file.c_str(), "r");
    if (f == nullptr) return 0;
    size_t count = 0;
    char line[512];
    while (fgets(line, sizeof line, f) != nullptr)
        if (strstr(line, text) != nullptr) count++;
    fclose(f);
    return count;
}

int64_t realMillis() {
    platform::RealClock real;
    const timeval tv = real.now();
    // The seconds are widened before the multiplication, which would overflow where time_t has 32
    // bits.
    return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

}  // namespace

// binderd with few descriptors, filled up by clients: it pauses accepting instead of
// spinning, a new client gives up with a clear line, and once descriptors are free the
// daemon takes connections again.
TEST(DaemonAtItsDescriptorLimit, PausesAcceptingAndNewClientsGiveUp) {
    // mkdtemp writes the final name over the X characters in place, so the socket and log paths
    // may be put together only after it.
    std::string dir = std::string(P_tmpdir) + "/binderd-fds-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&dir[0]));
    const std::string path = dir + "/socket";
    const std::string log = dir + "/binderd.log";
    // Set in this process so that the library client forked further down finds this daemon; the
    // daemon itself gets the path as an argument.
    setenv("BINDER_SOCKET", path.c_str(), 1);
    const rlim_t limit = 48;
    ChildProcess daemon = ChildProcess::fork([&](int, int) {
        // Both the soft and the hard limit are 48. They are set in the child only and survive the
        // exec, so the test process keeps its own limit and can open more connections than the
        // daemon.
        const rlimit rl{limit, limit};
        // The daemon's error output goes to a file, because the test counts the lines in it.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0 || setrlimit(RLIMIT_NOFILE, &rl) != 0) return 126;
        std::vector<std::string> argv = builtProgram("binderd");
        argv.insert(argv.end(), {"--socket", path});
        std::vector<char*> args;
        // execvp wants writable char pointers and a null at the end. The pointers lead into the
        // strings of `argv`, which must stay unchanged until the call.
        for (std::string& a : argv) args.push_back(&a[0]);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        return 127;
    });
    ASSERT_TRUE(BinderdInstance::waitForSocket(path));

    std::deque<Raw> clients;
    const HelloRequest hello{kMagic, kProtocolVersion, ROLE_PROCESS, 0};
    // 64 connections against a limit of 48 descriptors, so the daemon cannot hold them all. The
    // connects still succeed, because the kernel queues them on the listening socket before they
    // are accepted.
    for (rlim_t i = 0; i < limit + 16; ++i) {
        clients.emplace_back(path);
        ASSERT_TRUE(clients.back().connected);
        // Only sent, without reading the answer as hello() would: the connections that are not
        // accepted get none, and each would cost a wait of 10 seconds.
        clients.back().frame(CMD_HELLO, &hello, sizeof hello);
    }
    ASSERT_TRUE(eventually([&] { return linesWith(log, "binderd: accept:") > 0; }, 30.0));
    const int64_t start = realMillis();

    // A separate process, so that the library starts there without an earlier connection. Its
    // output is captured, and the exit status is 0 only when the call fails with NO_INIT and both
    // messages were printed.
    ChildProcess client = ChildProcess::fork([](int, int) {
        status_t status = OK;
        const std::string out = testsupport::captureStdout([&] {
            Parcel data, reply;
            status = IPCThreadState::self()->transact(0, kPing, data, &reply, 0);
        });
        const bool clear = out.find("binderd is not reachable at") != std::string::npos &&
                           out.find("no answer from binderd within 5000 ms") != std::string::npos;
        if (!clear) fputs(out.c_str(), stderr);
        return status == NO_INIT && clear ? 0 : 1;
    });
    // Polled with a limit before wait(), so that a client that never gives up fails the test
    // instead of blocking it.
    ASSERT_TRUE(eventually([&] { return !client.running(); }, 60.0)) << "the client hangs";
    EXPECT_EQ(0, client.wait());
    const int64_t elapsed = realMillis() - start;
    // One line for each full log interval is allowed, plus two for the line already written before
    // `start` and one at the edge of an interval. An elapsed time of three and a half intervals
    // allows 2 + 3 = 5 lines, far fewer than a spinning loop would write.
    EXPECT_LE(linesWith(log, "binderd: accept:"), size_t(2 + elapsed / kAcceptLogIntervalMs))
        << "in " << elapsed << " ms";

    clients.clear();
    EXPECT_TRUE(eventually([&] {
        // Each attempt makes a new connection and needs an answered hello, since a bare connect
        // succeeds even while the daemon is not accepting.
        Raw raw(path);
        return raw.connected && raw.hello(ROLE_PROCESS) == 0;
    }, 30.0));
    daemon.kill(SIGTERM);
    EXPECT_EQ(0, daemon.wait());
    unlink(log.c_str());
    // rmdir removes only an empty directory, so the log goes first; the socket file is removed by
    // the daemon when it exits.
    rmdir(dir.c_str());
}

// ---------------------------------------------------------------------------------
// The program

namespace {

// Waits without a limit for the exit status, so it suits only arguments with which binderd is
// expected to end by itself.
int runToEnd(const std::vector<std::string>& extra) {
    std::vector<std::string> argv = builtProgram("binderd");
    argv.insert(argv.end(), extra.begin(), extra.end());
    return ChildProcess(argv).wait();
}

// An answered hello is required, not just an existing file or a successful connect. The temporary
// client disconnects on return, so the check can be repeated.
bool answers(const std::string& path) {
    Raw raw(path);
    return raw.connected && raw.hello(ROLE_PROCESS) == 0;
}

}  // namespace

TEST(DaemonProgram, SocketLifecycle) {
    // An array and not a string literal, because mkdtemp writes the final name into it.
    char dir[] = "/tmp/binderd-cli-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string path = std::string(dir) + "/nested/run/socket";

    std::vector<std::string> argv = builtProgram("binderd");
    argv.insert(argv.end(), {"--socket", path});
    ChildProcess daemon(argv);
    ASSERT_TRUE(BinderdInstance::waitForSocket(path)) << "the parent directories are made";
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The permissions must be exactly these, so that clients running as other users can connect
    // too.
    EXPECT_EQ(0666u, st.st_mode & 0777);
    EXPECT_TRUE(answers(path));

    // A second daemon on a live socket refuses to start and leaves the first alone.
    EXPECT_EQ(1, runToEnd({"--socket", path}));
    EXPECT_TRUE(answers(path));

    daemon.kill(SIGTERM);
    EXPECT_EQ(0, daemon.wait());
    EXPECT_NE(0, stat(path.c_str(), &st)) << "the socket is removed at exit";

    // A stale socket file (nobody listening) is replaced.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(0, bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    close(stale);
    EXPECT_FALSE(answers(path));
    // The socket comes from BINDER_SOCKET when --socket is not given.
    setenv("BINDER_SOCKET", path.c_str(), 1);
    daemon = ChildProcess(builtProgram("binderd"));
    // The stale file exists before the daemon starts, so its presence would prove nothing; only an
    // answered hello shows that the new daemon has taken the path over.
    EXPECT_TRUE(eventually([&] { return answers(path); }));
    // The first daemon was ended with SIGTERM; this one checks that SIGINT leads to the same
    // orderly exit with 0.
    daemon.kill(SIGINT);
    EXPECT_EQ(0, daemon.wait());

    EXPECT_EQ(2, runToEnd({"--bogus"}));
    // The innermost directory goes first, since rmdir removes only empty ones. This also depends
    // on the daemon having removed its socket.
    rmdir((std::string(dir) + "/nested/run").c_str());
    rmdir((std::string(dir) + "/nested").c_str());
    rmdir(dir);
}
