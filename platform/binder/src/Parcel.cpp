// Parcel: the flat transaction buffer, its objects table and the references it holds.
//
// Invariants:
// - Every read checks its whole extent against mDataSize with overflow-safe arithmetic
//   and copies with memcpy (items are only 4-byte aligned; objects hold 64-bit fields).
// - While the parcel owns its data, mHeld[i] records what the parcel holds for
//   mObjects[i] (a strong or weak reference, an owned fd); releases use that record,
//   never the bytes, which the writer may have overwritten since.
// - Borrowed data (ipcSetDataReference) is never written: any write first copies it
//   into an owned buffer, taking references on the objects kept, and gives the
//   borrowed buffer back to its owner.
#include <binder/Parcel.h>

#include <android/log.h>
#include <binder/Binder.h>
#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/ProcessState.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "FlatBinderObject.h"

namespace android {

namespace {

const char kTag[] = "Parcel";

// The strict-mode word's "gather penalties" bit, always set in an interface token.
const int32_t kStrictModePenaltyGather = 0x100;

// Building or checking a parcel must not connect this process to the daemon: a thread
// without binder state has policy 0, so its state is only made when there is
// something to keep.
int32_t threadStrictModePolicy() {
    IPCThreadState* threadState = IPCThreadState::selfOrNull();
    return threadState != NULL ? threadState->getStrictModePolicy() : 0;
}

void adoptStrictModePolicy(IPCThreadState* threadState, int32_t policy) {
    if (threadState == NULL) threadState = IPCThreadState::selfOrNull();
    if (threadState == NULL) {
        if ((policy & ~kStrictModePenaltyGather) == 0) return;
        threadState = IPCThreadState::self();
    }
    // A one-way caller's policy does not carry over to this thread.
    if ((threadState->getLastTransactionBinderFlags() & IBinder::FLAG_ONEWAY) != 0) policy = 0;
    threadState->setStrictModePolicy(policy);
}

// Written into every object's flags: any priority, and the receiver accepts fds.
const uint32_t kObjectFlags = 0x7f | FLAT_BINDER_FLAG_ACCEPTS_FDS;

// A reply's leading code announcing a header to skip.
const int32_t kExHasReplyHeader = -128;

// No single item, and no parcel, grows beyond what an int32 length can describe.
const size_t kMaxParcelSize = INT32_MAX;

const size_t kObjectSize = sizeof(flat_binder_object);

// From this size on, a write is sized exactly rather than with growth slack; below it
// the allocator serves buffers from its pools whatever their slack.
const size_t kLargeItem = 64 * 1024;

// One large data buffer waits for the process's next large parcel. The allocator gives
// the top of its heap back to the system once it passes a threshold that it derives
// from the sizes it has seen: a parcel built and copied on every call would have its
// buffers given back on each free and faulted in again on each write (and a 32-bit
// allocator maps and unmaps every block of more than 512 KB). At most one buffer, of at
// most kKeptMax bytes (about the largest transaction), is kept.
const size_t kKeptMax = 2 * 1024 * 1024;
std::atomic<uint8_t*> gKeptData{NULL};

bool keepable(size_t capacity) {
    return capacity >= kLargeItem && capacity <= kKeptMax;
}

// A buffer of at least `desired` bytes for a parcel without data; its size in *capacity.
uint8_t* allocData(size_t desired, size_t* capacity) {
    uint8_t* data = keepable(desired) ? gKeptData.exchange(NULL) : NULL;
    if (data != NULL) {
        *capacity = malloc_usable_size(data);
        if (*capacity >= desired) return data;
        free(data);
    }
    *capacity = desired;
    return static_cast<uint8_t*>(malloc(desired));
}

void releaseData(uint8_t* data, size_t capacity) {
    uint8_t* none = NULL;
    if (data != NULL && keepable(capacity) && gKeptData.compare_exchange_strong(none, data)) return;
    free(data);
}

// PAD_SIZE of the wire rules, refusing lengths whose padding would overflow.
inline bool padSize(size_t len, size_t* out) {
    if (len > kMaxParcelSize) return false;
    *out = (len + 3) & ~static_cast<size_t>(3);
    return true;
}

void noRelease(Parcel*, const uint8_t*, size_t, const size_t*, size_t, void*) {}

BBinder* localFromCookie(binder_uintptr_t cookie) {
    return reinterpret_cast<BBinder*>(static_cast<uintptr_t>(cookie));
}

}  // namespace

struct Parcel::HeldRef {
    enum Kind : uint8_t { NONE, STRONG, WEAK, OWNED_FD };
    Kind kind;
    int fd;
    RefBase* strong;
    RefBase::weakref_type* weak;

    static HeldRef none() { return HeldRef{NONE, -1, NULL, NULL}; }

    // Takes a new reference of the same kind as `other` on the same thing (an fd is
    // duplicated by the caller, not here).
    void acquire(const void* who) const {
        if (kind == STRONG) strong->incStrong(who);
        if (kind == WEAK) weak->incWeak(who);
    }

