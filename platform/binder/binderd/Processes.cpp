// binderd's processes and their threads: a process's start, a thread's end, and the
// death of a process, which fails what it served and drops what it owned.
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

// ---------------------------------------------------------------------------------
// Processes

Process* Driver::newProcess(pid_t pid) {
    auto p = std::make_unique<Process>();
    p->id = mNextProcessId++;
    p->pid = pid;
    p->handles.resize(1, nullptr);
    Process* raw = p.get();
    mProcesses.emplace(raw->id, std::move(p));
    return raw;
}

void Driver::unwindThread(Thread* th) {
    Txn* t = th->stack;
    th->stack = nullptr;
    while (t != nullptr) {
        if (t->to == th) {
            Txn* next = t->toParent;
            t->toParent = nullptr;
            failTxn(t);
            t = next;
        } else if (t->from == th) {
            Txn* next = t->fromParent;
            t->from = nullptr;
            t->fromParent = nullptr;
            if (t->failed) freeTxn(t);
            t = next;
        } else {
            break;
        }
    }
}

void Driver::removeThread(Thread* th) {
    Process* p = th->proc;
    stopAwaiting(th);
    takeIdle(th);
    unwindThread(th);
    if (th->async != nullptr) {
        if (Txn* next = endOneway(th)) {
            // The node's next one-way call goes to another thread of the process.
            const iovec iov = {next->frame.data(), next->frame.size()};
            deliverToProcess(p, next, &iov, 1);
        }
    }
    auto deaths = std::move(th->deathsInHand);
    for (auto& d : deaths) {
        d.first->deathsInFlight--;
        queueDeath(d.first, d.second);
    }
    if (th->spawned && p->started > 0) p->started--;
    th->conn->thread = nullptr;
    for (auto it = p->threads.begin(); it != p->threads.end(); ++it) {
        if (it->get() == th) {
            p->threads.erase(it);
            break;
        }
    }
}

void Driver::killProcess(Process* p) {
    if (p->dead) return;
    p->dead = true;
    failAwaiting(p);
    for (auto& th : p->threads) {
        stopAwaiting(th.get());
        takeIdle(th.get());
        unwindThread(th.get());
        if (th->async != nullptr) {
            finishTxn(th->async);
            freeTxn(th->async);
            th->async = nullptr;
        }
        th->deathsInHand.clear();
    }
    std::deque<Work> todo = std::move(p->todo);
    for (Work& w : todo)
        if (w.kind == Work::kTransaction) failTxn(w.txn);
    std::vector<Node*> nodes;
    for (auto& entry : p->nodes) nodes.push_back(entry.second);
    p->nodes.clear();
    for (Node* n : nodes) {
        n->owner = nullptr;
        std::deque<Txn*> queue = std::move(n->asyncQueue);
        n->asyncBusy = false;
        for (Txn* t : queue) {
            finishTxn(t);
            freeTxn(t);
        }
        for (Ref* r : n->refs) {
            std::vector<uint64_t> cookies = std::move(r->deathCookies);
            for (uint64_t cookie : cookies) queueDeath(r, cookie);
        }
    }
    for (auto& entry : p->pinnedBuffers)
        for (Node* n : entry.second) n->pins--;
    p->pinnedBuffers.clear();
    for (Node* n : nodes) {
        n->pins++;  // kept while its service entries go
        dropServicesOf(n);
        n->pins--;
        maybeReleaseNode(n);
    }
    std::vector<Ref*> refs = std::move(p->handles);
    p->handles.clear();
    p->freeHandles = {};
    p->refsByNode.clear();
    p->liveRefs = 0;
    for (Ref* r : refs) {
        if (r == nullptr) continue;
        Node* n = r->node;
        unlinkRef(r);
        delete r;
        maybeReleaseNode(n);
    }
}

}  // namespace binderd
