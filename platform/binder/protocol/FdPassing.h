// Descriptors that travel with frames as SCM_RIGHTS, on both ends of a connection.
//
// The kernel hands the descriptors of one sendmsg to the first read that takes any of
// that write's bytes, and that read ends within the write's bytes. Every write that
// carries descriptors begins at the start of its frame and carries only that frame,
// so a batch read with the bytes up to stream offset `end` belongs to the frame that
// holds the byte just before `end`.
#pragma once

#include "BinderWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace binderwire {

// Owned descriptors: closed when the set goes, unless released.
class FdSet {
public:
    FdSet() = default;
    FdSet(FdSet&& other) noexcept : mFds(std::move(other.mFds)) { other.mFds.clear(); }
    FdSet& operator=(FdSet&& other) noexcept {
        if (this != &other) {
            reset();
            mFds = std::move(other.mFds);
            other.mFds.clear();
        }
        return *this;
    }
    FdSet(const FdSet&) = delete;
    FdSet& operator=(const FdSet&) = delete;
    ~FdSet() { reset(); }

    void push(int fd) { mFds.push_back(fd); }
    void append(FdSet&& other) {
        mFds.insert(mFds.end(), other.mFds.begin(), other.mFds.end());
        other.mFds.clear();
    }
    size_t size() const { return mFds.size(); }
    bool empty() const { return mFds.empty(); }
    const int* data() const { return mFds.data(); }
    int operator[](size_t i) const { return mFds[i]; }
    // Gives up ownership of all of them.
    std::vector<int> release() {
        std::vector<int> out;
        out.swap(mFds);
        return out;
    }
    void reset() {
        for (int fd : mFds) close(fd);
        mFds.clear();
    }

private:
    std::vector<int> mFds;
};

// The most descriptors one sendmsg can carry (the kernel's SCM_MAX_FD).
constexpr size_t kMaxFdsPerMessage = 253;
// Control space for a read: the credentials and as many descriptors as a message can
// carry, so that every descriptor sent arrives and is closed by whoever refuses it, not
// dropped in the kernel's (or an emulator's) truncation.
constexpr size_t kFdControlBytes = CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(kMaxFdsPerMessage * sizeof(int));

// Takes the descriptors out of a received message into `out`.
inline void takeRights(msghdr* msg, FdSet* out) {
    for (cmsghdr* cm = CMSG_FIRSTHDR(msg); cm != nullptr; cm = CMSG_NXTHDR(msg, cm)) {
        if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            memcpy(&fd, CMSG_DATA(cm) + i * sizeof(int), sizeof fd);
            out->push(fd);
        }
    }
}

// One read of a stream socket, with the descriptors the kernel handed over (into `fds`)
// and the writer's credentials it attached (into `cred` when given; pid 0 when none).
inline ssize_t receiveWithRights(int fd, void* buf, size_t len, int flags, FdSet* fds, ucred* cred = nullptr) {
    iovec iov = {buf, len};
    alignas(cmsghdr) char control[kFdControlBytes];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &msg, flags | MSG_CMSG_CLOEXEC);
    if (n <= 0) return n;
    takeRights(&msg, fds);
    if (cred != nullptr) {
        cred->pid = 0;
        for (cmsghdr* cm = CMSG_FIRSTHDR(&msg); cm != nullptr; cm = CMSG_NXTHDR(&msg, cm))
            if (cm->cmsg_level == SOL_SOCKET && cm->cmsg_type == SCM_CREDENTIALS &&
                cm->cmsg_len >= CMSG_LEN(sizeof(ucred)))
                memcpy(cred, CMSG_DATA(cm), sizeof *cred);
    }
    return n;
}

// The descriptors read on one connection that no frame has taken yet.
class FdInbox {
public:
    // `fds` came with the read that ended at stream offset `end`.
    void arrived(uint64_t end, FdSet&& fds) {
        if (!fds.empty()) mBatches.push_back(Batch{end, std::move(fds)});
    }
    // The descriptors of the frame at [start, start + length); batches of earlier
    // frames, which no frame claimed, are closed.
    FdSet take(uint64_t start, uint64_t length) {
        FdSet out;
        size_t done = 0;
        for (; done < mBatches.size() && mBatches[done].end <= start + length; ++done) {
            if (mBatches[done].end > start) out.append(std::move(mBatches[done].fds));
        }
        mBatches.erase(mBatches.begin(), mBatches.begin() + done);
        return out;
    }
    void clear() { mBatches.clear(); }

private:
    struct Batch {
        uint64_t end;
        FdSet fds;
    };
    std::vector<Batch> mBatches;  // few at a time; empty, it allocates nothing (an idle connection keeps one)
};

}  // namespace binderwire
