// File descriptors across processes through a real binderd: a descriptor in a request
// and in a reply names the same file in the other process, and no process (sender,
// receiver, daemon) keeps one open after a refusal, a death or a truncated parcel.
#include <BinderWire.h>

#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace android;
using testsupport::BinderdInstance;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::openFileCount;

namespace {

// Sender and service are forked from the same binary, so both sides agree on these values. The
// codes count up from FIRST_CALL_TRANSACTION in declaration order.
enum : uint32_t {
    READ = IBinder::FIRST_CALL_TRANSACTION,  // fd -> String8 content, int64 inode
    OPEN,                                    // String8 path -> fd of that file
    HOLD,                                    // fd; waits for the release pipe, then as READ
    TRUNCATE,                                // fd, fd; drops the second, then as READ on the first
    BLOCK,                                   // never returns
    TAKE,                                    // fd, read and dropped (sent one-way)
    FILES,                                   // -> int32 descriptors of the service that name files
    BLOB,                                    // int32 length, blob -> int64 sum of its bytes
    HANDLE,                                  // native handle -> String8 content of its fds, its ints
};

// Reads with pread at offset 0 because a passed descriptor shares its file offset with the
// sender's, and SetUp leaves that offset at the end of the file. A plain read would return nothing
// and would move the offset for the other process too. At most 256 bytes come back; an error and
// an empty file both give an empty string.
std::string contentOf(int fd) {
    char buf[256];
    const ssize_t n = pread(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

int64_t inodeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? int64_t(st.st_ino) : -1;
}

// Runs in the forked child. Descriptors taken with readFileDescriptor still belong to the request
// parcel, so the handlers must not close them; the parcel does that when the call's data is freed.
// The two pipe ends are plain numbers inherited across the fork.
class FileService : public BBinder {
public:
    FileService(int enteredFd, int releaseFd) : mEntered(enteredFd), mRelease(releaseFd) {}

protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        switch (code) {
            case READ:
                return answer(data.readFileDescriptor(), reply);
            case OPEN: {
                const int fd = open(data.readString8().string(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) return -errno;
                // Passing true hands the descriptor to the reply, which closes it once it is
                // freed. Without that, each OPEN would leave one more file open in the service.
                return reply->writeFileDescriptor(fd, true);
            }
            case HOLD: {
                const int fd = data.readFileDescriptor();
                // Signals before blocking, so a test that has seen the byte knows that the handler
                // is running and the request, with its descriptor, is still alive.
                signal(mEntered);
                char byte;
                if (read(mRelease, &byte, 1) != 1) return UNKNOWN_ERROR;
                return answer(fd, reply);
            }
            case TRUNCATE: {
                // Shrinks the received parcel itself. After the first read the position is just
                // past the first descriptor, so cutting the size there drops the second one.
                // Rewinding and reading again then shows that the first still works, and
                // dataAvail() must be 0 because nothing may follow it.
                Parcel& in = const_cast<Parcel&>(data);
                if (in.readFileDescriptor() < 0) return BAD_TYPE;
                in.setDataSize(in.dataPosition());
                in.setDataPosition(0);
                const int kept = in.readFileDescriptor();
                if (in.dataAvail() != 0) return BAD_VALUE;
                return answer(kept, reply);
            }
            case BLOCK:
                signal(mEntered);
                // Keeps this pool thread for as long as the process lives; the caller gets out
                // only when the service dies.
                for (;;) pause();
            case TAKE:
                // Leaves the reply untouched, so the same handler serves one-way calls, which have
                // none to fill in.
                contentOf(data.readFileDescriptor());
                return NO_ERROR;
            case FILES:
                return reply->writeInt32(openFileCount(getpid()));
            case HANDLE: {
                // readNativeHandle returns a handle with its own duplicates, unlike
                // readFileDescriptor, so this handler has to clean up after itself.
                native_handle* h = data.readNativeHandle();
                if (h == nullptr) return BAD_VALUE;
                std::string text;
                for (int i = 0; i < h->numFds; ++i) text += contentOf(h->data[i]) + "|";
                // The data array holds the descriptors first and the ints after them, so int i
                // sits at numFds + i. With two descriptors and one int, the int is data[2].
                for (int i = 0; i < h->numInts; ++i) text += std::to_string(h->data[h->numFds + i]) + "|";
                // Close comes first because it needs the array: native_handle_delete frees only
                // the memory and leaves the descriptors open.
                native_handle_close(h);
                native_handle_delete(h);
                return reply->writeString8(String8(text.c_str()));
            }
            case BLOB: {
                const size_t len = size_t(data.readInt32());
                Parcel::ReadableBlob blob;
                const status_t err = data.readBlob(len, &blob);
                if (err != NO_ERROR) return err;
                int64_t sum = 0;
                // The blob is read the same way whether its bytes lie in the parcel or in shared
                // memory; its destructor undoes any mapping.
                for (size_t i = 0; i < len; ++i) sum += static_cast<const uint8_t*>(blob.data())[i];
                return reply->writeInt64(sum);
            }
            default:
                // Dump requests also come this way: the base class unpacks the descriptor and the
                // arguments and calls dump() below.
                return BBinder::onTransact(code, data, reply, flags);
        }
    }

    // Builds the whole text first and sends it in a single write, so the reader can fetch it with
    // one read. The descriptor belongs to the request and is not closed here.
    status_t dump(int fd, const Vector<String16>& args) override {
        std::string text = "files service:";
        for (size_t i = 0; i < args.size(); ++i) text += " " + std::string(String8(args[i]).string());
        text += "\n";
        return write(fd, text.data(), text.size()) == ssize_t(text.size()) ? NO_ERROR : -errno;
    }

private:
    // A failed readFileDescriptor yields a negative value, which becomes BAD_TYPE here. The
    // content goes in before the inode, and callers must read them in that order.
    static status_t answer(int fd, Parcel* reply) {
        if (fd < 0) return BAD_TYPE;
        reply->writeString8(String8(contentOf(fd).c_str()));
        return reply->writeInt64(inodeOf(fd));
    }
    // Writes one byte per call, matched by one waitEntered() in the test. If the write fails, the
    // child leaves through _exit, which skips the exit handlers it inherited from the test
    // process.
    void signal(int fd) {
        const char byte = 'e';
        if (fd >= 0 && write(fd, &byte, 1) != 1) _exit(30);
    }

    const int mEntered;
    const int mRelease;
};

class Fds : public ::testing::Test {
protected:
    void SetUp() override {
        // mkstemp overwrites the XXXXXX in place, so it needs a writable buffer with a terminating
        // NUL. mPath is taken from the buffer only afterwards, when it holds the real name.
        std::vector<char> path(mDaemon.dir().begin(), mDaemon.dir().end());
        const std::string name = "/file-XXXXXX";
        path.insert(path.end(), name.begin(), name.end());
        path.push_back('\0');
        const int fd = mkstemp(path.data());
        ASSERT_GE(fd, 0);
        mPath = path.data();
        ASSERT_EQ(ssize_t(mContent.size()), write(fd, mContent.data(), mContent.size()));
        mFile = fd;
        // Both pipes must exist before startService() forks, since the child gets its ends by
        // inheritance.
        ASSERT_EQ(0, pipe(mEntered));
        ASSERT_EQ(0, pipe(mRelease));
    }
    void TearDown() override {
        mChildren.clear();
        close(mFile);
        unlink(mPath.c_str());
        // A pipe that SetUp never reached still holds -1, for which close merely fails.
        for (int fd : {mEntered[0], mEntered[1], mRelease[0], mRelease[1]}) close(fd);
        EXPECT_EQ(0, mDaemon.stop());
    }

    // Forks the service, waits until it is registered, then looks it up into mService. A negative
    // maxThreads keeps the default pool size; 0 leaves only the thread that startThreadPool
    // creates, since the child's main thread just pauses. The returned reference points into
    // mChildren, so another call may invalidate it.
    ChildProcess& startService(int maxThreads = -1) {
        const int entered = mEntered[1], release = mRelease[0];
        mChildren.push_back(ChildProcess::fork([=](int ready, int) {
            sp<ProcessState> proc = ProcessState::self();
            if (maxThreads >= 0) proc->setThreadPoolMaxThreadCount(size_t(maxThreads));
            proc->startThreadPool();
            if (defaultServiceManager()->addService(String16("test.files"),
                                                    new FileService(entered, release)) != NO_ERROR)
                return 10;
            // Sent only after addService has succeeded, because the parent's checkService does not
            // wait for a service to appear.
            const char byte = 'r';
            if (write(ready, &byte, 1) != 1) return 11;
            for (;;) pause();
        }));
        EXPECT_TRUE(mChildren.back().waitReady());
        mService = defaultServiceManager()->checkService(String16("test.files"));
        EXPECT_NE(nullptr, mService);
        return mChildren.back();
    }
    // The service counts its own files while handling this call, so a pool thread must be free to
    // answer. A failed call gives -1.
    int serviceFiles() {
        Parcel data, reply;
        if (mService->transact(FILES, data, &reply) != NO_ERROR) return -1;
        return reply.readInt32();
    }
    void waitEntered() {
        char byte;
        ASSERT_EQ(1, read(mEntered[0], &byte, 1));
    }

    // Declared first, so it is constructed before and destroyed after the children and the proxy
    // that depend on it.
    BinderdInstance mDaemon;
    std::vector<ChildProcess> mChildren;
    sp<IBinder> mService;
    std::string mPath;
    const std::string mContent = "the same file on both sides";
    int mFile = -1;
    int mEntered[2] = {-1, -1};
    int mRelease[2] = {-1, -1};
};

TEST_F(Fds, DescriptorsInRequestsAndRepliesNameTheSameFileInTheOtherProcess) {
    startService();
    // This first call comes before the other two baselines, so whatever it makes the daemon or
    // this process open is already in their counts.
    const int serviceBefore = serviceFiles();
    const int daemonBefore = openFileCount(mDaemon.pid());
    const int ownBefore = openFileCount(getpid());

    Parcel data, reply;
    // Without the ownership argument the parcel only borrows mFile, which stays open for the rest
    // of the test.
    data.writeFileDescriptor(mFile);
    ASSERT_EQ(NO_ERROR, mService->transact(READ, data, &reply));
    EXPECT_EQ(String8(mContent.c_str()), reply.readString8());
    EXPECT_EQ(inodeOf(mFile), reply.readInt64());

    Parcel ask, opened;
    ask.writeString8(String8(mPath.c_str()));
    ASSERT_EQ(NO_ERROR, mService->transact(OPEN, ask, &opened));
    const int fd = opened.readFileDescriptor();
    ASSERT_GE(fd, 0);
    // Both descriptors are open in this process, so the numbers must differ even though the inode
    // is the same.
    EXPECT_NE(mFile, fd);
    EXPECT_EQ(inodeOf(mFile), inodeOf(fd));
    EXPECT_EQ(mContent, contentOf(fd));
    // The reply owns the descriptor it brought, and closes it with itself.
    EXPECT_EQ(ownBefore + 1, openFileCount(getpid()));
    opened.freeData();
    EXPECT_EQ(-1, fcntl(fd, F_GETFD));

    // This process released its descriptors itself, so the count is exact at once. The service and
    // the daemon close theirs in their own time and are polled.
    EXPECT_EQ(ownBefore, openFileCount(getpid()));
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore; }));
    EXPECT_TRUE(eventually([&] { return openFileCount(mDaemon.pid()) == daemonBefore; }));
}

