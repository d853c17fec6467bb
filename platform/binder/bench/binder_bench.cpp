// Round-trip latency and throughput of a small synchronous binder call (an int in, an
// int out) through binderd, measured in one run beside two baselines: a raw AF_UNIX
// socketpair ping-pong between two processes, and a two-hop ping-pong through a
// plain relay process (the path a binder call takes: client, daemon, server).
//
//   binder_bench [iterations]      (default 20000 per case)
#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <platform/Console.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <platform/Clock.h>

#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace android;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kThreads = 8;
constexpr size_t kMessage = 64;  // baseline message size, about a small binder frame

struct Result {
    double p50us = 0, p99us = 0, callsPerSec = 0;
};

// The latencies of one case, gathered over several rounds.
struct Samples {
    std::vector<double> latenciesNs;
    double wallSeconds = 0;

    Result summarize() {
        std::sort(latenciesNs.begin(), latenciesNs.end());
        Result r;
        r.p50us = latenciesNs[latenciesNs.size() / 2] / 1000.0;
        r.p99us = latenciesNs[latenciesNs.size() * 99 / 100] / 1000.0;
        r.callsPerSec = double(latenciesNs.size()) / wallSeconds;
        return r;
    }
};

// Runs `call` `iterations` times on each of `threads` threads, adding to `out`.
template <class Call>
void measure(int threads, int iterations, Call call, Samples* out) {
    std::vector<std::vector<double>> perThread{size_t(threads)};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < iterations / 10; ++i) call(t);  // warm-up
            ready++;
            while (!go) std::this_thread::yield();
            std::vector<double>& lat = perThread[size_t(t)];
            lat.reserve(size_t(iterations));
            for (int i = 0; i < iterations; ++i) {
                const auto start = Clock::now();
                call(t);
                lat.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
            }
        });
    }
    while (ready < threads) std::this_thread::yield();
    const auto start = Clock::now();
    go = true;
    for (std::thread& w : workers) w.join();
    out->wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& v : perThread) out->latenciesNs.insert(out->latenciesNs.end(), v.begin(), v.end());
}

pid_t forkChild(const std::function<void()>& body) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        body();
        _exit(0);
    }
    return pid;
}

bool readFull(int fd, void* buf, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

void echoLoop(int fd) {
    uint8_t msg[kMessage];
    while (readFull(fd, msg, sizeof msg)) {
        int32_t v;
        memcpy(&v, msg, 4);
        ++v;
        memcpy(msg, &v, 4);
        if (write(fd, msg, sizeof msg) != ssize_t(sizeof msg)) return;
    }
}

// A plain relay: one epoll loop that forwards each message between paired sockets.
void relayLoop(const std::vector<int>& clientSide, const std::vector<int>& serverSide) {
    const int ep = epoll_create1(0);
    std::vector<int> peer(1024, -1);
    for (size_t i = 0; i < clientSide.size(); ++i) {
        peer[size_t(clientSide[i])] = serverSide[i];
        peer[size_t(serverSide[i])] = clientSide[i];
        for (int fd : {clientSide[i], serverSide[i]}) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = fd;
            epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        }
    }
    uint8_t buf[4096];
    epoll_event events[64];
    for (;;) {
        const int n = epoll_wait(ep, events, 64, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            const ssize_t r = read(fd, buf, sizeof buf);
            if (r <= 0) return;
            if (write(peer[size_t(fd)], buf, size_t(r)) != r) return;
        }
    }
}

class BenchService : public BBinder {
protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        if (code != FIRST_CALL_TRANSACTION) return BBinder::onTransact(code, data, reply, flags);
        reply->writeInt32(data.readInt32() + 1);
        return NO_ERROR;
    }
};

