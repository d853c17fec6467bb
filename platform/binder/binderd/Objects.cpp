// binderd's objects and references: the objects of a transaction translated for its
// receiver, nodes and handles with their counts, pinned buffers; and the service
// manager's calls on handle 0, whose names hold the service manager's handles.
#include "Driver.h"

#include <FlatBinderObject.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace binderd {

using namespace binderwire;
using android::flat_binder_object;

namespace {

constexpr uint32_t kObjectFlags = 0x7f | android::FLAT_BINDER_FLAG_ACCEPTS_FDS;

// The offsets must have passed checkObjects() first, since objects are loaded through them without
// a range check.
size_t countFds(const uint8_t* data, const uint8_t* offsets, size_t count) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (loadStruct<flat_binder_object>(data + loadOffset(offsets, i)).type == android::BINDER_TYPE_FD) ++n;
    return n;
}

bool isBinderType(uint32_t type) {
    return type == android::BINDER_TYPE_BINDER || type == android::BINDER_TYPE_WEAK_BINDER;
}

bool isHandleType(uint32_t type) {
    return type == android::BINDER_TYPE_HANDLE || type == android::BINDER_TYPE_WEAK_HANDLE;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Objects

const char* Driver::checkTranslatable(Process* from, Process* to, const uint8_t* data, size_t dataSize,
                                      const uint8_t* offsets, size_t count, size_t fds, bool acceptFds) {
    (void)dataSize;
    // Changes nothing, so a refused parcel leaves no half-made references. translate() has no way
    // to fail and relies on these checks.
    const size_t fdObjects = countFds(data, offsets, count);
    if (fdObjects > 0 && !acceptFds) return "the receiver does not accept file descriptors";
    if (fdObjects > kMaxFdsPerTransaction) return "too many file descriptors";
    if (fdObjects != fds) return "file descriptors do not match the parcel's objects";
    // Assumes that each object needs a new handle, though descriptors and repeated objects do not.
    // With room for two more handles, a parcel of three objects is refused even if all three are
    // the same node.
    if (count > 0 && to->liveRefs + count > kMaxHandlesPerProcess) return "receiver's handle table is full";
    for (size_t i = 0; i < count; ++i) {
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + loadOffset(offsets, i));
        if (isBinderType(obj.type)) {
            // Pointer and cookie both zero make a null binder, which passes through untranslated.
            if (obj.binder == 0) {
                if (obj.cookie != 0) return "binder object without a pointer";
                continue;
            }
            // nodeFor() finds a node by its pointer alone, so a differing cookie has to be caught
            // here.
            auto it = from->nodes.find(obj.binder);
            if (it != from->nodes.end() && it->second->cookie != obj.cookie)
                return "binder pointer registered with another cookie";
        } else if (isHandleType(obj.type)) {
            // Handle 0 means the service manager in any process and has no entry that lookupRef()
            // would return.
            if (obj.handle != 0 && lookupRef(from, obj.handle) == nullptr) return "unknown handle in parcel";
        }
    }
    return nullptr;
}

// Rewrites the objects in place from the sender's terms to the receiver's. The result is the token
// under which nodes are pinned for this buffer, or 0 if none had to be. checkTranslatable() must
// have passed: the handle lookup below is used without a null test.
uint32_t Driver::translate(Process* from, Process* to, uint8_t* data, const uint8_t* offsets, size_t count) {
    uint32_t token = 0;
    std::vector<Node*>* pinned = nullptr;
    // The token is drawn only when a first node needs it. Zero is skipped when the counter wraps,
    // because it stands for no pins. A node that occurs twice is listed and counted twice, as
    // unpinBuffer() expects.
    auto pin = [&](Node* n) {
        if (token == 0) {
            token = mNextToken++;
            if (token == 0) token = mNextToken++;
            pinned = &to->pinnedBuffers[token];
        }
        pinned->push_back(n);
        n->pins++;
    };
    // Counts descriptors alone: in a parcel of descriptor, binder, descriptor the two get 0 and 1.
    uint32_t fdIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* at = data + loadOffset(offsets, i);
        flat_binder_object obj = loadStruct<flat_binder_object>(at);
        if (obj.type == android::BINDER_TYPE_FD) {
            // The receiver installs the descriptors in this order.
            obj.handle = fdIndex++;
            obj.cookie = 0;
        } else if (isBinderType(obj.type)) {
            if (obj.binder == 0) continue;
            Node* n = nodeFor(from, obj.binder, obj.cookie);
            // The sender holds its object once for each time it is sent; this count is what
            // NodeRelease later gives back.
            n->ownerCount++;
            // The receiver owns the object, so its pointer is right as it stands. No handle keeps
            // the node alive in this case, so the buffer pins it.
            if (to == from) {
                pin(n);
                continue;
            }
            Ref* r = refFor(to, n);
            r->count++;
            obj.type = obj.type == android::BINDER_TYPE_BINDER ? android::BINDER_TYPE_HANDLE
                                                               : android::BINDER_TYPE_WEAK_HANDLE;
            // `binder` and `handle` share storage in the object. Clearing the 8-byte member first
            // leaves no old pointer bytes beside the 4-byte handle, so the order matters.
            obj.binder = 0;
            obj.handle = r->handle;
            obj.cookie = 0;
        } else if (isHandleType(obj.type)) {
            if (obj.handle == 0) continue;
            Node* n = lookupRef(from, obj.handle)->node;
            // A handle that comes home to the object's owner turns back into the owner's pointer
            // and cookie. Any other receiver gets a handle of its own, whose number may differ
            // from the sender's. That includes handles to a node whose owner is gone, as its owner
            // is null.
            if (n->owner == to) {
                obj.type = obj.type == android::BINDER_TYPE_HANDLE ? android::BINDER_TYPE_BINDER
                                                                   : android::BINDER_TYPE_WEAK_BINDER;
                obj.binder = n->ptr;
                obj.cookie = n->cookie;
                pin(n);
            } else {
                Ref* r = refFor(to, n);
                r->count++;
                obj.binder = 0;
                obj.handle = r->handle;
                obj.cookie = 0;
            }
        }
        memcpy(at, &obj, sizeof obj);
    }
    return token;
}

