// Calls on a warm route between two processes: before the call a test is about, the
// caller has made plain calls to the same object from the calling thread and from a
// second one. Then a service dies in a call, or its caller does; one-way calls mix with
// synchronous ones of both kinds; the calling identity is checked per call; call-backs
// reach the waiting thread through one or two services, and warm ones go back on the
// link (with binderd stopped, through a third process, with either side dying in them,
// with a reply that carries an object); sizes and error statuses pass through
// unchanged; and binderd's process status shows the call while it waits.
#include "EchoProcesses.h"

#include "ProcessTable.h"

#include <BinderWire.h>
#include <ProcessStatus.h>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace android;
using namespace ipctest;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::Stopped;

namespace {

// The bound on a wait for something that should come at once: well past any delay of
// a loaded machine, and a failure only when it never comes.
constexpr double kPrompt = 10.0;
constexpr int kWarmCalls = 5;

status_t plainCall(const sp<IEcho>& echo) {
    Parcel data, reply;
    data.writeInterfaceToken(IEcho::descriptor);
    data.writeInt32(41);
    return IInterface::asBinder(echo)->transact(IEcho::ECHO_INT, data, &reply);
}

// Plain calls to `echo` from this thread, from a second one, and from this one again:
// the route from this process to the object is in use before the call that matters.
bool warm(const sp<IEcho>& echo) {
    const auto calls = [&] {
        for (int i = 0; i < kWarmCalls; ++i)
            if (plainCall(echo) != NO_ERROR) return false;
        return true;
    };
    bool fromSecond = false;
    std::thread([&] { fromSecond = calls(); }).join();
    return calls() && fromSecond && calls();
}

// A pipe whose read end does not block, for services to signal on.
class Signal {
public:
    Signal() {
        if (pipe2(mFds, O_CLOEXEC) != 0 || fcntl(mFds[0], F_SETFL, O_NONBLOCK) != 0) mFds[0] = mFds[1] = -1;
    }
    ~Signal() {
        close(mFds[0]);
        close(mFds[1]);
    }
    int writeFd() const { return mFds[1]; }
    // Whether `count` bytes arrive within kPrompt.
    bool arrives(int count = 1) {
        int got = 0;
        return eventually(
            [&] {
                char byte;
                while (got < count && read(mFds[0], &byte, 1) == 1) ++got;
                return got == count;
            },
            kPrompt);
    }
    // Whether a byte has arrived that nobody waited for yet.
    bool early() {
        char byte;
        return read(mFds[0], &byte, 1) == 1;
    }

private:
    int mFds[2];
};

binderctl::ProcessStatus processStatus() {
    const sp<IBinder> manager = ProcessState::self()->getContextObject(nullptr);
    Parcel data, reply;
    data.writeInterfaceToken(IServiceManager::descriptor);
    binderctl::ProcessStatus status;
    EXPECT_EQ(NO_ERROR, manager->transact(binderwire::kProcessStatusTransaction, data, &reply));
    EXPECT_EQ("", binderctl::readProcessStatus(reply, &status));
    return status;
}

// binderd's view as `binderctl ps` prints it, for the message of a failure.
std::string statusTable() {
    return binderctl::formatProcessStatus(processStatus(), [](int32_t) { return std::string(); });
}

std::vector<binderctl::ProcessStatus::Call> callsWithCode(const binderctl::ProcessStatus& status,
                                                          uint32_t code) {
    std::vector<binderctl::ProcessStatus::Call> found;
    for (const auto& c : status.calls)
        if (c.code == code) found.push_back(c);
    return found;
}

// The calls of `code` that binderd lists, once they are `count` (fewer or more if that
// does not come about).
std::vector<binderctl::ProcessStatus::Call> listedCalls(uint32_t code, size_t count) {
    std::vector<binderctl::ProcessStatus::Call> calls;
    eventually([&] { return (calls = callsWithCode(processStatus(), code)).size() == count; }, kPrompt);
    return calls;
}

bool wentDirect(const binderctl::ProcessStatus::Call& call) {
    return (call.flags & int32_t(binderwire::TF_DIRECT)) != 0;
}

const binderctl::ProcessStatus::Process* processOf(const binderctl::ProcessStatus& status, pid_t pid) {
    for (const auto& p : status.processes)
        if (p.pid == pid) return &p;
    return nullptr;
}

// Whether `echo` sees this process and its euid as the caller from this thread and
// from several others at once, each on a warm route of its own.
bool seenAsSelf(const sp<IEcho>& echo) {
    const auto self = [&] {
        const IEcho::Caller c = echo->who();
        return c.pid == getpid() && c.uid == int32_t(geteuid());
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            if (!warm(echo) || !self()) wrong++;
        });
    for (std::thread& t : threads) t.join();
    return wrong == 0 && self();
}

// relay(value, hops) with the status of the call.
status_t relayCall(const sp<IEcho>& echo, int32_t value, int32_t hops, int32_t* result) {
    Parcel data, reply;
    data.writeInterfaceToken(IEcho::descriptor);
    data.writeInt32(value);
    data.writeInt32(hops);
    const status_t status = IInterface::asBinder(echo)->transact(IEcho::RELAY, data, &reply);
    *result = reply.readInt32();
    return status;
}

// Calls relay(7, hops) `times` times; each must come back as 17.
bool relaysAnswer(const sp<IEcho>& echo, int32_t hops, int times) {
    for (int i = 0; i < times; ++i) {
        int32_t result = 0;
        if (relayCall(echo, 7, hops, &result) != NO_ERROR || result != 17) return false;
    }
    return true;
}

