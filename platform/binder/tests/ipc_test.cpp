// Binder across processes, through a real binderd on a private socket: lookup and
// registration, objects going out and coming back, call-backs, the thread pool,
// one-way ordering, reference counting across processes, death, and clean exits.
#include "EchoProcesses.h"

#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <platform/Clock.h>
#include <testsupport/Pattern.h>
#include <testsupport/Process.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace android;
using namespace ipctest;
using testsupport::BinderdInstance;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::threadName;

namespace {

class Ipc : public EchoProcesses {};

}  // namespace

// ---------------------------------------------------------------------------------
// Service manager

TEST_F(Ipc, ServiceIsRegisteredFoundAndListed) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(42, echo->echoInt(41));
    EXPECT_EQ(nullptr, defaultServiceManager()->checkService(String16("test.absent")));

    const Vector<String16> names = defaultServiceManager()->listServices();
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(String16("test.echo"), names[0]);

    // The same lookup twice gives the one proxy of that handle.
    EXPECT_EQ(IInterface::asBinder(echo).get(),
              defaultServiceManager()->checkService(String16("test.echo")).get());
}

TEST_F(Ipc, ReAddingALiveNameReplacesIt) {
    startService("test.echo", 1);
    startService("test.echo", 100);
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(141, echo->echoInt(41));
    EXPECT_EQ(1u, defaultServiceManager()->listServices().size());
}

TEST_F(Ipc, ServiceNamesAreOneTo127Characters) {
    const sp<IServiceManager> sm = defaultServiceManager();
    const sp<IBinder> service = new EchoService;
    const struct {
        size_t length;
        status_t expected;
    } cases[] = {{0, PERMISSION_DENIED}, {1, NO_ERROR}, {127, NO_ERROR}, {128, PERMISSION_DENIED}};
    for (const auto& c : cases) {
        const String16 name(std::string(c.length, 'n').c_str());
        EXPECT_EQ(c.expected, sm->addService(name, service)) << "length " << c.length;
    }
    EXPECT_EQ(PERMISSION_DENIED, sm->addService(String16("test.null"), nullptr));
    EXPECT_EQ(2u, sm->listServices().size());
}

// More services than the tables once held, all in one process: each is found and listed
// newest first, a client holds a handle on every one, a name taken over by another
// process moves with it, and the owner's death removes exactly what it still owned.
TEST_F(Ipc, ThousandsOfServicesAreFoundListedAndGoWithTheirOwner) {
    constexpr int kCount = 5000;
    auto bulkName = [](int i) { return String16(("bulk." + std::to_string(i)).c_str()); };
    startService("test.echo");
    ChildProcess owner = ChildProcess::fork([&](int ready, int) {
        ProcessState::self()->startThreadPool();
        for (int i = 0; i < kCount; ++i)
            if (defaultServiceManager()->addService(bulkName(i), new BBinder) != NO_ERROR) return 10;
        const char byte = 'r';
        if (write(ready, &byte, 1) != 1) return 11;
        for (;;) pause();
    });
    ASSERT_TRUE(owner.waitReady());
    const sp<IServiceManager> sm = defaultServiceManager();

    const Vector<String16> names = sm->listServices();
    ASSERT_EQ(size_t(kCount + 1), names.size());
    for (int i = 0; i < kCount; ++i)
        if (names[size_t(i)] != bulkName(kCount - 1 - i)) FAIL() << "list position " << i;
    EXPECT_EQ(String16("test.echo"), names[kCount]);

    std::vector<sp<IBinder>> held;
    std::set<IBinder*> distinct;
    for (int i = 0; i < kCount; ++i) {
        held.push_back(sm->checkService(bulkName(i)));
        ASSERT_NE(nullptr, held.back()) << i;
        distinct.insert(held.back().get());
    }
    EXPECT_EQ(size_t(kCount), distinct.size());
    EXPECT_EQ(NO_ERROR, held.back()->pingBinder());

    const sp<IBinder> mine = new BBinder;
    ASSERT_EQ(NO_ERROR, sm->addService(bulkName(0), mine));
    EXPECT_EQ(mine, sm->checkService(bulkName(0)));

    owner.kill();
    EXPECT_TRUE(eventually([&] { return sm->listServices().size() == 2; }, 30.0));
    const Vector<String16> left = sm->listServices();
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(bulkName(0), left[0]);
    EXPECT_EQ(String16("test.echo"), left[1]);
    EXPECT_EQ(mine, sm->checkService(bulkName(0)));
    EXPECT_EQ(nullptr, sm->checkService(bulkName(kCount - 1)));
    EXPECT_EQ(DEAD_OBJECT, held.back()->pingBinder());
    EXPECT_EQ(42, lookup("test.echo")->echoInt(41));
}

