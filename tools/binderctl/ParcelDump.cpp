/*
 * Turns a parcel into text in two passes: first the raw data, then one line for each binder object
 * found through the parcel's offset table. The data goes through words() and ascii() with the same
 * range, on one line if it fits and otherwise in 16-byte slices. Nothing here changes the parcel
 * or keeps state between calls.
 */
#include "ParcelDump.h"

#include <FlatBinderObject.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace binderctl {

namespace {

constexpr size_t kBytesPerLine = 16;

// One line's words, each 8 hex digits (a short last word: 2 per byte), separated by
// spaces; with `pad`, filled with blanks to a whole line.
std::string words(const uint8_t* data, size_t size, bool pad) {
    // Padding works on whole cells: 4 bytes give one word and three blank cells, so the ASCII
    // column starts at the same place on each line.
    const size_t cells = pad ? kBytesPerLine / 4 : (size + 3) / 4;
    std::string out;
    for (size_t i = 0; i < cells; ++i) {
        const size_t at = i * 4;
        std::string cell;
        if (at < size) {
            const size_t n = std::min<size_t>(4, size - at);
            uint32_t word = 0;
            // Copying n bytes into a zeroed word avoids reading past the end and needs no
            // alignment. On a little-endian host the three bytes 01 02 03 print as 030201.
            memcpy(&word, data + at, n);
            char hex[9];
            snprintf(hex, sizeof hex, "%0*x", int(n * 2), unsigned(word));
            cell = hex;
        }
        if (pad) cell.resize(8, ' ');
        out += (i > 0 ? " " : "") + cell;
    }
    return out;
}

std::string ascii(const uint8_t* data, size_t size, bool pad) {
    std::string out = "'";
    for (size_t i = 0; i < size; ++i) out += data[i] >= 0x20 && data[i] < 0x7f ? char(data[i]) : '.';
    // Needs size <= kBytesPerLine, because the unsigned subtraction would wrap otherwise;
    // dumpParcel passes at most 16.
    if (pad) out.append(kBytesPerLine - size, ' ');
    return out + "'";
}

std::string object(const android::flat_binder_object& obj) {
    char line[96];
    // The type decides which field holds the value: handle for remote handles and descriptors,
    // binder for local objects.
    switch (obj.type) {
        case android::BINDER_TYPE_HANDLE:
        case android::BINDER_TYPE_WEAK_HANDLE:
            snprintf(line, sizeof line, "%shandle %u", obj.type == android::BINDER_TYPE_WEAK_HANDLE ? "weak " : "",
                     obj.handle);
            break;
        case android::BINDER_TYPE_BINDER:
        case android::BINDER_TYPE_WEAK_BINDER:
            snprintf(line, sizeof line, "%slocal object 0x%llx", obj.type == android::BINDER_TYPE_WEAK_BINDER ? "weak " : "",
                     static_cast<unsigned long long>(obj.binder));
            break;
        case android::BINDER_TYPE_FD:
            snprintf(line, sizeof line, "file descriptor %u", obj.handle);
            break;
        default:
            snprintf(line, sizeof line, "unknown type 0x%08x", obj.type);
    }
    return line;
}

}  // namespace

std::string dumpParcel(const android::Parcel& parcel) {
    const uint8_t* data = parcel.data();
    const size_t size = parcel.dataSize();
    std::string out = "Parcel(";
    if (size == 0) {
        out += "NULL";
    } else if (size <= kBytesPerLine) {
        out += words(data, size, false) + " " + ascii(data, size, false);
    } else {
        for (size_t at = 0; at < size; at += kBytesPerLine) {
            // The last slice may be short: 20 bytes give a line at 0 with n = 16 and one at 0x10
            // with n = 4.
            const size_t n = size - at < kBytesPerLine ? size - at : kBytesPerLine;
            char offset[24];
            snprintf(offset, sizeof offset, "\n  0x%08zx: ", at);
            out += offset + words(data + at, n, true) + " " + ascii(data + at, n, true);
        }
    }
    out += ")";
    const android::binder_size_t* objects = parcel.objects();
    for (size_t i = 0; i < parcel.objectsCount(); ++i) {
        // Testing the offset first keeps size - objects[i] from wrapping. An entry that doesn't
        // leave room for a whole object is skipped, which covers every entry when there is no
        // data.
        if (objects[i] > size || size - objects[i] < sizeof(android::flat_binder_object)) continue;
        android::flat_binder_object obj;
        memcpy(&obj, data + objects[i], sizeof obj);
        char head[48];
        snprintf(head, sizeof head, "\n  object at 0x%llx: ", static_cast<unsigned long long>(objects[i]));
        out += head + object(obj);
    }
    return out;
}

}  // namespace binderctl
