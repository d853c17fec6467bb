// Shared memory over binder: a heap (IMemoryHeap: a descriptor, its size, flags and
// offset) and a piece of one (IMemory: a heap, an offset and a size). The heap's
// descriptor travels in a parcel; the receiving process maps it on first use, once:
// all pieces (and proxies) of one remote heap share that mapping, and it is unmapped
// when the last of them goes.
#ifndef ANDROID_IMEMORY_H
#define ANDROID_IMEMORY_H

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <stdint.h>
#include <sys/types.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

class IMemoryHeap : public IInterface {
public:
    DECLARE_META_INTERFACE(MemoryHeap);

    enum { READ_ONLY = 0x00000001 };

    // The descriptor of the heap (valid as long as the heap is).
    virtual int getHeapID() const = 0;
    // The mapping in this process, or MAP_FAILED when it could not be made.
    virtual void* getBase() const = 0;
    virtual size_t getSize() const = 0;
    virtual uint32_t getFlags() const = 0;
    // Where the mapping starts in the descriptor's file.
    virtual uint32_t getOffset() const = 0;

    int32_t heapID() const { return getHeapID(); }
    void* base() const { return getBase(); }
    size_t virtualSize() const { return getSize(); }
};

class BnMemoryHeap : public BnInterface<IMemoryHeap> {
public:
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);

    BnMemoryHeap();

protected:
    virtual ~BnMemoryHeap();
};

class IMemory : public IInterface {
public:
    DECLARE_META_INTERFACE(Memory);

    // The heap, and this piece's offset and size in it.
    virtual sp<IMemoryHeap> getMemory(ssize_t* offset = 0, size_t* size = 0) const = 0;

    // The piece in this process's mapping of `heap`, or null.
    void* fastPointer(const sp<IBinder>& heap, ssize_t offset) const;
    // The piece in this process's mapping of its heap; null when the heap is not mapped
    // or the piece does not lie inside it.
    void* pointer() const;
    size_t size() const;
    ssize_t offset() const;
};

class BnMemory : public BnInterface<IMemory> {
public:
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);

    BnMemory();

protected:
    virtual ~BnMemory();
};

}  // namespace android

#endif  // ANDROID_IMEMORY_H
