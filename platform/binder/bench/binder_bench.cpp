// The binder benchmark: figures of binderd measured in one run beside baselines. The
// latency, throughput, payload and call-back cases take turns round by round, so that a
// disturbance of the machine does not fall on one of them.
//   - a small synchronous call (an int in, an int out): p50/p99 beside a socketpair
//     ping-pong between two processes, a two-hop relay (one epoll loop), and the
//     socketpair served as the direct path serves (from epoll, taking credentials);
//   - throughput at 1, 2, 4, 8, 16 and 32 callers beside a thread-per-client relay, with
//     threads started for each round; and at 16 and 32 threads kept through all rounds,
//     with the processor time a call costs each side;
//   - payloads of 0 B to 1000 KB, request and reply, beside the socketpair; building and
//     copying a parcel beside two memcpy calls, and a fresh 1 MB parcel copied into a fresh
//     second one beside two fresh vectors in a process of its own;
//   - a call whose callee calls back into the caller, beside a plain call and beside the
//     same two round trips on a socketpair;
//   - a call whose parcel carries an object, and one-way calls, beside a plain call;
//   - registering, looking up and listing 10,000 services, and the daemon's longest
//     stall while their owner's death is cleaned up;
//   - the daemon's memory with 1,000 idle clients, and after they went.
//
//   binder_bench [--kernel DEVICE] [--turns IN OUT] [--summary FILE] [ITERATIONS]
//   binder_bench --compare BINDERD_SUMMARY KERNEL_SUMMARY
//
// ITERATIONS per case, 20000 by default. --kernel DEVICE measures the kernel's binder
// driver at DEVICE instead of binderd, with binderd --kernel as its context manager.
// --summary FILE ends after the interleaved cases and writes the figures that --compare
// sets side by side. Two runs, one on each transport, take turns round by round with
// --turns: each waits for a byte on the FIFO IN before a round and writes one to OUT
// after it, so that the comparison holds under the same conditions of the machine.
#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <platform/Clock.h>
#include <platform/Console.h>

#include <BinderWire.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace android;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMaxCallers = 32;
constexpr int kCallerCounts[] = {1, 2, 4, 8, 16, 32};
constexpr size_t kPayloads[] = {0, 64, 1024, 16 * 1024, 256 * 1024, 1000 * 1024};
constexpr size_t kMessage = 64;  // baseline message size, about a small binder frame
constexpr int kServices = 10000;
constexpr int kIdleClients = 1000;
constexpr uint32_t kEchoInt = IBinder::FIRST_CALL_TRANSACTION, kEchoBytes = kEchoInt + 1,
                   kCallBack = kEchoInt + 2, kHoldListener = kEchoInt + 3, kCallListener = kEchoInt + 4,
                   kEchoWithObject = kEchoInt + 5, kOneWay = kEchoInt + 6, kOneWaysRun = kEchoInt + 7;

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
            // Warm-up: caches, and for large payloads the heap, so that the first call of a
            // round does not stand for the case.
            for (int i = 0; i < std::max(2, iterations / 10); ++i) call(t);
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

// Threads that live through all rounds, each calling with its own thread state and
// link for as long as the process runs: one client process with many calling threads.
// measure() above starts its threads anew for every round of a case.
class Callers {
public:
    explicit Callers(int threads) {
        for (int t = 0; t < threads; ++t) mThreads.emplace_back([this, t] { loop(t); });
    }
    ~Callers() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (std::thread& t : mThreads) t.join();
    }
    // Each thread makes `iterations` calls (after a warm-up the first time), adding to `out`.
    void measure(int iterations, const std::function<void(int)>& call, Samples* out) {
        std::vector<std::vector<double>> perThread(mThreads.size());
        std::unique_lock<std::mutex> lock(mMutex);
        mCall = &call;
        mIterations = iterations;
        mOut = &perThread;
        mReady = mDone = 0;
        mGo = false;
        ++mGeneration;
        mWake.notify_all();
        mWake.wait(lock, [&] { return mReady == int(mThreads.size()); });
        const auto start = Clock::now();
        mGo = true;
        mWake.notify_all();
        mWake.wait(lock, [&] { return mDone == int(mThreads.size()); });
        out->wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& v : perThread) out->latenciesNs.insert(out->latenciesNs.end(), v.begin(), v.end());
    }

private:
    void loop(int t) {
        uint64_t seen = 0;
        bool warm = false;
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [&] { return mStop || mGeneration != seen; });
            if (mStop) return;
            seen = mGeneration;
            const std::function<void(int)>& call = *mCall;
            const int iterations = mIterations;
            std::vector<double>& lat = (*mOut)[size_t(t)];
            lock.unlock();
            if (!warm) {
                for (int i = 0; i < std::max(2, iterations / 10); ++i) call(t);
                warm = true;
            }
            lat.reserve(size_t(iterations));
            lock.lock();
            if (++mReady == int(mThreads.size())) mWake.notify_all();
            mWake.wait(lock, [&] { return mGo; });
            lock.unlock();
            for (int i = 0; i < iterations; ++i) {
                const auto start = Clock::now();
                call(t);
                lat.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
            }
            lock.lock();
            if (++mDone == int(mThreads.size())) mWake.notify_all();
        }
    }

    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    const std::function<void(int)>* mCall = nullptr;
    std::vector<std::vector<double>>* mOut = nullptr;
    int mIterations = 0, mReady = 0, mDone = 0;
    uint64_t mGeneration = 0;
    bool mGo = false, mStop = false;
};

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

