// Hostile peers on the direct path, speaking raw frames on links they got as any client
// does: callers that stop in the middle of a call or never read their replies, on more
// links than the service has loopers; callers whose links would take all of a service's
// descriptors; a caller that has a root service finish its call; a size that wraps where
// size_t has 32 bits; and a child made by fork() calling on its parent's warm route. Everyone else is still served at once, and
// the service is never reported dead.
#include "EchoProcesses.h"
#include "HostilePeer.h"

#include <BinderWire.h>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace android;
using namespace binderwire;
using namespace ipctest;
using testsupport::ChildProcess;

namespace {

constexpr double kPrompt = 10.0;
constexpr uint32_t kNobody = 65534;

// A hostile client of `service`: it gets `links` links and says it is ready; at go() it
// leaves each as `how` says, says so again, and holds them.
int hostile(const char* service, Stall how, int links, int ready, int go) {
    const sp<IEcho> echo = lookup(service);
    if (echo == nullptr) return 90;
    std::vector<RawLink> held;
    for (int i = 0; i < links; ++i) {
        held.push_back(grabLink(echo));
        if (held.back().call < 0) return 91;
    }
    const char byte = 'r';
    char g;
    if (write(ready, &byte, 1) != 1 || read(go, &g, 1) != 1) return 93;
    for (const RawLink& link : held)
        if (!stall(link, how)) return 92;
    if (write(ready, &byte, 1) != 1) return 93;
    return read(go, &g, 1) == 1 ? 0 : 94;
}

class HostilePeers : public EchoProcesses {
protected:
    // A service whose process may hold only a few descriptors more than it has at start.
    ChildProcess& startScarceService(const char* name, int spare) {
        mChildren.push_back(ChildProcess::fork([=](int ready, int gate) {
            const rlimit limit{rlim_t(openFds().size() + size_t(spare)), rlim_t(openFds().size() + size_t(spare))};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 80;
            return serveEcho(name, ready, gate, 1, -1, 0);
        }));
        EXPECT_TRUE(mChildren.back().waitReady()) << "service " << name << " did not start";
        return mChildren.back();
    }
    // Starts a hostile client; it is ready once it has its links.
    ChildProcess& startHostile(const char* service, Stall how, int links) {
        mChildren.push_back(ChildProcess::fork(
            [=](int ready, int go) { return hostile(service, how, links, ready, go); }));
        EXPECT_TRUE(mChildren.back().waitReady()) << "the hostile client of " << service << " did not get ready";
        return mChildren.back();
    }
};

// 0 when the service ends the link without answering; 85 when nothing comes in time,
// 86 when an answer comes.
int linkEnded(const RawLink& link) {
    pollfd p{link.reply, POLLIN, 0};
    if (poll(&p, 1, int(kPrompt * 1000)) != 1) return 85;
    uint8_t byte;
    return recv(link.reply, &byte, 1, 0) == 0 ? 0 : 86;
}

}  // namespace

TEST_F(HostilePeers, CallersStoppedInTheirCallsOnEveryLooperLeaveTheServiceServingEveryoneElse) {
    // One looper (a service with startThreadPool() alone), and the default pool of 16.
    const struct {
        const char* name;
        int maxThreads;
        int links;  // per kind of stall: one more than the service can have loopers
    } services[] = {{"test.one", 0, 2}, {"test.pool", -1, 17}};
    
    for (const auto& s : services) startService(s.name, 1, -1, s.maxThreads);
    std::vector<ChildProcess*> hostiles;
    for (const auto& s : services)
        for (Stall how : kStalls) hostiles.push_back(&startHostile(s.name, how, s.links));
    for (ChildProcess* h : hostiles) {
        h->go();
        ASSERT_TRUE(h->waitReady()) << "a hostile client could not write on its links";
    }

    for (const auto& s : services) {
        SCOPED_TRACE(s.name);
        const sp<IEcho> echo = lookup(s.name);
        ASSERT_NE(nullptr, echo);
        // Direct calls (the first goes through binderd and sets up the route), from two
        // threads, and a call carrying an object, which binderd brings.
        AsyncCall& direct = startCall([echo] {
            for (int i = 0; i < 5; ++i)
                if (plainCall(echo) != NO_ERROR) return 1;
            std::thread second([echo] { plainCall(echo); });
            second.join();
            return plainCall(echo) == NO_ERROR ? 0 : 2;
        });
        AsyncCall& brokered = startCall([echo] {
            const sp<IBinder> local = new BBinder;
            return echo->echoBinder(local) == local ? 0 : 1;
        });
        ASSERT_TRUE(direct.returned(kPrompt)) << "a direct call waits behind the hostile links";
        ASSERT_TRUE(brokered.returned(kPrompt)) << "a call through binderd waits behind the hostile links";
        EXPECT_EQ(0, direct.result());
        EXPECT_EQ(0, brokered.result());
        EXPECT_TRUE(IInterface::asBinder(echo)->isBinderAlive());
    }
    for (ChildProcess* h : hostiles) EXPECT_TRUE(h->running()) << "a hostile client did not keep its links";
}

