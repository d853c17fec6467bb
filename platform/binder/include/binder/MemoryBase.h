// A piece of a heap: the heap, an offset and a size, served as an IMemory.
#ifndef ANDROID_MEMORY_BASE_H
#define ANDROID_MEMORY_BASE_H

#include <binder/IMemory.h>
#include <stdlib.h>

namespace android {

class MemoryBase : public BnMemory {
public:
    MemoryBase(const sp<IMemoryHeap>& heap, ssize_t offset, size_t size);
    virtual ~MemoryBase();
    virtual sp<IMemoryHeap> getMemory(ssize_t* offset, size_t* size) const;

protected:
    size_t getSize() const { return mSize; }
    ssize_t getOffset() const { return mOffset; }
    const sp<IMemoryHeap>& getHeap() const { return mHeap; }

private:
    size_t mSize;
    ssize_t mOffset;
    sp<IMemoryHeap> mHeap;
};

}  // namespace android

#endif  // ANDROID_MEMORY_BASE_H