bool writeFull(int fd, const void* buf, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Fixed-size messages: each comes back with its first int one higher.
void echoLoop(int fd) {
    uint8_t msg[kMessage];
    while (readFull(fd, msg, sizeof msg)) {
        int32_t v;
        memcpy(&v, msg, 4);
        ++v;
        memcpy(msg, &v, 4);
        if (!writeFull(fd, msg, sizeof msg)) return;
    }
}

// The same, served as the direct path serves: the wait in an epoll set, and every read
// taking the credentials that the kernel attaches.
void epollEchoLoop(int fd) {
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    const int ep = epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLET | EPOLLEXCLUSIVE;
    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    uint8_t msg[kMessage];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
        if (epoll_wait(ep, &ev, 1, -1) < 0 && errno != EINTR) return;
        iovec iov = {msg, sizeof msg};
        msghdr m{};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &m, MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) continue;
        if (n != ssize_t(sizeof msg)) return;  // the client writes whole messages
        msg[0]++;
        if (!writeFull(fd, msg, sizeof msg)) return;
    }
}

// A call with a call-back: each message is sent back once and answered before the reply
// goes, so one call is two round trips.
void callBackEchoLoop(int fd) {
    uint8_t msg[kMessage];
    while (readFull(fd, msg, sizeof msg)) {
        if (!writeFull(fd, msg, sizeof msg) || !readFull(fd, msg, sizeof msg)) return;
        msg[0]++;
        if (!writeFull(fd, msg, sizeof msg)) return;
    }
}

// Messages of any size, their length first: each comes back as it came.
void sizedEchoLoop(int fd) {
    std::vector<uint8_t> buf;
    uint32_t len;
    while (readFull(fd, &len, sizeof len)) {
        buf.resize(len);
        if (!readFull(fd, buf.data(), len) || !writeFull(fd, &len, sizeof len) || !writeFull(fd, buf.data(), len))
            return;
    }
}

// A plain relay: one epoll loop that forwards each message between paired sockets.
void relayLoop(const std::vector<int>& clientSide, const std::vector<int>& serverSide) {
    const int ep = epoll_create1(0);
    std::vector<int> peer(4096, -1);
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
            if (!writeFull(peer[size_t(fd)], buf, size_t(r))) return;
        }
    }
}

// A relay with a thread per client: each forwards its client's message and the answer.
void threadRelayLoop(const std::vector<int>& clientSide, const std::vector<int>& serverSide) {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clientSide.size(); ++i) {
        threads.emplace_back([c = clientSide[i], s = serverSide[i]] {
            uint8_t msg[kMessage];
            while (readFull(c, msg, sizeof msg) && writeFull(s, msg, sizeof msg) && readFull(s, msg, sizeof msg) &&
                   writeFull(c, msg, sizeof msg)) {
            }
        });
    }
    for (std::thread& t : threads) t.join();
}

class BenchService : public BBinder {
    sp<IBinder> mListener;
    std::atomic<int32_t> mOneWays{0};

protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        switch (code) {
            case kEchoInt:
                return reply->writeInt32(data.readInt32() + 1);
            case kEchoBytes:
                return data.dataSize() == 0 ? NO_ERROR : reply->write(data.data(), data.dataSize());
            case kCallBack: {
                const sp<IBinder> caller = data.readStrongBinder();
                Parcel in, out;
                in.writeInt32(data.readInt32());
                if (caller == nullptr || caller->transact(kEchoInt, in, &out) != NO_ERROR) return UNKNOWN_ERROR;
                return reply->writeInt32(out.readInt32() + 1);
            }
            case kEchoWithObject:
                // The object is only carried: its translation is what the call costs more.
                if (data.readStrongBinder() == nullptr) return BAD_VALUE;
                return reply->writeInt32(data.readInt32() + 1);
            case kOneWay:
                mOneWays++;
                return NO_ERROR;
            case kOneWaysRun:
                return reply->writeInt32(mOneWays.load());
            case kHoldListener:
                mListener = data.readStrongBinder();
                return mListener != nullptr ? NO_ERROR : BAD_VALUE;
            case kCallListener: {
                // A plain call whose service calls back a listener it was handed before.
                Parcel in, out;
                in.writeInt32(data.readInt32());
                if (mListener == nullptr || mListener->transact(kEchoInt, in, &out) != NO_ERROR) return UNKNOWN_ERROR;
                return reply->writeInt32(out.readInt32() + 1);
            }
            default:
                return BBinder::onTransact(code, data, reply, flags);
        }
    }
};

class CallBackTarget : public BBinder {
protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        if (code != kEchoInt) return BBinder::onTransact(code, data, reply, flags);
        return reply->writeInt32(data.readInt32() + 1);
    }
};

