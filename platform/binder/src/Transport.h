// The library's side of the daemon connection: connecting with the hello exchange,
// and writing a frame with one system call.
#pragma once

#include <BinderWire.h>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>
#include <string>

namespace android {
namespace transport {

// Where binder calls go, chosen once per process: BINDER_DEVICE set -> that kernel
// device; else BINDER_SOCKET set -> binderd at that socket; else /dev/binder when it
// exists -> the kernel driver; else binderd at /run/binder/socket.
struct Route {
    bool kernel;
    std::string path;
};
Route chooseRoute();

// Connects to the daemon at `path` in `role`; returns the socket or -1 with `error`
// set. `assignedId` receives the id the daemon answers: the process's id for a process
// connection, the thread's status-page slot for a thread connection; `pageFd` the
// status page that comes with a process connection's answer (else it stays as it is).
int connectDaemon(const char* path, uint32_t role, uint32_t processId, uint32_t* assignedId,
                  std::string* error, int* pageFd = nullptr);

// Writes all of `iov` (blocking); false when the connection is gone. `fds` (up to
// kMaxFdsPerTransaction, still owned by the caller) go with the first bytes: `iov`
// must then be exactly one frame.
// Without `identity` (a direct reply, whose reader does not ask who wrote it) the ids are
// not looked at.
bool writeAll(int fd, iovec* iov, int count, const int* fds = nullptr, size_t fdCount = 0, bool identity = true);

// Moves `msg`'s pieces past the first `n` bytes, which a write has taken.
void consume(msghdr* msg, size_t n);

// Writes one frame made of `command` and a fixed payload.
bool writeSimple(int fd, uint32_t command, const void* payload, size_t size);

// Process-wide exit state: once the process has begun to exit, binder threads stop
// taking new work (see ProcessState.cpp).
bool exiting();
// Marks the calling thread as running user code; false once the process is exiting
// (for any thread but the one that runs the exit).
bool enterHandler();
void leaveHandler();
// Blocks the calling thread for good; used by binder threads once exit has begun.
[[noreturn]] void park();

}  // namespace transport
}  // namespace android
