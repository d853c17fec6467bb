/*
 * Stands in for an object of another process, known here by a handle: calls go through transact()
 * to the calling thread's IPCThreadState, and a DEAD_OBJECT answer or the death notice marks the
 * proxy dead, after which transact() refuses without sending. One mutex, mLock, guards the
 * descriptor cache, the attached objects and the list of death recipients. The notice is requested
 * with the first recipient and withdrawn with the last, and sendObituary() passes it on once.
 */
#include <binder/BpBinder.h>

#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>

#include <android/log.h>

#include <cstdlib>

namespace android {

BpBinder::ObjectManager::ObjectManager() {}

BpBinder::ObjectManager::~ObjectManager() {
    kill();
}

void BpBinder::ObjectManager::attach(const void* objectID, void* object, void* cleanupCookie,
                                     IBinder::object_cleanup_func func) {
    entry_t e;
    e.object = object;
    e.cleanupCookie = cleanupCookie;
    e.func = func;
    // A taken ID keeps its first entry: the new object is not stored and its cleanup function will
    // not run, so it stays with the caller.
    if (mObjects.indexOfKey(objectID) >= 0) {
        __android_log_print(ANDROID_LOG_ERROR, "Binder",
                            "Trying to attach object ID %p to binder ObjectManager %p", objectID, this);
        return;
    }
    mObjects.add(objectID, e);
}

void* BpBinder::ObjectManager::find(const void* objectID) const {
    const ssize_t i = mObjects.indexOfKey(objectID);
    return i >= 0 ? mObjects.valueAt(size_t(i)).object : nullptr;
}

// Drops the entry without running its cleanup function, unlike kill().
void BpBinder::ObjectManager::detach(const void* objectID) {
    mObjects.removeItem(objectID);
}

// Also runs from the destructor of mObjects, which follows the body of ~BpBinder: by then the
// handle has been expunged, so cleanup functions must not count on a working proxy.
void BpBinder::ObjectManager::kill() {
    const size_t n = mObjects.size();
    for (size_t i = 0; i < n; ++i) {
        const entry_t& e = mObjects.valueAt(i);
        if (e.func != nullptr) e.func(mObjects.keyAt(i), e.object, e.cleanupCookie);
    }
    mObjects.clear();
}

BpBinder::BpBinder(int32_t handle)
    : mHandle(handle), mAlive(1), mObitsSent(0), mObituaries(nullptr), mDeathRequested(false) {}

BpBinder::~BpBinder() {
    {
        std::lock_guard<std::mutex> guard(mLock);
        // The request carries this proxy's address, so it has to be withdrawn before the object
        // goes. After a delivered notice or the last unlink the flag is already false.
        if (mDeathRequested) IPCThreadState::self()->clearDeathNotification(mHandle, this);
        delete mObituaries;
        mObituaries = nullptr;
    }
    ProcessState::self()->expungeHandle(mHandle, this);
}

const String16& BpBinder::getInterfaceDescriptor() const {
    if (isBinderAlive()) {
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (mDescriptorCache.size() > 0) return mDescriptorCache;
        }
        // The lock is not held over the call, so two threads may both ask; the first non-empty
        // answer stays. Callers get a reference into the cache that outlives the lock, which is
        // why a filled cache is not written again. A failed call leaves it empty, and the next
        // caller asks anew.
        Parcel send, reply;
        const status_t err = const_cast<BpBinder*>(this)->transact(INTERFACE_TRANSACTION, send, &reply);
        if (err == NO_ERROR) {
            const String16 res(reply.readString16());
            std::lock_guard<std::mutex> guard(mLock);
            if (res.size() > 0 && mDescriptorCache.size() == 0) mDescriptorCache = res;
        }
    }
    std::lock_guard<std::mutex> guard(mLock);
    return mDescriptorCache;
}

bool BpBinder::isBinderAlive() const {
    return mAlive.load(std::memory_order_relaxed) != 0;
}

status_t BpBinder::pingBinder() {
    Parcel send, reply;
    const status_t err = transact(PING_TRANSACTION, send, &reply);
    if (err != NO_ERROR) return err;
    // Without this check a reply with no status in it could pass for a status of 0, which is
    // success.
    if (reply.dataSize() < sizeof(status_t)) return NOT_ENOUGH_DATA;
    return status_t(reply.readInt32());
}

status_t BpBinder::dump(int fd, const Vector<String16>& args) {
    Parcel send, reply;
    // Descriptor, count, strings: BBinder::onTransact reads them back in this order.
    send.writeFileDescriptor(fd);
    const size_t n = args.size();
    send.writeInt32(int32_t(n));
    for (size_t i = 0; i < n; ++i) send.writeString16(args[i]);
    return transact(DUMP_TRANSACTION, send, &reply);
}

