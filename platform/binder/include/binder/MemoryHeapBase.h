// A heap of shared memory owned by this process: anonymous shared memory made with
// memfd_create, a descriptor given by the caller, or a device opened by path.
#ifndef ANDROID_MEMORY_HEAP_BASE_H
#define ANDROID_MEMORY_HEAP_BASE_H

#include <binder/IMemory.h>
#include <stdlib.h>

namespace android {

class MemoryHeapBase : public virtual BnMemoryHeap {
public:
    enum {
        READ_ONLY = IMemoryHeap::READ_ONLY,
        // Only the descriptor: this process does not map the heap.
        DONT_MAP_LOCALLY = 0x00000100,
        NO_CACHING = 0x00000200,
    };

    // Maps `size` bytes of `fd` (duplicated) from `offset`.
    MemoryHeapBase(int fd, size_t size, uint32_t flags = 0, uint32_t offset = 0);
    // Opens and maps `device` (NO_CACHING opens it O_SYNC).
    MemoryHeapBase(const char* device, size_t size = 0, uint32_t flags = 0);
    // New shared memory of `size` bytes (rounded up to pages), named `name`.
    MemoryHeapBase(size_t size, uint32_t flags = 0, char const* name = NULL);

    virtual ~MemoryHeapBase();

    virtual int getHeapID() const;
    virtual void* getBase() const;
    virtual size_t getSize() const;
    virtual uint32_t getFlags() const;
    virtual uint32_t getOffset() const;

    const char* getDevice() const;

    // Unmaps and closes at once (the destructor does it otherwise).
    void dispose();

    // Gives `device` to a heap made without one; INVALID_OPERATION when it has one.
    status_t setDevice(const char* device) {
        if (mDevice != 0) return INVALID_OPERATION;
        mDevice = device;
        return NO_ERROR;
    }

protected:
    MemoryHeapBase();
    // Takes the heap made elsewhere: `fd` and its mapping `base` of `size` bytes.
    status_t init(int fd, void* base, int size, int flags = 0, const char* device = NULL);

private:
    status_t mapfd(int fd, size_t size, uint32_t offset = 0);

    int mFD;
    size_t mSize;
    void* mBase;
    uint32_t mFlags;
    const char* mDevice;
    bool mNeedUnmap;
    uint32_t mOffset;
};

}  // namespace android

#endif  // ANDROID_MEMORY_HEAP_BASE_H
