// binderd's event loop and its connections: accepting, reading with the writers'
// credentials, writing without blocking, the hello, and frames handed to their handlers.
// The other concerns of the Driver class are in files of their own: Transactions.cpp,
// Objects.cpp, Processes.cpp, Direct.cpp (the direct path) and Inspect.cpp (the process
// status).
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

// The daemon's read buffer, and the first size of a connection's own buffer for a frame
// that did not arrive whole, which grows as the frame's bytes arrive.
constexpr size_t kReadBufferBytes = 64 * 1024;
constexpr size_t kInitialInput = 16 * 1024;
// Queued frames smaller than this share a chunk of the output queue.
constexpr size_t kOutputChunkBytes = 64 * 1024;


// One sendmsg of `iov`, with `fds` as SCM_RIGHTS when there are any.
ssize_t sendWithFds(int fd, const iovec* iov, int count, const FdSet& fds) {
    // Holds kMaxFdsPerTransaction descriptors, so a larger set must not be passed in;
    // checkTranslatable keeps parcels to that limit. The alignment is what the cmsghdr access
    // below needs.
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxFdsPerTransaction * sizeof(int))];
    msghdr msg{};
    msg.msg_iov = const_cast<iovec*>(iov);
    msg.msg_iovlen = size_t(count);
    if (!fds.empty()) {
        msg.msg_control = control;
        // CMSG_SPACE includes the padding after the descriptors, while cmsg_len below must count
        // the header and the descriptors without it.
        msg.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
        cmsghdr* cm = CMSG_FIRSTHDR(&msg);
        cm->cmsg_level = SOL_SOCKET;
        cm->cmsg_type = SCM_RIGHTS;
        cm->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        memcpy(CMSG_DATA(cm), fds.data(), fds.size() * sizeof(int));
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal that
    // would by default end the daemon. MSG_DONTWAIT keeps one slow reader from stalling the loop
    // for the others.
    return sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

// The service manager is a process record for the daemon itself, without a connection, so that
// translate can treat it like a peer. Its node is not entered in the owner's node map and
// maybeReleaseNode never frees it.
Driver::Driver(uid_t ownUid, pid_t ownPid) : mOwnUid(ownUid), mReadBuffer(kReadBufferBytes) {
    mServiceManager = newProcess(ownPid);
    mServiceManager->isServiceManager = true;
    auto node = std::make_unique<Node>();
    node->owner = mServiceManager;
    mServiceManagerNode = node.get();
    // std::move is just a cast, so node.get() still yields the pointer in whichever order the
    // arguments are evaluated.
    mAllNodes.emplace(node.get(), std::move(node));
}

// Refs come from a bare new in refFor and belong to the handle tables, so they need an explicit
// delete, unlike the nodes, transactions and processes that unique_ptr containers own.
Driver::~Driver() {
    for (auto& entry : mConns) close(entry.second->fd);
    for (auto& entry : mProcesses)
        for (Ref* r : entry.second->handles) delete r;
    if (mEpoll >= 0) close(mEpoll);
}

// ---------------------------------------------------------------------------------
// Event loop and connections

int Driver::run(int listenFd, int stopFd) {
    // Returns 0 once stopFd becomes readable, and 1 when epoll itself fails.
    mEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (mEpoll < 0) {
        fprintf(stderr, "binderd: epoll_create1: %s\n", strerror(errno));
        return 1;
    }
    mListenFd = listenFd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The event's pointer tells the sources apart: null is the listening socket, the address of
    // stopMarker is stopFd, and anything else is a connection.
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
            // A frame handled earlier in this batch may have closed this connection. Its Conn
            // stays allocated until reapClosed, so the flag can still be read here.
            if (c->closing) continue;
            if (events[i].events & EPOLLIN) onReadable(c);
            if (!c->closing && (events[i].events & EPOLLOUT)) onWritable(c);
            // While EPOLLIN is set there may be unread bytes, so the hangup is left to onReadable,
            // which closes at the end of the stream. Epoll is level-triggered here and reports the
            // condition again if it remains.
            if (!c->closing && (events[i].events & (EPOLLHUP | EPOLLERR)) && !(events[i].events & EPOLLIN))
                closeLater(c);
        }
        // The timers run before the reaping, so a connection they close goes in this same turn and
        // not after the next wait, which may have no time limit.
        onTimers();
        // Frees Conns that events[] may point to, so it must stay after the loop over the batch.
        reapClosed();
        fflush(stderr);
    }
}

