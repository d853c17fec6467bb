// A parcel: the flat buffer of a transaction's data or reply, with a table of the
// binder objects (and file descriptors) it carries.
//
// Every item starts at a 4-byte boundary and padding is zeroed. Reads never leave the
// data, whatever lengths a sender put in it: a value-returning read of exhausted data
// gives 0 (or an empty string, or null) and the status-returning forms NOT_ENOUGH_DATA.
#ifndef ANDROID_PARCEL_H
#define ANDROID_PARCEL_H

#include <stddef.h>
#include <stdint.h>

#include <cutils/native_handle.h>
#include <utils/Errors.h>
#include <utils/Flattenable.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/String8.h>

namespace android {

class IBinder;
class IPCThreadState;
class ProcessState;
class TextOutput;
struct flat_binder_object;

class Parcel {
public:
    Parcel();
    ~Parcel();

    const uint8_t* data() const;
    // The larger of the bytes written and the current position.
    size_t dataSize() const;
    size_t dataAvail() const;
    size_t dataPosition() const;
    size_t dataCapacity() const;

    // Truncates or extends the data; objects from `size` on are dropped.
    status_t setDataSize(size_t size);
    // No bounds check: reads past the data fail, writes extend it.
    void setDataPosition(size_t pos) const;
    status_t setDataCapacity(size_t size);

    // Replaces the contents with a copy of raw bytes; the copy carries no objects.
    status_t setData(const uint8_t* buffer, size_t len);

    // Appends `len` bytes of `parcel` from `start`, with the objects that start in
    // that range.
    status_t appendFrom(const Parcel* parcel, size_t start, size_t len);

    bool pushAllowFds(bool allowFds);
    void restoreAllowFds(bool lastValue);

    bool hasFileDescriptors() const;

    // The strict-mode word, then the descriptor as a String16.
    status_t writeInterfaceToken(const String16& interface);

    // Reads an interface token and tells whether it names `interface` (logs when not).
    bool enforceInterface(const String16& interface, IPCThreadState* threadState = NULL) const;
    bool checkInterface(IBinder* binder) const;

    void freeData();

    // Byte offsets of the objects in the data.
    const size_t* objects() const;
    size_t objectsCount() const;

    status_t errorCheck() const;
    void setError(status_t err);

    status_t write(const void* data, size_t len);
    void* writeInplace(size_t len);
    status_t writeUnpadded(const void* data, size_t len);
    status_t writeInt32(int32_t val);
    status_t writeUint32(uint32_t val);
    status_t writeInt64(int64_t val);
    status_t writeUint64(uint64_t val);
    status_t writeFloat(float val);
    status_t writeDouble(double val);
    status_t writeIntPtr(intptr_t val);
    status_t writeCString(const char* str);
    status_t writeString8(const String8& str);
    status_t writeString16(const String16& str);
    // A null `str` is written as length -1.
    status_t writeString16(const char16_t* str, size_t len);
    status_t writeStrongBinder(const sp<IBinder>& val);
    status_t writeWeakBinder(const wp<IBinder>& val);
    // A null `val` is written as length -1.
    status_t writeInt32Array(size_t len, const int32_t* val);
    status_t writeByteArray(size_t len, const uint8_t* val);

    // Places a file descriptor in the parcel; with `takeOwnership` the parcel closes
    // it when it lets go of it.
    status_t writeFileDescriptor(int fd, bool takeOwnership = false);
    // Places a duplicate of `fd`, owned by the parcel.
    status_t writeDupFileDescriptor(int fd);

    // Writes a binder object and records it in the objects table when it refers to
    // something (or always, with `nullMetaData`).
    status_t writeObject(const flat_binder_object& val, bool nullMetaData);

    // The "no exception" header of a reply (int32 0).
    status_t writeNoException();

    // A Flattenable: int32 length, int32 descriptor count, the padded bytes, then one
    // descriptor object per descriptor (duplicates, owned by the parcel).
    template <typename T>
    status_t write(const Flattenable<T>& val);
    // A LightFlattenable: the bytes, after an int32 length unless it has a fixed size.
    template <typename T>
    status_t write(const LightFlattenable<T>& val);
    template <typename T>
    status_t read(Flattenable<T>& val) const;
    template <typename T>
    status_t read(LightFlattenable<T>& val) const;

