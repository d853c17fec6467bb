#include <binder/IPCThreadState.h>

#include <binder/Binder.h>
#include <binder/BpBinder.h>

#include <FlatBinderObject.h>
#include <android/log.h>

#include "Direct.h"
#include "Transport.h"

#include <FdPassing.h>

#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace android {

using namespace binderwire;

namespace {

const char* const kTag = "IPCThreadState";

pthread_key_t gTLS;
pthread_once_t gTLSOnce = PTHREAD_ONCE_INIT;

constexpr size_t kInitialInput = 4096;
// waitDirect(): the socket carried something other than a reply.
constexpr status_t kDirectBroken = status_t(0x80000200);
// waitDirect(): the other end closed the link. The owner closes a link from a live caller
// only before any call of it has run (it refused the link), so the call is then made
// through the daemon, which knows whether the owner is alive.
constexpr status_t kDirectClosed = status_t(0x80000201);

// A looper holds an endpoint for itself once its caller's calls have each come within
// the looper's wait this many times in a row.
constexpr uint32_t kHoldAfterCalls = 8;

// A direct call whose bytes came from two writers is logged once per process.
std::atomic<bool> gForgedLogged{false};

// A received parcel's storage: this header, the data, then the offsets (aligned).
struct ReceivedBuffer {
    ProcessState* process;
    uint32_t token;
    uint32_t objectCount;
    size_t dataSize;
    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
    size_t* objects() { return reinterpret_cast<size_t*>(data() + align8(dataSize)); }
};

// A parcel's offsets as the wire carries them (64 bits each), borrowed where size_t
// already is that wide.
class WireOffsets {
public:
    WireOffsets(const size_t* offsets, size_t count) {
        if (sizeof(size_t) == sizeof(uint64_t)) {
            mOffsets = reinterpret_cast<const uint64_t*>(offsets);
        } else {
            mCopy.assign(offsets, offsets + count);
            mOffsets = mCopy.data();
        }
    }
    void* data() const { return const_cast<uint64_t*>(mOffsets); }

private:
    const uint64_t* mOffsets;
    std::vector<uint64_t> mCopy;
};

// A status-page slot is written by its own thread only; the daemon reads it between two
// equal, even values of `seq`.
template <class Write>
void writeSlot(StatusSlot* slot, Write write) {
    if (slot == nullptr) return;
    const uint32_t seq = __atomic_load_n(&slot->seq, __ATOMIC_RELAXED);
    __atomic_store_n(&slot->seq, seq + 1, __ATOMIC_SEQ_CST);
    write(slot);
    __atomic_store_n(&slot->seq, seq + 2, __ATOMIC_SEQ_CST);
}

// Sequentially consistent, so that no field write moves outside the odd sequence value.
template <class T>
void storeShared(T* field, T value) {
    __atomic_store_n(field, value, __ATOMIC_SEQ_CST);
}

void closeAll(std::vector<int>* fds) {
    for (int fd : *fds) close(fd);
    fds->clear();
}

// The descriptors a parcel carries, in the order of its objects table; false when
// there are more than one frame may carry.
bool parcelFds(const Parcel& p, std::vector<int>* out) {
    const uint8_t* data = p.ipcData();
    const size_t* objects = p.ipcObjects();
    for (size_t i = 0; i < p.ipcObjectsCount(); ++i) {
        if (objects[i] > p.ipcDataSize() || p.ipcDataSize() - objects[i] < sizeof(flat_binder_object)) continue;
        flat_binder_object obj;
        memcpy(&obj, data + objects[i], sizeof obj);
        if (obj.type != BINDER_TYPE_FD) continue;
        if (out->size() == kMaxFdsPerTransaction) return false;
        out->push_back(int(obj.handle));
    }
    return true;
}

}  // namespace

void IPCThreadState::threadDestructor(void* st) {
    delete static_cast<IPCThreadState*>(st);
}

IPCThreadState* IPCThreadState::self() {
    pthread_once(&gTLSOnce, [] { pthread_key_create(&gTLS, &IPCThreadState::threadDestructor); });
    IPCThreadState* st = static_cast<IPCThreadState*>(pthread_getspecific(gTLS));
    if (st == nullptr) {
        st = new IPCThreadState;
        pthread_setspecific(gTLS, st);
    }
    return st;
}

IPCThreadState* IPCThreadState::selfOrNull() {
    pthread_once(&gTLSOnce, [] { pthread_key_create(&gTLS, &IPCThreadState::threadDestructor); });
    return static_cast<IPCThreadState*>(pthread_getspecific(gTLS));
}

void IPCThreadState::shutdown() {
    IPCThreadState* st = selfOrNull();
    if (st != nullptr) {
        pthread_setspecific(gTLS, nullptr);
        delete st;
    }
}

IPCThreadState::IPCThreadState()
    : mProcess(ProcessState::self()),
      mIn(kInitialInput),
      mFdInbox(new binderwire::FdInbox),
      mCallingPid(getpid()),
      mCallingUid(getuid()) {}

IPCThreadState::~IPCThreadState() {
    if (mProcess->usesKernel()) kernelThreadExit();
    if (mSocket >= 0) close(mSocket);
    if (mRouteFd >= 0) close(mRouteFd);
    if (mRouteReplyFd >= 0) close(mRouteReplyFd);
}

sp<ProcessState> IPCThreadState::process() {
    return mProcess;
}

status_t IPCThreadState::clearLastError() {
    return NO_ERROR;
}

pid_t IPCThreadState::getCallingPid() const {
    return mCallingPid;
}

int IPCThreadState::getCallingUid() const {
    return mCallingUid;
}

void IPCThreadState::setStrictModePolicy(int32_t policy) {
    mStrictModePolicy = policy;
}

int32_t IPCThreadState::getStrictModePolicy() const {
    return mStrictModePolicy;
}

void IPCThreadState::setLastTransactionBinderFlags(int32_t flags) {
    mLastTransactionBinderFlags = flags;
}

int32_t IPCThreadState::getLastTransactionBinderFlags() const {
    return mLastTransactionBinderFlags;
}

int64_t IPCThreadState::clearCallingIdentity() {
    const int64_t token = (int64_t(mCallingUid) << 32) | uint32_t(mCallingPid);
    mCallingPid = getpid();
    mCallingUid = getuid();
    return token;
}

void IPCThreadState::restoreCallingIdentity(int64_t token) {
    mCallingUid = uid_t(uint64_t(token) >> 32);
    mCallingPid = pid_t(uint32_t(token));
}