// A local echo object (offset 10) whose echoInt() waits while `holding`, once it has
// written a byte on `enteredFd`.
class HeldEcho : public EchoService {
public:
    explicit HeldEcho(int enteredFd) : EchoService(10), mEnteredFd(enteredFd) {}
    int32_t echoInt(int32_t value) override {
        if (holding) {
            const char byte = 'h';
            if (write(mEnteredFd, &byte, 1) != 1) return -1;
            while (holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return EchoService::echoInt(value);
    }
    std::atomic<bool> holding{false};

private:
    const int mEnteredFd;
};

// A local echo object (offset 10) whose echoInt() pings `target` first.
class PingingEcho : public EchoService {
public:
    explicit PingingEcho(sp<IBinder> target) : EchoService(10), mTarget(std::move(target)) {}
    int32_t echoInt(int32_t value) override {
        return mTarget->pingBinder() == NO_ERROR ? EchoService::echoInt(value) : -1;
    }

private:
    const sp<IBinder> mTarget;
};

// An echo object whose echoInt(-1) is answered, on every direct link the process holds,
// with a DIRECT_REPLY that announces a reply through binderd which never comes. The
// object then writes a byte on `forgedFd` and ends its process, or waits to be killed.
class ForgingEcho : public EchoService {
public:
    ForgingEcho(int forgedFd, bool exits) : mForgedFd(forgedFd), mExits(exits) {}
    int32_t echoInt(int32_t value) override {
        if (value != -1) return EchoService::echoInt(value);
        const struct {
            binderwire::FrameHeader h;
            binderwire::DirectReply r;
        } forged = {{sizeof forged, binderwire::DIRECT_REPLY}, {binderwire::kDirectReplyThroughDaemon, 0}};
        // The link's sockets are the process's unnamed ones; binderd's have its path.
        DIR* fds = opendir("/proc/self/fd");
        while (const dirent* entry = fds != nullptr ? readdir(fds) : nullptr) {
            const int fd = atoi(entry->d_name);
            int domain = 0;
            socklen_t len = sizeof domain;
            sockaddr_un peer{};
            socklen_t peerLen = sizeof peer;
            if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) == 0 && domain == AF_UNIX &&
                getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0 &&
                peerLen <= sizeof(sa_family_t))
                (void)!send(fd, &forged, sizeof forged, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (fds != nullptr) closedir(fds);
        const char byte = 'f';
        (void)!write(mForgedFd, &byte, 1);
        if (mExits) _exit(0);
        for (;;) pause();
    }

private:
    const int mForgedFd;
    const bool mExits;
};

class WarmRoute : public EchoProcesses {};

}  // namespace

// ---------------------------------------------------------------------------------
// Death in a call

TEST_F(WarmRoute, ServiceKilledInACallFailsEachWaitingThreadPromptlyAndNotifiesEachRecipientOnce) {
    Signal entered;
    // Callers in block() at the moment of the kill: one thread, and several at once.
    const struct {
        const char* name;
        int callers;
    } cases[] = {{"test.victim1", 1}, {"test.victim3", 3}};
    std::vector<ChildProcess*> victims;
    for (const auto& c : cases) victims.push_back(&startService(c.name, 1, entered.writeFd()));
    startService("test.other");
    ProcessState::self()->startThreadPool();  // death notices arrive on pool threads
    const sp<IEcho> other = lookup("test.other");
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(warm(other));

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const sp<IEcho> echo = lookup(cases[i].name);
        ASSERT_NE(nullptr, echo);
        const sp<IBinder> binder = IInterface::asBinder(echo);
        const sp<DeathCounter> first = new DeathCounter, second = new DeathCounter;
        ASSERT_EQ(NO_ERROR, binder->linkToDeath(first));
        ASSERT_EQ(NO_ERROR, binder->linkToDeath(second, reinterpret_cast<void*>(2)));
        ASSERT_TRUE(warm(echo));
        std::vector<AsyncCall*> calls;
        for (int t = 0; t < cases[i].callers; ++t)
            calls.push_back(&startCall([echo] { return warm(echo) ? echo->block() : UNKNOWN_ERROR; }));
        ASSERT_TRUE(entered.arrives(cases[i].callers));
        const auto blocked = listedCalls(IEcho::BLOCK, size_t(cases[i].callers));
        EXPECT_EQ(size_t(cases[i].callers), blocked.size());
        for (const auto& c : blocked) EXPECT_TRUE(wentDirect(c)) << "a warm call did not go direct";

        victims[i]->kill(SIGKILL);
        for (AsyncCall* call : calls) {
            ASSERT_TRUE(call->returned(kPrompt)) << "a call into the killed service still waits";
            EXPECT_EQ(DEAD_OBJECT, call->result());
        }
        // Later calls fail at once, from a thread with a warm route and from a new one.
        EXPECT_EQ(DEAD_OBJECT, plainCall(echo));
        status_t fromNewThread = NO_ERROR;
        std::thread([&] { fromNewThread = plainCall(echo); }).join();
        EXPECT_EQ(DEAD_OBJECT, fromNewThread);
        EXPECT_FALSE(binder->isBinderAlive());

        EXPECT_TRUE(eventually([&] { return first->count() == 1 && second->count() == 1; }, kPrompt));
        // Still once each after a round trip through binderd and a call to another service.
        EXPECT_EQ(nullptr, defaultServiceManager()->checkService(String16(cases[i].name)));
        EXPECT_EQ(42, other->echoInt(41));
        EXPECT_EQ(1, first->count());
        EXPECT_EQ(1, second->count());
        EXPECT_EQ(binder.get(), first->who().promote().get());
    }
}

