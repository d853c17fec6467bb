// Parcel: flattenable objects, blobs and native handles.
//
// Counts and lengths read from a parcel are checked against the data that is left
// before anything is sized by them: every descriptor needs an object in the data,
// every byte a byte.
#include <binder/Parcel.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "FlatBinderObject.h"

namespace android {

namespace {

// A blob's first word: its bytes follow in the parcel, or a descriptor of shared
// memory that holds them does.
const int32_t kBlobInPlace = 0;
// Written by writeBlob after the memfd is sized and mapped; readBlob rejects any first word other
// than these two values.
const int32_t kBlobShared = 1;
// Blobs up to this size stay in place.
const size_t kBlobInPlaceLimit = 40 * 1024;

// Slots still at -1 never received a descriptor, so a list that was only partly filled can be
// passed here as it is.
void closeAll(const std::vector<int>& fds) {
    for (int fd : fds) {
        if (fd >= 0) close(fd);
    }
}

}  // namespace

// Writes the byte length, the descriptor count, the flattened bytes and then the descriptors.
// readFlattenable takes them back in that order, so the two must change together.
status_t Parcel::writeFlattenable(const FlattenableHelperInterface& val) {
    const size_t len = val.getFlattenedSize();
    const size_t fdCount = val.getFdCount();
    // Both values travel as int32_t; a larger one would turn negative or be cut short in the casts
    // below.
    if (len > INT32_MAX || fdCount > INT32_MAX) return BAD_VALUE;
    status_t err = writeInt32(int32_t(len));
    if (err == NO_ERROR) err = writeInt32(int32_t(fdCount));
    if (err != NO_ERROR) return err;
    void* const buf = writeInplace(len);
    if (buf == NULL) return BAD_VALUE;
    std::vector<int> fds(fdCount, -1);
    err = val.flatten(buf, len, fds.data(), fdCount);
    // The parcel gets duplicates, so the descriptors that flatten() put in the array are not
    // handed over to it. The first failure ends the loop.
    for (size_t i = 0; i < fdCount && err == NO_ERROR; ++i) err = writeDupFileDescriptor(fds[i]);
    return err;
}

status_t Parcel::readFlattenable(FlattenableHelperInterface& val) const {
    const size_t start = dataPosition();
    int32_t len = 0;
    int32_t fdCount = 0;
    // The sign tests come before the casts to size_t, which would turn -1 into a huge count.
    // Dividing what is left, instead of multiplying the count, cannot overflow: if an object took
    // 24 bytes, 50 bytes left would admit two descriptors and refuse three.
    if (readInt32(&len) != NO_ERROR || readInt32(&fdCount) != NO_ERROR || len < 0 || fdCount < 0 ||
        size_t(fdCount) > dataAvail() / sizeof(flat_binder_object)) {
        setDataPosition(start);
        return BAD_VALUE;
    }
    const void* const buf = readInplace(size_t(len));
    if (buf == NULL) {
        setDataPosition(start);
        return BAD_VALUE;
    }
    // The object gets descriptors of its own; the parcel keeps its copies.
    std::vector<int> fds(size_t(fdCount), -1);
    status_t err = NO_ERROR;
    for (size_t i = 0; i < fds.size() && err == NO_ERROR; ++i) {
        const int fd = readFileDescriptor();
        // A failed read or dup leaves -1 in the slot and ends the loop, so closeAll() closes just
        // the duplicates made so far.
        fds[i] = fd >= 0 ? dup(fd) : -1;
        if (fds[i] < 0) err = BAD_VALUE;
    }
    if (err == NO_ERROR) err = val.unflatten(buf, size_t(len), fds.data(), fds.size());
    if (err != NO_ERROR) closeAll(fds);
    return err;
}

// With fixedSize no length is written, so the reader has to pass the same size itself. For a size
// of zero *buffer is left untouched and NO_ERROR returned; the caller must not write through it
// then.
status_t Parcel::writeLightFlattenable(bool fixedSize, size_t size, void** buffer) {
    if (size > INT32_MAX) return BAD_VALUE;
    if (!fixedSize) {
        const status_t err = writeInt32(int32_t(size));
        if (err != NO_ERROR) return err;
    }
    if (size == 0) return NO_ERROR;
    *buffer = writeInplace(size);
    return *buffer == NULL ? NO_MEMORY : NO_ERROR;
}

// A NULL result is not a failure by itself: an empty object gives NULL too, with *outSize at 0.
// The caller tells them apart by *err, which is not set on success when fixedSize is true and so
// must start out as NO_ERROR.
const void* Parcel::readLightFlattenable(bool fixedSize, size_t size, size_t* outSize, status_t* err) const {
    if (!fixedSize) {
        int32_t s = 0;
        *err = readInt32(&s);
        if (*err != NO_ERROR) return NULL;
        if (s < 0) {
            *err = BAD_VALUE;
            return NULL;
        }
        size = size_t(s);
    }
    *outSize = size;
    if (size == 0) return NULL;
    const void* const buffer = readInplace(size);
    if (buffer == NULL) *err = NO_MEMORY;
    return buffer;
}

// ---------------------------------------------------------------------------
// Native handles

status_t Parcel::writeNativeHandle(const native_handle* handle) {
    // The version field holds the size of the struct, so a handle that was not set up for this
    // layout is refused before its counts are used.
    if (handle == NULL || handle->version != int(sizeof(native_handle)) || handle->numFds < 0 ||
        handle->numInts < 0) {
        return BAD_TYPE;
    }
    status_t err = writeInt32(handle->numFds);
    if (err == NO_ERROR) err = writeInt32(handle->numInts);
    for (int i = 0; err == NO_ERROR && i < handle->numFds; ++i) err = writeDupFileDescriptor(handle->data[i]);
    if (err != NO_ERROR) return err;
    // The data array holds the descriptors first and the plain integers after them, so with 2
    // descriptors and 3 integers this copies data[2] to data[4].
    return write(handle->data + handle->numFds, sizeof(int) * size_t(handle->numInts));
}

// Returns a handle with duplicated descriptors that the caller has to close and delete, or NULL on
// failure.
native_handle* Parcel::readNativeHandle() const {
    int32_t numFds = 0;
    int32_t numInts = 0;
    if (readInt32(&numFds) != NO_ERROR || readInt32(&numInts) != NO_ERROR || numFds < 0 || numInts < 0 ||
        size_t(numFds) > dataAvail() / sizeof(flat_binder_object) || size_t(numInts) > dataAvail() / sizeof(int)) {
        return NULL;
    }
    native_handle* h = native_handle_create(numFds, numInts);
    if (h == NULL) return NULL;
    bool ok = true;
    for (int i = 0; i < numFds; ++i) {
        // After the first failure nothing more is read, but the loop goes on to put -1 in the
        // remaining slots, so that the cleanup below never closes an uninitialized value.
        const int fd = ok ? readFileDescriptor() : -1;
        h->data[i] = fd >= 0 ? dup(fd) : -1;
        ok = ok && h->data[i] >= 0;
    }
    if (ok) ok = read(h->data + numFds, sizeof(int) * size_t(numInts)) == NO_ERROR;
    if (!ok) {
        for (int i = 0; i < numFds; ++i) {
            if (h->data[i] >= 0) close(h->data[i]);
        }
        // native_handle_delete() frees the memory only, which is why the descriptors are closed
        // first.
        native_handle_delete(h);
        return NULL;
    }
    return h;
}

// ---------------------------------------------------------------------------
// Blobs

status_t Parcel::writeBlob(size_t len, WritableBlob* outBlob) {
    outBlob->release();
    // A parcel that may not carry descriptors takes a blob of any size in place. Otherwise 40960
    // bytes still go in place and 40961 go to shared memory.
    if (!mAllowFds || len <= kBlobInPlaceLimit) {
        status_t err = writeInt32(kBlobInPlace);
        if (err != NO_ERROR) return err;
        void* const ptr = writeInplace(len);
        if (ptr == NULL) return mError != NO_ERROR ? mError : BAD_VALUE;
        outBlob->init(false, ptr, len);
        return NO_ERROR;
    }
    const int fd = memfd_create("Parcel Blob", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -errno;
    void* ptr = MAP_FAILED;
    // Sealed so that the receiver can trust the size while it has the bytes mapped.
    if (ftruncate(fd, off_t(len)) == 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) == 0)
        ptr = mmap(NULL, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (ptr == MAP_FAILED) {
        // errno is saved before close(), which may overwrite it.
        const status_t err = -errno;
        close(fd);
        return err;
    }
    status_t err = writeInt32(kBlobShared);
    // Passing true gives the descriptor to the parcel once the write succeeds. The mapping does
    // not depend on the descriptor and stays with the blob.
    if (err == NO_ERROR) err = writeFileDescriptor(fd, true);
    if (err != NO_ERROR) {
        // A descriptor write that fails leaves the descriptor with the caller.
        munmap(ptr, len);
        close(fd);
        return err;
    }
    outBlob->init(true, ptr, len);
    return NO_ERROR;
}

status_t Parcel::readBlob(size_t len, ReadableBlob* outBlob) const {
    outBlob->release();
    const size_t start = dataPosition();
    int32_t kind = 0;
    if (readInt32(&kind) != NO_ERROR) return BAD_VALUE;
    if (kind == kBlobShared) {
        const int fd = readFileDescriptor();
        struct stat st;
        // Shared memory the sender could still shrink would fault on reading. The sizes
        // are compared in 64 bits: off_t may be 32 bits wide, and a length past its range
        // would turn negative.
        if (fd < 0 || len == 0 || fstat(fd, &st) != 0 || st.st_size < 0 ||
            uint64_t(st.st_size) < uint64_t(len) ||
            !(fcntl(fd, F_GET_SEALS) & F_SEAL_SHRINK)) {
            setDataPosition(start);
            return BAD_VALUE;
        }
        void* const ptr = mmap(NULL, len, PROT_READ, MAP_SHARED, fd, 0);
        if (ptr == MAP_FAILED) {
            setDataPosition(start);
            return NO_MEMORY;
        }
        outBlob->init(true, ptr, len);
        return NO_ERROR;
    }
    if (kind != kBlobInPlace) {
        setDataPosition(start);
        return BAD_VALUE;
    }
    const void* const ptr = readInplace(len);
    if (ptr == NULL) {
        setDataPosition(start);
        return BAD_VALUE;
    }
    outBlob->init(false, const_cast<void*>(ptr), len);
    return NO_ERROR;
}

Parcel::Blob::Blob() : mMapped(false), mData(NULL), mSize(0) {}

Parcel::Blob::~Blob() {
    release();
}

// A blob in place borrows the parcel's bytes; a shared one has its own mapping.
void Parcel::Blob::release() {
    // Needs the address and size exactly as init() stored them. Clearing afterwards makes a second
    // release(), such as the destructor's, do nothing.
    if (mMapped && mData != NULL) munmap(mData, mSize);
    clear();
}

// Overwrites the fields without unmapping, so writeBlob and readBlob call release() first;
// otherwise an earlier mapping would leak.
void Parcel::Blob::init(bool mapped, void* data, size_t size) {
    mMapped = mapped;
    mData = data;
    mSize = size;
}

// Forgets the data without unmapping it; release() is what gives a mapping back.
void Parcel::Blob::clear() {
    mMapped = false;
    mData = NULL;
    mSize = 0;
}

}  // namespace android