TEST_F(Fds, RefusedTransactionsLeaveNoDescriptorOpen) {
    ChildProcess& service = startService();
    const int daemonBefore = openFileCount(mDaemon.pid());
    const int ownBefore = openFileCount(getpid());
    struct Case {
        const char* what;
        size_t fds;
        size_t padding;  // bytes after the descriptors
        uint32_t flags;
        status_t expected;
    };
    // The second case pads with exactly the one-way limit, so the descriptor written before it
    // takes the parcel over.
    const Case cases[] = {
        {"one past the limit", binderwire::kMaxFdsPerTransaction + 1, 0, 0, FAILED_TRANSACTION},
        {"a one-way call past its share of the receive area", 1, binderwire::kMaxOnewayBytesPerProcess,
         IBinder::FLAG_ONEWAY, FAILED_TRANSACTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kernel's driver bounds a transaction's descriptors only by the receiver's
        // table: the count limit is binderd's.
        if (BinderdInstance::onKernel() && c.fds > binderwire::kMaxFdsPerTransaction) continue;
        Parcel data, reply;
        // The parcel owns these duplicates and closes them at the end of each iteration, so the
        // final count of this process also covers the refused sends.
        for (size_t i = 0; i < c.fds; ++i) ASSERT_EQ(NO_ERROR, data.writeDupFileDescriptor(mFile));
        if (c.padding > 0) data.writeInplace(c.padding);
        EXPECT_EQ(c.expected, mService->transact(TAKE, data, &reply, c.flags));
    }
    // The limit itself passes.
    Parcel atLimit, reply;
    for (size_t i = 0; i < binderwire::kMaxFdsPerTransaction; ++i) atLimit.writeDupFileDescriptor(mFile);
    EXPECT_EQ(NO_ERROR, mService->transact(TAKE, atLimit, &reply));
    // Freed by hand because the parcel lives until the end of the test, past the count of open
    // files below.
    atLimit.freeData();

    // Parcels that refuse descriptors refuse them before anything is sent.
    Parcel noFds;
    noFds.pushAllowFds(false);
    EXPECT_EQ(FDS_NOT_ALLOWED, noFds.writeFileDescriptor(mFile));

    // A dead receiver.
    service.kill(SIGKILL);
    // The wait makes sure the process is really gone before the next call, which has to find it
    // dead.
    service.wait();
    Parcel late;
    late.writeDupFileDescriptor(mFile);
    EXPECT_EQ(DEAD_OBJECT, mService->transact(TAKE, late, &reply));
    late.freeData();

    EXPECT_EQ(ownBefore, openFileCount(getpid()));
    EXPECT_TRUE(eventually([&] { return openFileCount(mDaemon.pid()) == daemonBefore; }));
}

TEST_F(Fds, ASenderThatDiesMidCallLeavesItsDescriptorToTheCallOnly) {
    // Forked before this process talks binder, which a child would inherit.
    const int file = mFile;
    ChildProcess sender = ChildProcess::fork([=](int, int go) {
        char byte;
        // Blocks until go(), which the test calls only after startService(), so the lookup below
        // finds the service registered.
        if (read(go, &byte, 1) != 1) return 22;
        sp<IBinder> service = defaultServiceManager()->checkService(String16("test.files"));
        if (service == nullptr) return 20;
        Parcel data, reply;
        data.writeFileDescriptor(file);
        service->transact(HOLD, data, &reply);
        return 21;
    });
    startService();
    const int serviceBefore = serviceFiles();
    const int daemonBefore = openFileCount(mDaemon.pid());
    sender.go();
    waitEntered();
    // Files open only for a moment (under the emulator, a new pool thread's) are waited out.
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore + 1; }));
    sender.kill(SIGKILL);
    sender.wait();
    const char byte = 'g';
    // Released only once the sender is dead: the service then finishes with its own descriptor,
    // and its count must fall back when the request is freed.
    ASSERT_EQ(1, write(mRelease[1], &byte, 1));
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore; }));
    EXPECT_TRUE(eventually([&] { return openFileCount(mDaemon.pid()) == daemonBefore; }));
}

