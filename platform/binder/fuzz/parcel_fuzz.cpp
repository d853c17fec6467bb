// Parcel reads of arbitrary received data: bytes and an offsets table go in through
// ipcSetDataReference, then a sequence of reads, seeks, appends and writes chosen by
// the input runs over them. Nothing may read outside the data or lose a reference,
// and the borrowed buffer is given back exactly once.
//
// The transport only ever delivers objects it has translated, so the objects the
// table lists are rewritten into ones this process could receive (its own object, a
// weak reference to it, a null object, an fd object), and handle objects anywhere are
// made local ones: resolving a handle needs a connection to the daemon.
#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../protocol/FlatBinderObject.h"

using namespace android;

namespace {

BBinder* gLocal = nullptr;

struct Borrowed {
    int releases = 0;
};

void release(Parcel*, const uint8_t*, size_t, const size_t*, size_t, void* cookie) {
    static_cast<Borrowed*>(cookie)->releases++;
}

void makeReceivable(std::vector<uint8_t>& data, const std::vector<size_t>& offsets,
                    FuzzedDataProvider& fdp) {
    for (size_t i = 0; i + 4 <= data.size(); i++) {
        uint32_t type;
        memcpy(&type, &data[i], 4);
        if (type == BINDER_TYPE_HANDLE || type == BINDER_TYPE_WEAK_HANDLE) {
            type = BINDER_TYPE_BINDER;
            memcpy(&data[i], &type, 4);
        }
    }
    for (size_t off : offsets) {
        if (off > data.size() || data.size() - off < sizeof(flat_binder_object)) continue;
        flat_binder_object obj{};
        obj.flags = 0x17f;
        switch (fdp.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                obj.type = BINDER_TYPE_BINDER;
                obj.binder = reinterpret_cast<uintptr_t>(gLocal->getWeakRefs());
                obj.cookie = reinterpret_cast<uintptr_t>(gLocal);
                break;
            case 1:
                obj.type = BINDER_TYPE_WEAK_BINDER;
                obj.binder = reinterpret_cast<uintptr_t>(gLocal->getWeakRefs());
                obj.cookie = reinterpret_cast<uintptr_t>(gLocal);
                break;
            case 2:
                obj.type = BINDER_TYPE_BINDER;
                break;
            default:
                obj.type = BINDER_TYPE_FD;
                obj.handle = static_cast<uint32_t>(-1);
                break;
        }
        memcpy(&data[off], &obj, sizeof obj);
    }
}

size_t anyLength(FuzzedDataProvider& fdp) {
    switch (fdp.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            return fdp.ConsumeIntegralInRange<size_t>(0, 80);
        case 1:
            return SIZE_MAX - fdp.ConsumeIntegralInRange<size_t>(0, 8);
        default:
            return fdp.ConsumeIntegral<size_t>();
    }
}

void runOps(const Parcel& p, Parcel& scratch, FuzzedDataProvider& fdp) {
    uint8_t buf[96];
    for (int n = 0; n < 64 && fdp.remaining_bytes() > 0; n++) {
        switch (fdp.ConsumeIntegralInRange<int>(0, 21)) {
            case 0:
                p.readInt32();
                break;
            case 1:
                p.readInt64();
                break;
            case 2:
                p.readDouble();
                break;
            case 3:
                p.readFloat();
                break;
            case 4:
                p.readIntPtr();
                break;
            case 5: {
                const char* s = p.readCString();
                if (s != nullptr) (void)strlen(s);
                break;
            }
            case 6:
                (void)p.readString8().length();
                break;
            case 7:
                (void)p.readString16().size();
                break;
            case 8: {
                size_t len = 0;
                const char16_t* s = p.readString16Inplace(&len);
                if (s != nullptr) {
                    // Only as aligned as the position: copy, don't dereference.
                    std::vector<char16_t> chars(len + 1);
                    memcpy(chars.data(), s, (len + 1) * sizeof(char16_t));
                }
                break;
            }
            case 9: {
                size_t len = anyLength(fdp);
                if (p.read(buf, len < sizeof buf ? len : sizeof buf) == NO_ERROR) break;
                break;
            }
            case 10: {
                size_t len = anyLength(fdp);
                const uint8_t* d = static_cast<const uint8_t*>(p.readInplace(len));
                if (d != nullptr && len > 0) {
                    volatile uint8_t sink = d[0] ^ d[len - 1];
                    (void)sink;
                }
                break;
            }
            case 11: {
                sp<IBinder> b = p.readStrongBinder();
                if (b != nullptr && b.get() != gLocal) abort();
                break;
            }
            case 12: {
                wp<IBinder> w = p.readWeakBinder();
                sp<IBinder> b = w.promote();
                if (b != nullptr && b.get() != gLocal) abort();
                break;
            }
            case 13:
                p.readFileDescriptor();
                break;
            case 14:
                p.readExceptionCode();
                break;
            case 15:
                p.readObject(fdp.ConsumeBool());
                break;
            case 16:
                p.setDataPosition(fdp.ConsumeIntegralInRange<size_t>(0, p.dataSize() + 8));
                break;
            case 17:
                p.hasFileDescriptors();
                (void)p.dataAvail();
                break;
            case 18: {
                size_t offset = fdp.ConsumeIntegralInRange<size_t>(0, p.dataSize() + 4);
                size_t len = anyLength(fdp);
                // Appended at the end, as a writer does: not over objects it holds.
                const size_t pos = p.dataPosition();
                scratch.setDataPosition(scratch.dataSize());
                scratch.appendFrom(&p, offset, len);
                if (&p != &scratch) p.setDataPosition(pos);
                break;
            }
            case 19:
                p.readUint64();
                break;
            case 20:
                p.readUint32();
                break;
            default:
                p.setDataPosition(0);
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gLocal = new BBinder();
    gLocal->incStrong(nullptr);  // kept for the whole run
    // The parcel's warnings about bad offsets and null strings would flood the run.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    FuzzedDataProvider fdp(input, size);
    const int32_t strongBefore = gLocal->getStrongCount();

    std::vector<size_t> offsets(fdp.ConsumeIntegralInRange<size_t>(0, 8));
    for (size_t& off : offsets) {
        off = fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange<size_t>(0, 256)
                                : fdp.ConsumeIntegral<size_t>();
    }
    std::vector<uint8_t> data = fdp.ConsumeBytes<uint8_t>(fdp.ConsumeIntegralInRange<size_t>(0, 512));
    makeReceivable(data, offsets, fdp);
    const std::vector<uint8_t> original = data;

    Borrowed borrowed;
    {
        Parcel scratch;
        Parcel p;
        p.ipcSetDataReference(data.data(), data.size(), offsets.data(), offsets.size(), release, &borrowed);
        runOps(p, scratch, fdp);

        // Then as a parcel of our own: a write or a resize takes a copy first.
        switch (fdp.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                // At or past the end: overwriting its own objects is the writer's fault.
                p.setDataPosition(p.dataSize() + fdp.ConsumeIntegralInRange<size_t>(0, 8));
                p.writeInt32(fdp.ConsumeIntegral<int32_t>());
                break;
            case 1:
                p.setDataSize(fdp.ConsumeIntegralInRange<size_t>(0, p.dataSize() + 8));
                break;
            case 2:
                p.setDataCapacity(fdp.ConsumeIntegralInRange<size_t>(0, 1024));
                break;
            default:
                break;
        }
        if (p.dataPosition() > p.dataSize()) p.setDataPosition(0);
        runOps(p, scratch, fdp);
        scratch.setDataPosition(0);
        runOps(scratch, scratch, fdp);
        if (data != original) abort();  // borrowed bytes are never written
    }
    if (borrowed.releases != 1) abort();
    if (gLocal->getStrongCount() != strongBefore) abort();
    return 0;
}
