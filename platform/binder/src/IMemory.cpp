// The two shared-memory interfaces, their proxies and stubs.
//
// Wire forms (each request is the interface token alone):
//   IMemoryHeap HEAP_ID: reply fd object, int32 size, int32 flags, int32 offset
//   IMemory GET_MEMORY:  reply strong binder (the heap), int32 offset, int32 size
// A proxy asks once and keeps the answer. A remote heap is mapped once per process:
// every proxy of the same heap binder shares one mapping, which goes with the last of
// them (and so with the last piece that holds one).
#include <binder/IMemory.h>

#include <android/log.h>
#include <binder/Parcel.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace android {

namespace {

const char* const kTag = "IMemory";

// Both interfaces number their one request the same; the code alone does not tell them apart, the
// interface token at the head of each request does.
enum { HEAP_ID = IBinder::FIRST_CALL_TRANSACTION };
enum { GET_MEMORY = IBinder::FIRST_CALL_TRANSACTION };

// Whether [offset, offset + size) lies in a heap of `heapSize` bytes.
bool insideHeap(ssize_t offset, size_t size, size_t heapSize) {
    // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
    // could overflow. In a heap of 4096 bytes, offset 4000 with size 96 passes (96 <= 96) and size
    // 97 fails; offset 4096 passes only with size 0.
    return offset >= 0 && size_t(offset) <= heapSize && size <= heapSize - size_t(offset);
}

// This process's mapping of one remote heap.
struct HeapMapping {
    int fd = -1;  // our own copy of the heap's descriptor
    void* base = MAP_FAILED;
    size_t size = 0;
    uint32_t flags = 0;
    uint32_t offset = 0;

    ~HeapMapping() {
        if (base != MAP_FAILED) munmap(base, size);
        if (fd >= 0) close(fd);
    }
};

// The live mappings, keyed by the heap's binder. An entry holds its mapping weakly: the
// heap proxies hold it, and each of them holds the binder, so a key cannot be reused
// while its mapping lives.
class HeapCache {
public:
    std::shared_ptr<HeapMapping> find(const IBinder* heap) {
        std::lock_guard<std::mutex> guard(mLock);
        const auto it = mMappings.find(heap);
        return it != mMappings.end() ? it->second.lock() : nullptr;
    }
    // Keeps `made` for `heap` unless another proxy has mapped the heap meanwhile, and
    // returns the mapping to use (the loser's is unmapped as its last owner lets go).
    std::shared_ptr<HeapMapping> add(const IBinder* heap, const std::shared_ptr<HeapMapping>& made) {
        std::lock_guard<std::mutex> guard(mLock);
        for (auto it = mMappings.begin(); it != mMappings.end();) {
            it = it->second.expired() ? mMappings.erase(it) : std::next(it);
        }
        std::weak_ptr<HeapMapping>& entry = mMappings[heap];
        if (std::shared_ptr<HeapMapping> earlier = entry.lock()) return earlier;
        entry = made;
        return made;
    }

private:
    std::mutex mLock;
    std::map<const IBinder*, std::weak_ptr<HeapMapping>> mMappings;
};

// Never destroyed: heap proxies may go while the process runs its static destructors.
HeapCache& heapCache() {
    static HeapCache* const cache = new HeapCache();
    return *cache;
}

}  // namespace

class BpMemoryHeap : public BpInterface<IMemoryHeap> {
public:
    explicit BpMemoryHeap(const sp<IBinder>& impl) : BpInterface<IMemoryHeap>(impl) {}

    virtual int getHeapID() const { return mapping().fd; }
    virtual void* getBase() const { return mapping().base; }
    virtual size_t getSize() const { return mapping().size; }
    virtual uint32_t getFlags() const { return mapping().flags; }
    virtual uint32_t getOffset() const { return mapping().offset; }

private:
    // The process's mapping of the heap: the one another proxy of the same heap made,
    // or one made from the service's answer. A heap that cannot be mapped gives an empty
    // mapping (no descriptor, MAP_FAILED) and is not asked again by this proxy.
    const HeapMapping& mapping() const {
        std::lock_guard<std::mutex> guard(mLock);
        if (mMapping != nullptr) return *mMapping;
        mMapping = heapCache().find(remote());
        if (mMapping != nullptr) return *mMapping;
        std::shared_ptr<HeapMapping> made = mapHeap();
        mMapping = made->base != MAP_FAILED ? heapCache().add(remote(), made) : made;
        return *mMapping;
    }

    // Asks the service for the heap and maps it, outside the cache's lock: the service
    // may call back into this process meanwhile.
    std::shared_ptr<HeapMapping> mapHeap() const {
        auto made = std::make_shared<HeapMapping>();
        Parcel data, reply;
        data.writeInterfaceToken(IMemoryHeap::getInterfaceDescriptor());
        const status_t err = remote()->transact(HEAP_ID, data, &reply);
        const int fd = reply.readFileDescriptor();
        const int32_t size = reply.readInt32();
        const uint32_t flags = uint32_t(reply.readInt32());
        const uint32_t offset = uint32_t(reply.readInt32());
        if (err != NO_ERROR || fd < 0 || size <= 0) {
            __android_log_print(ANDROID_LOG_ERROR, kTag,
                                "cannot get the heap of binder %p (error %d, fd %d, size %d)", remote(), err,
                                fd, size);
            return made;
        }
        // The reply's descriptor goes with the reply: the mapping keeps a copy.
        const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        const int access = PROT_READ | ((flags & READ_ONLY) ? 0 : PROT_WRITE);
        void* base = own < 0 ? MAP_FAILED : mmap(NULL, size_t(size), access, MAP_SHARED, own, off_t(offset));
        if (base == MAP_FAILED) {
            __android_log_print(ANDROID_LOG_ERROR, kTag,
                                "cannot map the heap of binder %p (size %d, fd %d): %s", remote(), size, fd,
                                strerror(errno));
            if (own >= 0) close(own);
            return made;
        }
        made->fd = own;
        made->base = base;
        made->size = size_t(size);
        made->flags = flags;
        made->offset = offset;
        return made;
    }