TEST_F(HostilePeers, LinksPastWhatAServiceMayHoldGoThroughBinderdAndTheServiceIsNeverReportedDead) {
    // A service that runs out of descriptors after a few links, and one bounded only by
    // the links per pair of processes, each with a client holding duplicates of more
    // links than that.
    startScarceService("test.scarce", 12);
    startService("test.echo");
    const char* const names[] = {"test.scarce", "test.echo"};
    for (const char* name : names) {
        mChildren.push_back(ChildProcess::fork([name](int ready, int go) {
            const sp<IEcho> echo = lookup(name);
            if (echo == nullptr) return 90;
            std::vector<RawLink> held;
            for (uint32_t i = 0; i < kMaxDirectLinksPerPair + 8; ++i) held.push_back(grabLink(echo));
            // Its own calls, from threads with refused links, are served all the same.
            for (int i = 0; i < 4; ++i) {
                status_t st = UNKNOWN_ERROR;
                std::thread([&] {
                    for (int c = 0; c < 3 && (st = plainCall(echo)) == NO_ERROR; ++c) {
                    }
                }).join();
                if (st != NO_ERROR) return 100 + i;
            }
            if (!IInterface::asBinder(echo)->isBinderAlive()) return 95;
            const char byte = 'r';
            if (write(ready, &byte, 1) != 1) return 93;
            char g;
            return read(go, &g, 1) == 1 ? 0 : 94;
        }));
        ASSERT_TRUE(mChildren.back().waitReady()) << "the client holding links to " << name << " failed";
    }

    for (const char* name : names) {
        SCOPED_TRACE(name);
        const sp<IEcho> echo = lookup(name);
        ASSERT_NE(nullptr, echo);
        // Threads that start, call and end, one after the other, and many at once.
        AsyncCall& churn = startCall([echo] {
            for (int t = 0; t < 100; ++t) {
                status_t st = UNKNOWN_ERROR;
                std::thread([&] { st = plainCall(echo) == NO_ERROR ? plainCall(echo) : UNKNOWN_ERROR; }).join();
                if (st != NO_ERROR) return 1;
            }
            std::atomic<int> failed{0};
            std::vector<std::thread> threads;
            for (uint32_t t = 0; t < kMaxDirectLinksPerPair + 8; ++t)
                threads.emplace_back([&] {
                    for (int c = 0; c < 3; ++c)
                        if (plainCall(echo) != NO_ERROR) failed++;
                });
            for (std::thread& t : threads) t.join();
            return failed.load() == 0 ? 0 : 2;
        });
        ASSERT_TRUE(churn.returned(60.0));
        EXPECT_EQ(0, churn.result());
        EXPECT_TRUE(IInterface::asBinder(echo)->isBinderAlive()) << "a live service was reported dead";
    }
    for (ChildProcess& c : mChildren) EXPECT_TRUE(c.running());
}

TEST_F(HostilePeers, ACallThatARootServiceFinishesDoesNotRunAsRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "the hostile side switches to another user";
    startService("test.echo");
    startService("test.deputy");
    ChildProcess caller = ChildProcess::fork([](int, int) {
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0)
            return 80;
        const sp<IEcho> echo = lookup("test.echo");
        const sp<IEcho> deputy = lookup("test.deputy");
        if (echo == nullptr || deputy == nullptr) return 81;
        const RawLink link = grabLink(echo);
        if (link.call < 0) return 82;
        // who(), whose last 8 bytes (data who() does not read) the deputy's report supplies.
        Parcel data;
        data.writeInterfaceToken(IEcho::descriptor);
        data.writeInt64(0);
        const std::vector<uint8_t> f = callFrame(IEcho::WHO, data);
        static_assert(sizeof kDumpReport == 8, "the report fills the call's last 8 bytes");
        if (!writeBytes(link.call, f.data(), f.size() - 8)) return 83;
        if (IInterface::asBinder(deputy)->dump(link.call, Vector<String16>()) != NO_ERROR) return 84;
        // The service ends the link without running the call.
        return linkEnded(link);
    });
    EXPECT_EQ(0, caller.wait()) << "85: the call still waits; 86: it ran";
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(NO_ERROR, plainCall(echo));
}

TEST_F(HostilePeers, AFrameWhoseSizeWouldWrapEndsItsLinkAndTheServiceServesOn) {
    startService("test.echo");
    ChildProcess caller = ChildProcess::fork([](int, int) {
        const sp<IEcho> echo = lookup("test.echo");
        if (echo == nullptr) return 81;
        const RawLink link = grabLink(echo);
        if (link.call < 0) return 82;
        // No data, and a size that pads to 0 where size_t has 32 bits.
        const std::vector<uint8_t> f = directFrame(DIRECT_CALL, IEcho::ECHO_INT, 0xfffffff9u, Parcel(), 0);
        if (!writeBytes(link.call, f.data(), f.size())) return 83;
        return linkEnded(link);
    });
    EXPECT_EQ(0, caller.wait()) << "85: the link is still open; 86: the call was answered";
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(NO_ERROR, plainCall(echo));
}

TEST_F(HostilePeers, AChildMadeByForkCallsOnItsParentsWarmRouteThroughBinderd) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(NO_ERROR, plainCall(echo));
    ChildProcess child = ChildProcess::fork([echo](int, int) {
        for (int i = 0; i < 3; ++i)
            if (plainCall(echo) != NO_ERROR) return 1 + i;
        return IInterface::asBinder(echo)->isBinderAlive() ? 0 : 10;
    });
    EXPECT_EQ(0, child.wait());
    EXPECT_EQ(NO_ERROR, plainCall(echo));
    EXPECT_TRUE(IInterface::asBinder(echo)->isBinderAlive());
}
