// Hands out pieces of one heap: allocate() gives an IMemory that gives its piece back
// when the last reference to it goes.
#ifndef ANDROID_MEMORY_DEALER_H
#define ANDROID_MEMORY_DEALER_H

#include <binder/IMemory.h>
#include <binder/MemoryHeapBase.h>
#include <stdint.h>
#include <sys/types.h>

namespace android {

class SimpleBestFitAllocator;

class MemoryDealer : public RefBase {
public:
    // A heap of `size` bytes; `flags` as MemoryHeapBase takes them.
    MemoryDealer(size_t size, const char* name = 0, uint32_t flags = 0);

    // A piece of at least `size` bytes, or null when none is free.
    virtual sp<IMemory> allocate(size_t size);
    virtual void deallocate(size_t offset);
    // Prints the pieces in use, headed by `what`, on the log.
    virtual void dump(const char* what) const;

    sp<IMemoryHeap> getMemoryHeap() const { return heap(); }

protected:
    virtual ~MemoryDealer();

private:
    const sp<IMemoryHeap>& heap() const;
    SimpleBestFitAllocator* allocator() const;

    sp<IMemoryHeap> mHeap;
    SimpleBestFitAllocator* mAllocator;
};

}  // namespace android

#endif  // ANDROID_MEMORY_DEALER_H
