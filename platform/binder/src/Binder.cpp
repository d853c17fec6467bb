// IBinder's defaults, BBinder (a local object) and BpRefBase (the proxy base).
#include <binder/Binder.h>

#include <android/log.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>

#include <map>
#include <mutex>

namespace android {

namespace {
const char kTag[] = "Binder";
}

// ---------------------------------------------------------------------------

IBinder::IBinder() : RefBase() {}

IBinder::~IBinder() {}

sp<IInterface> IBinder::queryLocalInterface(const String16& /*descriptor*/) {
    return NULL;
}

bool IBinder::checkSubclass(const void* /*subclassID*/) const {
    return false;
}

BBinder* IBinder::localBinder() {
    return NULL;
}

BpBinder* IBinder::remoteBinder() {
    return NULL;
}

// ---------------------------------------------------------------------------

// Objects attached with attachObject(), created on first use.
class BBinder::Extras {
public:
    struct Entry {
        void* object;
        void* cleanupCookie;
        IBinder::object_cleanup_func func;
    };

    std::mutex mLock;
    std::map<const void*, Entry> mObjects;
};

BBinder::BBinder() : mExtras(NULL), mReserved0(NULL) {}

BBinder::~BBinder() {
    Extras* e = mExtras;
    if (e == NULL) return;
    for (auto& it : e->mObjects) {
        if (it.second.func != NULL) it.second.func(it.first, it.second.object, it.second.cleanupCookie);
    }
    delete e;
}

const String16& BBinder::getInterfaceDescriptor() const {
    // Never destroyed: may be asked from threads that outlive static destruction.
    static const String16* const empty = new String16();
    __android_log_print(ANDROID_LOG_WARN, kTag, "reached BBinder::getInterfaceDescriptor (this=%p)", this);
    return *empty;
}

bool BBinder::isBinderAlive() const {
    return true;
}

status_t BBinder::pingBinder() {
    return NO_ERROR;
}

status_t BBinder::dump(int /*fd*/, const Vector<String16>& /*args*/) {
    return NO_ERROR;
}

status_t BBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    data.setDataPosition(0);

    status_t err = NO_ERROR;
    switch (code) {
        case PING_TRANSACTION:
            if (reply != NULL) reply->writeInt32(pingBinder());
            break;
        default:
            err = onTransact(code, data, reply, flags);
            break;
    }

    if (reply != NULL) reply->setDataPosition(0);
    return err;
}

status_t BBinder::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t /*flags*/) {
    switch (code) {
        case INTERFACE_TRANSACTION:
            if (reply != NULL) reply->writeString16(getInterfaceDescriptor());
            return NO_ERROR;

        case DUMP_TRANSACTION: {
            int fd = data.readFileDescriptor();
            int32_t argc = data.readInt32();
            Vector<String16> args;
            for (int32_t i = 0; i < argc && data.dataAvail() > 0; i++) {
                size_t before = data.dataPosition();
                args.add(data.readString16());
                // A tail too short for a length word is not consumed: stop there
                // rather than spin through a sender's huge count.
                if (data.dataPosition() == before) break;
            }
            return dump(fd, args);
        }

        case SYSPROPS_TRANSACTION:
            // There are no system properties to reload here.
            return NO_ERROR;

        default:
            return UNKNOWN_TRANSACTION;
    }
}

status_t BBinder::linkToDeath(const sp<DeathRecipient>& /*recipient*/, void* /*cookie*/, uint32_t /*flags*/) {
    return INVALID_OPERATION;
}

status_t BBinder::unlinkToDeath(const wp<DeathRecipient>& /*recipient*/, void* /*cookie*/, uint32_t /*flags*/,
                                wp<DeathRecipient>* /*outRecipient*/) {
    return INVALID_OPERATION;
}

void BBinder::attachObject(const void* objectID, void* object, void* cleanupCookie,
                           object_cleanup_func func) {
    Extras* e = __atomic_load_n(&mExtras, __ATOMIC_ACQUIRE);
    if (e == NULL) {
        Extras* fresh = new Extras;
        if (__atomic_compare_exchange_n(&mExtras, &e, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
            e = fresh;
        } else {
            delete fresh;  // another thread won; `e` now holds its table
        }
    }
    std::lock_guard<std::mutex> lock(e->mLock);
    if (e->mObjects.count(objectID) != 0) {
        __android_log_print(
            ANDROID_LOG_ERROR, kTag,
            "Trying to attach object ID %p to binder %p with object %p, but object ID already in use",
            objectID, this, object);
        return;
    }
    e->mObjects[objectID] = Extras::Entry{object, cleanupCookie, func};
}

void* BBinder::findObject(const void* objectID) const {
    Extras* e = __atomic_load_n(&mExtras, __ATOMIC_ACQUIRE);
    if (e == NULL) return NULL;
    std::lock_guard<std::mutex> lock(e->mLock);
    auto it = e->mObjects.find(objectID);
    return it == e->mObjects.end() ? NULL : it->second.object;
}

void BBinder::detachObject(const void* objectID) {
    Extras* e = __atomic_load_n(&mExtras, __ATOMIC_ACQUIRE);
    if (e == NULL) return;
    std::lock_guard<std::mutex> lock(e->mLock);
    e->mObjects.erase(objectID);
}

BBinder* BBinder::localBinder() {
    return this;
}

// ---------------------------------------------------------------------------

namespace {
enum { kRemoteAcquired = 0x00000001 };
}

BpRefBase::BpRefBase(const sp<IBinder>& o) : mRemote(o.get()), mRefs(NULL), mState(0) {
    // The proxy object may be promoted from weak references after its last strong
    // one went (through onIncStrongAttempted).
    extendObjectLifetime(OBJECT_LIFETIME_WEAK);

    if (mRemote != NULL) {
        mRemote->incStrong(this);  // handed over to the first strong reference on us
        mRefs = mRemote->createWeak(this);
    }
}

BpRefBase::~BpRefBase() {
    if (mRemote != NULL) {
        // Never strongly referenced: the constructor's strong reference is still ours.
        if (!(__atomic_load_n(&mState, __ATOMIC_ACQUIRE) & kRemoteAcquired)) mRemote->decStrong(this);
        mRefs->decWeak(this);
    }
}

void BpRefBase::onFirstRef() {
    __atomic_fetch_or(&mState, kRemoteAcquired, __ATOMIC_ACQ_REL);
}

void BpRefBase::onLastStrongRef(const void* /*id*/) {
    if (mRemote != NULL) mRemote->decStrong(this);
}

bool BpRefBase::onIncStrongAttempted(uint32_t /*flags*/, const void* /*id*/) {
    return mRemote != NULL ? mRefs->attemptIncStrong(this) : false;
}

}  // namespace android
