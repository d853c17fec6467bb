// binderd's transactions: a call on its way to a thread or a process's queue, the
// pool's idle loopers, replies, one-way calls in order, death notices as work.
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

constexpr uint8_t kZeros[8] = {};

}  // namespace

// ---------------------------------------------------------------------------------
// Transactions

void Driver::onTransaction(Thread* th, DecodedFrame& f) {
    TransactionRequest tr = loadStruct<TransactionRequest>(f.fixed);
    const bool wantsDirect = (tr.flags & TF_DIRECT) != 0;
    tr.flags &= ~uint32_t(TF_DIRECT);
    const bool hadParent = th->hasParent;
    th->hasParent = false;
    Process* s = th->proc;
    Conn* c = th->conn;
    const bool oneway = (tr.flags & TF_ONE_WAY) != 0;
    if (th->stack != nullptr && th->stack->to != th)
        return protocolError(c, "transaction while waiting for a reply");
    if (th->idle) takeIdle(th);
    if (tr.handle == 0) return serviceManagerCall(th, tr, f);

    // Closed on every refusal below; given to the transaction when it is taken.
    FdSet fds = std::move(c->frameFds);
    const char* bad = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    auto fail = [&](int32_t status) {
        if (bad == nullptr) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
        if (oneway)
            sendComplete(th, status);
        else
            sendReply(th, status, nullptr, 0, nullptr, 0, 0);
    };
    Ref* r = lookupRef(s, tr.handle);
    if (r == nullptr) {
        logOnce(c, "pid %d: transaction to unknown handle %u", int(s->pid), tr.handle);
        return fail(kFailedTransaction);
    }
    Node* n = r->node;
    Process* t = n->owner;
    if (t == nullptr) return fail(kDeadObject);
    if (bad == nullptr) {
        const char* why = checkTranslatable(s, t, f.data, f.dataSize, f.offsets, f.objectCount, fds.size(), true);
        if (why != nullptr) {
            logOnce(c, "pid %d: transaction refused: %s", int(s->pid), why);
            return fail(kFailedTransaction);
        }
    } else {
        logOnce(c, "pid %d: transaction refused: %s", int(s->pid), bad);
        return fail(kFailedTransaction);
    }
    if (t->pending >= kMaxPendingTransactionsPerProcess) {
        logOnce(c, "pid %d: too many transactions pending for pid %d", int(s->pid), int(t->pid));
        return fail(kFailedTransaction);
    }
    const size_t bytes = align8(f.dataSize) + f.objectCount * sizeof(uint64_t);
    if (t->incomingBytes + bytes > kMaxIncomingBytesPerProcess ||
        (oneway && t->onewayBytes + bytes > kMaxOnewayBytesPerProcess)) {
        logOnce(c, "pid %d: receive area of pid %d is full", int(s->pid), int(t->pid));
        return fail(kFailedTransaction);
    }
    const uint32_t token = translate(s, t, const_cast<uint8_t*>(f.data), f.offsets, f.objectCount);

    Txn* x = allocTxn();
    x->target = n;
    x->oneway = oneway;
    x->acceptFds = (tr.flags & TF_ACCEPT_FDS) != 0;
    x->fds = std::move(fds);
    x->bytes = bytes;
    n->pins++;
    t->pending++;
    t->incomingBytes += bytes;
    if (oneway) t->onewayBytes += bytes;

    struct {
        FrameHeader h;
        TransactionEvent ev;
    } head;
    head.h = {uint32_t(parcelFrameLength(sizeof(TransactionEvent), f.dataSize, f.objectCount)),
              EVT_TRANSACTION};
    head.ev = {n->ptr,
               n->cookie,
               tr.code,
               tr.flags,
               oneway ? 0 : int32_t(s->pid),
               uint32_t(c->frameUid),
               uint32_t(f.dataSize),
               uint32_t(f.objectCount),
               token,
               0};
    stampSent(x, tr.code, f.data, f.dataSize);
    const iovec iov[4] = {{&head, sizeof head},
                          {const_cast<uint8_t*>(f.data), f.dataSize},
                          {const_cast<uint8_t*>(kZeros), align8(f.dataSize) - f.dataSize},
                          {const_cast<uint8_t*>(f.offsets), f.objectCount * sizeof(uint64_t)}};
    if (oneway) {
        sendComplete(th, 0);
        if (n->asyncBusy) {
            for (const iovec& v : iov) {
                const uint8_t* p = static_cast<const uint8_t*>(v.iov_base);
                x->frame.insert(x->frame.end(), p, p + v.iov_len);
            }
            n->asyncQueue.push_back(x);
        } else {
            n->asyncBusy = true;
            deliverToProcess(t, x, iov, 4);
        }
        return;
    }
    x->from = th;
    x->fromParent = th->stack;
    // A call made while handling an incoming one goes to the thread of the target
    // process that waits in this chain (the deepest), so call-backs need no pool. A chain
    // may begin with a direct call, which its receiver names (CMD_DIRECT_PARENT).
    Thread* chain = nullptr;
    if (hadParent && th->stack == nullptr) {
        x->directParentProcess = th->parent.process;
        x->directParentThread = th->parent.thread;
    }
    for (Txn* y = x; y != nullptr; y = y->fromParent) {
        if (y != x && y->from != nullptr && y->from->proc == t) chain = y->from;
        if (Thread* d = directParentOf(y, t)) chain = d;
    }
    th->stack = x;
    if (wantsDirect && th->stack->fromParent == nullptr && f.objectCount == 0) {
        // With no call of its own in hand, a chain here is the direct call that this
        // thread serves, and this call goes back to that call's caller.
        if (chain == nullptr)
            setupDirect(th, n, x);
        else
            setupCallBack(th, n, x);
    }
    if (chain != nullptr)
        deliverToThread(chain, x, iov, 4);
    else
        deliverToProcess(t, x, iov, 4);
}

