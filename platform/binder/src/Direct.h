// The direct path's pieces inside the library: reading frames from a direct socket, and
// the receiving side of the process's direct links (the sockets from callers, which the
// pool's loopers serve, and the objects each caller may call on them).
#pragma once

#include <binder/Binder.h>
#include <utils/RefBase.h>

#include <BinderWire.h>

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace android {
namespace direct {

// Frames read from one socket. Small frames come in one read; the data of a large one
// is read straight into the buffer it is handed in, so it is copied once. Read without
// waiting, a frame comes in as its bytes do: what has come is kept here, in a buffer
// that grows with the bytes and not to what a header announces, until the rest arrives.
class FrameReader {
public:
    explicit FrameReader(int fd) : mFd(fd) {}
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    int fd() const { return mFd; }
    // Whether bytes of a frame not yet handed out are held here.
    bool buffered() const { return mEnd > mStart || mInFrame; }

    struct Frame {
        uint32_t command = 0;
        uint8_t fixed[24] = {};
        void* block = nullptr;  // malloc'd: `headroom` bytes, then the data; the caller frees it
        uint8_t* data = nullptr;
        size_t dataSize = 0;
        // The parcel data its fixed part announces: a call's, a call-back's or a plain
        // reply's, checked against the data it carries (a bulk call's data follows apart).
        size_t parcelSize = 0;
        pid_t pid = 0;  // the writer, as the kernel vouches for it (0 when it did not say)
        uid_t euid = 0;
    };
    // kForged: the frame's bytes came with different credentials (another writer, or
    // the same one under another uid, finished what one began).
    enum class Result { kFrame, kClosed, kMalformed, kNothing, kForged };
    // Reads the next frame. `headroom` bytes are kept free before the data. Without
    // `wait`, kNothing until the whole frame has come.
    Result read(Frame* f, size_t headroom, bool wait = true);
    // `size` bytes that follow without a header (a DIRECT_CALL_BULK frame's data, at
    // most kMaxPayloadBytes), into a new block of `f`; the same `size` until it is done.
    Result readData(Frame* f, size_t headroom, size_t size, bool wait = true);

private:
    Result fill(size_t need, bool wait);
    Result fillData(bool wait);
    void startData(size_t headroom, size_t size);
    Result receive(void* buf, size_t len, bool wait, size_t* got);
    void take(Frame* f);

    const int mFd;
    uint8_t mBuf[256];
    size_t mStart = 0, mEnd = 0;
    // The frame whose data is still coming (its header and fixed part are in `mPart`).
    bool mInFrame = false;
    Frame mPart;
    size_t mHeadroom = 0, mGot = 0, mCapacity = 0;
    // The credentials of the bytes held (`mHeld`): every read that adds to them must
    // carry the same.
    bool mHeld = false;
    pid_t mPid = 0;
    uid_t mEuid = 0;
};

// One end of a direct link: its two sockets. The call socket carries calls alone, from
// the caller to the owner, whose loopers all watch it. Everything else of a call goes
// over the reply socket, both ways: the reply, a large call's data, call-backs and their
// replies, wake-ups. So only a new call wakes a looper, and the room that a read leaves
// wakes nobody.
struct Stream {
    Stream(int callFd, int replyFd);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const int callFd;
    const int replyFd;
    FrameReader replies{replyFd};
    // Whether the kernel names the writer of what this end reads on the reply socket. Only
    // call-backs need it there, so it is turned on before the first one can come, and
    // plain replies go without credentials.
    void nameWriters();

private:
    bool mNamesWriters = false;
};

// Objects of this process that a peer process may call directly, by the number the
// daemon gave each on the peer's link to this process. Weak: the daemon's references
// keep them, and a number whose object has gone names nothing.
class ObjectTable {
public:
    void map(uint32_t number, uint64_t cookie);
    sp<BBinder> find(uint32_t number);

private:
    std::mutex mLock;
    std::vector<wp<BBinder>> mObjects;  // number - 1
};

// The objects one caller process may call on its direct links to this process.
struct Link {
    ObjectTable objects;
    uint32_t endpoints = 0;  // guarded by the registry's lock
};

// A direct call in progress, seen from one end of its link: the stream it goes over
// (whose reply socket is read for replies and call-backs, and written for call-backs,
// replies and wake-ups), the process and thread at the other end, and the objects of
// this process that the other end may call back on the link.
struct Peer {
    Stream* stream = nullptr;
    uint32_t process = 0;
    uint32_t thread = 0;
    ObjectTable* objects = nullptr;
};

// One thread's link to an owner process: the stream its direct calls go over, and the
// objects of this process that the owner's serving threads may call back on it.
struct OwnLink {
    OwnLink(uint32_t owner, int callFd, int replyFd) : process(owner), stream(callFd, replyFd) {}
    Peer peer() { return Peer{&stream, process, 0, &callBacks}; }
    uint32_t process;
    Stream stream;
    ObjectTable callBacks;
};

// Event data of a looper's epoll entry for an endpoint's reply socket (else its call socket).
constexpr uint64_t kReplySocketEvent = uint64_t(1) << 63;

// A link from one caller thread. Every looper's epoll set holds its call socket, for one
// wake-up per arrival; the looper that takes `busy` serves it. No looper waits for the
// caller: what has come of a call stays here until the rest arrives, and the part of a
// reply that the caller has not taken yet waits here too; meanwhile the loopers also
// watch the reply socket, for the rest of a bulk call's data or for room.
struct Endpoint {
    Endpoint(int callFd, int replyFd) : stream(callFd, replyFd) {}
    Stream stream;
    FrameReader calls{stream.callFd};
    uint64_t id = 0;
    uint32_t clientProcess = 0;
    uint32_t clientThread = 0;
    std::shared_ptr<Link> link;
    std::atomic<bool> busy{false};
    // The caller's side of a call served from this endpoint.
    Peer peer() { return Peer{&stream, clientProcess, clientThread, &link->objects}; }
    // The object `number` of the link, for the looper that holds the endpoint: the last
    // one found is kept here, so that a caller's calls to one object take no lock that
    // the loopers serving its other threads share.
    sp<BBinder> object(uint32_t number);

    // The next whole call, as a DIRECT_CALL (a bulk one with its data); kNothing until
    // it has all come, or while a reply waits in `output`.
    FrameReader::Result readCall(FrameReader::Frame* f, size_t headroom);
    // Writes what it can of `output`; false when the caller has gone.
    bool flush();
    // Lets go of the endpoint, or keeps it when something came meanwhile (whose wake-up
    // another looper may have dropped while this one held it); true when kept.
    bool releaseOrKeep();

    // A DIRECT_CALL_BULK whose data is still coming on the reply socket (its fixed part;
    // the data is kept by the reply socket's reader).
    FrameReader::Frame bulk;
    bool inBulk = false;
    std::vector<uint8_t> output;
    size_t outputSent = 0;
    // Whether the loopers still wait briefly (kDirectPeerWaitMs) for this caller, which
    // has kept up so far.
    bool patient = true;
    // Waits for `events` on the reply socket within kDirectPeerWaitMs since `startMs`;
    // on a time-out the caller is no longer waited for.
    bool awaitReply(short events, int64_t startMs);
    // What the loopers watch the reply socket for (0: nothing); changed under the
    // registry's lock.
    std::atomic<uint32_t> replyEvents{0};
    uint32_t lastNumber = 0;
    wp<BBinder> lastObject;

    // Waits up to `micros` for the caller's next call, as the looper that served this
    // endpoint's last one; false when its own daemon connection `daemonFd` has work first.
    bool awaitCall(int daemonFd, long micros);
    // Held by the looper that serves it while its calls keep coming: out of every other
    // looper's epoll set, so that a call wakes that looper alone. Guarded by the
    // registry's lock.
    bool held = false;
    // Calls in a row that came while the looper waited for them (its own).
    uint32_t streak = 0;
};

class Registry {
public:
    static Registry& self();

    // A looper's epoll set: its daemon connection (event data 0) and every endpoint (its id).
    int addLooper(int daemonFd);
    void removeLooper(int epollFd);
    // Handles an EVT_DIRECT_ACCEPT: maps the object and takes the call socket's receiving
    // end and the reply socket's sending end (-1: none) as a new endpoint.
    void accept(const binderwire::DirectAccept& a, int callFd, int replyFd);
    std::shared_ptr<Endpoint> find(uint64_t id);
    // Wakes the other loopers for an endpoint whose wake-up this one cannot take.
    void kick(const Endpoint& e, int ownEpoll);
    // Has `epollFd` report the endpoint again if it is readable and still open.
    void rearm(const Endpoint& e, int epollFd);
    // Has every looper watch the endpoint's reply socket for `events` (0: not at all).
    void watchReply(Endpoint& e, uint32_t events);
    // Takes the endpoint out of every looper's epoll set while the busy looper serves it
    // alone. `release` lets go of it (`busy`) and, if it was held, puts it back, which
    // reports a call that came meanwhile; true in that case.
    void hold(Endpoint& e);
    bool release(Endpoint& e);
    // Ends an endpoint: its caller has gone or broke the framing.
    void close(const std::shared_ptr<Endpoint>& e);

    // Every direct socket of the process, both ends. A child made by fork() gets them
    // turned into /dev/null: only this process may hold them, or a peer would not see it
    // end (its calls would wait instead of failing with DEAD_OBJECT).
    void track(int fd, bool open);

    // Loopers waiting for work: when the last takes a direct call, the pool grows.
    std::atomic<int> freeLoopers{0};

private:
    void watch(int epollFd, const Endpoint& e);
    void watchReplyIn(int epollFd, const Endpoint& e);
    // Adding the entry again looks at the socket and reports it if it is readable (an
    // exclusive entry cannot be modified in place).
    void rewatch(int epollFd, const Endpoint& e);

    std::shared_mutex mLock;  // shared by lookups, which every direct call makes
    uint64_t mNextId = 1;
    std::vector<int> mLoopers;
    std::unordered_map<uint64_t, std::shared_ptr<Endpoint>> mEndpoints;
    std::unordered_map<uint32_t, std::shared_ptr<Link>> mLinks;  // by the caller's process id
    std::mutex mFdsLock;  // held across fork()
    std::unordered_set<int> mFds;

    Registry();
    static void beforeFork();
    static void afterForkInParent();
    static void afterForkInChild();
};

}  // namespace direct
}  // namespace android
