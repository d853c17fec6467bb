/*
 * Serves handle 0 of a kernel binder device from a single loop, by raw ioctls. Commands for the
 * driver gather as bytes in `mOut`; run() waits, reads a batch, has it dispatched, and flush()
 * writes what the handlers queued. A transaction goes to the shared service manager, which calls
 * back into hold() and release(), and these turn its name counts into reference and death-notice
 * commands. open() must have succeeded before run() is called.
 */
#include "KernelContextManager.h"

#include <linux/android/binder.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace binderd {

namespace {

// The receive area: requests to the service manager are small.
constexpr size_t kMapBytes = 128 * 1024;

// Appends the command word and then the payload with no padding between, as the driver reads them.
// The payload itself is copied, but memory it points to must stay valid until the bytes are
// flushed.
template <typename T>
void put(std::vector<uint8_t>& out, uint32_t cmd, const T& payload) {
    const auto* c = reinterpret_cast<const uint8_t*>(&cmd);
    out.insert(out.end(), c, c + sizeof cmd);
    const auto* p = reinterpret_cast<const uint8_t*>(&payload);
    out.insert(out.end(), p, p + sizeof payload);
}

void put(std::vector<uint8_t>& out, uint32_t cmd) {
    const auto* c = reinterpret_cast<const uint8_t*>(&cmd);
    out.insert(out.end(), c, c + sizeof cmd);
}

}  // namespace

// The service manager's replies are laid out with its own 24-byte object: the kernel's
// must be the same.
static_assert(sizeof(flat_binder_object) == 24, "the 64-bit protocol's binder object");

KernelContextManager::KernelContextManager(uid_t ownUid) : mNames(*this, ownUid) {}

// Also correct after an open() that failed at any step: the descriptor stays negative and the map
// null until each is really obtained, and MAP_FAILED is never stored.
KernelContextManager::~KernelContextManager() {
    if (mMap != nullptr) munmap(mMap, kMapBytes);
    if (mFd >= 0) close(mFd);
}