void Driver::absorbObjects(Process* from, const uint8_t* data, size_t dataSize, const uint8_t* offsets,
                           size_t count) {
    (void)dataSize;
    // The sender holds each local object it sent until we give the count back.
    for (size_t i = 0; i < count; ++i) {
        // For a parcel that is refused, so translate() never runs. A new pointer gets a node with
        // a count of 1, which is released at once and sends that 1 back to the sender. If the node
        // is still referenced or pinned, the count waits for its later release.
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + loadOffset(offsets, i));
        if (!isBinderType(obj.type) || obj.binder == 0) continue;
        auto it = from->nodes.find(obj.binder);
        if (it != from->nodes.end() && it->second->cookie != obj.cookie) continue;
        Node* n = nodeFor(from, obj.binder, obj.cookie);
        n->ownerCount++;
        maybeReleaseNode(n);
    }
}

// The cookie matters only when the node is made. `mAllNodes` owns the node and the owner's table
// merely finds it by pointer. The serial is drawn afresh for each node, so it tells apart two
// nodes that used the same pointer one after the other.
Node* Driver::nodeFor(Process* owner, uint64_t ptr, uint64_t cookie) {
    auto it = owner->nodes.find(ptr);
    if (it != owner->nodes.end()) return it->second;
    auto node = std::make_unique<Node>();
    node->serial = mNextNodeSerial++;
    node->owner = owner;
    node->ptr = ptr;
    node->cookie = cookie;
    Node* n = node.get();
    mAllNodes.emplace(n, std::move(node));
    owner->nodes.emplace(ptr, n);
    return n;
}

// A process has at most one reference to a node, so the same object always reaches it under the
// same handle while that reference lives. The count is left to the caller to raise.
Ref* Driver::refFor(Process* p, Node* n) {
    auto it = p->refsByNode.find(n);
    if (it != p->refsByNode.end()) return it->second;
    Ref* r = new Ref();
    r->proc = p;
    r->node = n;
    uint32_t h;
    if (!p->freeHandles.empty()) {
        h = p->freeHandles.top();
        p->freeHandles.pop();
    } else {
        h = uint32_t(p->handles.size());
        p->handles.push_back(nullptr);
    }
    r->handle = h;
    p->handles[h] = r;
    p->refsByNode.emplace(n, r);
    p->liveRefs++;
    // The reference remembers its place in the node's list, so unlinkRef() need not search for it.
    r->nodeIndex = n->refs.size();
    n->refs.push_back(r);
    return r;
}

// An entry with a count of zero is treated as unknown: it may remain only because a death notice
// is in flight.
Ref* Driver::lookupRef(Process* p, uint32_t handle) {
    if (handle == 0 || handle >= p->handles.size()) return nullptr;
    Ref* r = p->handles[handle];
    return r != nullptr && r->count > 0 ? r : nullptr;
}

// The handle stays taken while a death notice is in flight, so its number cannot pass to another
// node before that is over. `r` may be gone on return.
void Driver::maybeFreeRef(Ref* r) {
    if (r->count > 0 || r->deathsInFlight > 0) return;
    Process* p = r->proc;
    p->handles[r->handle] = nullptr;
    p->freeHandles.push(r->handle);
    p->refsByNode.erase(r->node);
    p->liveRefs--;
    // The node is read before the reference is deleted, and the reference is unlinked before
    // maybeReleaseNode() looks for an empty list.
    Node* n = r->node;
    unlinkRef(r);
    delete r;
    maybeReleaseNode(n);
}

// Fills the gap with the last entry: removing A from [A, B, C] gives [C, B], with C's index now 0.
// Removing the last entry just writes it onto itself before the pop.
void Driver::unlinkRef(Ref* r) {
    std::vector<Ref*>& refs = r->node->refs;
    Ref* last = refs.back();
    refs[r->nodeIndex] = last;
    last->nodeIndex = r->nodeIndex;
    refs.pop_back();
}