void Driver::deliverToProcess(Process* p, Txn* t, const iovec* iov, int count) {
    if (Thread* l = claimIdle(p)) {
        maybeSpawn(p, l);
        deliverToThread(l, t, iov, count);
        dropFrame(t);
        return;
    }
    // A frame that waited in a node's queue is already the transaction's own.
    if (count != 1 || iov[0].iov_base != t->frame.data()) {
        t->frame.clear();
        for (int i = 0; i < count; ++i) {
            const uint8_t* b = static_cast<const uint8_t*>(iov[i].iov_base);
            t->frame.insert(t->frame.end(), b, b + iov[i].iov_len);
        }
    }
    p->todo.push_back(Work{Work::kTransaction, t, nullptr, 0});
}

bool Driver::deliverToThread(Thread* th, Txn* t, const iovec* iov, int count) {
    if (t->hasAccept) {
        t->hasAccept = false;
        FrameHeader h{uint32_t(sizeof h + sizeof t->accept), EVT_DIRECT_ACCEPT};
        const iovec a[2] = {{&h, sizeof h}, {&t->accept, sizeof t->accept}};
        send(th->conn, a, 2, &t->serverEnd);
    }
    if (t->oneway) {
        th->async = t;
    } else {
        t->to = th;
        t->toParent = th->stack;
        th->stack = t;
    }
    flushNotices(th);
    return send(th->conn, iov, count, &t->fds);
}

void Driver::maybeSpawn(Process* p, Thread* th) {
    if (p->idle.empty() && p->requested == 0 && p->started < p->maxThreads && th->looper) {
        if (sendSimple(th->conn, EVT_SPAWN_LOOPER, nullptr, 0)) p->requested++;
    }
}

