// Parcel words for the wire tests of the player's main interface, beyond those of
// test support: byte runs, call lists and byte texts.
#pragma once

#include "player_wire_recording.h"

#include <testsupport/WireWords.h>

#include <cstdint>
#include <string>
#include <vector>

namespace playertest {

using testsupport::operator+;
using testsupport::Recorder;
using testsupport::request;
using testsupport::s8;
using testsupport::token;
using testsupport::Words;
using testsupport::words;

constexpr const char* kDescriptor = "zorva.IPlayerImpl";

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

// The calls an operation list received, joined by ";".
inline std::string joined(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : ";") + c;
    return out;
}

inline std::string bytesText(const void* p, size_t n) {
    return join(static_cast<const uint8_t*>(p), n);
}

}  // namespace playertest