TEST_F(Ipc, RegistrationIsRefusedToOtherUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client under another uid";
    ChildProcess nobody = ChildProcess::fork([](int, int) {
        if (setgid(65534) != 0 || setuid(65534) != 0) return 20;
        const status_t st = defaultServiceManager()->addService(String16("test.nobody"), new EchoService);
        return st == PERMISSION_DENIED ? 0 : 21;
    });
    EXPECT_EQ(0, nobody.wait());
    EXPECT_EQ(nullptr, defaultServiceManager()->checkService(String16("test.nobody")));
}

TEST_F(Ipc, IdentityIsTheCallersAtEachCallNotAtConnect) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client that gives up root";
    startService("test.echo");
    // A client that connects and calls as root, then drops to another user: all of it,
    // or only its effective ids.
    const struct {
        const char* how;
        bool effectiveOnly;
    } drops[] = {{"setuid", false}, {"seteuid", true}};
    // Both are forked before this process talks binder, which a child would inherit.
    std::vector<ChildProcess> clients;
    for (const auto& d : drops) {
        clients.push_back(ChildProcess::fork([&](int ready, int go) {
            char g;
            if (read(go, &g, 1) != 1) return 69;
            const sp<IServiceManager> sm = defaultServiceManager();
            const sp<IEcho> echo = lookup("test.echo");
            if (echo == nullptr) return 70;
            if (echo->who().uid != 0) return 71;
            if (sm->addService(String16("test.before"), new EchoService) != NO_ERROR) return 72;
            const bool dropped = d.effectiveOnly ? setegid(65534) == 0 && seteuid(65534) == 0
                                                 : setgid(65534) == 0 && setuid(65534) == 0;
            if (!dropped) return 73;
            if (echo->who().uid != 65534) return 74;
            if (sm->addService(String16("test.after"), new EchoService) != PERMISSION_DENIED) return 75;
            if (sm->addService(String16("test.echo"), new EchoService(500)) != PERMISSION_DENIED) return 76;
            // A thread that connects only now belongs to the process all the same.
            int32_t fromNewThread = -1;
            std::thread([&] { fromNewThread = echo->who().uid; }).join();
            if (fromNewThread != 65534) return 77;
            const char byte = 'r';
            if (write(ready, &byte, 1) != 1) return 78;
            return read(go, &g, 1) == 1 ? 0 : 79;
        }));
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        const auto& d = drops[i];
        ChildProcess& client = clients[i];
        client.go();
        ASSERT_TRUE(client.waitReady()) << d.how << ": the client ended with " << client.wait();
        // The name it tried to take over still leads to its service; nothing was added.
        const sp<IEcho> echo = lookup("test.echo");
        ASSERT_NE(nullptr, echo) << d.how;
        EXPECT_EQ(2, echo->echoInt(1)) << d.how;
        EXPECT_EQ(nullptr, defaultServiceManager()->checkService(String16("test.after"))) << d.how;
        EXPECT_NE(nullptr, defaultServiceManager()->checkService(String16("test.before"))) << d.how;
        client.go();
        EXPECT_EQ(0, client.wait()) << d.how;
    }
}