void print(const char* name, const Result& r) {
    printf("%-40s %9.1f %9.1f %12.0f\n", name, r.p50us, r.p99us, r.callsPerSec);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time that a process has used, user and system, in seconds.
double cpuSeconds(pid_t pid) {
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return 0;
    char buf[1024];
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    // The name in parentheses may hold spaces: count the fields after its end.
    const char* p = strrchr(buf, ')');
    unsigned long user = 0, system = 0;
    if (p == nullptr || sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

double cpuSeconds(const std::vector<pid_t>& pids) {
    double sum = 0;
    for (pid_t pid : pids) sum += cpuSeconds(pid);
    return sum;
}

long residentKb(pid_t pid) {
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f) != nullptr)
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    fclose(f);
    return kb;
}

// An idle client as the library makes one: a process connection and a thread
// connection that made one call, then nothing.
struct IdleClient {
    int process = -1, thread = -1;

    bool open(const std::string& path) {
        uint32_t id = 0;
        process = connectTo(path);
        if (process < 0 || !hello(process, binderwire::ROLE_PROCESS, 0, &id)) return false;
        thread = connectTo(path);
        if (thread < 0 || !hello(thread, binderwire::ROLE_THREAD, id, &id)) return false;
        struct {
            binderwire::FrameHeader h;
            binderwire::TransactionRequest tr;
        } ping{{sizeof ping, binderwire::CMD_TRANSACTION}, {0, IBinder::PING_TRANSACTION, 0, 0, 0, 0}};
        binderwire::FrameHeader h;
        uint8_t rest[64];
        return writeFull(thread, &ping, sizeof ping) && readFull(thread, &h, sizeof h) &&
               h.length <= sizeof h + sizeof rest && readFull(thread, rest, h.length - sizeof h);
    }
    void close() {
        if (process >= 0) ::close(process);
        if (thread >= 0) ::close(thread);
    }
    static int connectTo(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static bool hello(int fd, uint32_t role, uint32_t processId, uint32_t* id) {
        struct {
            binderwire::FrameHeader h;
            binderwire::HelloRequest r;
        } req{{sizeof req, binderwire::CMD_HELLO}, {binderwire::kMagic, binderwire::kProtocolVersion, role, processId}};
        struct {
            binderwire::FrameHeader h;
            binderwire::HelloReply r;
        } rep;
        if (!writeFull(fd, &req, sizeof req) || !readFull(fd, &rep, sizeof rep) || rep.r.status != 0) return false;
        *id = rep.r.processId;
        return true;
    }
};

// Building a fresh 1 MB parcel and copying it into a fresh second one, beside the same
// with two fresh vectors, round by round on the calling thread; the two p50s in out[0..1].
void freshParcels(int rounds, double out[2]) {
    constexpr size_t kSize = 1024 * 1024;
    const std::vector<uint8_t> payload(kSize, 0x5a);
    std::vector<double> parcels, vectors;
    auto timed = [](std::vector<double>* into, const std::function<void()>& body) {
        const auto start = Clock::now();
        body();
        into->push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    };
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 20; ++i) {
            timed(&parcels, [&] {
                Parcel a, b;
                a.write(payload.data(), kSize);
                b.write(a.data(), a.dataSize());
                if (b.dataSize() != kSize || b.data()[kSize - 1] != 0x5a) abort();
            });
        }
        for (int i = 0; i < 20; ++i) {
            timed(&vectors, [&] {
                std::vector<uint8_t> a(kSize), b(kSize);
                memcpy(a.data(), payload.data(), kSize);
                memcpy(b.data(), a.data(), kSize);
                if (b[kSize - 1] != 0x5a) abort();
            });
        }
    }
    for (auto* v : {&parcels, &vectors}) std::sort(v->begin(), v->end());
    out[0] = parcels[parcels.size() / 2];
    out[1] = vectors[vectors.size() / 2];
}

// The figures the two transports are compared by, as "name value" lines.
using Summary = std::map<std::string, double>;

bool writeSummary(const char* path, const Summary& summary) {
    FILE* f = fopen(path, "w");
    if (f == nullptr) return false;
    for (const auto& [name, value] : summary) fprintf(f, "%s %.6g\n", name.c_str(), value);
    return fclose(f) == 0;
}

bool readSummary(const char* path, Summary* summary) {
    std::ifstream in(path);
    std::string name;
    double value;
    while (in >> name >> value) (*summary)[name] = value;
    return !summary->empty();
}

// The binderd run and the kernel run side by side, each beside the baseline it measured.
int compare(const char* binderdPath, const char* kernelPath) {
    Summary d, k;
    if (!readSummary(binderdPath, &d) || !readSummary(kernelPath, &k)) {
        fprintf(stderr, "binder_bench: cannot read the summaries %s and %s\n", binderdPath, kernelPath);
        return 1;
    }
    struct Row {
        const char* label;
        const char* binder;
        const char* baseline;
        bool rate;  // a throughput: higher is better, the ratios are inverted to read as costs
    };
    const Row rows[] = {
        {"small call p50 us (socketpair)", "small.p50", "small.socketpair.p50", false},
        {"16 callers calls/s (thread relay)", "callers16.rate", "callers16.relay.rate", true},
        {"1000 KB call p50 us (socketpair)", "payload1000k.p50", "payload1000k.socketpair.p50", false},
        {"call-back p50 us (socketpair)", "callback.p50", "callback.socketpair.p50", false},
    };
    printf("\n%-34s %11s %11s %11s %9s %9s %9s\n", "side by side", "baseline", "binderd", "kernel", "binderd/b",
           "kernel/b", "kernel/binderd");
    for (const Row& r : rows) {
        const double base = d[r.baseline], bd = d[r.binder], kb = k[r.binder], kbase = k[r.baseline];
        auto cost = [&](double x, double y) { return r.rate ? y / x : x / y; };
        printf("%-34s %11.1f %11.1f %11.1f %9.2f %9.2f %9.2f\n", r.label, base, bd, kb, cost(bd, base),
               cost(kb, kbase), cost(kb, bd));
    }
    printf("(ratios are costs: above 1 is slower. The baseline column is the binderd run's; each transport's ratio\n"
           " is taken to the baseline of its own run, measured in the same rounds. Under emulation the absolute\n"
           " times mean nothing; the ratios between the transports, measured in turns in one machine, do.)\n");
    return 0;
}

