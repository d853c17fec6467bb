/*
 * Provides a shared memory heap behind a file descriptor, which is made anonymously, opened from a
 * device or duplicated from the caller's. The constructors first set the empty state and the
 * flags, then pass the descriptor to mapfd(), which maps it and records it, or closes it on
 * failure. A heap that failed keeps descriptor -1 and size 0, which is how callers can tell.
 * dispose() undoes the mapping and closes the descriptor.
 */
#include <binder/MemoryHeapBase.h>

#include <android/log.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace android {

namespace {

const char* const kTag = "MemoryHeapBase";

size_t roundToPages(size_t size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages 5000 becomes 8192, and 0 stays 0.
    return (size + page - 1) / page * page;
}

}  // namespace

MemoryHeapBase::MemoryHeapBase()
    : mFD(-1), mSize(0), mBase(MAP_FAILED), mFlags(0), mDevice(NULL), mNeedUnmap(false), mOffset(0) {}

MemoryHeapBase::MemoryHeapBase(size_t size, uint32_t flags, char const* name) : MemoryHeapBase() {
    mFlags = flags;
    size = roundToPages(size);
    // Without MFD_ALLOW_SEALING the seals added below would be refused.
    const int fd = memfd_create(name != NULL ? name : "MemoryHeapBase", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot make a heap of %zu bytes: %s", size,
                            strerror(errno));
        if (fd >= 0) close(fd);
        return;
    }
    // Whoever receives the descriptor can neither shrink the heap under its owner's
    // mapping nor, for a read-only heap, write it.
    int seals = F_SEAL_SHRINK | F_SEAL_GROW;
    if (flags & READ_ONLY) seals |= F_SEAL_WRITE;
    // Sealing has to follow ftruncate: F_SEAL_GROW would forbid growing the file from its initial
    // size of 0.
    fcntl(fd, F_ADD_SEALS, seals);
    mapfd(fd, size);
}

MemoryHeapBase::MemoryHeapBase(const char* device, size_t size, uint32_t flags) : MemoryHeapBase() {
    mFlags = flags;
    int open_flags = O_RDWR | O_CLOEXEC;
    if (flags & NO_CACHING) open_flags |= O_SYNC;
    const int fd = open(device, open_flags);
    if (fd < 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot open %s: %s", device, strerror(errno));
        return;
    }
    // The pointer is kept, not the text, so the caller's string must live as long as getDevice()
    // may be used.
    if (mapfd(fd, size) == NO_ERROR) mDevice = device;
}

MemoryHeapBase::MemoryHeapBase(int fd, size_t size, uint32_t flags, uint32_t offset) : MemoryHeapBase() {
    mFlags = flags;
    // The heap closes its descriptor in dispose(), so it works on a duplicate and the caller keeps
    // its own.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot take descriptor %d: %s", fd, strerror(errno));
        return;
    }
    mapfd(own, size, offset);
}

MemoryHeapBase::~MemoryHeapBase() {
    dispose();
}

// Takes over fd: it is stored on success and closed on failure, so callers must not close it
// again. mFlags must be set before the call, as it decides the access and whether to map at all.
status_t MemoryHeapBase::mapfd(int fd, size_t size, uint32_t offset) {
    if (size == 0) {
        struct stat st;
        // Size 0 means the rest of the file: 12288 bytes with offset 4096 give 8192. If nothing
        // lies past the offset, size stays 0 and mapping fails with EINVAL.
        if (fstat(fd, &st) == 0 && st.st_size > off_t(offset)) size = size_t(st.st_size - off_t(offset));
    }
    if (!(mFlags & DONT_MAP_LOCALLY)) {
        const int access = PROT_READ | ((mFlags & READ_ONLY) ? 0 : PROT_WRITE);
        void* base = size > 0 ? mmap(NULL, size, access, MAP_SHARED, fd, off_t(offset)) : MAP_FAILED;
        if (base == MAP_FAILED) {
            const int error = size > 0 ? errno : EINVAL;
            __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot map %zu bytes of descriptor %d: %s", size,
                                fd, strerror(error));
            close(fd);
            return -error;
        }
        mBase = base;
        mNeedUnmap = true;
    } else {
        // NULL tells a heap left unmapped on request from a failed one, whose base is MAP_FAILED.
        mBase = NULL;
        mNeedUnmap = false;
    }
    mFD = fd;
    mSize = size;
    mOffset = offset;
    return NO_ERROR;
}

// Adopts a descriptor and a mapping made elsewhere. mNeedUnmap stays false, so dispose() closes fd
// but leaves base mapped. Refused while the heap already has a descriptor.
status_t MemoryHeapBase::init(int fd, void* base, int size, int flags, const char* device) {
    if (mFD != -1) return INVALID_OPERATION;
    mFD = fd;
    mBase = base;
    mSize = size_t(size);
    mFlags = uint32_t(flags);
    mDevice = device;
    return NO_ERROR;
}

void MemoryHeapBase::dispose() {
    const int fd = mFD;
    // Cleared first, so a second call, such as the destructor's after an explicit dispose(),
    // returns at once.
    mFD = -1;
    if (fd < 0) return;
    if (mNeedUnmap && mBase != MAP_FAILED) munmap(mBase, mSize);
    mBase = MAP_FAILED;
    mNeedUnmap = false;
    mSize = 0;
    close(fd);
}

int MemoryHeapBase::getHeapID() const {
    return mFD;
}

void* MemoryHeapBase::getBase() const {
    return mBase;
}

size_t MemoryHeapBase::getSize() const {
    return mSize;
}

uint32_t MemoryHeapBase::getFlags() const {
    return mFlags;
}

const char* MemoryHeapBase::getDevice() const {
    return mDevice;
}

uint32_t MemoryHeapBase::getOffset() const {
    return mOffset;
}

}  // namespace android