void IPCThreadState::flushCommands() {
    if (mProcess->usesKernel()) kernelTalk(false);
}

void IPCThreadState::stopProcess(bool /*immediate*/) {
    mStop = true;
}

bool IPCThreadState::ensureConnected() {
    if (mSocket >= 0) return !mBroken;
    if (!mProcess->isConnected()) return false;
    std::string error;
    mSocket = transport::connectDaemon(mProcess->mSocketPath.c_str(), ROLE_THREAD, mProcess->mProcessId,
                                       &mSlot, &error);
    if (mSocket < 0) {
        // Refused (the process has as many thread connections as the daemon allows) or
        // unreachable: this call fails and the thread's next call tries again.
        if (!mConnectLogged)
            __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot connect this thread to binderd: %s",
                                error.c_str());
        mConnectLogged = true;
        return false;
    }
    // The slot may have been a gone thread's: it starts clean (the daemon reads a looper's
    // state only once it has joined the pool).
    writeSlot(statusSlot(), [](StatusSlot* w) {
        storeShared(&w->callProcess, 0u);
        storeShared(&w->serveProcess, 0u);
        __atomic_store_n(&w->state, uint32_t(LOOPER_FREE), __ATOMIC_SEQ_CST);
    });
    return true;
}

status_t IPCThreadState::sendSimple(uint32_t command, const void* payload, size_t size) {
    if (mSocket < 0 || mBroken) return FAILED_TRANSACTION;
    if (!transport::writeSimple(mSocket, command, payload, size)) {
        mBroken = true;
        return FAILED_TRANSACTION;
    }
    return NO_ERROR;
}

status_t IPCThreadState::transact(int32_t handle, uint32_t code, const Parcel& data, Parcel* reply,
                                  uint32_t flags) {
    status_t err = data.errorCheck();
    if (err != NO_ERROR) return err;
    if (mProcess->usesKernel()) return kernelTransact(handle, code, data, reply, flags);
    // A failure of this thread's own link is FAILED_TRANSACTION: only the daemon reports
    // the death of the remote object (DEAD_OBJECT), which the proxy then remembers.
    if (!ensureConnected()) return mProcess->isConnected() ? FAILED_TRANSACTION : NO_INIT;
    if (mServingDirect != nullptr && mServing == mDirectDepth) beforeDaemonCall(flags);
    flags |= TF_ACCEPT_FDS;
    err = sendTransaction(handle, code, data, flags);
    if (err != NO_ERROR) return err;
    if (flags & TF_ONE_WAY) return waitForResponse(nullptr, true);
    if (reply != nullptr) return waitForResponse(reply, false);
    Parcel fakeReply;
    return waitForResponse(&fakeReply, false);
}

status_t IPCThreadState::sendTransaction(int32_t handle, uint32_t code, const Parcel& data, uint32_t flags) {
    const size_t dataSize = data.ipcDataSize();
    const size_t count = data.ipcObjectsCount();
    // The daemon ends a connection that sends more than the receiver's area holds.
    if (!parcelFits(dataSize, count)) return FAILED_TRANSACTION;
    std::vector<int> fds;
    if (!parcelFds(data, &fds)) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "transaction carries more than %zu file descriptors",
                            kMaxFdsPerTransaction);
        return FAILED_TRANSACTION;
    }
    const size_t length = parcelFrameLength(sizeof(TransactionRequest), dataSize, count);
    mProcess->acquireLocalObjects(data.ipcData(), dataSize, data.ipcObjects(), count);
    const WireOffsets wire(data.ipcObjects(), count);
    struct {
        FrameHeader h;
        TransactionRequest tr;
    } head = {{uint32_t(length), CMD_TRANSACTION},
              {uint32_t(handle), code, flags, uint32_t(dataSize), uint32_t(count), 0}};
    static const uint8_t zeros[8] = {};
    iovec iov[4] = {{&head, sizeof head},
                    {const_cast<uint8_t*>(data.ipcData()), dataSize},
                    {const_cast<uint8_t*>(zeros), align8(dataSize) - dataSize},
                    {wire.data(), count * sizeof(uint64_t)}};
    if (!transport::writeAll(mSocket, iov, 4, fds.data(), fds.size())) {
        mBroken = true;
        return FAILED_TRANSACTION;
    }
    return NO_ERROR;
}

status_t IPCThreadState::sendReply(const Parcel& reply, status_t status) {
    if (mSocket < 0 || mBroken) return FAILED_TRANSACTION;
    if (status != NO_ERROR) {
        struct {
            FrameHeader h;
            ReplyRequest rr;
        } head = {{sizeof head, CMD_REPLY}, {status, TF_STATUS_CODE, 0, 0}};
        iovec iov = {&head, sizeof head};
        if (!transport::writeAll(mSocket, &iov, 1)) mBroken = true;
        return NO_ERROR;
    }
    const size_t dataSize = reply.ipcDataSize();
    const size_t count = reply.ipcObjectsCount();
    if (!parcelFits(dataSize, count)) return sendReply(Parcel(), FAILED_TRANSACTION);
    std::vector<int> fds;
    if (!parcelFds(reply, &fds)) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "reply carries more than %zu file descriptors",
                            kMaxFdsPerTransaction);
        return sendReply(Parcel(), FAILED_TRANSACTION);
    }
    const size_t length = parcelFrameLength(sizeof(ReplyRequest), dataSize, count);
    mProcess->acquireLocalObjects(reply.ipcData(), dataSize, reply.ipcObjects(), count);
    const WireOffsets wire(reply.ipcObjects(), count);
    struct {
        FrameHeader h;
        ReplyRequest rr;
    } head = {{uint32_t(length), CMD_REPLY}, {0, 0, uint32_t(dataSize), uint32_t(count)}};
    static const uint8_t zeros[8] = {};
    iovec iov[4] = {{&head, sizeof head},
                    {const_cast<uint8_t*>(reply.ipcData()), dataSize},
                    {const_cast<uint8_t*>(zeros), align8(dataSize) - dataSize},
                    {wire.data(), count * sizeof(uint64_t)}};
    if (!transport::writeAll(mSocket, iov, 4, fds.data(), fds.size())) {
        mBroken = true;
        return NO_ERROR;
    }
    // The reply's objects stay held until the daemon has translated them.
    if (count > 0) waitForResponse(nullptr, true);
    return NO_ERROR;
}

