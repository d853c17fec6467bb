// binderd --kernel: the context manager of the kernel's binder driver. The kernel is the
// driver; binderd serves only handle 0 with the same service manager as on its own
// socket. A name holds a strong reference on its handle and a death notice, and goes
// when the notice comes.
#pragma once

#include "ServiceManager.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace binderd {

class KernelContextManager : private ServiceManager::Host {
public:
    explicit KernelContextManager(uid_t ownUid);
    ~KernelContextManager();
    KernelContextManager(const KernelContextManager&) = delete;
    KernelContextManager& operator=(const KernelContextManager&) = delete;

    // Opens `device`, checks its protocol, maps the receive area and becomes the context
    // manager; false after one line on stderr saying why.
    bool open(const std::string& device);
    // Serves until `stopFd` becomes readable; returns the exit status.
    int run(int stopFd);

private:
    // The service manager's objects here are the kernel's handles.
    ServiceManager::Object objectFor(uint32_t handle) override { return handle; }
    uint32_t handleOf(ServiceManager::Object object) override { return uint32_t(object); }
    void hold(ServiceManager::Object object) override;
    void release(ServiceManager::Object object) override;

    // Handles what one read returned.
    void handleCommands(const uint8_t* in, size_t size);
    void onTransaction(const uint8_t* payload);
    void onDeath(uint64_t cookie);
    // Writes the queued commands; false when the driver refused them.
    bool flush();

    int mFd = -1;
    void* mMap = nullptr;
    std::string mDevice;
    ServiceManager mNames;
    std::vector<uint8_t> mOut;  // commands waiting for the next write
    std::vector<uint8_t> mReply;
    std::unordered_map<uint32_t, uint32_t> mHeld;  // handle -> names that hold it
    std::unordered_set<uint32_t> mDead;            // held handles whose death notice came
};

}  // namespace binderd