TEST_F(WarmRoute, CallerKilledInACallLeavesTheServiceServingOnItsOneThread) {
    Signal entered;
    // One pool thread: the call whose caller died must give it back.
    ChildProcess& service = startService("test.echo", 1, entered.writeFd(), 0);
    // The held call is let go at once after the kill (binderd may not have seen the death
    // yet), or once binderd no longer lists the caller.
    const struct {
        const char* when;
        bool afterBinderdSawIt;
    } cases[] = {{"released at once", false}, {"released after binderd saw the death", true}};
    std::vector<ChildProcess> callers;
    for (size_t i = 0; i < std::size(cases); ++i)
        callers.push_back(ChildProcess::fork([](int, int go) {
            char g;
            if (read(go, &g, 1) != 1) return 90;
            const sp<IEcho> echo = lookup("test.echo");
            if (echo == nullptr || !warm(echo)) return 91;
            echo->hold();
            return 92;
        }));
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].when);
        ChildProcess& caller = callers[i];
        const pid_t callerPid = caller.pid();
        caller.go();
        ASSERT_TRUE(entered.arrives()) << "the caller's call did not reach the service";
        const auto held = listedCalls(IEcho::HOLD, 1);
        ASSERT_EQ(1u, held.size());
        EXPECT_EQ(callerPid, held[0].callerPid);
        EXPECT_TRUE(wentDirect(held[0])) << "the warm call did not go direct";
        caller.kill(SIGKILL);
        EXPECT_EQ(128 + SIGKILL, caller.wait());
        if (cases[i].afterBinderdSawIt) {
            EXPECT_TRUE(
                eventually([&] { return processOf(processStatus(), callerPid) == nullptr; }, kPrompt));
        }
        service.go();

        AsyncCall& later = startCall([echo] { return warm(echo) ? echo->echoInt(41) : -1; });
        ASSERT_TRUE(later.returned(kPrompt)) << "the service's thread did not come back from the call";
        EXPECT_EQ(42, later.result());
        EXPECT_TRUE(service.running());
    }
}

// A service that answers a direct call with "the reply comes through binderd" and then
// ends: binderd knows the caller waits for that process, and its end fails the call.
TEST_F(WarmRoute, AReplyAnnouncedThroughBinderdThatNeverComesFailsWithTheServicesDeath) {
    const struct {
        const char* name;
        bool exits;
    } cases[] = {{"test.forger.exits", true}, {"test.forger.killed", false}};
    Signal forged;
    std::vector<ChildProcess*> forgers;
    for (const auto& c : cases) {
        const int forgedFd = forged.writeFd();
        mChildren.push_back(ChildProcess::fork([c, forgedFd](int ready, int) {
            ProcessState::self()->startThreadPool();
            const sp<IBinder> forger = new ForgingEcho(forgedFd, c.exits);
            if (defaultServiceManager()->addService(String16(c.name), forger) != NO_ERROR) return 10;
            const char byte = 'r';
            if (write(ready, &byte, 1) != 1) return 11;
            IPCThreadState::self()->joinThreadPool();
            return 12;
        }));
        ASSERT_TRUE(mChildren.back().waitReady());
        forgers.push_back(&mChildren.back());
    }
    startService("test.other");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const sp<IEcho> echo = lookup(cases[i].name);
        ASSERT_NE(nullptr, echo);
        const sp<IEcho> other = lookup("test.other");
        ASSERT_NE(nullptr, other);
        AsyncCall& call = startCall([echo, other] {
            if (plainCall(echo) != NO_ERROR || plainCall(echo) != NO_ERROR) return int32_t(UNKNOWN_ERROR);
            Parcel data, reply;
            data.writeInterfaceToken(IEcho::descriptor);
            data.writeInt32(-1);
            const status_t status = IInterface::asBinder(echo)->transact(IEcho::ECHO_INT, data, &reply);
            // The thread's daemon connection holds no reply of the failed call: its next
            // call through binderd gets its own.
            return other->echoInt(41) == 42 ? status : int32_t(UNKNOWN_ERROR);
        });
        ASSERT_TRUE(forged.arrives());
        if (!cases[i].exits) {
            const auto waiting = listedCalls(IEcho::ECHO_INT, 1);
            ASSERT_EQ(1u, waiting.size());
            EXPECT_TRUE(wentDirect(waiting[0])) << "the warm call did not go direct";
            forgers[i]->kill(SIGKILL);
        }
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(call.returned(kPrompt)) << "the caller still waits for a reply that cannot come";
        EXPECT_EQ(DEAD_OBJECT, call.result());
        EXPECT_FALSE(IInterface::asBinder(echo)->isBinderAlive());
        printf("%s: DEAD_OBJECT %.1f ms after the service's end\n", cases[i].name,
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ended).count());
    }
}

// ---------------------------------------------------------------------------------
// One-way order

