// binderd's whole state: the connections, the processes with their handle tables,
// the nodes (objects owned by a process), the transactions in flight, and the service
// manager (ServiceManager.h) with the references its names hold.
//
// Lock discipline: there is none to keep. The daemon is single-threaded; every field
// below is read and written only by the thread that runs Driver::run(), one event at
// a time, so each event sees and leaves a consistent state.
//
// Ownership: the Driver owns processes (and through them threads, refs and
// connections), nodes (allNodes, since a node can outlive its owner while others
// still hold it) and transactions (a free list recycles them).
#pragma once

#include "FrameDecoder.h"
#include "ServiceManager.h"

#include <BinderWire.h>
#include <FdPassing.h>

#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>

#include <cstdint>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace binderd {

struct Conn;
struct Node;
struct Process;
struct Ref;
struct Thread;
struct Txn;

// An incoming transaction on its way: on a sender's and (once delivered) a
// receiver's transaction stack.
struct Txn {
    Thread* from = nullptr;  // null once the sender has gone (or for one-way calls)
    Txn* fromParent = nullptr;
    Thread* to = nullptr;
    Txn* toParent = nullptr;
    Node* target = nullptr;  // pinned until finished
    uint32_t code = 0;
    int64_t sentMs = 0;  // monotonic, for the process status
    bool oneway = false;
    bool acceptFds = false;      // the sender takes descriptors in the reply
    bool finished = false;       // pin and pending count given back
    bool failed = false;         // the sender is owed DEAD_OBJECT when this comes to its top
    size_t bytes = 0;            // taken from the target's receive area
    std::vector<uint8_t> frame;  // the EVT_TRANSACTION frame while it waits in a queue
    binderwire::FdSet fds;       // the descriptors that go with it
    // A direct route set up by this call (TF_DIRECT): the receiver gets `accept` (and the
    // socket's receiving end, when new) before the transaction; the caller gets its
    // route (and the sending end) with a successful reply.
    bool hasAccept = false;
    binderwire::DirectAccept accept{};
    binderwire::FdSet serverEnd;
    binderwire::FdSet clientEnd;
    uint32_t directObject = 0;  // the node's number on the caller's link to the target
    // The direct call its sender was serving when it made this one (CMD_DIRECT_PARENT):
    // that caller's thread waits in the chain too.
    uint32_t directParentProcess = 0;
    uint32_t directParentThread = 0;
    Txn* nextFree = nullptr;
};

using binderwire::monotonicMs;

// Records the code and the sending time of a transaction (Inspect.cpp).
void stampSent(Txn* t, uint32_t code);

struct Node {
    uint64_t serial = 0;       // never reused: names the node on direct links
    Process* owner = nullptr;  // null once the owner has died
    uint64_t ptr = 0;
    uint64_t cookie = 0;
    uint32_t ownerCount = 0;  // objects the owner sent that it still holds for us
    uint32_t pins = 0;        // transactions in flight to it, buffers that carry it
    std::vector<Ref*> refs;   // handles on it in other processes (Ref::nodeIndex)
    bool asyncBusy = false;
    std::deque<Txn*> asyncQueue;
};

struct Ref {
    Process* proc = nullptr;
    Node* node = nullptr;
    uint32_t handle = 0;
    size_t nodeIndex = 0;  // its place in node->refs
    uint32_t count = 0;  // deliveries the process has not released
    std::vector<uint64_t> deathCookies;
    uint32_t deathsInFlight = 0;  // notices sent or queued, not yet done
};

struct Work {
    enum Kind { kTransaction, kDeath } kind;
    Txn* txn;
    Ref* ref;
    uint64_t cookie;
};