TEST_F(Fds, AReceiverThatDiesWithCallsQueuedLeavesNoDescriptorOpen) {
    // One pool thread, kept busy: the one-way calls wait in the daemon with their descriptors.
    ChildProcess& service = startService(0);
    // The service's own count is not checked in this test: with its only thread stuck in BLOCK,
    // serviceFiles() would never return.
    const int daemonBefore = openFileCount(mDaemon.pid());
    const int ownBefore = openFileCount(getpid());
    ProcessState::self()->startThreadPool();
    Parcel block, none;
    // BLOCK returns only when the service dies, so it needs a thread of its own. Waiting for its
    // signal before queuing ensures that the single pool thread cannot pick up a TAKE first.
    std::thread blocked([&] { mService->transact(BLOCK, block, &none); });
    waitEntered();
    for (int i = 0; i < 3; ++i) {
        Parcel data;
        data.writeDupFileDescriptor(mFile);
        ASSERT_EQ(NO_ERROR, mService->transact(TAKE, data, nullptr, IBinder::FLAG_ONEWAY));
    }
    // binderd holds them; the kernel's driver keeps them in the transactions themselves.
    if (!BinderdInstance::onKernel()) {
        // One descriptor for each queued TAKE; BLOCK carries none. The sender's duplicates are
        // closed with their parcels at the end of each loop pass.
        EXPECT_EQ(daemonBefore + 3, openFileCount(mDaemon.pid()));
    }
    service.kill(SIGKILL);
    // The kill makes the pending BLOCK call fail, which lets the thread finish. It must be joined
    // before block and none, which it uses by reference, go out of scope.
    blocked.join();
    EXPECT_TRUE(eventually([&] { return openFileCount(mDaemon.pid()) == daemonBefore; }));
    EXPECT_EQ(ownBefore, openFileCount(getpid()));
}

