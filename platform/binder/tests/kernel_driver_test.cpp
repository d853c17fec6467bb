// What the kernel's binder driver does, seen through raw commands: the protocol version,
// the receive area and its limit, a call between two processes with the caller's
// identity, calls without a context manager, and the death notice of a context manager
// that dies. Skipped where there is no binder device or a context manager serves it
// already; scripts/kernel-vm.sh runs it in a guest with Debian's kernel.
#include "KernelClient.h"

#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

using namespace kerneltest;
using testsupport::ChildProcess;

namespace {

class KernelDriver : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = driverUnavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

// Becomes the context manager; the slot of one that has just died is freed by the driver's
// deferred work, so a moment's wait may be needed.
int takeContextManager(KernelClient& c) {
    int r = -EBUSY;
    for (int i = 0; i < 500 && r == -EBUSY; ++i) {
        r = c.becomeContextManager();
        if (r == -EBUSY) usleep(10 * 1000);
    }
    return r;
}

// A context manager in a child: answers each synchronous call with what it saw of every
// call since the last answer (code, sender pid, sender euid, flags, target pointer, first
// data word), and one-way calls with nothing. Ends after `calls` calls.
ChildProcess startRecorder(int calls) {
    return ChildProcess::fork([calls](int readyFd, int) {
        KernelClient c;
        if (c.fd() < 0 || c.map() != 0) return 10;
        if (takeContextManager(c) != 0) return 11;
        c.enterLooper();
        if (::write(readyFd, "r", 1) != 1) return 12;
        Words seen;
        for (int i = 0; i < calls; ++i) {
            Incoming in;
            if (!c.receive(&in)) return 13;
            seen.i32(int32_t(in.tr.code))
                .i32(in.tr.sender_pid)
                .i32(int32_t(in.tr.sender_euid))
                .i32(int32_t(in.tr.flags))
                .i32(int32_t(in.tr.target.ptr))
                .i32(in.i32(0));
            if (in.tr.flags & TF_ONE_WAY) {
                c.release(in);
                continue;
            }
            if (c.reply(in, seen) != 0) return 14;
            seen = Words();
        }
        return 0;
    });
}

struct Seen {
    uint32_t code;
    pid_t pid;
    uid_t euid;
    uint32_t flags;
    uint32_t target;
    int32_t word;
};

std::vector<Seen> seenIn(const Incoming& reply) {
    std::vector<Seen> out;
    for (size_t at = 0; at + 24 <= reply.data.size(); at += 24) {
        out.push_back({uint32_t(reply.i32(at)), reply.i32(at + 4), uid_t(reply.i32(at + 8)),
                       uint32_t(reply.i32(at + 12)), uint32_t(reply.i32(at + 16)), reply.i32(at + 20)});
    }
    return out;
}

TEST_F(KernelDriver, SpeaksTheHeadersProtocolAndMapsTheReceiveAreaReadOnlyOnce) {
    KernelClient c;
    ASSERT_GE(c.fd(), 0) << strerror(c.error());
    EXPECT_EQ(c.version(), BINDER_CURRENT_PROTOCOL_VERSION);
    EXPECT_EQ(c.setMaxThreads(15), 0);
    // The area belongs to the driver: a writable mapping is refused.
    void* writable = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE, c.fd(), 0);
    EXPECT_EQ(writable, MAP_FAILED);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(c.map(), 0);
    EXPECT_EQ(c.map(), -EBUSY) << "a second receive area";
}

// The caller's identity as the driver reports it: the process id (not the thread's) for a
// synchronous call, 0 for a one-way call, and the effective uid the caller has when it
// calls (not its real uid, nor the one it opened the device with).
TEST_F(KernelDriver, ReportsTheCallersProcessAndEffectiveUid) {
    ChildProcess server = startRecorder(3);
    ASSERT_TRUE(server.waitReady()) << "the context manager did not start: " << server.wait();

    KernelClient c;
    ASSERT_GE(c.fd(), 0) << strerror(c.error());
    ASSERT_EQ(c.map(), 0);
    const bool root = geteuid() == 0;
    const uid_t own = geteuid(), callingAs = root ? 4321 : own;
    if (root) {
        ASSERT_EQ(seteuid(callingAs), 0);
    }
    EXPECT_EQ(c.transact(0, 1, Words().i32(11), nullptr, TF_ONE_WAY), 0);
    Incoming reply;
    const int result = c.transact(0, 2, Words().i32(22), &reply);
    if (root) {
        ASSERT_EQ(seteuid(own), 0);
    }
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(reply.statusOnly());
    std::vector<Seen> seen = seenIn(reply);
    ASSERT_EQ(seen.size(), 2u);

    // From another thread of the caller, with its own euid again.
    int threadResult = -1;
    Incoming threadReply;
    std::thread([&] { threadResult = c.transact(0, 3, Words().i32(33), &threadReply); }).join();
    ASSERT_EQ(threadResult, 0);
    const std::vector<Seen> fromThread = seenIn(threadReply);
    ASSERT_EQ(fromThread.size(), 1u);
    seen.push_back(fromThread[0]);

    const struct {
        const char* what;
        Seen expected;
    } cases[] = {
        {"one-way", {1, 0, callingAs, TF_ONE_WAY, 0, 11}},
        {"synchronous", {2, getpid(), callingAs, 0, 0, 22}},
        {"from another thread", {3, getpid(), own, 0, 0, 33}},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Seen& got = seen[i];
        const Seen& expected = cases[i].expected;
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(got.code, expected.code);
        EXPECT_EQ(got.pid, expected.pid);
        EXPECT_EQ(got.euid, expected.euid);
        EXPECT_EQ(got.flags, expected.flags);
        EXPECT_EQ(got.target, expected.target) << "the context manager's node has pointer 0";
        EXPECT_EQ(got.word, expected.word);
    }
    EXPECT_EQ(server.wait(), 0);
}