struct Thread {
    Conn* conn = nullptr;
    Process* proc = nullptr;
    uint32_t slot = 0;  // its slot in the status page, stable while it lives
    std::vector<uint32_t> directTo;  // processes it has a direct socket to
    bool hasParent = false;          // CMD_DIRECT_PARENT came for its next transaction
    binderwire::DirectParent parent{};
    Txn* stack = nullptr;
    bool looper = false;
    bool idle = false;     // in proc->idle
    Txn* async = nullptr;  // the one-way call in hand
    bool spawned = false;  // started on the daemon's request
    std::vector<std::pair<Ref*, uint64_t>> deathsInHand;
    uint32_t noticesInHand = 0;
};

// The nodes of one process that another may call directly, numbered from 1 in the
// order the caller first reached them.
struct DirectLink {
    std::unordered_map<uint64_t, uint32_t> numbers;  // node serial -> number
    std::vector<uint64_t> serials;                  // number - 1 -> node serial
};

struct Process {
    uint32_t id = 0;
    pid_t pid = 0;
    bool dead = false;
    bool isServiceManager = false;
    Conn* anchor = nullptr;
    std::vector<std::unique_ptr<Thread>> threads;
    std::unordered_map<uint64_t, Node*> nodes;  // by the owner's pointer
    std::vector<Ref*> handles;                  // by handle; [0] is the service manager
    // Handles below handles.size() that are free; the lowest is given out first.
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> freeHandles;
    uint32_t liveRefs = 0;
    std::unordered_map<Node*, Ref*> refsByNode;
    std::deque<Work> todo;
    std::vector<Thread*> idle;
    std::vector<uint8_t> notices;  // EVT_RELEASE_NODE frames waiting for a reading thread
    uint32_t noticeCount = 0;
    uint32_t maxThreads = binderwire::kDefaultMaxThreads;
    uint32_t requested = 0;
    uint32_t started = 0;
    uint32_t pending = 0;  // incoming transactions queued or in hand
    size_t incomingBytes = 0;  // their bytes, and those of the one-way calls among them
    size_t onewayBytes = 0;
    std::unordered_map<uint32_t, std::vector<Node*>> pinnedBuffers;
    binderwire::StatusPage* page = nullptr;  // shared with the process; null if it could not be made
    std::unordered_map<uint32_t, DirectLink> linksTo;  // by the target process's id
    std::vector<uint32_t> linkedFrom;  // processes with a link to this one
};

struct Conn {
    int fd = -1;
    uint64_t serial = 0;  // tells a connection from a later one on the same descriptor
    pid_t pid = 0;
    uid_t uid = 0;       // at connect time (SO_PEERCRED)
    uid_t frameUid = 0;  // the sender's euid that the kernel attached to the bytes read last
    enum class State { kAwaitHello, kProcess, kThread } state = State::kAwaitHello;
    Process* proc = nullptr;
    Thread* thread = nullptr;
    std::vector<uint8_t> in;  // an incomplete frame's bytes; empty between frames
    size_t inLen = 0;
    size_t inNeed = 0;  // the incomplete frame's length, once its header is in
    uint64_t inTotal = 0;              // bytes ever read, to place received descriptors
    binderwire::FdInbox fdsIn;         // received descriptors no frame has taken yet
    binderwire::FdSet frameFds;        // those of the frame being handled
    // Output the socket did not take yet, in chunks freed as they are sent: whole
    // frames, small ones packed together. outHeld counts every byte kept, the sent part
    // of the front chunk included, and is what the queue limit bounds. A frame with
    // descriptors has a chunk to itself, sent with them.
    struct OutChunk {
        std::vector<uint8_t> bytes;
        binderwire::FdSet fds;
    };
    std::deque<OutChunk> out;
    size_t outOff = 0;  // bytes of out.front() already sent
    size_t outHeld = 0;
    bool closing = false;
    bool wantWrite = false;
    bool loggedError = false;
};

class Driver : private ServiceManager::Host {
public:
    Driver(uid_t ownUid, pid_t ownPid);
    ~Driver();

