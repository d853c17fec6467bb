// `binderctl ps`: binderd's process-status reply (or the kernel driver's state, see
// KernelState.h), read and printed as tables.
#pragma once

#include <binder/Parcel.h>

#include <cstdint>
#include <string>
#include <vector>

namespace binderctl {

struct ProcessStatus {
    struct Process {
        int32_t pid, uid, threads, busy, idle, objects, handles;
    };
    struct Call {
        int32_t callerPid, callerThread, targetPid, targetThread;
        uint32_t code;
        int32_t flags;
        int64_t waitedMs;  // -1: not known (the kernel's driver keeps no such time)
        std::string service;
        std::string interface;  // the caller's interface token, or ""
    };
    struct OnewayQueue {
        int32_t ownerPid;
        int64_t object;
        int32_t queued;
        std::string service;
    };
    struct DeathNotice {
        int32_t holderPid, handle;
        bool delivered;
    };
    bool truncated = false;
    bool kernel = false;  // read from the kernel driver's state rather than from binderd
    std::vector<Process> processes;
    std::vector<Call> calls;
    std::vector<OnewayQueue> oneway;
    std::vector<DeathNotice> deaths;
};

// Reads the reply; "" or what is wrong with it.
std::string readProcessStatus(const android::Parcel& reply, ProcessStatus* status);

// The tables `binderctl ps` prints; `nameOf(pid)` gives a process's name ("" if unknown).
std::string formatProcessStatus(const ProcessStatus& status, std::string (*nameOf)(int32_t pid));

}  // namespace binderctl
