/*
 * Serves calls that arrive from client processes on socket pairs, one socket for calls and one for
 * replies, instead of through the daemon. Registry::accept() makes a pair an Endpoint and adds it
 * to the loopers' epoll sets under an id that find() turns back into the endpoint.
 * Endpoint::readCall() assembles a call from what its FrameReaders have so far and picks up later
 * where it stopped. The busy flag marks an endpoint as taken by a looper. Registry's mLock guards
 * endpoints, links and loopers, while mFdsLock guards the descriptors that the fork handlers
 * replace.
 */
#include "Direct.h"

#include <FdPassing.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace android {
namespace direct {

using namespace binderwire;

Stream::Stream(int call, int reply) : callFd(call), replyFd(reply) {
    Registry::self().track(callFd, true);
    Registry::self().track(replyFd, true);
}

Stream::~Stream() {
    // Untracked before closing: once closed, the number may be given to another file, which a fork
    // would then replace in the child.
    Registry::self().track(callFd, false);
    Registry::self().track(replyFd, false);
    ::close(callFd);
    ::close(replyFd);
}

void Stream::nameWriters() {
    // Set on first need; after a failure the flag stays false and the next call tries again.
    if (mNamesWriters) return;
    const int on = 1;
    mNamesWriters = setsockopt(replyFd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
}

namespace {

// A peer's 32-bit size padded to 8 without wrapping where size_t has 32 bits.
constexpr uint64_t padded(uint32_t size) {
    // 13 gives 16, and 0xfffffffd gives 0x100000000, which 32 bits would have turned into 0.
    return (uint64_t(size) + 7) & ~uint64_t(7);
}

// A frame's block grows as its bytes come: from this, or what is in hand, by fourfold steps.
constexpr size_t kFirstBlockBytes = 16 * 1024;

}  // namespace

FrameReader::~FrameReader() {
    free(mPart.block);
}

FrameReader::Result FrameReader::receive(void* buf, size_t len, bool wait, size_t* got) {
    // Nobody sends descriptors on a direct socket: any that come are closed.
    FdSet stray;
    ucred cred{};
    ssize_t n;
    do {
        n = receiveWithRights(mFd, buf, len, wait ? 0 : MSG_DONTWAIT, &stray, &cred);
    } while (n < 0 && errno == EINTR);
    // Only a read that was told not to wait can report kNothing. End of stream and other errors
    // both count as closed.
    if (n < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return Result::kNothing;
    if (n <= 0) return Result::kClosed;
    // One read never joins bytes written with different credentials; a frame is refused
    // when its reads do not all carry the same.
    if (cred.pid == 0) cred.uid = 0;
    if (mHeld && (cred.pid != mPid || cred.uid != mEuid)) return Result::kForged;
    mHeld = true;
    mPid = cred.pid;
    mEuid = cred.uid;
    *got = size_t(n);
    return Result::kFrame;
}

// Makes at least `need` bytes lie in one piece at mStart. `need` must fit in mBuf, or the read
// would be given no room and look like a closed stream. A read may bring more than asked, even the
// start of the next frame, and kNothing keeps what has come.
FrameReader::Result FrameReader::fill(size_t need, bool wait) {
    if (mEnd - mStart >= need) return Result::kFrame;
    if (mStart > 0) {
        memmove(mBuf, mBuf + mStart, mEnd - mStart);
        mEnd -= mStart;
        mStart = 0;
    }
    while (mEnd < need) {
        size_t n = 0;
        const Result r = receive(mBuf + mEnd, sizeof mBuf - mEnd, wait, &n);
        if (r != Result::kFrame) return r;
        mEnd += n;
    }
    return Result::kFrame;
}

void FrameReader::startData(size_t headroom, size_t size) {
    mInFrame = true;
    mHeadroom = headroom;
    mGot = 0;
    mPart.dataSize = size;
    // The announced size alone does not decide the allocation: a frame of 1 MB with 100 bytes in
    // hand starts with 16 KB.
    mCapacity = std::min(size, std::max(kFirstBlockBytes, mEnd - mStart));
    // At least one byte, since malloc(0) may return null and fillData() takes a null block for a
    // failed allocation.
    mPart.block = malloc(std::max<size_t>(1, headroom + mCapacity));
}

FrameReader::Result FrameReader::fillData(bool wait) {
    if (mPart.block == nullptr) return Result::kMalformed;
    const size_t size = mPart.dataSize;
    for (;;) {
        if (mGot == mCapacity && mGot < size) {
            // For 100 KB of data the capacity goes 16, 64, 100 KB. If realloc fails, the old block
            // stays in mPart and the destructor frees it.
            const size_t capacity = std::min(size, mCapacity * 4);
            void* grown = realloc(mPart.block, mHeadroom + capacity);
            if (grown == nullptr) return Result::kMalformed;
            mPart.block = grown;
            mCapacity = capacity;
        }
        // Worked out anew on each pass, as realloc may have moved the block.
        uint8_t* data = static_cast<uint8_t*>(mPart.block) + mHeadroom;
        // Bytes already read come first.
        const size_t have = std::min(mCapacity - mGot, mEnd - mStart);
        memcpy(data + mGot, mBuf + mStart, have);
        mStart += have;
        if (mStart == mEnd) mStart = mEnd = 0;
        mGot += have;
        if (mGot == size) break;
        if (mGot == mCapacity) continue;
        size_t n = 0;
        // Reads straight into the block, bounded by its capacity and so by the frame's size: bytes
        // of the next frame stay in the socket. On kNothing mGot keeps the place for the next
        // call.
        const Result r = receive(data + mGot, mCapacity - mGot, wait, &n);
        if (r != Result::kFrame) return r;
        mGot += n;
    }
    mPart.data = static_cast<uint8_t*>(mPart.block) + mHeadroom;
    return Result::kFrame;
}

// Hands the block to the caller; the cleared mPart keeps the destructor from freeing it too.
void FrameReader::take(Frame* f) {
    *f = mPart;
    f->pid = mPid;
    f->euid = mEuid;
    mPart = Frame{};
    mInFrame = false;
    // Bytes left in mBuf begin the next frame and came with the read that set mPid and mEuid, so
    // the next read must match these.
    mHeld = mEnd > mStart;
}

// Reads data that has no header of its own, for a call whose header came in `*f`. Until the data
// is complete `*f` is left alone, so the caller can repeat the call with the same header;
// `headroom` and `size` count only on the first try.
FrameReader::Result FrameReader::readData(Frame* f, size_t headroom, size_t size, bool wait) {
    if (!mInFrame) {
        if (size > kMaxPayloadBytes) return Result::kMalformed;
        mPart = Frame{};
        mHeld = mEnd > mStart;
        startData(headroom, size);
    }
    const Result r = fillData(wait);
    if (r != Result::kFrame) return r;
    const Frame header = *f;
    free(f->block);
    take(f);
    // The call is the header's, and so is its writer.
    f->command = header.command;
    memcpy(f->fixed, header.fixed, sizeof f->fixed);
    f->parcelSize = header.parcelSize;
    f->pid = header.pid;
    f->euid = header.euid;
    return Result::kFrame;
}

FrameReader::Result FrameReader::read(Frame* f, size_t headroom, bool wait) {
    if (!mInFrame) {
        Result r = fill(sizeof(FrameHeader), wait);
        if (r != Result::kFrame) return r;
        FrameHeader h;
        memcpy(&h, mBuf + mStart, sizeof h);
        const long fixed = fixedSize(h.command);
        // The length must cover the header and the fixed part, or the subtraction that gives
        // `rest` would wrap.
        if ((h.command != DIRECT_CALL && h.command != DIRECT_CALL_BULK && h.command != DIRECT_CALLBACK &&
             h.command != DIRECT_REPLY && h.command != DIRECT_WAKE) ||
            fixed < 0 || size_t(fixed) > sizeof f->fixed || h.length % 8 != 0 || h.length > kMaxFrameBytes ||
            h.length < sizeof h + size_t(fixed))
            return Result::kMalformed;
        // This may move the buffered bytes to the front, so mStart is read again below. If the
        // fixed part is still missing, the header has not been consumed and is parsed again next
        // time.
        r = fill(sizeof h + size_t(fixed), wait);
        if (r != Result::kFrame) return r;
        Frame part;
        part.command = h.command;
        memcpy(part.fixed, mBuf + mStart + sizeof h, size_t(fixed));
        const size_t rest = h.length - sizeof h - size_t(fixed);
        // The announced parcel size must be what the frame carries, padded; a size near
        // 4 GB must not pass by wrapping.
        uint64_t expected = 0;
        if (h.command == DIRECT_CALL || h.command == DIRECT_CALLBACK || h.command == DIRECT_CALL_BULK) {
            DirectCall call;  // a call-back begins the same way
            memcpy(&call, part.fixed, sizeof call);
            part.parcelSize = call.dataSize;
            if (h.command == DIRECT_CALL_BULK) {
                // `expected` stays 0 for a bulk call, so its frame may carry no data here; only
                // the announced size is checked. A plain call with dataSize 13 must carry exactly
                // 16 bytes.
                if (call.dataSize > kMaxPayloadBytes) return Result::kMalformed;
            } else {
                expected = padded(call.dataSize);
            }
        } else if (h.command == DIRECT_REPLY) {
            DirectReply reply;
            memcpy(&reply, part.fixed, sizeof reply);
            if (reply.status == 0) {
                part.parcelSize = reply.dataSize;
                expected = padded(reply.dataSize);
            } else {
                expected = rest;  // a status-only reply: its data is not looked at
            }
        }
        if (expected != rest) return Result::kMalformed;
        // The header and fixed part are consumed only now; from here mInFrame makes a repeated
        // call go straight to the data.
        mStart += sizeof h + size_t(fixed);
        mPart = part;
        startData(headroom, rest);
    }
    const Result r = fillData(wait);
    if (r != Result::kFrame) return r;
    take(f);
    return Result::kFrame;
}

FrameReader::Result Endpoint::readCall(FrameReader::Frame* f, size_t headroom) {
    // No new call is taken while part of an earlier reply is still unsent.
    if (outputSent < output.size()) return FrameReader::Result::kNothing;
    if (!inBulk) {
        const FrameReader::Result r = calls.read(f, headroom, false);
        if (r != FrameReader::Result::kFrame || f->command != DIRECT_CALL_BULK) return r;
        // Its data comes on the reply socket, the other way, where its pieces wake no
        // looper until it is waited for.
        free(f->block);
        f->block = nullptr;
        bulk = *f;
        *f = FrameReader::Frame{};
        inBulk = true;
    }
    FrameReader::Frame data = bulk;
    // The cast loses nothing: parcelSize was set from a 32-bit dataSize.
    const size_t size = size_t(padded(uint32_t(bulk.parcelSize)));
    // Taken once for the whole loop, so a peer that sends in small pieces cannot stretch the wait
    // beyond kDirectPeerWaitMs.
    const int64_t startMs = monotonicMs();
    FrameReader::Result r;
    do {
        r = stream.replies.readData(&data, headroom, size, false);
    } while (r == FrameReader::Result::kNothing && awaitReply(POLLIN, startMs));
    if (r == FrameReader::Result::kNothing) {
        // The rest wakes a looper.
        Registry::self().watchReply(*this, EPOLLIN);
        // inBulk stays set and the reader keeps the partial data, so the next readCall() goes on
        // from here.
        return r;
    }
    if (r != FrameReader::Result::kFrame) return r;
    inBulk = false;
    Registry::self().watchReply(*this, 0);
    *f = data;
    // Once complete, a bulk call looks like any other call to the caller.
    f->command = DIRECT_CALL;
    return r;
}

bool Endpoint::awaitReply(short events, int64_t startMs) {
    if (!patient) return false;
    for (;;) {
        // The time left is computed on each round, so interruptions by signals do not prolong the
        // wait.
        const int64_t left = startMs + kDirectPeerWaitMs - monotonicMs();
        pollfd p{stream.replyFd, events, 0};
        const int n = left > 0 ? poll(&p, 1, int(left)) : 0;
        if (n > 0) return true;
        if (n < 0 && errno == EINTR) continue;
        // One timeout or poll error ends the patience: while the flag is clear, later calls return
        // at once instead of holding up the looper again.
        patient = false;
        return false;
    }
}

sp<BBinder> Endpoint::object(uint32_t number) {
    if (number == lastNumber && number != 0) {
        sp<BBinder> b = lastObject.promote();
        if (b != nullptr) return b;
    }
    // Numbers are never reused on a link: what one named stays what it names.
    sp<BBinder> b = link->objects.find(number);
    // 0 marks the cache as empty, which is why number 0 is not answered from it. The cached
    // reference is weak and does not keep the object alive.
    lastNumber = b != nullptr ? number : 0;
    lastObject = b;
    return b;
}

bool Endpoint::awaitCall(int daemonFd, long micros) {
    pollfd p[2] = {{calls.fd(), POLLIN, 0}, {daemonFd, POLLIN, 0}};
    // 1500000 microseconds become 1 second and 500000000 nanoseconds.
    const timespec limit{micros / 1000000, (micros % 1000000) * 1000};
    int n;
    do {
        n = ppoll(p, 2, &limit, nullptr);
    } while (n < 0 && errno == EINTR);
    // True only when the daemon has nothing: its work goes first even if a call has come too.
    return n > 0 && p[0].revents != 0 && p[1].revents == 0;
}

bool Endpoint::flush() {
    while (outputSent < output.size()) {
        const ssize_t n =
            send(stream.replyFd, output.data() + outputSent, output.size() - outputSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // True also when the socket is full, so success does not mean that all was sent:
        // outputSent still tells. False means the connection failed.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        outputSent += size_t(n);
    }
    if (!output.empty()) {
        // Swapping with an empty vector gives the memory back, which clear() would not.
        std::vector<uint8_t>().swap(output);
        outputSent = 0;
        Registry::self().watchReply(*this, 0);
    }
    return true;
}

bool Endpoint::releaseOrKeep() {
    // Cleared before looking for news. Bytes that came while the flag was set may have woken a
    // looper that found the endpoint taken, and an edge-triggered set does not report them again.
    // Returning true means this thread has taken the endpoint back and must go on serving it.
    busy.store(false);
    // What the endpoint waits for: room for its reply, the rest of a bulk call's data, or
    // a call's bytes; 0 bytes, the end of the stream, is news too.
    pollfd p{};
    if (outputSent < output.size()) {
        p = {stream.replyFd, POLLOUT, 0};
    } else if (inBulk) {
        p = {stream.replyFd, POLLIN, 0};
    } else {
        uint8_t byte;
        // The byte is only peeked at and stays for the reader. If another looper was quicker,
        // exchange() returns true and the endpoint is left to it.
        return recv(calls.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 && !busy.exchange(true);
    }
    return poll(&p, 1, 0) > 0 && !busy.exchange(true);
}

Registry& Registry::self() {
    static Registry* registry = new Registry;  // never destroyed: loopers use it until the process ends
    return *registry;
}

Registry::Registry() {
    pthread_atfork(&Registry::beforeFork, &Registry::afterForkInParent, &Registry::afterForkInChild);
}

void Registry::track(int fd, bool open) {
    std::lock_guard<std::mutex> guard(mFdsLock);
    if (open)
        mFds.insert(fd);
    else
        mFds.erase(fd);
}

void Registry::beforeFork() {
    // Held across the fork, so the child's copy of mFds is not caught in the middle of a change;
    // both sides unlock it afterwards.
    self().mFdsLock.lock();
}

void Registry::afterForkInParent() {
    self().mFdsLock.unlock();
}

// Only async-signal-safe calls here: the child of a threaded process.
void Registry::afterForkInChild() {
    Registry& r = self();
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull >= 0) {
        // The child's copies must not keep the parent's connections open. Putting /dev/null over
        // them, rather than closing them, keeps the numbers occupied, so a later close of one
        // cannot hit an unrelated file.
        for (int fd : r.mFds) dup3(devnull, fd, O_CLOEXEC);
        ::close(devnull);
    }
    r.mFdsLock.unlock();
}

void Registry::watch(int epollFd, const Endpoint& e) {
    if (e.held) return;
    epoll_event ev{};
    // Each looper has its own epoll set; EPOLLEXCLUSIVE spares waking all of them for one call.
    // Such an entry cannot be changed with EPOLL_CTL_MOD, hence the removals and additions
    // elsewhere.
    ev.events = EPOLLIN | EPOLLET | EPOLLEXCLUSIVE;
    ev.data.u64 = e.id;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, e.calls.fd(), &ev);
    watchReplyIn(epollFd, e);
}

void Registry::watchReplyIn(int epollFd, const Endpoint& e) {
    if (e.replyEvents == 0 || e.held) return;
    epoll_event ev{};
    ev.events = e.replyEvents | EPOLLET | EPOLLEXCLUSIVE;
    // The extra bit tells an event of the reply socket from one of the call socket, which carries
    // the bare id.
    ev.data.u64 = e.id | kReplySocketEvent;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, e.stream.replyFd, &ev);
}

void Registry::watchReply(Endpoint& e, uint32_t events) {
    // A quick way out without the lock; the test is repeated under it, since another thread may
    // have changed the events meanwhile.
    if (e.replyEvents.load() == events) return;
    std::lock_guard<std::shared_mutex> guard(mLock);
    if (mEndpoints.count(e.id) == 0 || e.replyEvents == events) return;
    for (int ep : mLoopers) epoll_ctl(ep, EPOLL_CTL_DEL, e.stream.replyFd, nullptr);
    e.replyEvents = events;
    for (int ep : mLoopers) watchReplyIn(ep, e);
}

// Takes the endpoint out of all the loopers' sets until release(). Loopers added meanwhile skip it
// too, because watch() looks at `held`.
void Registry::hold(Endpoint& e) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    if (e.held || mEndpoints.count(e.id) == 0) return;
    for (int ep : mLoopers) {
        epoll_ctl(ep, EPOLL_CTL_DEL, e.calls.fd(), nullptr);
        if (e.replyEvents != 0) epoll_ctl(ep, EPOLL_CTL_DEL, e.stream.replyFd, nullptr);
    }
    e.held = true;
}

bool Registry::release(Endpoint& e) {
    // Only the looper that holds the endpoint changes `held`: it reads it without the lock.
    if (!e.held) {
        e.busy.store(false);
        return false;
    }
    std::lock_guard<std::shared_mutex> guard(mLock);
    // Both flags are cleared before the endpoint is added again: watch() ignores a held one, and
    // waiting bytes raise an event at once, whose looper must not find it busy.
    e.held = false;
    e.busy.store(false);
    if (mEndpoints.count(e.id) != 0)
        for (int ep : mLoopers) watch(ep, e);
    return true;
}

int Registry::addLooper(int daemonFd) {
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) return -1;
    epoll_event ev{};
    ev.events = EPOLLIN;
    // 0 stands for the daemon's descriptor. It is level-triggered, so it is reported for as long
    // as something is unread.
    ev.data.u64 = 0;
    if (epoll_ctl(ep, EPOLL_CTL_ADD, daemonFd, &ev) != 0) {
        ::close(ep);
        return -1;
    }
    // One lock over both steps: an endpoint accepted at the same time is either in the map here or
    // sees this looper in the list.
    std::lock_guard<std::shared_mutex> guard(mLock);
    mLoopers.push_back(ep);
    for (const auto& entry : mEndpoints) watch(ep, *entry.second);
    return ep;
}

