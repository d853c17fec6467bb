#include "Driver.h"

#include <FlatBinderObject.h>
#include <ProcessStatus.h>

#include <malloc.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace binderd {

using namespace binderwire;
using android::flat_binder_object;

namespace {

// status_t values as the library sees them.
constexpr int32_t kPermissionDenied = -1;
constexpr int32_t kDeadObject = -32;
constexpr int32_t kFailedTransaction = int32_t(0x80000002u);
constexpr int32_t kBadProtocol = -71;  // -EPROTO


// The daemon's read buffer, and the first size of a connection's own buffer for a frame
// that did not arrive whole, which grows as the frame's bytes arrive.
constexpr size_t kReadBufferBytes = 64 * 1024;
constexpr size_t kInitialInput = 16 * 1024;
// Queued frames smaller than this share a chunk of the output queue.
constexpr size_t kOutputChunkBytes = 64 * 1024;
constexpr uint8_t kZeros[8] = {};

// One sendmsg of `iov`, with `fds` as SCM_RIGHTS when there are any.
ssize_t sendWithFds(int fd, const iovec* iov, int count, const FdSet& fds) {
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxFdsPerTransaction * sizeof(int))];
    msghdr msg{};
    msg.msg_iov = const_cast<iovec*>(iov);
    msg.msg_iovlen = size_t(count);
    if (!fds.empty()) {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
        cmsghdr* cm = CMSG_FIRSTHDR(&msg);
        cm->cmsg_level = SOL_SOCKET;
        cm->cmsg_type = SCM_RIGHTS;
        cm->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        memcpy(CMSG_DATA(cm), fds.data(), fds.size() * sizeof(int));
    }
    return sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
}

size_t countFds(const uint8_t* data, const uint8_t* offsets, size_t count) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (loadStruct<flat_binder_object>(data + loadOffset(offsets, i)).type == android::BINDER_TYPE_FD) ++n;
    return n;
}

bool isBinderType(uint32_t type) {
    return type == android::BINDER_TYPE_BINDER || type == android::BINDER_TYPE_WEAK_BINDER;
}

bool isHandleType(uint32_t type) {
    return type == android::BINDER_TYPE_HANDLE || type == android::BINDER_TYPE_WEAK_HANDLE;
}

}  // namespace

Driver::Driver(uid_t ownUid, pid_t ownPid) : mOwnUid(ownUid), mNames(*this, ownUid), mReadBuffer(kReadBufferBytes) {
    mServiceManager = newProcess(ownPid);
    mServiceManager->isServiceManager = true;
    auto node = std::make_unique<Node>();
    node->owner = mServiceManager;
    mServiceManagerNode = node.get();
    mAllNodes.emplace(node.get(), std::move(node));
}

Driver::~Driver() {
    for (auto& entry : mConns) close(entry.second->fd);
    for (auto& entry : mProcesses)
        for (Ref* r : entry.second->handles) delete r;
    if (mEpoll >= 0) close(mEpoll);
}

// ---------------------------------------------------------------------------------
// Event loop and connections

int Driver::run(int listenFd, int stopFd) {
    mEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (mEpoll < 0) {
        fprintf(stderr, "binderd: epoll_create1: %s\n", strerror(errno));
        return 1;
    }
    mListenFd = listenFd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = nullptr;
    epoll_ctl(mEpoll, EPOLL_CTL_ADD, listenFd, &ev);
    Conn stopMarker;
    ev.data.ptr = &stopMarker;
    epoll_ctl(mEpoll, EPOLL_CTL_ADD, stopFd, &ev);

    epoll_event events[64];
    for (;;) {
        const int n = epoll_wait(mEpoll, events, 64, timeoutMs());
        if (n < 0) {
            if (errno == EINTR) continue;
            fprintf(stderr, "binderd: epoll_wait: %s\n", strerror(errno));
            return 1;
        }
        for (int i = 0; i < n; ++i) {
            Conn* c = static_cast<Conn*>(events[i].data.ptr);
            if (c == nullptr) {
                accept();
                continue;
            }
            if (c == &stopMarker) return 0;
            if (c->closing) continue;
            if (events[i].events & EPOLLIN) onReadable(c);
            if (!c->closing && (events[i].events & EPOLLOUT)) onWritable(c);
            if (!c->closing && (events[i].events & (EPOLLHUP | EPOLLERR)) && !(events[i].events & EPOLLIN))
                closeLater(c);
        }
        onTimers();
        reapClosed();
        fflush(stderr);
    }
}

int Driver::timeoutMs() const {
    int64_t next = -1;
    if (!mHelloDeadlines.empty()) next = mHelloDeadlines.front().at;
    if (mAcceptPausedUntil != 0 && (next < 0 || mAcceptPausedUntil < next)) next = mAcceptPausedUntil;
    if (next < 0) return -1;
    return int(std::max<int64_t>(0, next - monotonicMs()));
}

void Driver::onTimers() {
    const int64_t now = monotonicMs();
    while (!mHelloDeadlines.empty() && mHelloDeadlines.front().at <= now) {
        const HelloDeadline d = mHelloDeadlines.front();
        mHelloDeadlines.pop_front();
        auto it = mConns.find(d.fd);
        if (it == mConns.end() || it->second->serial != d.serial) continue;
        Conn* c = it->second.get();
        if (c->state == Conn::State::kAwaitHello && !c->closing)
            protocolError(c, "no hello in time");
    }
    if (mAcceptPausedUntil != 0 && mAcceptPausedUntil <= now) {
        mAcceptPausedUntil = 0;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr;
        epoll_ctl(mEpoll, EPOLL_CTL_ADD, mListenFd, &ev);
    }
}

// Out of descriptors (or memory), the listening socket stays readable: accepting stops
// for a moment instead of failing in a loop, and the trouble is logged once per interval.
void Driver::pauseAccepting(int error) {
    epoll_ctl(mEpoll, EPOLL_CTL_DEL, mListenFd, nullptr);
    const int64_t now = monotonicMs();
    mAcceptPausedUntil = now + kAcceptPauseMs;
    if (now >= mNextAcceptLog) {
        fprintf(stderr, "binderd: accept: %s; new connections wait\n", strerror(error));
        mNextAcceptLog = now + kAcceptLogIntervalMs;
    }
}

void Driver::accept() {
    for (;;) {
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                return pauseAccepting(errno);
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                fprintf(stderr, "binderd: accept: %s\n", strerror(errno));
            return;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        const int on = 1;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
            close(fd);
            continue;
        }
        auto conn = std::make_unique<Conn>();
        conn->fd = fd;
        conn->pid = cred.pid;
        conn->uid = cred.uid;
        conn->serial = mNextSerial++;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = conn.get();
        if (epoll_ctl(mEpoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
            close(fd);
            continue;
        }
        mHelloDeadlines.push_back(HelloDeadline{monotonicMs() + kHelloTimeoutMs, fd, conn->serial});
        mConns.emplace(fd, std::move(conn));
        mConnsPeak = std::max(mConnsPeak, mConns.size());
    }
}