bool IPCThreadState::readFrame(Frame* out) {
    if (mSocket < 0 || mBroken) return false;
    for (;;) {
        const size_t have = mInEnd - mInStart;
        if (have >= sizeof(FrameHeader)) {
            FrameHeader h;
            memcpy(&h, mIn.data() + mInStart, sizeof h);
            const long fixed = fixedSize(h.command);
            if (h.length < sizeof h || h.length % 8 != 0 || h.length > kMaxFrameBytes || fixed < 0 ||
                h.length < sizeof h + size_t(fixed)) {
                __android_log_print(ANDROID_LOG_ERROR, kTag, "bad frame from binderd (command %u, length %u)",
                                    h.command, h.length);
                mBroken = true;
                return false;
            }
            if (have >= h.length) {
                out->command = h.command;
                out->payload = mIn.data() + mInStart + sizeof h;
                out->size = h.length - sizeof h;
                out->fds = mFdInbox->take(mInTotal - have, h.length).release();
                mInStart += h.length;
                return true;
            }
            if (h.length > mIn.size() - mInStart) {
                memmove(mIn.data(), mIn.data() + mInStart, have);
                mInStart = 0;
                mInEnd = have;
                if (h.length > mIn.size()) mIn.resize(h.length);
            }
        } else if (mInStart > 0) {
            memmove(mIn.data(), mIn.data() + mInStart, have);
            mInStart = 0;
            mInEnd = have;
        }
        binderwire::FdSet fds;
        const ssize_t n = receiveWithRights(mSocket, mIn.data() + mInEnd, mIn.size() - mInEnd, 0, &fds);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            mBroken = true;
            return false;
        }
        mInEnd += size_t(n);
        mInTotal += uint64_t(n);
        mFdInbox->arrived(mInTotal, std::move(fds));
    }
}

status_t IPCThreadState::waitForResponse(Parcel* reply, bool oneway) {
    for (;;) {
        Frame f;
        if (!readFrame(&f)) return FAILED_TRANSACTION;
        if (f.command == EVT_REPLY && !oneway) {
            ReplyEvent ev;
            memcpy(&ev, f.payload, sizeof ev);
            if (ev.status != 0 ||
                sizeof ev + align8(ev.dataSize) + size_t(ev.objectCount) * sizeof(uint64_t) != f.size) {
                closeAll(&f.fds);
                if (ev.status != 0) return ev.status;
                mBroken = true;
                return FAILED_TRANSACTION;
            }
            const uint8_t* data = f.payload + sizeof ev;
            fillParcel(reply, data, ev.dataSize, data + align8(ev.dataSize), ev.objectCount, ev.bufferToken,
                       &f.fds);
            return NO_ERROR;
        }
        if (f.command == EVT_TRANSACTION_COMPLETE && oneway) {
            closeAll(&f.fds);
            Status st;
            memcpy(&st, f.payload, sizeof st);
            return st.status;
        }
        executeCommand(f);
    }
}

void IPCThreadState::fillParcel(Parcel* parcel, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                                size_t objectCount, uint32_t bufferToken, std::vector<int>* fds) {
    ReceivedBuffer* buf = static_cast<ReceivedBuffer*>(
        malloc(sizeof(ReceivedBuffer) + align8(dataSize) + objectCount * sizeof(size_t)));
    buf->process = mProcess.get();
    buf->token = bufferToken;
    buf->objectCount = uint32_t(objectCount);
    buf->dataSize = dataSize;
    memcpy(buf->data(), data, dataSize);
    // An offset too large for size_t lies beyond the data: the parcel drops such a table.
    for (size_t i = 0; i < objectCount; ++i) {
        uint64_t offset;
        memcpy(&offset, offsets + i * sizeof offset, sizeof offset);
        buf->objects()[i] = offset > SIZE_MAX ? SIZE_MAX : size_t(offset);
    }
    // The daemon numbered the descriptor objects in table order; each becomes the
    // descriptor received for it, owned by this buffer. One without a descriptor is -1.
    size_t next = 0;
    for (size_t i = 0; i < objectCount; ++i) {
        const size_t off = buf->objects()[i];
        if (off > dataSize || dataSize - off < sizeof(flat_binder_object)) continue;
        flat_binder_object obj;
        memcpy(&obj, buf->data() + off, sizeof obj);
        if (obj.type != BINDER_TYPE_FD) continue;
        obj.handle = next < fds->size() ? uint32_t((*fds)[next]) : uint32_t(-1);
        obj.cookie = 0;
        ++next;
        memcpy(buf->data() + off, &obj, sizeof obj);
    }
    if (next < fds->size()) {
        for (size_t i = next; i < fds->size(); ++i) close((*fds)[i]);
    }
    fds->clear();
    mProcess->pinReceivedHandles(buf->data(), dataSize, buf->objects(), objectCount);
    parcel->ipcSetDataReference(buf->data(), dataSize, buf->objects(), objectCount,
                                &IPCThreadState::freeBuffer, buf);
}

void IPCThreadState::freeBuffer(Parcel*, const uint8_t*, size_t, const size_t*, size_t, void* cookie) {
    ReceivedBuffer* buf = static_cast<ReceivedBuffer*>(cookie);
    ProcessState* proc = buf->process;
    proc->unpinReceivedHandles(buf->data(), buf->dataSize, buf->objects(), buf->objectCount);
    for (size_t i = 0; i < buf->objectCount; ++i) {
        const size_t off = buf->objects()[i];
        if (off > buf->dataSize || buf->dataSize - off < sizeof(flat_binder_object)) continue;
        flat_binder_object obj;
        memcpy(&obj, buf->data() + off, sizeof obj);
        if (obj.type == BINDER_TYPE_FD && int32_t(obj.handle) >= 0) close(int(obj.handle));
    }
    if (buf->token != 0) {
        const BufferToken bt{buf->token, 0};
        proc->sendCommand(CMD_FREE_BUFFER, &bt, sizeof bt);
    }
    free(buf);
}