void Registry::removeLooper(int epollFd) {
    {
        std::lock_guard<std::shared_mutex> guard(mLock);
        // Off the list before it is closed, so no other thread uses a number that may already name
        // another file.
        mLoopers.erase(std::remove(mLoopers.begin(), mLoopers.end(), epollFd), mLoopers.end());
    }
    ::close(epollFd);
}

void Registry::accept(const DirectAccept& a, int fd, int replyFd) {
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::shared_mutex> guard(mLock);
        std::shared_ptr<Link>& entry = mLinks[a.clientProcess];
        if (entry == nullptr) entry = std::make_shared<Link>();
        link = entry;
    }
    // Done before the endpoint is watched, so its first call finds the object. Links from one
    // client process share this table.
    link->objects.map(a.object, a.cookie);
    // A link this process cannot take (its descriptors did not come, or the caller's
    // process has as many as it may) is refused by closing it: the caller finds its end
    // closed before any call of it has run, and calls through the daemon instead.
    if (fd < 0 || replyFd < 0) {
        if (fd >= 0) ::close(fd);
        if (replyFd >= 0) ::close(replyFd);
        return;
    }
    // The kernel names the writer of every call.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    // The endpoint owns both descriptors from here on.
    auto e = std::make_shared<Endpoint>(fd, replyFd);
    e->clientProcess = a.clientProcess;
    e->clientThread = a.clientThread;
    e->link = link;
    std::lock_guard<std::shared_mutex> guard(mLock);
    if (link->endpoints >= kMaxDirectLinksPerPair) return;  // `e` closes the link's ends
    e->id = mNextId++;
    link->endpoints++;
    mEndpoints.emplace(e->id, e);
    for (int ep : mLoopers) watch(ep, *e);
}

