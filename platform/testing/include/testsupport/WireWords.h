// Parcels as 32-bit words, for wire-form tests that compare what a proxy sends or a
// stub answers with words written out by hand; a binder that records a proxy's
// request; and calls described as text ("name(1,-2,\"x\")").
#pragma once

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/String8.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

using Words = std::vector<uint32_t>;

// The words of a parcel from byte offset `from` on.
inline Words words(const android::Parcel& p, size_t from = 0) {
    const size_t size = p.dataSize() > from ? p.dataSize() - from : 0;
    Words out(size / 4);
    if (!out.empty()) memcpy(out.data(), p.data() + from, out.size() * 4);
    return out;
}

// An interface token: the strict-mode word 0x100, the descriptor's length, its
// UTF-16 units and a NUL, zero-padded to whole words.
inline Words token(const char* descriptor) {
    const size_t length = strlen(descriptor);
    Words out{0x100, uint32_t(length)};
    std::vector<uint16_t> units(descriptor, descriptor + length);
    units.push_back(0);
    if (units.size() % 2) units.push_back(0);
    for (size_t i = 0; i < units.size(); i += 2) out.push_back(units[i] | uint32_t(units[i + 1]) << 16);
    return out;
}

// A String8: byte length, then (unless empty) the bytes with a NUL, zero-padded to whole words.
inline Words s8(const char* s) {
    const size_t n = strlen(s);
    Words out{uint32_t(n)};
    if (n == 0) return out;
    Words bytes((n + 1 + 3) / 4, 0);
    memcpy(bytes.data(), s, n);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

inline Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fills `data` with the words of a token for `descriptor` and then `body`.
inline void request(android::Parcel& data, const char* descriptor, const Words& body) {
    for (uint32_t w : token(descriptor) + body) data.writeInt32(int32_t(w));
}

// Stands in for a proxy's remote binder: keeps the request whole and answers with
// prepared words and status.
class Recorder : public android::BBinder {
public:
    explicit Recorder(Words answer = {}, android::status_t status = android::NO_ERROR)
        : mAnswer(answer), mStatus(status) {}
    android::status_t onTransact(uint32_t c, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t f) override {
        ++transactions;
        code = c;
        flags = f;
        sent = words(data);
        objects = data.objectsCount();
        for (uint32_t w : mAnswer) reply->writeInt32(int32_t(w));
        return mStatus;
    }
    int transactions = 0;
    uint32_t code = 0;
    uint32_t flags = ~0u;
    Words sent;
    size_t objects = 0;

private:
    Words mAnswer;
    android::status_t mStatus;
};

inline std::string callArg(const android::String8& s) {
    return std::string("\"") + s.c_str() + "\"";
}
template <class T>
std::string callArg(T value) {
    return std::to_string(int64_t(value));
}

// "name(a,b,...)", strings quoted, numbers in decimal.
template <class... A>
std::string describeCall(const char* name, const A&... args) {
    std::string out = std::string(name) + "(";
    const char* separator = "";
    ((out += separator, out += callArg(args), separator = ","), ...);
    (void)separator;  // unused for a call without arguments
    return out + ")";
}

}  // namespace testsupport
