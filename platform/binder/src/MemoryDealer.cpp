/*
 * Shares one memory heap out in pieces: a dealer owns the heap and an allocator that keeps the
 * book of free and used ranges. Allocating finds an offset and wraps it in a reference-counted
 * object; when that object's last reference goes, its destructor gives the offset back. Each such
 * object also holds the dealer, so heap and allocator outlive the pieces still in use. The book is
 * guarded by the allocator's own lock.
 */
#include <binder/MemoryDealer.h>

#include <android/log.h>
#include <binder/MemoryBase.h>

#include <iterator>
#include <list>
#include <mutex>
#include <string>

namespace android {

// Best fit over one heap's bytes, in pieces aligned to kAlign: the free piece that
// fits most closely is split, and a freed piece joins its free neighbours.
class SimpleBestFitAllocator {
public:
    static constexpr size_t kAlign = 32;

    // Rounds down, so that no piece reaches past the heap: 100 bytes give 96. Below 32 bytes the
    // list stays empty and every allocation fails.
    explicit SimpleBestFitAllocator(size_t size) : mSize(size / kAlign * kAlign) {
        if (mSize > 0) mPieces.push_back(Piece{0, mSize, true});
    }

    size_t size() const { return mSize; }

    // The offset of a new piece of at least `size` bytes, or -1.
    ssize_t allocate(size_t size) {
        if (size == 0 || size > mSize) return -1;
        // Cannot overflow or exceed mSize, because size is at most mSize and mSize is itself a
        // multiple of kAlign. A request for 100 takes 128.
        size = (size + kAlign - 1) / kAlign * kAlign;
        std::lock_guard<std::mutex> guard(mLock);
        auto best = mPieces.end();
        for (auto it = mPieces.begin(); it != mPieces.end(); ++it)
            if (it->free && it->size >= size && (best == mPieces.end() || it->size < best->size)) best = it;
        if (best == mPieces.end()) return -1;
        // The rest is split off before best->size is overwritten, since its offset and size are
        // worked out from the old value. An exact fit leaves no rest, so no empty piece enters the
        // list.
        if (best->size > size)
            mPieces.insert(std::next(best), Piece{best->offset + size, best->size - size, true});
        best->size = size;
        best->free = false;
        return ssize_t(best->offset);
    }

    // False when no piece in use starts at `offset`.
    bool deallocate(size_t offset) {
        std::lock_guard<std::mutex> guard(mLock);
        for (auto it = mPieces.begin(); it != mPieces.end(); ++it) {
            if (it->offset != offset || it->free) continue;
            it->free = true;
            auto next = std::next(it);
            // The following piece is joined first, so that its bytes are already counted if the
            // piece before then absorbs this one. Freeing 64+32 between free pieces 0+64 and 96+32
            // leaves 0+128.
            if (next != mPieces.end() && next->free) {
                it->size += next->size;
                mPieces.erase(next);
            }
            if (it != mPieces.begin()) {
                auto prev = std::prev(it);
                if (prev->free) {
                    prev->size += it->size;
                    mPieces.erase(it);
                }
            }
            return true;
        }
        return false;
    }

    std::string describe() const {
        std::lock_guard<std::mutex> guard(mLock);
        std::string out;
        for (const Piece& p : mPieces) {
            char line[96];
            snprintf(line, sizeof line, "%s%zu+%zu%s", out.empty() ? "" : " ", p.offset, p.size,
                     p.free ? " free" : "");
            out += line;
        }
        return out;
    }

private:
    struct Piece {
        size_t offset;
        size_t size;
        bool free;
    };
    const size_t mSize;
    mutable std::mutex mLock;
    std::list<Piece> mPieces;  // in offset order, covering the heap
};

namespace {

// A piece handed out by a dealer; it goes back when the last reference goes.
class Allocation : public MemoryBase {
public:
    Allocation(const sp<MemoryDealer>& dealer, const sp<IMemoryHeap>& heap, ssize_t offset, size_t size)
        : MemoryBase(heap, offset, size), mDealer(dealer) {}
    // The body runs before mDealer is released, so the dealer still exists here even if this was
    // its last reference.
    virtual ~Allocation() { mDealer->deallocate(size_t(getOffset())); }

private:
    const sp<MemoryDealer> mDealer;
};

}  // namespace

// A heap that could not be made has size 0, which leaves the allocator without pieces and makes
// allocate() return NULL.
MemoryDealer::MemoryDealer(size_t size, const char* name, uint32_t flags)
    : mHeap(new MemoryHeapBase(size, flags, name)),
      mAllocator(new SimpleBestFitAllocator(mHeap->getSize())) {}

MemoryDealer::~MemoryDealer() {
    delete mAllocator;
}

sp<IMemory> MemoryDealer::allocate(size_t size) {
    const ssize_t offset = allocator()->allocate(size);
    if (offset < 0) return NULL;
    // The new object takes a strong reference to this dealer, so the dealer must itself be held by
    // an sp. It reports the size asked for, not the rounded one: 100, though 128 bytes are set
    // aside.
    return new Allocation(this, heap(), offset, size);
}

void MemoryDealer::deallocate(size_t offset) {
    if (!allocator()->deallocate(offset))
        __android_log_print(ANDROID_LOG_ERROR, "MemoryDealer", "deallocate: no piece in use at offset %zu",
                            offset);
}

void MemoryDealer::dump(const char* what) const {
    __android_log_print(ANDROID_LOG_INFO, "MemoryDealer", "%s: heap of %zu bytes: %s", what,
                        allocator()->size(), allocator()->describe().c_str());
}

const sp<IMemoryHeap>& MemoryDealer::heap() const {
    return mHeap;
}

SimpleBestFitAllocator* MemoryDealer::allocator() const {
    return mAllocator;
}

}  // namespace android
