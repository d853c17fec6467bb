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

// Hand-made inputs of the replay test: a transaction and a reply whose data size pads to
// 0 in 32 bits and which carry no data, and well-formed ones beside them.
extern "C" void fuzzReplayInputs(std::vector<std::vector<uint8_t>>* inputs) {
    const auto frame = [](uint32_t command, const void* fixed, size_t size, size_t data) {
        const binderwire::FrameHeader h{uint32_t(sizeof h + size + data), command};
        std::vector<uint8_t> f(h.length, 0);
        memcpy(f.data(), &h, sizeof h);
        memcpy(f.data() + sizeof h, fixed, size);
        return f;
    };
    for (const uint32_t dataSize : {0xfffffff9u, 0xfffffffdu, 16u}) {
        const binderwire::TransactionRequest tr{1, 1, 0, dataSize, 0, 0};
        const binderwire::ReplyRequest rr{0, 0, dataSize, 0};
        const size_t data = dataSize == 16 ? 16 : 0;
        inputs->push_back(frame(binderwire::CMD_TRANSACTION, &tr, sizeof tr, data));
        inputs->push_back(frame(binderwire::CMD_REPLY, &rr, sizeof rr, data));
    }
}