TEST_F(Ipc, GetServiceOfAnAbsentNameWaitsFiveTimesThenGivesNull) {
    const sp<IServiceManager> sm = defaultServiceManager();
    platform::ManualClock clock;
    platform::ScopedClock useClock(&clock);
    fflush(stdout);
    testing::internal::CaptureStdout();
    const sp<IBinder> found = sm->getService(String16("test.absent"));
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(5000000u, clock.sleptMicros());
    const testsupport::Pattern line(R"(I/ServiceManager\( \d+ \d+\): Waiting for service test\.absent\.\.\.\n)");
    EXPECT_EQ(5u, line.count(out)) << out;
}

TEST_F(Ipc, CheckServiceDoesNotWait) {
    platform::ManualClock clock;
    platform::ScopedClock useClock(&clock);
    EXPECT_EQ(nullptr, defaultServiceManager()->checkService(String16("test.absent")));
    EXPECT_EQ(0u, clock.sleptMicros());
}

// ---------------------------------------------------------------------------------
// Objects across processes

TEST_F(Ipc, OwnObjectComesBackAsItself) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<IBinder> mine = new EchoService(7);
    const sp<IBinder> back = echo->echoBinder(mine);
    EXPECT_EQ(mine.get(), back.get());
    EXPECT_NE(nullptr, back->localBinder());

    // A remote object sent back to its owner's peer stays the same proxy.
    const sp<IBinder> remote = IInterface::asBinder(echo);
    EXPECT_EQ(remote.get(), echo->echoBinder(remote).get());
    EXPECT_EQ(nullptr, echo->echoBinder(nullptr));
}

TEST_F(Ipc, ThirdProcessObjectIsPassedOn) {
    startService("test.b", 1);
    startService("test.c", 1000);
    const sp<IEcho> b = lookup("test.b");
    const sp<IBinder> c = defaultServiceManager()->checkService(String16("test.c"));
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, c);
    ASSERT_NE(nullptr, c->remoteBinder());
    // b calls c through the handle it was given.
    EXPECT_EQ(1005, b->callBinder(c, 5));
    // ...and hands it back: the same proxy here.
    EXPECT_EQ(c.get(), b->echoBinder(c).get());
}

TEST_F(Ipc, CallBackIntoTheCallerRunsOnItsWaitingThreadWithoutAPool) {
    startService("test.b");
    const sp<IEcho> b = lookup("test.b");
    ASSERT_NE(nullptr, b);
    const sp<EchoService> mine = new EchoService(10);
    // b calls back into this process while this thread waits for b's reply.
    EXPECT_EQ(17, b->callBinder(mine, 7));
    EXPECT_EQ(int32_t(syscall(SYS_gettid)), mine->lastTid.load());
    // Two levels: b calls mine, which is a local object here, through b again.
    EXPECT_EQ(1, mine->calls.load());
}

TEST_F(Ipc, LargeParcelsTravelAndOversizedOnesAreRefused) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    std::vector<uint8_t> big(600 * 1024);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    std::vector<uint8_t> back;
    EXPECT_EQ(NO_ERROR, echo->echoBlob(big, &back));
    EXPECT_TRUE(back == big);

    std::vector<uint8_t> huge(1100 * 1024);
    EXPECT_EQ(FAILED_TRANSACTION, echo->echoBlob(huge, &back));
    EXPECT_EQ(2, echo->echoInt(1));
}

TEST_F(Ipc, ParcelsAtTheReceiveAreaLimitFailOnlyThatCall) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<IBinder> remote = IInterface::asBinder(echo);
    // libbinder's receive area: 1 MB less two pages. Just past it the call fails, and
    // neither the proxy nor this thread's link to the daemon suffers from it.
    const size_t area = 1024 * 1024 - 4096 * 2;
    const struct {
        size_t bytes;
        status_t expected;
    } cases[] = {{area, NO_ERROR},
                 {area + 4, FAILED_TRANSACTION},
                 {area + 8, FAILED_TRANSACTION},
                 {area + 32, FAILED_TRANSACTION},
                 {area + 40, FAILED_TRANSACTION}};
    for (const auto& c : cases) {
        Parcel data, reply;
        data.setDataSize(c.bytes);
        // PING is answered by the library whatever the data holds.
        EXPECT_EQ(c.expected, remote->transact(IBinder::PING_TRANSACTION, data, &reply)) << c.bytes;
        EXPECT_TRUE(remote->isBinderAlive()) << c.bytes;
        EXPECT_EQ(2, echo->echoInt(1)) << c.bytes;
    }
}

