// `binderctl ps` on the kernel's binder driver: the driver's state as debugfs shows it
// (binder/state), read into the tables that binderd's process status gives.
#pragma once

#include "ProcessTable.h"

#include <cstdint>
#include <map>
#include <string>

namespace binderctl {

// Where the driver writes its state when debugfs is mounted (readable by root only).
constexpr const char* kKernelStatePath = "/sys/kernel/debug/binder/state";

// Reads `state` (the text of binder/state) into `status`, keeping to the processes of
// binder context `context` (the device's name: "binder" for /dev/binder). `ownPid` and
// `handleNames` (handle -> service name, handles this process holds) name the nodes that
// are registered services. Process uids are left at -1. "" or what is wrong with the text.
std::string readKernelState(const std::string& state, const std::string& context, int32_t ownPid,
                            const std::map<int32_t, std::string>& handleNames, ProcessStatus* status);

}  // namespace binderctl