bool KernelContextManager::open(const std::string& device) {
    mDevice = device;
    // Non-blocking, so that a read which finds nothing after poll() returns with EAGAIN; a
    // blocking one would leave run() deaf to `stopFd`.
    mFd = ::open(device.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (mFd < 0) {
        fprintf(stderr, "binderd: cannot open %s: %s\n", device.c_str(), strerror(errno));
        return false;
    }
    binder_version version{};
    if (ioctl(mFd, BINDER_VERSION, &version) != 0) {
        fprintf(stderr, "binderd: %s is not a binder device: %s\n", device.c_str(), strerror(errno));
        return false;
    }
    if (version.protocol_version != BINDER_CURRENT_PROTOCOL_VERSION) {
        fprintf(stderr, "binderd: %s speaks binder protocol %d, this binderd %d\n", device.c_str(),
                version.protocol_version, BINDER_CURRENT_PROTOCOL_VERSION);
        return false;
    }
    // The driver itself fills this area with incoming transactions and refuses a writable mapping,
    // hence PROT_READ alone.
    void* map = mmap(nullptr, kMapBytes, PROT_READ, MAP_PRIVATE, mFd, 0);
    if (map == MAP_FAILED) {
        fprintf(stderr, "binderd: cannot map the receive area of %s: %s\n", device.c_str(), strerror(errno));
        return false;
    }
    mMap = map;
    int32_t unused = 0;
    if (ioctl(mFd, BINDER_SET_CONTEXT_MGR, &unused) != 0) {
        const int error = errno;
        fprintf(stderr, "binderd: cannot become the context manager of %s: %s\n", device.c_str(),
                error == EBUSY ? "there is one already" : strerror(error));
        return false;
    }
    // Announces this thread as one that serves calls. It is written at once, so that a refusal
    // makes open() fail.
    put(mOut, BC_ENTER_LOOPER);
    return flush();
}

int KernelContextManager::run(int stopFd) {
    fprintf(stderr, "binderd: context manager of %s\n", mDevice.c_str());
    fflush(stderr);
    uint8_t in[32 * 1024];
    for (;;) {
        pollfd fds[2] = {{mFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            fprintf(stderr, "binderd: poll: %s\n", strerror(errno));
            return 1;
        }
        // The stop descriptor is looked at first, so a stop wins over calls that are waiting at
        // the same time.
        if (fds[1].revents != 0) return 0;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            fprintf(stderr, "binderd: %s failed\n", mDevice.c_str());
            return 1;
        }
        binder_write_read bwr{};
        bwr.write_size = mOut.size();
        bwr.write_buffer = reinterpret_cast<uintptr_t>(mOut.data());
        bwr.read_size = sizeof in;
        bwr.read_buffer = reinterpret_cast<uintptr_t>(in);
        // EAGAIN and EINTR are not failures. The consumed counts start at zero in `bwr`, so a turn
        // that brought nothing erases and handles nothing.
        if (ioctl(mFd, BINDER_WRITE_READ, &bwr) != 0 && errno != EAGAIN && errno != EINTR) {
            fprintf(stderr, "binderd: %s: %s\n", mDevice.c_str(), strerror(errno));
            return 1;
        }
        mOut.erase(mOut.begin(), mOut.begin() + long(bwr.write_consumed));
        handleCommands(in, bwr.read_consumed);
        if (!flush()) return 1;
        fflush(stderr);
    }
}

// The input is a run of command words, each followed by its payload. `at` never passes `size`, so
// the unsigned subtractions cannot wrap, and a command cut short ends the walk.
void KernelContextManager::handleCommands(const uint8_t* in, size_t size) {
    size_t at = 0;
    while (size - at >= sizeof(uint32_t)) {
        uint32_t cmd;
        memcpy(&cmd, in + at, sizeof cmd);
        at += sizeof cmd;
        // The command number encodes its payload's size, so commands not handled below are still
        // stepped over correctly. BR_DEAD_BINDER, for one, carries an 8-byte cookie and takes 12
        // bytes in all. Payloads may be unaligned and are therefore copied out with memcpy.
        const size_t length = _IOC_SIZE(cmd);
        if (size - at < length) break;
        const uint8_t* payload = in + at;
        at += length;
        switch (cmd) {
            case BR_TRANSACTION:
                onTransaction(payload);
                break;
            case BR_DEAD_BINDER: {
                binder_uintptr_t cookie;
                memcpy(&cookie, payload, sizeof cookie);
                onDeath(cookie);
                break;
            }
            // The driver waits for each of these to be acknowledged with the same pointer and
            // cookie.
            case BR_INCREFS:
            case BR_ACQUIRE: {
                binder_ptr_cookie pc;
                memcpy(&pc, payload, sizeof pc);
                put(mOut, cmd == BR_INCREFS ? BC_INCREFS_DONE : BC_ACQUIRE_DONE, pc);
                break;
            }
            default:  // completions, releases of our node, failed replies to callers gone
                break;
        }
    }
}

// `data` and `offsets` point into the mapped receive area, and are valid only until the driver
// reads the BC_FREE_BUFFER queued below.
void KernelContextManager::onTransaction(const uint8_t* payload) {
    binder_transaction_data tr;
    memcpy(&tr, payload, sizeof tr);
    const auto* data = reinterpret_cast<const uint8_t*>(uintptr_t(tr.data.ptr.buffer));
    const auto* offsets = reinterpret_cast<const uint8_t*>(uintptr_t(tr.data.ptr.offsets));
    mReply.clear();
    bool replyHasObject = false;
    // Only handle 0 is ours; the driver has no other node of this process to call.
    const int32_t status =
        tr.target.ptr != 0
            ? -1
            : mNames.handle(tr.sender_euid, tr.code, data, tr.data_size, offsets,
                            tr.offsets_size / sizeof(binder_size_t), &mReply, &replyHasObject);
    // Whatever the names now hold (hold() queued BC_ACQUIRE) is taken before the request's
    // buffer, whose objects hold the references until then, is freed.
    put(mOut, BC_FREE_BUFFER, binder_uintptr_t(tr.data.ptr.buffer));
    // A one-way call gets no reply; its queued commands go out with the flush in run().
    if (tr.flags & TF_ONE_WAY) return;
    binder_transaction_data reply{};
    // The reply's only object lies at its first byte. The driver is given the address of this
    // local and of `mReply`, so the reply has to be written before the method returns.
    const binder_size_t offset0 = 0;
    if (status != 0) {
        // A failure replaces anything already in the reply with the four status bytes, and
        // TF_STATUS_CODE marks them as a status rather than a parcel.
        mReply.resize(sizeof status);
        memcpy(mReply.data(), &status, sizeof status);
        reply.flags = TF_STATUS_CODE;
    } else if (replyHasObject) {
        reply.offsets_size = sizeof offset0;
        reply.data.ptr.offsets = reinterpret_cast<uintptr_t>(&offset0);
    }
    reply.data_size = mReply.size();
    reply.data.ptr.buffer = reinterpret_cast<uintptr_t>(mReply.data());
    put(mOut, BC_REPLY, reply);
    // The reply's words are read by the driver at this write.
    flush();
}

// hold() used the handle as the cookie, so the cookie leads straight back to it. The notice is
// acknowledged even if the last name went while it was on its way.
void KernelContextManager::onDeath(uint64_t cookie) {
    const uint32_t handle = uint32_t(cookie);
    put(mOut, BC_DEAD_BINDER_DONE, binder_uintptr_t(cookie));
    if (mHeld.count(handle) == 0) return;
    // Marked before the names are dropped, so that a release() this leads to already sees the
    // handle as dead.
    mDead.insert(handle);
    mNames.drop(handle);
}

// Several names may share a handle. Only the first sends commands: the count goes from 0 to 1 and
// a strong reference and a death notice are requested, while a second name just makes it 2.
void KernelContextManager::hold(ServiceManager::Object object) {
    const uint32_t handle = uint32_t(object);
    if (mHeld[handle]++ > 0) return;
    put(mOut, BC_ACQUIRE, handle);
    binder_handle_cookie hc{};
    hc.handle = handle;
    hc.cookie = handle;
    put(mOut, BC_REQUEST_DEATH_NOTIFICATION, hc);
}

void KernelContextManager::release(ServiceManager::Object object) {
    const uint32_t handle = uint32_t(object);
    auto it = mHeld.find(handle);
    if (it == mHeld.end() || --it->second > 0) return;
    mHeld.erase(it);
    // After a death notice there is no request left to clear. Erasing the mark also lets a later
    // object with the same handle number start out unmarked.
    if (mDead.erase(handle) == 0) {
        binder_handle_cookie hc{};
        hc.handle = handle;
        hc.cookie = handle;
        put(mOut, BC_CLEAR_DEATH_NOTIFICATION, hc);
    }
    // Released last, since the driver finds the death request through the reference.
    put(mOut, BC_RELEASE, handle);
}

// Writes without reading, repeating until the driver has consumed the whole queue. On a refusal
// the queue is dropped, so the same commands are not tried again.
bool KernelContextManager::flush() {
    while (!mOut.empty()) {
        binder_write_read bwr{};
        bwr.write_size = mOut.size();
        bwr.write_buffer = reinterpret_cast<uintptr_t>(mOut.data());
        if (ioctl(mFd, BINDER_WRITE_READ, &bwr) != 0 && errno != EINTR) {
            fprintf(stderr, "binderd: %s refused commands: %s\n", mDevice.c_str(), strerror(errno));
            mOut.clear();
            return false;
        }
        mOut.erase(mOut.begin(), mOut.begin() + long(bwr.write_consumed));
    }
    return true;
}

}  // namespace binderd
