// The kernel's binder driver as the library's transport.
//
// The process opens the device, checks its protocol version and maps its receive area
// (ProcessState). Each thread talks to the driver with BINDER_WRITE_READ: it queues its
// commands (BC_*) in its own output buffer and, when it must wait, hands them over and
// executes what comes back (BR_*) until the answer it waits for arrives: a reply, the
// completion of a one-way call, or a failure. The driver translates objects and
// descriptors, routes nested calls to the waiting thread and counts references itself,
// so this side only keeps its own objects alive while the driver says others hold them,
// and holds a reference on each handle for as long as the process has a proxy of it.
//
// The driver's UAPI header comes first: the library's headers define B_PACK_CHARS only
// where it is not defined yet.
#include <linux/android/binder.h>

#include <binder/Binder.h>
#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/ProcessState.h>

#include <FlatBinderObject.h>
#include <android/log.h>

#include "Transport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace android {

namespace {

const char* const kTag = "IPCThreadState";

// libbinder's receive area: 1 MB less two pages.
constexpr size_t kReceiveArea = 1024 * 1024 - 4096 * 2;
// Room for what one read brings back; a transaction record is 64 bytes.
constexpr size_t kReadBytes = 256;

// A received parcel's hold on its piece of the receive area: freed (BC_FREE_BUFFER) with
// the parcel. The offsets are copied so that a 32-bit size_t can carry them.
struct KernelBuffer {
    binder_uintptr_t kernelData;
    size_t objectCount;
    size_t* objects() { return reinterpret_cast<size_t*>(this + 1); }
};

template <class T>
void append(std::vector<uint8_t>* out, const T& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out->insert(out->end(), p, p + sizeof value);
}

}  // namespace

// ---------------------------------------------------------------------------------
// The process: the device, its version, the receive area

bool ProcessState::openDriver(const char* device) {
    std::string why;
    const int fd = open(device, O_RDWR | O_CLOEXEC);
    binder_version version{};
    if (fd < 0) {
        why = strerror(errno);
    } else if (ioctl(fd, BINDER_VERSION, &version) != 0) {
        why = std::string("BINDER_VERSION: ") + strerror(errno);
    } else if (version.protocol_version != BINDER_CURRENT_PROTOCOL_VERSION) {
        why = "the driver speaks protocol " + std::to_string(version.protocol_version) + ", this library " +
              std::to_string(BINDER_CURRENT_PROTOCOL_VERSION);
    } else {
        void* area = mmap(nullptr, kReceiveArea, PROT_READ, MAP_PRIVATE | MAP_NORESERVE, fd, 0);
        if (area == MAP_FAILED) {
            why = std::string("mmap: ") + strerror(errno);
        } else {
            mDriverFd = fd;
            mReceiveArea = area;
            driverSetMaxThreads(mMaxThreads);
            return true;
        }
    }
    if (fd >= 0) close(fd);
    __android_log_print(ANDROID_LOG_ERROR, "ProcessState", "binder device %s cannot be used (%s): binder calls will fail",
                        device, why.c_str());
    return false;
}

status_t ProcessState::driverSetMaxThreads(size_t maxThreads) {
    uint32_t count = uint32_t(maxThreads);
    if (ioctl(mDriverFd, BINDER_SET_MAX_THREADS, &count) == 0) return NO_ERROR;
    const status_t err = -errno;
    __android_log_print(ANDROID_LOG_ERROR, "ProcessState", "Binder ioctl to set max threads failed: %s",
                        strerror(errno));
    return err;
}

void ProcessState::driverCommand(const void* commands, size_t size) {
    if (mDriverFd < 0) return;
    binder_write_read bwr{};
    bwr.write_size = size;
    bwr.write_buffer = binder_uintptr_t(uintptr_t(commands));
    int rc;
    do {
        rc = ioctl(mDriverFd, BINDER_WRITE_READ, &bwr);
    } while (rc != 0 && errno == EINTR);
}

void ProcessState::driverHandleRefs(int32_t handle, bool acquire) {
    // Handle 0 always names the context manager: the driver needs no reference for it.
    if (handle == 0) return;
    struct {
        uint32_t weakCmd;
        uint32_t weakHandle;
        uint32_t strongCmd;
        uint32_t strongHandle;
    } cmds = {acquire ? uint32_t(BC_INCREFS) : uint32_t(BC_DECREFS), uint32_t(handle),
              acquire ? uint32_t(BC_ACQUIRE) : uint32_t(BC_RELEASE), uint32_t(handle)};
    driverCommand(&cmds, sizeof cmds);
}

