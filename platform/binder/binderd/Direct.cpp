// The daemon's part in the direct path: status pages, looper claims, direct links and
// the sockets it hands to both ends. PROTOCOL.md ("The direct path") says why each
// promise of the brokered path still holds.
#include "Driver.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace binderd {

using namespace binderwire;

namespace {

template <class T>
T loadShared(const T* p) {
    return __atomic_load_n(p, __ATOMIC_ACQUIRE);
}

}  // namespace

void Driver::makeStatusPage(Process* p, FdSet* fd) {
    const int memfd = memfd_create("binder-status", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memfd < 0) return;
    // The size is sealed before the process gets the page: a page it could shrink would
    // make the daemon's next read of it fault (SIGBUS).
    void* map = MAP_FAILED;
    if (ftruncate(memfd, sizeof(StatusPage)) == 0 &&
        fcntl(memfd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
        map = mmap(nullptr, sizeof(StatusPage), PROT_READ | PROT_WRITE, MAP_SHARED, memfd, 0);
    if (map == MAP_FAILED) {
        close(memfd);
        return;
    }
    p->page = static_cast<StatusPage*>(map);
    fd->push(memfd);
}

void Driver::dropStatusPage(Process* p) {
    if (p->page != nullptr) munmap(p->page, sizeof(StatusPage));
    p->page = nullptr;
}

bool Driver::claimLooper(Thread* th) {
    StatusPage* page = th->proc->page;
    if (page == nullptr) return true;
    uint32_t expected = LOOPER_FREE;
    return __atomic_compare_exchange_n(&page->slots[th->slot].state, &expected, LOOPER_DAEMON, false,
                                       __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

Thread* Driver::claimIdle(Process* p) {
    if (p->idle.empty()) return nullptr;
    // Twice around: a looper that finishes its direct call between the first pass and the
    // request either is claimed in the second or sees the request.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = p->idle.size(); i-- > 0;) {
            Thread* l = p->idle[i];
            if (claimLooper(l)) {
                takeIdle(l);
                return l;
            }
        }
        if (pass == 0 && p->page != nullptr) __atomic_store_n(&p->page->wantLooper, 1u, __ATOMIC_SEQ_CST);
    }
    return nullptr;
}

void Driver::onLooperReady(Thread* th) {
    if (!th->idle) {
        becomeIdle(th);
        return;
    }
    drainTodo(th->proc);
}

Thread* Driver::threadBySlot(Process* p, uint32_t slot) const {
    for (const auto& th : p->threads)
        if (th->slot == slot) return th.get();
    return nullptr;
}

uint32_t Driver::linkNumber(Process* s, Node* n, const Txn* x) {
    Process* t = n->owner;
    auto inserted = s->linksTo.try_emplace(t->id);
    DirectLink& link = inserted.first->second;
    if (inserted.second) t->linkedFrom.push_back(s->id);
    auto number = link.numbers.find(n->serial);
    if (number == link.numbers.end()) {
        link.serials.push_back(n->serial);
        link.interfaces.push_back(nullptr);
        number = link.numbers.emplace(n->serial, uint32_t(link.serials.size())).first;
    }
    if (x->interface != nullptr) link.interfaces[number->second - 1] = x->interface;
    return number->second;
}

void Driver::setupCallBack(Thread* th, Node* n, Txn* x) {
    if (th->proc->page == nullptr || n->owner->page == nullptr) return;
    x->hasAccept = true;
    x->directObject = linkNumber(th->proc, n, x);
    x->accept = DirectAccept{n->ptr, n->cookie, th->proc->id, th->slot, x->directObject, kDirectAcceptCallBack};
}

void Driver::setupDirect(Thread* th, Node* n, Txn* x) {
    Process* s = th->proc;
    Process* t = n->owner;
    if (s->page == nullptr || t->page == nullptr || t->isServiceManager || x->directParentProcess != 0) return;
    // Direct calls are served by the target's loopers: a process without any gets none.
    if (std::none_of(t->threads.begin(), t->threads.end(), [](const auto& l) { return l->looper; })) return;
    x->hasAccept = true;
    x->directObject = linkNumber(s, n, x);
    x->accept = DirectAccept{n->ptr, n->cookie, s->id, th->slot, x->directObject, 0};
    const auto linked = [t](const auto& thread) {
        return std::find(thread->directTo.begin(), thread->directTo.end(), t->id) != thread->directTo.end();
    };
    if (linked(th)) return;
    // Links are bounded per pair of processes: past the bound the thread calls through
    // the daemon. (The owner bounds the links it holds as well, which outlive a thread
    // that handed its ends on.)
    if (size_t(std::count_if(s->threads.begin(), s->threads.end(), linked)) >= kMaxDirectLinksPerPair) return;
    // Two socket pairs: one for calls, one for the rest of each call, both ways. The
    // target's loopers all watch the call socket; nothing but a new call wakes them.
    int call[2], reply[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, call) != 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, reply) != 0) {
        close(call[0]);
        close(call[1]);
        return;
    }
    x->clientEnd.push(call[0]);
    x->clientEnd.push(reply[0]);
    x->serverEnd.push(call[1]);
    x->serverEnd.push(reply[1]);
    x->accept.socket = 1;
}

