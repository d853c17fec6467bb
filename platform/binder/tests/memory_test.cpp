// Shared memory: heaps and pieces of them passed to another process through a real
// binderd, read and written on both sides; the dealer's pieces coming back when the
// last reference goes; pieces that do not lie in their heap refused.
#include <binder/IMemory.h>
#include <binder/IServiceManager.h>
#include <binder/MemoryBase.h>
#include <binder/MemoryDealer.h>
#include <binder/MemoryHeapBase.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

using namespace android;
using testsupport::BinderdInstance;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::openFileCount;

namespace {

// The forked service and the test share these codes. Numbering starts at FIRST_CALL_TRANSACTION,
// the range left to interfaces, so they do not collide with the codes BBinder::onTransact answers
// in the default branch.
enum : uint32_t {
    HEAP_PIECE = IBinder::FIRST_CALL_TRANSACTION,  // -> IMemory: bytes 4096.. of a filled heap
    DEALT,                                         // int32 size -> IMemory from the dealer, filled
    OUTSIDE,                                       // -> IMemory that runs past its heap's end
    READ_BACK,  // -> String8: the piece's first bytes as the service sees them
    FILES,      // -> int32 descriptors of the service naming files
};

constexpr size_t kHeapSize = 3 * 4096;
// The offset is neither zero nor a multiple of 26, so the contents expose a receiver that ignores
// it: 4096 % 26 is 14, so the piece starts with 'O' while the heap starts with 'A'.
constexpr size_t kPieceOffset = 4096;
constexpr size_t kPieceSize = 100;

class MemoryService : public BBinder {
public:
    MemoryService()
        : mHeap(new MemoryHeapBase(kHeapSize, 0, "test heap")), mDealer(new MemoryDealer(8 * 1024)) {
        char* base = static_cast<char*>(mHeap->getBase());
        for (size_t i = 0; i < kHeapSize; ++i) base[i] = char('A' + i % 26);
        // HEAP_PIECE and READ_BACK use this one piece, so what a client writes through it is what
        // READ_BACK returns.
        mPiece = new MemoryBase(mHeap, kPieceOffset, kPieceSize);
    }

protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        switch (code) {
            case HEAP_PIECE:
                return reply->writeStrongBinder(mPiece->asBinder());
            case DEALT: {
                // The local reference ends with this call. After that the piece lives on the
                // reference the reply handed over, so it can return to the dealer once the client
                // lets go.
                const sp<IMemory> m = mDealer->allocate(size_t(data.readInt32()));
                if (m == NULL) {
                    // Failure keeps the shape of success, an int32 and then a binder, so the
                    // client parses both alike.
                    reply->writeInt32(-1);
                    return reply->writeStrongBinder(NULL);
                }
                memset(m->pointer(), 'd', m->size());
                reply->writeInt32(int32_t(m->offset()));
                return reply->writeStrongBinder(m->asBinder());
            }
            case OUTSIDE: {
                // The piece would cover 12280 to 12344 in a heap that ends at 12288, so 56 of its
                // 64 bytes lie outside.
                const sp<IMemory> past = new MemoryBase(mHeap, kHeapSize - 8, 64);
                return reply->writeStrongBinder(past->asBinder());
            }
            case READ_BACK:
                // The length is given because the piece holds letters with no terminating NUL.
                return reply->writeString8(String8(static_cast<const char*>(mPiece->pointer()), 8));
            case FILES:
                return reply->writeInt32(openFileCount(getpid()));
            default:
                return BBinder::onTransact(code, data, reply, flags);
        }
    }

private:
    sp<MemoryHeapBase> mHeap;
    sp<MemoryDealer> mDealer;
    sp<IMemory> mPiece;
};

// mDaemon is declared first, so it is constructed before SetUp forks the service and destroyed
// after the proxy and the child handle.
class Memory : public ::testing::Test {
protected:
    void SetUp() override {
        mChild = ChildProcess::fork([](int ready, int) {
            // The pool must run before the name is published: the main thread ends up in pause(),
            // so the pool's threads have to answer the calls.
            ProcessState::self()->startThreadPool();
            if (defaultServiceManager()->addService(String16("test.memory"), new MemoryService) != NO_ERROR)
                return 10;
            const char byte = 'r';
            // The byte goes out after addService has succeeded, so once waitReady returns true,
            // checkService, which does not wait for a name, can find the service.
            if (write(ready, &byte, 1) != 1) return 11;
            for (;;) pause();
        });
        ASSERT_TRUE(mChild.waitReady());
        mService = defaultServiceManager()->checkService(String16("test.memory"));
        ASSERT_NE(nullptr, mService);
    }
    void TearDown() override {
        // The proxy is dropped while the service and the daemon still run; the daemon is stopped
        // last.
        mService.clear();
        mChild = ChildProcess();
        EXPECT_EQ(0, mDaemon.stop());
    }
    // Sends one request and turns the reply into an IMemory. A DEALT reply starts with the offset,
    // which must be consumed even when the caller did not ask for it, or the binder would be read
    // from the wrong position. A failed transaction and a failed allocation both come back as
    // NULL.
    sp<IMemory> memory(uint32_t code, int32_t arg = 0, int32_t* offset = nullptr) {
        Parcel data, reply;
        data.writeInt32(arg);
        if (mService->transact(code, data, &reply) != NO_ERROR) return NULL;
        if (code == DEALT && offset != nullptr) *offset = reply.readInt32();
        if (code == DEALT && offset == nullptr) reply.readInt32();
        return interface_cast<IMemory>(reply.readStrongBinder());
    }
    int serviceFiles() {
        Parcel data, reply;
        if (mService->transact(FILES, data, &reply) != NO_ERROR) return -1;
        return reply.readInt32();
    }

