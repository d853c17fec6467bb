// The reliability campaign that scripts/soak.sh runs: the long versions of binderd's and
// the direct path's process-level tests under faults and hostile peers, against a private
// binderd. Each
// phase prints its figures, and the end binderd's memory (before, at peak, after), the
// calls made and lost and the death notices each recipient got.
//
//   binder_soak [--scale PERCENT]
//
// Services, callers and hostile callers are this program again, each a fresh process:
//   --serve NAME [SPARE]         a service (with SPARE: only that many descriptors more than at start)
//   --call NAME CALLS FILE       CALLS calls; "answered lost" into FILE
//   --stall NAME LINKS KIND FILE LINKS direct links left stopped as kStalls[KIND]; FILE once they are
//   --hold NAME LINKS FILE       LINKS links held by duplicates, then calls from new threads; "answered lost"
//   --churn NAME THREADS FILE    THREADS threads one after another, each calling twice; "answered lost"
#include "EchoService.h"
#include "HostilePeer.h"

#include <BinderWire.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Clock.h>
#include <platform/Console.h>
#include <testsupport/Process.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace android;
using namespace binderwire;
using namespace ipctest;
using testsupport::BinderdInstance;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace {

// Transaction codes that slowReader puts into its hand-built requests. No proxy stands between, so
// they have to equal the codes that the service manager's side answers to.
constexpr uint32_t kList = 4, kAdd = 3;

// Path of this executable, set in main after the child roles have branched off. It has to be set
// before a phase starts a child.
std::string gSelf;
int gScale = 100;

int scaled(int n) {
    // Multiplies in 64 bits so a large scale cannot overflow, and never returns less than 1: at
    // scale 10, 400 becomes 40, while at scale 0, which is also what atoi makes of a non-number,
    // each count becomes 1.
    return std::max(1, int(int64_t(n) * gScale / 100));
}

// ---------------------------------------------------------------------------------
// binderd's memory

long statusKb(pid_t pid, const char* field) {
    // Returns -1 both when the status file cannot be opened, as for a process that is gone, and
    // when no line carries the field.
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return -1;
    char line[256];
    long kb = -1;
    const size_t len = strlen(field);
    while (fgets(line, sizeof line, f) != nullptr) {
        // The colon test keeps a field from matching a longer name that merely starts with it. For
        // "VmRSS:   1234 kB", atol skips the blanks and stops at the unit, giving 1234.
        if (strncmp(line, field, len) == 0 && line[len] == ':') {
            kb = atol(line + len + 1);
            break;
        }
    }
    fclose(f);
    return kb;
}

// Samples the daemon's resident memory. phasePeak knows only the moments at which now() was
// called, which is why the phases call it inside their loops and drop the result. A failed reading
// of -1 cannot lower the peak.
struct Memory {
    explicit Memory(pid_t daemon) : pid(daemon) {}
    long now() {
        const long kb = statusKb(pid, "VmRSS");
        phasePeak = std::max(phasePeak, kb);
        return kb;
    }
    // Starts a phase: returns binderd's memory now.
    long begin() {
        // Cleared before the first sample, so a higher peak from an earlier phase does not carry
        // over.
        phasePeak = 0;
        return now();
    }
    pid_t pid;
    long phasePeak = 0;
};

// ---------------------------------------------------------------------------------
// Child roles

int serve(const char* name, int spare) {
    if (spare > 0) {
        const rlimit limit{rlim_t(openFds().size() + size_t(spare)), rlim_t(openFds().size() + size_t(spare))};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 11;
    }
    ProcessState::self()->startThreadPool();
    if (defaultServiceManager()->addService(String16(name), new EchoService) != NO_ERROR) return 10;
    for (;;) pause();
}

int call(const char* name, int calls, const char* resultFile) {
    const sp<IEcho> echo = interface_cast<IEcho>(defaultServiceManager()->checkService(String16(name)));
    int ok = 0;
    // With no such service the loop body never runs, so ok stays 0 and every call is reported as
    // lost. A right answer is the argument plus one.
    for (int i = 0; echo != nullptr && i < calls; ++i)
        if (echo->echoInt(i) == i + 1) ok++;
    FILE* f = fopen(resultFile, "w");
    if (f == nullptr) return 1;
    // Right answers first, then lost ones: manyProcesses parses this order.
    fprintf(f, "%d %d\n", ok, calls - ok);
    fclose(f);
    return 0;
}

// Whole or not at all: readers wait for the file to appear.
bool writeCounts(const char* file, int ok, int lost) {
    const std::string part = std::string(file) + ".part";
    FILE* f = fopen(part.c_str(), "w");
    if (f == nullptr) return false;
    fprintf(f, "%d %d\n", ok, lost);
    return fclose(f) == 0 && rename(part.c_str(), file) == 0;
}

// Reads and removes what a child wrote with writeCounts; all `expected` lost without it.
void readCounts(const std::string& file, int expected, long* ok, long* lost) {
    FILE* f = fopen(file.c_str(), "r");
    int good = 0, bad = expected;
    if (f != nullptr) {
        if (fscanf(f, "%d %d", &good, &bad) != 2) good = 0, bad = expected;
        fclose(f);
    }
    unlink(file.c_str());
    *ok += good;
    *lost += bad;
}

sp<IEcho> lookupEcho(const char* name) {
    return interface_cast<IEcho>(defaultServiceManager()->checkService(String16(name)));
}

int stallLinks(const char* name, int links, int kind, const char* file) {
    const sp<IEcho> echo = lookupEcho(name);
    if (echo == nullptr || kind < 0 || kind >= int(std::size(kStalls))) return 1;
    std::vector<RawLink> held;
    for (int i = 0; i < links; ++i) held.push_back(grabLink(echo));
    for (const RawLink& link : held)
        if (link.call < 0 || !stall(link, kStalls[kind])) return 2;
    if (!writeCounts(file, links, 0)) return 3;
    for (;;) pause();
}

int holdLinks(const char* name, int links, const char* file) {
    const sp<IEcho> echo = lookupEcho(name);
    if (echo == nullptr) return 1;
    std::vector<RawLink> held;
    for (int i = 0; i < links; ++i) held.push_back(grabLink(echo));
    int ok = 0, lost = 0;
    for (int t = 0; t < 8; ++t)
        std::thread([&] {
            for (int c = 0; c < 3; ++c) (plainCall(echo) == NO_ERROR ? ok : lost)++;
        }).join();
    if (!IInterface::asBinder(echo)->isBinderAlive()) lost++;
    if (!writeCounts(file, ok, lost)) return 3;
    for (;;) pause();
}

int churn(const char* name, int threads, const char* file) {
    const sp<IEcho> echo = lookupEcho(name);
    int ok = 0, lost = 0;
    for (int t = 0; t < threads; ++t)
        std::thread([&] {
            for (int c = 0; c < 2; ++c) (echo != nullptr && plainCall(echo) == NO_ERROR ? ok : lost)++;
        }).join();
    return writeCounts(file, ok, lost) ? 0 : 1;
}

ChildProcess startService(const char* name, int spare = 0) {
    return ChildProcess({gSelf, "--serve", name, std::to_string(spare)});
}

// Looks the name up repeatedly for up to 20 s. The result is null when the service never appeared,
// and callers have to check for that.
sp<IEcho> waitForService(const char* name) {
    sp<IEcho> echo;
    eventually(
        [&] {
            echo = interface_cast<IEcho>(defaultServiceManager()->checkService(String16(name)));
            return echo != nullptr;
        },
        20.0);
    return echo;
}

// ---------------------------------------------------------------------------------
// A raw connection, for the phases that play a hostile peer

int rawConnect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds. The zeroed struct then supplies the
    // terminator.
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a connection closed by
// the daemon into a false result instead of a SIGPIPE that would end the campaign.
bool rawSend(int fd, const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Reads `size` bytes (into `out` when given); false when they do not come within 10 s.
bool rawRead(int fd, size_t size, void* out = nullptr) {
    // Scratch space for when the caller only wants the bytes gone: without `out`, they are read in
    // pieces of up to 64 KB and overwritten.
    uint8_t buf[64 * 1024];
    uint8_t* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        pollfd pfd{fd, POLLIN, 0};
        // The 10 s start again for each piece, so a long read may take longer in total as long as
        // bytes keep coming.
        if (poll(&pfd, 1, 10000) != 1) return false;
        const ssize_t n = recv(fd, p != nullptr ? p : buf, p != nullptr ? size : std::min(size, sizeof buf), 0);
        if (n <= 0) return false;
        if (p != nullptr) p += n;
        size -= size_t(n);
    }
    return true;
}

// Lays out one frame: header, fixed part, then for a parcel its data and its object offsets. The
// header's length counts the whole frame, itself included, which rawFrame relies on when it
// subtracts the header size.
std::vector<uint8_t> frameOf(uint32_t command, const void* fixed, size_t fixedSize, const Parcel* parcel = nullptr) {
    const size_t dataSize = parcel != nullptr ? parcel->ipcDataSize() : 0;
    const size_t objects = parcel != nullptr ? parcel->ipcObjectsCount() : 0;
    const size_t length = parcel != nullptr ? parcelFrameLength(fixedSize, dataSize, objects)
                                            : sizeof(FrameHeader) + fixedSize;
    // The zero fill also covers any gap between the end of the data and the aligned start of the
    // object offsets.
    std::vector<uint8_t> f(length, 0);
    const FrameHeader h{uint32_t(length), command};
    memcpy(f.data(), &h, sizeof h);
    memcpy(f.data() + sizeof h, fixed, fixedSize);
    if (parcel != nullptr) {
        uint8_t* data = f.data() + sizeof h + fixedSize;
        memcpy(data, parcel->ipcData(), dataSize);
        memcpy(data + align8(dataSize), parcel->ipcObjects(), objects * sizeof(uint64_t));
    }
    return f;
}

std::vector<uint8_t> transactionOf(uint32_t code, const Parcel& data) {
    // The sizes announced here have to come from the same parcel that frameOf copies, or the frame
    // would contradict its own contents.
    const TransactionRequest tr{0, code, 0, uint32_t(data.ipcDataSize()), uint32_t(data.ipcObjectsCount()), 0};
    return frameOf(CMD_TRANSACTION, &tr, sizeof tr, &data);
}

// Hello on `fd`; the daemon's status, or 1 when no answer came.
int32_t rawHello(int fd, uint32_t role, uint32_t processId, uint32_t* id = nullptr) {
    // A process connection passes 0 and receives its id through `id`. A thread connection then
    // passes that id to join the same process, as slowReader does.
    const HelloRequest req{kMagic, kProtocolVersion, role, processId};
    const std::vector<uint8_t> f = frameOf(CMD_HELLO, &req, sizeof req);
    struct {
        FrameHeader h;
        HelloReply reply;
    } answer{};
    // Header and reply are read as one block, so the two structs must lie back to back as they do
    // on the wire.
    if (!rawSend(fd, f.data(), f.size()) || !rawRead(fd, sizeof answer, &answer)) return 1;
    if (id != nullptr) *id = answer.reply.processId;
    return answer.reply.status;
}

// The next frame's length and status word (the first of its fixed part).
bool rawFrame(int fd, FrameHeader* h, std::vector<uint8_t>* payload) {
    // A length smaller than the header would wrap around in the unsigned subtraction below and ask
    // for a huge payload.
    if (!rawRead(fd, sizeof *h, h) || h->length < sizeof *h) return false;
    payload->resize(h->length - sizeof *h);
    return rawRead(fd, payload->size(), payload->data());
}

// True when the first event within waitMs is an end of stream or an error. An arriving data byte
// gives false and is consumed, and so does a time-out.
bool closedByDaemon(int fd, int waitMs) {
    pollfd pfd{fd, POLLIN, 0};
    uint8_t byte;
    return poll(&pfd, 1, waitMs) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// ---------------------------------------------------------------------------------
// Phases

struct Totals {
    long callsMade = 0;
    long callsLost = 0;
    std::map<int, long> noticesPerRecipient;  // notices -> recipients that got that many
    // Waits in killLoop that ran out: a service that never appeared, or a cycle whose death
    // notices did not all arrive.
    long hangs = 0;
};

class Recipient : public IBinder::DeathRecipient {
public:
    // Runs on a binder thread while killLoop polls the count from the main thread, hence the
    // atomic.
    void binderDied(const wp<IBinder>&) override { count++; }
    std::atomic<int> count{0};
};

void killLoop(Memory& mem, Totals& totals) {
    const int cycles = scaled(400);
    const long start = mem.begin();
    std::vector<sp<Recipient>> recipients;
    long deadCalls = 0;
    for (int i = 0; i < cycles; ++i) {
        ChildProcess victim = startService("soak.victim");
        const sp<IEcho> echo = waitForService("soak.victim");
        if (echo == nullptr) {
            // The cycle is given up before any call or recipient is counted, so it shows up only
            // as a hang.
            totals.hangs++;
            continue;
        }
        const sp<IBinder> binder = IInterface::asBinder(echo);
        // linkToDeath keeps only a weak reference to a recipient, so `mine`, and later
        // `recipients`, must hold them for notices to be delivered and late duplicates counted.
        std::vector<sp<Recipient>> mine;
        for (int r = 0; r < 3; ++r) {
            mine.push_back(new Recipient);
            binder->linkToDeath(mine.back());
        }
        totals.callsMade++;
        if (echo->echoInt(i) != i + 1) totals.callsLost++;
        victim.kill(SIGKILL);
        // Reaps the child, so the service process is really gone before the notices are awaited.
        victim.wait();
        // Waits until each of the three recipients has at least one notice. A time-out adds one
        // hang for the cycle, however many are missing.
        if (!eventually([&] {
                for (const sp<Recipient>& r : mine)
                    if (r->count.load() == 0) return false;
                return true;
            }, 10.0))
            totals.hangs++;
        // A call to the dead service fails at once.
        if (echo->echoInt(0) == 0) deadCalls++;
        recipients.insert(recipients.end(), mine.begin(), mine.end());
        mem.now();
    }
    platform::sleepMicros(500 * 1000);  // room for a late duplicate notice
    // Groups recipients by notice count: 400 full cycles with one notice each give the single
    // entry 1 -> 1200. A recipient without a notice lands under 0, one notified twice under 2.
    for (const sp<Recipient>& r : recipients) totals.noticesPerRecipient[r->count.load()]++;
    printf("kill loop: %d cycles, %zu recipients, calls to the dead service failing %ld/%d, hangs %ld; "
           "binderd %ld -> peak %ld -> %ld KB\n",
           cycles, recipients.size(), deadCalls, cycles, totals.hangs, start, mem.phasePeak, mem.now());
}

void manyProcesses(Memory& mem, Totals& totals, const std::string& dir) {
    const int processes = scaled(200), calls = 1000, wave = 50;
    const long start = mem.begin();
    ChildProcess service = startService("soak.echo");
    if (waitForService("soak.echo") == nullptr) {
        printf("many processes: the service did not start\n");
        return;
    }
    long ok = 0, lost = 0;
    // Runs the callers in waves of at most 50 at a time: 200 processes make four waves, 20 make
    // one short wave. The results of a wave are read only after all its callers have exited.
    for (int first = 0; first < processes; first += wave) {
        std::vector<ChildProcess> callers;
        for (int i = first; i < std::min(processes, first + wave); ++i)
            callers.emplace_back(std::vector<std::string>{gSelf, "--call", "soak.echo", std::to_string(calls),
                                                          dir + "/caller." + std::to_string(i)});
        for (ChildProcess& c : callers) c.wait();
        mem.now();
        for (int i = first; i < std::min(processes, first + wave); ++i) {
            const std::string file = dir + "/caller." + std::to_string(i);
            FILE* f = fopen(file.c_str(), "r");
            // Assumes the worst first, so a caller that died without writing its file counts as
            // 1000 lost calls.
            int good = 0, bad = calls;
            if (f != nullptr) {
                // fscanf may have stored the first number before failing on the second, so both
                // are set back.
                if (fscanf(f, "%d %d", &good, &bad) != 2) good = 0, bad = calls;
                fclose(f);
            }
            unlink(file.c_str());
            ok += good;
            lost += bad;
        }
    }
    totals.callsMade += long(processes) * calls;
    totals.callsLost += lost;
    printf("many processes: %d processes x %d calls: %ld answered right, %ld lost; binderd %ld -> peak %ld -> %ld KB\n",
           processes, calls, ok, lost, start, mem.phasePeak, mem.now());
}

void onewayFlood(Memory& mem, Totals& totals) {
    const int calls = scaled(10000);
    const size_t filler = 100 * 1024;
    const long start = mem.begin();
    ChildProcess service = startService("soak.stopped");
    const sp<IEcho> echo = waitForService("soak.stopped");
    if (echo == nullptr) {
        printf("one-way flood: the service did not start\n");
        return;
    }
    const sp<IBinder> remote = IInterface::asBinder(echo);
    const std::vector<uint8_t> padding(filler, 0x5a);
    // A stopped service takes nothing in, so accepted calls have to be held for it. At full scale
    // that is 10000 x 100 KB, close to 1 GB offered.
    service.kill(SIGSTOP);
    siginfo_t info{};
    waitid(P_PID, id_t(service.pid()), &info, WSTOPPED);  // until every thread has stopped
    int accepted = 0, refused = 0;
    for (int seq = 0; seq < calls; ++seq) {
        Parcel data;
        data.writeInterfaceToken(IEcho::descriptor);
        data.writeInt32(seq);
        data.write(padding.data(), padding.size());
        // A one-way call does not wait for the service to handle it, so the loop goes on although
        // the service is stopped. Refused calls are counted apart and are not losses.
        if (remote->transact(IEcho::ONEWAY_SEQ, data, nullptr, IBinder::FLAG_ONEWAY) == NO_ERROR)
            accepted++;
        else
            refused++;
        if (seq % 100 == 0) mem.now();
    }
    // Sampled before SIGCONT, while whatever was queued is still waiting.
    const long stopped = mem.now();
    service.kill(SIGCONT);
    size_t delivered = 0;
    eventually(
        [&] {
            // The service's own log tells how many calls arrived. Only their number is compared,
            // not their order.
            delivered = echo->getLog().seqs.size();
            return delivered >= size_t(accepted);
        },
        30.0);
    totals.callsMade += accepted;
    // Accepted calls that were not logged within 30 s count as lost: 9000 accepted and 8998
    // delivered add 2.
    totals.callsLost += accepted - long(delivered);
    printf("one-way flood to a stopped service: %d calls of 100 KB offered, %d accepted, %d refused, %zu delivered; "
           "binderd %ld -> %ld while stopped -> %ld KB\n",
           calls, accepted, refused, delivered, start, stopped, mem.now());
}

void slowReader(Memory& mem, const std::string& path) {
    const long megabytes = scaled(1024);
    const long start = mem.begin();
    const int process = rawConnect(path), thread = rawConnect(path);
    uint32_t id = 0;
    if (process < 0 || thread < 0 || rawHello(process, ROLE_PROCESS, 0, &id) != 0 ||
        rawHello(thread, ROLE_THREAD, id) != 0) {
        printf("slow reader: no connection\n");
        return;
    }
    // A service with a 127-character name: LIST(0) answers with it, about three times
    // the request's size.
    const sp<IBinder> object = new BBinder;
    Parcel add;
    add.writeInterfaceToken(String16("android.os.IServiceManager"));
    add.writeString16(String16(std::string(127, 'n').c_str()));
    add.writeStrongBinder(object);
    add.writeInt32(0);
    std::vector<uint8_t> f = transactionOf(kAdd, add);
    FrameHeader h;
    std::vector<uint8_t> payload;
    // The answer to the add is read off first, so that the next frame read is the answer to the
    // list request.
    rawSend(thread, f.data(), f.size());
    rawFrame(thread, &h, &payload);
    Parcel list;
    list.writeInterfaceToken(String16("android.os.IServiceManager"));
    list.writeInt32(0);
    const std::vector<uint8_t> request = transactionOf(kList, list);
    rawSend(thread, request.data(), request.size());
    if (!rawFrame(thread, &h, &payload)) {
        printf("slow reader: no reply\n");
        return;
    }
    // Measured from a real answer. All byte counts below rest on each later reply having this same
    // length, so the listed entry must not change during the phase.
    const size_t replyBytes = h.length;
    const size_t batchCalls = 2000, lag = 4;
    // Rounds down to whole batches. If a reply were 512 bytes, a batch would bring 1,024,000 bytes
    // and 1024 MB would make 1048 batches.
    const size_t batches = size_t(megabytes) * 1024 * 1024 / (batchCalls * replyBytes);
    std::vector<uint8_t> batch;
    for (size_t i = 0; i < batchCalls; ++i) batch.insert(batch.end(), request.begin(), request.end());
    bool intact = true;
    for (size_t i = 0; i < batches && intact; ++i) {
        intact = rawSend(thread, batch.data(), batch.size());
        // The first four batches are sent without reading. From then on each send is followed by
        // reading one batch, so four batches, 8000 replies, stay unread after each round.
        if (i >= lag) intact = intact && rawRead(thread, batchCalls * replyBytes);
        mem.now();
    }
    // Drains what the loop left: of 10 batches, 6 were read above and 4 here; of 2 batches, both
    // are read here.
    intact = intact && rawRead(thread, std::min(batches, lag) * batchCalls * replyBytes);
    close(thread);
    close(process);
    printf("slow reader: %zu MB of replies read %zu batches late, connection %s; binderd %ld -> peak %ld -> %ld KB\n",
           batches * batchCalls * replyBytes / (1024 * 1024), lag, intact ? "intact" : "LOST", start,
           mem.phasePeak, mem.now());
}

void badConnections(Memory& mem, const std::string& path) {
    const int headers = scaled(10000), silent = scaled(500);
    const long start = mem.begin();
    // Announces a frame close to the size limit, rounded down to a multiple of 8. Only this header
    // is ever sent, so closing on it shows that the daemon did not wait for the rest.
    const FrameHeader large{uint32_t(kMaxFrameBytes & ~size_t(7)), CMD_TRANSACTION};
    int closedAtOnce = 0;
    for (int i = 0; i < headers; ++i) {
        const int fd = rawConnect(path);
        if (fd < 0) continue;
        if (rawSend(fd, &large, sizeof large) && closedByDaemon(fd, 10000)) closedAtOnce++;
        close(fd);
        if (i % 100 == 0) mem.now();
    }
    std::vector<int> quiet;
    // A failed connect is stored as -1. It is skipped in the count below, and closing it has no
    // effect.
    for (int i = 0; i < silent; ++i) quiet.push_back(rawConnect(path));
    const long holding = mem.now();
    int closedLater = 0;
    for (int fd : quiet) {
        // The connections age together while being checked in turn, so the 30 s bound each single
        // wait and not the whole loop.
        if (fd >= 0 && closedByDaemon(fd, 30000)) closedLater++;
        close(fd);
    }
    printf("bad connections: %d large headers before a hello, %d closed on the header; %d silent connections, "
           "%d closed by the hello time-out; binderd %ld -> %ld holding them -> %ld KB\n",
           headers, closedAtOnce, silent, closedLater, start, holding, mem.now());
}

// Hostile clients stop in the middle of their calls, or do not read their replies, on
// more links than the service has loopers; another client's direct calls and calls
// through binderd are answered all the while.
void stalledLinks(Memory& mem, Totals& totals, const std::string& dir) {
    const int perKind = scaled(2), links = 17, calls = scaled(2000), brokered = scaled(200);
    const long start = mem.begin();
    ChildProcess service = startService("soak.stall");
    const sp<IEcho> echo = waitForService("soak.stall");
    if (echo == nullptr) {
        printf("stalled links: the service did not start\n");
        totals.hangs++;
        return;
    }
    std::vector<ChildProcess> hostiles;
    std::vector<std::string> files;
    for (int k = 0; k < int(std::size(kStalls)); ++k)
        for (int i = 0; i < perKind; ++i) {
            files.push_back(dir + "/stall." + std::to_string(files.size()));
            hostiles.emplace_back(std::vector<std::string>{gSelf, "--stall", "soak.stall", std::to_string(links),
                                                           std::to_string(k), files.back()});
        }
    int stalled = 0;
    for (const std::string& f : files)
        if (eventually([&] { return access(f.c_str(), F_OK) == 0; }, 30.0)) stalled++;
    long ok = 0, lost = 0;
    int64_t slowestUs = 0;
    const sp<IBinder> local = new BBinder;
    for (int i = 0; i < calls + brokered; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool right = i < calls ? plainCall(echo) == NO_ERROR : echo->echoBinder(local) == local;
        slowestUs = std::max<int64_t>(
            slowestUs,
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
        (right ? ok : lost)++;
    }
    for (ChildProcess& h : hostiles) h.kill(SIGKILL);
    for (const std::string& f : files) unlink(f.c_str());
    totals.callsMade += calls + brokered;
    totals.callsLost += lost;
    printf("stalled links: %d hostile processes with %d links each stopped (%d kinds); %d direct and %d brokered "
           "calls of another client: %ld answered, %ld lost, slowest %.1f ms; binderd %ld -> peak %ld -> %ld KB\n",
           stalled, links, int(std::size(kStalls)), calls, brokered, ok, lost, double(slowestUs) / 1000.0, start,
           mem.phasePeak, mem.now());
}

// Clients whose links would take all of a service's descriptors (a service with few to
// spare, and one bounded only by the links per pair of processes): duplicates held, and
// threads started and ended one after another. Every call is answered and no proxy of
// the live services is reported dead.
void linkExhaustion(Memory& mem, Totals& totals, const std::string& dir) {
    const int holders = scaled(3), churners = scaled(4), threads = scaled(300);
    const int links = int(kMaxDirectLinksPerPair) + 8;
    const long start = mem.begin();
    ChildProcess scarce = startService("soak.scarce", 16);
    ChildProcess plenty = startService("soak.plenty");
    const char* const names[] = {"soak.scarce", "soak.plenty"};
    long ok = 0, lost = 0, dead = 0;
    for (const char* name : names) {
        const sp<IEcho> echo = waitForService(name);
        if (echo == nullptr) {
            printf("link exhaustion: %s did not start\n", name);
            totals.hangs++;
            return;
        }
        std::vector<ChildProcess> holding, churning;
        std::vector<std::string> holdFiles, churnFiles;
        for (int i = 0; i < holders; ++i) {
            holdFiles.push_back(dir + "/hold." + std::to_string(i));
            holding.emplace_back(
                std::vector<std::string>{gSelf, "--hold", name, std::to_string(links), holdFiles.back()});
        }
        for (int i = 0; i < churners; ++i) {
            churnFiles.push_back(dir + "/churn." + std::to_string(i));
            churning.emplace_back(
                std::vector<std::string>{gSelf, "--churn", name, std::to_string(threads), churnFiles.back()});
        }
        for (ChildProcess& c : churning) c.wait();
        for (const std::string& f : churnFiles) readCounts(f, threads * 2, &ok, &lost);
        for (const std::string& f : holdFiles) {
            eventually([&] { return access(f.c_str(), F_OK) == 0; }, 30.0);
            readCounts(f, 24, &ok, &lost);
        }
        // And this process, from new threads.
        for (int t = 0; t < 8; ++t)
            std::thread([&] { (plainCall(echo) == NO_ERROR ? ok : lost)++; }).join();
        if (!IInterface::asBinder(echo)->isBinderAlive()) dead++;
        mem.now();
    }
    const long made = ok + lost;
    totals.callsMade += made;
    totals.callsLost += lost;
    totals.hangs += dead;
    printf("link exhaustion: %d holders of %d links and %d clients of %d threads, per service (one with 16 "
           "descriptors to spare); %ld calls: %ld answered, %ld lost; live services reported dead: %ld; "
           "binderd %ld -> peak %ld -> %ld KB\n",
           holders, links, churners, threads, made, ok, lost, dead, start, mem.phasePeak, mem.now());
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 3 && strcmp(argv[1], "--serve") == 0) return serve(argv[2], argc >= 4 ? atoi(argv[3]) : 0);
    if (argc >= 5 && strcmp(argv[1], "--call") == 0) return call(argv[2], atoi(argv[3]), argv[4]);
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printf("usage: binder_soak [--scale PERCENT]   (the campaign's sizes, 100 by default)\n");
        return 0;
    }
    if (argc >= 6 && strcmp(argv[1], "--stall") == 0) return stallLinks(argv[2], atoi(argv[3]), atoi(argv[4]), argv[5]);
    if (argc >= 5 && strcmp(argv[1], "--hold") == 0) return holdLinks(argv[2], atoi(argv[3]), argv[4]);
    if (argc >= 5 && strcmp(argv[1], "--churn") == 0) return churn(argv[2], atoi(argv[3]), argv[4]);
    if (argc == 3 && strcmp(argv[1], "--scale") == 0) {
        gScale = atoi(argv[2]);
    } else if (argc != 1) {
        fprintf(stderr, "usage: binder_soak [--scale PERCENT]\n");
        return 2;
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    gSelf.assign(self, size_t(n));

    BinderdInstance daemon;
    ProcessState::self()->startThreadPool();
    Memory mem(daemon.pid());
    const long before = mem.now();
    Totals totals;
    killLoop(mem, totals);
    manyProcesses(mem, totals, daemon.dir());
    onewayFlood(mem, totals);
    slowReader(mem, daemon.socketPath());
    badConnections(mem, daemon.socketPath());
    stalledLinks(mem, totals, daemon.dir());
    linkExhaustion(mem, totals, daemon.dir());
    platform::sleepMicros(1000 * 1000);
    const long after = mem.now();
    const long peak = statusKb(daemon.pid(), "VmHWM");

    printf("==== binderd memory: before %ld KB, peak %ld KB, after %ld KB\n", before, peak, after);
    printf("==== calls: %ld made, %ld lost\n", totals.callsMade, totals.callsLost);
    std::string notices;
    for (const auto& entry : totals.noticesPerRecipient)
        notices += " " + std::to_string(entry.second) + " recipients got " + std::to_string(entry.first) + ";";
    printf("==== death notices per recipient:%s hangs %ld\n", notices.c_str(), totals.hangs);
    const bool sound = totals.callsLost == 0 && totals.hangs == 0 && totals.noticesPerRecipient.size() == 1 &&
                       totals.noticesPerRecipient.begin()->first == 1;
    const int status = daemon.stop();
    printf("==== binderd exit status %d\n", status);
    return sound && status == 0 ? 0 : 1;
}
