// binderd --kernel as the context manager of the kernel's binder driver, asked through
// raw commands: registration (root and binderd's own user only), lookup, the list newest
// first, and names that go when their owner dies. Skipped where there is no binder
// device; scripts/kernel-vm.sh runs it in a guest with Debian's kernel.
#include "KernelClient.h"

#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <memory>

using namespace kerneltest;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace {

constexpr uint32_t kGet = 1, kCheck = 2, kAdd = 3, kList = 4;
constexpr uint32_t kPing = 0x5f504e47;
constexpr uint32_t kEcho = 77;

Words request() { return std::move(Words().i32(0x100).str16("android.os.IServiceManager")); }

flat_binder_object localObject(uint64_t ptr) {
    flat_binder_object o{};
    o.hdr.type = BINDER_TYPE_BINDER;
    o.flags = 0x17f;
    o.binder = ptr;
    o.cookie = ptr + 1;
    return o;
}

// ADD `name` for a local object of `c`'s process: the reply's status, or the failure.
int addService(KernelClient& c, const std::string& name, uint64_t ptr) {
    Incoming reply;
    const int r = c.transact(0, kAdd, request().str16(name).object(localObject(ptr)).i32(0), &reply);
    if (r != 0) return r;
    return reply.statusOnly() ? reply.i32(0) : reply.i32(0) == 0 ? 0 : -1000;
}

// What CHECK or GET gives: the handle, 0 for "not found" (a 4-byte 0), -1 for anything else.
int64_t lookUp(KernelClient& c, uint32_t code, const std::string& name) {
    Incoming reply;
    if (c.transact(0, code, request().str16(name), &reply) != 0 || reply.statusOnly()) return -1;
    if (reply.offsets.empty()) return reply.data.size() == 4 && reply.i32(0) == 0 ? 0 : -1;
    const flat_binder_object* o = reply.object(0);
    return o != nullptr && o->hdr.type == BINDER_TYPE_HANDLE && o->handle != 0 ? int64_t(o->handle) : -1;
}

// The names LIST gives, newest first, up to the first refusal.
std::vector<std::string> listAll(KernelClient& c) {
    std::vector<std::string> names;
    for (int32_t n = 0; n < 100; ++n) {
        Incoming reply;
        if (c.transact(0, kList, request().i32(n), &reply) != 0 || reply.statusOnly()) break;
        names.push_back(reply.str16(0));
    }
    return names;
}

bool listed(KernelClient& c, const std::string& name) {
    for (const std::string& n : listAll(c))
        if (n == name) return true;
    return false;
}

// A service in a child: registers `names` for one object, says it is ready, answers
// kEcho calls with their first word + 1 and its pid until told to go, then ends.
ChildProcess startService(std::vector<std::string> names) {
    return ChildProcess::fork([names](int readyFd, int goFd) {
        KernelClient c;
        if (c.fd() < 0 || c.map() != 0) return 10;
        for (const std::string& name : names)
            if (addService(c, name, 0x1000) != 0) return 11;
        c.enterLooper();
        if (::write(readyFd, "r", 1) != 1) return 12;
        for (;;) {
            pollfd fds[2] = {{c.fd(), POLLIN, 0}, {goFd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) return 13;
            if (fds[1].revents != 0) return 0;
            Incoming in;
            if (!c.receive(&in)) return 14;
            if (c.reply(in, Words().i32(in.i32(0) + 1).i32(getpid())) != 0) return 15;
        }
    });
}

class KernelServiceManager : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sUnavailable = driverUnavailable();
        if (!sUnavailable.empty()) return;
        sDaemon = std::make_unique<ChildProcess>(
            std::vector<std::string>{testsupport::programPath("binderd"), "--kernel", devicePath()});
    }
    static void TearDownTestSuite() {
        if (!sDaemon) return;
        sDaemon->kill(SIGTERM);
        EXPECT_EQ(sDaemon->wait(), 0) << "binderd --kernel did not stop cleanly";
        sDaemon.reset();
    }
    void SetUp() override {
        if (!sUnavailable.empty()) GTEST_SKIP() << sUnavailable;
        ASSERT_GE(c.fd(), 0) << strerror(c.error());
        ASSERT_EQ(c.map(), 0);
        // Until binderd is the context manager, calls to handle 0 are dead replies.
        ASSERT_TRUE(eventually([&] {
            Incoming reply;
            return sDaemon->running() && c.transact(0, kPing, Words(), &reply) == 0;
        }, 20))
            << "binderd --kernel did not become the context manager (status " << sDaemon->wait() << ")";
    }

    static std::string sUnavailable;
    static std::unique_ptr<ChildProcess> sDaemon;
    KernelClient c;
};

std::string KernelServiceManager::sUnavailable;
std::unique_ptr<ChildProcess> KernelServiceManager::sDaemon;

