// The arguments of `binderctl call`: the transaction code and the values written after
// the interface token.
#pragma once

#include <binder/Parcel.h>

#include <cstdint>
#include <string>
#include <vector>

namespace binderctl {

// A decimal or 0x-hexadecimal integer, negative or not, that fits `bits` bits as a
// signed or an unsigned value (so i32 takes -1 and 0xffffffff alike).
bool parseInteger(const std::string& text, int bits, int64_t* value);

// Writes `args` into `data`: each value is a kind and its text (i32 N, i64 N, f N, d N,
// s16 STR, s8 STR), or `null` alone for a null binder. Returns "" or what is wrong.
std::string writeCallValues(const std::vector<std::string>& args, android::Parcel* data);

}  // namespace binderctl
