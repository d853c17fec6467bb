#include "HostilePeer.h"

#include <BinderWire.h>

#include <binder/IServiceManager.h>

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using namespace android;
using namespace binderwire;

namespace ipctest {

namespace {

// A link's first object is numbered 1: the only one these callers call.
constexpr uint32_t kObject = 1;

std::vector<uint8_t> echoIntFrame() {
    Parcel data;
    data.writeInterfaceToken(IEcho::descriptor);
    data.writeInt32(41);
    return callFrame(IEcho::ECHO_INT, data);
}

}  // namespace

std::set<int> openFds() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return fds;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') fds.insert(atoi(entry->d_name));
    fds.erase(dirfd(dir));
    closedir(dir);
    return fds;
}

status_t plainCall(const sp<IEcho>& echo) {
    Parcel data, reply;
    data.writeInterfaceToken(IEcho::descriptor);
    data.writeInt32(41);
    const status_t st = IInterface::asBinder(echo)->transact(IEcho::ECHO_INT, data, &reply);
    return st == NO_ERROR && reply.readInt32() != 42 ? UNKNOWN_ERROR : st;
}

// A new link of this process to the owner of `echo`: a thread of its own calls it once
// (through binderd, which hands it the link) and ends.
RawLink grabLink(const sp<IEcho>& echo) {
    RawLink link;
    std::thread([&] {
        // The thread's own connection first: the call then brings the link's two ends alone.
        defaultServiceManager()->checkService(String16("none"));
        const std::set<int> before = openFds();
        if (plainCall(echo) != NO_ERROR) return;
        std::vector<int> added;
        for (int fd : openFds())
            if (before.count(fd) == 0) added.push_back(fd);
        if (added.size() != 2) return;
        link.call = dup(added[0]);
        link.reply = dup(added[1]);
    }).join();
    return link;
}

// A call frame announcing `announced` bytes of parcel data and carrying `carried` of
// `data`'s, padded to 8.
std::vector<uint8_t> directFrame(uint32_t command, uint32_t code, size_t announced, const Parcel& data, size_t carried) {
    FrameHeader h{uint32_t(sizeof h + sizeof(DirectCall) + align8(carried)), command};
    DirectCall call{kObject, code, 0, uint32_t(announced)};
    std::vector<uint8_t> bytes(h.length);
    memcpy(bytes.data(), &h, sizeof h);
    memcpy(bytes.data() + sizeof h, &call, sizeof call);
    if (carried > 0) memcpy(bytes.data() + sizeof h + sizeof call, data.data(), carried);
    return bytes;
}

std::vector<uint8_t> callFrame(uint32_t code, const Parcel& data) {
    return directFrame(DIRECT_CALL, code, data.dataSize(), data, data.dataSize());
}

bool writeBytes(int fd, const void* bytes, size_t size) {
    return send(fd, bytes, size, MSG_NOSIGNAL) == ssize_t(size);
}

bool stall(const RawLink& link, Stall how) {
    switch (how) {
        case Stall::kHalfAFrame: {
            const std::vector<uint8_t> f = echoIntFrame();
            return writeBytes(link.call, f.data(), f.size() / 2);
        }
        case Stall::kLargeHeader: {
            // A header and its fixed part announcing the largest frame, and nothing more.
            FrameHeader h{uint32_t(kMaxFrameBytes & ~size_t(7)), DIRECT_CALL};
            DirectCall call{kObject, IEcho::ECHO_INT, 0, uint32_t(h.length - sizeof h - sizeof(DirectCall))};
            uint8_t bytes[sizeof h + sizeof call];
            memcpy(bytes, &h, sizeof h);
            memcpy(bytes + sizeof h, &call, sizeof call);
            return writeBytes(link.call, bytes, sizeof bytes);
        }
        case Stall::kShortBulkCall: {
            // Its data comes on the reply socket: a part of it.
            const std::vector<uint8_t> f = directFrame(DIRECT_CALL_BULK, IEcho::ECHO_BLOB, 200000, Parcel(), 0);
            const std::vector<uint8_t> part(4096);
            return writeBytes(link.call, f.data(), f.size()) && writeBytes(link.reply, part.data(), part.size());
        }
        case Stall::kUnreadReplies: {
            // A reply larger than the socket holds, then calls behind it.
            Parcel data;
            data.writeInterfaceToken(IEcho::descriptor);
            data.writeInt32(1000000);
            std::vector<uint8_t> calls = callFrame(IEcho::REPLY_BLOB, data);
            for (int i = 0; i < 3; ++i) {
                const std::vector<uint8_t> f = echoIntFrame();
                calls.insert(calls.end(), f.begin(), f.end());
            }
            return writeBytes(link.call, calls.data(), calls.size());
        }
    }
    return false;
}

}  // namespace ipctest
