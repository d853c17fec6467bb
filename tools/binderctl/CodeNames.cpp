/*
 * Turns a transaction code into readable text, trying four printable letters first, then a
 * generated table matched by descriptor, then the plain decimal number.
 */
#include "CodeNames.h"

#include <utils/String8.h>

#include <algorithm>

namespace binderctl {

namespace {

// A packed system code ('_NTF') as its four letters, or "".
std::string systemCode(uint32_t code) {
    // Highest byte first: 0x5f4e5446 gives '_', 'N', 'T', 'F'.
    const char c[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    // Bytes of 0x80 and above fail whether char is signed (negative) or unsigned (past 0x7e).
    const bool letters = code > 0x00ffffff && std::all_of(c, c + 4, [](char ch) { return ch > 0x20 && ch < 0x7f; });
    return letters ? std::string(c, 4) : std::string();
}

}  // namespace

std::string callName(const std::string& descriptor, uint32_t code) {
    const std::string letters = systemCode(code);
    if (!letters.empty()) return letters;
    const std::string number = std::to_string(code);
    if (descriptor.empty()) return number;
    for (size_t i = 0; i < kKnownInterfaceCount; ++i) {
        const InterfaceCodes& known = kKnownInterfaces[i];
        if (descriptor != android::String8(*known.descriptor).c_str()) continue;
        const CodeName* end = known.codes + known.count;
        const CodeName* it = std::find_if(known.codes, end, [&](const CodeName& c) { return c.code == code; });
        // The first entry with this descriptor decides, even when its table lacks the code.
        return descriptor + (it != end ? std::string(".") + it->name : std::string()) + " (" + number + ")";
    }
    return number;
}

}  // namespace binderctl
