#include "EchoService.h"

#include <testsupport/Process.h>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>

#include <errno.h>
#include <sched.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

namespace ipctest {

using namespace android;

IMPLEMENT_META_INTERFACE(Echo, "test.IEcho");

namespace {

// Its address goes to the Tracked sessions made by newSession. It belongs to the process, so
// services living in one process share the count.
std::atomic<int> gLiveSessions{0};

// The token must come first in a request, since CHECK_INTERFACE reads it before any argument. The
// parcel is returned so that the first argument can be chained on.
Parcel& begin(Parcel& data) {
    data.writeInterfaceToken(IEcho::descriptor);
    return data;
}

}  // namespace

BpEcho::BpEcho(const sp<IBinder>& impl) : BpInterface<IEcho>(impl) {}

// The status of the transaction is not passed on here. Calls whose failure matters to the caller,
// such as block() or failWith(), return it instead.
int32_t BpEcho::echoInt(int32_t value) {
    Parcel data, reply;
    begin(data).writeInt32(value);
    remote()->transact(ECHO_INT, data, &reply);
    return reply.readInt32();
}

sp<IBinder> BpEcho::echoBinder(const sp<IBinder>& binder) {
    Parcel data, reply;
    begin(data).writeStrongBinder(binder);
    remote()->transact(ECHO_BINDER, data, &reply);
    return reply.readStrongBinder();
}

int32_t BpEcho::callBinder(const sp<IBinder>& binder, int32_t value) {
    Parcel data, reply;
    begin(data).writeStrongBinder(binder);
    data.writeInt32(value);
    remote()->transact(CALL_BINDER, data, &reply);
    return reply.readInt32();
}

void BpEcho::store(const sp<IBinder>& binder) {
    Parcel data, reply;
    begin(data).writeStrongBinder(binder);
    remote()->transact(STORE, data, &reply);
}

void BpEcho::drop() {
    Parcel data, reply;
    begin(data);
    remote()->transact(DROP, data, &reply);
}

// No reply is expected from a service that has entered the wait, so the status tells the caller
// how the call ended, for example by the death of the service.
status_t BpEcho::block() {
    Parcel data, reply;
    begin(data);
    return remote()->transact(BLOCK, data, &reply);
}

status_t BpEcho::hold() {
    Parcel data, reply;
    begin(data);
    return remote()->transact(HOLD, data, &reply);
}

status_t BpEcho::onewaySeq(int32_t seq, const sp<IBinder>& carried) {
    Parcel data;
    begin(data).writeInt32(seq);
    // A null binder is left out altogether. The service still reads one, finds the parcel at its
    // end and gets null.
    if (carried != nullptr) data.writeStrongBinder(carried);
    return remote()->transact(ONEWAY_SEQ, data, nullptr, IBinder::FLAG_ONEWAY);
}

IEcho::Log BpEcho::getLog() {
    Parcel data, reply;
    begin(data);
    remote()->transact(GET_LOG, data, &reply);
    Log log;
    // The count leads, then the numbers, then the two single values: sequences 4 and 5 travel as
    // 2, 4, 5, maxConcurrent, lastOnewayPid.
    const int32_t n = reply.readInt32();
    for (int32_t i = 0; i < n; ++i) log.seqs.push_back(reply.readInt32());
    log.maxConcurrent = reply.readInt32();
    log.lastOnewayPid = reply.readInt32();
    return log;
}

IEcho::Caller BpEcho::who() {
    Parcel data, reply;
    begin(data);
    remote()->transact(WHO, data, &reply);
    Caller c;
    c.pid = reply.readInt32();
    c.uid = reply.readInt32();
    c.threadName = reply.readString8().c_str();
    c.tid = reply.readInt32();
    return c;
}

sp<IBinder> BpEcho::newSession() {
    Parcel data, reply;
    begin(data);
    remote()->transact(NEW_SESSION, data, &reply);
    return reply.readStrongBinder();
}

int32_t BpEcho::liveSessions() {
    Parcel data, reply;
    begin(data);
    remote()->transact(LIVE_SESSIONS, data, &reply);
    return reply.readInt32();
}

status_t BpEcho::echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
    Parcel data, reply;
    begin(data).writeInt32(int32_t(in.size()));
    data.write(in.data(), in.size());
    const status_t status = remote()->transact(ECHO_BLOB, data, &reply);
    // A negative length is raised to 0 before the cast, as -1 would turn into the largest size_t
    // and the resize would throw.
    out->resize(size_t(std::max(reply.readInt32(), 0)));
    if (!out->empty()) reply.read(out->data(), out->size());
    return status;
}

