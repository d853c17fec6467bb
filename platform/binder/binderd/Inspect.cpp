// The process-status query: the daemon's state as `binderctl ps` shows it. The reply's
// layout is given in PROTOCOL.md ("Process status").
#include "Driver.h"

#include <ProcessStatus.h>

#include <cstring>
#include <unordered_map>

namespace binderd {

using namespace binderwire;

namespace {

// Room for the largest record: a call (six words, an int64) with the longest service name.
constexpr size_t kMaxRecordBytes = 10 * 4 + 4 + (kMaxServiceNameLength + 1) * 2 + 2;

// Writes the reply as a parcel lays out its values, in sections of a count and that many
// records. Once a record would take the reply past what a receiver takes, no further
// record is written and the reply is marked truncated.
class StatusWriter {
public:
    // Writes the version and then a zero flags word whose place is remembered, so that record()
    // can set the truncation mark long after other bytes have followed it.
    explicit StatusWriter(std::vector<uint8_t>* out) : mOut(out) {
        int32(kProcessStatusVersion);
        mFlagsAt = mOut->size();
        int32(0);
    }

    // Leaves a zero count for record() to raise, so a section that gets no records is still well
    // formed.
    void beginSection() {
        mCountAt = mOut->size();
        mCount = 0;
        int32(0);
    }
    // Whether the next record fits; counts it when it does.
    bool record() {
        // The test uses the largest possible record, made before anything of the record is
        // written, so a record is either whole in the reply or absent. A short record may be
        // refused with a little room left. The refusal is lasting: every later call returns false
        // too, and the sections that follow keep a count of 0.
        if (!mTruncated && mOut->size() + kMaxRecordBytes > kMaxPayloadBytes) {
            mTruncated = true;
            const int32_t flags = PS_TRUNCATED;
            memcpy(mOut->data() + mFlagsAt, &flags, 4);
        }
        if (mTruncated) return false;
        ++mCount;
        // The count is patched at each record, so the section is correct wherever the caller
        // stops.
        memcpy(mOut->data() + mCountAt, &mCount, 4);
        return true;
    }

    void int32(int32_t v) { append(&v, 4); }
    void int64(int64_t v) { append(&v, 8); }
    // Null is written as the empty string. The text takes its terminator and is padded to 4 bytes:
    // length 2 needs 6 bytes and takes (6 + 3) & ~3 = 8, length 3 fills 8 exactly, and length 0
    // takes 4.
    void string16(const std::u16string* s) {
        const size_t len = s != nullptr ? s->size() : 0;
        int32(int32_t(len));
        const size_t start = mOut->size();
        // The zero fill supplies both the terminator and the padding; only the characters are
        // copied over it.
        mOut->resize(start + (((len + 1) * 2 + 3) & ~size_t(3)), 0);
        if (len > 0) memcpy(mOut->data() + start, s->data(), len * 2);
    }

private:
    void append(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        mOut->insert(mOut->end(), b, b + n);
    }

