// A hostile caller on the direct path, for the process-level tests and the soak: it gets
// links as any client does and then speaks raw frames on them.
#pragma once

#include "EchoService.h"

#include <binder/Parcel.h>

#include <cstdint>
#include <set>
#include <vector>

namespace ipctest {

// The descriptors this process has open.
std::set<int> openFds();

// echoInt(41) on `echo`; UNKNOWN_ERROR when the answer is not 42.
android::status_t plainCall(const sp<IEcho>& echo);

// The caller's ends of a direct link, as duplicates that outlive the thread that got them.
struct RawLink {
    int call = -1;   // the call socket's sending end
    int reply = -1;  // the reply socket's receiving end
};

// A new link of this process to the owner of `echo`: a thread of its own calls it once
// (through binderd, which hands it the link) and ends. -1 ends when none came.
RawLink grabLink(const sp<IEcho>& echo);

// A direct call frame of the link's first object announcing `announced` bytes of parcel
// data and carrying the first `carried` of `data`'s, padded to 8.
std::vector<uint8_t> directFrame(uint32_t command, uint32_t code, size_t announced, const android::Parcel& data,
                                 size_t carried);
// A DIRECT_CALL of `code` with all of `data`.
std::vector<uint8_t> callFrame(uint32_t code, const android::Parcel& data);

bool writeBytes(int fd, const void* bytes, size_t size);

// What a hostile caller leaves on a link.
enum class Stall { kHalfAFrame, kLargeHeader, kShortBulkCall, kUnreadReplies };
constexpr Stall kStalls[] = {Stall::kHalfAFrame, Stall::kLargeHeader, Stall::kShortBulkCall, Stall::kUnreadReplies};
bool stall(const RawLink& link, Stall how);

}  // namespace ipctest