    class Blob;
    class WritableBlob;
    class ReadableBlob;
    // A block of `len` bytes the caller fills. Up to 40 KB, or when the parcel takes no
    // descriptors: int32 0 ("in place"), then the padded bytes; the blob points into the
    // parcel's data until the parcel grows. Larger: int32 1, then the descriptor of
    // shared memory (owned by the parcel, its size sealed) that the blob maps.
    status_t writeBlob(size_t len, WritableBlob* outBlob);
    // The bytes of a blob, in place or mapped (read-only) from its shared memory;
    // BAD_VALUE when they are not all there or the memory could still shrink.
    status_t readBlob(size_t len, ReadableBlob* outBlob) const;

    // int32 descriptor count, int32 int count, one descriptor object per descriptor
    // (duplicates, owned by the parcel), then the ints.
    status_t writeNativeHandle(const native_handle* handle);
    // A new handle with descriptors of its own (native_handle_close/_delete free it), or
    // null when the parcel does not hold a whole one.
    native_handle* readNativeHandle() const;

    status_t read(void* outData, size_t len) const;
    const void* readInplace(size_t len) const;
    int32_t readInt32() const;
    status_t readInt32(int32_t* pArg) const;
    uint32_t readUint32() const;
    status_t readUint32(uint32_t* pArg) const;
    int64_t readInt64() const;
    status_t readInt64(int64_t* pArg) const;
    uint64_t readUint64() const;
    status_t readUint64(uint64_t* pArg) const;
    float readFloat() const;
    status_t readFloat(float* pArg) const;
    double readDouble() const;
    status_t readDouble(double* pArg) const;
    intptr_t readIntPtr() const;
    status_t readIntPtr(intptr_t* pArg) const;

    const char* readCString() const;
    String8 readString8() const;
    String16 readString16() const;
    const char16_t* readString16Inplace(size_t* outLen) const;
    sp<IBinder> readStrongBinder() const;
    wp<IBinder> readWeakBinder() const;

    // The exception code at the head of a reply (0 when none).
    int32_t readExceptionCode() const;

    // The descriptor of an fd object (still owned by the parcel), or BAD_TYPE.
    int readFileDescriptor() const;

    // The object at the current position if it is one the objects table lists (or a
    // null one when `nullMetaData` is false); null otherwise.
    const flat_binder_object* readObject(bool nullMetaData) const;

    // Closes every file descriptor the parcel carries.
    void closeFileDescriptors();

    // Access for the IPC layer: a received parcel borrows the transport's buffer and
    // gives it back through `relFunc` when it is freed.
    typedef void (*release_func)(Parcel* parcel, const uint8_t* data, size_t dataSize,
                                 const size_t* objects, size_t objectsSize, void* cookie);

    const uint8_t* ipcData() const;
    size_t ipcDataSize() const;
    const size_t* ipcObjects() const;
    size_t ipcObjectsCount() const;
    void ipcSetDataReference(const uint8_t* data, size_t dataSize, const size_t* objects,
                             size_t objectsCount, release_func relFunc, void* relCookie);

    // "Parcel(" the data as a hex dump, one line per object, ")"; the error instead
    // when there is one, NULL when empty.
    void print(TextOutput& to, uint32_t flags = 0) const;

    class Blob {
    public:
        Blob();
        ~Blob();
        Blob(const Blob&) = delete;
        Blob& operator=(const Blob&) = delete;

        void release();
        const void* data() const { return mData; }
        size_t size() const { return mSize; }

    protected:
        void init(bool mapped, void* data, size_t size);
        void clear();

        bool mMapped;
        void* mData;
        size_t mSize;
    };

    class WritableBlob : public Blob {
        friend class Parcel;

    public:
        void* data() { return mData; }
    };

    class ReadableBlob : public Blob {
        friend class Parcel;
    };

private:
    // What write() and read() of a flattenable need of it, without the template.
    class FlattenableHelperInterface {
    protected:
        ~FlattenableHelperInterface() {}