// The returned reference keeps the endpoint and its sockets alive even if close() runs meanwhile.
// A late event for a closed endpoint gets null, as ids only count up.
std::shared_ptr<Endpoint> Registry::find(uint64_t id) {
    std::shared_lock<std::shared_mutex> guard(mLock);
    auto it = mEndpoints.find(id);
    return it == mEndpoints.end() ? nullptr : it->second;
}

// Adding a socket again makes epoll report what is already waiting on it, which an edge-triggered
// entry would not do a second time.
void Registry::rewatch(int epollFd, const Endpoint& e) {
    if (e.held) return;
    epoll_ctl(epollFd, EPOLL_CTL_DEL, e.calls.fd(), nullptr);
    if (e.replyEvents != 0) epoll_ctl(epollFd, EPOLL_CTL_DEL, e.stream.replyFd, nullptr);
    watch(epollFd, e);
}

// Raises the endpoint's pending events again for the other loopers, so that one of them can take
// it over from the caller.
void Registry::kick(const Endpoint& e, int ownEpoll) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    for (int ep : mLoopers)
        if (ep != ownEpoll) rewatch(ep, e);
}

void Registry::rearm(const Endpoint& e, int epollFd) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    if (mEndpoints.count(e.id) != 0) rewatch(epollFd, e);
}

