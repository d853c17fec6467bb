#include "EchoService.h"

#include <testsupport/Process.h>

#include <binder/IPCThreadState.h>

#include <sched.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

namespace ipctest {

using namespace android;

IMPLEMENT_META_INTERFACE(Echo, "test.IEcho");

namespace {

std::atomic<int> gLiveSessions{0};

Parcel& begin(Parcel& data) {
    data.writeInterfaceToken(IEcho::descriptor);
    return data;
}

}  // namespace

BpEcho::BpEcho(const sp<IBinder>& impl) : BpInterface<IEcho>(impl) {}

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

status_t BpEcho::block() {
    Parcel data, reply;
    begin(data);
    return remote()->transact(BLOCK, data, &reply);
}

status_t BpEcho::onewaySeq(int32_t seq) {
    Parcel data;
    begin(data).writeInt32(seq);
    return remote()->transact(ONEWAY_SEQ, data, nullptr, IBinder::FLAG_ONEWAY);
}

IEcho::Log BpEcho::getLog() {
    Parcel data, reply;
    begin(data);
    remote()->transact(GET_LOG, data, &reply);
    Log log;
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
    out->resize(size_t(std::max(reply.readInt32(), 0)));
    if (!out->empty()) reply.read(out->data(), out->size());
    return status;
}

void BpEcho::startCallbacks(const sp<IBinder>& binder) {
    Parcel data, reply;
    begin(data).writeStrongBinder(binder);
    remote()->transact(START_CALLBACKS, data, &reply);
}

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
        case ONEWAY_SEQ:
            CHECK_INTERFACE(IEcho, data, reply);
            return onewaySeq(data.readInt32());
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
            if (!in.empty() && data.read(in.data(), in.size()) != NO_ERROR) return BAD_VALUE;
            std::vector<uint8_t> out;
            echoBlob(in, &out);
            reply->writeInt32(int32_t(out.size()));
            reply->write(out.data(), out.size());
            return NO_ERROR;
        }
        default:
            return BBinder::onTransact(code, data, reply, flags);
    }
}

int32_t EchoService::echoInt(int32_t value) {
    lastTid = int32_t(syscall(SYS_gettid));
    calls++;
    return value + mOffset;
}

int32_t EchoService::callBinder(const sp<IBinder>& binder, int32_t value) {
    const sp<IEcho> other = interface_cast<IEcho>(binder);
    return other != nullptr ? other->echoInt(value) : -1;
}

void EchoService::store(const sp<IBinder>& binder) {
    std::lock_guard<std::mutex> guard(mLock);
    mStored = binder;
}

void EchoService::drop() {
    sp<IBinder> old;
    std::lock_guard<std::mutex> guard(mLock);
    old = mStored;
    mStored.clear();
}

status_t EchoService::block() {
    if (mEnteredFd >= 0) {
        const char byte = 'b';
        if (write(mEnteredFd, &byte, 1) != 1) return UNKNOWN_ERROR;
    }
    for (;;) pause();
}

status_t EchoService::onewaySeq(int32_t seq) {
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
    std::thread([binder] {
        for (int32_t i = 0;; ++i) {
            Parcel data, reply;
            begin(data).writeInt32(i);
            if (binder->transact(ECHO_INT, data, &reply) != NO_ERROR) return;
        }
    }).detach();
}

}  // namespace ipctest
