/*
 * Carries the calls of ICompatService across binder. A proxy method writes the interface token and
 * its arguments into a parcel, transacts with the method's code and unpacks the reply; onTransact
 * checks the token, reads the arguments, calls the virtual method of the service and packs the
 * results. The two sides share no description of the layout, so each read must follow the order
 * and types of the matching write. Range and Stats supply their own byte form for this. Methods
 * returning status_t send an error back as the transaction's status, and the proxy then reads no
 * results.
 */
#include "ICompatService.h"

#include <binder/Parcel.h>
#include <string.h>
#include <utils/String8.h>

namespace android {

// Fills 8 bytes, first at offset 0 and last at offset 4, and writes nothing if the buffer is
// shorter. The copies go through memcpy, so the buffer needs no particular alignment.
status_t Range::flatten(void* buffer, size_t size) const {
    if (size < getFlattenedSize()) return NO_MEMORY;
    memcpy(buffer, &first, sizeof(first));
    memcpy(static_cast<char*>(buffer) + sizeof(first), &last, sizeof(last));
    return NO_ERROR;
}

// On a short buffer both fields keep their old values.
status_t Range::unflatten(void const* buffer, size_t size) {
    if (size < getFlattenedSize()) return NO_MEMORY;
    memcpy(&first, buffer, sizeof(first));
    memcpy(&last, static_cast<const char*>(buffer) + sizeof(first), sizeof(last));
    return NO_ERROR;
}

// FlattenableUtils::write moves buffer forward and lowers size by the bytes written, so the second
// call lands behind the first and the caller finds both advanced by 8. The descriptor arguments
// stay untouched, in line with getFdCount returning 0.
status_t Stats::flatten(void*& buffer, size_t& size, int*& fds, size_t& count) const {
    if (size < getFlattenedSize()) return NO_MEMORY;
    FlattenableUtils::write(buffer, size, calls);
    FlattenableUtils::write(buffer, size, resets);
    return NO_ERROR;
}

// Reads in the order flatten wrote; swapping the two lines would exchange the counters without any
// error.
status_t Stats::unflatten(void const*& buffer, size_t& size, int const*& fds, size_t& count) {
    if (size < getFlattenedSize()) return NO_MEMORY;
    FlattenableUtils::read(buffer, size, calls);
    FlattenableUtils::read(buffer, size, resets);
    return NO_ERROR;
}

class BpCompatService : public BpInterface<ICompatService> {
public:
    BpCompatService(const sp<IBinder>& impl) : BpInterface<ICompatService>(impl) {}

    // The return type has no room for a status, so a failed transaction shows up as the 0 that
    // reading an empty reply gives.
    virtual int64_t add(int32_t a, int64_t b) {
        Parcel data, reply;
        data.writeInterfaceToken(ICompatService::getInterfaceDescriptor());
        data.writeInt32(a);
        data.writeInt64(b);
        remote()->transact(ADD, data, &reply);
        return reply.readInt64();
    }

    virtual String16 greet(const String16& name) {
        Parcel data, reply;
        data.writeInterfaceToken(ICompatService::getInterfaceDescriptor());
        data.writeString16(name);
        remote()->transact(GREET, data, &reply);
        return reply.readString16();
    }

    virtual status_t whoami(int32_t* uid, int32_t* pid) {
        Parcel data, reply;
        data.writeInterfaceToken(ICompatService::getInterfaceDescriptor());
        status_t err = remote()->transact(WHOAMI, data, &reply);
        // The outputs are written only after this test, so a failed call leaves the caller's
        // initial values in place.
        if (err != NO_ERROR) return err;
        *uid = reply.readInt32();
        *pid = reply.readInt32();
        return NO_ERROR;
    }

    virtual status_t reset(int32_t* callsBefore) {
        Parcel data, reply;
        data.writeInterfaceToken(ICompatService::getInterfaceDescriptor());
        status_t err = remote()->transact(RESET, data, &reply);
        if (err != NO_ERROR) return err;
        // This form of readInt32 returns a status, so a reply too short to hold the count becomes
        // an error for the caller.
        return reply.readInt32(callsBefore);
    }

    virtual status_t getStats(Stats* stats) {
        Parcel data, reply;
        data.writeInterfaceToken(ICompatService::getInterfaceDescriptor());
        status_t err = remote()->transact(GET_STATS, data, &reply);
        if (err != NO_ERROR) return err;
        return reply.read(*stats);
    }