// A call that takes most of the receiver's area, made again as soon as its reply comes:
// the room of the one before must be free by then.
TEST_F(Ipc, BackToBackCallsNearlyAsLargeAsTheReceiveAreaEachFit) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<IBinder> remote = IInterface::asBinder(echo);
    const size_t bytes = 1000 * 1024;
    for (int i = 0; i < 40; ++i) {
        Parcel data, reply;
        data.setDataSize(bytes);
        ASSERT_EQ(NO_ERROR, remote->transact(IBinder::PING_TRANSACTION, data, &reply)) << "call " << i;
    }
}

// On the kernel's driver a client may start before there is a context manager: its
// calls to handle 0 fail meanwhile, the proxy stays usable, and getService, which waits
// as ever, finds the service once the manager and the service have come.
TEST_F(Ipc, AClientStartedBeforeTheContextManagerFindsTheServiceOnceBothCome) {
    if (!BinderdInstance::onKernel()) GTEST_SKIP() << "binderd is the context manager from its start";
    ASSERT_EQ(0, mDaemon.stop());
    ChildProcess client = ChildProcess::fork([](int ready, int go) {
        if (defaultServiceManager()->checkService(String16("test.echo")) != nullptr) return 10;
        char byte = 'r';
        if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) return 11;
        const sp<IBinder> b = defaultServiceManager()->getService(String16("test.echo"));
        return b != nullptr && interface_cast<IEcho>(b)->echoInt(41) == 42 ? 0 : 12;
    });
    ASSERT_TRUE(client.waitReady());
    mDaemon.restartOnKernel();
    client.go();
    startService("test.echo");
    EXPECT_EQ(0, client.wait());
}

TEST_F(Ipc, CallingIdentityIsTheSender) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const IEcho::Caller caller = echo->who();
    EXPECT_EQ(getpid(), caller.pid);
    EXPECT_EQ(int32_t(geteuid()), caller.uid);
    // Outside a call a thread reports its own process.
    EXPECT_EQ(getpid(), IPCThreadState::self()->getCallingPid());
    EXPECT_EQ(NO_ERROR, echo->onewaySeq(1));
    // One-way callers show pid 0.
    EXPECT_TRUE(eventually([&] { return echo->getLog().lastOnewayPid == 0; }));
}

// ---------------------------------------------------------------------------------
// Threads and one-way calls

// The distinct names of the service threads that served `echo` while 8 threads called it.
static std::set<std::string> callFromEightThreads(const sp<IEcho>& echo, std::atomic<int>* wrong) {
    std::mutex namesLock;
    std::set<std::string> names;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (echo->echoInt(t * 1000 + i) != t * 1000 + i + 1) (*wrong)++;
                if (i % 20 == 0) {
                    const std::string name = echo->who().threadName;
                    std::lock_guard<std::mutex> guard(namesLock);
                    names.insert(name);
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    return names;
}

TEST_F(Ipc, EightThreadsCallAtOnce) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    std::atomic<int> wrong{0};
    const std::set<std::string> names = callFromEightThreads(echo, &wrong);
    EXPECT_EQ(0, wrong.load());
    const testsupport::Pattern poolName("Binder_[0-9A-F]+");
    for (const std::string& n : names) EXPECT_TRUE(poolName.matches(n)) << n;
    EXPECT_GE(names.size(), 2u) << "the pool never grew";
    EXPECT_LE(names.size(), 16u);
}