    public:
        virtual size_t getFlattenedSize() const = 0;
        virtual size_t getFdCount() const = 0;
        virtual status_t flatten(void* buffer, size_t size, int* fds, size_t count) const = 0;
        virtual status_t unflatten(void const* buffer, size_t size, int const* fds, size_t count) = 0;
    };

    template <typename T>
    class FlattenableHelper : public FlattenableHelperInterface {
    public:
        explicit FlattenableHelper(const Flattenable<T>& val) : val(val) {}
        size_t getFlattenedSize() const override { return val.getFlattenedSize(); }
        size_t getFdCount() const override { return val.getFdCount(); }
        status_t flatten(void* buffer, size_t size, int* fds, size_t count) const override {
            return val.flatten(buffer, size, fds, count);
        }
        status_t unflatten(void const* buffer, size_t size, int const* fds, size_t count) override {
            return const_cast<Flattenable<T>&>(val).unflatten(buffer, size, fds, count);
        }

    private:
        const Flattenable<T>& val;
    };

    status_t writeFlattenable(const FlattenableHelperInterface& val);
    status_t readFlattenable(FlattenableHelperInterface& val) const;
    status_t writeLightFlattenable(bool fixedSize, size_t size, void** buffer);
    const void* readLightFlattenable(bool fixedSize, size_t size, size_t* outSize, status_t* err) const;

    Parcel(const Parcel& o);
    Parcel& operator=(const Parcel& o);

    // What the parcel holds for one entry of its objects table.
    struct HeldRef;

    void initState();
    void freeDataNoInit();
    void releaseObjects();
    uint8_t* reserve(size_t len);
    status_t finishWrite(size_t len);
    status_t growData(size_t end, size_t len);
    status_t reallocData(size_t desired);
    status_t restartWrite(size_t desired);
    status_t continueWrite(size_t desired);
    status_t growObjects(size_t count);
    status_t writeObjectHolding(const flat_binder_object& val, bool nullMetaData, const HeldRef& held);
    static HeldRef acquireFromFlat(const flat_binder_object& obj, const void* who);
    bool readObjectCopy(flat_binder_object* out, bool nullMetaData) const;
    bool objectAt(size_t position) const;
    void scanForFds() const;

    template <class T>
    status_t readAligned(T* pArg) const;
    template <class T>
    T readAligned() const;
    template <class T>
    status_t writeAligned(T val);

    status_t mError;
    uint8_t* mData;
    size_t mDataSize;
    size_t mDataCapacity;
    mutable size_t mDataPos;
    size_t* mObjects;
    HeldRef* mHeld;  // one per object slot while the parcel owns its data, else null
    size_t mObjectsSize;
    size_t mObjectsCapacity;
    mutable size_t mNextObjectHint;

    mutable bool mFdsKnown;
    mutable bool mHasFds;
    bool mAllowFds;

    // Set while the data is borrowed from the IPC layer.
    release_func mOwner;
    void* mOwnerCookie;
};

template <typename T>
status_t Parcel::write(const Flattenable<T>& val) {
    const FlattenableHelper<T> helper(val);
    return writeFlattenable(helper);
}

template <typename T>
status_t Parcel::read(Flattenable<T>& val) const {
    FlattenableHelper<T> helper(val);
    return readFlattenable(helper);
}

template <typename T>
status_t Parcel::write(const LightFlattenable<T>& val) {
    const size_t size = val.getFlattenedSize();
    void* buffer = NULL;
    const status_t err = writeLightFlattenable(val.isFixedSize(), size, &buffer);
    if (err != NO_ERROR || size == 0) return err;
    return val.flatten(buffer, size);
}

template <typename T>
status_t Parcel::read(LightFlattenable<T>& val) const {
    size_t size = 0;
    status_t err = NO_ERROR;
    const void* buffer = readLightFlattenable(val.isFixedSize(), val.getFlattenedSize(), &size, &err);
    if (err != NO_ERROR || size == 0) return err;
    return val.unflatten(buffer, size);
}

// Prints the parcel as Parcel::print() does.
TextOutput& operator<<(TextOutput& to, const Parcel& parcel);

}  // namespace android

#endif  // ANDROID_PARCEL_H