// Bytes are read into the daemon's one read buffer and decoded there; a connection keeps
// bytes of its own only for a frame that has not wholly arrived, so an idle connection
// holds no input buffer at all.
void Driver::onReadable(Conn* c) {
    for (;;) {
        const bool shared = c->inLen == 0;
        if (!shared && c->inLen == c->in.size()) {
            // The buffer grows with the bytes of a frame as they arrive, never ahead of them
            // to what a header announces.
            const size_t want = c->inNeed > c->inLen ? c->inNeed : c->inLen + kInitialInput;
            const size_t size = std::min(want, std::max(2 * c->in.size(), kInitialInput));
            c->in.reserve(size);  // exactly: resize alone would double the capacity
            c->in.resize(size);
        }
        uint8_t* const buf = shared ? mReadBuffer.data() : c->in.data();
        const size_t room = shared ? mReadBuffer.size() : c->in.size() - c->inLen;
        const ssize_t n = receive(c, buf + c->inLen, room);
        if (n == 0) {
            closeLater(c);
            return;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) closeLater(c);
            return;
        }
        const bool filled = size_t(n) == room;
        const size_t len = c->inLen + size_t(n);
        size_t off = 0;
        c->inNeed = 0;
        while (!c->closing) {
            DecodedFrame f;
            const DecodeStatus st = decodeFrame(buf + off, len - off, &f);
            if (st == DecodeStatus::kMalformed) {
                protocolError(c, f.error);
                return;
            }
            if (st == DecodeStatus::kNeedMore) {
                if (f.length != 0 && c->state == Conn::State::kAwaitHello && f.command != CMD_HELLO)
                    return protocolError(c, "first frame is not a hello");
                c->inNeed = f.length;
                break;
            }
            // Descriptors not taken by a transaction or reply close with the frame.
            c->frameFds = c->fdsIn.take(c->inTotal - len + off, f.length);  // buf[0] is stream byte inTotal - len
            handleFrame(c, f);
            c->frameFds.reset();
            off += f.length;
        }
        if (c->closing) return;
        const size_t rest = len - off;
        if (rest == 0) {
            c->inLen = 0;
            std::vector<uint8_t>().swap(c->in);
        } else if (shared) {
            c->in.assign(buf + off, buf + len);
            c->inLen = rest;
        } else if (off > 0) {
            memmove(c->in.data(), c->in.data() + off, rest);
            c->inLen = rest;
            if (c->in.size() > std::max(kInitialInput, 2 * rest)) {
                c->in.resize(std::max(rest, std::min(c->inNeed, kInitialInput)));
                c->in.shrink_to_fit();
            }
        } else {
            c->inLen = len;
        }
        if (!filled) return;
    }
}

// Reads what the connection holds, with the credentials the kernel attached to those
// bytes. One read never joins bytes sent with different credentials, so a frame is
// taken as sent by the euid of the read that completes it. The library attaches its
// current euid to every write; the kernel refuses ids a process does not have.
ssize_t Driver::receive(Conn* c, void* buf, size_t len) {
    FdSet fds;
    ucred cred;
    const ssize_t n = receiveWithRights(c->fd, buf, len, MSG_DONTWAIT, &fds, &cred);
    if (n <= 0) return n;
    c->inTotal += uint64_t(n);
    c->fdsIn.arrived(c->inTotal, std::move(fds));
    c->frameUid = cred.pid != 0 ? cred.uid : c->uid;
    return n;
}

void Driver::onWritable(Conn* c) {
    while (!c->out.empty()) {
        Conn::OutChunk& chunk = c->out.front();
        const iovec iov = {chunk.bytes.data() + c->outOff, chunk.bytes.size() - c->outOff};
        const ssize_t n = sendWithFds(c->fd, &iov, 1, chunk.fds);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) closeLater(c);
            return;
        }
        // The receiver has its own copies now.
        chunk.fds.reset();
        c->outOff += size_t(n);
        if (c->outOff == chunk.bytes.size()) {
            c->outHeld -= chunk.bytes.size();
            c->outOff = 0;
            c->out.pop_front();
        }
    }
    updateInterest(c);
}

void Driver::updateInterest(Conn* c) {
    const bool want = !c->out.empty();
    if (want == c->wantWrite) return;
    c->wantWrite = want;
    epoll_event ev{};
    ev.events = EPOLLIN | (want ? EPOLLOUT : 0u);
    ev.data.ptr = c;
    epoll_ctl(mEpoll, EPOLL_CTL_MOD, c->fd, &ev);
}

bool Driver::send(Conn* c, const iovec* iov, int count, FdSet* fdsIn) {
    FdSet fds;
    if (fdsIn != nullptr) fds = std::move(*fdsIn);
    if (c == nullptr || c->closing) return false;
    size_t total = 0;
    for (int i = 0; i < count; ++i) total += iov[i].iov_len;
    size_t sent = 0;
    if (c->out.empty()) {
        ssize_t n;
        do {
            n = sendWithFds(c->fd, iov, count, fds);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            closeLater(c);
            return false;
        }
        sent = n > 0 ? size_t(n) : 0;
        if (sent > 0) fds.reset();
        if (sent == total) return true;
    }
    const size_t rest = total - sent;
    if (c->outHeld + rest > kMaxQueuedOutputBytes) {
        logOnce(c, "pid %d does not read its connection; closing it", int(c->pid));
        closeLater(c);
        return false;
    }
    if (c->out.empty() || !fds.empty() || !c->out.back().fds.empty() ||
        c->out.back().bytes.size() + rest > kOutputChunkBytes)
        c->out.emplace_back();
    c->out.back().fds = std::move(fds);
    std::vector<uint8_t>& chunk = c->out.back().bytes;
    size_t skip = sent;
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = static_cast<const uint8_t*>(iov[i].iov_base);
        size_t len = iov[i].iov_len;
        if (skip >= len) {
            skip -= len;
            continue;
        }
        chunk.insert(chunk.end(), p + skip, p + len);
        skip = 0;
    }
    c->outHeld += rest;
    updateInterest(c);
    return true;
}

bool Driver::sendSimple(Conn* c, uint32_t command, const void* payload, size_t size) {
    FrameHeader h{uint32_t(sizeof(FrameHeader) + size), command};
    iovec iov[2] = {{&h, sizeof h}, {const_cast<void*>(payload), size}};
    return send(c, iov, size ? 2 : 1);
}

