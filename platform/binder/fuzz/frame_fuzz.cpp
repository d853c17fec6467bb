// binderd's frame decoder over arbitrary bytes, as a connection could send them: the
// stream is cut into frames until one is incomplete or malformed, and every parcel
// frame's objects table is checked. A decoded frame must lie within the bytes, and an
// objects table that passes the check must describe objects inside the data.
#include <FlatBinderObject.h>
#include <FrameDecoder.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace binderd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // A private, exactly sized copy, so that any read past it is caught.
    std::vector<uint8_t> stream(bytes, bytes + size);
    size_t off = 0;
    while (off < stream.size()) {
        DecodedFrame f;
        const DecodeStatus st = decodeFrame(stream.data() + off, stream.size() - off, &f);
        if (st != DecodeStatus::kOk) break;
        if (f.length == 0 || f.length > stream.size() - off) abort();
        const uint8_t* end = stream.data() + off + f.length;
        if (f.data != nullptr) {
            if (f.data + f.dataSize > end || f.offsets + f.objectCount * sizeof(uint64_t) > end) abort();
            if (checkObjects(f.data, f.dataSize, f.offsets, f.objectCount) == nullptr) {
                uint64_t next = 0;
                for (size_t i = 0; i < f.objectCount; ++i) {
                    const uint64_t at = loadOffset(f.offsets, i);
                    if (at < next || at + sizeof(android::flat_binder_object) > f.dataSize) abort();
                    next = at + sizeof(android::flat_binder_object);
                }
            }
        }
        off += f.length;
    }
    return 0;
}
