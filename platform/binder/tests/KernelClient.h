// A raw client of the kernel's binder driver for tests: one descriptor, one mapped receive
// area, and the BC_/BR_ commands written and read by hand from the kernel's own header,
// so that what the driver does is seen without the binder library in between.
#pragma once

#include <linux/android/binder.h>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kerneltest {

// The device the tests use: BINDER_DEVICE when set, else /dev/binder.
std::string devicePath();
// Why the kernel's driver cannot be tested here ("" when it can): there is no device, or
// a context manager serves it already (tests that need the place skip with the reason).
std::string driverUnavailable();

// Parcel words written by hand.
struct Words {
    std::vector<uint8_t> bytes;
    std::vector<binder_size_t> offsets;
    Words& i32(int32_t v);
    Words& str16(const std::string& s);  // ASCII only
    Words& object(const flat_binder_object& o);  // recorded in the offsets
};

// A transaction as it arrived: the header, a copy of its data and offsets.
struct Incoming {
    binder_transaction_data tr{};
    std::vector<uint8_t> data;
    std::vector<binder_size_t> offsets;
    bool statusOnly() const { return (tr.flags & TF_STATUS_CODE) != 0; }
    int32_t i32(size_t offset) const;
    const flat_binder_object* object(size_t index) const;
    // The String16 at byte `offset`, ASCII only; "" when it does not fit.
    std::string str16(size_t offset) const;
};

class KernelClient {
public:
    // Opens the device, checks nothing; see open().
    explicit KernelClient(const std::string& device = devicePath());
    ~KernelClient();
    KernelClient(const KernelClient&) = delete;
    KernelClient& operator=(const KernelClient&) = delete;

    // The descriptor, or -1 with errno in error().
    int fd() const { return mFd; }
    int error() const { return mError; }
    // BINDER_VERSION's protocol version, or -errno.
    int version();
    // ioctl results as 0 or -errno.
    int setMaxThreads(uint32_t n);
    int becomeContextManager();
    // Maps the receive area read-only; 0 or -errno.
    int map(size_t bytes = 128 * 1024);

    // Writes `commands` (one BINDER_WRITE_READ without reading); 0 or -errno.
    int write(const std::vector<uint8_t>& commands);
    void enterLooper();

    // A synchronous call (flags 0) or a one-way call (TF_ONE_WAY). Returns 0 with the reply
    // in `reply` (one-way: after BR_TRANSACTION_COMPLETE), or the BR_ code that ended it
    // (BR_DEAD_REPLY, BR_FAILED_REPLY), or -errno. The reply's buffer is freed; the handles
    // in it are kept (BC_ACQUIRE).
    int transact(uint32_t handle, uint32_t code, const Words& data, Incoming* reply, uint32_t flags = 0);
    // Waits for the next incoming transaction, answering reference requests on the way.
    // Death notices that arrive meanwhile are collected in deaths(). False on an error.
    bool receive(Incoming* in);
    // Waits up to `ms` for a BR_DEAD_BINDER; true when one has been seen (and acknowledged).
    bool waitDeath(int ms);
    const std::vector<binder_uintptr_t>& deaths() const { return mDeaths; }
    // Frees the incoming buffer of a call that gets no reply (a one-way call).
    void release(const Incoming& in) { freeBuffer(in.tr.data.ptr.buffer); }
    // Frees the incoming buffer and sends the reply (a status-only one when `status` != 0).
    int reply(const Incoming& in, const Words& data, int32_t status = 0);
    // BC_ACQUIRE + BC_REQUEST_DEATH_NOTIFICATION on `handle`.
    int watch(uint32_t handle, binder_uintptr_t cookie);

private:
    // One BINDER_WRITE_READ; appends what was read to mIn.
    int writeRead(const std::vector<uint8_t>& out, bool read);
    // Takes the next return command from mIn (reading when it is empty); false on an error.
    bool next(uint32_t* cmd, std::vector<uint8_t>* payload);
    void freeBuffer(binder_uintptr_t buffer);
    Incoming copy(const binder_transaction_data& tr);

    int mFd = -1;
    int mError = 0;
    void* mMap = nullptr;
    size_t mMapSize = 0;
    std::vector<uint8_t> mIn;
    size_t mInPos = 0;
    std::vector<binder_uintptr_t> mDeaths;
};

// Appends one command and its payload to a command buffer.
template <typename T>
void put(std::vector<uint8_t>& out, uint32_t cmd, const T& payload) {
    const auto* c = reinterpret_cast<const uint8_t*>(&cmd);
    out.insert(out.end(), c, c + sizeof cmd);
    const auto* p = reinterpret_cast<const uint8_t*>(&payload);
    out.insert(out.end(), p, p + sizeof payload);
}
void put(std::vector<uint8_t>& out, uint32_t cmd);

}  // namespace kerneltest