void BpEcho::startCallbacks(const sp<IBinder>& binder) {
    Parcel data, reply;
    begin(data).writeStrongBinder(binder);
    remote()->transact(START_CALLBACKS, data, &reply);
}

int32_t BpEcho::relay(int32_t value, int32_t hops) {
    Parcel data, reply;
    begin(data).writeInt32(value);
    data.writeInt32(hops);
    remote()->transact(RELAY, data, &reply);
    return reply.readInt32();
}

status_t BpEcho::failWith(status_t status) {
    Parcel data, reply;
    begin(data).writeInt32(status);
    return remote()->transact(FAIL_WITH, data, &reply);
}

status_t BpEcho::replyBlob(int32_t size, std::vector<uint8_t>* out) {
    Parcel data, reply;
    begin(data).writeInt32(size);
    const status_t status = remote()->transact(REPLY_BLOB, data, &reply);
    out->resize(size_t(std::max(reply.readInt32(), 0)));
    if (!out->empty()) reply.read(out->data(), out->size());
    return status;
}

int32_t BpEcho::fetchSession() {
    Parcel data, reply;
    begin(data);
    remote()->transact(FETCH_SESSION, data, &reply);
    return reply.readInt32();
}

// Whatever status a case returns becomes the result of the caller's transact(). That is how
// failWith, block and hold report, with nothing written to the reply.
status_t BnEcho::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    switch (code) {
        case ECHO_INT:
            CHECK_INTERFACE(IEcho, data, reply);
            reply->writeInt32(echoInt(data.readInt32()));
            return NO_ERROR;
        case ECHO_BINDER:
            CHECK_INTERFACE(IEcho, data, reply);
            reply->writeStrongBinder(echoBinder(data.readStrongBinder()));
            return NO_ERROR;
        case CALL_BINDER: {
            CHECK_INTERFACE(IEcho, data, reply);
            // Read in a statement of its own, because C++ does not fix the order in which function
            // arguments are evaluated. Two reads inside one call could take the binder and the
            // number in the wrong order.
            const sp<IBinder> binder = data.readStrongBinder();
            reply->writeInt32(callBinder(binder, data.readInt32()));
            return NO_ERROR;
        }
        case STORE:
            CHECK_INTERFACE(IEcho, data, reply);
            store(data.readStrongBinder());
            return NO_ERROR;
        case DROP:
            CHECK_INTERFACE(IEcho, data, reply);
            drop();
            return NO_ERROR;
        case BLOCK:
            CHECK_INTERFACE(IEcho, data, reply);
            return block();
        case HOLD:
            CHECK_INTERFACE(IEcho, data, reply);
            return hold();
        case ONEWAY_SEQ: {
            CHECK_INTERFACE(IEcho, data, reply);
            const int32_t seq = data.readInt32();
            return onewaySeq(seq, data.readStrongBinder());
        }
        case GET_LOG: {
            CHECK_INTERFACE(IEcho, data, reply);
            const Log log = getLog();
            reply->writeInt32(int32_t(log.seqs.size()));
            for (int32_t s : log.seqs) reply->writeInt32(s);
            reply->writeInt32(log.maxConcurrent);
            reply->writeInt32(log.lastOnewayPid);
            return NO_ERROR;
        }
        case WHO: {
            CHECK_INTERFACE(IEcho, data, reply);
            const Caller c = who();
            reply->writeInt32(c.pid);
            reply->writeInt32(c.uid);
            reply->writeString8(String8(c.threadName.c_str()));
            reply->writeInt32(c.tid);
            return NO_ERROR;
        }
        case NEW_SESSION:
            CHECK_INTERFACE(IEcho, data, reply);
            reply->writeStrongBinder(newSession());
            return NO_ERROR;
        case LIVE_SESSIONS:
            CHECK_INTERFACE(IEcho, data, reply);
            reply->writeInt32(liveSessions());
            return NO_ERROR;
        case ECHO_BLOB: {
            CHECK_INTERFACE(IEcho, data, reply);
            std::vector<uint8_t> in(size_t(std::max(data.readInt32(), 0)));
            // Fails the call when the parcel holds fewer bytes than its length announced.
            if (!in.empty() && data.read(in.data(), in.size()) != NO_ERROR) return BAD_VALUE;
            std::vector<uint8_t> out;
            echoBlob(in, &out);
            reply->writeInt32(int32_t(out.size()));
            reply->write(out.data(), out.size());
            return NO_ERROR;
        }
        case START_CALLBACKS:
            CHECK_INTERFACE(IEcho, data, reply);
            startCallbacks(data.readStrongBinder());
            return NO_ERROR;
        case RELAY: {
            CHECK_INTERFACE(IEcho, data, reply);
            const int32_t value = data.readInt32();
            reply->writeInt32(relay(value, data.readInt32()));
            return NO_ERROR;
        }
        case FAIL_WITH:
            CHECK_INTERFACE(IEcho, data, reply);
            return failWith(data.readInt32());
        case REPLY_BLOB: {
            CHECK_INTERFACE(IEcho, data, reply);
            std::vector<uint8_t> out;
            const status_t status = replyBlob(data.readInt32(), &out);
            reply->writeInt32(int32_t(out.size()));
            reply->write(out.data(), out.size());
            return status;
        }
        case FETCH_SESSION:
            CHECK_INTERFACE(IEcho, data, reply);
            reply->writeInt32(fetchSession());
            return NO_ERROR;
        default:
            // Codes outside this interface go to the base class, which answers the standard ones
            // such as ping.
            return BBinder::onTransact(code, data, reply, flags);
    }
}