void Driver::finishDirect(Thread* caller, Txn* t, bool ok) {
    if (t->directObject == 0 || !ok) return;
    Process* target = t->target->owner;
    if (target == nullptr) return;
    const bool socket = !t->clientEnd.empty();
    DirectRoute route{target->id, t->directObject, socket ? 1u : 0u, 0};
    FrameHeader h{uint32_t(sizeof h + sizeof route), EVT_DIRECT_ROUTE};
    const iovec iov[2] = {{&h, sizeof h}, {&route, sizeof route}};
    if (send(caller->conn, iov, 2, socket ? &t->clientEnd : nullptr) && socket)
        caller->directTo.push_back(target->id);
}

bool Driver::waitsDirectlyOn(Thread* caller, Process* callee) const {
    // A process vouches for its own threads only: by its own page, the caller waits in a
    // direct call to the callee's process, and it has a socket there.
    const StatusPage* page = caller->proc->page;
    if (page == nullptr) return false;
    const StatusSlot& slot = page->slots[caller->slot];
    if (loadShared(&slot.callProcess) != callee->id) return false;
    if (std::find(caller->directTo.begin(), caller->directTo.end(), callee->id) != caller->directTo.end())
        return true;
    // Or it calls back on the link of the direct call it serves: that call's caller, a
    // thread of the callee, waits in a direct call to the caller's process.
    if (loadShared(&slot.serveProcess) != callee->id) return false;
    Thread* origin = threadBySlot(callee, loadShared(&slot.serveThread));
    return origin != nullptr && callee->page != nullptr &&
           std::find(origin->directTo.begin(), origin->directTo.end(), caller->proc->id) != origin->directTo.end() &&
           loadShared(&callee->page->slots[origin->slot].callProcess) == caller->proc->id;
}

Thread* Driver::directParentOf(const Txn* t, Process* target) {
    if (t->directParentProcess != target->id || t->from == nullptr) return nullptr;
    Thread* parent = threadBySlot(target, t->directParentThread);
    return parent != nullptr && waitsDirectlyOn(parent, t->from->proc) ? parent : nullptr;
}

Thread* Driver::directCallerOf(Thread* th) {
    auto it = mProcesses.find(th->parent.process);
    if (it == mProcesses.end() || it->second->dead) return nullptr;
    Thread* caller = threadBySlot(it->second.get(), th->parent.thread);
    return caller != nullptr && waitsDirectlyOn(caller, th->proc) ? caller : nullptr;
}

// A direct call's reply with objects comes through the daemon, which the callee's
// DIRECT_REPLY (kDirectReplyThroughDaemon) announces to the caller. The caller then says
// it waits (CMD_DIRECT_AWAIT), so the daemon knows of the wait and ends it once: with that
// reply, or with DEAD_OBJECT when the callee's process ends first. The callee sends its
// reply before the announcement, but on another connection, so either may come first.
void Driver::onDirectAwait(Thread* th, const DirectAwait& a) {
    stopAwaiting(th);
    // A reply given before the wait was said is the one the thread reads first: it ends
    // this wait, whichever process sent it.
    if (th->earlyReplies > 0) {
        th->earlyReplies--;
        return;
    }
    auto it = mProcesses.find(a.process);
    if (it == mProcesses.end() || it->second->dead) {
        sendReply(th, kDeadObject, nullptr, 0, nullptr, 0, 0);
        return;
    }
    th->awaitFrom = a.process;
    it->second->awaitedBy.push_back(th);
}

namespace {

// Through-daemon replies a thread may be given before the daemon has read its waits for
// them: its next direct calls can be answered while its wait for one before is still on
// the way. Past it, a reply is refused as one nobody waits for.
constexpr uint32_t kMaxEarlyReplies = 4;

}  // namespace

bool Driver::takesDirectReply(Thread* caller, Process* replier) {
    if (caller->awaitFrom == replier->id) {
        stopAwaiting(caller);
        return true;
    }
    // One reply per announcement: a thread waiting for another process takes none, and a
    // replier cannot push more ahead of the caller's waits than the caller could have made
    // calls meanwhile.
    if (caller->awaitFrom != 0 || caller->earlyReplies >= kMaxEarlyReplies) return false;
    caller->earlyReplies++;
    return true;
}

void Driver::stopAwaiting(Thread* th) {
    if (th->awaitFrom == 0) return;
    auto it = mProcesses.find(th->awaitFrom);
    th->awaitFrom = 0;
    if (it == mProcesses.end()) return;
    std::vector<Thread*>& waiting = it->second->awaitedBy;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), th), waiting.end());
}

void Driver::failAwaiting(Process* p) {
    std::vector<Thread*> waiting = std::move(p->awaitedBy);
    p->awaitedBy.clear();
    for (Thread* th : waiting) {
        th->awaitFrom = 0;
        sendReply(th, kDeadObject, nullptr, 0, nullptr, 0, 0);
    }
}

void Driver::dropLinks(Process* p) {
    for (auto& link : p->linksTo) {
        auto it = mProcesses.find(link.first);
        if (it == mProcesses.end()) continue;
        std::vector<uint32_t>& from = it->second->linkedFrom;
        from.erase(std::remove(from.begin(), from.end(), p->id), from.end());
    }
    p->linksTo.clear();
    for (uint32_t id : p->linkedFrom) {
        auto it = mProcesses.find(id);
        if (it != mProcesses.end()) it->second->linksTo.erase(p->id);
    }
    p->linkedFrom.clear();
}

}  // namespace binderd
