// A binder object as it lies in a parcel's data, and the offsets table that lists
// where the objects are. One layout on every architecture (24 bytes, 64-bit fields),
// shared by the library and binderd, which rewrites objects as they cross processes.
#pragma once

#include <cstdint>

namespace android {

typedef uint64_t binder_uintptr_t;
typedef uint64_t binder_size_t;

enum : uint32_t {
    BINDER_TYPE_BINDER = 0x73622a85,       // 's','b','*',0x85: an object of the sender
    BINDER_TYPE_WEAK_BINDER = 0x77622a85,
    BINDER_TYPE_HANDLE = 0x73682a85,       // a handle valid in the sender's (or receiver's) table
    BINDER_TYPE_WEAK_HANDLE = 0x77682a85,
    BINDER_TYPE_FD = 0x66642a85,
};

enum : uint32_t {
    FLAT_BINDER_FLAG_PRIORITY_MASK = 0xff,
    FLAT_BINDER_FLAG_ACCEPTS_FDS = 0x100,
};

struct flat_binder_object {
    uint32_t type;
    uint32_t flags;
    union {
        binder_uintptr_t binder;  // BINDER: the owner's weak-reference pointer
        uint32_t handle;          // HANDLE: the handle number
    };
    binder_uintptr_t cookie;  // BINDER: the owner's BBinder pointer
};

static_assert(sizeof(flat_binder_object) == 24, "flat_binder_object layout is part of the wire");

}  // namespace android
