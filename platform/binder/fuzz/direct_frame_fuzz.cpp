// The library's reader of direct frames over arbitrary bytes, as a peer could write them
// on a link: the first byte chooses how the stream is cut into writes and whether it is
// read without waiting (as a looper does, taking what has come) or waiting (as a caller
// does), the rest is the stream. Every frame read must announce no more parcel data than
// it carries, padded to 8; its data is read to the end, so that a read past the block is
// caught; and a bulk call's data is read after it from the same stream.
#include "../src/Direct.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace android;
using namespace android::direct;
using namespace binderwire;

namespace {

constexpr size_t kMaxInput = 64 * 1024;  // within what the socket holds unread
constexpr size_t kHeadroom = 32;

// Reads every byte the frame announces, beside the headroom before it.
uint32_t touch(const FrameReader::Frame& f) {
    if (f.parcelSize > f.dataSize && f.command != DIRECT_CALL_BULK) abort();
    if (f.dataSize > 0 && f.data != static_cast<uint8_t*>(f.block) + kHeadroom) abort();
    uint32_t sum = 0;
    for (size_t i = 0; i < f.parcelSize && f.command != DIRECT_CALL_BULK; ++i) sum += f.data[i];
    for (size_t i = 0; i < f.dataSize; ++i) sum += f.data[i];
    return sum;
}

void check(const FrameReader::Frame& f) {
    if (f.command == DIRECT_CALL || f.command == DIRECT_CALLBACK) {
        DirectCall call;
        memcpy(&call, f.fixed, sizeof call);
        if (f.parcelSize != call.dataSize || ((uint64_t(call.dataSize) + 7) & ~uint64_t(7)) != f.dataSize) abort();
    } else if (f.command == DIRECT_REPLY) {
        DirectReply reply;
        memcpy(&reply, f.fixed, sizeof reply);
        if (reply.status == 0 && ((uint64_t(reply.dataSize) + 7) & ~uint64_t(7)) != f.dataSize) abort();
    } else if (f.command == DIRECT_CALL_BULK) {
        if (f.dataSize != 0 || f.parcelSize > kMaxPayloadBytes) abort();
    } else if (f.command != DIRECT_WAKE) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = bytes[0];
    const bool wait = (mode & 1) != 0;
    // Writes of 1 to 128 bytes, or the whole stream at once.
    const size_t piece = (mode >> 1) == 0 ? kMaxInput : size_t(mode >> 1);
    // Few enough writes that the socket holds them all (each costs it far more than its bytes).
    const size_t length = std::min(size - 1, std::min(kMaxInput, piece * 128));
    const std::vector<uint8_t> stream(bytes + 1, bytes + 1 + length);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    for (size_t at = 0; at < stream.size(); at += piece)
        if (send(fds[1], stream.data() + at, std::min(piece, stream.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
            break;
    shutdown(fds[1], SHUT_WR);
    {
        FrameReader reader(fds[0]);
        volatile uint32_t sum = 0;
        for (;;) {
            FrameReader::Frame f;
            FrameReader::Result r = reader.read(&f, kHeadroom, wait);
            if (r == FrameReader::Result::kFrame) {
                check(f);
                sum += touch(f);
                if (f.command == DIRECT_CALL_BULK) {
                    const size_t data = (f.parcelSize + 7) & ~size_t(7);
                    r = reader.readData(&f, kHeadroom, data, wait);
                    if (r == FrameReader::Result::kFrame) {
                        if (f.dataSize != data) abort();
                        sum += touch(f);
                    }
                }
            }
            free(f.block);
            if (r != FrameReader::Result::kFrame) break;
        }
    }
    close(fds[0]);
    close(fds[1]);
    return 0;
}

namespace {

std::vector<uint8_t> directFrame(uint32_t command, const void* fixed, size_t fixedSize, size_t dataBytes,
                                 uint32_t length = 0) {
    FrameHeader h{length != 0 ? length : uint32_t(sizeof h + fixedSize + dataBytes), command};
    std::vector<uint8_t> f(sizeof h + fixedSize + dataBytes, 0x5a);
    memcpy(f.data(), &h, sizeof h);
    memcpy(f.data() + sizeof h, fixed, fixedSize);
    return f;
}

void add(std::vector<std::vector<uint8_t>>* inputs, uint8_t mode, std::vector<std::vector<uint8_t>> frames) {
    std::vector<uint8_t> in{mode};
    for (const auto& f : frames) in.insert(in.end(), f.begin(), f.end());
    inputs->push_back(in);
}

}  // namespace

extern "C" void fuzzReplayInputs(std::vector<std::vector<uint8_t>>* inputs) {
    const DirectCall call{1, 1, 0, 12};
    const DirectCall wrapped{1, 1, 0, 0xfffffff9u};  // padded in 32 bits, it would be 0
    const DirectCall bulk{1, 1, 0, 70000};
    const DirectCallBack callBack{1, 1, 0, 4, 3, 0};
    const DirectReply reply{0, 9};
    const DirectReply wrappedReply{0, 0xfffffffdu};
    const DirectReply status{-32, 0};
    const FrameHeader wake{sizeof wake, DIRECT_WAKE};
    std::vector<uint8_t> wakeBytes(sizeof wake);
    memcpy(wakeBytes.data(), &wake, sizeof wake);
    // A bulk call and its data (70000 padded to 8), cut short by the input's bound.
    std::vector<uint8_t> bulkWithData = directFrame(DIRECT_CALL_BULK, &bulk, sizeof bulk, 0);
    bulkWithData.resize(bulkWithData.size() + 70000, 0x11);
    for (uint8_t mode : {0, 1, 2 * 5, 2 * 5 + 1}) {
        add(inputs, mode,
            {directFrame(DIRECT_CALL, &call, sizeof call, 16), directFrame(DIRECT_REPLY, &reply, sizeof reply, 16),
             directFrame(DIRECT_CALLBACK, &callBack, sizeof callBack, 8), wakeBytes,
             directFrame(DIRECT_REPLY, &status, sizeof status, 0)});
        add(inputs, mode, {directFrame(DIRECT_CALL, &wrapped, sizeof wrapped, 0)});
        add(inputs, mode, {directFrame(DIRECT_REPLY, &wrappedReply, sizeof wrappedReply, 0)});
        add(inputs, mode, {directFrame(DIRECT_CALL, &call, sizeof call, 16, uint32_t(kMaxFrameBytes & ~size_t(7)))});
        add(inputs, mode, {bulkWithData});
    }
}
