// The wire protocol between the binder library and binderd.
//
// Each thread that talks binder has its own stream connection to the daemon, and each
// process one more (its "process connection"): the process lives as long as that one
// stays open. Every message is a frame: a FrameHeader, a fixed command struct, and
// for transactions and replies the parcel data (padded to 8 bytes) followed by its
// offsets table (one uint64_t per object). A frame's length is a multiple of 8.
// Integers are in the host's byte order; both ends run on the same machine.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>

namespace binderwire {

constexpr uint32_t kMagic = 0x44524e42;  // "BNRD"
constexpr uint32_t kProtocolVersion = 4;

// Limits, all in one place.
// Data plus offsets of one transaction or reply: libbinder's receive area.
constexpr size_t kMaxPayloadBytes = 1024 * 1024 - 4096 * 2;
constexpr size_t kMaxFrameBytes = kMaxPayloadBytes + 64;
// Handles a process may hold: a bound on the daemon's memory for one process's table (a
// handle costs it about 128 bytes with its map entries), not a count to plan with.
constexpr size_t kHandleTableBytesPerProcess = 64 * 1024 * 1024;
constexpr uint32_t kMaxHandlesPerProcess = uint32_t(kHandleTableBytesPerProcess / 128);
// Incoming transactions a process may have queued or in hand at once.
constexpr uint32_t kMaxPendingTransactionsPerProcess = 1024;
// Bytes of incoming transactions (data and offsets, each rounded up to 8) a process may
// have queued or in hand, as if taken from its receive area until the reply or the end
// of a one-way call: all calls together up to the area, one-way calls up to half of it.
constexpr size_t kMaxIncomingBytesPerProcess = kMaxPayloadBytes;
constexpr size_t kMaxOnewayBytesPerProcess = kMaxPayloadBytes / 2;
constexpr uint32_t kMaxThreadsPerProcess = 256;
// Direct links from one process to another (each two socket pairs, of which the owner
// holds one end each): past it, a thread's calls to that process go through the daemon.
// Well above a pool's threads, so that a client process whose few dozen threads all
// call one service keeps the direct path (256 descriptors in the owner at most).
constexpr uint32_t kMaxDirectLinksPerPair = 128;
// Output bytes the daemon holds for a connection that does not keep up; beyond it the
// connection is closed.
constexpr size_t kMaxQueuedOutputBytes = 16 * 1024 * 1024;
constexpr uint32_t kDefaultMaxThreads = 15;
// A connection has this long to complete its hello: the daemon closes one that has not,
// and the library gives up waiting for the daemon's answer.
constexpr unsigned kHelloTimeoutMs = 5000;
// When the daemon is out of descriptors it stops accepting for this long, and says so
// at most once per interval.
constexpr unsigned kAcceptPauseMs = 100;
constexpr unsigned kAcceptLogIntervalMs = 10000;
constexpr size_t kMaxServiceNameLength = 127;
// File descriptors one transaction or reply may carry (sent as SCM_RIGHTS with its frame).
constexpr size_t kMaxFdsPerTransaction = 64;

// Transaction flags as libbinder passes them (TF_*).
enum : uint32_t {
    TF_ONE_WAY = 0x01,
    TF_ROOT_OBJECT = 0x04,
    TF_STATUS_CODE = 0x08,
    TF_ACCEPT_FDS = 0x10,
    // CMD_TRANSACTION: the sender asks to call this handle directly from now on (see
    // EVT_DIRECT_ROUTE). Never passed on to the receiver.
    TF_DIRECT = 0x100,
};

enum Command : uint32_t {
    // library -> daemon
    CMD_HELLO = 1,              // HelloRequest; first frame of every connection
    CMD_TRANSACTION = 2,        // TransactionRequest + data + offsets
    CMD_REPLY = 3,              // ReplyRequest + data + offsets
    CMD_ONEWAY_DONE = 4,        // no payload: the one-way call in hand is finished
    CMD_ENTER_LOOPER = 5,       // no payload: this thread joined the pool by itself
    CMD_REGISTER_LOOPER = 6,    // no payload: this thread was spawned on request
    CMD_EXIT_LOOPER = 7,        // no payload
    CMD_RELEASE_HANDLE = 8,     // HandleCount: the library drops `count` deliveries
    CMD_REQUEST_DEATH = 9,      // HandleCookie
    CMD_CLEAR_DEATH = 10,       // HandleCookie
    CMD_DEAD_BINDER_DONE = 11,  // HandleCookie
    CMD_FREE_BUFFER = 12,       // BufferToken
    CMD_SET_MAX_THREADS = 13,   // MaxThreads
    CMD_NOTICE_DONE = 14,       // no payload: one EVT_RELEASE_NODE has been handled
    CMD_DIRECT_PARENT = 15,     // DirectParent: the next transaction is made while serving that direct call
    CMD_LOOPER_READY = 16,      // no payload: a looper finished a direct call while the daemon had work waiting
    CMD_DIRECT_AWAIT = 17,      // DirectAwait: this thread waits for its direct reply through the daemon