TEST_F(Ipc, PoolStaysWithinItsMaximum) {
    startService("test.echo", 1, -1, 2);
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    std::atomic<int> wrong{0};
    const std::set<std::string> names = callFromEightThreads(echo, &wrong);
    EXPECT_EQ(0, wrong.load());
    EXPECT_LE(names.size(), 3u);  // the first looper and two spawned ones
}

// Runs `body(i)` on `count` threads at once, with stacks small enough for a few hundred
// of them in a 32-bit address space, and joins them.
static void onManyThreads(int count, const std::function<void(int)>& body) {
    struct Start {
        const std::function<void(int)>* body;
        int index;
    };
    std::vector<Start> starts(size_t(count), Start{&body, 0});
    std::vector<pthread_t> threads(starts.size());
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    for (int i = 0; i < count; ++i) {
        starts[size_t(i)].index = i;
        ASSERT_EQ(0, pthread_create(
                         &threads[size_t(i)], &attr,
                         [](void* arg) -> void* {
                             const Start* s = static_cast<Start*>(arg);
                             (*s->body)(s->index);
                             return nullptr;
                         },
                         &starts[size_t(i)]));
    }
    pthread_attr_destroy(&attr);
    for (pthread_t t : threads) pthread_join(t, nullptr);
}

TEST_F(Ipc, ThreadsPastTheDaemonsLimitFailTheirOwnCallsAndTheProxyLives) {
    if (BinderdInstance::onKernel()) GTEST_SKIP() << "binderd's limit of thread connections";
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<IBinder> remote = IInterface::asBinder(echo);
    // More threads than the daemon's 256 connections per process, each keeping its
    // connection until all have called once.
    const int kThreads = 300;
    std::mutex lock;
    std::condition_variable changed;
    int called = 0;
    bool released = false;
    std::atomic<int> ok{0}, refused{0}, other{0}, retriedOk{0};
    std::thread runner([&] {
        onManyThreads(kThreads, [&](int) {
            Parcel data, reply;
            const status_t st = remote->transact(IBinder::PING_TRANSACTION, data, &reply);
            (st == NO_ERROR ? ok : st == FAILED_TRANSACTION ? refused : other)++;
            {
                std::unique_lock<std::mutex> guard(lock);
                called++;
                changed.notify_all();
                changed.wait(guard, [&] { return released; });
            }
            // A refused thread connects on a later call, once others have gone.
            if (st != NO_ERROR && eventually([&] {
                    return remote->transact(IBinder::PING_TRANSACTION, data, &reply) == NO_ERROR;
                }))
                retriedOk++;
        });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return called == kThreads; });
    }
    EXPECT_EQ(0, other.load()) << "a thread saw neither success nor FAILED_TRANSACTION";
    EXPECT_GT(refused.load(), 0) << "no thread was refused: the limit was not reached";
    // While the limit is reached, the proxy is alive for the threads that have a link.
    EXPECT_TRUE(remote->isBinderAlive());
    EXPECT_EQ(2, echo->echoInt(1));
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    runner.join();
    EXPECT_EQ(refused.load(), retriedOk.load()) << "a refused thread could not connect later";
    EXPECT_TRUE(remote->isBinderAlive());
}

TEST_F(Ipc, OneWayCallsArriveInOrderOneAtATime) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const int kCalls = 300;
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(NO_ERROR, echo->onewaySeq(i));
    IEcho::Log log;
    ASSERT_TRUE(eventually([&] {
        log = echo->getLog();
        return log.seqs.size() == size_t(kCalls);
    }));
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(i, log.seqs[size_t(i)]);
    EXPECT_EQ(1, log.maxConcurrent);
}

// ---------------------------------------------------------------------------------
// Reference counts across processes

TEST_F(Ipc, OwnerObjectIsFreedAfterTheLastRemoteReferenceDrops) {
    startService("test.echo");
    ProcessState::self()->startThreadPool();
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    std::atomic<int> live{0};
    {
        sp<IBinder> mine = new Tracked(&live);
        echo->store(mine);
    }
    // Held for the service while it keeps its handle.
    EXPECT_EQ(2, echo->echoInt(1));
    EXPECT_EQ(1, live.load());
    echo->drop();
    EXPECT_TRUE(eventually([&] { return live.load() == 0; })) << "the object was never released";
}

