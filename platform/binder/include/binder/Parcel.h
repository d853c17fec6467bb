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

#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/String8.h>

namespace android {

class IBinder;
class IPCThreadState;
class ProcessState;
struct flat_binder_object;

// Byte offsets of the objects in a parcel's data, as the offsets table carries them.
typedef uint64_t binder_size_t;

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

    const binder_size_t* objects() const;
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
                                 const binder_size_t* objects, size_t objectsSize, void* cookie);

    const uint8_t* ipcData() const;
    size_t ipcDataSize() const;
    const binder_size_t* ipcObjects() const;
    size_t ipcObjectsCount() const;
    void ipcSetDataReference(const uint8_t* data, size_t dataSize, const binder_size_t* objects,
                             size_t objectsCount, release_func relFunc, void* relCookie);

private:
    Parcel(const Parcel& o);
    Parcel& operator=(const Parcel& o);

    // What the parcel holds for one entry of its objects table.
    struct HeldRef;

    void initState();
    void freeDataNoInit();
    void releaseObjects();
    uint8_t* reserve(size_t len);
    status_t finishWrite(size_t len);
    status_t growData(size_t end);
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
    binder_size_t* mObjects;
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

}  // namespace android

#endif  // ANDROID_PARCEL_H
