// binderd as the context manager of the kernel's binder driver (binderd --kernel).
#pragma once

namespace binderd {

// Serves handle 0 on `device` until SIGTERM or SIGINT; returns (or exits with) the status.
int runKernelMode(const char* device);

}  // namespace binderd