TEST_F(KernelDriver, CallsWithoutAContextManagerOrToAnUnknownHandleFail) {
    ChildProcess server = startRecorder(0);
    ASSERT_TRUE(server.waitReady()) << "the context manager did not start: " << server.wait();
    ASSERT_EQ(server.wait(), 0);
    KernelClient c;
    ASSERT_GE(c.fd(), 0) << strerror(c.error());
    ASSERT_EQ(c.map(), 0);
    // Its death frees the slot only after the driver's deferred work: until then the
    // call reaches a dead process, after it no one. Both are a dead reply.
    EXPECT_EQ(c.transact(0, 1, Words().i32(1), nullptr), int(BR_DEAD_REPLY));
    EXPECT_EQ(c.transact(0, 1, Words().i32(1), nullptr, TF_ONE_WAY), int(BR_DEAD_REPLY));
    EXPECT_EQ(c.transact(7, 1, Words().i32(1), nullptr), int(BR_FAILED_REPLY));
}

// The receiver's area bounds what is in flight to it: a call that does not fit fails
// (BR_FAILED_REPLY) and reaches no one, one-way calls get half of the area, and freed
// buffers give their space back.
TEST_F(KernelDriver, ACallThatDoesNotFitTheReceiveAreaFailsAloneAndNothingLeaks) {
    const size_t area = 128 * 1024;  // the recorder's
    constexpr int kFitting = 4;
    ChildProcess server = startRecorder(kFitting + 2);
    ASSERT_TRUE(server.waitReady()) << "the context manager did not start: " << server.wait();
    KernelClient c;
    ASSERT_GE(c.fd(), 0) << strerror(c.error());
    ASSERT_EQ(c.map(), 0);
    auto sized = [](size_t bytes) {
        Words w;
        w.bytes.assign(bytes, 0);
        return w;
    };
    Incoming reply;
    EXPECT_EQ(c.transact(0, 1, sized(area + 4096), &reply), int(BR_FAILED_REPLY)) << "larger than the area";
    EXPECT_EQ(c.transact(0, 2, sized(area * 3 / 4), nullptr, TF_ONE_WAY), int(BR_FAILED_REPLY))
        << "a one-way call beyond half the area";
    // Each takes half of the area: only the space of the ones before, freed, lets it in.
    for (int i = 0; i < kFitting; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.transact(0, 3, sized(area / 2), &reply), 0);
    }
    EXPECT_EQ(c.transact(0, 4, sized(area / 4), nullptr, TF_ONE_WAY), 0);
    ASSERT_EQ(c.transact(0, 5, Words().i32(5), &reply), 0);
    const std::vector<Seen> seen = seenIn(reply);
    ASSERT_EQ(seen.size(), 2u) << "the calls that failed reached the server";
    EXPECT_EQ(seen[0].code, 4u);
    EXPECT_EQ(seen[1].code, 5u);
    EXPECT_EQ(server.wait(), 0);
}

// A death notice on handle 0 comes once, when the context manager's process ends.
TEST_F(KernelDriver, TellsOnceThatTheContextManagerDied) {
    ChildProcess server = ChildProcess::fork([](int readyFd, int goFd) {
        KernelClient c;
        if (c.fd() < 0 || c.map() != 0 || takeContextManager(c) != 0) return 10;
        char b;
        if (::write(readyFd, "r", 1) != 1 || ::read(goFd, &b, 1) != 1) return 11;
        return 0;
    });
    ASSERT_TRUE(server.waitReady());
    KernelClient c;
    ASSERT_GE(c.fd(), 0) << strerror(c.error());
    ASSERT_EQ(c.map(), 0);
    c.enterLooper();  // as a pool thread would
    ASSERT_EQ(c.watch(0, 0x1234), 0);
    EXPECT_FALSE(c.waitDeath(100)) << "a notice while the context manager lives";
    server.go();
    ASSERT_EQ(server.wait(), 0);
    ASSERT_TRUE(c.waitDeath(10000));
    EXPECT_EQ(c.deaths(), std::vector<binder_uintptr_t>{0x1234});
    EXPECT_FALSE(c.waitDeath(200)) << "a second notice";
}

}  // namespace
