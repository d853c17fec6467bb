// The service manager (handle 0, descriptor android.os.IServiceManager): the names of
// the services and the requests on them, with the codes, replies and registration rule
// of the 4.4 service manager (see PROTOCOL.md, "The service manager"). binderd serves it
// on its own transport and as the kernel driver's context manager; each mode supplies the
// objects the names stand for (Host), so the names and the rules live here once.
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
    // An object a name is registered to, as the mode knows it (never 0): a reference in
    // binderd's own table, or a handle the kernel gave.
    using Object = uintptr_t;

    class Host {
    public:
        // The live object that `handle` in a request names, or 0.
        virtual Object objectFor(uint32_t handle) = 0;
        // The handle that a reply names `object` by.
        virtual uint32_t handleOf(Object object) = 0;
        // A name now holds `object` / no longer holds it.
        virtual void hold(Object object) = 0;
        virtual void release(Object object) = 0;
        // A code the mode answers itself (after the descriptor check): true when handled.
        virtual bool extraCode(uint32_t code, uid_t callerUid, std::vector<uint8_t>* reply, int32_t* status) {
            return false;
        }

    protected:
        ~Host() = default;
    };

    ServiceManager(Host& host, uid_t ownUid) : mHost(host), mOwnUid(ownUid) {}

    // One request from a caller whose euid at the call is `callerUid`: `offsets` are the
    // request's `count` object offsets (64-bit words), its handle objects already in the
    // mode's numbering. Returns 0 with the reply's words in `reply` (one handle object at
    // offset 0 when `*replyHasObject`), or the status to reply instead (-1).
    int32_t handle(uid_t callerUid, uint32_t code, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                   size_t count, std::vector<uint8_t>* reply, bool* replyHasObject);
    // The owner of `object` died: the names registered to it go.
    void drop(Object object);
    // Root and the daemon's own user: they may register services.
    bool privileged(uid_t uid) const { return uid == 0 || uid == mOwnUid; }
    // Every live name with its object, newest first.
    void forEachNewestFirst(const std::function<void(const std::u16string&, Object)>& f) const;

private:
    struct Entry {
        std::u16string name;
        Object object = 0;  // 0 once removed
        bool allowIsolated = false;
        size_t objectIndex = 0;  // its place in mByObject[object]
    };

    void attach(Entry* e, Object object);
    void detach(Entry* e);
    // Drops the removed entries from mOrder.
    void compact();

    Host& mHost;
    const uid_t mOwnUid;
    // Services by name, and in registration order (oldest first) for listing. A removed
    // entry stays in the order as a gap until the next listing or until gaps outnumber
    // the live entries, so a death costs what the process owned.
    std::unordered_map<std::u16string, Entry*> mByName;
    std::vector<std::unique_ptr<Entry>> mOrder;
    size_t mGaps = 0;
    // The names each object is registered under.
    std::unordered_map<Object, std::vector<Entry*>> mByObject;
};

}  // namespace binderd
