// Parcel words for the wire tests of the player's main interface: the words of each
// wire kind written out, and a stand-in remote that records a proxy's request.
#pragma once

#include "player_wire_recording.h"

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/String16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace playertest {

using android::Parcel;
using android::status_t;
using Words = std::vector<uint32_t>;

constexpr const char* kDescriptor = "zorva.IPlayerImpl";

// ---- words of a parcel, by the rules of the wire ----

// A String8: byte length, then the bytes with a NUL, zero-padded to whole words.
inline Words s8(const char* s) {
    const size_t n = strlen(s);
    Words out{uint32_t(n)};
    if (n == 0) return out;
    Words bytes((n + 1 + 3) / 4, 0);
    memcpy(bytes.data(), s, n);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

inline Words cat(std::initializer_list<Words> parts) {
    Words out;
    for (const Words& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The words of `count` bytes first, first + 1, ... laid out little-endian, zero-padded.
inline Words byteRun(uint8_t first, size_t count) {
    Words out((count + 3) / 4, 0);
    for (size_t i = 0; i < count; ++i) out[i / 4] |= uint32_t(uint8_t(first + i)) << (8 * (i % 4));
    return out;
}

// "first,first+1,..." of `count` byte values.
inline std::string runText(uint8_t first, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(uint8_t(first + i));
    return out;
}

inline Words wordsOf(const Parcel& p, size_t from = 0) {
    Words out((p.dataSize() - std::min(from, p.dataSize())) / 4);
    if (!out.empty()) memcpy(out.data(), p.data() + from, out.size() * 4);
    return out;
}

inline void request(Parcel& data, const char* descriptor, const Words& words) {
    data.writeInterfaceToken(android::String16(descriptor));
    for (uint32_t w : words) data.writeInt32(int32_t(w));
}

inline std::string joined(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : ";") + c;
    return out;
}

inline std::string bytesText(const void* p, size_t n) {
    return playertest::join(static_cast<const uint8_t*>(p), n);
}

// Stands in for the remote binder of a proxy: keeps the request and answers a
// prepared reply.
class Recorder : public android::BBinder {
public:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        ++transactions;
        lastCode = code;
        lastFlags = flags;
        tokenOk = data.enforceInterface(android::String16(kDescriptor));
        request = wordsOf(data, data.dataPosition());
        for (uint32_t w : answer) reply->writeInt32(int32_t(w));
        return status;
    }
    int transactions = 0;
    uint32_t lastCode = 0;
    uint32_t lastFlags = ~0u;
    bool tokenOk = false;
    Words request;
    Words answer;
    status_t status = android::NO_ERROR;
};

}  // namespace playertest