// Gives the time to the first hello deadline or the end of an accept pause, whichever is sooner.
// Each deadline is the current time plus the same timeout, so the queue is in time order and its
// front is the earliest. An overdue time gives 0, and -1 waits without limit.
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
        // The connection may have closed and its descriptor number gone to a newer one; the serial
        // tells the two apart.
        if (it == mConns.end() || it->second->serial != d.serial) continue;
        Conn* c = it->second.get();
        // An entry stays in the queue after the hello has arrived, so the state decides whether
        // the deadline still matters.
        if (c->state == Conn::State::kAwaitHello && !c->closing)
            protocolError(c, "no hello in time");
    }
    if (mAcceptPausedUntil != 0 && mAcceptPausedUntil <= now) {
        mAcceptPausedUntil = 0;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr;
        // Connections that came in during the pause are still in the backlog, so the socket is
        // reported readable on the next wait.
        epoll_ctl(mEpoll, EPOLL_CTL_ADD, mListenFd, &ev);
    }
}

// Out of descriptors (or memory), the listening socket stays readable: accepting stops
// for a moment instead of failing in a loop, and the trouble is logged once per interval.
void Driver::pauseAccepting(int error) {
    // From here errno may change, which is why the accept error came in as an argument.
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
            // After EINTR too: the socket stays readable, so the next wait brings the loop back
            // here.
            return;
        }
        // The ids the peer had when it connected. SO_PASSCRED below makes the kernel attach the
        // sender's ids to later reads as well, which receive uses for the uid of each frame.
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
        // Queued before conn is moved away below, because the entry needs its serial.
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
        if (c->mixedCredentials) return protocolError(c, "a frame written with different credentials");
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
// bytes. One read never joins bytes sent with different credentials; a read that adds
// to a frame begun with other credentials marks it, since a frame has one sender (a
// process that handed its connection to another would otherwise have its call finished,
// and made, by that one). The library attaches its current euid to every write; the
// kernel refuses ids a process does not have.
ssize_t Driver::receive(Conn* c, void* buf, size_t len) {
    FdSet fds;
    ucred cred;
    const ssize_t n = receiveWithRights(c->fd, buf, len, MSG_DONTWAIT, &fds, &cred);
    if (n <= 0) return n;
    c->inTotal += uint64_t(n);
    c->fdsIn.arrived(c->inTotal, std::move(fds));
    const pid_t pid = cred.pid != 0 ? cred.pid : c->pid;
    const uid_t uid = cred.pid != 0 ? cred.uid : c->uid;
    if (c->inLen > 0 && (pid != c->framePid || uid != c->frameUid)) c->mixedCredentials = true;
    c->framePid = pid;
    c->frameUid = uid;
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
            // The count falls by whole chunks, so the bytes already sent of the front chunk still
            // weigh against the output limit until the chunk is finished.
            c->outHeld -= chunk.bytes.size();
            c->outOff = 0;
            c->out.pop_front();
        }
    }
    updateInterest(c);
}

void Driver::updateInterest(Conn* c) {
    // EPOLLOUT is asked for just while output is queued. A socket with room counts as writable, so
    // leaving it on would wake the loop without end.
    const bool want = !c->out.empty();
    if (want == c->wantWrite) return;
    c->wantWrite = want;
    epoll_event ev{};
    ev.events = EPOLLIN | (want ? EPOLLOUT : 0u);
    ev.data.ptr = c;
    epoll_ctl(mEpoll, EPOLL_CTL_MOD, c->fd, &ev);
}

// Writes at once when nothing is queued and queues what the socket did not take; while older
// output waits, new frames go behind it, so the order holds. True means sent or queued, not
// received. The descriptors in fdsIn are taken over in either case, so the caller must not count
// on them after a failure.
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
        // Descriptors travel with the first byte, so once part of the frame has gone the queued
        // rest must not carry them a second time.
        if (sent > 0) fds.reset();
        if (sent == total) return true;
    }
    const size_t rest = total - sent;
    // A peer that stops reading is closed instead of letting its queue grow without bound.
    if (c->outHeld + rest > kMaxQueuedOutputBytes) {
        logOnce(c, "pid %d does not read its connection; closing it", int(c->pid));
        closeLater(c);
        return false;
    }
    // A chunk's descriptors go out with its first byte. So a frame that carries some starts a new
    // chunk, and nothing is added behind it in that chunk.
    if (c->out.empty() || !fds.empty() || !c->out.back().fds.empty() ||
        c->out.back().bytes.size() + rest > kOutputChunkBytes)
        c->out.emplace_back();
    c->out.back().fds = std::move(fds);
    std::vector<uint8_t>& chunk = c->out.back().bytes;
    // Drops the bytes already sent from the front of the vector. With parts of 48, 100 and 4 bytes
    // and 60 sent, the first is skipped whole, the second is copied from its byte 12 and the third
    // in full.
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
    // The length in a frame header counts the header too. With size 0 the header goes alone, and
    // payload may be null.
    FrameHeader h{uint32_t(sizeof(FrameHeader) + size), command};
    iovec iov[2] = {{&h, sizeof h}, {const_cast<void*>(payload), size}};
    return send(c, iov, size ? 2 : 1);
}

