/*
 * Turns a list of words such as "i32 5 s16 name" into values written to a binder Parcel, in the
 * order given. writeCallValues walks the words and hands number texts to parseInteger or
 * parseReal, which refuse text left over after the number. An empty string means success;
 * otherwise the message names the first fault, and the parcel already holds the values before it.
 */
#include "CallValues.h"

#include <binder/IBinder.h>

#include <cerrno>
#include <cstdlib>

namespace binderctl {

// Takes decimal or 0x digits with an optional minus, and accepts both the signed and the unsigned
// range: for 32 bits, -2147483648 to 4294967295. A leading zero does not mean octal, so "010" is
// 10. The value is written only on success.
bool parseInteger(const std::string& text, int bits, int64_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    // strtoull accepts a sign itself, so without this "--5" would get through.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = strtoull(digits.c_str(), &end, base);
    if (errno != 0 || *end != '\0') return false;
    // Shifting a 64-bit number by 64 is undefined, so the full width is a case of its own.
    const unsigned long long unsignedMax = bits == 64 ? ~0ull : (1ull << bits) - 1;
    const unsigned long long negativeMax = 1ull << (bits - 1);  // |INT_MIN| of the width
    if (negative ? magnitude > negativeMax : magnitude > unsignedMax) return false;
    // Two's complement of the width, sign-extended: 0xffffffff as i32 is -1.
    uint64_t bitsValue = negative ? 0 - uint64_t(magnitude) : uint64_t(magnitude);
    if (bits < 64) {
        bitsValue &= unsignedMax;
        if (bitsValue & negativeMax) bitsValue |= ~unsignedMax;
    }
    *value = int64_t(bitsValue);
    return true;
}

namespace {

template <class T, class Parse>
bool parseReal(const std::string& text, Parse parse, T* value) {
    // On empty text the parser stops at once at the terminator, which the check below would take
    // for a valid 0.
    if (text.empty() || text[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    *value = parse(text.c_str(), &end);
    return errno == 0 && *end == '\0';
}

}  // namespace

std::string writeCallValues(const std::vector<std::string>& args, android::Parcel* data) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& kind = args[i];
        // The one kind without a value, so it is handled before a following word is asked for.
        if (kind == "null") {
            data->writeStrongBinder(nullptr);
            continue;
        }
        const bool known = kind == "i32" || kind == "i64" || kind == "f" || kind == "d" || kind == "s16" ||
                           kind == "s8";
        if (!known) return "unknown value kind '" + kind + "' (i32, i64, f, d, s16, s8, null)";
        if (i + 1 == args.size()) return "'" + kind + "' needs a value";
        // The next word is consumed whatever it says: "s16 null" writes the text null.
        const std::string& text = args[++i];
        int64_t integer = 0;
        float f = 0;
        double d = 0;
        if (kind == "i32" || kind == "i64") {
            const int bits = kind == "i32" ? 32 : 64;
            if (!parseInteger(text, bits, &integer)) return "'" + text + "' is not a " + kind + " value";
            if (bits == 32)
                data->writeInt32(int32_t(integer));
            else
                data->writeInt64(integer);
        } else if (kind == "f") {
            // strtof applies the range of a float, so 1e39 is refused here but accepted as a
            // double.
            if (!parseReal(text, strtof, &f)) return "'" + text + "' is not a float";
            data->writeFloat(f);
        } else if (kind == "d") {
            if (!parseReal(text, strtod, &d)) return "'" + text + "' is not a double";
            data->writeDouble(d);
        } else if (kind == "s16") {
            data->writeString16(android::String16(text.c_str()));
        } else {
            // Reached only by s8. A kind added to the list above without its own branch would end
            // up here as a string.
            data->writeString8(android::String8(text.c_str()));
        }
    }
    return "";
}

}  // namespace binderctl