TEST_F(Ipc, ObjectsHandedToClientsAreFreedWhenTheClientsGo) {
    startService("test.echo");
    std::vector<ChildProcess> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(ChildProcess::fork([i](int ready, int go) {
            char g;
            if (read(go, &g, 1) != 1) return 33;
            const sp<IEcho> e = lookup("test.echo");
            if (e == nullptr) return 30;
            sp<IBinder> session = e->newSession();
            if (session == nullptr) return 31;
            const char byte = 'r';
            if (write(ready, &byte, 1) != 1) return 32;
            if (read(go, &g, 1) != 1) return 33;
            if (i % 2 == 0) session.clear();  // some let go, the others just end
            return 0;
        }));
    }
    for (ChildProcess& c : clients) {
        c.go();
        ASSERT_TRUE(c.waitReady());
    }
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(4, echo->liveSessions());
    clients[3].kill(SIGKILL);
    for (int i = 0; i < 3; ++i) clients[size_t(i)].go();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, clients[size_t(i)].wait());
    EXPECT_TRUE(eventually([&] { return echo->liveSessions() == 0; })) << echo->liveSessions() << " left";
}

// ---------------------------------------------------------------------------------
// Death

TEST_F(Ipc, KilledServiceFailsEveryCallerAndNotifiesEachRecipientOnce) {
    int entered[2];
    ASSERT_EQ(0, pipe(entered));
    ChildProcess& victim = startService("test.victim", 1, entered[1]);
    close(entered[1]);
    startService("test.other");

    // Another process that watches the victim and reports its death.
    int watched[2];
    ASSERT_EQ(0, pipe(watched));
    ChildProcess watcher = ChildProcess::fork([&](int ready, int) {
        class Reporter : public IBinder::DeathRecipient {
        public:
            explicit Reporter(int fd) : mFd(fd) {}
            void binderDied(const wp<IBinder>&) override {
                const char byte = 'd';
                if (write(mFd, &byte, 1) != 1) _exit(41);
            }
            int mFd;
        };
        ProcessState::self()->startThreadPool();
        const sp<IBinder> b = defaultServiceManager()->checkService(String16("test.victim"));
        if (b == nullptr) return 40;
        const sp<Reporter> reporter = new Reporter(watched[1]);
        if (b->linkToDeath(reporter) != NO_ERROR) return 42;
        const char byte = 'r';
        if (write(ready, &byte, 1) != 1) return 43;
        for (;;) pause();
    });
    close(watched[1]);
    ASSERT_TRUE(watcher.waitReady());

    ProcessState::self()->startThreadPool();
    const sp<IBinder> binder = defaultServiceManager()->checkService(String16("test.victim"));
    ASSERT_NE(nullptr, binder);
    const sp<DeathCounter> first = new DeathCounter, second = new DeathCounter, unlinked = new DeathCounter;
    ASSERT_EQ(NO_ERROR, binder->linkToDeath(first));
    ASSERT_EQ(NO_ERROR, binder->linkToDeath(second, reinterpret_cast<void*>(2)));
    ASSERT_EQ(NO_ERROR, binder->linkToDeath(unlinked));
    EXPECT_EQ(NAME_NOT_FOUND, binder->unlinkToDeath(unlinked, nullptr, 1));
    EXPECT_EQ(NO_ERROR, binder->unlinkToDeath(unlinked));

    const sp<IEcho> victimEcho = interface_cast<IEcho>(binder);
    std::atomic<int> dead{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&] {
            if (victimEcho->block() == DEAD_OBJECT) dead++;
        });
    for (int i = 0; i < 3; ++i) {
        char byte;
        ASSERT_EQ(1, read(entered[0], &byte, 1));
    }
    victim.kill(SIGKILL);
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(3, dead.load());

    EXPECT_TRUE(eventually([&] { return first->count() == 1 && second->count() == 1; }));
    char byte;
    EXPECT_EQ(1, read(watched[0], &byte, 1)) << "the other process was not told";
    // Later calls fail at once, and nothing is reported twice.
    Parcel data, reply;
    EXPECT_EQ(DEAD_OBJECT, binder->transact(IBinder::FIRST_CALL_TRANSACTION, data, &reply));
    EXPECT_FALSE(binder->isBinderAlive());
    EXPECT_EQ(DEAD_OBJECT, binder->linkToDeath(first));
    EXPECT_EQ(DEAD_OBJECT, binder->unlinkToDeath(first));
    const sp<IEcho> other = lookup("test.other");
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(2, other->echoInt(1));
    EXPECT_EQ(1, first->count());
    EXPECT_EQ(1, second->count());
    EXPECT_EQ(0, unlinked->count());
    EXPECT_EQ(binder.get(), first->who().promote().get());
    EXPECT_TRUE(testsupport::Pattern("Binder_[0-9A-F]+").matches(first->threadSeen())) << first->threadSeen();

    // The name is gone with its process.
    EXPECT_EQ(nullptr, defaultServiceManager()->checkService(String16("test.victim")));
    const Vector<String16> names = defaultServiceManager()->listServices();
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(String16("test.other"), names[0]);
    close(entered[0]);
    close(watched[0]);
}

