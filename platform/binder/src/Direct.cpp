/*
 * Serves framed calls that arrive on sockets of their own, beside the daemon's descriptor. Each
 * looper has an epoll set from addLooper, with the daemon under id 0 and the endpoints under their
 * own ids; accept() adds a new endpoint to all the sets, and find() turns an event's id back into
 * the endpoint. FrameReader cuts the stream into frames and notes who wrote them, while an
 * endpoint's busy flag settles which looper reads it. mLock guards endpoints, links and loopers;
 * the descriptor list has its own lock, held across fork.
 */
#include "Direct.h"

#include <FdPassing.h>

#include <fcntl.h>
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
    // Untracked before closing: once closed, the number may be reused, and a fork would then put
    // /dev/null over an unrelated descriptor.
    Registry::self().track(callFd, false);
    Registry::self().track(replyFd, false);
    ::close(callFd);
    ::close(replyFd);
}

void Stream::nameWriters() {
    if (mNamesWriters) return;
    const int on = 1;
    // The flag is set only on success, so a failed attempt is repeated at the next call.
    mNamesWriters = setsockopt(replyFd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
}

ssize_t FrameReader::receive(void* buf, size_t len, int flags) {
    // Nobody sends descriptors on a direct socket: any that come are closed.
    FdSet stray;
    ucred cred;
    ssize_t n;
    do {
        n = receiveWithRights(mFd, buf, len, flags, &stray, &cred);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return n;
    mPid = cred.pid;
    mEuid = cred.uid;
    return n;
}

// Replaces the frame's block with `size` bytes that follow on the stream without a header. The old
// block is freed first, so it must be null or come from malloc; on failure it is left null.
FrameReader::Result FrameReader::readData(Frame* f, size_t headroom, size_t size) {
    free(f->block);
    f->block = malloc(headroom + size);
    if (f->block == nullptr) return Result::kMalformed;
    f->data = static_cast<uint8_t*>(f->block) + headroom;
    f->dataSize = size;
    // Bytes already read come first.
    size_t got = std::min(size, mEnd - mStart);
    memcpy(f->data, mBuf + mStart, got);
    mStart += got;
    if (mStart == mEnd) mStart = mEnd = 0;
    while (got < size) {
        const ssize_t n = receive(f->data + got, size - got);
        if (n <= 0) {
            free(f->block);
            f->block = nullptr;
            return Result::kClosed;
        }
        got += size_t(n);
    }
    return Result::kFrame;
}

// Makes `need` bytes contiguous at mStart; `need` must fit in mBuf. With mStart 100, mEnd 110 and
// need 24, the ten bytes move to the front and reading goes on until mEnd is at least 24.
bool FrameReader::fill(size_t need) {
    if (mEnd - mStart >= need) return true;
    if (mStart > 0) {
        memmove(mBuf, mBuf + mStart, mEnd - mStart);
        mEnd -= mStart;
        mStart = 0;
    }
    while (mEnd < need) {
        const ssize_t n = receive(mBuf + mEnd, sizeof mBuf - mEnd);
        if (n <= 0) return false;
        mEnd += size_t(n);
    }
    return true;
}

FrameReader::Result FrameReader::read(Frame* f, size_t headroom, bool wait) {
    // Only the first read is non-blocking. Once a byte has arrived the rest of the frame is waited
    // for, so kNothing never leaves a frame half read.
    if (!wait && mEnd == mStart) {
        mStart = mEnd = 0;
        const ssize_t n = receive(mBuf, sizeof mBuf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Result::kNothing;
        if (n <= 0) return Result::kClosed;
        mEnd = size_t(n);
    }
    if (!fill(sizeof(FrameHeader))) return Result::kClosed;
    FrameHeader h;
    memcpy(&h, mBuf + mStart, sizeof h);
    const long fixed = fixedSize(h.command);
    // length counts the header, the fixed part and the rest; the last test keeps the subtraction
    // for `rest` from wrapping.
    if ((h.command != DIRECT_CALL && h.command != DIRECT_CALL_BULK && h.command != DIRECT_CALLBACK &&
         h.command != DIRECT_REPLY && h.command != DIRECT_WAKE) ||
        fixed < 0 ||
        size_t(fixed) > sizeof f->fixed || h.length % 8 != 0 || h.length > kMaxFrameBytes ||
        h.length < sizeof h + size_t(fixed))
        return Result::kMalformed;
    if (!fill(sizeof h + size_t(fixed))) return Result::kClosed;
    f->command = h.command;
    memcpy(f->fixed, mBuf + mStart + sizeof h, size_t(fixed));
    mStart += sizeof h + size_t(fixed);
    const size_t rest = h.length - sizeof h - size_t(fixed);
    f->block = malloc(headroom + rest);
    if (f->block == nullptr) return Result::kMalformed;
    f->data = static_cast<uint8_t*>(f->block) + headroom;
    const size_t have = std::min(rest, mEnd - mStart);
    memcpy(f->data, mBuf + mStart, have);
    mStart += have;
    if (mStart == mEnd) mStart = mEnd = 0;
    // The remainder goes straight into the block, and each read asks only for what is missing, so
    // it cannot swallow the next frame.
    for (size_t got = have; got < rest;) {
        const ssize_t n = receive(f->data + got, rest - got);
        if (n <= 0) {
            free(f->block);
            f->block = nullptr;
            return Result::kClosed;
        }
        got += size_t(n);
    }
    f->dataSize = rest;
    f->pid = mPid;
    f->euid = mEuid;
    return Result::kFrame;
}

bool Endpoint::releaseOrKeep() {
    // Bytes already read are this looper's to serve; the stream is not touched once let go.
    if (calls.buffered()) return true;
    // Cleared before the peek: bytes that came while it was set may have spent their
    // edge-triggered event on a looper that saw the endpoint busy. If the peek finds something,
    // the exchange decides who serves it; true means the caller still does.
    busy.store(false);
    uint8_t byte;
    // 0 bytes: the end of the stream, which is news too.
    return recv(calls.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 && !busy.exchange(true);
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
    // Held across fork() so the child does not inherit mFds halfway through another thread's
    // change; both later handlers unlock it.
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
        // The child gives up its share of the sockets but the numbers stay occupied, so a later
        // close of one hits /dev/null and not some newer file.
        for (int fd : r.mFds) dup3(devnull, fd, O_CLOEXEC);
        ::close(devnull);
    }
    r.mFdsLock.unlock();
}

void Registry::watch(int epollFd, const Endpoint& e) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLET | EPOLLEXCLUSIVE;
    ev.data.u64 = e.id;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, e.calls.fd(), &ev);
}

int Registry::addLooper(int daemonFd) {
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) return -1;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    if (epoll_ctl(ep, EPOLL_CTL_ADD, daemonFd, &ev) != 0) {
        ::close(ep);
        return -1;
    }
    // Joining the list and watching the present endpoints happen under one lock, so an endpoint
    // accepted meanwhile is added to this set exactly once.
    std::lock_guard<std::shared_mutex> guard(mLock);
    mLoopers.push_back(ep);
    for (const auto& entry : mEndpoints) watch(ep, *entry.second);
    return ep;
}