    BinderdInstance mDaemon;
    ChildProcess mChild;
    sp<IBinder> mService;
};

TEST_F(Memory, AHeapFilledByOneProcessIsReadAndWrittenByAnother) {
    // Taken after SetUp, so descriptors the fixture already opened are part of the baseline. The
    // proxies live in the inner block so that they are gone before the final count.
    const int ownBefore = openFileCount(getpid());
    {
        const sp<IMemory> piece = memory(HEAP_PIECE);
        ASSERT_NE(nullptr, piece);
        EXPECT_EQ(ssize_t(kPieceOffset), piece->offset());
        EXPECT_EQ(kPieceSize, piece->size());
        const sp<IMemoryHeap> heap = piece->getMemory();
        ASSERT_NE(nullptr, heap);
        EXPECT_EQ(kHeapSize, heap->getSize());
        EXPECT_EQ(0u, heap->getFlags());
        EXPECT_EQ(0u, heap->getOffset());
        EXPECT_GE(heap->getHeapID(), 0);

        char* p = static_cast<char*>(piece->pointer());
        ASSERT_NE(nullptr, p);
        std::string expected;
        for (size_t i = 0; i < kPieceSize; ++i) expected += char('A' + (kPieceOffset + i) % 26);
        EXPECT_EQ(expected, std::string(p, kPieceSize));
        EXPECT_EQ(static_cast<char*>(heap->getBase()) + kPieceOffset, p);
        EXPECT_EQ(p, piece->fastPointer(heap->asBinder(), ssize_t(kPieceOffset)));

        // The same pages: what this process writes the service reads.
        memcpy(p, "written!", 8);
        Parcel data, reply;
        ASSERT_EQ(NO_ERROR, mService->transact(READ_BACK, data, &reply));
        EXPECT_EQ(String8("written!"), reply.readString8());
        // One descriptor more, although the base, the piece pointer and the fast pointer were all
        // asked for: they share one mapping.
        EXPECT_EQ(ownBefore + 1, openFileCount(getpid()));  // the mapping's descriptor
    }
    // The last proxy unmapped the heap and closed its descriptor.
    EXPECT_EQ(ownBefore, openFileCount(getpid()));
}

TEST_F(Memory, APieceOutsideItsHeapIsNoPiece) {
    // The transaction itself succeeds and yields a proxy; the refusal shows in what that proxy
    // answers.
    const sp<IMemory> past = memory(OUTSIDE);
    ASSERT_NE(nullptr, past);
    EXPECT_EQ(nullptr, past->pointer());
    EXPECT_EQ(0u, past->size());
    EXPECT_EQ(nullptr, past->getMemory());
}

TEST_F(Memory, DealtPiecesComeBackWhenTheirLastReferenceGoes) {
    const int serviceBefore = serviceFiles();
    int32_t first = -1, second = -1;
    sp<IMemory> a = memory(DEALT, 100, &first);
    // Stays held to the end of the test. Its 40 bytes take two units, 128 to 192, which keeps the
    // hole left by `a` apart from the free tail.
    const sp<IMemory> b = memory(DEALT, 40, &second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0, first);
    EXPECT_EQ(128, second);  // 100 bytes take four 32-byte units
    EXPECT_EQ(100u, a->size());
    EXPECT_EQ(std::string(100, 'd'), std::string(static_cast<const char*>(a->pointer()), 100));
    // Nothing of that size is free until `a` is let go here.
    EXPECT_EQ(nullptr, memory(DEALT, 8 * 1024));
    a.clear();
    int32_t again = -1;
    EXPECT_TRUE(eventually([&] {
        // The release reaches the service some time after clear() returns, hence the polling.
        // Until then 96 bytes can only come from the tail, at 192 or later; afterwards the
        // 128-byte hole at 0 is the closer fit.
        const sp<IMemory> m = memory(DEALT, 96, &again);
        return m != nullptr && again == 0;
    }));
    // The pieces share the dealer's one heap, so dealing them leaves no extra descriptor in the
    // service.
    EXPECT_EQ(serviceBefore, serviceFiles());
}