    std::vector<uint8_t>* mOut;
    // Offsets, not pointers, because the vector may move its bytes as it grows.
    size_t mFlagsAt = 0;
    size_t mCountAt = 0;
    int32_t mCount = 0;
    bool mTruncated = false;
};

// The number is the thread's present position in its process's list, so it serves to match records
// within one reply.
int32_t threadNumber(const Thread* th) {
    if (th == nullptr) return kNoThread;
    const auto& threads = th->proc->threads;
    for (size_t i = 0; i < threads.size(); ++i)
        if (threads[i].get() == th) return int32_t(i);
    return kNoThread;
}

// Calls `visit` for each incoming call that `th` has in hand, innermost first.
template <class Visit>
void forEachIncoming(const Thread* th, Visit visit) {
    // One stack mixes the calls the thread serves with those it made itself, and each call has a
    // separate parent link for either side. The link to follow therefore depends on which side
    // `th` is on; taking the other would lead into the other thread's stack.
    for (const Txn* y = th->stack; y != nullptr;) {
        if (y->to == th) {
            visit(y);
            y = y->toParent;
        } else if (y->from == th) {
            y = y->fromParent;
        } else {
            break;
        }
    }
}

// A thread's direct call in flight as its status-page slot shows it, read consistently
// (the thread rewrites it at every call).
struct DirectCallView {
    uint32_t process = 0, object = 0, code = 0, serveProcess = 0, serveThread = 0;
    int64_t sentMs = 0;
};

// An odd `seq` means the slot is being rewritten, and a changed one means it was rewritten during
// the read; both use up one of the eight attempts. The limit keeps a slot that never settles from
// holding up the daemon. After it the view is all zeros, which callers take as no direct call.
DirectCallView readSlot(const StatusSlot& slot) {
    DirectCallView v;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Sequentially consistent loads: none moves outside the two reads of `seq`.
        const uint32_t before = __atomic_load_n(&slot.seq, __ATOMIC_SEQ_CST);
        if (before & 1) continue;
        v.process = __atomic_load_n(&slot.callProcess, __ATOMIC_SEQ_CST);
        v.object = __atomic_load_n(&slot.callObject, __ATOMIC_SEQ_CST);
        v.code = __atomic_load_n(&slot.callCode, __ATOMIC_SEQ_CST);
        v.sentMs = __atomic_load_n(&slot.callSentMs, __ATOMIC_SEQ_CST);
        v.serveProcess = __atomic_load_n(&slot.serveProcess, __ATOMIC_SEQ_CST);
        v.serveThread = __atomic_load_n(&slot.serveThread, __ATOMIC_SEQ_CST);
        if (__atomic_load_n(&slot.seq, __ATOMIC_SEQ_CST) == before) return v;
    }
    return DirectCallView{};
}

DirectCallView slotOf(const Thread* th) {
    const StatusPage* page = th->proc->page;
    return page != nullptr ? readSlot(page->slots[th->slot]) : DirectCallView{};
}

}  // namespace

// Uses the same monotonic clock as writeProcessStatus(), which subtracts this time from its own to
// give the call's age.
void stampSent(Txn* t, uint32_t code) {
    t->code = code;
    t->sentMs = monotonicMs();
}