TEST_F(WarmRoute, OneWayCallsKeepEachThreadsOrderAmongSynchronousCallsOfBothKinds) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    // p: plain synchronous call, s: synchronous call carrying an object,
    // o: one-way call, b: one-way call carrying an object. Every kind follows every
    // one-way kind, and one-way calls follow each other.
    static const char kPattern[] = "pobsopbosbboo";
    constexpr int kRounds = 30;
    constexpr int32_t kStride = 100000;  // seq = thread * kStride + n
    int32_t perThread = 0;
    for (const char* k = kPattern; *k != '\0'; ++k) perThread += (*k == 'o' || *k == 'b') ? kRounds : 0;

    auto traffic = [echo](int32_t thread) -> int32_t {
        if (!warm(echo)) return -1;
        const sp<IBinder> mine = new BBinder;
        int32_t seq = thread * kStride;
        int32_t wrong = 0;
        for (int r = 0; r < kRounds; ++r) {
            for (const char* k = kPattern; *k != '\0'; ++k) {
                switch (*k) {
                    case 'p':
                        wrong += echo->echoInt(r) != r + 1;
                        break;
                    case 's':
                        wrong += echo->echoBinder(mine) != mine;
                        break;
                    case 'o':
                        wrong += echo->onewaySeq(seq++) != NO_ERROR;
                        break;
                    case 'b':
                        wrong += echo->onewaySeq(seq++, mine) != NO_ERROR;
                        break;
                }
            }
        }
        return wrong;
    };
    AsyncCall& first = startCall([traffic] { return traffic(0); });
    AsyncCall& second = startCall([traffic] { return traffic(1); });
    ASSERT_TRUE(first.returned(60.0));
    ASSERT_TRUE(second.returned(60.0));
    EXPECT_EQ(0, first.result()) << "calls of the first thread failed or answered wrongly";
    EXPECT_EQ(0, second.result()) << "calls of the second thread failed or answered wrongly";

    IEcho::Log log;
    ASSERT_TRUE(eventually([&] {
        log = echo->getLog();
        return log.seqs.size() >= size_t(2 * perThread);
    })) << log.seqs.size()
        << " of " << 2 * perThread << " one-way calls arrived";
    EXPECT_EQ(size_t(2 * perThread), log.seqs.size());
    std::map<int32_t, std::vector<int32_t>> byThread;
    for (int32_t s : log.seqs) byThread[s / kStride].push_back(s % kStride);
    ASSERT_EQ(2u, byThread.size());
    std::vector<int32_t> sent;
    for (int32_t n = 0; n < perThread; ++n) sent.push_back(n);
    for (const auto& [thread, seqs] : byThread)
        EXPECT_EQ(sent, seqs) << "one-way calls of thread " << thread << " out of order";
    EXPECT_EQ(1, log.maxConcurrent) << "two one-way calls ran at once on the object";
}

// ---------------------------------------------------------------------------------
// Calling identity

TEST_F(WarmRoute, CallingIdentityIsTheCallersOnEveryThreadOfEveryProcess) {
    startService("test.echo");
    ChildProcess client = ChildProcess::fork([](int, int go) {
        char g;
        if (read(go, &g, 1) != 1) return 80;
        const sp<IEcho> echo = lookup("test.echo");
        if (echo == nullptr || !warm(echo)) return 81;
        return seenAsSelf(echo) ? 0 : 82;
    });
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    const IEcho::Caller caller = echo->who();
    EXPECT_EQ(getpid(), caller.pid);
    EXPECT_EQ(int32_t(geteuid()), caller.uid);
    EXPECT_TRUE(seenAsSelf(echo));
    // Another process, while this one calls too.
    client.go();
    EXPECT_TRUE(seenAsSelf(echo));
    EXPECT_EQ(0, client.wait()) << "the second client was not seen as itself";
    EXPECT_TRUE(seenAsSelf(echo));
}

TEST_F(WarmRoute, CallingUidIsTheEuidOfTheMomentOnTheNextCall) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to change the effective uid and back";
    startService("test.echo");
    ChildProcess client = ChildProcess::fork([](int, int go) {
        char g;
        if (read(go, &g, 1) != 1) return 70;
        const sp<IEcho> echo = lookup("test.echo");
        if (echo == nullptr || !warm(echo)) return 71;
        if (echo->who().uid != 0) return 72;
        if (setegid(65534) != 0 || seteuid(65534) != 0) return 73;
        const IEcho::Caller dropped = echo->who();
        if (seteuid(0) != 0 || setegid(0) != 0) return 74;
        const IEcho::Caller restored = echo->who();
        if (dropped.uid != 65534) return 75;
        if (dropped.pid != getpid()) return 76;
        if (restored.uid != 0) return 77;
        return 0;
    });
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    client.go();
    // 75: seen with the old euid after the change; 77: with the dropped one after changing back.
    EXPECT_EQ(0, client.wait());
    EXPECT_EQ(0, echo->who().uid);
}

// ---------------------------------------------------------------------------------
// Call-backs