void ProcessState::driverHolds(uint64_t ptr, uint64_t cookie, bool strong, bool take) {
    IBinder* object = reinterpret_cast<IBinder*>(uintptr_t(cookie));
    RefBase::weakref_type* refs = reinterpret_cast<RefBase::weakref_type*>(uintptr_t(ptr));
    {
        // The table keeps what the driver holds in sight: an object only the driver holds
        // is held, not leaked. A release of nothing held is ignored.
        std::lock_guard<std::mutex> guard(mLock);
        DriverHold& held = mDriverHolds[cookie];
        uint32_t& count = strong ? held.strong : held.weak;
        const bool counted = take || count > 0;
        if (take) {
            count++;
            if (strong) object->incStrong(this);
            else refs->incWeak(this);
        } else if (count > 0) {
            count--;
        }
        if (held.strong == 0 && held.weak == 0) mDriverHolds.erase(cookie);
        if (!counted || take) return;
    }
    // Outside the lock: the last reference runs the object's destructor.
    if (strong) object->decStrong(this);
    else refs->decWeak(this);
}

bool ProcessState::becomeContextManager(const sp<BBinder>& object) {
    if (mDriverFd < 0) return false;
    int32_t unused = 0;
    if (ioctl(mDriverFd, BINDER_SET_CONTEXT_MGR, &unused) != 0) {
        __android_log_print(ANDROID_LOG_ERROR, "ProcessState", "cannot become the context manager: %s",
                            strerror(errno));
        return false;
    }
    mContextObject = object;
    return true;
}

// ---------------------------------------------------------------------------------
// A thread: commands out, returns in

void IPCThreadState::kernelQueue(uint32_t command, const void* payload, size_t size) {
    append(&mKernelOut, command);
    const uint8_t* p = static_cast<const uint8_t*>(payload);
    mKernelOut.insert(mKernelOut.end(), p, p + size);
}

status_t IPCThreadState::kernelTalk(bool receive) {
    const int fd = mProcess->mDriverFd;
    if (fd < 0) return NO_INIT;
    // Returns not yet executed are read first; new ones only once they are gone.
    const bool wantRead = receive && mKernelInPos >= mKernelIn.size();
    if (!wantRead && mKernelOut.empty()) return NO_ERROR;
    if (wantRead) {
        mKernelIn.resize(kReadBytes);
        mKernelInPos = 0;
    }
    binder_write_read bwr{};
    bwr.write_size = mKernelOut.size();
    bwr.write_buffer = binder_uintptr_t(uintptr_t(mKernelOut.data()));
    bwr.read_size = wantRead ? mKernelIn.size() : 0;
    bwr.read_buffer = binder_uintptr_t(uintptr_t(mKernelIn.data()));
    int rc;
    do {
        rc = ioctl(fd, BINDER_WRITE_READ, &bwr);
    } while (rc != 0 && errno == EINTR && bwr.write_consumed == 0 && bwr.read_consumed == 0);
    const int error = rc != 0 ? errno : 0;
    if (bwr.write_consumed > 0) {
        if (bwr.write_consumed < mKernelOut.size())
            mKernelOut.erase(mKernelOut.begin(), mKernelOut.begin() + ptrdiff_t(bwr.write_consumed));
        else
            mKernelOut.clear();
    }
    if (wantRead) mKernelIn.resize(size_t(bwr.read_consumed));
    if (rc != 0 && error != EINTR) return -error;
    return NO_ERROR;
}

bool IPCThreadState::kernelRead(void* out, size_t size) {
    if (mKernelIn.size() - mKernelInPos < size) {
        mKernelInPos = mKernelIn.size();
        return false;
    }
    memcpy(out, mKernelIn.data() + mKernelInPos, size);
    mKernelInPos += size;
    return true;
}