// Writes four sections in a fixed order: processes, calls, queued one-way calls by node, and death
// notices. The clock is read once, so the ages of all calls in the reply are measured from the
// same moment.
void Driver::writeProcessStatus(std::vector<uint8_t>* reply) const {
    const int64_t now = monotonicMs();
    std::unordered_map<const Node*, const std::u16string*> names;
    mNames.forEachNewestFirst([&](const std::u16string& name, ServiceManager::Object o) {
        // emplace() keeps the first entry for a node, so with the newest names visited first a
        // node with several names is shown under its newest.
        names.emplace(reinterpret_cast<const Ref*>(o)->node, &name);
    });
    auto nameOf = [&](const Node* n) {
        auto it = names.find(n);
        return it == names.end() ? nullptr : it->second;
    };
    std::vector<const Process*> live;
    for (const auto& entry : mProcesses)
        if (!entry.second->dead) live.push_back(entry.second.get());

    StatusWriter w(reply);
    w.beginSection();
    for (const Process* p : live) {
        if (!w.record()) break;
        // A thread serving a direct call counts as busy and not as idle, even while its `idle`
        // flag is set. One that is neither handling a call nor idle appears only in the thread
        // total.
        int32_t busy = 0, idle = 0;
        for (const auto& th : p->threads) {
            const bool direct = slotOf(th.get()).serveProcess != 0;
            bool handling = th->async != nullptr || direct;
            forEachIncoming(th.get(), [&](const Txn*) { handling = true; });
            busy += handling ? 1 : 0;
            idle += th->idle && !direct ? 1 : 0;
        }
        w.int32(int32_t(p->pid));
        w.int32(int32_t(p->anchor != nullptr ? p->anchor->uid : mOwnUid));
        w.int32(int32_t(p->threads.size()));
        w.int32(busy);
        w.int32(idle);
        w.int32(int32_t(p->nodes.size()));
        w.int32(int32_t(p->liveRefs));
    }

    w.beginSection();
    // `to` is null for a call still queued on its process, which gives kNoThread. A call without a
    // sending thread is shown with pid 0.
    auto call = [&](const Txn* t, const Process* target, const Thread* to) {
        if (!w.record()) return;
        w.int32(t->from != nullptr ? int32_t(t->from->proc->pid) : 0);
        w.int32(threadNumber(t->from));
        w.int32(int32_t(target->pid));
        w.int32(threadNumber(to));
        w.int32(int32_t(t->code));
        w.int32(t->oneway ? int32_t(TF_ONE_WAY) : 0);
        w.int64(now - t->sentMs);
        w.string16(nameOf(t->target));
    };
    for (const Process* p : live) {
        for (const auto& th : p->threads) {
            // Calls are gathered from the receiving side only, so one that is also on its sender's
            // stack gives a single record.
            forEachIncoming(th.get(), [&](const Txn* t) { call(t, p, th.get()); });
            if (th->async != nullptr) call(th->async, p, th.get());
        }
        for (const Work& work : p->todo)
            if (work.kind == Work::kTransaction) call(work.txn, p, nullptr);
    }
    // Calls on the direct path, as the callers' status pages show them.
    for (const Process* p : live) {
        for (const auto& th : p->threads) {
            const DirectCallView v = slotOf(th.get());
            if (v.process == 0) continue;
            auto target = mProcesses.find(v.process);
            // record() has to come last in the condition: it counts the record at once, so after
            // it returns true every field must be written.
            if (target == mProcesses.end() || target->second->dead || !w.record()) continue;
            const Process* t = target->second.get();
            const Thread* to = nullptr;
            // The serving thread is the one whose own slot names this caller's process and slot.
            // The slots are read at different moments, so there may be no match, and the thread is
            // then shown as kNoThread.
            for (const auto& other : t->threads) {
                const DirectCallView o = slotOf(other.get());
                if (o.serveProcess == p->id && o.serveThread == th->slot) to = other.get();
            }
            const Node* node = nullptr;
            auto link = p->linksTo.find(t->id);
            // `object` counts from 1: with three serials, 1 to 3 select entries 0 to 2, and 0 or 4
            // leaves the node null. The range is checked because the value comes from the status
            // page, not from the daemon's own tables.
            if (link != p->linksTo.end() && v.object >= 1 && v.object <= link->second.serials.size()) {
                const uint64_t serial = link->second.serials[v.object - 1];
                for (const auto& entry : t->nodes)
                    if (entry.second->serial == serial) node = entry.second;
            }
            w.int32(int32_t(p->pid));
            w.int32(threadNumber(th.get()));
            w.int32(int32_t(t->pid));
            w.int32(threadNumber(to));
            w.int32(int32_t(v.code));
            w.int32(int32_t(TF_DIRECT));
            w.int64(now - v.sentMs);
            w.string16(node != nullptr ? nameOf(node) : nullptr);
        }
    }

    w.beginSection();
    for (const Process* p : live) {
        for (const auto& entry : p->nodes) {
            const Node* n = entry.second;
            // As above, record() is asked only once the node is known to have queued calls.
            if (n->asyncQueue.empty() || !w.record()) continue;
            w.int32(int32_t(p->pid));
            w.int64(int64_t(n->ptr));
            w.int32(int32_t(n->asyncQueue.size()));
            w.string16(nameOf(n));
        }
    }

    w.beginSection();
    // A notice still in the process's queue is written as 0, one that a thread has in hand as 1.
    auto death = [&](const Process* p, const Ref* r, bool delivered) {
        if (!w.record()) return;
        w.int32(int32_t(p->pid));
        w.int32(int32_t(r->handle));
        w.int32(delivered ? 1 : 0);
    };
    for (const Process* p : live) {
        for (const Work& work : p->todo)
            if (work.kind == Work::kDeath) death(p, work.ref, false);
        for (const auto& th : p->threads)
            for (const auto& d : th->deathsInHand) death(p, d.first, true);
    }
}

}  // namespace binderd
