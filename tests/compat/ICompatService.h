// A small service interface in the shape of the platform's own: IInterface with the
// meta-interface macros, a proxy and a stub.
#ifndef COMPAT_ICOMPATSERVICE_H
#define COMPAT_ICOMPATSERVICE_H

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <utils/Flattenable.h>
#include <utils/String16.h>

namespace android {

// Two ints as a fixed-size LightFlattenable.
struct Range : public LightFlattenable<Range> {
    int32_t first;
    int32_t last;

    Range() : first(0), last(0) {}
    Range(int32_t f, int32_t l) : first(f), last(l) {}
    bool isFixedSize() const { return true; }
    size_t getFlattenedSize() const { return sizeof(first) + sizeof(last); }
    status_t flatten(void* buffer, size_t size) const;
    status_t unflatten(void const* buffer, size_t size);
};

// The service's counters as a Flattenable without descriptors.
struct Stats : public Flattenable<Stats> {
    int32_t calls;
    int32_t resets;

    Stats() : calls(0), resets(0) {}
    size_t getFlattenedSize() const { return sizeof(calls) + sizeof(resets); }
    size_t getFdCount() const { return 0; }
    status_t flatten(void*& buffer, size_t& size, int*& fds, size_t& count) const;
    status_t unflatten(void const*& buffer, size_t& size, int const*& fds, size_t& count);
};

class ICompatService : public IInterface {
public:
    DECLARE_META_INTERFACE(CompatService);

    enum {
        ADD = IBinder::FIRST_CALL_TRANSACTION,  // i32, i64 -> i64 sum
        GREET,                                  // s16 -> s16 "hello " + name
        IS_NULL,                                // binder -> i32 1 when null
        WHOAMI,                                 // -> i32 calling uid, i32 calling pid
        RESET,                                  // needs zorva.permission.RESET -> i32 calls before
        GET_STATS,                              // needs zorva.permission.STATS -> Stats
        SQUARES,                                // Range -> blob of i32 squares, i64 their sum
    };

    virtual int64_t add(int32_t a, int64_t b) = 0;
    virtual String16 greet(const String16& name) = 0;
    virtual status_t whoami(int32_t* uid, int32_t* pid) = 0;
    virtual status_t reset(int32_t* callsBefore) = 0;
    virtual status_t getStats(Stats* stats) = 0;
    virtual status_t squares(const Range& range, Vector<int32_t>* values, int64_t* sum) = 0;
};

class BnCompatService : public BnInterface<ICompatService> {
public:
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);
};

}  // namespace android

#endif  // COMPAT_ICOMPATSERVICE_H