status_t IPCThreadState::executeCommand(Frame& f) {
    // Once the process has begun to exit, binder threads take no new work: each piece
    // of user code runs between enterHandler() and leaveHandler().
    std::vector<int> fds;
    if (f.command == EVT_DIRECT_ROUTE || f.command == EVT_DIRECT_ACCEPT) fds.swap(f.fds);
    if (f.command != EVT_TRANSACTION) closeAll(&f.fds);
    switch (f.command) {
        case EVT_TRANSACTION:
            executeTransaction(f);
            return NO_ERROR;
        case EVT_RELEASE_NODE: {
            NodeRelease nr;
            memcpy(&nr, f.payload, sizeof nr);
            if (!transport::enterHandler()) transport::park();
            mProcess->releaseLocalObject(nr.cookie, nr.count);
            transport::leaveHandler();
            freeLooperSlot();
            sendSimple(CMD_NOTICE_DONE, nullptr, 0);
            return NO_ERROR;
        }
        case EVT_SPAWN_LOOPER:
            mProcess->spawnOneLooper();
            return NO_ERROR;
        case EVT_DIRECT_ROUTE: {
            DirectRoute route;
            memcpy(&route, f.payload, sizeof route);
            if (mRouteFd >= 0) close(mRouteFd);
            if (mRouteReplyFd >= 0) close(mRouteReplyFd);
            mRouteFd = mRouteReplyFd = -1;
            // The call socket's sending end, then the reply socket's receiving end.
            if (route.socket == 1 && fds.size() == 2) {
                mRouteFd = fds[0];
                mRouteReplyFd = fds[1];
                fds.clear();
            }
            mRouteArrived = true;
            mRouteProcess = route.process;
            mRouteObject = route.object;
            closeAll(&fds);
            return NO_ERROR;
        }
        case EVT_DIRECT_ACCEPT: {
            DirectAccept accept;
            memcpy(&accept, f.payload, sizeof accept);
            if (accept.socket == kDirectAcceptCallBack) {
                // A call-back this thread takes while it waits in a direct call to that
                // process: later ones come on the link it waits on, which is its own link
                // or, for a looper calling back into its caller, the caller's endpoint.
                closeAll(&fds);
                if (mWaitingOn != nullptr && mWaitingOn->process == accept.clientProcess) {
                    // Before any call-back of that object can come on the link.
                    mWaitingOn->stream->nameWriters();
                    mWaitingOn->objects->map(accept.object, accept.cookie);
                }
                return NO_ERROR;
            }
            // The call socket's receiving end, then the reply socket's sending end.
            int fd = -1, replyFd = -1;
            if (accept.socket == 1 && fds.size() == 2) {
                fd = fds[0];
                replyFd = fds[1];
                fds.clear();
            }
            closeAll(&fds);
            direct::Registry::self().accept(accept, fd, replyFd);
            return NO_ERROR;
        }
        case EVT_DEAD_BINDER: {
            HandleCookie hc;
            memcpy(&hc, f.payload, sizeof hc);
            if (!transport::enterHandler()) transport::park();
            sp<BpBinder> proxy = mProcess->proxyForDeathNotice(int32_t(hc.handle), hc.cookie);
            if (proxy != nullptr) proxy->sendObituary();
            proxy.clear();
            transport::leaveHandler();
            freeLooperSlot();
            sendSimple(CMD_DEAD_BINDER_DONE, &hc, sizeof hc);
            return NO_ERROR;
        }
        default:
            return UNKNOWN_ERROR;
    }
}

void IPCThreadState::executeTransaction(Frame& f) {
    TransactionEvent ev;
    memcpy(&ev, f.payload, sizeof ev);
    if (sizeof ev + align8(ev.dataSize) + size_t(ev.objectCount) * sizeof(uint64_t) != f.size) {
        closeAll(&f.fds);
        mBroken = true;
        return;
    }
    const uint8_t* data = f.payload + sizeof ev;
    const bool oneway = (ev.flags & TF_ONE_WAY) != 0;
    status_t error;
    // The call, and the parcels whose objects user code may own, run as a handler.
    if (!transport::enterHandler()) transport::park();
    {
        Parcel buffer;
        fillParcel(&buffer, data, ev.dataSize, data + align8(ev.dataSize), ev.objectCount, ev.bufferToken,
                   &f.fds);
        // `f` points into the input buffer, which nested reads reuse: not touched below.
        Parcel reply;
        if (ev.target != 0) {
            sp<BBinder> b(reinterpret_cast<BBinder*>(uintptr_t(ev.cookie)));
            error = runIncoming(b.get(), ev.code, buffer, &reply, ev.flags, ev.senderPid, ev.senderEuid);
        } else {
            error = UNKNOWN_TRANSACTION;
        }
        if (!oneway) {
            freeLooperSlot();
            sendReply(reply, error < NO_ERROR ? error : NO_ERROR);
        }
    }
    transport::leaveHandler();
    if (oneway) {
        freeLooperSlot();
        sendSimple(CMD_ONEWAY_DONE, nullptr, 0);
    }
}

status_t IPCThreadState::runIncoming(BBinder* target, uint32_t code, const Parcel& data, Parcel* reply,
                                     uint32_t flags, pid_t pid, uid_t euid) {
    const pid_t savedPid = mCallingPid;
    const uid_t savedUid = mCallingUid;
    const int32_t savedPolicy = mStrictModePolicy;
    const int32_t savedFlags = mLastTransactionBinderFlags;
    mCallingPid = pid;
    mCallingUid = euid;
    mLastTransactionBinderFlags = int32_t(flags);
    mServing++;
    const status_t error = target->transact(code, data, reply, flags);
    mServing--;
    mCallingPid = savedPid;
    mCallingUid = savedUid;
    mStrictModePolicy = savedPolicy;
    mLastTransactionBinderFlags = savedFlags;
    return error;
}

void IPCThreadState::joinThreadPool(bool isMain) {
    if (mProcess->usesKernel()) return kernelJoinThreadPool(isMain);
    if (!isMain) mProcess->mSpawnPending = false;
    if (!ensureConnected()) {
        if (!isMain) mProcess->mSpawned--;
        return;
    }
    mStop = false;
    mLooper = true;
    direct::Registry& registry = direct::Registry::self();
    // This thread's work from the daemon comes on its connection; direct calls on the
    // process's endpoints, which any free looper serves.
    const int events = mProcess->mStatusPage != nullptr ? registry.addLooper(mSocket) : -1;
    if (sendSimple(isMain ? CMD_ENTER_LOOPER : CMD_REGISTER_LOOPER, nullptr, 0) == NO_ERROR) {
        while (!mStop) {
            if (events >= 0 && !hasBufferedFrame()) {
                epoll_event ev;
                registry.freeLoopers++;
                const int n = epoll_wait(events, &ev, 1, -1);
                registry.freeLoopers--;
                if (n < 0 && errno != EINTR) break;
                if (n <= 0) continue;
                if (ev.data.u64 != 0) {
                    serveDirect(ev.data.u64 & ~direct::kReplySocketEvent, events);
                    continue;
                }
            }
            Frame f;
            if (!readFrame(&f)) break;
            executeCommand(f);
        }
        sendSimple(CMD_EXIT_LOOPER, nullptr, 0);
    }
    if (events >= 0) registry.removeLooper(events);
    mLooper = false;
    if (!isMain) mProcess->mSpawned--;
}