TEST_F(Fds, DumpOfARemoteServiceWritesIntoTheCallersDescriptor) {
    startService();
    const int serviceBefore = serviceFiles();
    int out[2];
    ASSERT_EQ(0, pipe(out));
    Vector<String16> args;
    args.add(String16("-a"));
    args.add(String16("--brief"));
    ASSERT_EQ(NO_ERROR, mService->dump(out[1], args));
    // With this end closed, a dump that wrote nothing shows up as end of file instead of a read
    // that hangs, once the service has dropped its copy.
    close(out[1]);
    char buf[128];
    const ssize_t n = read(out[0], buf, sizeof buf);
    close(out[0]);
    // A failed read gives -1, which as a size_t would be a huge length; max turns it into an empty
    // string that simply fails the comparison.
    EXPECT_EQ("files service: -a --brief\n", std::string(buf, size_t(std::max<ssize_t>(n, 0))));
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore; }));
}

TEST_F(Fds, LargeBlobsTravelInSharedMemoryAndSmallOnesInPlace) {
    startService();
    const int serviceBefore = serviceFiles();
    const int ownBefore = openFileCount(getpid());
    // The in-place limit is 40 * 1024 = 40960 bytes, so 40961 is the first size that moves to
    // shared memory. A parcel that refuses descriptors cannot carry shared memory, so there even
    // 307200 bytes stay in place.
    const struct {
        const char* what;
        size_t size;
        bool allowFds;
        bool shared;
    } cases[] = {
        {"at the in-place limit", 40 * 1024, true, false},
        {"past it", 40 * 1024 + 1, true, true},
        {"large", 300 * 1024, true, true},
        {"large, in a parcel without descriptors", 300 * 1024, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Parcel data, reply;
        data.writeInt32(int32_t(c.size));
        // Must precede writeBlob, which chooses between the two forms while writing.
        if (!c.allowFds) data.pushAllowFds(false);
        Parcel::WritableBlob blob;
        ASSERT_EQ(NO_ERROR, data.writeBlob(c.size, &blob));
        int64_t sum = 0;
        for (size_t i = 0; i < c.size; ++i) {
            // The cast keeps the low byte: i = 36 gives 252 and i = 37 gives 259 - 256 = 3. The
            // sum is built from the same values, so the service's result can be compared with it.
            static_cast<uint8_t*>(blob.data())[i] = uint8_t(i * 7);
            sum += uint8_t(i * 7);
        }
        blob.release();
        EXPECT_EQ(c.shared, data.hasFileDescriptors());
        // In place, the parcel holds the length and all the blob's bytes, so it is larger than the
        // blob; in shared memory it holds little more than a descriptor.
        EXPECT_EQ(c.shared, data.dataSize() < c.size);
        ASSERT_EQ(NO_ERROR, mService->transact(BLOB, data, &reply));
        EXPECT_EQ(sum, reply.readInt64());
    }
    EXPECT_EQ(ownBefore, openFileCount(getpid()));
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore; }));
}