void Driver::logOnce(Conn* c, const char* fmt, ...) {
    if (c != nullptr) {
        if (c->loggedError) return;
        c->loggedError = true;
    }
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    fprintf(stderr, "binderd: %s\n", line);
}

void Driver::protocolError(Conn* c, const char* what) {
    logOnce(c, "closing connection of pid %d: %s", int(c->pid), what);
    closeLater(c);
}

void Driver::closeLater(Conn* c) {
    if (c->closing) return;
    c->closing = true;
    mClosing.push_back(c);
}

void Driver::reapClosed() {
    if (mClosing.empty()) return;
    while (!mClosing.empty()) {
        Conn* c = mClosing.back();
        mClosing.pop_back();
        if (c->state == Conn::State::kProcess && c->proc != nullptr) {
            Process* p = c->proc;
            killProcess(p);
            for (auto& th : p->threads) {
                th->conn->thread = nullptr;
                th->conn->proc = nullptr;
                closeLater(th->conn);
            }
            c->proc = nullptr;
            dropLinks(p);
            dropStatusPage(p);
            mProcesses.erase(p->id);
        } else if (c->state == Conn::State::kThread && c->thread != nullptr) {
            removeThread(c->thread);
        }
        destroyConn(c);
    }
    // Once half the connections of the peak have gone, the heap they used goes back to
    // the system; trimming only then keeps its cost in proportion to what closed.
    if (mConns.size() * 2 <= mConnsPeak) {
        malloc_trim(0);
        mConnsPeak = mConns.size();
    }
}

void Driver::destroyConn(Conn* c) {
    epoll_ctl(mEpoll, EPOLL_CTL_DEL, c->fd, nullptr);
    close(c->fd);
    mConns.erase(c->fd);
}

// ---------------------------------------------------------------------------------
// Frames

void Driver::handleFrame(Conn* c, DecodedFrame& f) {
    if (c->state == Conn::State::kAwaitHello) {
        if (f.command != CMD_HELLO) return protocolError(c, "first frame is not a hello");
        return handleHello(c, f);
    }
    Thread* th = c->thread;
    Process* p = c->proc;
    switch (f.command) {
        case CMD_HELLO:
            return protocolError(c, "second hello");
        case CMD_RELEASE_HANDLE:
        case CMD_REQUEST_DEATH:
        case CMD_CLEAR_DEATH:
        case CMD_FREE_BUFFER:
        case CMD_SET_MAX_THREADS:
            return onProcessCommand(p, th, f);
        default:
            break;
    }
    if (th == nullptr) return protocolError(c, "thread command on the process connection");
    switch (f.command) {
        case CMD_TRANSACTION:
            return onTransaction(th, f);
        case CMD_REPLY:
            return onReply(th, f);
        case CMD_ONEWAY_DONE:
            return onOnewayDone(th);
        case CMD_DEAD_BINDER_DONE:
            return onDeadBinderDone(th, loadStruct<HandleCookie>(f.fixed));
        case CMD_NOTICE_DONE:
            if (th->noticesInHand > 0) th->noticesInHand--;
            return becomeIdle(th);
        case CMD_ENTER_LOOPER:
        case CMD_REGISTER_LOOPER:
            if (th->looper) return;
            th->looper = true;
            if (f.command == CMD_REGISTER_LOOPER) {
                // The process also starts loopers for direct calls, and declines a request
                // that would pass its maximum: any new looper ends the request.
                p->requested = 0;
                p->started++;
                th->spawned = true;
            }
            return becomeIdle(th);
        case CMD_EXIT_LOOPER:
            takeIdle(th);
            th->looper = false;
            return;
        case CMD_LOOPER_READY:
            return onLooperReady(th);
        case CMD_DIRECT_PARENT:
            th->hasParent = true;
            th->parent = loadStruct<DirectParent>(f.fixed);
            return;
        default:
            return protocolError(c, "unexpected command");
    }
}

void Driver::handleHello(Conn* c, const DecodedFrame& f) {
    const HelloRequest hello = loadStruct<HelloRequest>(f.fixed);
    HelloReply reply{kMagic, kProtocolVersion, 0, 0};
    auto refuse = [&](int32_t status, const char* why) {
        reply.status = status;
        sendSimple(c, EVT_HELLO_REPLY, &reply, sizeof reply);
        logOnce(c, "refusing connection of pid %d: %s", int(c->pid), why);
        closeLater(c);
    };
    if (hello.magic != kMagic || hello.version != kProtocolVersion)
        return refuse(kBadProtocol, "protocol version mismatch");
    if (hello.role == ROLE_PROCESS) {
        Process* p = newProcess(c->pid);
        p->anchor = c;
        c->proc = p;
        c->state = Conn::State::kProcess;
        reply.processId = p->id;
        FdSet page;
        makeStatusPage(p, &page);
        FrameHeader h{uint32_t(sizeof h + sizeof reply), EVT_HELLO_REPLY};
        const iovec iov[2] = {{&h, sizeof h}, {&reply, sizeof reply}};
        send(c, iov, 2, &page);
        return;
    } else if (hello.role == ROLE_THREAD) {
        auto it = mProcesses.find(hello.processId);
        Process* p = it == mProcesses.end() ? nullptr : it->second.get();
        // The pid alone: the process may have changed its uid since it connected.
        if (p == nullptr || p->dead || p->isServiceManager || p->pid != c->pid)
            return refuse(kPermissionDenied, "thread of another process");
        if (p->threads.size() >= kMaxThreadsPerProcess) return refuse(kFailedTransaction, "too many threads");
        auto th = std::make_unique<Thread>();
        th->conn = c;
        th->proc = p;
        // The lowest slot no live thread has.
        std::vector<bool> used(kMaxThreadsPerProcess, false);
        for (const auto& other : p->threads) used[other->slot] = true;
        while (used[th->slot]) th->slot++;
        c->thread = th.get();
        c->proc = p;
        c->state = Conn::State::kThread;
        reply.processId = th->slot;
        p->threads.push_back(std::move(th));
    } else {
        return refuse(kBadProtocol, "unknown role");
    }
    sendSimple(c, EVT_HELLO_REPLY, &reply, sizeof reply);
}