// The calling pid and uid belong to the transaction this thread is serving, so they are taken
// here, within the call. With an offset of 1, a value of 41 comes back as 42; different offsets
// show which service answered.
int32_t EchoService::echoInt(int32_t value) {
    lastTid = int32_t(syscall(SYS_gettid));
    lastCallerPid = IPCThreadState::self()->getCallingPid();
    lastCallerUid = int32_t(IPCThreadState::self()->getCallingUid());
    calls++;
    return value + mOffset;
}

int32_t EchoService::callBinder(const sp<IBinder>& binder, int32_t value) {
    const sp<IEcho> other = interface_cast<IEcho>(binder);
    // A null binder gives a null interface and the answer -1.
    return other != nullptr ? other->echoInt(value) : -1;
}

void EchoService::store(const sp<IBinder>& binder) {
    std::lock_guard<std::mutex> guard(mLock);
    mStored = binder;
}

void EchoService::drop() {
    // Declared before the guard and so destroyed after it: the reference is let go with mLock
    // already released. If it was the last one, the destructor it runs could otherwise meet the
    // held lock.
    sp<IBinder> old;
    std::lock_guard<std::mutex> guard(mLock);
    old = mStored;
    mStored.clear();
}

bool EchoService::signalEntered() {
    const char byte = 'b';
    // Without a descriptor there is nobody to tell, which counts as success.
    return mEnteredFd < 0 || write(mEnteredFd, &byte, 1) == 1;
}

status_t EchoService::block() {
    if (!signalEntered()) return UNKNOWN_ERROR;
    // pause() returns after a handled signal, hence the loop.
    for (;;) pause();
}

