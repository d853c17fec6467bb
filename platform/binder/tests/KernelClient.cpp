/*
 * Talks to the driver through a single ioctl, BINDER_WRITE_READ: commands are packed into a byte
 * vector by put(), sent by write(), and the driver's answers are buffered in mIn, from which
 * next() takes them one at a time. transact(), receive(), reply() and waitDeath() are loops over
 * next() that first pass each command to handleNotice(), which settles reference counting and
 * death notices. Payloads are copied out of the mapped area, so its buffers can be freed early. A
 * client must be mapped before it exchanges transactions, and enterLooper() belongs before
 * receive() on a serving thread.
 */
#include "KernelClient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kerneltest {

std::string devicePath() {
    // An empty BINDER_DEVICE counts as unset.
    const char* env = getenv("BINDER_DEVICE");
    return env && *env ? env : "/dev/binder";
}

std::string driverUnavailable() {
    const std::string path = devicePath();
    if (access(path.c_str(), F_OK) != 0) {
        return "no binder device at " + path +
               " (the kernel's binder module is not loaded here; scripts/kernel-vm.sh runs this in a guest that has it)";
    }
    KernelClient c(path);
    if (c.fd() < 0) return "cannot open " + path + ": " + strerror(c.error());
    // Replies are delivered into the mapped area, so the ping below needs it.
    if (c.map() != 0) return "cannot map the receive area of " + path;
    Incoming reply;
    // Handle 0 is the context manager. Any nonzero result, a BR_ code as well as a negative errno,
    // is taken to mean that the place is free.
    if (c.transact(0, 0x5f504e47, Words(), &reply) == 0) {  // PING
        return "a context manager serves " + path + " already";
    }
    return "";
}

Words& Words::i32(int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
    return *this;
}

Words& Words::str16(const std::string& s) {
    i32(int32_t(s.size()));
    // The count leaves out the terminator, but the loop runs one step past the end to write it.
    // "ab" gives the count 2, then six bytes for a, b and 0, then two of padding: 12 bytes in all.
    for (size_t i = 0; i <= s.size(); ++i) {
        bytes.push_back(i < s.size() ? uint8_t(s[i]) : 0);
        bytes.push_back(0);
    }
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
}

Words& Words::object(const flat_binder_object& o) {
    // The offset is taken before the append, so it names the object's first byte. The driver finds
    // objects through these offsets alone; without an entry the bytes would pass as plain data.
    offsets.push_back(bytes.size());
    const auto* p = reinterpret_cast<const uint8_t*>(&o);
    bytes.insert(bytes.end(), p, p + sizeof o);
    return *this;
}

int32_t Incoming::i32(size_t offset) const {
    int32_t v = 0;
    // A read outside the data gives 0, which a caller cannot tell from a stored zero.
    if (offset + sizeof v <= data.size()) memcpy(&v, data.data() + offset, sizeof v);
    return v;
}

const flat_binder_object* Incoming::object(size_t index) const {
    if (index >= offsets.size() || offsets[index] + sizeof(flat_binder_object) > data.size()) return nullptr;
    // Points into `data`, so it is valid only while this Incoming keeps its bytes.
    return reinterpret_cast<const flat_binder_object*>(data.data() + offsets[index]);
}

std::string Incoming::str16(size_t offset) const {
    const int32_t n = i32(offset);
    // An offset outside the data reads as n = 0 and is caught by the size test. With offset 0 and
    // n = 3, 4 + 6 = 10 bytes must be there; the terminator is not asked for.
    if (n < 0 || offset + 4 + size_t(n) * 2 > data.size()) return "";
    std::string s;
    for (int32_t i = 0; i < n; ++i) s.push_back(char(data[offset + 4 + size_t(i) * 2]));
    return s;
}

void put(std::vector<uint8_t>& out, uint32_t cmd) {
    const auto* c = reinterpret_cast<const uint8_t*>(&cmd);
    out.insert(out.end(), c, c + sizeof cmd);
}

KernelClient::KernelClient(const std::string& device) {
    mFd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (mFd < 0) mError = errno;
}

KernelClient::~KernelClient() {
    if (mMap) munmap(mMap, mMapSize);
    if (mFd >= 0) ::close(mFd);
}

int KernelClient::version() {
    binder_version v{};
    if (ioctl(mFd, BINDER_VERSION, &v) != 0) return -errno;
    return v.protocol_version;
}

int KernelClient::setMaxThreads(uint32_t n) { return ioctl(mFd, BINDER_SET_MAX_THREADS, &n) == 0 ? 0 : -errno; }

int KernelClient::becomeContextManager() {
    int32_t unused = 0;
    return ioctl(mFd, BINDER_SET_CONTEXT_MGR, &unused) == 0 ? 0 : -errno;
}

int KernelClient::map(size_t bytes) {
    // The driver refuses a writable mapping: it fills the area itself and user space just reads
    // it. mMap is set after the check, so the destructor never unmaps MAP_FAILED.
    void* p = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_NORESERVE, mFd, 0);
    if (p == MAP_FAILED) return -errno;
    mMap = p;
    mMapSize = bytes;
    return 0;
}