// Pieces of one remote heap share this process's one mapping of it, which goes with
// the last of them.
TEST_F(Memory, PiecesOfOneHeapShareOneMappingThatGoesWithTheLast) {
    const int ownBefore = openFileCount(getpid());
    int32_t first = -1, second = -1;
    sp<IMemory> a = memory(DEALT, 256, &first);
    sp<IMemory> b = memory(DEALT, 3072, &second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(0, first);
    ASSERT_EQ(256, second);
    ASSERT_NE(nullptr, a->pointer());
    ASSERT_NE(nullptr, b->pointer());
    EXPECT_EQ(a->getMemory()->getBase(), b->getMemory()->getBase());
    EXPECT_EQ(static_cast<char*>(a->pointer()) + 256, b->pointer());
    EXPECT_EQ(ownBefore + 1, openFileCount(getpid()));  // one descriptor for the one mapping

    // The mapping outlives the first piece and goes with the second.
    void* const base = b->getMemory()->getBase();
    a.clear();
    EXPECT_EQ(base, b->getMemory()->getBase());
    EXPECT_EQ(std::string(8, 'd'), std::string(static_cast<const char*>(b->pointer()), 8));
    EXPECT_EQ(ownBefore + 1, openFileCount(getpid()));
    b.clear();
    EXPECT_EQ(ownBefore, openFileCount(getpid()));

    // A later piece maps the heap afresh.
    const sp<IMemory> c = memory(DEALT, 64);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(std::string(64, 'd'), std::string(static_cast<const char*>(c->pointer()), 64));
}

// The dealer's best fit, in one process: sizes in, offsets out.
TEST(MemoryDealerLocal, TakesTheClosestFreePieceAndJoinsFreedNeighbours) {
    const sp<MemoryDealer> dealer = new MemoryDealer(4096, "local");
    EXPECT_EQ(4096u, dealer->getMemoryHeap()->getSize());
    // The sizes add up to exactly 4096 and each is a multiple of 32, so the pieces lie back to
    // back and leave nothing free.
    sp<IMemory> a = dealer->allocate(64), b = dealer->allocate(256), c = dealer->allocate(64),
                d = dealer->allocate(32), rest = dealer->allocate(4096 - 64 - 256 - 64 - 32);
    ASSERT_NE(nullptr, rest);
    EXPECT_EQ(0, a->offset());
    EXPECT_EQ(64, b->offset());
    EXPECT_EQ(320, c->offset());
    EXPECT_EQ(384, d->offset());
    EXPECT_EQ(nullptr, dealer->allocate(1));  // full
    b.clear();
    d.clear();
    // 32 bytes fit best in d's hole, not b's.
    sp<IMemory> small = dealer->allocate(20);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(384, small->offset());
    small.clear();
    // b's and c's holes join once c goes: 256 + 64 + 32 from offset 64.
    c.clear();
    // `a` and `rest` still hold both sides, so 352 bytes fit only if the three holes became one;
    // the largest single hole was 256.
    const sp<IMemory> joined = dealer->allocate(352);
    ASSERT_NE(nullptr, joined);
    EXPECT_EQ(64, joined->offset());
    EXPECT_EQ(static_cast<char*>(dealer->getMemoryHeap()->getBase()) + 64, joined->pointer());
}

TEST(MemoryHeapBaseLocal, MapsWhatItIsGivenAndSealsItsOwnSize) {
    const sp<MemoryHeapBase> made = new MemoryHeapBase(100, 0, "sealed");
    ASSERT_NE(MAP_FAILED, made->getBase());
    // The 100 bytes asked for are rounded up to a whole page.
    EXPECT_EQ(size_t(sysconf(_SC_PAGESIZE)), made->getSize());
    EXPECT_NE(0, ftruncate(made->getHeapID(), 1));  // a receiver cannot cut it under the owner

    // Another heap over the same descriptor sees the same bytes.
    static_cast<char*>(made->getBase())[10] = 'x';
    const sp<MemoryHeapBase> over = new MemoryHeapBase(made->getHeapID(), made->getSize());
    ASSERT_NE(MAP_FAILED, over->getBase());
    // The second heap holds its own duplicate of the descriptor, so each can close its own.
    EXPECT_NE(made->getHeapID(), over->getHeapID());
    EXPECT_EQ('x', static_cast<char*>(over->getBase())[10]);

    // The cast selects the constructor that takes a size; a plain int could be taken for a
    // descriptor, as in `over` above.
    const sp<MemoryHeapBase> unmapped = new MemoryHeapBase(size_t(4096), MemoryHeapBase::DONT_MAP_LOCALLY);
    // A heap that was never mapped reports a null base, unlike the MAP_FAILED a disposed heap
    // reports below.
    EXPECT_EQ(nullptr, unmapped->getBase());
    EXPECT_GE(unmapped->getHeapID(), 0);

    const sp<MemoryHeapBase> readOnly = new MemoryHeapBase(size_t(4096), MemoryHeapBase::READ_ONLY);
    ASSERT_NE(MAP_FAILED, readOnly->getBase());
    // The descriptor itself refuses a writable shared mapping, so the limit also holds for a
    // process that receives it.
    EXPECT_EQ(MAP_FAILED, mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, readOnly->getHeapID(), 0));

    over->dispose();
    EXPECT_EQ(-1, over->getHeapID());
    EXPECT_EQ(MAP_FAILED, over->getBase());
}

}  // namespace
