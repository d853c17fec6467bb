/*
 * Describes a window of a heap by offset and size, and returns both with a strong reference to the
 * heap.
 */
#include <binder/MemoryBase.h>

namespace android {

MemoryBase::MemoryBase(const sp<IMemoryHeap>& heap, ssize_t offset, size_t size)
    : mSize(size), mOffset(offset), mHeap(heap) {}

MemoryBase::~MemoryBase() {}

sp<IMemoryHeap> MemoryBase::getMemory(ssize_t* offset, size_t* size) const {
    if (offset) *offset = mOffset;
    if (size) *size = mSize;
    return mHeap;
}

}  // namespace android