bool IPCThreadState::hasBufferedFrame() const {
    const size_t have = mInEnd - mInStart;
    if (have < sizeof(FrameHeader)) return false;
    FrameHeader h;
    memcpy(&h, mIn.data() + mInStart, sizeof h);
    return have >= h.length;
}

StatusSlot* IPCThreadState::statusSlot() const {
    StatusPage* page = mProcess->mStatusPage;
    return page != nullptr && mSocket >= 0 && mSlot < kMaxThreadsPerProcess ? &page->slots[mSlot] : nullptr;
}

void IPCThreadState::freeLooperSlot() {
    if (!mLooper || mServing > 0) return;
    if (StatusSlot* slot = statusSlot()) __atomic_store_n(&slot->state, uint32_t(LOOPER_FREE), __ATOMIC_SEQ_CST);
}

// ---------------------------------------------------------------------------------
// The direct path

status_t IPCThreadState::transactProxy(BpBinder* proxy, uint32_t code, const Parcel& data, Parcel* reply,
                                       uint32_t flags) {
    const bool plain = mProcess->mStatusPage != nullptr && (flags & TF_ONE_WAY) == 0 &&
                       data.ipcObjectsCount() == 0 && data.errorCheck() == NO_ERROR;
    // Serving a direct call, and not a call nested in it: a call to the caller's process
    // goes back on the link, to the caller's waiting thread.
    const bool servingDirect = mServingDirect != nullptr && mServing == mDirectDepth;
    if (plain && (mServing == 0 || servingDirect)) {
        const uint64_t route = proxy->mDirect.load(std::memory_order_relaxed);
        const uint32_t process = uint32_t(route >> 32);
        // A call without a reply parcel gets one, made only then.
        std::optional<Parcel> ignored;
        Parcel* const out = reply != nullptr ? reply : &ignored.emplace();
        status_t err = kDirectUnknownObject;
        bool tried = false;
        if (route != 0 && mServing == 0) {
            if (direct::OwnLink* link = directLink(process)) {
                tried = true;
                err = callDirect(link, route, code, data, out, flags);
            }
        } else if (route != 0 && process == mServingDirect->process) {
            tried = true;
            err = callBack(route, code, data, out, flags);
        }
        if (tried) {
            if (err != kDirectUnknownObject && err != kDirectClosed) return err;
            // The route went stale: the daemon gives a fresh one with this call.
            proxy->mDirect.store(0, std::memory_order_relaxed);
        }
        flags |= TF_DIRECT;
    }
    mRouteArrived = false;
    const status_t err = transact(proxy->mHandle, code, data, reply, flags);
    if (mRouteArrived) {
        mRouteArrived = false;
        if (mRouteFd >= 0 && mRouteReplyFd >= 0) {
            mDirectLinks.push_back(std::make_unique<direct::OwnLink>(mRouteProcess, mRouteFd, mRouteReplyFd));
            mRouteFd = mRouteReplyFd = -1;
        }
        if (err == NO_ERROR && mRouteObject != 0)
            proxy->mDirect.store((uint64_t(mRouteProcess) << 32) | mRouteObject, std::memory_order_relaxed);
    }
    return err;
}

direct::OwnLink* IPCThreadState::directLink(uint32_t process) {
    for (auto& link : mDirectLinks)
        if (link->process == process) return link.get();
    return nullptr;
}

void IPCThreadState::dropDirectLink(uint32_t process) {
    for (auto it = mDirectLinks.begin(); it != mDirectLinks.end(); ++it) {
        if ((*it)->process == process) {
            mDirectLinks.erase(it);
            return;
        }
    }
}

namespace {

// A status-page slot's direct call in flight, kept while a call-back nested in it runs.
struct SlotCall {
    uint32_t process, object, code;
    int64_t sentMs;
};

SlotCall slotCall(const StatusSlot* slot) {
    if (slot == nullptr) return SlotCall{};
    return SlotCall{slot->callProcess, slot->callObject, slot->callCode, slot->callSentMs};
}

// A direct frame's header and fixed part, then a parcel's data zero-padded to 8 bytes, as
// the pieces of one write.
struct DirectFrame {
    DirectFrame(const void* head, size_t headSize, const uint8_t* data, size_t dataSize) {
        static const uint8_t zeros[8] = {};
        iov[0] = {const_cast<void*>(head), headSize};
        iov[1] = {const_cast<uint8_t*>(data), dataSize};
        iov[2] = {const_cast<uint8_t*>(zeros), align8(dataSize) - dataSize};
    }
    iovec iov[3];
};

void setSlotCall(StatusSlot* slot, const SlotCall& c) {
    writeSlot(slot, [&](StatusSlot* w) {
        storeShared(&w->callProcess, c.process);
        storeShared(&w->callObject, c.object);
        storeShared(&w->callCode, c.code);
        storeShared(&w->callSentMs, c.sentMs);
    });
}

}  // namespace

status_t IPCThreadState::callDirect(direct::OwnLink* link, uint64_t route, uint32_t code, const Parcel& data,
                                    Parcel* reply, uint32_t flags) {
    const size_t dataSize = data.ipcDataSize();
    if (!parcelFits(dataSize, 0)) return FAILED_TRANSACTION;
    const uint32_t process = uint32_t(route >> 32);
    direct::Stream* s = &link->stream;
    StatusSlot* slot = statusSlot();
    setSlotCall(slot, SlotCall{process, uint32_t(route), code, monotonicMs()});
    // A large call's data goes the other way on the reply socket: its pieces then wake no
    // looper of the owner, which all watch the call socket.
    const bool bulk = dataSize > kDirectBulkBytes;
    struct {
        FrameHeader h;
        DirectCall call;
    } head = {{uint32_t(sizeof head + (bulk ? 0 : align8(dataSize))), bulk ? DIRECT_CALL_BULK : DIRECT_CALL},
              {uint32_t(route), code, (flags | TF_ACCEPT_FDS) & ~uint32_t(TF_DIRECT), uint32_t(dataSize)}};
    DirectFrame frame(&head, sizeof head, data.ipcData(), dataSize);
    bool sent = transport::writeAll(s->callFd, frame.iov, bulk ? 1 : 3);
    if (sent && bulk) sent = transport::writeAll(s->replyFd, frame.iov + 1, 2, nullptr, 0, false);
    status_t err = sent ? waitDirect(link->peer(), reply) : kDirectClosed;
    setSlotCall(slot, SlotCall{});
    // A closed link is dropped and the call goes through the daemon, which reports the
    // owner's death if that is why. A socket whose frames make no sense is dropped as
    // well; the call fails without killing the proxy.
    if (err == kDirectClosed || err == DEAD_OBJECT || err == kDirectBroken) dropDirectLink(process);
    if (err == kDirectBroken) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "bad frame on the direct socket to process %u", process);
        err = FAILED_TRANSACTION;
    }
    return err;
}