// References and pins each keep a node alive. Callers must not touch `n` afterwards, since it may
// have been destroyed.
void Driver::maybeReleaseNode(Node* n) {
    if (n == mServiceManagerNode || !n->refs.empty() || n->pins > 0) return;
    if (n->owner != nullptr) {
        n->owner->nodes.erase(n->ptr);
        // The whole count goes back in one notice. With a null owner there is no table to clean
        // and nobody to tell.
        if (n->ownerCount > 0) sendNotice(n->owner, NodeRelease{n->ptr, n->cookie, n->ownerCount, 0});
    }
    mAllNodes.erase(n);
}

void Driver::unpinBuffer(Process* p, uint32_t token) {
    auto it = p->pinnedBuffers.find(token);
    if (it == p->pinnedBuffers.end()) return;
    // The list is taken out of the map before nodes are released. A node listed twice goes from
    // two pins to one on the first pass, so it still exists for the second.
    std::vector<Node*> nodes = std::move(it->second);
    p->pinnedBuffers.erase(it);
    for (Node* n : nodes) {
        n->pins--;
        maybeReleaseNode(n);
    }
}

// ---------------------------------------------------------------------------------
// Service manager

void Driver::serviceManagerCall(Thread* th, const TransactionRequest& tr, DecodedFrame& f) {
    Process* s = th->proc;
    const bool oneway = (tr.flags & TF_ONE_WAY) != 0;
    // The table is checked first, because checkTranslatable() reads objects through its offsets.
    // Descriptors are refused outright by the final `false`.
    const char* bad = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    const char* why =
        bad != nullptr ? bad
                       : checkTranslatable(s, mServiceManager, f.data, f.dataSize, f.offsets, f.objectCount,
                                           th->conn->frameFds.size(), false);
    if (why != nullptr) {
        logOnce(th->conn, "pid %d: service manager call refused: %s", int(s->pid), why);
        // With an unsound table the objects cannot be walked, so counts are given back only if the
        // table itself passed.
        if (bad == nullptr) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
        if (oneway)
            sendComplete(th, kFailedTransaction);
        else
            sendReply(th, kFailedTransaction, nullptr, 0, nullptr, 0, 0);
        return;
    }
    uint8_t* data = const_cast<uint8_t*>(f.data);
    translate(s, mServiceManager, data, f.offsets, f.objectCount);
    const ServiceManager::Reply r =
        mServices.call(th->conn->frameUid, tr.code, data, f.dataSize, [&](size_t at) {
            for (size_t i = 0; i < f.objectCount; ++i)
                if (loadOffset(f.offsets, i) == at) return true;
            return false;
        });
    // The request's buffer is done with: its handles go back.
    for (size_t i = 0; i < f.objectCount; ++i) {
        const flat_binder_object obj = loadStruct<flat_binder_object>(data + loadOffset(f.offsets, i));
        // translate() counted each handle once for the request. A name added by the call took a
        // count of its own in hold(), so the count goes from 2 back to 1 and the handle stays;
        // without a name it falls to 0 and the reference can be freed.
        if (!isHandleType(obj.type) || obj.handle == 0) continue;
        release(obj.handle);
    }
    if (oneway) return sendComplete(th, 0);
    if (r.status != 0) return sendReply(th, r.status, nullptr, 0, nullptr, 0, 0);
    if (!r.hasObject) return sendReply(th, 0, r.words.data(), r.words.size(), nullptr, 0, 0);
    flat_binder_object obj{};
    obj.type = android::BINDER_TYPE_HANDLE;
    obj.flags = kObjectFlags;
    obj.handle = r.handle;
    std::vector<uint8_t>& reply = mScratch;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&obj);
    reply.assign(b, b + sizeof obj);
    const uint64_t offset0 = 0;
    const uint8_t* offsets = reinterpret_cast<const uint8_t*>(&offset0);
    // The service manager's handle becomes the caller's own handle, or the caller's pointer if it
    // owns the service. In the latter case the node is pinned, and the token goes along with the
    // reply.
    const uint32_t token = translate(mServiceManager, s, reply.data(), offsets, 1);
    sendReply(th, 0, reply.data(), reply.size(), offsets, 1, token);
}

// A null owner means the process died; refusing here keeps a dead service from gaining a name.
bool Driver::hold(uint32_t handle) {
    Ref* r = lookupRef(mServiceManager, handle);
    if (r == nullptr || r->node->owner == nullptr) return false;  // unknown, or already dead
    r->count++;
    return true;
}

void Driver::release(uint32_t handle) {
    if (Ref* r = lookupRef(mServiceManager, handle)) {
        r->count--;
        maybeFreeRef(r);
    }
}

bool Driver::processStatus(std::vector<uint8_t>* reply) {
    writeProcessStatus(reply);
    return true;
}

// Names hold the service manager's handles, so the node is first mapped to its handle there.
// Without such a reference no name can be holding it.
void Driver::dropServicesOf(Node* n) {
    auto it = mServiceManager->refsByNode.find(n);
    if (it != mServiceManager->refsByNode.end()) mServices.dropObject(it->second->handle);
}

}  // namespace binderd