void IPCThreadState::kernelFillParcel(Parcel* parcel, const binder_transaction_data& tr) {
    const size_t count = size_t(tr.offsets_size / sizeof(binder_size_t));
    KernelBuffer* buf = static_cast<KernelBuffer*>(malloc(sizeof(KernelBuffer) + count * sizeof(size_t)));
    buf->kernelData = tr.data.ptr.buffer;
    buf->objectCount = count;
    const binder_size_t* offsets = reinterpret_cast<const binder_size_t*>(uintptr_t(tr.data.ptr.offsets));
    for (size_t i = 0; i < count; ++i)
        buf->objects()[i] = offsets[i] > SIZE_MAX ? SIZE_MAX : size_t(offsets[i]);
    parcel->ipcSetDataReference(reinterpret_cast<const uint8_t*>(uintptr_t(tr.data.ptr.buffer)),
                                size_t(tr.data_size), buf->objects(), count, &IPCThreadState::kernelFreeBuffer,
                                buf);
}

void IPCThreadState::kernelFreeBuffer(Parcel*, const uint8_t* data, size_t dataSize, const size_t*, size_t,
                                      void* cookie) {
    KernelBuffer* buf = static_cast<KernelBuffer*>(cookie);
    // The driver installed the parcel's descriptors in this process: the parcel owns them.
    for (size_t i = 0; i < buf->objectCount; ++i) {
        const size_t off = buf->objects()[i];
        if (off > dataSize || dataSize - off < sizeof(flat_binder_object)) continue;
        flat_binder_object obj;
        memcpy(&obj, data + off, sizeof obj);
        if (obj.type == BINDER_TYPE_FD && int32_t(obj.handle) >= 0) close(int(obj.handle));
    }
    const binder_uintptr_t kernelData = buf->kernelData;
    free(buf);
    IPCThreadState* self = IPCThreadState::self();
    self->kernelQueue(BC_FREE_BUFFER, &kernelData, sizeof kernelData);
    // A looper, or a thread inside a call, talks to the driver again soon; any other
    // thread may not, so the area goes back at once.
    if (!self->mLooper && self->mKernelDepth == 0) self->kernelTalk(false);
}

status_t IPCThreadState::kernelTransact(int32_t handle, uint32_t code, const Parcel& data, Parcel* reply,
                                        uint32_t flags) {
    if (mProcess->mDriverFd < 0) return NO_INIT;
    flags |= TF_ACCEPT_FDS;
    binder_transaction_data tr{};
    tr.target.handle = uint32_t(handle);
    tr.code = code;
    tr.flags = flags;
    tr.data_size = data.ipcDataSize();
    tr.data.ptr.buffer = binder_uintptr_t(uintptr_t(data.ipcData()));
    const size_t count = data.ipcObjectsCount();
    tr.offsets_size = count * sizeof(binder_size_t);
    // The driver reads offsets as 64-bit words.
    std::vector<binder_size_t> offsets(data.ipcObjects(), data.ipcObjects() + count);
    tr.data.ptr.offsets = binder_uintptr_t(uintptr_t(offsets.data()));
    kernelQueue(BC_TRANSACTION, &tr, sizeof tr);
    if (flags & TF_ONE_WAY) return kernelWaitForResponse(nullptr);
    if (reply != nullptr) return kernelWaitForResponse(reply);
    Parcel ignored;
    return kernelWaitForResponse(&ignored);
}

status_t IPCThreadState::kernelSendReply(const Parcel& reply, status_t status) {
    binder_transaction_data tr{};
    std::vector<binder_size_t> offsets;
    int32_t statusWord = status;
    if (status != NO_ERROR) {
        tr.flags = TF_STATUS_CODE;
        tr.data_size = sizeof statusWord;
        tr.data.ptr.buffer = binder_uintptr_t(uintptr_t(&statusWord));
    } else {
        tr.data_size = reply.ipcDataSize();
        tr.data.ptr.buffer = binder_uintptr_t(uintptr_t(reply.ipcData()));
        const size_t count = reply.ipcObjectsCount();
        offsets.assign(reply.ipcObjects(), reply.ipcObjects() + count);
        tr.offsets_size = count * sizeof(binder_size_t);
        tr.data.ptr.offsets = binder_uintptr_t(uintptr_t(offsets.data()));
    }
    kernelQueue(BC_REPLY, &tr, sizeof tr);
    // The driver copies the reply during the write; its completion (or failure: the
    // caller died) follows. Nothing of it concerns the replier.
    return kernelWaitForResponse(nullptr, true);
}