    // Serves `listenFd` until `stopFd` becomes readable; returns 0.
    int run(int listenFd, int stopFd);

private:
    // Connections
    void accept();
    void pauseAccepting(int error);
    // Closes connections whose hello is overdue and ends a pause of accepting.
    void onTimers();
    int timeoutMs() const;
    void onReadable(Conn* c);
    ssize_t receive(Conn* c, void* buf, size_t len);
    void onWritable(Conn* c);
    void handleFrame(Conn* c, DecodedFrame& f);
    void handleHello(Conn* c, const DecodedFrame& f);
    void protocolError(Conn* c, const char* what);
    void closeLater(Conn* c);
    void reapClosed();
    void destroyConn(Conn* c);
    // Sends (or queues) one frame; `fds` go with it and are the connection's from here.
    bool send(Conn* c, const iovec* iov, int count, binderwire::FdSet* fds = nullptr);
    bool sendSimple(Conn* c, uint32_t command, const void* payload, size_t size);
    void updateInterest(Conn* c);

    // Threads and process work
    void onTransaction(Thread* th, DecodedFrame& f);
    void onReply(Thread* th, DecodedFrame& f);
    void onDirectReply(Thread* th, const binderwire::ReplyRequest& rr, DecodedFrame& f);
    void onOnewayDone(Thread* th);
    // Ends the one-way call th is handling; returns the next one queued on the same node,
    // or null when there is none (the node then takes the next one-way call at once).
    Txn* endOneway(Thread* th);
    void onDeadBinderDone(Thread* th, const binderwire::HandleCookie& hc);
    void onProcessCommand(Process* p, Thread* th, const DecodedFrame& f);
    void deliverToProcess(Process* p, Txn* t, const iovec* iov, int count);
    bool deliverToThread(Thread* th, Txn* t, const iovec* iov, int count);
    void becomeIdle(Thread* th);
    void takeIdle(Thread* th);
    void maybeSpawn(Process* p, Thread* th);
    void flushNotices(Thread* th);
    void sendNotice(Process* p, const binderwire::NodeRelease& nr);
    void sendReply(Thread* th, int32_t status, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                   size_t objectCount, uint32_t token, binderwire::FdSet* fds = nullptr);
    void sendComplete(Thread* th, int32_t status);
    void failTxn(Txn* t);
    void popFailed(Thread* th);
    void unlinkFromSender(Thread* from, Txn* t);
    void finishTxn(Txn* t);
    Txn* allocTxn();
    void freeTxn(Txn* t);
    void dropFrame(Txn* t);  // gives the frame's memory back
    void queueDeath(Ref* r, uint64_t cookie);
    void deliverWork(Thread* th, Work& w);

    // Objects
    // `fds`: the descriptors that came with the frame; `acceptFds`: whether the receiver
    // takes any.
    const char* checkTranslatable(Process* from, Process* to, const uint8_t* data, size_t dataSize,
                                  const uint8_t* offsets, size_t count, size_t fds, bool acceptFds);
    uint32_t translate(Process* from, Process* to, uint8_t* data, const uint8_t* offsets, size_t count);
    void absorbObjects(Process* from, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                       size_t count);
    Node* nodeFor(Process* owner, uint64_t ptr, uint64_t cookie);
    Ref* refFor(Process* p, Node* n);
    Ref* lookupRef(Process* p, uint32_t handle);
    void maybeFreeRef(Ref* r);
    void unlinkRef(Ref* r);  // takes r out of its node's refs
    void maybeReleaseNode(Node* n);
    void unpinBuffer(Process* p, uint32_t token);

    // Lifecycle
    Process* newProcess(pid_t pid);
    void killProcess(Process* p);
    void removeThread(Thread* th);
    void unwindThread(Thread* th);