void print(const char* name, const Result& r) {
    printf("%-34s %9.1f %9.1f %12.0f\n", name, r.p50us, r.p99us, r.callsPerSec);
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const int iterations = argc > 1 ? std::max(100, atoi(argv[1])) : 20000;
    signal(SIGPIPE, SIG_IGN);

    // Baseline processes first, before this process talks binder.
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    forkChild([&] {
        close(pair[0]);
        echoLoop(pair[1]);
    });
    close(pair[1]);
    const int direct = pair[0];

    std::vector<int> clientEnds, relayClientSide, relayServerSide, serverEnds;
    for (int t = 0; t < kThreads; ++t) {
        int a[2], b[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, a);
        socketpair(AF_UNIX, SOCK_STREAM, 0, b);
        clientEnds.push_back(a[0]);
        relayClientSide.push_back(a[1]);
        relayServerSide.push_back(b[0]);
        serverEnds.push_back(b[1]);
    }
    forkChild([&] { relayLoop(relayClientSide, relayServerSide); });
    forkChild([&] {
        std::vector<std::thread> echoes;
        for (int fd : serverEnds) echoes.emplace_back([fd] { echoLoop(fd); });
        for (std::thread& e : echoes) e.join();
    });
    for (int fd : relayClientSide) close(fd);
    for (int fd : relayServerSide) close(fd);
    for (int fd : serverEnds) close(fd);

    // binderd on a private socket, and the service.
    char dir[] = "/tmp/binder-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string socketPath = std::string(dir) + "/socket";
    setenv("BINDER_SOCKET", socketPath.c_str(), 1);
    const pid_t daemon = forkChild([&] {
        execl(BENCH_BINDERD, BENCH_BINDERD, "--socket", socketPath.c_str(), (char*)nullptr);
        perror("binderd");
    });
    struct stat st;
    for (int i = 0; i < 5000 && stat(socketPath.c_str(), &st) != 0; ++i) platform::sleepMicros(1000);
    int ready[2];
    if (pipe(ready) != 0) return 1;
    forkChild([&] {
        ProcessState::self()->startThreadPool();
        defaultServiceManager()->addService(String16("bench.echo"), new BenchService);
        if (write(ready[1], "r", 1) != 1) return;
        for (;;) pause();
    });
    char byte;
    if (read(ready[0], &byte, 1) != 1) return 1;

    const sp<IBinder> service = defaultServiceManager()->checkService(String16("bench.echo"));
    if (service == nullptr) {
        fprintf(stderr, "binder_bench: the service did not register\n");
        return 1;
    }
    auto binderCall = [&](int) {
        Parcel data, reply;
        data.writeInt32(41);
        service->transact(IBinder::FIRST_CALL_TRANSACTION, data, &reply);
        if (reply.readInt32() != 42) abort();
    };
    auto pingPong = [](int fd) {
        uint8_t msg[kMessage] = {41};
        if (write(fd, msg, sizeof msg) != ssize_t(sizeof msg) || !readFull(fd, msg, sizeof msg) ||
            msg[0] != 42)
            abort();
    };

    // The cases take turns, so that a disturbance of the machine does not fall on one.
    constexpr int kRounds = 10;
    const int perRound = std::max(20, iterations / kRounds);
    Samples raw, relay1, binder1, relay8, binder8;
    for (int round = 0; round < kRounds; ++round) {
        measure(
            1, perRound, [&](int) { pingPong(direct); }, &raw);
        measure(
            1, perRound, [&](int) { pingPong(clientEnds[0]); }, &relay1);
        measure(1, perRound, binderCall, &binder1);
        measure(
            kThreads, perRound / 2, [&](int t) { pingPong(clientEnds[size_t(t)]); }, &relay8);
        measure(kThreads, perRound / 2, binderCall, &binder8);
    }
    const Result rawR = raw.summarize(), relay1R = relay1.summarize(), binder1R = binder1.summarize();
    const Result relay8R = relay8.summarize(), binder8R = binder8.summarize();

    printf("%-34s %9s %9s %12s\n", "case", "p50 us", "p99 us", "calls/s");
    print("socketpair ping-pong, 2 processes", rawR);
    print("two-hop relay, 1 thread", relay1R);
    print("binder through binderd, 1 thread", binder1R);
    print("two-hop relay, 8 threads", relay8R);
    print("binder through binderd, 8 threads", binder8R);
    printf("\nbinder p50 / relay p50 (1 thread):      %.2f  (goal <= 1.15)\n",
           binder1R.p50us / relay1R.p50us);
    printf("binder p50 / socketpair p50:            %.2f\n", binder1R.p50us / rawR.p50us);
    printf("binder / relay throughput (8 threads):  %.2f  (goal >= 1.00)\n",
           binder8R.callsPerSec / relay8R.callsPerSec);
    printf("binder p50 / relay p50 (8 threads):     %.2f\n", binder8R.p50us / relay8R.p50us);
    fflush(stdout);

    kill(daemon, SIGTERM);
    waitpid(daemon, nullptr, 0);
    rmdir(dir);
    // The other children end with this process (parent-death signal).
    return 0;
}