void Driver::onProcessCommand(Process* p, Thread* th, const DecodedFrame& f) {
    switch (f.command) {
        case CMD_RELEASE_HANDLE: {
            const HandleCount hc = loadStruct<HandleCount>(f.fixed);
            Ref* r = lookupRef(p, hc.handle);
            if (r == nullptr) return;
            r->count -= std::min(r->count, hc.count);
            return maybeFreeRef(r);
        }
        case CMD_REQUEST_DEATH: {
            const HandleCookie hc = loadStruct<HandleCookie>(f.fixed);
            Ref* r = lookupRef(p, hc.handle);
            if (r == nullptr) return;
            if (r->node->owner == nullptr) return queueDeath(r, hc.cookie);
            r->deathCookies.push_back(hc.cookie);
            return;
        }
        case CMD_CLEAR_DEATH: {
            const HandleCookie hc = loadStruct<HandleCookie>(f.fixed);
            Ref* r = lookupRef(p, hc.handle);
            if (r == nullptr) return;
            auto it = std::find(r->deathCookies.begin(), r->deathCookies.end(), hc.cookie);
            if (it != r->deathCookies.end()) r->deathCookies.erase(it);
            return;
        }
        case CMD_FREE_BUFFER:
            return unpinBuffer(p, loadStruct<BufferToken>(f.fixed).token);
        case CMD_SET_MAX_THREADS:
            p->maxThreads = std::min(loadStruct<MaxThreads>(f.fixed).maxThreads, kMaxThreadsPerProcess);
            return;
    }
    (void)th;
}

// ---------------------------------------------------------------------------------
// Transactions

void Driver::onTransaction(Thread* th, DecodedFrame& f) {
    TransactionRequest tr = loadStruct<TransactionRequest>(f.fixed);
    const bool wantsDirect = (tr.flags & TF_DIRECT) != 0;
    tr.flags &= ~uint32_t(TF_DIRECT);
    const bool hadParent = th->hasParent;
    th->hasParent = false;
    Process* s = th->proc;
    Conn* c = th->conn;
    const bool oneway = (tr.flags & TF_ONE_WAY) != 0;
    if (th->stack != nullptr && th->stack->to != th)
        return protocolError(c, "transaction while waiting for a reply");
    if (th->idle) takeIdle(th);
    if (tr.handle == 0) return serviceManagerCall(th, tr, f);

    // Closed on every refusal below; given to the transaction when it is taken.
    FdSet fds = std::move(c->frameFds);
    const char* bad = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    auto fail = [&](int32_t status) {
        if (bad == nullptr) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
        if (oneway)
            sendComplete(th, status);
        else
            sendReply(th, status, nullptr, 0, nullptr, 0, 0);
    };
    Ref* r = lookupRef(s, tr.handle);
    if (r == nullptr) {
        logOnce(c, "pid %d: transaction to unknown handle %u", int(s->pid), tr.handle);
        return fail(kFailedTransaction);
    }
    Node* n = r->node;
    Process* t = n->owner;
    if (t == nullptr) return fail(kDeadObject);
    if (bad == nullptr) {
        const char* why = checkTranslatable(s, t, f.data, f.dataSize, f.offsets, f.objectCount, fds.size(), true);
        if (why != nullptr) {
            logOnce(c, "pid %d: transaction refused: %s", int(s->pid), why);
            return fail(kFailedTransaction);
        }
    } else {
        logOnce(c, "pid %d: transaction refused: %s", int(s->pid), bad);
        return fail(kFailedTransaction);
    }
    if (t->pending >= kMaxPendingTransactionsPerProcess) {
        logOnce(c, "pid %d: too many transactions pending for pid %d", int(s->pid), int(t->pid));
        return fail(kFailedTransaction);
    }
    const size_t bytes = align8(f.dataSize) + f.objectCount * sizeof(uint64_t);
    if (t->incomingBytes + bytes > kMaxIncomingBytesPerProcess ||
        (oneway && t->onewayBytes + bytes > kMaxOnewayBytesPerProcess)) {
        logOnce(c, "pid %d: receive area of pid %d is full", int(s->pid), int(t->pid));
        return fail(kFailedTransaction);
    }
    const uint32_t token = translate(s, t, const_cast<uint8_t*>(f.data), f.offsets, f.objectCount);

    Txn* x = allocTxn();
    x->target = n;
    x->oneway = oneway;
    x->acceptFds = (tr.flags & TF_ACCEPT_FDS) != 0;
    x->fds = std::move(fds);
    x->bytes = bytes;
    n->pins++;
    t->pending++;
    t->incomingBytes += bytes;
    if (oneway) t->onewayBytes += bytes;

    struct {
        FrameHeader h;
        TransactionEvent ev;
    } head;
    head.h = {uint32_t(parcelFrameLength(sizeof(TransactionEvent), f.dataSize, f.objectCount)),
              EVT_TRANSACTION};
    head.ev = {n->ptr,
               n->cookie,
               tr.code,
               tr.flags,
               oneway ? 0 : int32_t(s->pid),
               uint32_t(c->frameUid),
               uint32_t(f.dataSize),
               uint32_t(f.objectCount),
               token,
               0};
    stampSent(x, tr.code);
    const iovec iov[4] = {{&head, sizeof head},
                          {const_cast<uint8_t*>(f.data), f.dataSize},
                          {const_cast<uint8_t*>(kZeros), align8(f.dataSize) - f.dataSize},
                          {const_cast<uint8_t*>(f.offsets), f.objectCount * sizeof(uint64_t)}};
    if (oneway) {
        sendComplete(th, 0);
        if (n->asyncBusy) {
            for (const iovec& v : iov) {
                const uint8_t* p = static_cast<const uint8_t*>(v.iov_base);
                x->frame.insert(x->frame.end(), p, p + v.iov_len);
            }
            n->asyncQueue.push_back(x);
        } else {
            n->asyncBusy = true;
            deliverToProcess(t, x, iov, 4);
        }
        return;
    }
    x->from = th;
    x->fromParent = th->stack;
    // A call made while handling an incoming one goes to the thread of the target
    // process that waits in this chain (the deepest), so call-backs need no pool. A chain
    // may begin with a direct call, which its receiver names (CMD_DIRECT_PARENT).
    Thread* chain = nullptr;
    if (hadParent && th->stack == nullptr) {
        x->directParentProcess = th->parent.process;
        x->directParentThread = th->parent.thread;
    }
    for (Txn* y = x; y != nullptr; y = y->fromParent) {
        if (y != x && y->from != nullptr && y->from->proc == t) chain = y->from;
        if (Thread* d = directParentOf(y, t)) chain = d;
    }
    th->stack = x;
    if (wantsDirect && th->stack->fromParent == nullptr && f.objectCount == 0) {
        // With no call of its own in hand, a chain here is the direct call that this
        // thread serves, and this call goes back to that call's caller.
        if (chain == nullptr)
            setupDirect(th, n, x);
        else
            setupCallBack(th, n, x);
    }
    if (chain != nullptr)
        deliverToThread(chain, x, iov, 4);
    else
        deliverToProcess(t, x, iov, 4);
}