status_t IPCThreadState::kernelWaitForResponse(Parcel* reply, bool isReply) {
    mKernelDepth++;
    status_t result = NO_ERROR;
    for (;;) {
        const status_t err = kernelTalk(true);
        if (err != NO_ERROR) {
            result = err == -EBADF || err == NO_INIT ? NO_INIT : FAILED_TRANSACTION;
            break;
        }
        uint32_t cmd;
        if (!kernelRead(&cmd, sizeof cmd)) continue;
        if (cmd == BR_TRANSACTION_COMPLETE) {
            // A one-way call, or a reply, is done; a synchronous call waits on.
            if (reply == nullptr) break;
            continue;
        }
        if (cmd == BR_DEAD_REPLY) {
            result = DEAD_OBJECT;
            break;
        }
        if (cmd == BR_FAILED_REPLY) {
            result = FAILED_TRANSACTION;
            break;
        }
        if (cmd == BR_REPLY) {
            binder_transaction_data tr;
            if (!kernelRead(&tr, sizeof tr)) {
                result = FAILED_TRANSACTION;
                break;
            }
            if (reply != nullptr && (tr.flags & TF_STATUS_CODE) == 0) {
                kernelFillParcel(reply, tr);
                break;
            }
            if (tr.flags & TF_STATUS_CODE) {
                int32_t status = FAILED_TRANSACTION;
                if (tr.data_size >= sizeof status) memcpy(&status, reinterpret_cast<const void*>(uintptr_t(tr.data.ptr.buffer)), sizeof status);
                result = status;
            }
            const binder_uintptr_t kernelData = tr.data.ptr.buffer;
            kernelQueue(BC_FREE_BUFFER, &kernelData, sizeof kernelData);
            if (reply != nullptr || !isReply) break;
            continue;
        }
        const status_t ex = kernelExecute(cmd);
        if (ex != NO_ERROR) {
            result = ex;
            break;
        }
    }
    mKernelDepth--;
    // A freed buffer or a reference count still queued goes out now, unless more work
    // follows on this thread anyway.
    if (!mLooper || mKernelDepth > 0) kernelTalk(false);
    return result;
}

status_t IPCThreadState::kernelExecute(uint32_t cmd) {
    switch (cmd) {
        case BR_NOOP:
        case BR_OK:
        case BR_FINISHED:
            return NO_ERROR;
        case BR_ERROR: {
            int32_t error = 0;
            kernelRead(&error, sizeof error);
            __android_log_print(ANDROID_LOG_ERROR, kTag, "the binder driver reports error %d", error);
            return NO_ERROR;
        }
        case BR_SPAWN_LOOPER:
            mProcess->spawnOneLooper();
            return NO_ERROR;
        case BR_TRANSACTION: {
            binder_transaction_data tr;
            if (!kernelRead(&tr, sizeof tr)) return FAILED_TRANSACTION;
            kernelExecuteTransaction(tr);
            return NO_ERROR;
        }
        case BR_INCREFS:
        case BR_ACQUIRE:
        case BR_RELEASE:
        case BR_DECREFS: {
            binder_ptr_cookie pc;
            if (!kernelRead(&pc, sizeof pc)) return FAILED_TRANSACTION;
            kernelNodeRefs(cmd, pc.ptr, pc.cookie);
            return NO_ERROR;
        }
        case BR_ATTEMPT_ACQUIRE: {
            binder_pri_ptr_cookie ppc;
            kernelRead(&ppc, sizeof ppc);
            const int32_t refused = 0;
            kernelQueue(BC_ACQUIRE_RESULT, &refused, sizeof refused);
            return NO_ERROR;
        }
        case BR_DEAD_BINDER: {
            binder_uintptr_t cookie;
            if (!kernelRead(&cookie, sizeof cookie)) return FAILED_TRANSACTION;
            if (!transport::enterHandler()) transport::park();
            sp<BpBinder> proxy = mProcess->proxyForCookie(cookie);
            if (proxy != nullptr) {
                proxy->sendObituary();
                // The request ends with the death: the driver forgets it once cleared.
                binder_handle_cookie hc{uint32_t(proxy->handle()), cookie};
                kernelQueue(BC_CLEAR_DEATH_NOTIFICATION, &hc, sizeof hc);
            }
            kernelQueue(BC_DEAD_BINDER_DONE, &cookie, sizeof cookie);
            // Written while the proxy still holds its handle: the handle's reference may go
            // with the proxy, and the driver's record of the notice with it.
            kernelTalk(false);
            proxy.clear();
            transport::leaveHandler();
            return NO_ERROR;
        }
        case BR_CLEAR_DEATH_NOTIFICATION_DONE: {
            // The cookie named a proxy that may be gone by now: nothing refers to it.
            binder_uintptr_t cookie;
            kernelRead(&cookie, sizeof cookie);
            return NO_ERROR;
        }
        case BR_ACQUIRE_RESULT: {
            int32_t unused;
            kernelRead(&unused, sizeof unused);
            return NO_ERROR;
        }
        default:
            __android_log_print(ANDROID_LOG_ERROR, kTag, "unknown return 0x%x from the binder driver", cmd);
            // What follows it cannot be told apart: the rest of this read is dropped.
            mKernelInPos = mKernelIn.size();
            return NO_ERROR;
    }
}