int KernelClient::writeRead(const std::vector<uint8_t>& out, bool read) {
    uint8_t buffer[512];
    binder_write_read bwr{};
    bwr.write_size = out.size();
    bwr.write_buffer = reinterpret_cast<uintptr_t>(out.data());
    // With read_size left at 0 the ioctl returns once the commands are consumed; with a read
    // buffer it blocks until the driver has something to say.
    if (read) {
        bwr.read_size = sizeof buffer;
        bwr.read_buffer = reinterpret_cast<uintptr_t>(buffer);
    }
    int r;
    do {
        // The driver records its progress in bwr, so a retry after a signal goes on from
        // write_consumed and does not send the commands twice.
        r = ioctl(mFd, BINDER_WRITE_READ, &bwr);
    } while (r != 0 && errno == EINTR);
    if (r != 0) return -errno;
    // A write without a read leaves read_consumed at 0, so nothing is appended.
    mIn.insert(mIn.end(), buffer, buffer + bwr.read_consumed);
    return 0;
}

int KernelClient::write(const std::vector<uint8_t>& commands) { return writeRead(commands, false); }

void KernelClient::enterLooper() {
    std::vector<uint8_t> out;
    put(out, BC_ENTER_LOOPER);
    write(out);
}

int KernelClient::watch(uint32_t handle, binder_uintptr_t cookie) {
    std::vector<uint8_t> out;
    // The strong reference comes first in the same buffer, so the handle stays valid while the
    // notice is pending. The cookie comes back in BR_DEAD_BINDER and ends up in deaths().
    put(out, BC_ACQUIRE, handle);
    binder_handle_cookie hc{};
    hc.handle = handle;
    hc.cookie = cookie;
    put(out, BC_REQUEST_DEATH_NOTIFICATION, hc);
    return write(out);
}

bool KernelClient::next(uint32_t* cmd, std::vector<uint8_t>* payload) {
    // One read can bring several commands; the driver is asked again only when the buffered ones
    // are used up.
    if (mInPos >= mIn.size()) {
        mIn.clear();
        mInPos = 0;
        if (writeRead({}, true) != 0) return false;
    }
    if (mIn.size() - mInPos < sizeof *cmd) return false;
    memcpy(cmd, mIn.data() + mInPos, sizeof *cmd);
    mInPos += sizeof *cmd;
    // The payload size is encoded in the command number itself, so even a command nobody here
    // handles can be stepped over whole.
    const size_t size = _IOC_SIZE(*cmd);
    if (mIn.size() - mInPos < size) return false;
    payload->assign(mIn.begin() + long(mInPos), mIn.begin() + long(mInPos + size));
    mInPos += size;
    return true;
}

void KernelClient::freeBuffer(binder_uintptr_t buffer) {
    std::vector<uint8_t> out;
    put(out, BC_FREE_BUFFER, buffer);
    write(out);
}

Incoming KernelClient::copy(const binder_transaction_data& tr) {
    Incoming in;
    in.tr = tr;
    // The driver gives addresses inside this process's mapping. Copying does not free the buffer:
    // that takes release() or reply() for a received call, while transact() does it itself.
    const auto* data = reinterpret_cast<const uint8_t*>(uintptr_t(tr.data.ptr.buffer));
    in.data.assign(data, data + tr.data_size);
    const auto* offsets = reinterpret_cast<const binder_size_t*>(uintptr_t(tr.data.ptr.offsets));
    in.offsets.assign(offsets, offsets + tr.offsets_size / sizeof(binder_size_t));
    return in;
}