    mutable std::mutex mLock;
    mutable std::shared_ptr<HeapMapping> mMapping;
};

IMPLEMENT_META_INTERFACE(MemoryHeap, "android.utils.IMemoryHeap");

BnMemoryHeap::BnMemoryHeap() {}
BnMemoryHeap::~BnMemoryHeap() {}

status_t BnMemoryHeap::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    switch (code) {
        case HEAP_ID: {
            CHECK_INTERFACE(IMemoryHeap, data, reply);
            // The order is fixed by the proxy, which reads these four back one after another.
            reply->writeFileDescriptor(getHeapID());
            reply->writeInt32(int32_t(getSize()));
            reply->writeInt32(int32_t(getFlags()));
            reply->writeInt32(int32_t(getOffset()));
            return NO_ERROR;
        }
        default:
            return BBinder::onTransact(code, data, reply, flags);
    }
}

class BpMemory : public BpInterface<IMemory> {
public:
    explicit BpMemory(const sp<IBinder>& impl) : BpInterface<IMemory>(impl) {}

    // The lock is held across the request and the heap's own first request, made by getSize(), so
    // concurrent callers wait for one answer. After any failure the result stays a null heap with
    // offset 0 and size 0, and is not asked for again. Either out pointer may be null.
    virtual sp<IMemoryHeap> getMemory(ssize_t* offset, size_t* size) const {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mAsked) {
            mAsked = true;
            Parcel data, reply;
            data.writeInterfaceToken(IMemory::getInterfaceDescriptor());
            if (remote()->transact(GET_MEMORY, data, &reply) == NO_ERROR) {
                const sp<IMemoryHeap> heap = interface_cast<IMemoryHeap>(reply.readStrongBinder());
                // Widened with its sign, so a negative offset stays negative and insideHeap()
                // refuses it.
                const ssize_t o = reply.readInt32();
                const int32_t s = reply.readInt32();
                // A piece that does not lie inside its heap is no piece at all.
                if (heap != NULL && s >= 0 && insideHeap(o, size_t(s), heap->getSize())) {
                    mHeap = heap;
                    mOffset = o;
                    mSize = size_t(s);
                } else if (heap != NULL) {
                    __android_log_print(ANDROID_LOG_ERROR, kTag,
                                        "memory of binder %p (offset %zd, size %d) lies outside its heap",
                                        remote(), o, s);
                }
            }
        }
        if (offset) *offset = mOffset;
        if (size) *size = mSize;
        return mHeap;
    }

private:
    mutable std::mutex mLock;
    mutable bool mAsked = false;
    mutable sp<IMemoryHeap> mHeap;
    mutable ssize_t mOffset = 0;
    mutable size_t mSize = 0;
};

IMPLEMENT_META_INTERFACE(Memory, "android.utils.IMemory");

BnMemory::BnMemory() {}
BnMemory::~BnMemory() {}

status_t BnMemory::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    switch (code) {
        case GET_MEMORY: {
            CHECK_INTERFACE(IMemory, data, reply);
            ssize_t offset;
            size_t size;
            const sp<IMemoryHeap> heap = getMemory(&offset, &size);
            // Without a heap a null binder goes out, which the proxy takes as having no piece.
            reply->writeStrongBinder(heap != NULL ? heap->asBinder() : sp<IBinder>());
            reply->writeInt32(int32_t(offset));
            reply->writeInt32(int32_t(size));
            return NO_ERROR;
        }
        default:
            return BBinder::onTransact(code, data, reply, flags);
    }
}

void* IMemory::fastPointer(const sp<IBinder>& binder, ssize_t offset) const {
    // This piece's own heap is mapped already; another is mapped by a proxy of its own.
    sp<IMemoryHeap> heap = getMemory();
    if (heap == NULL || heap->asBinder() != binder) heap = interface_cast<IMemoryHeap>(binder);
    if (heap == NULL) return NULL;
    void* const base = heap->base();
    // Only the starting point is checked, as no length is known here: in a heap of 4096 bytes
    // offset 4096 still passes and gives the address just past the end. The offset counts from the
    // heap's base, not from this piece.
    if (base == MAP_FAILED || base == NULL || !insideHeap(offset, 0, heap->getSize())) return NULL;
    return static_cast<uint8_t*>(base) + offset;
}

void* IMemory::pointer() const {
    ssize_t offset;
    size_t size;
    const sp<IMemoryHeap> heap = getMemory(&offset, &size);
    if (heap == NULL) return NULL;
    void* const base = heap->base();
    // Checked here too, because getMemory() may be a local implementation whose values never went
    // through the proxy's check. With a heap of 8192 bytes, offset 1024 and size 512 give base +
    // 1024. The result is a bare address that holds no reference to the heap.
    if (base == MAP_FAILED || base == NULL || !insideHeap(offset, size, heap->getSize())) return NULL;
    return static_cast<uint8_t*>(base) + offset;
}

size_t IMemory::size() const {
    size_t size;
    // On a proxy this may be the call that fetches the piece; 0 means an empty piece or none.
    getMemory(NULL, &size);
    return size;
}

ssize_t IMemory::offset() const {
    ssize_t offset;
    getMemory(&offset);
    return offset;
}

}  // namespace android