void Driver::takeIdle(Thread* th) {
    if (!th->idle) return;
    th->idle = false;
    auto& idle = th->proc->idle;
    auto it = std::find(idle.begin(), idle.end(), th);
    if (it != idle.end()) {
        *it = idle.back();
        idle.pop_back();
    }
}

void Driver::becomeIdle(Thread* th) {
    if (th->idle || !th->looper || th->stack != nullptr || th->async != nullptr ||
        !th->deathsInHand.empty() || th->noticesInHand > 0 || th->conn->closing)
        return;
    Process* p = th->proc;
    th->idle = true;
    p->idle.push_back(th);
    drainTodo(p);
}

void Driver::drainTodo(Process* p) {
    while (!p->notices.empty() || !p->todo.empty()) {
        Thread* l = claimIdle(p);
        if (l == nullptr) return;
        if (!p->notices.empty()) {
            flushNotices(l);
            continue;
        }
        Work w = p->todo.front();
        p->todo.pop_front();
        maybeSpawn(p, l);
        deliverWork(l, w);
    }
}

void Driver::deliverWork(Thread* th, Work& w) {
    if (w.kind == Work::kTransaction) {
        Txn* t = w.txn;
        const iovec iov = {t->frame.data(), t->frame.size()};
        deliverToThread(th, t, &iov, 1);
        dropFrame(t);
        return;
    }
    th->deathsInHand.emplace_back(w.ref, w.cookie);
    const HandleCookie hc{w.ref->handle, 0, w.cookie};
    flushNotices(th);
    sendSimple(th->conn, EVT_DEAD_BINDER, &hc, sizeof hc);
}

void Driver::flushNotices(Thread* th) {
    Process* p = th->proc;
    if (p->notices.empty()) return;
    const iovec iov = {p->notices.data(), p->notices.size()};
    if (send(th->conn, &iov, 1)) th->noticesInHand += p->noticeCount;
    p->notices.clear();
    p->noticeCount = 0;
}

void Driver::sendNotice(Process* p, const NodeRelease& nr) {
    if (p->dead || p->isServiceManager) return;
    const FrameHeader h{uint32_t(sizeof h + sizeof nr), EVT_RELEASE_NODE};
    const uint8_t* hb = reinterpret_cast<const uint8_t*>(&h);
    const uint8_t* nb = reinterpret_cast<const uint8_t*>(&nr);
    p->notices.insert(p->notices.end(), hb, hb + sizeof h);
    p->notices.insert(p->notices.end(), nb, nb + sizeof nr);
    p->noticeCount++;
    if (Thread* l = claimIdle(p)) {
        flushNotices(l);
        return;
    }
    for (auto& th : p->threads) {
        if (th->stack != nullptr && th->stack->from == th.get() && !th->conn->closing) {
            flushNotices(th.get());
            return;
        }
    }
}

void Driver::sendReply(Thread* th, int32_t status, const uint8_t* data, size_t dataSize,
                       const uint8_t* offsets, size_t objectCount, uint32_t token, FdSet* fds) {
    struct {
        FrameHeader h;
        ReplyEvent ev;
    } head;
    head.h = {uint32_t(parcelFrameLength(sizeof(ReplyEvent), dataSize, objectCount)), EVT_REPLY};
    head.ev = {status, 0, uint32_t(dataSize), uint32_t(objectCount), token, 0};
    const iovec iov[4] = {{&head, sizeof head},
                          {const_cast<uint8_t*>(data), dataSize},
                          {const_cast<uint8_t*>(kZeros), align8(dataSize) - dataSize},
                          {const_cast<uint8_t*>(offsets), objectCount * sizeof(uint64_t)}};
    flushNotices(th);
    send(th->conn, iov, 4, fds);
}

void Driver::sendComplete(Thread* th, int32_t status) {
    const Status st{status, 0};
    sendSimple(th->conn, EVT_TRANSACTION_COMPLETE, &st, sizeof st);
}