TEST_F(KernelServiceManager, RegistersFindsAndListsNewestFirst) {
    ChildProcess one = startService({"kt.one"});
    ASSERT_TRUE(one.waitReady()) << "the service did not register: " << one.wait();
    ChildProcess two = startService({"kt.two"});
    ASSERT_TRUE(two.waitReady()) << "the service did not register: " << two.wait();

    const int64_t checked = lookUp(c, kCheck, "kt.one");
    ASSERT_GT(checked, 0);
    EXPECT_EQ(lookUp(c, kGet, "kt.one"), checked) << "one handle per object in a process";
    EXPECT_EQ(lookUp(c, kCheck, "kt.missing"), 0);
    // The handle reaches the registered object.
    Incoming reply;
    ASSERT_EQ(c.transact(uint32_t(checked), kEcho, Words().i32(41), &reply), 0);
    EXPECT_EQ(reply.i32(0), 42);

    const std::vector<std::string> names = listAll(c);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "kt.two");
    EXPECT_EQ(names[1], "kt.one");

    // Wrong descriptor or a bad name: status -1.
    Incoming refused;
    ASSERT_EQ(c.transact(0, kCheck, Words().i32(0x100).str16("android.os.INothing").str16("kt.one"), &refused), 0);
    EXPECT_TRUE(refused.statusOnly());
    EXPECT_EQ(refused.i32(0), -1);
    EXPECT_EQ(addService(c, "", 0x2000), -1);
    EXPECT_EQ(addService(c, std::string(128, 'n'), 0x2000), -1);
    one.go();
    two.go();
    EXPECT_EQ(one.wait(), 0);
    EXPECT_EQ(two.wait(), 0);
}

// Re-adding a live name hands it to the new object; the old one's death leaves it.
TEST_F(KernelServiceManager, ReAddingALiveNameReplacesIt) {
    ChildProcess first = startService({"kt.same"});
    ASSERT_TRUE(first.waitReady()) << "the service did not register: " << first.wait();
    ChildProcess second = startService({"kt.same"});
    ASSERT_TRUE(second.waitReady()) << "the service did not register: " << second.wait();
    auto ownerPid = [&] {
        const int64_t handle = lookUp(c, kCheck, "kt.same");
        Incoming reply;
        if (handle <= 0 || c.transact(uint32_t(handle), kEcho, Words().i32(1), &reply) != 0) return -1;
        return reply.i32(4);
    };
    EXPECT_EQ(ownerPid(), second.pid());
    first.kill(SIGKILL);
    first.wait();
    // Its death is the first's own: wait for it to have been seen, by a name of its.
    ChildProcess marker = startService({"kt.marker"});
    ASSERT_TRUE(marker.waitReady());
    marker.kill(SIGKILL);
    marker.wait();
    ASSERT_TRUE(eventually([&] { return lookUp(c, kCheck, "kt.marker") == 0; }));
    EXPECT_EQ(ownerPid(), second.pid());
    second.go();
    EXPECT_EQ(second.wait(), 0);
}

TEST_F(KernelServiceManager, RefusesRegistrationToAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to call as another user";
    ASSERT_EQ(seteuid(4321), 0);
    const int refused = addService(c, "kt.other", 0x3000);
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(lookUp(c, kCheck, "kt.other"), 0);
    EXPECT_FALSE(listed(c, "kt.other"));
    // Root may. Its own object comes back to it as the object itself, not a handle.
    EXPECT_EQ(addService(c, "kt.root", 0x3000), 0);
    Incoming reply;
    ASSERT_EQ(c.transact(0, kCheck, request().str16("kt.root"), &reply), 0);
    const flat_binder_object* o = reply.object(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->hdr.type, BINDER_TYPE_BINDER);
    EXPECT_EQ(o->binder, 0x3000u);
    EXPECT_EQ(o->cookie, 0x3001u);
}

TEST_F(KernelServiceManager, DropsTheNamesOfADeadService) {
    ChildProcess service = startService({"kt.dying", "kt.dying.too"});
    ASSERT_TRUE(service.waitReady()) << "the service did not register: " << service.wait();
    ASSERT_GT(lookUp(c, kCheck, "kt.dying"), 0);
    ASSERT_TRUE(listed(c, "kt.dying.too"));
    service.kill(SIGKILL);
    service.wait();
    EXPECT_TRUE(eventually([&] { return lookUp(c, kCheck, "kt.dying") == 0; }));
    EXPECT_EQ(lookUp(c, kCheck, "kt.dying.too"), 0);
    EXPECT_FALSE(listed(c, "kt.dying"));
    EXPECT_FALSE(listed(c, "kt.dying.too"));
    // The name can be taken again, by a live service.
    ChildProcess again = startService({"kt.dying"});
    ASSERT_TRUE(again.waitReady()) << "the service did not register again: " << again.wait();
    EXPECT_GT(lookUp(c, kCheck, "kt.dying"), 0);
    again.go();
    EXPECT_EQ(again.wait(), 0);
}

}  // namespace