TEST_F(WarmRoute, CallBacksRunOnTheCallersWaitingThread) {
    // One thread each: a nested call handed to a pool instead of the chain's waiting
    // thread would wait for good.
    startService("test.echo", 1, -1, 0);
    startService("test.near", 1, -1, 0);
    startService("test.far", 1, -1, 0);
    ProcessState::self()->startThreadPool();  // a call-back sent to the wrong thread would run on the pool
    const sp<IEcho> echo = lookup("test.echo"), near = lookup("test.near"), far = lookup("test.far");
    ASSERT_NE(nullptr, echo);
    ASSERT_NE(nullptr, near);
    ASSERT_NE(nullptr, far);
    const sp<EchoService> mine = new EchoService(10);
    // Handed over before the calls, which then carry no object: test.echo and test.far
    // call back into `mine`; test.near goes on to test.far; `mine` calls test.echo.
    echo->store(mine);
    far->store(mine);
    near->store(IInterface::asBinder(far));
    mine->store(IInterface::asBinder(echo));

    const struct {
        const char* what;
        sp<IEcho> target;
        std::function<int32_t()> call;
    } cases[] = {
        {"object passed in the call", echo, [echo, mine] { return echo->callBinder(mine, 7); }},
        {"object handed over earlier", echo, [echo] { return echo->relay(7, 1); }},
        {"through a second service", near, [near] { return near->relay(7, 2); }},
        {"call-back that calls the service again", echo, [echo] { return echo->relay(7, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mine->lastTid = 0;
        const int32_t callsBefore = mine->calls;
        AsyncCall& call =
            startCall([target = c.target, body = c.call] { return warm(target) ? body() : -1; });
        ASSERT_TRUE(call.returned(kPrompt)) << "the call-back never came back";
        EXPECT_EQ(17, call.result());
        EXPECT_EQ(callsBefore + 1, mine->calls.load());
        EXPECT_EQ(call.tid(), mine->lastTid.load())
            << "the call-back ran on another thread than the waiting one";
    }
}

// A call-back into the caller of a direct call goes back on that call's link, once the
// first one (through binderd) has given the route: binderd can be stopped meanwhile.
TEST_F(WarmRoute, WarmCallBacksGoBackOnTheLinkToTheWaitingThreadWithoutBinderd) {
    // One thread: a call-back handed to a pool instead of the chain's thread would wait.
    ChildProcess& service = startService("test.echo", 1, -1, 0);
    ProcessState::self()->startThreadPool();  // a call-back sent to the wrong thread would run on the pool
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<EchoService> mine = new EchoService(10);
    mine->store(IInterface::asBinder(echo));
    // An object of the service that this process never calls outside a call-back: its
    // number for the link comes with the first such call, through binderd.
    const sp<IBinder> session = echo->newSession();
    ASSERT_NE(nullptr, session);
    const struct {
        const char* what;
        sp<EchoService> local;  // handed to the service, which calls it back
        int32_t hops;
    } cases[] = {
        {"a call-back to an object handed over earlier", mine, 1},
        {"a call-back that calls the service, which calls back again", mine, 3},
        {"a call-back that calls another object of the service", new PingingEcho(session), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        echo->store(c.local);
        // 1: the route is warm; 2: binderd is stopped, the calls that matter may begin.
        const auto phase = std::make_shared<std::atomic<int>>(0);
        AsyncCall& call = startCall([echo, hops = c.hops, phase] {
            if (!warm(echo) || !relaysAnswer(echo, hops, 2)) return -1;
            phase->store(1);
            while (phase->load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return relaysAnswer(echo, hops, 3) ? 17 : -2;
        });
        ASSERT_TRUE(eventually([&] { return phase->load() == 1; }, kPrompt)) << "the first calls failed";
        const int32_t callsBefore = c.local->calls;
        c.local->lastTid = 0;
        {
            Stopped daemon(mDaemon.pid());
            ASSERT_TRUE(daemon.stopped);
            phase->store(2);
            ASSERT_TRUE(call.returned(kPrompt)) << "a warm call-back waited for binderd";
        }
        EXPECT_EQ(17, call.result());
        EXPECT_EQ(callsBefore + 3, c.local->calls.load());
        EXPECT_EQ(call.tid(), c.local->lastTid.load()) << "the call-back ran on another thread than the waiting one";
        // The calling identity is the service's, as the kernel names the writer.
        EXPECT_EQ(service.pid(), c.local->lastCallerPid.load());
        EXPECT_EQ(int32_t(geteuid()), c.local->lastCallerUid.load());
    }
    EXPECT_EQ(42, echo->echoInt(41));
}

TEST_F(WarmRoute, ACallBackOnTheLinkThatCallsAThirdProcessBringsItsCallBackToTheWaitingThread) {
    // One thread each: a call handed to a pool instead of the chain's thread would wait.
    startService("test.echo", 1, -1, 0);
    startService("test.far", 1, -1, 0);
    ProcessState::self()->startThreadPool();
    const sp<IEcho> echo = lookup("test.echo"), far = lookup("test.far");
    ASSERT_NE(nullptr, echo);
    ASSERT_NE(nullptr, far);
    // test.echo calls back into `mine` on the link; `mine` calls test.far through binderd,
    // which calls test.echo: its thread waits in the call-back, on the link.
    const sp<EchoService> mine = new EchoService(10);
    echo->store(mine);
    mine->store(IInterface::asBinder(far));
    far->store(IInterface::asBinder(echo));
    AsyncCall& call = startCall([echo] {
        if (!warm(echo)) return -1;
        for (int i = 0; i < 3; ++i) {
            int32_t result = 0;
            if (relayCall(echo, 7, 3, &result) != NO_ERROR || result != 8) return i + 1;
        }
        return 0;
    });
    ASSERT_TRUE(call.returned(kPrompt)) << "a call back into test.echo did not reach its waiting thread\n"
                                        << statusTable();
    EXPECT_EQ(0, call.result());
}

TEST_F(WarmRoute, ServiceKilledWhileItsCallBackRunsFailsTheCallOnceTheCallBackReturns) {
    Signal entered;
    ChildProcess& service = startService("test.echo", 1, -1, 0);
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<HeldEcho> mine = new HeldEcho(entered.writeFd());
    echo->store(mine);
    AsyncCall& call = startCall([echo, mine] {
        if (!warm(echo) || !relaysAnswer(echo, 1, 2)) return int32_t(UNKNOWN_ERROR);
        mine->holding = true;
        int32_t result = 0;
        return int32_t(relayCall(echo, 7, 1, &result));
    });
    ASSERT_TRUE(entered.arrives()) << "the call-back did not come";

    // binderd lists the call and its call-back, both on the direct path and in hand.
    const auto relays = listedCalls(IEcho::RELAY, 2);
    ASSERT_EQ(2u, relays.size()) << statusTable();
    const bool outFirst = relays[0].callerPid == getpid();
    const auto& out = relays[outFirst ? 0 : 1];
    const auto& back = relays[outFirst ? 1 : 0];
    EXPECT_EQ(getpid(), out.callerPid);
    EXPECT_EQ(service.pid(), out.targetPid);
    EXPECT_EQ(service.pid(), back.callerPid);
    EXPECT_EQ(getpid(), back.targetPid);
    for (const auto& r : relays) {
        EXPECT_TRUE(wentDirect(r)) << statusTable();
        EXPECT_NE(binderwire::kNoThread, r.targetThread) << "listed as queued, not in hand";
    }

    service.kill(SIGKILL);
    EXPECT_EQ(128 + SIGKILL, service.wait());
    mine->holding = false;
    ASSERT_TRUE(call.returned(kPrompt)) << "the call still waits after its service died";
    EXPECT_EQ(DEAD_OBJECT, call.result());
    EXPECT_FALSE(IInterface::asBinder(echo)->isBinderAlive());
}

TEST_F(WarmRoute, CallerKilledInItsCallBackLeavesTheServiceServingOnItsOneThread) {
    Signal entered;
    // One pool thread: the call whose caller died in its call-back must give it back.
    ChildProcess& service = startService("test.echo", 1, -1, 0);
    ChildProcess caller = ChildProcess::fork([fd = entered.writeFd()](int, int go) {
        char g;
        if (read(go, &g, 1) != 1) return 90;
        const sp<IEcho> echo = lookup("test.echo");
        if (echo == nullptr) return 91;
        const sp<HeldEcho> mine = new HeldEcho(fd);
        echo->store(mine);
        if (!warm(echo) || !relaysAnswer(echo, 1, 2)) return 92;
        mine->holding = true;
        int32_t result = 0;
        relayCall(echo, 7, 1, &result);
        return 93;
    });
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    caller.go();
    ASSERT_TRUE(entered.arrives()) << "the caller's call-back did not come";
    caller.kill(SIGKILL);
    EXPECT_EQ(128 + SIGKILL, caller.wait());

    AsyncCall& later = startCall([echo] { return warm(echo) ? echo->echoInt(41) : -1; });
    ASSERT_TRUE(later.returned(kPrompt)) << "the service's thread did not come back from the call-back";
    EXPECT_EQ(42, later.result());
    EXPECT_TRUE(service.running());
}

TEST_F(WarmRoute, ACallBacksReplyWithAnObjectReachesTheServiceThroughBinderd) {
    startService("test.echo", 1, -1, 0);
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    echo->store(new EchoService(10));
    // The first call-back gives the route; the later ones come on the link, and their
    // replies, which carry an object, go through binderd.
    AsyncCall& call = startCall([echo] {
        for (int i = 0; i < 3; ++i)
            if (!warm(echo) || echo->fetchSession() != 1) return i + 1;
        return 0;
    });
    ASSERT_TRUE(call.returned(kPrompt)) << "a call-back's reply with an object did not reach the service\n"
                                        << statusTable();
    EXPECT_EQ(0, call.result()) << "the object did not arrive in that call";
    EXPECT_EQ(42, echo->echoInt(41));
}

// Each reply with an object goes through binderd while its announcement comes on the link,
// and the caller says it waits only after reading that announcement: so binderd may read a
// call's reply before the wait of the call before it. Every call must still get its reply.
TEST_F(WarmRoute, BackToBackCallsWhoseRepliesCarryObjectsEachGetTheirReply) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    AsyncCall& call = startCall([echo] {
        for (int i = 0; i < 2000; ++i)
            if (echo->newSession() == nullptr) return i + 1;
        return 0;
    });
    ASSERT_TRUE(call.returned(30.0)) << "a reply with an object did not come\n" << statusTable();
    EXPECT_EQ(0, call.result());
    EXPECT_EQ(42, echo->echoInt(41));
}

// ---------------------------------------------------------------------------------
// Sizes, statuses and the pool

TEST_F(WarmRoute, MoreWaitingCallersThanLoopersAreServedInTurnWithinThePoolsMaximum) {
    Signal entered;
    // The first looper and one more.
    ChildProcess& service = startService("test.echo", 1, entered.writeFd(), 1);
    constexpr int kLoopers = 2, kCallers = 5;
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    std::vector<AsyncCall*> calls;
    for (int i = 0; i < kCallers; ++i)
        calls.push_back(&startCall([echo] { return warm(echo) ? echo->hold() : UNKNOWN_ERROR; }));
    ASSERT_TRUE(entered.arrives(kLoopers));
    // Each call let go gives its looper to one of the calls that wait.
    for (int released = 0; released < kCallers; ++released) {
        EXPECT_FALSE(entered.early()) << "more calls in the service than it has loopers";
        service.go();
        if (released + kLoopers < kCallers) {
            ASSERT_TRUE(entered.arrives()) << "a waiting call was not served when a looper came free\n"
                                           << statusTable();
        }
    }
    for (AsyncCall* call : calls) {
        ASSERT_TRUE(call->returned(kPrompt));
        EXPECT_EQ(NO_ERROR, call->result());
    }
}

// A looper that has just replied waits briefly for the same caller's next call and,
// while the calls keep coming, serves that caller alone. It must give the link back to
// every looper when the caller pauses or binderd has work for it, and must not keep the
// service from another caller when no other looper is free.
TEST_F(WarmRoute, AStreamOfCallsWithPausesIsServedBesideCallsThroughBinderd) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    AsyncCall& stream = startCall([echo] {
        int32_t wrong = 0;
        for (int burst = 0; burst < 20; ++burst) {
            for (int i = 0; i < 50; ++i) wrong += echo->echoInt(i) != i + 1;
            // Longer than a looper waits for the next call.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return wrong;
    });
    AsyncCall& objects = startCall([echo] {
        const sp<IBinder> mine = new BBinder;
        int32_t wrong = 0;
        for (int i = 0; i < 100; ++i) wrong += echo->echoBinder(mine) != mine;
        return wrong;
    });
    ASSERT_TRUE(stream.returned(30.0)) << statusTable();
    ASSERT_TRUE(objects.returned(30.0)) << statusTable();
    EXPECT_EQ(0, stream.result());
    EXPECT_EQ(0, objects.result());
}

TEST_F(WarmRoute, ACallerThatKeepsCallingDoesNotKeepTheLastFreeLooperFromAnother) {
    Signal entered;
    // The first looper and one more.
    ChildProcess& service = startService("test.echo", 1, entered.writeFd(), 1);
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    auto go = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Its route warm before the others start, so that its call goes direct.
    auto otherWarm = std::make_shared<std::atomic<bool>>(false);
    AsyncCall& other = startCall([echo, go, otherWarm] {
        if (!warm(echo)) return -1;
        *otherWarm = true;
        while (!*go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return echo->echoInt(5);
    });
    ASSERT_TRUE(eventually([&] { return otherWarm->load(); }, kPrompt));
    AsyncCall& stream = startCall([echo, done, calls] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int32_t wrong = 0;
        while (!*done && std::chrono::steady_clock::now() < end) {
            wrong += echo->echoInt(1) != 2;
            ++*calls;
        }
        return wrong;
    });
    ASSERT_TRUE(eventually([&] { return calls->load() > 100; }, kPrompt));
    // One looper held in a call: the other is all the service has for both callers.
    AsyncCall& held = startCall([echo] { return echo->hold(); });
    ASSERT_TRUE(entered.arrives());
    *go = true;
    EXPECT_TRUE(other.returned(kPrompt)) << "a caller that kept calling kept the last looper to itself\n"
                                         << statusTable();
    *done = true;
    service.go();
    ASSERT_TRUE(other.returned(kPrompt));
    EXPECT_EQ(6, other.result());
    ASSERT_TRUE(stream.returned(kPrompt));
    EXPECT_EQ(0, stream.result());
    ASSERT_TRUE(held.returned(kPrompt));
    EXPECT_EQ(NO_ERROR, held.result());
}

TEST_F(WarmRoute, ACallerKilledWhileALooperServesItsLinkAloneLeavesEveryLooperServing) {
    Signal entered;
    // The first looper and one more: the one that served the dead caller must come back.
    ChildProcess& service = startService("test.echo", 1, entered.writeFd(), 1);
    ChildProcess caller = ChildProcess::fork([](int ready, int go) {
        char g;
        if (read(go, &g, 1) != 1) return 90;
        const sp<IEcho> echo = lookup("test.echo");
        if (echo == nullptr || !warm(echo)) return 91;
        // Enough calls in a row for a looper to serve this link alone, then on until killed.
        for (int i = 0; i < 200; ++i)
            if (echo->echoInt(i) != i + 1) return 92;
        const char byte = 'r';
        if (write(ready, &byte, 1) != 1) return 93;
        for (;;)
            if (echo->echoInt(1) != 2) return 94;
    });
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    caller.go();
    ASSERT_TRUE(caller.waitReady()) << "the streaming caller failed";
    caller.kill(SIGKILL);
    EXPECT_EQ(128 + SIGKILL, caller.wait());
    // One looper held in a call, the other must take the next one.
    AsyncCall& held = startCall([echo] { return echo->hold(); });
    ASSERT_TRUE(entered.arrives()) << statusTable();
    AsyncCall& later = startCall([echo] { return warm(echo) ? echo->echoInt(41) : -1; });
    EXPECT_TRUE(later.returned(kPrompt)) << "the looper of the dead caller's link did not come back\n"
                                         << statusTable();
    service.go();
    ASSERT_TRUE(later.returned(kPrompt));
    EXPECT_EQ(42, later.result());
    ASSERT_TRUE(held.returned(kPrompt));
    EXPECT_EQ(NO_ERROR, held.result());
    EXPECT_TRUE(service.running());
}

TEST_F(WarmRoute, SizeLimitsAndErrorStatusesFailOnlyTheirOwnCall) {
    startService("test.echo");
    const sp<IEcho> echo = lookup("test.echo");
    ASSERT_NE(nullptr, echo);
    const sp<IBinder> remote = IInterface::asBinder(echo);
    ASSERT_TRUE(warm(echo));

    std::vector<uint8_t> back;
    const std::vector<uint8_t> oversized(1100 * 1024, 0x5a);
    const struct {
        const char* what;
        std::function<status_t()> call;
        status_t expected;
    } cases[] = {
        {"request past the size limit", [&] { return echo->echoBlob(oversized, &back); }, FAILED_TRANSACTION},
        {"reply past the size limit", [&] { return echo->replyBlob(1100 * 1024, &back); },
         FAILED_TRANSACTION},
        {"BAD_VALUE", [&] { return echo->failWith(BAD_VALUE); }, BAD_VALUE},
        {"PERMISSION_DENIED", [&] { return echo->failWith(PERMISSION_DENIED); }, PERMISSION_DENIED},
        {"NAME_NOT_FOUND", [&] { return echo->failWith(NAME_NOT_FOUND); }, NAME_NOT_FOUND},
        {"INVALID_OPERATION", [&] { return echo->failWith(INVALID_OPERATION); }, INVALID_OPERATION},
        {"UNKNOWN_ERROR", [&] { return echo->failWith(UNKNOWN_ERROR); }, UNKNOWN_ERROR},
        {"a status of the service's own", [&] { return echo->failWith(-1234); }, -1234},
        {"unknown code",
         [&] {
             Parcel data, reply;
             data.writeInterfaceToken(IEcho::descriptor);
             return remote->transact(IBinder::FIRST_CALL_TRANSACTION + 999, data, &reply);
         },
         UNKNOWN_TRANSACTION},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, c.call()) << c.what;
        EXPECT_TRUE(remote->isBinderAlive()) << c.what;
        EXPECT_EQ(42, echo->echoInt(41)) << "the call after: " << c.what;
    }

    // Near the limit, both ways, every byte.
    std::vector<uint8_t> big(1000 * 1024);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 13 + (i >> 12));
    EXPECT_EQ(NO_ERROR, echo->echoBlob(big, &back));
    EXPECT_EQ(big.size(), back.size());
    EXPECT_TRUE(back == big) << "a 1000 KB request or its echo was changed";
    EXPECT_EQ(NO_ERROR, echo->replyBlob(int32_t(big.size()), &back));
    ASSERT_EQ(big.size(), back.size());
    size_t wrong = 0;
    for (size_t i = 0; i < back.size(); ++i) wrong += back[i] != blobByte(i);
    EXPECT_EQ(0u, wrong) << "bytes of a 1000 KB reply changed";
    EXPECT_EQ(42, echo->echoInt(41));
}

// ---------------------------------------------------------------------------------
// Visibility

TEST_F(WarmRoute, ProcessStatusListsAWaitingCallUntilItReturns) {
    Signal entered;
    ChildProcess& service = startService("test.held", 1, entered.writeFd());
    const sp<IEcho> echo = lookup("test.held");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    AsyncCall& call = startCall([echo] { return warm(echo) ? echo->hold() : UNKNOWN_ERROR; });
    ASSERT_TRUE(entered.arrives());

    std::vector<binderctl::ProcessStatus::Call> held = listedCalls(IEcho::HOLD, 1);
    ASSERT_EQ(1u, held.size());
    const binderctl::ProcessStatus::Call first = held[0];
    EXPECT_TRUE(wentDirect(first)) << "the warm call did not go direct";
    EXPECT_EQ(getpid(), first.callerPid);
    EXPECT_EQ(service.pid(), first.targetPid);
    EXPECT_NE(binderwire::kNoThread, first.targetThread) << "listed as queued, not in hand";
    EXPECT_EQ(0, first.flags & int32_t(binderwire::TF_ONE_WAY));
    EXPECT_EQ("test.held", first.service);
    EXPECT_TRUE(eventually(
        [&] {
            held = callsWithCode(processStatus(), IEcho::HOLD);
            return held.size() == 1 && held[0].waitedMs > first.waitedMs;
        },
        kPrompt))
        << "the time waited does not grow";
    binderctl::ProcessStatus status = processStatus();
    const auto* target = processOf(status, service.pid());
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(1, target->busy);

    service.go();
    ASSERT_TRUE(call.returned(kPrompt));
    EXPECT_EQ(NO_ERROR, call.result());
    EXPECT_TRUE(eventually(
        [&] {
            status = processStatus();
            target = processOf(status, service.pid());
            return callsWithCode(status, IEcho::HOLD).empty() && target != nullptr && target->busy == 0;
        },
        kPrompt))
        << "the call is still listed after it returned";
}

TEST_F(WarmRoute, AWarmCallGoesDirectWhateverItsSize) {
    Signal entered;
    ChildProcess& service = startService("test.held", 1, entered.writeFd());
    const sp<IEcho> echo = lookup("test.held");
    ASSERT_NE(nullptr, echo);
    ASSERT_TRUE(warm(echo));
    // Data that hold() does not read: in the call's frame, and past the size that sends
    // it apart, on the reply socket.
    for (const size_t extra : {size_t(0), binderwire::kDirectBulkBytes + 1, size_t(1000 * 1000)}) {
        SCOPED_TRACE(extra);
        AsyncCall& call = startCall([echo, extra] {
            Parcel data, reply;
            data.writeInterfaceToken(IEcho::descriptor);
            const std::vector<uint8_t> padding(extra, 0x5a);
            data.write(padding.data(), padding.size());
            return warm(echo) ? IInterface::asBinder(echo)->transact(IEcho::HOLD, data, &reply) : UNKNOWN_ERROR;
        });
        ASSERT_TRUE(entered.arrives());
        const std::vector<binderctl::ProcessStatus::Call> held = listedCalls(IEcho::HOLD, 1);
        ASSERT_EQ(1u, held.size());
        EXPECT_TRUE(wentDirect(held[0])) << "the warm call did not go direct";
        service.go();
        ASSERT_TRUE(call.returned(kPrompt));
        EXPECT_EQ(NO_ERROR, call.result());
    }
}