void Driver::onReply(Thread* th, DecodedFrame& f) {
    const ReplyRequest rr = loadStruct<ReplyRequest>(f.fixed);
    if (th->hasParent) return onDirectReply(th, rr, f);
    Txn* t = th->stack;
    if (t == nullptr || t->to != th) return protocolError(th->conn, "reply without a transaction");
    th->stack = t->toParent;
    t->to = nullptr;
    t->toParent = nullptr;
    // Taken while the call still pins its target: the objects handed out are named after it.
    std::u16string calledName;
    if (f.objectCount > 0)
        if (const std::u16string* name = serviceName(t->target)) calledName = *name;
    finishTxn(t);
    Process* s = th->proc;
    FdSet fds = std::move(th->conn->frameFds);
    const char* malformed = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    const bool structureOk = malformed == nullptr;
    Thread* a = t->from;
    if (a == nullptr) {
        if (rr.status == 0 && structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
        freeTxn(t);
    } else {
        int32_t status = rr.status;
        if (status == 0) {
            const char* bad = structureOk ? checkTranslatable(s, a->proc, f.data, f.dataSize, f.offsets,
                                                              f.objectCount, fds.size(), t->acceptFds)
                                          : malformed;
            if (bad != nullptr) {
                logOnce(th->conn, "pid %d: reply refused: %s", int(s->pid), bad);
                if (structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
                status = kFailedTransaction;
            }
        }
        unlinkFromSender(a, t);
        finishDirect(a, t, status == 0);
        freeTxn(t);
        if (status == 0) {
            const uint32_t token =
                translate(s, a->proc, const_cast<uint8_t*>(f.data), f.offsets, f.objectCount);
            if (!calledName.empty()) nameHandedOut(a->proc, s, calledName, f);
            sendReply(a, 0, f.data, f.dataSize, f.offsets, f.objectCount, token, &fds);
        } else {
            sendReply(a, status, nullptr, 0, nullptr, 0, 0);
        }
        popFailed(a);
    }
    // A reply that carried objects is acknowledged, so that the replier holds them
    // until they have been translated.
    if (f.objectCount > 0) sendComplete(th, 0);
    popFailed(th);
    becomeIdle(th);
}

// The reply of a direct call that carries objects: translated here and given to the
// caller's thread, which waits for it on its daemon connection.
void Driver::onDirectReply(Thread* th, const ReplyRequest& rr, DecodedFrame& f) {
    th->hasParent = false;
    Process* s = th->proc;
    FdSet fds = std::move(th->conn->frameFds);
    const char* malformed = checkObjects(f.data, f.dataSize, f.offsets, f.objectCount);
    const bool structureOk = malformed == nullptr;
    Thread* a = directCallerOf(th);
    if (a == nullptr || !takesDirectReply(a, s)) {
        logOnce(th->conn, "pid %d: reply to a direct call that no thread waits for", int(s->pid));
        if (structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
    } else {
        int32_t status = rr.status;
        if (status == 0) {
            const char* bad = structureOk ? checkTranslatable(s, a->proc, f.data, f.dataSize, f.offsets,
                                                              f.objectCount, fds.size(), true)
                                          : malformed;
            if (bad != nullptr) {
                logOnce(th->conn, "pid %d: reply refused: %s", int(s->pid), bad);
                if (structureOk) absorbObjects(s, f.data, f.dataSize, f.offsets, f.objectCount);
                status = kFailedTransaction;
            }
        }
        if (status == 0) {
            const uint32_t token = translate(s, a->proc, const_cast<uint8_t*>(f.data), f.offsets, f.objectCount);
            sendReply(a, 0, f.data, f.dataSize, f.offsets, f.objectCount, token, &fds);
        } else {
            sendReply(a, status, nullptr, 0, nullptr, 0, 0);
        }
    }
    if (f.objectCount > 0) sendComplete(th, 0);
}

void Driver::unlinkFromSender(Thread* from, Txn* t) {
    if (from->stack == t) {
        from->stack = t->fromParent;
        return;
    }
    for (Txn* y = from->stack; y != nullptr;) {
        Txn** parent = y->to == from ? &y->toParent : &y->fromParent;
        if (*parent == t) {
            *parent = t->fromParent;
            return;
        }
        y = *parent;
    }
}

Txn* Driver::endOneway(Thread* th) {
    Txn* t = th->async;
    th->async = nullptr;
    Node* n = t->target;
    Txn* next = nullptr;
    if (!n->asyncQueue.empty()) {
        next = n->asyncQueue.front();
        n->asyncQueue.pop_front();
    } else {
        n->asyncBusy = false;
    }
    finishTxn(t);
    freeTxn(t);
    return next;
}

void Driver::onOnewayDone(Thread* th) {
    if (th->async == nullptr) return protocolError(th->conn, "one-way done without a one-way call");
    if (Txn* next = endOneway(th)) {
        const iovec iov = {next->frame.data(), next->frame.size()};
        // The thread may have taken a direct call since it reported the one-way call done.
        if (!th->looper || claimLooper(th)) {
            deliverToThread(th, next, &iov, 1);
            dropFrame(next);
        } else {
            deliverToProcess(th->proc, next, &iov, 1);
        }
        return;
    }
    becomeIdle(th);
}

void Driver::onDeadBinderDone(Thread* th, const HandleCookie& hc) {
    for (auto it = th->deathsInHand.begin(); it != th->deathsInHand.end(); ++it) {
        if (it->first->handle == hc.handle && it->second == hc.cookie) {
            Ref* r = it->first;
            th->deathsInHand.erase(it);
            r->deathsInFlight--;
            maybeFreeRef(r);
            break;
        }
    }
    becomeIdle(th);
}

void Driver::queueDeath(Ref* r, uint64_t cookie) {
    Process* p = r->proc;
    if (p->isServiceManager || p->dead) return;
    r->deathsInFlight++;
    Work w{Work::kDeath, nullptr, r, cookie};
    if (Thread* l = claimIdle(p)) {
        maybeSpawn(p, l);
        deliverWork(l, w);
        return;
    }
    p->todo.push_back(w);
}

void Driver::finishTxn(Txn* t) {
    if (t->finished) return;
    t->finished = true;
    Node* n = t->target;
    if (Process* owner = n->owner) {
        if (owner->pending > 0) owner->pending--;
        owner->incomingBytes -= t->bytes;
        if (t->oneway) owner->onewayBytes -= t->bytes;
    }
    n->pins--;
    maybeReleaseNode(n);
}

void Driver::failTxn(Txn* t) {
    finishTxn(t);
    t->to = nullptr;
    if (t->oneway || t->from == nullptr) {
        freeTxn(t);
        return;
    }
    t->failed = true;
    popFailed(t->from);
}

void Driver::popFailed(Thread* th) {
    while (th->stack != nullptr && th->stack->from == th && th->stack->failed) {
        Txn* t = th->stack;
        th->stack = t->fromParent;
        freeTxn(t);
        sendReply(th, kDeadObject, nullptr, 0, nullptr, 0, 0);
    }
}

Txn* Driver::allocTxn() {
    Txn* t = mFreeTxns;
    if (t != nullptr) {
        mFreeTxns = t->nextFree;
    } else {
        mTxnStore.push_back(std::make_unique<Txn>());
        t = mTxnStore.back().get();
    }
    *t = Txn();
    return t;
}

void Driver::dropFrame(Txn* t) {
    std::vector<uint8_t>().swap(t->frame);
}

void Driver::freeTxn(Txn* t) {
    dropFrame(t);
    t->fds.reset();
    t->serverEnd.reset();
    t->clientEnd.reset();
    t->nextFree = mFreeTxns;
    mFreeTxns = t;
}

}  // namespace binderd