// One line per connection, so a misbehaving peer cannot flood the log; later messages about the
// same connection are dropped. With a null connection there is no such limit.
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

// Marks and queues, nothing more, because callers up the stack and later events of the batch may
// still hold c. The flag also keeps it from being queued twice, and send refuses the connection
// from here on.
void Driver::closeLater(Conn* c) {
    if (c->closing) return;
    c->closing = true;
    mClosing.push_back(c);
}

// Connections are taken from the back one at a time because teardown adds new ones: a dead process
// queues the connections of its threads, and a send that fails on the way queues its own.
void Driver::reapClosed() {
    if (mClosing.empty()) return;
    while (!mClosing.empty()) {
        Conn* c = mClosing.back();
        mClosing.pop_back();
        if (c->state == Conn::State::kProcess && c->proc != nullptr) {
            Process* p = c->proc;
            killProcess(p);
            // The threads are destroyed with the process at the erase below. Their connections are
            // cut loose first, so that their own turn in this loop finds no thread and skips
            // removeThread.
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
        // The peak starts over from here: with 1000 connections at the peak and none added, memory
        // is trimmed once 500 are left and again at 250.
        mConnsPeak = mConns.size();
    }
}

void Driver::destroyConn(Conn* c) {
    // Leaves epoll while the descriptor is still open, then closes it. The erase comes last, as it
    // frees c.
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
        case CMD_DIRECT_AWAIT:
            return onDirectAwait(th, loadStruct<DirectAwait>(f.fixed));
        default:
            return protocolError(c, "unexpected command");
    }
}

void Driver::handleHello(Conn* c, const DecodedFrame& f) {
    const HelloRequest hello = loadStruct<HelloRequest>(f.fixed);
    HelloReply reply{kMagic, kProtocolVersion, 0, 0};
    // The status is sent before closeLater, since send refuses a connection that is already
    // marked.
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
        // The status page's descriptor travels with the hello reply. If the page could not be
        // made, the set is empty, the process gets a plain reply, and direct calls are not set up
        // for it.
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
        // With slots 0, 1 and 3 taken, the new thread gets 2. The limit checked above leaves at
        // least one slot free, so the search below ends inside the vector.
        for (const auto& other : p->threads) used[other->slot] = true;
        while (used[th->slot]) th->slot++;
        c->thread = th.get();
        c->proc = p;
        c->state = Conn::State::kThread;
        // For a thread this field carries its slot, not the id of a process.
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
            // A handle the process does not hold is ignored, not treated as a protocol error; the
            // same goes for the two death commands below.
            if (r == nullptr) return;
            // Capped at what the process holds: releasing 5 of 3 leaves 0 and does not wrap.
            r->count -= std::min(r->count, hc.count);
            return maybeFreeRef(r);
        }
        case CMD_REQUEST_DEATH: {
            const HandleCookie hc = loadStruct<HandleCookie>(f.fixed);
            Ref* r = lookupRef(p, hc.handle);
            if (r == nullptr) return;
            // The object has already died and its cookies have been handled, so this request is
            // answered at once instead of waiting for a death that will not come.
            if (r->node->owner == nullptr) return queueDeath(r, hc.cookie);
            r->deathCookies.push_back(hc.cookie);
            return;
        }
        case CMD_CLEAR_DEATH: {
            const HandleCookie hc = loadStruct<HandleCookie>(f.fixed);
            Ref* r = lookupRef(p, hc.handle);
            if (r == nullptr) return;
            auto it = std::find(r->deathCookies.begin(), r->deathCookies.end(), hc.cookie);
            // Takes out one entry, so a cookie requested twice needs two clears. A notice already
            // queued or sent is not called back.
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

}  // namespace binderd