namespace {

// Reference requests on our own objects: take the reference and say so; releases need
// no answer. A death notice is acknowledged and remembered.
bool handleNotice(KernelClient& c, uint32_t cmd, const std::vector<uint8_t>& payload,
                  std::vector<binder_uintptr_t>& deaths) {
    std::vector<uint8_t> out;
    switch (cmd) {
        case BR_NOOP:
        // The request for another thread is ignored; these clients start none.
        case BR_SPAWN_LOOPER:
        case BR_RELEASE:
        case BR_DECREFS:
        case BR_CLEAR_DEATH_NOTIFICATION_DONE:
            return true;
        case BR_INCREFS:
        case BR_ACQUIRE: {
            binder_ptr_cookie pc;
            memcpy(&pc, payload.data(), sizeof pc);
            // The same ptr and cookie go back, since the driver uses them to find the node being
            // acknowledged.
            put(out, cmd == BR_INCREFS ? BC_INCREFS_DONE : BC_ACQUIRE_DONE, pc);
            c.write(out);
            return true;
        }
        case BR_DEAD_BINDER: {
            binder_uintptr_t cookie;
            memcpy(&cookie, payload.data(), sizeof cookie);
            deaths.push_back(cookie);
            put(out, BC_DEAD_BINDER_DONE, cookie);
            c.write(out);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

int KernelClient::transact(uint32_t handle, uint32_t code, const Words& data, Incoming* reply, uint32_t flags) {
    binder_transaction_data tr{};
    tr.target.handle = handle;
    tr.code = code;
    tr.flags = flags;
    tr.data_size = data.bytes.size();
    tr.offsets_size = data.offsets.size() * sizeof(binder_size_t);
    // The driver gets pointers to the caller's vectors and copies from them during the write, so
    // they must stay unchanged until it returns.
    tr.data.ptr.buffer = reinterpret_cast<uintptr_t>(data.bytes.data());
    tr.data.ptr.offsets = reinterpret_cast<uintptr_t>(data.offsets.data());
    std::vector<uint8_t> out;
    put(out, BC_TRANSACTION, tr);
    // Success here means that the command was consumed. A dead or failing target is reported
    // later, as a BR_ code read in the loop.
    if (int r = write(out); r != 0) return r;
    uint32_t cmd;
    std::vector<uint8_t> payload;
    while (next(&cmd, &payload)) {
        if (handleNotice(*this, cmd, payload, mDeaths)) continue;
        switch (cmd) {
            case BR_TRANSACTION_COMPLETE:
                // A one-way call gets no reply, so waiting past this point would block.
                if (flags & TF_ONE_WAY) return 0;
                continue;
            case BR_REPLY: {
                binder_transaction_data r;
                memcpy(&r, payload.data(), sizeof r);
                Incoming in = copy(r);
                // The handles it carries live as long as the buffer unless taken, as a
                // proxy takes them.
                std::vector<uint8_t> out;
                for (size_t i = 0; i < in.offsets.size(); ++i) {
                    const flat_binder_object* o = in.object(i);
                    // Must precede BC_FREE_BUFFER in the same write: freeing the buffer drops the
                    // references it holds, and a handle with no other reference would vanish.
                    if (o != nullptr && o->hdr.type == BINDER_TYPE_HANDLE) put(out, BC_ACQUIRE, o->handle);
                }
                put(out, BC_FREE_BUFFER, binder_uintptr_t(r.data.ptr.buffer));
                write(out);
                if (reply) *reply = std::move(in);
                return 0;
            }
            default:
                return int(cmd);  // BR_DEAD_REPLY, BR_FAILED_REPLY, or a surprise
        }
    }
    return -EIO;
}

bool KernelClient::receive(Incoming* in) {
    uint32_t cmd;
    std::vector<uint8_t> payload;
    while (next(&cmd, &payload)) {
        if (handleNotice(*this, cmd, payload, mDeaths)) continue;
        // Anything else ends the wait, which is why reply() reads its own completion.
        if (cmd != BR_TRANSACTION) return false;
        binder_transaction_data tr;
        memcpy(&tr, payload.data(), sizeof tr);
        *in = copy(tr);
        return true;
    }
    return false;
}

bool KernelClient::waitDeath(int ms) {
    // Only a notice handled during this call counts; those gathered earlier by transact() or
    // receive() are already in mDeaths.
    const size_t seen = mDeaths.size();
    uint32_t cmd;
    std::vector<uint8_t> payload;
    while (mDeaths.size() == seen) {
        // poll() knows nothing of commands already buffered in mIn, so it is asked only when they
        // are used up. It comes before next() because that read would block without a limit.
        if (mInPos >= mIn.size()) {
            pollfd p{mFd, POLLIN, 0};
            if (poll(&p, 1, ms) != 1) return false;
        }
        if (!next(&cmd, &payload) || !handleNotice(*this, cmd, payload, mDeaths)) return false;
    }
    return true;
}

int KernelClient::reply(const Incoming& in, const Words& data, int32_t status) {
    std::vector<uint8_t> out;
    put(out, BC_FREE_BUFFER, binder_uintptr_t(in.tr.data.ptr.buffer));
    binder_transaction_data tr{};
    Words statusWords;
    // A nonzero status replaces `data` by that one word. statusWords is declared outside the
    // expression because the driver reads its bytes during the write below.
    const Words& body = status != 0 ? statusWords.i32(status) : data;
    tr.flags = status != 0 ? TF_STATUS_CODE : 0;
    tr.data_size = body.bytes.size();
    tr.offsets_size = body.offsets.size() * sizeof(binder_size_t);
    tr.data.ptr.buffer = reinterpret_cast<uintptr_t>(body.bytes.data());
    tr.data.ptr.offsets = reinterpret_cast<uintptr_t>(body.offsets.data());
    put(out, BC_REPLY, tr);
    if (int r = write(out); r != 0) return r;
    // The driver says BR_TRANSACTION_COMPLETE for the reply.
    uint32_t cmd;
    std::vector<uint8_t> payload;
    // Taking the completion here keeps it out of the next receive(), which would return false on
    // it.
    while (next(&cmd, &payload)) {
        if (cmd == BR_TRANSACTION_COMPLETE) return 0;
        if (!handleNotice(*this, cmd, payload, mDeaths)) return int(cmd);
    }
    return -EIO;
}

}  // namespace kerneltest