status_t BpBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    if (mAlive.load(std::memory_order_relaxed) == 0) return DEAD_OBJECT;
    IPCThreadState* self = IPCThreadState::self();
    const status_t status = self->transactProxy(this, code, data, reply, flags);
    // On the kernel driver handle 0 names whichever process is the context manager, also
    // one that comes later: its absence does not make the proxy dead.
    if (status == DEAD_OBJECT && !(mHandle == 0 && self->process()->usesKernel()))
        mAlive.store(0, std::memory_order_relaxed);
    return status;
}

status_t BpBinder::linkToDeath(const sp<DeathRecipient>& recipient, void* cookie, uint32_t flags) {
    if (recipient == nullptr) {
        __android_log_print(ANDROID_LOG_FATAL, "BpBinder", "linkToDeath(): recipient must be non-NULL");
        abort();
    }
    Obituary ob;
    ob.recipient = recipient;
    ob.cookie = cookie;
    ob.flags = flags;
    // Held from the check of mObitsSent to the add, so a recipient is either in the list that
    // sendObituary() takes or refused with DEAD_OBJECT. The same recipient linked twice is listed,
    // and told, twice.
    std::lock_guard<std::mutex> guard(mLock);
    if (mObitsSent) return DEAD_OBJECT;
    if (mObituaries == nullptr) {
        mObituaries = new Vector<Obituary>();
        if (!mDeathRequested) {
            IPCThreadState::self()->requestDeathNotification(mHandle, this);
            mDeathRequested = true;
        }
    }
    mObituaries->add(ob);
    return NO_ERROR;
}

status_t BpBinder::unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie, uint32_t flags,
                                 wp<DeathRecipient>* outRecipient) {
    std::lock_guard<std::mutex> guard(mLock);
    if (mObitsSent) return DEAD_OBJECT;
    const size_t n = mObituaries != nullptr ? mObituaries->size() : 0;
    for (size_t i = 0; i < n; ++i) {
        const Obituary& obit = mObituaries->itemAt(i);
        // With a null recipient the cookie decides, otherwise the cookie is not looked at; the
        // flags must match in both cases. One call removes just the first match.
        if ((obit.recipient == recipient || (recipient == nullptr && obit.cookie == cookie)) &&
            obit.flags == flags) {
            // Copied before removeAt(), because obit refers to the element in the vector.
            if (outRecipient != nullptr) *outRecipient = obit.recipient;
            mObituaries->removeAt(i);
            if (mObituaries->size() == 0) {
                if (mDeathRequested) IPCThreadState::self()->clearDeathNotification(mHandle, this);
                mDeathRequested = false;
                delete mObituaries;
                mObituaries = nullptr;
            }
            return NO_ERROR;
        }
    }
    return NAME_NOT_FOUND;
}

void BpBinder::sendObituary() {
    Vector<Obituary>* obits;
    {
        // The list is taken out under the lock and called without it, so that binderDied() can
        // link, unlink or attach on this same proxy without deadlock. A second notice finds
        // mObitsSent set and tells nobody.
        std::lock_guard<std::mutex> guard(mLock);
        mAlive.store(0, std::memory_order_relaxed);
        if (mObitsSent) return;
        mObitsSent = 1;
        // The daemon sends one notice per request and forgets the request with it.
        mDeathRequested = false;
        obits = mObituaries;
        mObituaries = nullptr;
    }
    if (obits == nullptr) return;
    const wp<IBinder> who(this);
    for (size_t i = 0; i < obits->size(); ++i) {
        // Recipients are held weakly: one that has gone since it was linked is skipped.
        const sp<DeathRecipient> recipient = obits->itemAt(i).recipient.promote();
        if (recipient != nullptr) recipient->binderDied(who);
    }
    delete obits;
}

void BpBinder::reportDeathLocked() {}

void BpBinder::attachObject(const void* objectID, void* object, void* cleanupCookie,
                            object_cleanup_func func) {
    std::lock_guard<std::mutex> guard(mLock);
    mObjects.attach(objectID, object, cleanupCookie, func);
}

void* BpBinder::findObject(const void* objectID) const {
    std::lock_guard<std::mutex> guard(mLock);
    return mObjects.find(objectID);
}

void BpBinder::detachObject(const void* objectID) {
    std::lock_guard<std::mutex> guard(mLock);
    mObjects.detach(objectID);
}

BpBinder* BpBinder::remoteBinder() {
    return this;
}

}  // namespace android
