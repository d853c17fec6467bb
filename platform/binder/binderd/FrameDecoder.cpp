/*
 * Cuts the first frame off a buffer of received bytes, and vets the object table of a parcel.
 * decodeFrame judges the header before it asks for the body, then hands back pointers into the
 * caller's buffer, so its result lasts only as long as those bytes stay put. It proves that data
 * and table lie inside the frame; what the table's offsets point at is left to checkObjects, which
 * relies on those bounds.
 */
#include "FrameDecoder.h"

#include <FlatBinderObject.h>

namespace binderd {

using namespace binderwire;

DecodeStatus decodeFrame(const uint8_t* bytes, size_t size, DecodedFrame* out) {
    *out = DecodedFrame();
    if (size < sizeof(FrameHeader)) return DecodeStatus::kNeedMore;
    const FrameHeader header = loadStruct<FrameHeader>(bytes);
    out->command = header.command;
    auto malformed = [out](const char* why) {
        out->error = why;
        return DecodeStatus::kMalformed;
    };
    if (header.length < sizeof(FrameHeader) || header.length % 8 != 0) return malformed("bad frame length");
    if (header.length > kMaxFrameBytes) return malformed("frame too large");
    if (header.command >= EVT_HELLO_REPLY) return malformed("unknown command");
    // Signed because a negative size stands for an unknown command; the casts to size_t below are
    // sound only after that test.
    const long fixed = fixedSize(header.command);
    if (fixed < 0) return malformed("unknown command");
    if (header.length < sizeof(FrameHeader) + size_t(fixed))
        return malformed("frame shorter than its command");
    const bool carriesParcel = header.command == CMD_TRANSACTION || header.command == CMD_REPLY;
    // Known from the header alone, before any byte of the body is waited for.
    if (!carriesParcel && header.length != sizeof(FrameHeader) + size_t(fixed))
        return malformed("wrong frame length");
    // Set before the size test, so that a caller told kNeedMore knows how many bytes to gather.
    out->length = header.length;
    if (size < header.length) return DecodeStatus::kNeedMore;
    out->fixed = bytes + sizeof(FrameHeader);

    size_t dataSize = 0, objectCount = 0;
    if (header.command == CMD_TRANSACTION) {
        const TransactionRequest tr = loadStruct<TransactionRequest>(out->fixed);
        dataSize = tr.dataSize;
        objectCount = tr.objectCount;
    } else if (header.command == CMD_REPLY) {
        const ReplyRequest rr = loadStruct<ReplyRequest>(out->fixed);
        dataSize = rr.dataSize;
        objectCount = rr.objectCount;
        if (rr.status != 0 && (dataSize != 0 || objectCount != 0)) return malformed("status reply with data");
    } else {
        return DecodeStatus::kOk;
    }
    // The limits come before parcelFrameLength, so that oversized counts are refused before they
    // enter its sum.
    if (!parcelFits(dataSize, objectCount)) return malformed("parcel too large");
    if (parcelFrameLength(size_t(fixed), dataSize, objectCount) != header.length)
        return malformed("parcel sizes disagree with the frame length");
    out->data = out->fixed + fixed;
    out->dataSize = dataSize;
    out->offsets = out->data + align8(dataSize);
    out->objectCount = objectCount;
    return DecodeStatus::kOk;
}

const char* checkObjects(const uint8_t* data, size_t dataSize, const uint8_t* offsets, size_t objectCount) {
    using android::flat_binder_object;
    uint64_t nextFree = 0;
    for (size_t i = 0; i < objectCount; ++i) {
        const uint64_t off = loadOffset(offsets, i);
        if (off % 4 != 0) return "misaligned object offset";
        // Subtracting from dataSize, once off is known not to exceed it, avoids off + size, which
        // would wrap for an offset near the top of uint64_t.
        if (off > dataSize || dataSize - off < sizeof(flat_binder_object))
            return "object offset out of range";
        // With 24-byte objects, one at 0 makes nextFree 24: a second at 20 overlaps and is
        // refused, one at 24 passes, and a repeated 0 fails too.
        if (off < nextFree) return "object offsets not ascending";
        nextFree = off + sizeof(flat_binder_object);
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + off);
        switch (obj.type) {
            case android::BINDER_TYPE_BINDER:
            case android::BINDER_TYPE_WEAK_BINDER:
            case android::BINDER_TYPE_HANDLE:
            case android::BINDER_TYPE_WEAK_HANDLE:
            case android::BINDER_TYPE_FD:
                break;
            default:
                return "unknown object type";
        }
    }
    return nullptr;
}

}  // namespace binderd