    virtual status_t squares(const Range& range, Vector<int32_t>* values, int64_t* sum) {
        Parcel data, reply;
        data.writeInterfaceToken(ICompatService::getInterfaceDescriptor());
        // Range has a fixed size, so its 8 bytes travel without a length in front.
        data.write(range);
        status_t err = remote()->transact(SQUARES, data, &reply);
        if (err != NO_ERROR) return err;
        const int32_t count = reply.readInt32();
        // A negative count would turn into a huge length once multiplied by sizeof.
        if (count < 0) return BAD_VALUE;
        Parcel::ReadableBlob blob;
        err = reply.readBlob(count * sizeof(int32_t), &blob);
        if (err != NO_ERROR) return err;
        const int32_t* v = static_cast<const int32_t*>(blob.data());
        // The caller's earlier contents are dropped only once the blob has been obtained. The
        // elements are then copied out, because v points into the blob and must not be used after
        // release.
        values->clear();
        for (int32_t i = 0; i < count; i++) values->add(v[i]);
        blob.release();
        return reply.readInt64(sum);
    }
};

// Defines the descriptor, used as the token on both sides, and asInterface, which wraps a remote
// binder in BpCompatService.
IMPLEMENT_META_INTERFACE(CompatService, "zorva.ICompatService");

status_t BnCompatService::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    switch (code) {
        case ADD: {
            CHECK_INTERFACE(ICompatService, data, reply);
            // Read into locals first, because C++ leaves the evaluation order of call arguments
            // open and the reads must follow the parcel.
            const int32_t a = data.readInt32();
            const int64_t b = data.readInt64();
            reply->writeInt64(add(a, b));
            return NO_ERROR;
        }
        case GREET: {
            CHECK_INTERFACE(ICompatService, data, reply);
            reply->writeString16(greet(data.readString16()));
            return NO_ERROR;
        }
        // Answered here without a virtual method or a proxy call. With FIRST_CALL_TRANSACTION
        // being 1 this is code 3, so "service call zorva.compat 3 null" reaches it and gets 1.
        case IS_NULL: {
            CHECK_INTERFACE(ICompatService, data, reply);
            reply->writeInt32(data.readStrongBinder() == NULL ? 1 : 0);
            return NO_ERROR;
        }
        case WHOAMI: {
            CHECK_INTERFACE(ICompatService, data, reply);
            int32_t uid = 0, pid = 0;
            status_t err = whoami(&uid, &pid);
            if (err != NO_ERROR) return err;
            reply->writeInt32(uid);
            reply->writeInt32(pid);
            return NO_ERROR;
        }
        case RESET: {
            CHECK_INTERFACE(ICompatService, data, reply);
            int32_t before = 0;
            status_t err = reset(&before);
            // A permission refusal leaves through here and becomes the result of transact in the
            // proxy.
            if (err != NO_ERROR) return err;
            reply->writeInt32(before);
            return NO_ERROR;
        }
        case GET_STATS: {
            CHECK_INTERFACE(ICompatService, data, reply);
            Stats stats;
            status_t err = getStats(&stats);
            if (err != NO_ERROR) return err;
            return reply->write(stats);
        }
        case SQUARES: {
            CHECK_INTERFACE(ICompatService, data, reply);
            Range range;
            status_t err = data.read(range);
            if (err != NO_ERROR) return err;
            Vector<int32_t> values;
            int64_t sum = 0;
            err = squares(range, &values, &sum);
            if (err != NO_ERROR) return err;
            // The count goes first because the reader needs it to size the blob. Range 1 to 4
            // gives a count of 4, a blob of 16 bytes and then the sum 30.
            reply->writeInt32(values.size());
            Parcel::WritableBlob blob;
            err = reply->writeBlob(values.size() * sizeof(int32_t), &blob);
            if (err != NO_ERROR) return err;
            memcpy(blob.data(), values.array(), values.size() * sizeof(int32_t));
            blob.release();
            return reply->writeInt64(sum);
        }
        default:
            // Passes on the codes every binder answers, such as the interface query and the dump
            // request; the latter ends in the service's dump method.
            return BBinder::onTransact(code, data, reply, flags);
    }
}

}  // namespace android