    // daemon -> library
    EVT_HELLO_REPLY = 101,           // HelloReply
    EVT_TRANSACTION = 102,           // TransactionEvent + data + offsets
    EVT_REPLY = 103,                 // ReplyEvent + data + offsets
    EVT_TRANSACTION_COMPLETE = 104,  // Status: a one-way call, or a reply with objects, was taken
    EVT_RELEASE_NODE = 105,          // NodeRelease: give back `count` object holds
    EVT_SPAWN_LOOPER = 106,          // no payload
    EVT_DEAD_BINDER = 107,           // HandleCookie
    EVT_DIRECT_ROUTE = 108,          // DirectRoute (+ two sockets when `socket` is 1); precedes the EVT_REPLY
    EVT_DIRECT_ACCEPT = 109,         // DirectAccept (+ two sockets when `socket` is 1); precedes the EVT_TRANSACTION

    // on a direct socket (between two processes, not through the daemon)
    DIRECT_CALL = 201,   // DirectCall + data: a synchronous call without objects
    DIRECT_REPLY = 202,  // DirectReply + data
    DIRECT_WAKE = 203,   // no payload: read the daemon connection too until the reply comes
    // DirectCall: a large call whose data (padded to 8) follows on the reply socket, the
    // other way, where no looper is woken by its pieces
    DIRECT_CALL_BULK = 204,
    // DirectCallBack + data: the thread serving a direct call calls back into its caller's
    // process, on the reply socket, to the caller's waiting thread
    DIRECT_CALLBACK = 205,
};

struct FrameHeader {
    uint32_t length;  // whole frame, header included
    uint32_t command;
};

enum : uint32_t { ROLE_PROCESS = 1, ROLE_THREAD = 2 };

struct HelloRequest {
    uint32_t magic;
    uint32_t version;
    uint32_t role;
    uint32_t processId;  // ROLE_THREAD: the id the process connection was given
};

struct HelloReply {
    uint32_t magic;
    uint32_t version;
    int32_t status;  // 0, or why the connection is refused (it is then closed)
    uint32_t processId;
};

struct TransactionRequest {
    uint32_t handle;
    uint32_t code;
    uint32_t flags;
    uint32_t dataSize;
    uint32_t objectCount;
    uint32_t reserved;
};

struct ReplyRequest {
    int32_t status;  // non-zero: a status-only reply (no data)
    uint32_t flags;
    uint32_t dataSize;
    uint32_t objectCount;
};

struct TransactionEvent {
    uint64_t target;  // the node's pointer (0: the context object)
    uint64_t cookie;  // the node's BBinder
    uint32_t code;
    uint32_t flags;
    int32_t senderPid;  // 0 for one-way calls
    uint32_t senderEuid;
    uint32_t dataSize;
    uint32_t objectCount;
    uint32_t bufferToken;  // non-zero: send CMD_FREE_BUFFER when the buffer is freed
    uint32_t reserved;
};

struct ReplyEvent {
    int32_t status;  // non-zero: the call failed (DEAD_OBJECT, FAILED_TRANSACTION, a status reply)
    uint32_t flags;
    uint32_t dataSize;
    uint32_t objectCount;
    uint32_t bufferToken;
    uint32_t reserved;
};

// The caller thread of a direct call: its process id and thread slot (HelloReply of a
// thread connection).
struct DirectParent {
    uint32_t process;
    uint32_t thread;
};

// The thread read kDirectReplyThroughDaemon from process `process` and waits for that
// reply as an EVT_REPLY; the daemon gives DEAD_OBJECT instead if the process ends first.
struct DirectAwait {
    uint32_t process;
    uint32_t reserved;
};

// The caller may call the handle it just called directly: object `object` of process
// `process`, over the link it has (or gets with this frame) to that process. A link is two
// socket pairs: calls go one way, replies the other.
struct DirectRoute {
    uint32_t process;
    uint32_t object;
    uint32_t socket;  // 1: this frame brings the call socket's sending end, then the reply socket's receiving end
    uint32_t reserved;
};

// The receiver of the transaction that follows: on the direct link from process
// `clientProcess`, object number `object` is the node (`ptr`, `cookie`); with `socket`
// 1, this frame brings the owner's ends of a new link from thread `clientThread` of it:
// the call socket's receiving end, then the reply socket's sending end. With `socket`
// kDirectAcceptCallBack, the receiver is the thread that waits in a direct call to
// `clientProcess`, and the number holds for call-backs on that thread's own link.
struct DirectAccept {
    uint64_t ptr;
    uint64_t cookie;
    uint32_t clientProcess;
    uint32_t clientThread;
    uint32_t object;
    uint32_t socket;
};
constexpr uint32_t kDirectAcceptCallBack = 2;

struct DirectCall {
    uint32_t object;
    uint32_t code;
    uint32_t flags;
    uint32_t dataSize;
};

// A call back on a link, from the thread that serves the link's call (`thread`, its slot,
// which the receiver names in CMD_DIRECT_PARENT) to the caller's process; `object` is
// numbered on the link from the sender's process to the receiver's.
struct DirectCallBack {
    uint32_t object;
    uint32_t code;
    uint32_t flags;
    uint32_t dataSize;
    uint32_t thread;
    uint32_t reserved;
};

struct DirectReply {
    int32_t status;  // non-zero: a status-only reply, or kDirectUnknownObject / kDirectReplyThroughDaemon
    uint32_t dataSize;
};

// The direct receiver does not know the object (its route went stale): the call did not
// run, and the caller makes it through the daemon.
constexpr int32_t kDirectUnknownObject = int32_t(0x80000100);
// The reply carries objects: it comes through the daemon, as an EVT_REPLY on the caller
// thread's daemon connection.
constexpr int32_t kDirectReplyThroughDaemon = int32_t(0x80000101);
// Calls with more data than this send it as DIRECT_CALL_BULK.
constexpr size_t kDirectBulkBytes = 64 * 1024;
// How long a looper waits, in all, for the rest of a bulk call's data or for room for a
// large reply, before it keeps the rest with the link and serves others; it never waits
// again for a caller that made it wait that long.
constexpr int kDirectPeerWaitMs = 10;
// How long a looper that has just replied on a link waits for that caller's next call
// before it goes back to waiting for any work. It does so only while another looper waits.
constexpr long kDirectLingerMicros = 1000;

// The status page: a shared memory area per process, made by the daemon and mapped by
// both. Each thread writes its own slot; the daemon reads them for the process status
// (calls on the direct path) and to check the caller a CMD_DIRECT_PARENT names, and
// shares each looper's `state` word with it to know which loopers are free.
enum : uint32_t {
    LOOPER_FREE = 0,    // waiting for work
    LOOPER_DIRECT = 1,  // taken by the thread itself for a direct call
    LOOPER_DAEMON = 2,  // taken by the daemon, which has sent it work
};

// Milliseconds on the monotonic clock, for deadlines and waiting times (the wall clock
// steps when the set takes its time from the broadcast); both ends read the same clock.
inline int64_t monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct StatusSlot {
    uint32_t state;  // LOOPER_*, changed only by compare-and-swap
    uint32_t seq;    // odd while the thread writes the fields below
    uint32_t callProcess;  // direct call in flight: the target process (0: none)
    uint32_t callObject;
    uint32_t callCode;
    uint32_t serveProcess;  // direct call being served: the caller's process (0: none)
    uint32_t serveThread;
    uint32_t reserved;
    int64_t callSentMs;  // monotonic
    uint8_t pad[24];
};

struct StatusPage {
    uint32_t wantLooper;  // set by the daemon: work waits for a looper taken by a direct call
    uint8_t pad[60];
    StatusSlot slots[kMaxThreadsPerProcess];
};

struct Status {
    int32_t status;
    uint32_t reserved;
};

struct HandleCount {
    uint32_t handle;
    uint32_t count;
};

struct HandleCookie {
    uint32_t handle;
    uint32_t reserved;
    uint64_t cookie;
};

struct BufferToken {
    uint32_t token;
    uint32_t reserved;
};

struct MaxThreads {
    uint32_t maxThreads;
    uint32_t reserved;
};

struct NodeRelease {
    uint64_t ptr;
    uint64_t cookie;
    uint32_t count;
    uint32_t reserved;
};

static_assert(sizeof(FrameHeader) == 8, "wire layout");
static_assert(sizeof(HelloRequest) == 16, "wire layout");
static_assert(sizeof(HelloReply) == 16, "wire layout");
static_assert(sizeof(TransactionRequest) == 24, "wire layout");
static_assert(sizeof(ReplyRequest) == 16, "wire layout");
static_assert(sizeof(TransactionEvent) == 48, "wire layout");
static_assert(sizeof(ReplyEvent) == 24, "wire layout");
static_assert(sizeof(Status) == 8, "wire layout");
static_assert(sizeof(HandleCount) == 8, "wire layout");
static_assert(sizeof(HandleCookie) == 16, "wire layout");
static_assert(sizeof(BufferToken) == 8, "wire layout");
static_assert(sizeof(MaxThreads) == 8, "wire layout");
static_assert(sizeof(NodeRelease) == 24, "wire layout");
static_assert(sizeof(DirectParent) == 8, "wire layout");
static_assert(sizeof(DirectAwait) == 8, "wire layout");
static_assert(sizeof(DirectRoute) == 16, "wire layout");
static_assert(sizeof(DirectAccept) == 32, "wire layout");
static_assert(sizeof(DirectCall) == 16, "wire layout");
static_assert(sizeof(DirectReply) == 8, "wire layout");
static_assert(sizeof(StatusSlot) == 64, "wire layout");

constexpr size_t align8(size_t n) {
    return (n + 7) & ~size_t(7);
}

// The fixed part that follows the header for each command, or -1 for an unknown one.
constexpr long fixedSize(uint32_t command) {
    switch (command) {
        case CMD_HELLO:
            return sizeof(HelloRequest);
        case CMD_TRANSACTION:
            return sizeof(TransactionRequest);
        case CMD_REPLY:
            return sizeof(ReplyRequest);
        case CMD_ONEWAY_DONE:
        case CMD_ENTER_LOOPER:
        case CMD_REGISTER_LOOPER:
        case CMD_EXIT_LOOPER:
        case CMD_NOTICE_DONE:
        case CMD_LOOPER_READY:
            return 0;
        case CMD_DIRECT_PARENT:
            return sizeof(DirectParent);
        case CMD_DIRECT_AWAIT:
            return sizeof(DirectAwait);
        case CMD_RELEASE_HANDLE:
            return sizeof(HandleCount);
        case CMD_REQUEST_DEATH:
        case CMD_CLEAR_DEATH:
        case CMD_DEAD_BINDER_DONE:
            return sizeof(HandleCookie);
        case CMD_FREE_BUFFER:
            return sizeof(BufferToken);
        case CMD_SET_MAX_THREADS:
            return sizeof(MaxThreads);
        case EVT_HELLO_REPLY:
            return sizeof(HelloReply);
        case EVT_TRANSACTION:
            return sizeof(TransactionEvent);
        case EVT_REPLY:
            return sizeof(ReplyEvent);
        case EVT_TRANSACTION_COMPLETE:
            return sizeof(Status);
        case EVT_RELEASE_NODE:
            return sizeof(NodeRelease);
        case EVT_SPAWN_LOOPER:
            return 0;
        case EVT_DEAD_BINDER:
            return sizeof(HandleCookie);
        case EVT_DIRECT_ROUTE:
            return sizeof(DirectRoute);
        case EVT_DIRECT_ACCEPT:
            return sizeof(DirectAccept);
        case DIRECT_CALL:
        case DIRECT_CALL_BULK:
            return sizeof(DirectCall);
        case DIRECT_CALLBACK:
            return sizeof(DirectCallBack);
        case DIRECT_REPLY:
            return sizeof(DirectReply);
        case DIRECT_WAKE:
            return 0;
        default:
            return -1;
    }
}

// Whether a parcel's data and offsets fit in the receiver's area (kMaxPayloadBytes).
constexpr bool parcelFits(size_t dataSize, size_t objectCount) {
    return dataSize <= kMaxPayloadBytes && objectCount <= kMaxPayloadBytes / sizeof(uint64_t) &&
           dataSize + objectCount * sizeof(uint64_t) <= kMaxPayloadBytes;
}

// The frame length of a parcel-carrying command.
constexpr size_t parcelFrameLength(size_t fixed, size_t dataSize, size_t objectCount) {
    return sizeof(FrameHeader) + fixed + align8(dataSize) + objectCount * sizeof(uint64_t);
}

}  // namespace binderwire