void Driver::deliverToProcess(Process* p, Txn* t, const iovec* iov, int count) {
    if (Thread* l = claimIdle(p)) {
        maybeSpawn(p, l);
        deliverToThread(l, t, iov, count);
        dropFrame(t);
        return;
    }
    // A frame that waited in a node's queue is already the transaction's own.
    if (count != 1 || iov[0].iov_base != t->frame.data()) {
        t->frame.clear();
        for (int i = 0; i < count; ++i) {
            const uint8_t* b = static_cast<const uint8_t*>(iov[i].iov_base);
            t->frame.insert(t->frame.end(), b, b + iov[i].iov_len);
        }
    }
    p->todo.push_back(Work{Work::kTransaction, t, nullptr, 0});
}

bool Driver::deliverToThread(Thread* th, Txn* t, const iovec* iov, int count) {
    if (t->hasAccept) {
        t->hasAccept = false;
        FrameHeader h{uint32_t(sizeof h + sizeof t->accept), EVT_DIRECT_ACCEPT};
        const iovec a[2] = {{&h, sizeof h}, {&t->accept, sizeof t->accept}};
        send(th->conn, a, 2, &t->serverEnd);
    }
    if (t->oneway) {
        th->async = t;
    } else {
        t->to = th;
        t->toParent = th->stack;
        th->stack = t;
    }
    flushNotices(th);
    return send(th->conn, iov, count, &t->fds);
}

void Driver::maybeSpawn(Process* p, Thread* th) {
    if (p->idle.empty() && p->requested == 0 && p->started < p->maxThreads && th->looper) {
        if (sendSimple(th->conn, EVT_SPAWN_LOOPER, nullptr, 0)) p->requested++;
    }
}

void Driver::takeIdle(Thread* th) {
    if (!th->idle) return;
    th->idle = false;
    auto& idle = th->proc->idle;
    auto it = std::find(idle.begin(), idle.end(), th);
    if (it != idle.end()) {
        *it = idle.back();
        idle.pop_back();
    }
}

void Driver::becomeIdle(Thread* th) {
    if (th->idle || !th->looper || th->stack != nullptr || th->async != nullptr ||
        !th->deathsInHand.empty() || th->noticesInHand > 0 || th->conn->closing)
        return;
    Process* p = th->proc;
    th->idle = true;
    p->idle.push_back(th);
    drainTodo(p);
}

void Driver::drainTodo(Process* p) {
    while (!p->notices.empty() || !p->todo.empty()) {
        Thread* l = claimIdle(p);
        if (l == nullptr) return;
        if (!p->notices.empty()) {
            flushNotices(l);
            continue;
        }
        Work w = p->todo.front();
        p->todo.pop_front();
        maybeSpawn(p, l);
        deliverWork(l, w);
    }
}

void Driver::deliverWork(Thread* th, Work& w) {
    if (w.kind == Work::kTransaction) {
        Txn* t = w.txn;
        const iovec iov = {t->frame.data(), t->frame.size()};
        deliverToThread(th, t, &iov, 1);
        dropFrame(t);
        return;
    }
    th->deathsInHand.emplace_back(w.ref, w.cookie);
    const HandleCookie hc{w.ref->handle, 0, w.cookie};
    flushNotices(th);
    sendSimple(th->conn, EVT_DEAD_BINDER, &hc, sizeof hc);
}

void Driver::flushNotices(Thread* th) {
    Process* p = th->proc;
    if (p->notices.empty()) return;
    const iovec iov = {p->notices.data(), p->notices.size()};
    if (send(th->conn, &iov, 1)) th->noticesInHand += p->noticeCount;
    p->notices.clear();
    p->noticeCount = 0;
}

void Driver::sendNotice(Process* p, const NodeRelease& nr) {
    if (p->dead || p->isServiceManager) return;
    const FrameHeader h{uint32_t(sizeof h + sizeof nr), EVT_RELEASE_NODE};
    const uint8_t* hb = reinterpret_cast<const uint8_t*>(&h);
    const uint8_t* nb = reinterpret_cast<const uint8_t*>(&nr);
    p->notices.insert(p->notices.end(), hb, hb + sizeof h);
    p->notices.insert(p->notices.end(), nb, nb + sizeof nr);
    p->noticeCount++;
    if (Thread* l = claimIdle(p)) {
        flushNotices(l);
        return;
    }
    for (auto& th : p->threads) {
        if (th->stack != nullptr && th->stack->from == th.get() && !th->conn->closing) {
            flushNotices(th.get());
            return;
        }
    }
}

void Driver::sendReply(Thread* th, int32_t status, const uint8_t* data, size_t dataSize,
                       const uint8_t* offsets, size_t objectCount, uint32_t token, FdSet* fds) {
    struct {
        FrameHeader h;
        ReplyEvent ev;
    } head;
    head.h = {uint32_t(parcelFrameLength(sizeof(ReplyEvent), dataSize, objectCount)), EVT_REPLY};
    head.ev = {status, 0, uint32_t(dataSize), uint32_t(objectCount), token, 0};
    const iovec iov[4] = {{&head, sizeof head},
                          {const_cast<uint8_t*>(data), dataSize},
                          {const_cast<uint8_t*>(kZeros), align8(dataSize) - dataSize},
                          {const_cast<uint8_t*>(offsets), objectCount * sizeof(uint64_t)}};
    flushNotices(th);
    send(th->conn, iov, 4, fds);
}

void Driver::sendComplete(Thread* th, int32_t status) {
    const Status st{status, 0};
    sendSimple(th->conn, EVT_TRANSACTION_COMPLETE, &st, sizeof st);
}