status_t IPCThreadState::callBack(uint64_t route, uint32_t code, const Parcel& data, Parcel* reply,
                                  uint32_t flags) {
    const size_t dataSize = data.ipcDataSize();
    if (!parcelFits(dataSize, 0)) return FAILED_TRANSACTION;
    const direct::Peer peer = *mServingDirect;
    // The caller's thread may call back in turn while it serves this call-back.
    peer.stream->nameWriters();
    StatusSlot* slot = statusSlot();
    const SlotCall outer = slotCall(slot);
    setSlotCall(slot, SlotCall{peer.process, uint32_t(route), code, monotonicMs()});
    // Only the caller's waiting thread reads this side: the data goes along in one frame.
    struct {
        FrameHeader h;
        DirectCallBack call;
    } head = {{uint32_t(sizeof head + align8(dataSize)), DIRECT_CALLBACK},
              {uint32_t(route), code, (flags | TF_ACCEPT_FDS) & ~uint32_t(TF_DIRECT), uint32_t(dataSize), mSlot, 0}};
    DirectFrame frame(&head, sizeof head, data.ipcData(), dataSize);
    status_t err = transport::writeAll(peer.stream->replyFd, frame.iov, 3) ? waitDirect(peer, reply) : DEAD_OBJECT;
    setSlotCall(slot, outer);
    // The caller's end closes only when it ends; the call being served then fails its reply.
    if (err == kDirectClosed) err = DEAD_OBJECT;
    if (err == kDirectBroken) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "bad frame on the direct socket from process %u", peer.process);
        err = FAILED_TRANSACTION;
    }
    return err;
}

status_t IPCThreadState::waitDirect(const direct::Peer& peer, Parcel* reply) {
    const direct::Peer* const outer = mWaitingOn;
    mWaitingOn = &peer;
    const status_t err = waitDirectOn(peer, reply);
    mWaitingOn = outer;
    return err;
}

