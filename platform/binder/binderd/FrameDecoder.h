// Decoding of the frames a library connection sends, and the checks on the objects a
// parcel says it carries. Pure functions over bytes: no sockets, no daemon state.
#pragma once

#include <BinderWire.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace binderd {

enum class DecodeStatus {
    kOk,
    kNeedMore,   // the bytes hold no complete frame yet
    kMalformed,  // the connection must end
};

struct DecodedFrame {
    uint32_t command = 0;
    size_t length = 0;               // bytes the frame occupies
    const uint8_t* fixed = nullptr;  // the command struct (fixedSize(command) bytes)
    // Transactions and replies only:
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    const uint8_t* offsets = nullptr;  // objectCount uint64_t, unaligned
    size_t objectCount = 0;
    const char* error = nullptr;  // why a frame is malformed
};

// Decodes the first frame of `bytes`. kNeedMore sets `out->length` and
// `out->command` when the header is known (the length is 0 otherwise); a header
// that cannot be sound is kMalformed at once.
DecodeStatus decodeFrame(const uint8_t* bytes, size_t size, DecodedFrame* out);

// Checks an objects table against its data: every offset 4-aligned, in range,
// ascending and not overlapping, and every object of a kind the daemon carries.
// Returns null when sound, else the reason.
const char* checkObjects(const uint8_t* data, size_t dataSize, const uint8_t* offsets, size_t objectCount);

inline uint64_t loadOffset(const uint8_t* offsets, size_t index) {
    uint64_t v;
    memcpy(&v, offsets + index * sizeof(uint64_t), sizeof v);
    return v;
}

template <class T>
inline T loadStruct(const uint8_t* p) {
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace binderd