    void release(const void* who) const {
        switch (kind) {
            case STRONG:
                strong->decStrong(who);
                break;
            case WEAK:
                weak->decWeak(who);
                break;
            case OWNED_FD:
                close(fd);
                break;
            case NONE:
                break;
        }
    }
};

// The reference an object of borrowed data stands for, taken anew. The transport has
// translated these objects: a BINDER cookie is one of this process's own objects.
Parcel::HeldRef Parcel::acquireFromFlat(const flat_binder_object& obj, const void* who) {
    switch (obj.type) {
        case BINDER_TYPE_BINDER:
            if (obj.cookie != 0) {
                IBinder* b = localFromCookie(obj.cookie);
                b->incStrong(who);
                return HeldRef{HeldRef::STRONG, -1, b, NULL};
            }
            break;
        case BINDER_TYPE_WEAK_BINDER:
            if (obj.binder != 0) {
                RefBase::weakref_type* refs =
                    reinterpret_cast<RefBase::weakref_type*>(static_cast<uintptr_t>(obj.binder));
                refs->incWeak(who);
                return HeldRef{HeldRef::WEAK, -1, NULL, refs};
            }
            break;
        case BINDER_TYPE_HANDLE: {
            sp<IBinder> b = ProcessState::self()->getStrongProxyForHandle(static_cast<int32_t>(obj.handle));
            if (b != NULL) {
                b->incStrong(who);
                return HeldRef{HeldRef::STRONG, -1, b.get(), NULL};
            }
            break;
        }
        case BINDER_TYPE_WEAK_HANDLE: {
            wp<IBinder> b = ProcessState::self()->getWeakProxyForHandle(static_cast<int32_t>(obj.handle));
            // Tested on the object, not its counts, so the optimiser sees that the
            // wp's destructor only touches counts that exist.
            if (b.unsafe_get() != NULL) {
                b.get_refs()->incWeak(who);
                return HeldRef{HeldRef::WEAK, -1, NULL, b.get_refs()};
            }
            break;
        }
        default:
            break;
    }
    return HeldRef::none();
}

// ---------------------------------------------------------------------------

Parcel::Parcel() {
    initState();
}

Parcel::~Parcel() {
    freeDataNoInit();
}

void Parcel::initState() {
    mError = NO_ERROR;
    mData = NULL;
    mDataSize = 0;
    mDataCapacity = 0;
    mDataPos = 0;
    mObjects = NULL;
    mHeld = NULL;
    mObjectsSize = 0;
    mObjectsCapacity = 0;
    mNextObjectHint = 0;
    mHasFds = false;
    mFdsKnown = true;
    mAllowFds = true;
    mOwner = NULL;
    mOwnerCookie = NULL;
}

void Parcel::releaseObjects() {
    if (mHeld == NULL) return;
    for (size_t i = mObjectsSize; i > 0; i--) {
        mHeld[i - 1].release(this);
        mHeld[i - 1] = HeldRef::none();
    }
}

void Parcel::freeDataNoInit() {
    if (mOwner != NULL) {
        mOwner(this, mData, mDataSize, mObjects, mObjectsSize, mOwnerCookie);
    } else {
        releaseObjects();
        releaseData(mData, mDataCapacity);
        free(mObjects);
        free(mHeld);
    }
}

void Parcel::freeData() {
    freeDataNoInit();
    initState();
}

const uint8_t* Parcel::data() const {
    return mData;
}

size_t Parcel::dataSize() const {
    return mDataSize > mDataPos ? mDataSize : mDataPos;
}

size_t Parcel::dataAvail() const {
    return mDataSize > mDataPos ? mDataSize - mDataPos : 0;
}

size_t Parcel::dataPosition() const {
    return mDataPos;
}

size_t Parcel::dataCapacity() const {
    return mDataCapacity;
}

status_t Parcel::setDataSize(size_t size) {
    if (size > kMaxParcelSize) return BAD_VALUE;
    status_t err = continueWrite(size);
    if (err == NO_ERROR) {
        if (size > mDataSize) memset(mData + mDataSize, 0, size - mDataSize);
        mDataSize = size;
    }
    return err;
}

void Parcel::setDataPosition(size_t pos) const {
    mDataPos = pos;
    mNextObjectHint = 0;
}

status_t Parcel::setDataCapacity(size_t size) {
    if (size > kMaxParcelSize) return BAD_VALUE;
    if (size > mDataCapacity) return continueWrite(size);
    return NO_ERROR;
}

status_t Parcel::setData(const uint8_t* buffer, size_t len) {
    if (len > kMaxParcelSize) return BAD_VALUE;
    status_t err = restartWrite(len);
    if (err == NO_ERROR && len > 0) {
        memcpy(mData, buffer, len);
        mDataSize = len;
        mFdsKnown = false;
    }
    return err;
}

status_t Parcel::appendFrom(const Parcel* parcel, size_t offset, size_t len) {
    if (len == 0) return NO_ERROR;
    if (offset > parcel->mDataSize || len > parcel->mDataSize - offset) return BAD_VALUE;

    // Appending a parcel to itself: the source bytes move or go as the data grows.
    std::vector<uint8_t> selfCopy;
    const uint8_t* src = parcel->mData + offset;
    if (parcel == this) {
        selfCopy.assign(src, src + len);
        src = selfCopy.data();
    }

    // Objects lying wholly in the range come along, each with a reference of its own.
    struct Pending {
        size_t relOff;
        HeldRef held;
    };
    std::vector<Pending> pending;
    for (size_t i = 0; i < parcel->mObjectsSize; i++) {
        const size_t off = parcel->mObjects[i];
        if (off < offset || off - offset > len || len - (off - offset) < kObjectSize) continue;
        flat_binder_object flat;
        memcpy(&flat, parcel->mData + off, kObjectSize);
        HeldRef held = HeldRef::none();
        if (flat.type == BINDER_TYPE_FD) {
            held.kind = HeldRef::OWNED_FD;  // duplicated below
        } else if (parcel->mHeld != NULL && parcel->mHeld[i].kind != HeldRef::NONE) {
            held = parcel->mHeld[i];
            held.acquire(this);
        } else {
            held = acquireFromFlat(flat, this);
        }
        pending.push_back(Pending{static_cast<size_t>(off - offset), held});
    }

    auto dropPending = [&]() {
        for (const Pending& p : pending) {
            if (p.held.kind != HeldRef::OWNED_FD) p.held.release(this);
        }
    };
    status_t err = pending.empty() ? NO_ERROR : growObjects(mObjectsSize + pending.size());
    const size_t startPos = mDataPos;
    uint8_t* dst = err == NO_ERROR ? reserve(len) : NULL;
    if (dst == NULL) {
        dropPending();
        if (err != NO_ERROR) return err;
        return mError != NO_ERROR ? mError : BAD_VALUE;
    }
    memcpy(dst, src, len);
    finishWrite(len);

    for (Pending& p : pending) {
        const size_t off = startPos + p.relOff;
        if (p.held.kind == HeldRef::OWNED_FD) {
            // The copy owns a descriptor of its own.
            flat_binder_object flat;
            memcpy(&flat, mData + off, kObjectSize);
            p.held.fd = dup(static_cast<int>(flat.handle));
            flat.handle = static_cast<uint32_t>(p.held.fd);
            flat.cookie = 1;
            memcpy(mData + off, &flat, kObjectSize);
            mHasFds = mFdsKnown = true;
            if (!mAllowFds) err = FDS_NOT_ALLOWED;
        }
        mObjects[mObjectsSize] = off;
        mHeld[mObjectsSize] = p.held;
        mObjectsSize++;
    }
    return err;
}

bool Parcel::pushAllowFds(bool allowFds) {
    const bool origValue = mAllowFds;
    if (!allowFds) mAllowFds = false;
    return origValue;
}

void Parcel::restoreAllowFds(bool lastValue) {
    mAllowFds = lastValue;
}

bool Parcel::hasFileDescriptors() const {
    if (!mFdsKnown) scanForFds();
    return mHasFds;
}

status_t Parcel::writeInterfaceToken(const String16& interface) {
    writeInt32(threadStrictModePolicy() | kStrictModePenaltyGather);
    return writeString16(interface);
}

bool Parcel::checkInterface(IBinder* binder) const {
    return enforceInterface(binder->getInterfaceDescriptor());
}

bool Parcel::enforceInterface(const String16& interface, IPCThreadState* threadState) const {
    adoptStrictModePolicy(threadState, readInt32());
    const String16 str(readString16());
    if (str == interface) return true;
    __android_log_print(ANDROID_LOG_WARN, kTag, "**** enforceInterface() expected '%s' but read '%s'",
                        String8(interface).string(), String8(str).string());
    return false;
}

const size_t* Parcel::objects() const {
    return mObjects;
}

size_t Parcel::objectsCount() const {
    return mObjectsSize;
}

status_t Parcel::errorCheck() const {
    return mError;
}

void Parcel::setError(status_t err) {
    mError = err;
}

// ---------------------------------------------------------------------------
// Growth

status_t Parcel::finishWrite(size_t len) {
    mDataPos += len;
    if (mDataPos > mDataSize) mDataSize = mDataPos;
    return NO_ERROR;
}

uint8_t* Parcel::reserve(size_t len) {
    if (mDataPos > kMaxParcelSize || len > kMaxParcelSize - mDataPos) return NULL;
    const size_t end = mDataPos + len;
    if (mOwner != NULL || end > mDataCapacity) {
        if (growData(end, len) != NO_ERROR) return NULL;
    }
    // A position set past the data leaves a gap: it reads as zeroes.
    if (mDataPos > mDataSize) memset(mData + mDataSize, 0, mDataPos - mDataSize);
    return mData + mDataPos;
}

// Room for data up to `end`, for a write of `len` bytes. A parcel grows by half again
// what it needs, so that many small writes stay cheap. A large item that outweighs
// what the parcel already holds (a blob in a fresh parcel) gets just the room it
// needs: the slack would be a third of a buffer that is seldom written, and a buffer
// sized as a plain copy of the data is kept or given back by the allocator as such a
// copy is. A run of large items still grows geometrically: an item sized exactly is
// larger than all the data before it, so such sizes at least double.
status_t Parcel::growData(size_t end, size_t len) {
    size_t newSize = end + end / 2;
    if (newSize > kMaxParcelSize || newSize < end) newSize = end;
    if (len >= kLargeItem && len > mDataSize) newSize = end;
    if (newSize < mDataCapacity) newSize = mDataCapacity;  // taking over borrowed data
    return continueWrite(newSize);
}

status_t Parcel::growObjects(size_t count) {
    if (mOwner != NULL) {
        status_t err = continueWrite(mDataCapacity);
        if (err != NO_ERROR) return err;
    }
    if (count <= mObjectsCapacity) return NO_ERROR;
    size_t newCap = ((count + 2) * 3) / 2;
    size_t* objects = static_cast<size_t*>(realloc(mObjects, newCap * sizeof(size_t)));
    if (objects == NULL) return mError = NO_MEMORY;
    mObjects = objects;
    HeldRef* held = static_cast<HeldRef*>(realloc(mHeld, newCap * sizeof(HeldRef)));
    if (held == NULL) return mError = NO_MEMORY;
    mHeld = held;
    for (size_t i = mObjectsCapacity; i < newCap; i++) mHeld[i] = HeldRef::none();
    mObjectsCapacity = newCap;
    return NO_ERROR;
}

status_t Parcel::reallocData(size_t desired) {
    size_t capacity = desired;
    uint8_t* data = mData == NULL ? allocData(desired, &capacity) : static_cast<uint8_t*>(realloc(mData, desired));
    if (data == NULL) return mError = NO_MEMORY;
    mData = data;
    mDataCapacity = capacity;
    return NO_ERROR;
}

status_t Parcel::restartWrite(size_t desired) {
    if (mOwner != NULL) {
        freeData();
        return continueWrite(desired);
    }

    releaseObjects();
    free(mObjects);
    free(mHeld);
    mObjects = NULL;
    mHeld = NULL;
    mObjectsSize = mObjectsCapacity = 0;
    mNextObjectHint = 0;
    mHasFds = false;
    mFdsKnown = true;
    mAllowFds = true;
    mDataSize = mDataPos = 0;

    if (desired > mDataCapacity) {
        status_t err = reallocData(desired);
        if (err != NO_ERROR) return err;
    }
    return NO_ERROR;
}

status_t Parcel::continueWrite(size_t desired) {
    // Objects that would no longer lie wholly inside the data are dropped.
    size_t objectsSize = mObjectsSize;
    if (desired < mDataSize) {
        size_t kept = 0;
        for (size_t i = 0; i < mObjectsSize; i++) {
            if (mObjects[i] <= desired && desired - mObjects[i] >= kObjectSize) kept = i + 1;
        }
        objectsSize = kept;
    }

    if (mOwner != NULL) {
        // Borrowed data: take a copy of our own and give the buffer back.
        if (desired == 0) {
            freeData();
            return NO_ERROR;
        }
        uint8_t* data = static_cast<uint8_t*>(calloc(desired, 1));
        if (data == NULL) return mError = NO_MEMORY;
        size_t* objects = NULL;
        HeldRef* held = NULL;
        if (objectsSize > 0) {
            objects = static_cast<size_t*>(malloc(objectsSize * sizeof(size_t)));
            held = static_cast<HeldRef*>(malloc(objectsSize * sizeof(HeldRef)));
            if (objects == NULL || held == NULL) {
                free(data);
                free(objects);
                free(held);
                return mError = NO_MEMORY;
            }
            memcpy(objects, mObjects, objectsSize * sizeof(size_t));
            for (size_t i = 0; i < objectsSize; i++) {
                flat_binder_object flat;
                memcpy(&flat, mData + mObjects[i], kObjectSize);
                held[i] = acquireFromFlat(flat, this);
            }
        }
        const size_t keep = mDataSize < desired ? mDataSize : desired;
        if (keep > 0) memcpy(data, mData, keep);
        // The owner closes the descriptors of its buffer: the copy keeps duplicates.
        for (size_t i = 0; i < objectsSize; i++) {
            flat_binder_object flat;
            memcpy(&flat, data + objects[i], kObjectSize);
            if (flat.type != BINDER_TYPE_FD) continue;
            const int fd = static_cast<int>(flat.handle) >= 0 ? fcntl(static_cast<int>(flat.handle), F_DUPFD_CLOEXEC, 0) : -1;
            held[i] = fd >= 0 ? HeldRef{HeldRef::OWNED_FD, fd, NULL, NULL} : HeldRef::none();
            flat.handle = static_cast<uint32_t>(fd);
            flat.cookie = fd >= 0 ? 1 : 0;
            memcpy(data + objects[i], &flat, kObjectSize);
        }
        mOwner(this, mData, mDataSize, mObjects, mObjectsSize, mOwnerCookie);
        mOwner = NULL;
        mOwnerCookie = NULL;

        mData = data;
        mObjects = objects;
        mHeld = held;
        mDataSize = keep;
        mDataCapacity = desired;
        mObjectsSize = mObjectsCapacity = objectsSize;
        mNextObjectHint = 0;
        if (mDataPos > desired) mDataPos = desired;
        return NO_ERROR;
    }

    if (objectsSize < mObjectsSize) {
        for (size_t i = objectsSize; i < mObjectsSize; i++) {
            mHeld[i].release(this);
            mHeld[i] = HeldRef::none();
        }
        mObjectsSize = objectsSize;
        mNextObjectHint = 0;
        mFdsKnown = false;
    }

    if (desired > mDataCapacity) {
        status_t err = reallocData(desired);
        if (err != NO_ERROR) return err;
    } else if (mDataSize > desired) {
        mDataSize = desired;
    }
    if (mDataPos > desired) mDataPos = desired;
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// Writes

status_t Parcel::write(const void* data, size_t len) {
    void* const d = writeInplace(len);
    if (d == NULL) return mError != NO_ERROR ? mError : BAD_VALUE;
    if (len > 0) memcpy(d, data, len);
    return NO_ERROR;
}

void* Parcel::writeInplace(size_t len) {
    size_t padded;
    if (!padSize(len, &padded)) return NULL;
    uint8_t* const d = reserve(padded);
    if (d == NULL) return NULL;
    if (padded != len) memset(d + len, 0, padded - len);
    finishWrite(padded);
    return d;
}

status_t Parcel::writeUnpadded(const void* data, size_t len) {
    uint8_t* const d = reserve(len);
    if (d == NULL) return mError != NO_ERROR ? mError : BAD_VALUE;
    if (len > 0) memcpy(d, data, len);
    return finishWrite(len);
}

template <class T>
status_t Parcel::writeAligned(T val) {
    uint8_t* const d = reserve(sizeof(T));
    if (d == NULL) return mError != NO_ERROR ? mError : BAD_VALUE;
    memcpy(d, &val, sizeof(T));
    return finishWrite(sizeof(T));
}

status_t Parcel::writeInt32(int32_t val) {
    return writeAligned(val);
}

status_t Parcel::writeUint32(uint32_t val) {
    return writeAligned(val);
}

status_t Parcel::writeInt64(int64_t val) {
    return writeAligned(val);
}

status_t Parcel::writeUint64(uint64_t val) {
    return writeAligned(val);
}

status_t Parcel::writeFloat(float val) {
    return writeAligned(val);
}

status_t Parcel::writeDouble(double val) {
    return writeAligned(val);
}

status_t Parcel::writeIntPtr(intptr_t val) {
    return writeAligned(val);
}

status_t Parcel::writeCString(const char* str) {
    return write(str, strlen(str) + 1);
}

status_t Parcel::writeString8(const String8& str) {
    if (str.bytes() > kMaxParcelSize - 1) return BAD_VALUE;
    status_t err = writeInt32(static_cast<int32_t>(str.bytes()));
    if (str.bytes() > 0 && err == NO_ERROR) err = write(str.string(), str.bytes() + 1);
    return err;
}

status_t Parcel::writeString16(const String16& str) {
    return writeString16(str.string(), str.size());
}

status_t Parcel::writeString16(const char16_t* str, size_t len) {
    if (str == NULL) return writeInt32(-1);
    if (len >= kMaxParcelSize / sizeof(char16_t)) return BAD_VALUE;

    status_t err = writeInt32(static_cast<int32_t>(len));
    if (err != NO_ERROR) return err;
    const size_t bytes = len * sizeof(char16_t);
    uint8_t* d = static_cast<uint8_t*>(writeInplace(bytes + sizeof(char16_t)));
    if (d == NULL) return mError != NO_ERROR ? mError : BAD_VALUE;
    if (bytes > 0) memcpy(d, str, bytes);
    memset(d + bytes, 0, sizeof(char16_t));
    return NO_ERROR;
}

status_t Parcel::writeStrongBinder(const sp<IBinder>& val) {
    flat_binder_object obj;
    memset(&obj, 0, sizeof(obj));
    obj.flags = kObjectFlags;
    obj.type = BINDER_TYPE_BINDER;
    HeldRef held = HeldRef::none();
    if (val != NULL) {
        BBinder* local = val->localBinder();
        if (local != NULL) {
            obj.binder = reinterpret_cast<uintptr_t>(local->getWeakRefs());
            obj.cookie = reinterpret_cast<uintptr_t>(local);
            held = HeldRef{HeldRef::STRONG, -1, val.get(), NULL};
            held.acquire(this);
        } else {
            BpBinder* proxy = val->remoteBinder();
            if (proxy == NULL) {
                __android_log_print(ANDROID_LOG_ERROR, kTag, "null proxy");
            } else {
                obj.type = BINDER_TYPE_HANDLE;
                obj.handle = static_cast<uint32_t>(proxy->handle());
                held = HeldRef{HeldRef::STRONG, -1, val.get(), NULL};
                held.acquire(this);
            }
        }
    }
    return writeObjectHolding(obj, false, held);
}

status_t Parcel::writeWeakBinder(const wp<IBinder>& val) {
    flat_binder_object obj;
    memset(&obj, 0, sizeof(obj));
    obj.flags = kObjectFlags;
    obj.type = BINDER_TYPE_BINDER;
    HeldRef held = HeldRef::none();
    if (val != NULL) {
        sp<IBinder> real = val.promote();
        if (real != NULL) {
            BBinder* local = real->localBinder();
            if (local != NULL) {
                obj.type = BINDER_TYPE_WEAK_BINDER;
                obj.binder = reinterpret_cast<uintptr_t>(local->getWeakRefs());
                obj.cookie = reinterpret_cast<uintptr_t>(local);
                held = HeldRef{HeldRef::WEAK, -1, NULL, local->getWeakRefs()};
                held.acquire(this);
            } else if (BpBinder* proxy = real->remoteBinder()) {
                obj.type = BINDER_TYPE_WEAK_HANDLE;
                obj.handle = static_cast<uint32_t>(proxy->handle());
                held = HeldRef{HeldRef::WEAK, -1, NULL, real->getWeakRefs()};
                held.acquire(this);
            }
        } else {
            __android_log_print(ANDROID_LOG_ERROR, kTag, "Unable to flatten weak binder: object is gone");
        }
    }
    return writeObjectHolding(obj, false, held);
}

status_t Parcel::writeInt32Array(size_t len, const int32_t* val) {
    if (val == NULL) return writeInt32(-1);
    if (len > kMaxParcelSize / sizeof(int32_t)) return BAD_VALUE;
    status_t err = writeInt32(static_cast<int32_t>(len));
    if (err == NO_ERROR) err = write(val, len * sizeof(int32_t));
    return err;
}

status_t Parcel::writeByteArray(size_t len, const uint8_t* val) {
    if (val == NULL) return writeInt32(-1);
    if (len > kMaxParcelSize) return BAD_VALUE;
    status_t err = writeInt32(static_cast<int32_t>(len));
    if (err == NO_ERROR) err = write(val, len);
    return err;
}

status_t Parcel::writeFileDescriptor(int fd, bool takeOwnership) {
    flat_binder_object obj;
    memset(&obj, 0, sizeof(obj));
    obj.type = BINDER_TYPE_FD;
    obj.flags = kObjectFlags;
    obj.handle = static_cast<uint32_t>(fd);
    obj.cookie = takeOwnership ? 1 : 0;
    HeldRef held = takeOwnership ? HeldRef{HeldRef::OWNED_FD, fd, NULL, NULL} : HeldRef::none();
    return writeObjectHolding(obj, true, held);
}

status_t Parcel::writeDupFileDescriptor(int fd) {
    int dupFd = dup(fd);
    if (dupFd < 0) return -errno;
    status_t err = writeFileDescriptor(dupFd, true);
    // Not recorded: nothing else would ever close the duplicate.
    if (err != NO_ERROR) close(dupFd);
    return err;
}

status_t Parcel::writeObject(const flat_binder_object& val, bool nullMetaData) {
    HeldRef held = HeldRef::none();
    if (nullMetaData || val.binder != 0) {
        if (val.type == BINDER_TYPE_FD) {
            if (val.cookie != 0) held = HeldRef{HeldRef::OWNED_FD, static_cast<int>(val.handle), NULL, NULL};
        } else {
            held = acquireFromFlat(val, this);
        }
    }
    return writeObjectHolding(val, nullMetaData, held);
}

// `held` has been taken for this parcel; it is kept if the object is recorded, else
// given back (an fd stays with the caller when the write fails).
status_t Parcel::writeObjectHolding(const flat_binder_object& val, bool nullMetaData, const HeldRef& held) {
    const bool record = nullMetaData || val.binder != 0;
    status_t err = NO_ERROR;
    uint8_t* d = NULL;
    if (val.type == BINDER_TYPE_FD && !mAllowFds) {
        err = FDS_NOT_ALLOWED;
    } else if (record) {
        err = growObjects(mObjectsSize + 1);
    }
    if (err == NO_ERROR) {
        d = reserve(kObjectSize);
        if (d == NULL) err = mError != NO_ERROR ? mError : BAD_VALUE;
    }
    if (err != NO_ERROR || !record) {
        if (held.kind != HeldRef::OWNED_FD) held.release(this);
        if (err != NO_ERROR) return err;
    }
    memcpy(d, &val, kObjectSize);
    if (val.type == BINDER_TYPE_FD) mHasFds = mFdsKnown = true;
    if (record) {
        mObjects[mObjectsSize] = mDataPos;
        mHeld[mObjectsSize] = held;
        mObjectsSize++;
    }
    return finishWrite(kObjectSize);
}

status_t Parcel::writeNoException() {
    return writeInt32(0);
}

// ---------------------------------------------------------------------------
// Reads

status_t Parcel::read(void* outData, size_t len) const {
    const void* d = readInplace(len);
    if (d == NULL) return NOT_ENOUGH_DATA;
    if (len > 0) memcpy(outData, d, len);
    return NO_ERROR;
}

const void* Parcel::readInplace(size_t len) const {
    size_t padded;
    if (!padSize(len, &padded)) return NULL;
    if (mDataPos > mDataSize || padded > mDataSize - mDataPos) return NULL;
    const void* d = mData + mDataPos;
    mDataPos += padded;
    return d;
}

template <class T>
status_t Parcel::readAligned(T* pArg) const {
    if (mDataPos > mDataSize || sizeof(T) > mDataSize - mDataPos) return NOT_ENOUGH_DATA;
    memcpy(pArg, mData + mDataPos, sizeof(T));
    mDataPos += sizeof(T);
    return NO_ERROR;
}

template <class T>
T Parcel::readAligned() const {
    T result;
    if (readAligned(&result) != NO_ERROR) result = 0;
    return result;
}

int32_t Parcel::readInt32() const {
    return readAligned<int32_t>();
}

status_t Parcel::readInt32(int32_t* pArg) const {
    return readAligned(pArg);
}

uint32_t Parcel::readUint32() const {
    return readAligned<uint32_t>();
}

status_t Parcel::readUint32(uint32_t* pArg) const {
    return readAligned(pArg);
}

int64_t Parcel::readInt64() const {
    return readAligned<int64_t>();
}

status_t Parcel::readInt64(int64_t* pArg) const {
    return readAligned(pArg);
}

uint64_t Parcel::readUint64() const {
    return readAligned<uint64_t>();
}

status_t Parcel::readUint64(uint64_t* pArg) const {
    return readAligned(pArg);
}

float Parcel::readFloat() const {
    return readAligned<float>();
}

status_t Parcel::readFloat(float* pArg) const {
    return readAligned(pArg);
}

double Parcel::readDouble() const {
    return readAligned<double>();
}

status_t Parcel::readDouble(double* pArg) const {
    return readAligned(pArg);
}

intptr_t Parcel::readIntPtr() const {
    return readAligned<intptr_t>();
}

status_t Parcel::readIntPtr(intptr_t* pArg) const {
    return readAligned(pArg);
}

const char* Parcel::readCString() const {
    if (mDataPos >= mDataSize) return NULL;
    const size_t avail = mDataSize - mDataPos;
    const char* str = reinterpret_cast<const char*>(mData + mDataPos);
    const void* eos = memchr(str, 0, avail);
    if (eos == NULL) return NULL;
    const size_t len = static_cast<const char*>(eos) - str;
    size_t padded = 0;
    padSize(len + 1, &padded);
    // The padding of a string at the very end may be missing: stop at the end.
    mDataPos += padded < avail ? padded : avail;
    return str;
}

String8 Parcel::readString8() const {
    int32_t size = readInt32();
    if (size > 0 && size < INT32_MAX) {
        const char* str = static_cast<const char*>(readInplace(static_cast<size_t>(size) + 1));
        if (str != NULL) return String8(str, static_cast<size_t>(size));
    }
    return String8();
}

String16 Parcel::readString16() const {
    size_t len;
    const char16_t* str = readString16Inplace(&len);
    if (str != NULL) {
        String16 result;
        // The characters are only 4-byte aligned in the parcel: copy them out.
        if (len > 0) {
            char16_t* buf = static_cast<char16_t*>(malloc(len * sizeof(char16_t)));
            if (buf == NULL) return String16();
            memcpy(buf, str, len * sizeof(char16_t));
            result = String16(buf, len);
            free(buf);
        }
        return result;
    }
    __android_log_print(ANDROID_LOG_ERROR, kTag, "Reading a NULL string not supported here.");
    return String16();
}

const char16_t* Parcel::readString16Inplace(size_t* outLen) const {
    int32_t size = readInt32();
    if (size >= 0 && size < INT32_MAX) {
        const char16_t* str =
            static_cast<const char16_t*>(readInplace((static_cast<size_t>(size) + 1) * sizeof(char16_t)));
        if (str != NULL) {
            *outLen = static_cast<size_t>(size);
            return str;
        }
    }
    *outLen = 0;
    return NULL;
}

sp<IBinder> Parcel::readStrongBinder() const {
    flat_binder_object flat;
    if (!readObjectCopy(&flat, false)) return NULL;
    switch (flat.type) {
        case BINDER_TYPE_BINDER:
            return localFromCookie(flat.cookie);
        case BINDER_TYPE_HANDLE:
            return ProcessState::self()->getStrongProxyForHandle(static_cast<int32_t>(flat.handle));
        default:
            return NULL;
    }
}

wp<IBinder> Parcel::readWeakBinder() const {
    flat_binder_object flat;
    wp<IBinder> result;
    if (!readObjectCopy(&flat, false)) return result;
    switch (flat.type) {
        case BINDER_TYPE_BINDER:
            result = localFromCookie(flat.cookie);
            break;
        case BINDER_TYPE_WEAK_BINDER:
            if (flat.binder != 0) {
                result.set_object_and_refs(
                    localFromCookie(flat.cookie),
                    reinterpret_cast<RefBase::weakref_type*>(static_cast<uintptr_t>(flat.binder)));
            }
            break;
        case BINDER_TYPE_HANDLE:
        case BINDER_TYPE_WEAK_HANDLE:
            result = ProcessState::self()->getWeakProxyForHandle(static_cast<int32_t>(flat.handle));
            break;
        default:
            break;
    }
    return result;
}

int32_t Parcel::readExceptionCode() const {
    int32_t code = readAligned<int32_t>();
    if (code == kExHasReplyHeader) {
        const size_t headerStart = mDataPos;
        const int32_t headerSize = readAligned<int32_t>();
        // Skip the header. The size comes from the sender: one that is negative or
        // reaches past the data skips to the end, never beyond what the parcel holds.
        if (headerSize >= 0 && headerStart <= mDataSize &&
            static_cast<size_t>(headerSize) <= mDataSize - headerStart) {
            setDataPosition(headerStart + static_cast<size_t>(headerSize));
        } else {
            setDataPosition(mDataSize);
        }
        return 0;
    }
    return code;
}

int Parcel::readFileDescriptor() const {
    flat_binder_object flat;
    if (readObjectCopy(&flat, true) && flat.type == BINDER_TYPE_FD) return static_cast<int>(flat.handle);
    return BAD_TYPE;
}

const flat_binder_object* Parcel::readObject(bool nullMetaData) const {
    const size_t pos = mDataPos;
    flat_binder_object flat;
    if (!readObjectCopy(&flat, nullMetaData)) return NULL;
    return reinterpret_cast<const flat_binder_object*>(mData + pos);
}

bool Parcel::readObjectCopy(flat_binder_object* out, bool nullMetaData) const {
    const size_t pos = mDataPos;
    if (pos > mDataSize || kObjectSize > mDataSize - pos) return false;
    memcpy(out, mData + pos, kObjectSize);
    mDataPos = pos + kObjectSize;
    // Null objects are never listed in the objects table.
    if (!nullMetaData && out->cookie == 0 && out->binder == 0) return true;
    if (objectAt(pos)) return true;
    __android_log_print(ANDROID_LOG_WARN, kTag,
                        "Attempt to read object from Parcel %p at offset %zu that is not in the object list",
                        this, pos);
    return false;
}

bool Parcel::objectAt(size_t position) const {
    const size_t n = mObjectsSize;
    if (n == 0) return false;
    // Reads usually walk the objects in order: start where the last one was found.
    size_t start = mNextObjectHint < n ? mNextObjectHint : 0;
    for (size_t k = 0; k < n; k++) {
        const size_t i = (start + k) % n;
        if (mObjects[i] == position) {
            mNextObjectHint = i + 1;
            return true;
        }
    }
    return false;
}

void Parcel::closeFileDescriptors() {
    for (size_t i = mObjectsSize; i > 0; i--) {
        flat_binder_object flat;
        memcpy(&flat, mData + mObjects[i - 1], kObjectSize);
        if (flat.type != BINDER_TYPE_FD) continue;
        close(static_cast<int>(flat.handle));
        if (mHeld != NULL && mHeld[i - 1].kind == HeldRef::OWNED_FD) mHeld[i - 1] = HeldRef::none();
    }
}

void Parcel::scanForFds() const {
    bool hasFds = false;
    for (size_t i = 0; i < mObjectsSize; i++) {
        flat_binder_object flat;
        memcpy(&flat, mData + mObjects[i], kObjectSize);
        if (flat.type == BINDER_TYPE_FD) {
            hasFds = true;
            break;
        }
    }
    mHasFds = hasFds;
    mFdsKnown = true;
}

// ---------------------------------------------------------------------------
// IPC access

const uint8_t* Parcel::ipcData() const {
    return mData;
}

size_t Parcel::ipcDataSize() const {
    // Only bytes that were written: a position moved past them carries nothing.
    return mDataSize;
}

const size_t* Parcel::ipcObjects() const {
    return mObjects;
}

size_t Parcel::ipcObjectsCount() const {
    return mObjectsSize;
}

void Parcel::ipcSetDataReference(const uint8_t* data, size_t dataSize, const size_t* objects,
                                 size_t objectsCount, release_func relFunc, void* relCookie) {
    freeDataNoInit();
    initState();
    mData = const_cast<uint8_t*>(data);
    mDataSize = mDataCapacity = dataSize;
    mObjects = const_cast<size_t*>(objects);
    mObjectsSize = mObjectsCapacity = objectsCount;
    mOwner = relFunc != NULL ? relFunc : noRelease;
    mOwnerCookie = relCookie;

    // Offsets must be ascending, must not overlap and must lie inside the data;
    // otherwise no object of this parcel can be read.
    size_t minOffset = 0;
    for (size_t i = 0; i < mObjectsSize; i++) {
        const size_t offset = mObjects[i];
        if (offset < minOffset || offset > dataSize || dataSize - offset < kObjectSize) {
            __android_log_print(ANDROID_LOG_ERROR, kTag, "ipcSetDataReference: bad object offset %llu",
                                static_cast<unsigned long long>(offset));
            mObjectsSize = 0;
            break;
        }
        minOffset = offset + kObjectSize;
    }
    scanForFds();
}

}  // namespace android