TEST_F(Fds, ANativeHandleCarriesItsDescriptorsAndInts) {
    startService();
    const int serviceBefore = serviceFiles();
    native_handle* h = native_handle_create(2, 1);
    h->data[0] = mFile;
    // The same file twice is fine, as writeNativeHandle duplicates each descriptor into the
    // parcel.
    h->data[1] = mFile;
    h->data[2] = 77;
    Parcel data, reply;
    ASSERT_EQ(NO_ERROR, data.writeNativeHandle(h));
    // Deleted but not closed: the handle only borrowed mFile, which the fixture closes. The parcel
    // has its own duplicates, so the handle can go before the call.
    native_handle_delete(h);
    ASSERT_EQ(NO_ERROR, mService->transact(HANDLE, data, &reply));
    EXPECT_EQ(String8((mContent + "|" + mContent + "|77|").c_str()), reply.readString8());
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore; }));
}

TEST_F(Fds, ATruncatedParcelClosesTheDescriptorsItDropsAndKeepsTheOthers) {
    startService();
    const int serviceBefore = serviceFiles();
    Parcel data, reply;
    data.writeFileDescriptor(mFile);
    data.writeFileDescriptor(mFile);
    ASSERT_EQ(NO_ERROR, mService->transact(TRUNCATE, data, &reply));
    EXPECT_EQ(String8(mContent.c_str()), reply.readString8());
    // The matching content shows that the kept descriptor survived the cut; the count shows that
    // neither of the two stays open in the service after the call.
    EXPECT_TRUE(eventually([&] { return serviceFiles() == serviceBefore; }));
}

}  // namespace