void Registry::removeLooper(int epollFd) {
    {
        std::lock_guard<std::shared_mutex> guard(mLock);
        // Removed before closing, so no other thread can use the number after it is reused.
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
    // Done even without descriptors: such a message only adds an object to the client's table.
    link->objects.map(a.object, a.cookie);
    if (fd < 0 || replyFd < 0) {
        if (fd >= 0) ::close(fd);
        if (replyFd >= 0) ::close(replyFd);
        return;
    }
    // The kernel names the writer of every call.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    auto e = std::make_shared<Endpoint>(fd, replyFd);
    e->clientProcess = a.clientProcess;
    e->clientThread = a.clientThread;
    e->link = link;
    std::lock_guard<std::shared_mutex> guard(mLock);
    // The id must be set before watch() copies it into the event. A looper woken at once waits in
    // find() until this lock is released.
    e->id = mNextId++;
    link->endpoints++;
    mEndpoints.emplace(e->id, e);
    for (int ep : mLoopers) watch(ep, *e);
}

std::shared_ptr<Endpoint> Registry::find(uint64_t id) {
    std::shared_lock<std::shared_mutex> guard(mLock);
    auto it = mEndpoints.find(id);
    return it == mEndpoints.end() ? nullptr : it->second;
}

void Registry::rewatch(int epollFd, const Endpoint& e) {
    // An EPOLLEXCLUSIVE entry cannot be changed with EPOLL_CTL_MOD. Adding it afresh also reports
    // bytes already waiting, which the edge trigger would not repeat.
    epoll_ctl(epollFd, EPOLL_CTL_DEL, e.calls.fd(), nullptr);
    watch(epollFd, e);
}

void Registry::kick(const Endpoint& e, int ownEpoll) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    for (int ep : mLoopers)
        if (ep != ownEpoll) rewatch(ep, e);
}

void Registry::rearm(const Endpoint& e, int epollFd) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    // An endpoint closed meanwhile must not return to the set.
    if (mEndpoints.count(e.id) != 0) rewatch(epollFd, e);
}

void Registry::close(const std::shared_ptr<Endpoint>& e) {
    std::lock_guard<std::shared_mutex> guard(mLock);
    // A second close stops here, so the link's count drops once per endpoint.
    if (mEndpoints.erase(e->id) == 0) return;
    for (int ep : mLoopers) epoll_ctl(ep, EPOLL_CTL_DEL, e->calls.fd(), nullptr);
    if (--e->link->endpoints == 0) {
        auto it = mLinks.find(e->clientProcess);
        // The client may have a newer link under the same key, which must stay.
        if (it != mLinks.end() && it->second == e->link) mLinks.erase(it);
    }
}

void ObjectTable::map(uint32_t number, uint64_t cookie) {
    if (number < 1 || cookie == 0) return;
    std::lock_guard<std::mutex> guard(mLock);
    // Numbers start at 1: mapping 3 into an empty table makes three slots and fills index 2;
    // find() returns null for 1 and 2.
    if (mObjects.size() < number) mObjects.resize(number);
    mObjects[number - 1] = reinterpret_cast<BBinder*>(uintptr_t(cookie));
}

sp<BBinder> ObjectTable::find(uint32_t number) {
    std::lock_guard<std::mutex> guard(mLock);
    if (number < 1 || number > mObjects.size()) return nullptr;
    // Entries are weak, so an object whose last strong reference has gone may come back as null.
    return mObjects[number - 1].promote();
}

}  // namespace direct
}  // namespace android