    // Direct path (Direct.cpp)
    // Makes the status page of a new process; the descriptor goes with the hello reply.
    void makeStatusPage(Process* p, binderwire::FdSet* fd);
    void dropStatusPage(Process* p);
    // A looper free for daemon work: taken from p's idle loopers, its page slot claimed.
    // Null when there is none; if some are only busy with direct calls, the page asks the
    // first to finish for CMD_LOOPER_READY.
    Thread* claimIdle(Process* p);
    bool claimLooper(Thread* th);
    // Sets up the direct route of a TF_DIRECT transaction x from th to node n.
    void setupDirect(Thread* th, Node* n, Txn* x);
    // A call-back into the waiting caller of the direct call that `th` serves: numbers the
    // node for `th`'s process, so that the next such call-back goes on that caller's link.
    void setupCallBack(Thread* th, Node* n, Txn* x);
    // The node's number on the direct link from `s` to its owner (made on first use).
    uint32_t linkNumber(Process* s, Node* n);
    // Gives the caller its route with the reply, or closes the unused socket end.
    void finishDirect(Thread* caller, Txn* t, bool ok);
    // The thread of `target` that waits in the direct call t's sender was serving, when
    // the sender's claim (CMD_DIRECT_PARENT) holds.
    Thread* directParentOf(const Txn* t, Process* target);
    // The thread whose direct call th serves, as th names it (CMD_DIRECT_PARENT), when
    // the claim holds.
    Thread* directCallerOf(Thread* th);
    bool waitsDirectlyOn(Thread* caller, Process* callee) const;
    Thread* threadBySlot(Process* p, uint32_t slot) const;
    void dropLinks(Process* p);
    void onLooperReady(Thread* th);
    // Delivers queued work to free loopers while there is both.
    void drainTodo(Process* p);

    // Service manager
    void serviceManagerCall(Thread* th, const binderwire::TransactionRequest& tr, DecodedFrame& f);
    // The names registered to n go (its owner died).
    void dropServicesOf(Node* n);
    // Root and the daemon's own user: they may register services and see the process status.
    bool privileged(uid_t uid) const { return mNames.privileged(uid); }
    // ServiceManager::Host: the service manager's objects are its references.
    ServiceManager::Object objectFor(uint32_t handle) override;
    uint32_t handleOf(ServiceManager::Object object) override;
    void hold(ServiceManager::Object object) override;
    void release(ServiceManager::Object object) override;
    bool extraCode(uint32_t code, uid_t callerUid, std::vector<uint8_t>* reply, int32_t* status) override;
    // The process-status query's answer (Inspect.cpp).
    void writeProcessStatus(std::vector<uint8_t>* reply) const;

    void logOnce(Conn* c, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

    struct HelloDeadline {
        int64_t at;  // monotonic ms
        int fd;
        uint64_t serial;
    };

    const uid_t mOwnUid;
    int mEpoll = -1;
    int mListenFd = -1;
    uint64_t mNextSerial = 1;
    std::deque<HelloDeadline> mHelloDeadlines;  // in accept order, so by time
    int64_t mAcceptPausedUntil = 0;              // monotonic ms; 0 while accepting
    int64_t mNextAcceptLog = 0;
    uint32_t mNextProcessId = 1;
    uint64_t mNextNodeSerial = 1;
    uint32_t mNextToken = 1;
    std::unordered_map<uint32_t, std::unique_ptr<Process>> mProcesses;
    std::unordered_map<Node*, std::unique_ptr<Node>> mAllNodes;
    std::unordered_map<int, std::unique_ptr<Conn>> mConns;
    std::vector<Conn*> mClosing;
    size_t mConnsPeak = 0;  // most connections open since the heap was last trimmed
    Txn* mFreeTxns = nullptr;
    std::vector<std::unique_ptr<Txn>> mTxnStore;
    Process* mServiceManager = nullptr;
    Node* mServiceManagerNode = nullptr;
    ServiceManager mNames;
    std::vector<uint8_t> mScratch;
    std::vector<uint8_t> mReadBuffer;
};

}  // namespace binderd