void Driver::onReply(Thread* th, DecodedFrame& f) {
    const ReplyRequest rr = loadStruct<ReplyRequest>(f.fixed);
    if (th->hasParent) return onDirectReply(th, rr, f);
    Txn* t = th->stack;
    if (t == nullptr || t->to != th) return protocolError(th->conn, "reply without a transaction");
    th->stack = t->toParent;
    t->to = nullptr;
    t->toParent = nullptr;
    finishTxn(t);
    Process* s = th->proc;
    FdSet fds = std::move(th->conn->frameFds);
    const char* malformed = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    const bool structureOk = malformed == nullptr;
    Thread* a = t->from;
    if (a == nullptr) {
        if (rr.status == 0 && structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
        freeTxn(t);
    } else {
        int32_t status = rr.status;
        if (status == 0) {
            const char* bad = structureOk ? checkTranslatable(s, a->proc, f.data, f.dataSize, f.offsets,
                                                              f.objectCount, fds.size(), t->acceptFds)
                                          : malformed;
            if (bad != nullptr) {
                logOnce(th->conn, "pid %d: reply refused: %s", int(s->pid), bad);
                if (structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
                status = kFailedTransaction;
            }
        }
        unlinkFromSender(a, t);
        finishDirect(a, t, status == 0);
        freeTxn(t);
        if (status == 0) {
            const uint32_t token =
                translate(s, a->proc, const_cast<uint8_t*>(f.data), f.offsets, f.objectCount);
            sendReply(a, 0, f.data, f.dataSize, f.offsets, f.objectCount, token, &fds);
        } else {
            sendReply(a, status, nullptr, 0, nullptr, 0, 0);
        }
        popFailed(a);
    }
    // A reply that carried objects is acknowledged, so that the replier holds them
    // until they have been translated.
    if (f.objectCount > 0) sendComplete(th, 0);
    popFailed(th);
    becomeIdle(th);
}

// The reply of a direct call that carries objects: translated here and given to the
// caller's thread, which waits for it on its daemon connection.
void Driver::onDirectReply(Thread* th, const ReplyRequest& rr, DecodedFrame& f) {
    th->hasParent = false;
    Process* s = th->proc;
    FdSet fds = std::move(th->conn->frameFds);
    const char* malformed = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    const bool structureOk = malformed == nullptr;
    Thread* a = directCallerOf(th);
    if (a == nullptr) {
        logOnce(th->conn, "pid %d: reply to a direct call that no thread waits for", int(s->pid));
        if (structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
    } else {
        int32_t status = rr.status;
        if (status == 0) {
            const char* bad = structureOk ? checkTranslatable(s, a->proc, f.data, f.dataSize, f.offsets,
                                                              f.objectCount, fds.size(), true)
                                          : malformed;
            if (bad != nullptr) {
                logOnce(th->conn, "pid %d: reply refused: %s", int(s->pid), bad);
                if (structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
                status = kFailedTransaction;
            }
        }
        if (status == 0) {
            const uint32_t token = translate(s, a->proc, const_cast<uint8_t*>(f.data), f.offsets, f.objectCount);
            sendReply(a, 0, f.data, f.dataSize, f.offsets, f.objectCount, token, &fds);
        } else {
            sendReply(a, status, nullptr, 0, nullptr, 0, 0);
        }
    }
    if (f.objectCount > 0) sendComplete(th, 0);
}

void Driver::unlinkFromSender(Thread* from, Txn* t) {
    if (from->stack == t) {
        from->stack = t->fromParent;
        return;
    }
    for (Txn* y = from->stack; y != nullptr;) {
        Txn** parent = y->to == from ? &y->toParent : &y->fromParent;
        if (*parent == t) {
            *parent = t->fromParent;
            return;
        }
        y = *parent;
    }
}

Txn* Driver::endOneway(Thread* th) {
    Txn* t = th->async;
    th->async = nullptr;
    Node* n = t->target;
    Txn* next = nullptr;
    if (!n->asyncQueue.empty()) {
        next = n->asyncQueue.front();
        n->asyncQueue.pop_front();
    } else {
        n->asyncBusy = false;
    }
    finishTxn(t);
    freeTxn(t);
    return next;
}

void Driver::onOnewayDone(Thread* th) {
    if (th->async == nullptr) return protocolError(th->conn, "one-way done without a one-way call");
    if (Txn* next = endOneway(th)) {
        const iovec iov = {next->frame.data(), next->frame.size()};
        // The thread may have taken a direct call since it reported the one-way call done.
        if (!th->looper || claimLooper(th)) {
            deliverToThread(th, next, &iov, 1);
            dropFrame(next);
        } else {
            deliverToProcess(th->proc, next, &iov, 1);
        }
        return;
    }
    becomeIdle(th);
}

void Driver::onDeadBinderDone(Thread* th, const HandleCookie& hc) {
    for (auto it = th->deathsInHand.begin(); it != th->deathsInHand.end(); ++it) {
        if (it->first->handle == hc.handle && it->second == hc.cookie) {
            Ref* r = it->first;
            th->deathsInHand.erase(it);
            r->deathsInFlight--;
            maybeFreeRef(r);
            break;
        }
    }
    becomeIdle(th);
}

void Driver::queueDeath(Ref* r, uint64_t cookie) {
    Process* p = r->proc;
    if (p->isServiceManager || p->dead) return;
    r->deathsInFlight++;
    Work w{Work::kDeath, nullptr, r, cookie};
    if (Thread* l = claimIdle(p)) {
        maybeSpawn(p, l);
        deliverWork(l, w);
        return;
    }
    p->todo.push_back(w);
}

void Driver::finishTxn(Txn* t) {
    if (t->finished) return;
    t->finished = true;
    Node* n = t->target;
    if (Process* owner = n->owner) {
        if (owner->pending > 0) owner->pending--;
        owner->incomingBytes -= t->bytes;
        if (t->oneway) owner->onewayBytes -= t->bytes;
    }
    n->pins--;
    maybeReleaseNode(n);
}

void Driver::failTxn(Txn* t) {
    finishTxn(t);
    t->to = nullptr;
    if (t->oneway || t->from == nullptr) {
        freeTxn(t);
        return;
    }
    t->failed = true;
    popFailed(t->from);
}

void Driver::popFailed(Thread* th) {
    while (th->stack != nullptr && th->stack->from == th && th->stack->failed) {
        Txn* t = th->stack;
        th->stack = t->fromParent;
        freeTxn(t);
        sendReply(th, kDeadObject, nullptr, 0, nullptr, 0, 0);
    }
}

Txn* Driver::allocTxn() {
    Txn* t = mFreeTxns;
    if (t != nullptr) {
        mFreeTxns = t->nextFree;
    } else {
        mTxnStore.push_back(std::make_unique<Txn>());
        t = mTxnStore.back().get();
    }
    *t = Txn();
    return t;
}

void Driver::dropFrame(Txn* t) {
    std::vector<uint8_t>().swap(t->frame);
}

void Driver::freeTxn(Txn* t) {
    dropFrame(t);
    t->fds.reset();
    t->serverEnd.reset();
    t->clientEnd.reset();
    t->nextFree = mFreeTxns;
    mFreeTxns = t;
}

// ---------------------------------------------------------------------------------
// Objects

const char* Driver::checkTranslatable(Process* from, Process* to, const uint8_t* data, size_t dataSize,
                                      const uint8_t* offsets, size_t count, size_t fds, bool acceptFds) {
    (void)dataSize;
    const size_t fdObjects = countFds(data, offsets, count);
    if (fdObjects > 0 && !acceptFds) return "the receiver does not accept file descriptors";
    if (fdObjects > kMaxFdsPerTransaction) return "too many file descriptors";
    if (fdObjects != fds) return "file descriptors do not match the parcel's objects";
    if (count > 0 && to->liveRefs + count > kMaxHandlesPerProcess) return "receiver's handle table is full";
    for (size_t i = 0; i < count; ++i) {
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + loadOffset(offsets, i));
        if (isBinderType(obj.type)) {
            if (obj.binder == 0) {
                if (obj.cookie != 0) return "binder object without a pointer";
                continue;
            }
            auto it = from->nodes.find(obj.binder);
            if (it != from->nodes.end() && it->second->cookie != obj.cookie)
                return "binder pointer registered with another cookie";
        } else if (isHandleType(obj.type)) {
            if (obj.handle != 0 && lookupRef(from, obj.handle) == nullptr) return "unknown handle in parcel";
        }
    }
    return nullptr;
}

uint32_t Driver::translate(Process* from, Process* to, uint8_t* data, const uint8_t* offsets, size_t count) {
    uint32_t token = 0;
    std::vector<Node*>* pinned = nullptr;
    auto pin = [&](Node* n) {
        if (token == 0) {
            token = mNextToken++;
            if (token == 0) token = mNextToken++;
            pinned = &to->pinnedBuffers[token];
        }
        pinned->push_back(n);
        n->pins++;
    };
    uint32_t fdIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* at = data + loadOffset(offsets, i);
        flat_binder_object obj = loadStruct<flat_binder_object>(at);
        if (obj.type == android::BINDER_TYPE_FD) {
            // The receiver installs the descriptors in this order.
            obj.handle = fdIndex++;
            obj.cookie = 0;
        } else if (isBinderType(obj.type)) {
            if (obj.binder == 0) continue;
            Node* n = nodeFor(from, obj.binder, obj.cookie);
            n->ownerCount++;
            if (to == from) {
                pin(n);
                continue;
            }
            Ref* r = refFor(to, n);
            r->count++;
            obj.type = obj.type == android::BINDER_TYPE_BINDER ? android::BINDER_TYPE_HANDLE
                                                               : android::BINDER_TYPE_WEAK_HANDLE;
            obj.binder = 0;
            obj.handle = r->handle;
            obj.cookie = 0;
        } else if (isHandleType(obj.type)) {
            if (obj.handle == 0) continue;
            Node* n = lookupRef(from, obj.handle)->node;
            if (n->owner == to) {
                obj.type = obj.type == android::BINDER_TYPE_HANDLE ? android::BINDER_TYPE_BINDER
                                                                   : android::BINDER_TYPE_WEAK_BINDER;
                obj.binder = n->ptr;
                obj.cookie = n->cookie;
                pin(n);
            } else {
                Ref* r = refFor(to, n);
                r->count++;
                obj.binder = 0;
                obj.handle = r->handle;
                obj.cookie = 0;
            }
        }
        memcpy(at, &obj, sizeof obj);
    }
    return token;
}

void Driver::absorbObjects(Process* from, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                           size_t count) {
    (void)dataSize;
    // The sender holds each local object it sent until we give the count back.
    for (size_t i = 0; i < count; ++i) {
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + loadOffset(offsets, i));
        if (!isBinderType(obj.type) || obj.binder == 0) continue;
        auto it = from->nodes.find(obj.binder);
        if (it != from->nodes.end() && it->second->cookie != obj.cookie) continue;
        Node* n = nodeFor(from, obj.binder, obj.cookie);
        n->ownerCount++;
        maybeReleaseNode(n);
    }
}

Node* Driver::nodeFor(Process* owner, uint64_t ptr, uint64_t cookie) {
    auto it = owner->nodes.find(ptr);
    if (it != owner->nodes.end()) return it->second;
    auto node = std::make_unique<Node>();
    node->serial = mNextNodeSerial++;
    node->owner = owner;
    node->ptr = ptr;
    node->cookie = cookie;
    Node* n = node.get();
    mAllNodes.emplace(n, std::move(node));
    owner->nodes.emplace(ptr, n);
    return n;
}

Ref* Driver::refFor(Process* p, Node* n) {
    auto it = p->refsByNode.find(n);
    if (it != p->refsByNode.end()) return it->second;
    Ref* r = new Ref();
    r->proc = p;
    r->node = n;
    uint32_t h;
    if (!p->freeHandles.empty()) {
        h = p->freeHandles.top();
        p->freeHandles.pop();
    } else {
        h = uint32_t(p->handles.size());
        p->handles.push_back(nullptr);
    }
    r->handle = h;
    p->handles[h] = r;
    p->refsByNode.emplace(n, r);
    p->liveRefs++;
    r->nodeIndex = n->refs.size();
    n->refs.push_back(r);
    return r;
}

Ref* Driver::lookupRef(Process* p, uint32_t handle) {
    if (handle == 0 || handle >= p->handles.size()) return nullptr;
    Ref* r = p->handles[handle];
    return r != nullptr && r->count > 0 ? r : nullptr;
}

void Driver::maybeFreeRef(Ref* r) {
    if (r->count > 0 || r->deathsInFlight > 0) return;
    Process* p = r->proc;
    p->handles[r->handle] = nullptr;
    p->freeHandles.push(r->handle);
    p->refsByNode.erase(r->node);
    p->liveRefs--;
    Node* n = r->node;
    unlinkRef(r);
    delete r;
    maybeReleaseNode(n);
}

void Driver::unlinkRef(Ref* r) {
    std::vector<Ref*>& refs = r->node->refs;
    Ref* last = refs.back();
    refs[r->nodeIndex] = last;
    last->nodeIndex = r->nodeIndex;
    refs.pop_back();
}

void Driver::maybeReleaseNode(Node* n) {
    if (n == mServiceManagerNode || !n->refs.empty() || n->pins > 0) return;
    if (n->owner != nullptr) {
        n->owner->nodes.erase(n->ptr);
        if (n->ownerCount > 0) sendNotice(n->owner, NodeRelease{n->ptr, n->cookie, n->ownerCount, 0});
    }
    mAllNodes.erase(n);
}

void Driver::unpinBuffer(Process* p, uint32_t token) {
    auto it = p->pinnedBuffers.find(token);
    if (it == p->pinnedBuffers.end()) return;
    std::vector<Node*> nodes = std::move(it->second);
    p->pinnedBuffers.erase(it);
    for (Node* n : nodes) {
        n->pins--;
        maybeReleaseNode(n);
    }
}

// ---------------------------------------------------------------------------------
// Processes

Process* Driver::newProcess(pid_t pid) {
    auto p = std::make_unique<Process>();
    p->id = mNextProcessId++;
    p->pid = pid;
    p->handles.resize(1, nullptr);
    Process* raw = p.get();
    mProcesses.emplace(raw->id, std::move(p));
    return raw;
}

void Driver::unwindThread(Thread* th) {
    Txn* t = th->stack;
    th->stack = nullptr;
    while (t != nullptr) {
        if (t->to == th) {
            Txn* next = t->toParent;
            t->toParent = nullptr;
            failTxn(t);
            t = next;
        } else if (t->from == th) {
            Txn* next = t->fromParent;
            t->from = nullptr;
            t->fromParent = nullptr;
            if (t->failed) freeTxn(t);
            t = next;
        } else {
            break;
        }
    }
}

void Driver::removeThread(Thread* th) {
    Process* p = th->proc;
    takeIdle(th);
    unwindThread(th);
    if (th->async != nullptr) {
        if (Txn* next = endOneway(th)) {
            // The node's next one-way call goes to another thread of the process.
            const iovec iov = {next->frame.data(), next->frame.size()};
            deliverToProcess(p, next, &iov, 1);
        }
    }
    auto deaths = std::move(th->deathsInHand);
    for (auto& d : deaths) {
        d.first->deathsInFlight--;
        queueDeath(d.first, d.second);
    }
    if (th->spawned && p->started > 0) p->started--;
    th->conn->thread = nullptr;
    for (auto it = p->threads.begin(); it != p->threads.end(); ++it) {
        if (it->get() == th) {
            p->threads.erase(it);
            break;
        }
    }
}

void Driver::killProcess(Process* p) {
    if (p->dead) return;
    p->dead = true;
    for (auto& th : p->threads) {
        takeIdle(th.get());
        unwindThread(th.get());
        if (th->async != nullptr) {
            finishTxn(th->async);
            freeTxn(th->async);
            th->async = nullptr;
        }
        th->deathsInHand.clear();
    }
    std::deque<Work> todo = std::move(p->todo);
    for (Work& w : todo)
        if (w.kind == Work::kTransaction) failTxn(w.txn);
    std::vector<Node*> nodes;
    for (auto& entry : p->nodes) nodes.push_back(entry.second);
    p->nodes.clear();
    for (Node* n : nodes) {
        n->owner = nullptr;
        std::deque<Txn*> queue = std::move(n->asyncQueue);
        n->asyncBusy = false;
        for (Txn* t : queue) {
            finishTxn(t);
            freeTxn(t);
        }
        for (Ref* r : n->refs) {
            std::vector<uint64_t> cookies = std::move(r->deathCookies);
            for (uint64_t cookie : cookies) queueDeath(r, cookie);
        }
    }
    for (auto& entry : p->pinnedBuffers)
        for (Node* n : entry.second) n->pins--;
    p->pinnedBuffers.clear();
    for (Node* n : nodes) {
        n->pins++;  // kept while its service entries go
        dropServicesOf(n);
        n->pins--;
        maybeReleaseNode(n);
    }
    std::vector<Ref*> refs = std::move(p->handles);
    p->handles.clear();
    p->freeHandles = {};
    p->refsByNode.clear();
    p->liveRefs = 0;
    for (Ref* r : refs) {
        if (r == nullptr) continue;
        Node* n = r->node;
        unlinkRef(r);
        delete r;
        maybeReleaseNode(n);
    }
}

// ---------------------------------------------------------------------------------
// Service manager

void Driver::serviceManagerCall(Thread* th, const TransactionRequest& tr, DecodedFrame& f) {
    Process* s = th->proc;
    const bool oneway = (tr.flags & TF_ONE_WAY) != 0;
    const char* bad = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    const char* why =
        bad != nullptr ? bad
                       : checkTranslatable(s, mServiceManager, f.data, f.dataSize, f.offsets, f.objectCount,
                                           th->conn->frameFds.size(), false);
    if (why != nullptr) {
        logOnce(th->conn, "pid %d: service manager call refused: %s", int(s->pid), why);
        if (bad == nullptr) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
        if (oneway)
            sendComplete(th, kFailedTransaction);
        else
            sendReply(th, kFailedTransaction, nullptr, 0, nullptr, 0, 0);
        return;
    }
    uint8_t* data = const_cast<uint8_t*>(f.data);
    translate(s, mServiceManager, data, f.offsets, f.objectCount);
    std::vector<uint8_t>& reply = mScratch;
    reply.clear();
    bool replyHasObject = false;
    const int32_t status = mNames.handle(th->conn->frameUid, tr.code, data, f.dataSize, f.offsets, f.objectCount,
                                         &reply, &replyHasObject);
    // The request's buffer is done with: its handles go back.
    for (size_t i = 0; i < f.objectCount; ++i) {
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + loadOffset(f.offsets, i));
        if (!isHandleType(obj.type) || obj.handle == 0) continue;
        if (Ref* r = lookupRef(mServiceManager, obj.handle)) {
            r->count--;
            maybeFreeRef(r);
        }
    }
    if (oneway) return sendComplete(th, 0);
    if (status != 0) return sendReply(th, status, nullptr, 0, nullptr, 0, 0);
    const uint64_t offset0 = 0;
    const uint8_t* offsets = reinterpret_cast<const uint8_t*>(&offset0);
    const size_t count = replyHasObject ? 1 : 0;
    const uint32_t token = translate(mServiceManager, s, reply.data(), offsets, count);
    sendReply(th, 0, reply.data(), reply.size(), offsets, count, token);
}

// The service manager's objects here are its references.

ServiceManager::Object Driver::objectFor(uint32_t handle) {
    Ref* r = lookupRef(mServiceManager, handle);
    return r != nullptr && r->node->owner != nullptr ? ServiceManager::Object(r) : 0;  // 0 when already dead
}

uint32_t Driver::handleOf(ServiceManager::Object object) { return reinterpret_cast<Ref*>(object)->handle; }

void Driver::hold(ServiceManager::Object object) { reinterpret_cast<Ref*>(object)->count++; }

void Driver::release(ServiceManager::Object object) {
    Ref* r = reinterpret_cast<Ref*>(object);
    r->count--;
    maybeFreeRef(r);
}

bool Driver::extraCode(uint32_t code, uid_t callerUid, std::vector<uint8_t>* reply, int32_t* status) {
    if (code != kProcessStatusTransaction) return false;
    *status = 0;
    if (privileged(callerUid))
        writeProcessStatus(reply);
    else
        *status = kPermissionDenied;
    return true;
}

void Driver::dropServicesOf(Node* n) {
    auto it = mServiceManager->refsByNode.find(n);
    if (it != mServiceManager->refsByNode.end()) mNames.drop(ServiceManager::Object(it->second));
}

}  // namespace binderd