// Turns with another run: a byte on `in` before each round, one to `out` after it.
struct Turns {
    int in = -1, out = -1;

    bool open(const char* inPath, const char* outPath) {
        // Read-write, so that neither open waits for the other run's.
        in = ::open(inPath, O_RDWR | O_CLOEXEC);
        out = ::open(outPath, O_RDWR | O_CLOEXEC);
        return in >= 0 && out >= 0;
    }
    void wait() {
        char c;
        if (in >= 0 && read(in, &c, 1) != 1) abort();
    }
    void pass() {
        if (out >= 0 && write(out, "t", 1) != 1) abort();
    }
};

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const char* kernelDevice = nullptr;
    const char* summaryPath = nullptr;
    Turns turns;
    int iterations = 20000;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--compare") == 0 && i + 2 < argc) return compare(argv[i + 1], argv[i + 2]);
        if (strcmp(argv[i], "--kernel") == 0 && i + 1 < argc) {
            kernelDevice = argv[++i];
        } else if (strcmp(argv[i], "--summary") == 0 && i + 1 < argc) {
            summaryPath = argv[++i];
        } else if (strcmp(argv[i], "--turns") == 0 && i + 2 < argc) {
            if (!turns.open(argv[i + 1], argv[i + 2])) {
                perror("binder_bench: --turns");
                return 1;
            }
            i += 2;
        } else if (argv[i][0] != '-') {
            iterations = std::max(100, atoi(argv[i]));
        } else {
            printf("usage: binder_bench [--kernel DEVICE] [--turns IN OUT] [--summary FILE] [ITERATIONS]\n"
                   "       binder_bench --compare BINDERD_SUMMARY KERNEL_SUMMARY\n"
                   "  (ITERATIONS per case, at least 100; 20000 by default)\n");
            return strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0 ? 0 : 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    // Room for the idle clients' connections, here and in the daemon (which inherits it).
    rlimit nofile;
    getrlimit(RLIMIT_NOFILE, &nofile);
    nofile.rlim_cur = std::max<rlim_t>(nofile.rlim_cur, std::min<rlim_t>(nofile.rlim_max, 8192));
    setrlimit(RLIMIT_NOFILE, &nofile);

    char dir[] = "/tmp/binder-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string socketPath = std::string(dir) + "/socket";
    if (kernelDevice != nullptr) {
        unsetenv("BINDER_SOCKET");
        setenv("BINDER_DEVICE", kernelDevice, 1);
    } else {
        setenv("BINDER_SOCKET", socketPath.c_str(), 1);
    }

    // Baseline processes first, before this process talks binder: each serves its end of
    // a socket pair with `loop`, and the other end is returned.
    auto startEcho = [](void (*loop)(int)) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        forkChild([&] {
            close(pair[0]);
            loop(pair[1]);
        });
        close(pair[1]);
        return pair[0];
    };
    // Fresh parcels on the main thread of a process that does nothing else, started now
    // so that no other case has moved its allocator's thresholds; it runs when asked.
    int freshGo[2], freshDone[2];
    if (pipe(freshGo) != 0 || pipe(freshDone) != 0) return 1;
    forkChild([&] {
        char go;
        if (read(freshGo[0], &go, 1) != 1) return;
        double p50s[2];
        freshParcels(10, p50s);
        if (write(freshDone[1], p50s, sizeof p50s) != ssize_t(sizeof p50s)) return;
    });
    const int direct = startEcho(echoLoop);
    const int sized = startEcho(sizedEchoLoop);
    const int epollServed = startEcho(epollEchoLoop);
    const int callingBack = startEcho(callBackEchoLoop);

    // Two relays, each with a pair per caller to an echo process with a thread per pair.
    std::vector<pid_t> threadRelayPids;
    auto startRelay = [](void (*loop)(const std::vector<int>&, const std::vector<int>&), std::vector<pid_t>* pids) {
        std::vector<int> clientEnds, relayClientSide, relayServerSide, serverEnds;
        for (int t = 0; t < kMaxCallers; ++t) {
            int a[2], b[2];
            socketpair(AF_UNIX, SOCK_STREAM, 0, a);
            socketpair(AF_UNIX, SOCK_STREAM, 0, b);
            clientEnds.push_back(a[0]);
            relayClientSide.push_back(a[1]);
            relayServerSide.push_back(b[0]);
            serverEnds.push_back(b[1]);
        }
        pids->push_back(forkChild([&] { loop(relayClientSide, relayServerSide); }));
        pids->push_back(forkChild([&] {
            std::vector<std::thread> echoes;
            for (int fd : serverEnds) echoes.emplace_back([fd] { echoLoop(fd); });
            for (std::thread& e : echoes) e.join();
        }));
        for (int fd : relayClientSide) close(fd);
        for (int fd : relayServerSide) close(fd);
        for (int fd : serverEnds) close(fd);
        return clientEnds;
    };
    std::vector<pid_t> relayPids;
    const std::vector<int> relayEnds = startRelay(relayLoop, &relayPids);
    const std::vector<int> threadRelayEnds = startRelay(threadRelayLoop, &threadRelayPids);

    // The owner of the many services, waiting for its turn.
    int ownerGo[2], registered[2];
    if (pipe(ownerGo) != 0 || pipe(registered) != 0) return 1;
    const pid_t owner = forkChild([&] {
        char go;
        if (read(ownerGo[0], &go, 1) != 1) return;
        ProcessState::self()->startThreadPool();
        const auto start = Clock::now();
        for (int i = 0; i < kServices; ++i)
            if (defaultServiceManager()->addService(String16(("bulk." + std::to_string(i)).c_str()),
                                                    new BBinder) != NO_ERROR)
                return;
        const double seconds = secondsSince(start);
        if (write(registered[1], &seconds, sizeof seconds) != ssize_t(sizeof seconds)) return;
        for (;;) pause();
    });

    // binderd on its private socket (or as the kernel driver's context manager), and the
    // service.
    const pid_t daemon = forkChild([&] {
        if (kernelDevice != nullptr)
            execl(BENCH_BINDERD, BENCH_BINDERD, "--kernel", kernelDevice, (char*)nullptr);
        else
            execl(BENCH_BINDERD, BENCH_BINDERD, "--socket", socketPath.c_str(), (char*)nullptr);
        perror("binderd");
    });
    struct stat st;
    for (int i = 0; i < 5000 && kernelDevice == nullptr && stat(socketPath.c_str(), &st) != 0; ++i)
        platform::sleepMicros(1000);
    int ready[2];
    if (pipe(ready) != 0) return 1;
    const pid_t servicePid = forkChild([&] {
        // Room for every caller and for loopers that wait for other work meanwhile.
        ProcessState::self()->setThreadPoolMaxThreadCount(2 * kMaxCallers);
        ProcessState::self()->startThreadPool();
        // On the kernel the context manager may not be there yet: its calls fail until it is.
        for (int i = 0; i < 2000; ++i) {
            if (defaultServiceManager()->addService(String16("bench.echo"), new BenchService) == NO_ERROR) break;
            platform::sleepMicros(10000);
        }
        if (write(ready[1], "r", 1) != 1) return;
        for (;;) pause();
    });
    char byte;
    if (read(ready[0], &byte, 1) != 1) return 1;

    const sp<IServiceManager> sm = defaultServiceManager();
    const sp<IBinder> service = sm->checkService(String16("bench.echo"));
    if (service == nullptr) {
        fprintf(stderr, "binder_bench: the service did not register\n");
        return 1;
    }
    auto binderCall = [&](int) {
        Parcel data, reply;
        data.writeInt32(41);
        service->transact(kEchoInt, data, &reply);
        if (reply.readInt32() != 42) abort();
    };
    const sp<IBinder> callBackTarget = new CallBackTarget;
    auto nestedCall = [&](int) {
        Parcel data, reply;
        data.writeStrongBinder(callBackTarget);
        data.writeInt32(41);
        service->transact(kCallBack, data, &reply);
        if (reply.readInt32() != 43) abort();
    };
    {
        Parcel data, reply;
        data.writeStrongBinder(callBackTarget);
        if (service->transact(kHoldListener, data, &reply) != NO_ERROR) abort();
    }
    auto listenerCall = [&](int) {
        Parcel data, reply;
        data.writeInt32(41);
        service->transact(kCallListener, data, &reply);
        if (reply.readInt32() != 43) abort();
    };
    auto pingPong = [](int fd) {
        uint8_t msg[kMessage] = {41};
        if (!writeFull(fd, msg, sizeof msg) || !readFull(fd, msg, sizeof msg) || msg[0] != 42) abort();
    };
    auto pingPongCallBack = [&](int) {
        uint8_t msg[kMessage] = {41};
        if (!writeFull(callingBack, msg, sizeof msg) || !readFull(callingBack, msg, sizeof msg)) abort();
        msg[0]++;
        if (!writeFull(callingBack, msg, sizeof msg) || !readFull(callingBack, msg, sizeof msg) || msg[0] != 43)
            abort();
    };
    std::vector<uint8_t> payload(1024 * 1024, 0x5a);
    std::vector<uint8_t> back(payload.size());
    auto sizedPingPong = [&](size_t size) {
        const uint32_t len = uint32_t(size);
        uint32_t got = 0;
        if (!writeFull(sized, &len, sizeof len) || !writeFull(sized, payload.data(), size) ||
            !readFull(sized, &got, sizeof got) || got != len || !readFull(sized, back.data(), size))
            abort();
    };
    // On the kernel's driver a call of 1000 KB, nearly the whole receive area, is now and
    // then refused (FAILED_TRANSACTION) on a loaded machine: it is repeated, and counted.
    int refusedLarge = 0;
    auto binderPayload = [&](size_t size) {
        Parcel data, reply;
        data.write(payload.data(), size);
        status_t err = service->transact(kEchoBytes, data, &reply);
        while (err == FAILED_TRANSACTION && kernelDevice != nullptr && size == kPayloads[5] && ++refusedLarge < 1000)
            err = service->transact(kEchoBytes, data, &reply);
        if (err != NO_ERROR || reply.dataSize() != size) {
            fprintf(stderr, "binder_bench: a call of %zu bytes: status %d, reply of %zu bytes\n", size, err,
                    reply.dataSize());
            abort();
        }
    };
    // Building a parcel of `size` bytes and copying it into another, beside two memcpy calls.
    auto parcelBuild = [&](size_t size) {
        Parcel a, b;
        a.write(payload.data(), size);
        b.setData(a.data(), a.dataSize());
        if (b.dataSize() != size) abort();
    };
    auto twoCopies = [&](size_t size) {
        std::vector<uint8_t> a(size), b(size);
        memcpy(a.data(), payload.data(), size);
        memcpy(b.data(), a.data(), size);
        if (b[size - 1] != 0x5a) abort();
    };

    constexpr int kRounds = 10;
    constexpr size_t kSizes = sizeof kPayloads / sizeof kPayloads[0];
    constexpr size_t kCounts = sizeof kCallerCounts / sizeof kCallerCounts[0];
    const size_t kBuildSizes[] = {256 * 1024, 1024 * 1024};
    const int perRound = std::max(20, iterations / kRounds);
    Samples raw, relay1, floor1, binder1, rawNested, nested, listener;
    Samples threadRelayN[kCounts], binderN[kCounts], rawSize[kSizes], binderSize[kSizes], build[2], copies[2];
    constexpr int kSteadyCounts[] = {16, 32};
    Samples steadyRelay[2], steadyBinder[2];
    // Processor time of the callers' process and of the serving side (the relay's two
    // processes; the service and the daemon), while each of the cases above runs.
    struct Cpu {
        double client = 0, server = 0;
    } steadyRelayCpu[2], steadyBinderCpu[2];
    auto withCpu = [&](const std::vector<pid_t>& server, Cpu* cpu, const std::function<void()>& run) {
        const double client0 = cpuSeconds(getpid()), server0 = cpuSeconds(server);
        run();
        cpu->client += cpuSeconds(getpid()) - client0;
        cpu->server += cpuSeconds(server) - server0;
    };
    std::vector<std::unique_ptr<Callers>> steadyCallers, steadyRelayCallers;
    for (int n : kSteadyCounts) {
        steadyCallers.emplace_back(new Callers(n));
        steadyRelayCallers.emplace_back(new Callers(n));
    }
    const std::function<void(int)> binderCallFn = binderCall;
    const std::function<void(int)> threadRelayFn = [&](int t) { pingPong(threadRelayEnds[size_t(t)]); };
    for (int round = 0; round < kRounds; ++round) {
        turns.wait();
        for (size_t i = 0; i < 2; ++i) {
            withCpu(threadRelayPids, &steadyRelayCpu[i],
                    [&] { steadyRelayCallers[i]->measure(perRound / 4, threadRelayFn, &steadyRelay[i]); });
            withCpu({servicePid, daemon}, &steadyBinderCpu[i],
                    [&] { steadyCallers[i]->measure(perRound / 4, binderCallFn, &steadyBinder[i]); });
        }
        measure(1, perRound, [&](int) { pingPong(direct); }, &raw);
        measure(1, perRound, [&](int) { pingPong(relayEnds[0]); }, &relay1);
        measure(1, perRound, [&](int) { pingPong(epollServed); }, &floor1);
        measure(1, perRound, binderCall, &binder1);
        measure(1, perRound, pingPongCallBack, &rawNested);
        measure(1, perRound, nestedCall, &nested);
        measure(1, perRound, listenerCall, &listener);
        for (size_t i = 0; i < kCounts; ++i) {
            const int n = kCallerCounts[i], each = std::max(10, perRound / n);
            measure(n, each, [&](int t) { pingPong(threadRelayEnds[size_t(t)]); }, &threadRelayN[i]);
            measure(n, each, binderCall, &binderN[i]);
        }
        for (size_t i = 0; i < kSizes; ++i) {
            const size_t size = kPayloads[i];
            const int each =
                int(std::max<size_t>(8, std::min<size_t>(size_t(perRound) / 4, (16u << 20) / (size + 1))));
            measure(1, each, [&](int) { sizedPingPong(size); }, &rawSize[i]);
            measure(1, each, [&](int) { binderPayload(size); }, &binderSize[i]);
        }
        for (size_t i = 0; i < 2; ++i) {
            const size_t size = kBuildSizes[i];
            measure(1, 20, [&](int) { parcelBuild(size); }, &build[i]);
            measure(1, 20, [&](int) { twoCopies(size); }, &copies[i]);
        }
        turns.pass();
    }
    // Their threads' links and daemon connections go before the daemon's memory is taken.
    steadyCallers.clear();
    steadyRelayCallers.clear();
    const Result rawR = raw.summarize(), relay1R = relay1.summarize(), binder1R = binder1.summarize();
    const Result floor1R = floor1.summarize(), rawNestedR = rawNested.summarize(), nestedR = nested.summarize();
    const Result listenerR = listener.summarize();

    printf("%-40s %9s %9s %12s\n", "small sync call", "p50 us", "p99 us", "calls/s");
    print("socketpair ping-pong, 2 processes", rawR);
    print("two-hop relay", relay1R);
    print("socketpair served from epoll, with ids", floor1R);
    print(kernelDevice != nullptr ? "binder on the kernel's driver" : "binder through binderd", binder1R);
    print("socketpair call with a call-back", rawNestedR);
    print("binder call with a call-back", nestedR);
    print("binder call calling a held listener", listenerR);
    printf("binder p50 / socketpair p50:   %6.2f  (goal <= 1.5)\n", binder1R.p50us / rawR.p50us);
    printf("binder p50 / relay p50:        %6.2f\n", binder1R.p50us / relay1R.p50us);
    // What the direct path's way of serving costs by itself, without the library.
    printf("epoll-served / socketpair p50: %6.2f\n", floor1R.p50us / rawR.p50us);
    // What the library adds to that way of serving.
    printf("binder p50 / epoll-served p50: %6.2f\n", binder1R.p50us / floor1R.p50us);
    printf("call-back p50 / plain p50:     %6.2f  (goal <= 1.5)\n", nestedR.p50us / binder1R.p50us);
    // A call-back is a second round trip: the floor of the ratio above.
    printf("socketpair call-back / plain:  %6.2f\n", rawNestedR.p50us / rawR.p50us);
    printf("listener call-back / plain:    %6.2f\n", listenerR.p50us / binder1R.p50us);
    printf("listener / socketpair call-back: %4.2f\n", listenerR.p50us / rawNestedR.p50us);

    printf("\n%-8s %16s %16s %8s %12s\n", "callers", "thread relay/s", "binder calls/s", "ratio", "binder p50us");
    for (size_t i = 0; i < kCounts; ++i) {
        const Result t = threadRelayN[i].summarize(), b = binderN[i].summarize();
        printf("%-8d %16.0f %16.0f %8.2f %12.1f\n", kCallerCounts[i], t.callsPerSec, b.callsPerSec,
               b.callsPerSec / t.callsPerSec, b.p50us);
    }
    printf("(goal: ratio >= 0.8 at 8, 16 and 32 callers)\n");
    // The same callers as threads that live through all rounds, each keeping its thread
    // state and link, with more calls a round (the case above starts its threads anew for
    // every round), and the processor time a call costs the callers' process and the
    // serving side: what decides where the ratio lands on a given machine.
    printf("\nthreads kept, one client process; cpu us a call: callers' process + serving side\n");
    printf("%-8s %16s %16s %8s %10s %10s %14s %14s\n", "callers", "thread relay/s", "binder calls/s", "ratio",
           "relay p50", "binder p50", "relay cpu", "binder cpu");
    for (size_t i = 0; i < 2; ++i) {
        const double relayCalls = double(steadyRelay[i].latenciesNs.size()),
                     binderCalls = double(steadyBinder[i].latenciesNs.size());
        const Result t = steadyRelay[i].summarize(), b = steadyBinder[i].summarize();
        printf("%-8d %16.0f %16.0f %8.2f %10.1f %10.1f %6.1f + %5.1f %6.1f + %5.1f\n", kSteadyCounts[i],
               t.callsPerSec, b.callsPerSec, b.callsPerSec / t.callsPerSec, t.p50us, b.p50us,
               steadyRelayCpu[i].client * 1e6 / relayCalls, steadyRelayCpu[i].server * 1e6 / relayCalls,
               steadyBinderCpu[i].client * 1e6 / binderCalls, steadyBinderCpu[i].server * 1e6 / binderCalls);
    }
    printf("(goal: ratio >= 0.8 at 16 and 32 callers)\n");

    printf("\n%-10s %16s %16s %8s\n", "payload B", "socketpair p50us", "binder p50us", "ratio");
    for (size_t i = 0; i < kSizes; ++i) {
        const Result r = rawSize[i].summarize(), b = binderSize[i].summarize();
        printf("%-10zu %16.1f %16.1f %8.2f\n", kPayloads[i], r.p50us, b.p50us, b.p50us / r.p50us);
    }
    printf("(goal: 1000 KB ratio <= 1.5)\n");
    if (refusedLarge > 0) printf("calls of 1000 KB refused by the driver and repeated: %d\n", refusedLarge);
    for (size_t i = 0; i < 2; ++i) {
        const Result b = build[i].summarize(), c = copies[i].summarize();
        printf("parcel of %4zu KB built and copied: %8.1f us; two memcpy %8.1f us; ratio %6.2f%s\n",
               kBuildSizes[i] / 1024, b.p50us, c.p50us, b.p50us / c.p50us, i == 1 ? "  (goal <= 3)" : "");
    }
    fflush(stdout);
    double freshP50s[2] = {0, 0};
    if (write(freshGo[1], "g", 1) != 1 || read(freshDone[0], freshP50s, sizeof freshP50s) != ssize_t(sizeof freshP50s))
        return 1;
    printf("fresh 1 MB parcel copied into a fresh second one, main thread of a fresh process: %8.1f us; "
           "two fresh vectors %8.1f us; ratio %6.2f  (goal <= 2)\n",
           freshP50s[0], freshP50s[1], freshP50s[0] / freshP50s[1]);
    fflush(stdout);

    if (summaryPath != nullptr) {
        static_assert(kCallerCounts[4] == 16 && kPayloads[5] == 1000 * 1024, "the compared cases");
        const Summary summary = {
            {"small.p50", binder1R.p50us},
            {"small.socketpair.p50", rawR.p50us},
            {"callers16.rate", binderN[4].summarize().callsPerSec},
            {"callers16.relay.rate", threadRelayN[4].summarize().callsPerSec},
            {"payload1000k.p50", binderSize[5].summarize().p50us},
            {"payload1000k.socketpair.p50", rawSize[5].summarize().p50us},
            {"callback.p50", nestedR.p50us},
            {"callback.socketpair.p50", rawNestedR.p50us},
        };
        const bool written = writeSummary(summaryPath, summary);
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
        rmdir(dir);
        if (!written) perror(summaryPath);
        return written ? 0 : 1;
    }

    // A call whose parcel carries an object, and one-way calls, beside a plain call.
    {
        auto objectCall = [&](int) {
            Parcel data, reply;
            data.writeStrongBinder(callBackTarget);
            data.writeInt32(41);
            if (service->transact(kEchoWithObject, data, &reply) != NO_ERROR || reply.readInt32() != 42) abort();
        };
        // One-way calls are timed to their acceptance, in batches that stay well within
        // what the service may have queued; each batch has run before the next starts.
        int32_t oneWaysSent = 0;
        auto oneWayCall = [&](int) {
            Parcel data;
            data.writeInt32(41);
            if (service->transact(kOneWay, data, nullptr, IBinder::FLAG_ONEWAY) != NO_ERROR) abort();
            oneWaysSent++;
        };
        auto oneWaysRun = [&] {
            Parcel data, reply;
            if (service->transact(kOneWaysRun, data, &reply) != NO_ERROR) abort();
            return reply.readInt32();
        };
        constexpr int kOneWayBatch = 100;
        Samples plain, withObject, oneWay;
        for (int round = 0; round < kRounds; ++round) {
            measure(1, perRound, binderCall, &plain);
            measure(1, perRound, objectCall, &withObject);
            for (int sent = 0; sent < perRound; sent += kOneWayBatch) {
                measure(1, kOneWayBatch, oneWayCall, &oneWay);
                while (oneWaysRun() < oneWaysSent) platform::sleepMicros(100);
            }
        }
        const Result p = plain.summarize(), o = withObject.summarize(), w = oneWay.summarize();
        printf("\n%-40s %9s %9s %12s\n", "calls beside a plain call", "p50 us", "p99 us", "calls/s");
        print("plain call", p);
        print("call carrying an object", o);
        print("one-way call (to its acceptance)", w);
        printf("object call p50 / plain p50:   %6.2f  (goal <= 2)\n", o.p50us / p.p50us);
        printf("one-way p50 / plain p50:       %6.2f  (one-way calls go through binderd; goal: direct, order kept)\n",
               w.p50us / p.p50us);
        fflush(stdout);
    }

    // The daemon's memory with idle clients.
    const long rssBefore = residentKb(daemon);
    std::vector<IdleClient> idle(kIdleClients);
    int opened = 0;
    for (IdleClient& c : idle) opened += c.open(socketPath) ? 1 : 0;
    service->pingBinder();
    const long rssIdle = residentKb(daemon);
    for (IdleClient& c : idle) c.close();
    for (int i = 0; i < 20; ++i) {
        platform::sleepMicros(10000);
        service->pingBinder();
    }
    const long rssAfter = residentKb(daemon);
    printf("\nbinderd resident %ld KB; with %d idle clients %ld KB (%.1f KB each); after they went %ld KB\n",
           rssBefore, opened, rssIdle, double(rssIdle - rssBefore) / std::max(1, opened), rssAfter);
    fflush(stdout);

    // The service manager at 1 service and at 10,000.
    auto lookupUs = [&](const char* name) {
        Samples s;
        measure(1, 2000, [&](int) {
            if (sm->checkService(String16(name)) == nullptr) abort();
        }, &s);
        return s.summarize().p50us;
    };
    const double lookupAt1 = lookupUs("bench.echo");
    if (write(ownerGo[1], "g", 1) != 1) return 1;
    double registerSeconds = 0;
    if (read(registered[0], &registerSeconds, sizeof registerSeconds) != ssize_t(sizeof registerSeconds)) return 1;
    const double lookupOldest = lookupUs("bench.echo");
    const double lookupMiddle = lookupUs("bulk.5000");
    const auto listStart = Clock::now();
    const size_t listed = sm->listServices().size();
    const double listSeconds = secondsSince(listStart);
    // The owner dies: the longest a ping waits while the daemon removes its services.
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    double longestPingMs = 0;
    const auto deathStart = Clock::now();
    for (bool gone = false; !gone;) {
        const auto start = Clock::now();
        service->pingBinder();
        gone = sm->checkService(String16("bulk.0")) == nullptr;
        longestPingMs = std::max(longestPingMs, secondsSince(start) * 1000);
    }
    const double cleanupMs = secondsSince(deathStart) * 1000;
    printf("\n%d services registered by one process: %.3f s (goal < 1 s)\n", kServices, registerSeconds);
    printf("lookup p50 at 1 service %.1f us; at %zu: %.1f us (oldest), %.1f us (middle); ratio %.2f (goal about 1)\n",
           lookupAt1, listed, lookupOldest, lookupMiddle, std::max(lookupOldest, lookupMiddle) / lookupAt1);
    printf("listing %zu services: %.3f s (%.1f us a name)\n", listed, listSeconds,
           listSeconds * 1e6 / double(listed));
    printf("their owner's death: gone %.1f ms after it was reaped; longest ping and lookup meanwhile %.2f ms\n", cleanupMs,
           longestPingMs);
    fflush(stdout);

    kill(daemon, SIGTERM);
    waitpid(daemon, nullptr, 0);
    unlink(socketPath.c_str());
    rmdir(dir);
    // The other children end with this process (parent-death signal).
    return 0;
}