TEST_F(Ipc, DeathIsReportedAtOnceForAnAlreadyDeadObject) {
    ChildProcess& victim = startService("test.victim");
    ProcessState::self()->startThreadPool();
    const sp<IBinder> binder = defaultServiceManager()->checkService(String16("test.victim"));
    ASSERT_NE(nullptr, binder);
    victim.kill(SIGKILL);
    victim.wait();
    Parcel data, reply;
    EXPECT_TRUE(
        eventually([&] { return binder->transact(IBinder::PING_TRANSACTION, data, &reply) == DEAD_OBJECT; }));
    const sp<DeathCounter> late = new DeathCounter;
    EXPECT_EQ(NO_ERROR, binder->linkToDeath(late));
    EXPECT_TRUE(eventually([&] { return late->count() == 1; }));
}

// ---------------------------------------------------------------------------------
// Exit

TEST_F(Ipc, ClientExitingMidTrafficEndsCleanly) {
    startService("test.echo");
    for (int round = 0; round < 3; ++round) {
        ChildProcess client = ChildProcess::fork([](int, int) {
            ProcessState::self()->startThreadPool();
            const sp<IEcho> echo = lookup("test.echo");
            if (echo == nullptr) return 50;
            // The service calls this process back on its pool threads, without pause,
            // while the main thread calls out and then leaves through exit().
            const sp<EchoService> mine = new EchoService;
            for (int i = 0; i < 3; ++i) echo->startCallbacks(mine);
            for (int i = 0; i < 200; ++i) echo->echoInt(i);
            exit(0);
        });
        EXPECT_EQ(0, client.wait()) << "round " << round;
    }
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(2, echo->echoInt(1));
}

TEST(IpcWithoutDaemon, CallsFailAndLookupsFindNothing) {
    ChildProcess client = ChildProcess::fork([](int, int) {
        setenv("BINDER_SOCKET", "/nonexistent/binder/socket", 1);
        if (ProcessState::self()->isConnected()) return 60;
        ProcessState::self()->startThreadPool();
        const sp<IServiceManager> sm = defaultServiceManager();
        if (sm == nullptr) return 61;
        if (sm->checkService(String16("anything")) != nullptr) return 62;
        if (sm->addService(String16("x"), new EchoService) != NO_INIT) return 63;
        Parcel data, reply;
        if (IPCThreadState::self()->transact(0, IBinder::PING_TRANSACTION, data, &reply, 0) != NO_INIT)
            return 64;
        return 0;
    });
    EXPECT_EQ(0, client.wait());
}
