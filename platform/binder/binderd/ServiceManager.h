// The service manager behind handle 0, for both of binderd's modes: the names of the
// services and the objects they stand for, the registration rule, the list order, and the
// requests' words. What an object is belongs to the mode (the `Host`): binderd's own
// driver, or the kernel's, where binderd is the context manager. Either way an object is
// a handle in the service manager's own table.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace binderd {

class ServiceManager {
public:
    // What the mode does with the objects that names stand for.
    class Host {
    public:
        virtual ~Host() = default;
        // A name now stands for `handle`: keep it, and say when its owner dies
        // (dropObject). False when the object is dead already.
        virtual bool hold(uint32_t handle) = 0;
        // A name no longer stands for `handle`.
        virtual void release(uint32_t handle) = 0;
        // The process status (`_PST`) in parcel words; false where the mode has none.
        virtual bool processStatus(std::vector<uint8_t>* reply) = 0;
    };

    // The outcome of one request.
    struct Reply {
        int32_t status = 0;          // 0, or the status-only reply's value
        std::vector<uint8_t> words;  // the reply's data, when there is no object
        bool hasObject = false;      // the reply is one handle object: `handle`
        uint32_t handle = 0;
    };

    // Root and `ownUid` may register services and see the process status.
    ServiceManager(Host* host, uid_t ownUid);
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // Answers a request of `callerUid` (the euid the transport vouches for). `listed` says
    // whether an object of the request's offsets table starts at a byte offset.
    Reply call(uid_t callerUid, uint32_t code, const uint8_t* data, size_t size,
               const std::function<bool(size_t)>& listed);

    // The owner of `handle` died: the names that stand for it go.
    void dropObject(uint32_t handle);
    // The newest name registered for `handle`, or null.
    const std::u16string* nameOf(uint32_t handle) const;
    bool privileged(uid_t uid) const { return uid == 0 || uid == mOwnUid; }

private:
    struct Entry;
    int32_t add(uid_t callerUid, const std::u16string& name, uint32_t handle, bool allowIsolated);
    void attach(Entry* e, uint32_t handle);
    void detach(Entry* e);
    // Drops the removed entries from mOrder.
    void compact();

    Host* const mHost;
    const uid_t mOwnUid;
    // Services by name, and in registration order (oldest first) for listing. A removed
    // entry stays in mOrder until enough of them have gathered.
    std::unordered_map<std::u16string, Entry*> mByName;
    std::vector<std::unique_ptr<Entry>> mOrder;
    size_t mGaps = 0;
    // The entries of each object, so that a death costs what it owned.
    std::unordered_map<uint32_t, std::vector<Entry*>> mByObject;
    uint64_t mNextSerial = 1;
};

}  // namespace binderd