// Tells the test that the call is inside, then waits for one byte at the gate. Each byte lets one
// held call go; end of file or a read error ends it with UNKNOWN_ERROR, while an interrupted read
// is repeated.
status_t EchoService::hold() {
    if (!signalEntered()) return UNKNOWN_ERROR;
    char byte;
    ssize_t n;
    do {
        n = read(mGateFd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? NO_ERROR : UNKNOWN_ERROR;
}

status_t EchoService::onewaySeq(int32_t seq, const sp<IBinder>&) {
    // Counted on entry and taken back only after the yields below, so a second delivery in that
    // span sees 2. Deliveries made strictly one after another leave maxConcurrent at 1.
    const int32_t active = ++mActive;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mLog.seqs.push_back(seq);
        mLog.maxConcurrent = std::max(mLog.maxConcurrent, active);
        mLog.lastOnewayPid = IPCThreadState::self()->getCallingPid();
    }
    // Give a second delivery the chance to overlap, were it (wrongly) made.
    for (int i = 0; i < 50; ++i) sched_yield();
    --mActive;
    return NO_ERROR;
}

IEcho::Log EchoService::getLog() {
    std::lock_guard<std::mutex> guard(mLock);
    // The copy is made before the guard is released, so the caller gets numbers that belong
    // together.
    return mLog;
}

IEcho::Caller EchoService::who() {
    Caller c;
    c.pid = IPCThreadState::self()->getCallingPid();
    c.uid = int32_t(IPCThreadState::self()->getCallingUid());
    c.threadName = testsupport::threadName();
    c.tid = int32_t(syscall(SYS_gettid));
    return c;
}

sp<IBinder> EchoService::newSession() {
    // The service keeps no reference of its own, so the session lasts only as long as others hold
    // it.
    return new Tracked(&gLiveSessions);
}

int32_t EchoService::liveSessions() {
    return gLiveSessions.load();
}

status_t EchoService::echoBlob(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
    *out = in;
    return NO_ERROR;
}

void EchoService::startCallbacks(const sp<IBinder>& binder) {
    // The lambda holds its own strong reference, which keeps the binder usable after the starting
    // call has returned. The thread is detached and nothing joins it.
    std::thread([binder] {
        for (int32_t i = 0;; ++i) {
            Parcel data, reply;
            begin(data).writeInt32(i);
            // The first failed call, as when the receiver has died, ends the thread and drops its
            // reference. Until then it sends 0, 1, 2 and so on, each after the reply to the one
            // before.
            if (binder->transact(ECHO_INT, data, &reply) != NO_ERROR) return;
        }
    }).detach();
}

// Passes the value along the stored binders until hops runs out, and only the last service adds
// its offset. relay(5, 2) asks the next service for relay(5, 1), that one asks for relay(5, 0),
// and there echoInt(5) answers. A service with nothing stored ends the chain with -1.
int32_t EchoService::relay(int32_t value, int32_t hops) {
    if (hops == 0) return echoInt(value);
    sp<IBinder> next;
    {
        // Held just for the copy. A chain may lead back to this service on another thread, which
        // would wait forever for a lock kept across the outgoing call.
        std::lock_guard<std::mutex> guard(mLock);
        next = mStored;
    }
    const sp<IEcho> echo = interface_cast<IEcho>(next);
    return echo != nullptr ? echo->relay(value, hops - 1) : -1;
}

status_t EchoService::failWith(status_t status) {
    return status;
}

status_t EchoService::replyBlob(int32_t size, std::vector<uint8_t>* out) {
    out->resize(size_t(std::max(size, 0)));
    // Each byte depends on its position alone, so the receiver can check the content without a
    // copy of it.
    for (size_t i = 0; i < out->size(); ++i) (*out)[i] = blobByte(i);
    return NO_ERROR;
}

status_t EchoService::dump(int fd, const android::Vector<android::String16>&) {
    return write(fd, kDumpReport, sizeof kDumpReport) == ssize_t(sizeof kDumpReport) ? android::NO_ERROR
                                                                                      : android::UNKNOWN_ERROR;
}

// Asks the stored service for a session and keeps it in mFetched, so that it outlives this call.
// Answers 1 for a session, 0 for a null one and -1 when no service is stored; the lock is free
// during the remote call.
int32_t EchoService::fetchSession() {
    sp<IBinder> from;
    {
        std::lock_guard<std::mutex> guard(mLock);
        from = mStored;
    }
    const sp<IEcho> echo = interface_cast<IEcho>(from);
    if (echo == nullptr) return -1;
    const sp<IBinder> session = echo->newSession();
    std::lock_guard<std::mutex> guard(mLock);
    mFetched = session;
    return session != nullptr ? 1 : 0;
}

// Runs on the thread that delivers the notice while the test reads from another, hence the lock
// here and in the getters. The weak pointer records who died without keeping that object alive.
void DeathCounter::binderDied(const wp<IBinder>& who) {
    std::lock_guard<std::mutex> guard(mLock);
    mDeaths++;
    mThread = testsupport::threadName();
    mWho = who;
}

int DeathCounter::count() {
    std::lock_guard<std::mutex> guard(mLock);
    return mDeaths;
}

std::string DeathCounter::threadSeen() {
    std::lock_guard<std::mutex> guard(mLock);
    return mThread;
}

wp<IBinder> DeathCounter::who() {
    std::lock_guard<std::mutex> guard(mLock);
    return mWho;
}

sp<IEcho> lookup(const char* name) {
    // checkService asks once and does not wait for the name to appear, so an unregistered name
    // gives null.
    return interface_cast<IEcho>(defaultServiceManager()->checkService(String16(name)));
}

// Returns only on failure, with 10 when the name could not be registered and 11 when the ready
// byte could not be written.
int serveEcho(const char* name, int readyFd, int gateFd, int offset, int enteredFd, int maxThreads) {
    sp<ProcessState> proc = ProcessState::self();
    // Set before the pool starts, so that the limit holds from its first thread. A negative value
    // keeps the library's default.
    if (maxThreads >= 0) proc->setThreadPoolMaxThreadCount(size_t(maxThreads));
    proc->startThreadPool();
    const status_t st =
        defaultServiceManager()->addService(String16(name), new EchoService(offset, enteredFd, gateFd));
    if (st != NO_ERROR) return 10;
    const char byte = 'r';
    // Sent only after the registration succeeded, so whoever reads the byte can look the name up
    // at once.
    if (write(readyFd, &byte, 1) != 1) return 11;
    // The pool threads serve the calls; this thread only keeps the process alive until it is
    // killed.
    for (;;) pause();
}

}  // namespace ipctest