status_t IPCThreadState::waitDirectOn(const direct::Peer& peer, Parcel* reply) {
    direct::FrameReader* s = &peer.stream->replies;
    bool woke = false;
    for (;;) {
        // Told so, the thread also takes the call-backs that the daemon brings meanwhile.
        // Whatever happens there, the reply is still to be read from the socket.
        if (woke && !mBroken && !s->buffered()) {
            bool daemonWork = hasBufferedFrame();
            if (!daemonWork) {
                pollfd fds[2] = {{s->fd(), POLLIN, 0}, {mSocket, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0) continue;
                daemonWork = fds[0].revents == 0;
            }
            if (daemonWork) {
                Frame f;
                if (readFrame(&f)) executeCommand(f);
                continue;
            }
        }
        direct::FrameReader::Frame f;
        const direct::FrameReader::Result r = s->read(&f, sizeof(ReceivedBuffer));
        if (r == direct::FrameReader::Result::kClosed) return kDirectClosed;
        if (r != direct::FrameReader::Result::kFrame) return kDirectBroken;
        if (f.command == DIRECT_WAKE) {
            free(f.block);
            woke = true;
            continue;
        }
        if (f.command == DIRECT_CALLBACK) {
            // The peer's serving thread calls back into this process: it runs here.
            const status_t err = serveCallBack(peer, f.block, f.fixed, f.parcelSize, f.pid, f.euid);
            if (err != NO_ERROR) return err;
            continue;
        }
        DirectReply dr;
        memcpy(&dr, f.fixed, sizeof dr);
        if (f.command != DIRECT_REPLY) {
            free(f.block);
            return kDirectBroken;
        }
        if (dr.status != 0) {
            free(f.block);
            // A reply with objects comes through the daemon, which translates them. The
            // daemon is told of the wait, so that it fails it if the peer ends first.
            if (dr.status == kDirectReplyThroughDaemon) {
                const DirectAwait await{peer.process, 0};
                if (sendSimple(CMD_DIRECT_AWAIT, &await, sizeof await) != NO_ERROR) return FAILED_TRANSACTION;
                return waitForResponse(reply, false);
            }
            return dr.status;
        }
        adoptBuffer(reply, f.block, f.parcelSize);
        return NO_ERROR;
    }
}

namespace {

bool writeDirectReply(int fd, const Parcel& reply, int32_t status, size_t dataSize) {
    struct {
        FrameHeader h;
        DirectReply r;
    } head = {{uint32_t(sizeof head + align8(dataSize)), DIRECT_REPLY}, {status, uint32_t(dataSize)}};
    DirectFrame frame(&head, sizeof head, reply.ipcData(), dataSize);
    return transport::writeAll(fd, frame.iov, 3, nullptr, 0, false);
}

}  // namespace

status_t IPCThreadState::serveCallBack(const direct::Peer& peer, void* block, const uint8_t* fixed,
                                       size_t dataSize, pid_t pid, uid_t euid) {
    DirectCallBack call;
    memcpy(&call, fixed, sizeof call);
    // A number that this thread was not given: the call-back goes through the daemon.
    const sp<BBinder> target = peer.objects->find(call.object);
    if (target == nullptr) {
        free(block);
        return writeDirectReply(peer.stream->replyFd, Parcel(), kDirectUnknownObject, 0) ? NO_ERROR : DEAD_OBJECT;
    }
    // Known numbers come only after the kernel names the writers on this socket.
    if (pid == 0) {
        free(block);
        return kDirectBroken;
    }
    const direct::Peer from{peer.stream, peer.process, call.thread, peer.objects};
    bool sent;
    if (!transport::enterHandler()) transport::park();
    {
        Parcel buffer;
        adoptBuffer(&buffer, block, dataSize);
        Parcel reply;
        const status_t error = runDirect(from, target.get(), call.code, buffer, &reply, call.flags, pid, euid);
        size_t replySize = 0;
        const int32_t status = directReplyStatus(from, reply, error < NO_ERROR ? error : NO_ERROR, &replySize);
        sent = writeDirectReply(peer.stream->replyFd, reply, status, replySize);
    }
    transport::leaveHandler();
    return sent ? NO_ERROR : DEAD_OBJECT;
}

void IPCThreadState::adoptBuffer(Parcel* parcel, void* block, size_t dataSize) {
    ReceivedBuffer* buf = static_cast<ReceivedBuffer*>(block);
    buf->process = mProcess.get();
    buf->token = 0;
    buf->objectCount = 0;
    buf->dataSize = dataSize;
    parcel->ipcSetDataReference(buf->data(), dataSize, buf->objects(), 0, &IPCThreadState::freeBuffer, buf);
}

void IPCThreadState::serveDirect(uint64_t id, int ownEpoll) {
    direct::Registry& registry = direct::Registry::self();
    const std::shared_ptr<direct::Endpoint> e = registry.find(id);
    if (e == nullptr || e->busy.exchange(true)) return;
    if (!claimDirectSlot()) {
        // The daemon has taken this looper and sends it work: another looper takes the call.
        e->busy.store(false);
        registry.kick(*e, ownEpoll);
        Frame f;
        if (readFrame(&f)) executeCommand(f);
        // The others may all be in long calls: once free, this one looks at the socket too.
        registry.rearm(*e, ownEpoll);
        return;
    }
    bool spawned = false;
    for (;;) {
        if (mLingering) {
            mLingering = false;
            if (!keepServing(e)) return;
        }
        direct::FrameReader::Frame f;
        const direct::FrameReader::Result r =
            e->flush() ? e->readCall(&f, sizeof(ReceivedBuffer)) : direct::FrameReader::Result::kClosed;
        // A frame's first bytes may be all of it that comes for a while: the pool grows
        // on them, before the looper may be taken by that call.
        if (!spawned && (r != direct::FrameReader::Result::kNothing || e->calls.buffered() || e->inBulk) &&
            registry.freeLoopers.load() == 0) {
            mProcess->spawnOneLooper();
            spawned = true;
        }
        if (r == direct::FrameReader::Result::kNothing) {
            // The rest is still to come, or a wake-up another looper served already. A
            // held endpoint goes back to every looper, which its next bytes then wake.
            if (registry.release(*e)) break;
            if (e->releaseOrKeep()) continue;
            break;
        }
        // Only calls, framed as sent, from a writer the kernel names.
        if (r != direct::FrameReader::Result::kFrame || f.command != DIRECT_CALL || f.pid == 0) {
            if (r == direct::FrameReader::Result::kForged && !gForgedLogged.exchange(true))
                __android_log_print(ANDROID_LOG_ERROR, kTag,
                                    "a direct call from process %u came with the credentials of two writers; "
                                    "its link is closed",
                                    e->clientProcess);
            free(f.block);
            registry.close(e);
            break;
        }
        if (!serveDirectCall(e, f.block, f.fixed, f.parcelSize, f.pid, f.euid)) break;
    }
    releaseDirectSlot();
}

bool IPCThreadState::claimDirectSlot() {
    StatusSlot* slot = statusSlot();
    uint32_t expected = LOOPER_FREE;
    if (slot != nullptr && !__atomic_compare_exchange_n(&slot->state, &expected, uint32_t(LOOPER_DIRECT), false,
                                                        __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        return false;
    mUsedDaemon = false;
    mDirectSlotHeld = slot != nullptr;
    return true;
}

bool IPCThreadState::keepServing(const std::shared_ptr<direct::Endpoint>& e) {
    direct::Registry& registry = direct::Registry::self();
    // Its slot is free meanwhile, so the daemon may take this looper for work, which then
    // comes first.
    if (!hasBufferedFrame() && e->awaitCall(mSocket, kDirectLingerMicros)) {
        // Calls keep coming: until they stop, this caller's wake up this looper alone.
        // Taking the endpoint out of every set and back costs two system calls a looper,
        // paid only for a caller that has kept calling for a while.
        if (++e->streak == kHoldAfterCalls) registry.hold(*e);
        if (claimDirectSlot()) return true;
    }
    e->streak = 0;
    // Held, it goes back to every looper's set, which reports a call that came meanwhile.
    if (registry.release(*e)) return false;
    // Otherwise a call that came after the wait may have had its wake-up dropped.
    if (!e->releaseOrKeep()) return false;
    if (claimDirectSlot()) return true;
    e->busy.store(false);
    registry.kick(*e, -1);
    return false;
}

void IPCThreadState::releaseDirectSlot() {
    if (!mDirectSlotHeld) return;
    mDirectSlotHeld = false;
    __atomic_store_n(&statusSlot()->state, uint32_t(LOOPER_FREE), __ATOMIC_SEQ_CST);
    const bool wanted = __atomic_exchange_n(&mProcess->mStatusPage->wantLooper, 0u, __ATOMIC_SEQ_CST) != 0;
    if (wanted || mUsedDaemon) sendSimple(CMD_LOOPER_READY, nullptr, 0);
}

bool IPCThreadState::serveDirectCall(const std::shared_ptr<direct::Endpoint>& e, void* block, const uint8_t* fixed,
                                     size_t dataSize, pid_t pid, uid_t euid) {
    DirectCall call;
    memcpy(&call, fixed, sizeof call);
    const sp<BBinder> target = e->object(call.object);
    if (target == nullptr) {
        free(block);
        return replyDirect(e, Parcel(), kDirectUnknownObject);
    }
    bool kept;
    if (!transport::enterHandler()) transport::park();
    {
        Parcel buffer;
        adoptBuffer(&buffer, block, dataSize);
        const direct::Peer from = e->peer();
        Parcel reply;
        const status_t error = runDirect(from, target.get(), call.code, buffer, &reply, call.flags, pid, euid);
        kept = replyDirect(e, reply, error < NO_ERROR ? error : NO_ERROR);
    }
    transport::leaveHandler();
    return kept;
}

status_t IPCThreadState::runDirect(const direct::Peer& peer, BBinder* target, uint32_t code, const Parcel& data,
                                   Parcel* reply, uint32_t flags, pid_t pid, uid_t euid) {
    StatusSlot* slot = statusSlot();
    // A call-back served inside a direct call served: the outer one is shown again after.
    const uint32_t outerProcess = slot != nullptr ? slot->serveProcess : 0;
    const uint32_t outerThread = slot != nullptr ? slot->serveThread : 0;
    writeSlot(slot, [&](StatusSlot* w) {
        storeShared(&w->serveProcess, peer.process);
        storeShared(&w->serveThread, peer.thread);
    });
    const direct::Peer* const savedDirect = mServingDirect;
    const int savedDepth = mDirectDepth;
    const bool savedWoke = mWoke;
    mServingDirect = &peer;
    mDirectDepth = mServing + 1;
    mWoke = false;
    const status_t error = runIncoming(target, code, data, reply, flags, pid, euid);
    mServingDirect = savedDirect;
    mDirectDepth = savedDepth;
    mWoke = savedWoke;
    writeSlot(slot, [&](StatusSlot* w) {
        storeShared(&w->serveProcess, outerProcess);
        storeShared(&w->serveThread, outerThread);
    });
    return error;
}

int32_t IPCThreadState::directReplyStatus(const direct::Peer& peer, const Parcel& reply, status_t status,
                                          size_t* dataSize) {
    *dataSize = 0;
    if (status != NO_ERROR) return status;
    if (!parcelFits(reply.ipcDataSize(), reply.ipcObjectsCount())) return FAILED_TRANSACTION;
    if (reply.ipcObjectsCount() > 0) {
        // Objects are translated by the daemon: the reply goes through it, and the caller
        // is told to take it there.
        const DirectParent parent{peer.process, peer.thread};
        mUsedDaemon = true;
        if (sendSimple(CMD_DIRECT_PARENT, &parent, sizeof parent) == NO_ERROR) sendReply(reply, NO_ERROR);
        return kDirectReplyThroughDaemon;
    }
    *dataSize = reply.ipcDataSize();
    return NO_ERROR;
}

bool IPCThreadState::replyDirect(const std::shared_ptr<direct::Endpoint>& e, const Parcel& reply, status_t status) {
    const direct::Peer to = e->peer();
    size_t dataSize = 0;
    const int32_t wireStatus = directReplyStatus(to, reply, status, &dataSize);
    struct {
        FrameHeader h;
        DirectReply r;
    } head = {{uint32_t(sizeof head + align8(dataSize)), DIRECT_REPLY}, {wireStatus, uint32_t(dataSize)}};
    const size_t length = head.h.length;
    // The caller's next call comes only after this reply, and its wake-up must find the
    // endpoint free: the looper is free again before the reply goes out, so that it waits
    // again by the time the caller's next call can come. It keeps the endpoint for bytes
    // already read of another call, and for a large reply, which may not fit in the
    // socket at once.
    const bool hold = e->calls.buffered() || length > kDirectBulkBytes;
    direct::Registry& registry = direct::Registry::self();
    // While another looper waits for other work, this one keeps the endpoint and waits
    // briefly for the caller's next call (see keepServing): a caller that keeps calling
    // then wakes one thread, as if it had a thread of its own.
    const bool linger = !hold && registry.freeLoopers.load() > 0;
    if (!hold) {
        releaseDirectSlot();
        if (!linger) registry.release(*e);
    }
    DirectFrame frame(&head, sizeof head, reply.ipcData(), dataSize);
    // Never blocks on the caller's reading: what does not fit in the socket (once a large
    // reply has waited its brief while) is kept with the endpoint and written as room comes.
    msghdr msg{};
    msg.msg_iov = frame.iov;
    msg.msg_iovlen = 3;
    const int64_t startMs = hold ? monotonicMs() : 0;
    size_t sent = 0;
    ssize_t n;
    for (;;) {
        n = sendmsg(e->stream.replyFd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            sent += size_t(n);
            transport::consume(&msg, size_t(n));
        }
        if (sent == length) {
            mLingering = linger;
            return hold || linger;
        }
        // A large reply to a caller that reads: the looper waits briefly for the room.
        if (!hold || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || !e->awaitReply(POLLOUT, startMs)) break;
    }
    // Let go, the endpoint may have been taken by a call that its caller sent without
    // reading this reply: that caller's link ends.
    const bool ours = hold || linger || !e->busy.exchange(true);
    if (!ours || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // The caller has gone: the endpoint ends, here or with the looper that took its end.
        if (ours) direct::Registry::self().close(e);
        return false;
    }
    e->output.clear();
    for (size_t i = 0; i < msg.msg_iovlen; ++i) {
        const uint8_t* bytes = static_cast<const uint8_t*>(msg.msg_iov[i].iov_base);
        e->output.insert(e->output.end(), bytes, bytes + msg.msg_iov[i].iov_len);
    }
    e->outputSent = 0;
    registry.watchReply(*e, EPOLLOUT);
    if (hold) return true;
    // Taken back only to keep the rest: room for it wakes a looper, which a wake-up
    // dropped meanwhile must not keep from it.
    if (!registry.release(*e)) registry.kick(*e, -1);
    return false;
}

void IPCThreadState::beforeDaemonCall(uint32_t flags) {
    mUsedDaemon = true;
    if (flags & TF_ONE_WAY) return;
    if (!mWoke) {
        mWoke = true;
        // The caller waits on the socket and reads it: room is there unless it does not,
        // and such a caller is not waited for.
        const FrameHeader h{sizeof(FrameHeader), DIRECT_WAKE};
        send(mServingDirect->stream->replyFd, &h, sizeof h, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    const DirectParent parent{mServingDirect->process, mServingDirect->thread};
    sendSimple(CMD_DIRECT_PARENT, &parent, sizeof parent);
}

status_t IPCThreadState::requestDeathNotification(int32_t handle, BpBinder* proxy) {
    if (mProcess->usesKernel()) return kernelDeathNotice(handle, proxy, true);
    const HandleCookie hc{uint32_t(handle), 0, uint64_t(uintptr_t(proxy))};
    mProcess->sendCommand(CMD_REQUEST_DEATH, &hc, sizeof hc);
    return NO_ERROR;
}

status_t IPCThreadState::clearDeathNotification(int32_t handle, BpBinder* proxy) {
    if (mProcess->usesKernel()) return kernelDeathNotice(handle, proxy, false);
    const HandleCookie hc{uint32_t(handle), 0, uint64_t(uintptr_t(proxy))};
    mProcess->sendCommand(CMD_CLEAR_DEATH, &hc, sizeof hc);
    return NO_ERROR;
}

}  // namespace android