void IPCThreadState::kernelNodeRefs(uint32_t cmd, binder_uintptr_t ptr, binder_uintptr_t cookie) {
    // The driver counts how other processes hold this process's object; the object stays
    // alive while they do. `ptr` is its weak-reference record, `cookie` the object.
    const binder_ptr_cookie pc{ptr, cookie};
    switch (cmd) {
        case BR_INCREFS:
            mProcess->driverHolds(ptr, cookie, false, true);
            kernelQueue(BC_INCREFS_DONE, &pc, sizeof pc);
            break;
        case BR_ACQUIRE:
            mProcess->driverHolds(ptr, cookie, true, true);
            kernelQueue(BC_ACQUIRE_DONE, &pc, sizeof pc);
            break;
        case BR_RELEASE:
        case BR_DECREFS:
            if (!transport::enterHandler()) transport::park();
            mProcess->driverHolds(ptr, cookie, cmd == BR_RELEASE, false);
            transport::leaveHandler();
            break;
    }
}

void IPCThreadState::kernelExecuteTransaction(const binder_transaction_data& tr) {
    const bool oneway = (tr.flags & TF_ONE_WAY) != 0;
    if (!transport::enterHandler()) transport::park();
    {
        Parcel reply;
        status_t error;
        {
            Parcel buffer;
            kernelFillParcel(&buffer, tr);
            sp<BBinder> target;
            if (tr.target.ptr != 0)
                target = reinterpret_cast<BBinder*>(uintptr_t(tr.cookie));
            else
                target = mProcess->mContextObject;
            if (target != nullptr)
                error = runIncoming(target.get(), tr.code, buffer, &reply, tr.flags, tr.sender_pid, tr.sender_euid);
            else
                error = UNKNOWN_TRANSACTION;
        }
        // The request's piece of the receive area is freed in the same write as the reply:
        // the caller's next call may need that room as soon as it has the reply.
        if (!oneway) kernelSendReply(reply, error < NO_ERROR ? error : NO_ERROR);
    }
    transport::leaveHandler();
}

void IPCThreadState::kernelJoinThreadPool(bool isMain) {
    if (!isMain) mProcess->mSpawnPending = false;
    mStop = false;
    mLooper = true;
    const uint32_t enter = isMain ? uint32_t(BC_ENTER_LOOPER) : uint32_t(BC_REGISTER_LOOPER);
    kernelQueue(enter, nullptr, 0);
    while (!mStop) {
        const status_t err = kernelTalk(true);
        if (err != NO_ERROR) {
            if (err == -EBADF || err == NO_INIT || err == -ECONNREFUSED) break;
            // A signal or a passing failure: the loop goes on.
            continue;
        }
        uint32_t cmd;
        if (!kernelRead(&cmd, sizeof cmd)) continue;
        kernelExecute(cmd);
    }
    kernelQueue(BC_EXIT_LOOPER, nullptr, 0);
    kernelTalk(false);
    mLooper = false;
    if (!isMain) mProcess->mSpawned--;
}

status_t IPCThreadState::kernelDeathNotice(int32_t handle, BpBinder* proxy, bool request) {
    const binder_handle_cookie hc{uint32_t(handle), binder_uintptr_t(uintptr_t(proxy))};
    kernelQueue(request ? uint32_t(BC_REQUEST_DEATH_NOTIFICATION) : uint32_t(BC_CLEAR_DEATH_NOTIFICATION), &hc,
                sizeof hc);
    // Written at once: a looper may sit in a read for a long time.
    return kernelTalk(false);
}

void IPCThreadState::kernelThreadExit() {
    if (mProcess->mDriverFd < 0) return;
    kernelTalk(false);
    int32_t unused = 0;
    ioctl(mProcess->mDriverFd, BINDER_THREAD_EXIT, &unused);
}

}  // namespace android