void Registry::close(const std::shared_ptr<Endpoint>& e) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    // A second close stops here, so the link's count goes down once per endpoint.
    if (mEndpoints.erase(e->id) == 0) return;
    for (int ep : mLoopers) {
        // Removed explicitly, because the sockets stay open until the last shared_ptr to the
        // endpoint goes.
        epoll_ctl(ep, EPOLL_CTL_DEL, e->calls.fd(), nullptr);
        if (e->replyEvents != 0) epoll_ctl(ep, EPOLL_CTL_DEL, e->stream.replyFd, nullptr);
    }
    e->replyEvents = 0;
    if (--e->link->endpoints == 0) {
        auto it = mLinks.find(e->clientProcess);
        // Erased only if the map still holds this very link and not a newer one for the same
        // process.
        if (it != mLinks.end() && it->second == e->link) mLinks.erase(it);
    }
}

void ObjectTable::map(uint32_t number, uint64_t cookie) {
    if (number < 1 || cookie == 0) return;
    std::lock_guard<std::mutex> guard(mLock);
    // Number n lies at index n - 1. Mapping 3 into an empty table makes three slots; the first two
    // stay empty and find() gives null for them.
    if (mObjects.size() < number) mObjects.resize(number);
    // The weak reference is taken here, so the object behind the cookie must still exist.
    mObjects[number - 1] = reinterpret_cast<BBinder*>(uintptr_t(cookie));
}

sp<BBinder> ObjectTable::find(uint32_t number) {
    std::lock_guard<std::mutex> guard(mLock);
    if (number < 1 || number > mObjects.size()) return nullptr;
    // Null when the object has lost its last strong reference; otherwise the caller's reference
    // keeps it alive during the call.
    return mObjects[number - 1].promote();
}

}  // namespace direct
}  // namespace android
