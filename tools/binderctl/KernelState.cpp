/*
 * Parses the binder driver's state text in one pass, then turns what it gathered into the process,
 * call, one-way and death tables. Unindented lines open a process or close the current one;
 * indented lines attach to the process, thread or node opened last. Filtering by context, naming
 * nodes and merging transactions wait until the whole text is read, because they need facts that
 * may stand in later lines. The status is filled only after the text has been accepted, so an
 * error return leaves it untouched.
 */
#include "KernelState.h"

#include <BinderWire.h>
#include <ProcessStatus.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace binderctl {

namespace {

// The driver's own flag and looper bits, as its state prints them.
constexpr uint32_t kDriverOneWay = 0x01;
// The text gives these in hex: "l 12" is 0x12, entered and waiting.
constexpr unsigned kLooperRegistered = 0x01, kLooperEntered = 0x02, kLooperWaiting = 0x10;

// One transaction line: "KIND transaction ID: PTR from PID:TID to PID:TID code X flags X
// pri P rN", followed by " node N size ..." where the target process prints it.
struct Transaction {
    // A node of -1 means the line named none; the merge by id tests for it.
    int32_t id = 0, fromPid = 0, fromTid = 0, toPid = 0, toTid = 0, node = -1;
    uint32_t code = 0, flags = 0;
    int needReply = 0;
};

// `kind` receives the words before " transaction ", such as "incoming" or "pending async". It may
// be set even when the result is false, so it counts only after a true return.
bool readTransaction(const std::string& line, std::string* kind, Transaction* t) {
    const size_t at = line.find(" transaction ");
    if (at == std::string::npos) return false;
    *kind = line.substr(0, at);
    const char* rest = line.c_str() + at + strlen(" transaction ");
    int used = 0;
    // The pointer and the priority are skipped and not counted, so a full match returns 8. %n is
    // not counted either; it leaves in `used` the place where the node field may follow.
    if (sscanf(rest, "%" SCNd32 ": %*s from %" SCNd32 ":%" SCNd32 " to %" SCNd32 ":%" SCNd32 " code %" SCNx32
                     " flags %" SCNx32 " pri %*s r%d%n",
               &t->id, &t->fromPid, &t->fromTid, &t->toPid, &t->toTid, &t->code, &t->flags, &t->needReply,
               &used) < 8 ||
        used == 0)
        return false;
    sscanf(rest + used, " node %" SCNd32, &t->node);
    return true;
}

struct Thread {
    unsigned looper = 0;
    bool incoming = false, outgoing = false;
};
struct Node {
    int32_t id = 0;
    uint64_t ptr = 0;
    int32_t asyncQueued = 0;
};
struct Ref {
    int32_t desc = 0, node = 0;
    bool dead = false, deathRequested = false;
};
struct Proc {
    int32_t pid = 0;
    std::string context;
    std::vector<Thread> threads;
    std::vector<Node> nodes;
    std::vector<Ref> refs;
    std::vector<Transaction> transactions;
    int32_t deathsQueued = 0;
    bool deathDelivered = false;
};

}  // namespace

std::string readKernelState(const std::string& state, const std::string& context, int32_t ownPid,
                            const std::map<int32_t, std::string>& handleNames, ProcessStatus* status) {
    std::vector<Proc> procs;
    Proc* proc = nullptr;  // null under "dead nodes:", whose nodes no process owns
    // At most one of `thread` and `node` is set: opening one clears the other. Both point into
    // vectors that may move their elements as they grow, so the pointer is taken anew after each
    // push.
    Thread* thread = nullptr;
    Node* node = nullptr;
    std::istringstream lines(state);
    bool sawHead = false;
    for (std::string raw; std::getline(lines, raw);) {
        const size_t indent = raw.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        const std::string line = raw.substr(indent);
        int32_t number = 0;
        if (indent == 0) {
            thread = nullptr;
            node = nullptr;
            if (line == "binder state:") {
                sawHead = true;
            } else if (sscanf(line.c_str(), "proc %" SCNd32, &number) == 1) {
                procs.emplace_back();
                proc = &procs.back();
                proc->pid = number;
            } else if (line.compare(0, 8, "context ") == 0 && proc != nullptr) {
                proc->context = line.substr(8);
            } else {
                // Any other heading, such as "dead nodes:", ends the process so that the lines
                // under it are skipped.
                proc = nullptr;
            }
            continue;
        }
        if (proc == nullptr) continue;
        unsigned looper = 0;
        uint64_t ptr = 0;
        Transaction t;
        std::string kind;
        if (sscanf(line.c_str(), "thread %" SCNd32 ": l %x", &number, &looper) == 2) {
            proc->threads.push_back({looper});
            thread = &proc->threads.back();
            node = nullptr;
        } else if (sscanf(line.c_str(), "node %" SCNd32 ": u%" SCNx64, &number, &ptr) == 2) {
            proc->nodes.push_back({number, ptr, 0});
            node = &proc->nodes.back();
            thread = nullptr;
        } else if (line.compare(0, 4, "ref ") == 0) {
            Ref ref;
            char death[32] = "";
            const char* desc = strstr(line.c_str(), "desc ");
            ref.dead = strstr(line.c_str(), " dead node ") != nullptr;
            // Also finds the field in "dead node 9", whose number is read the same way.
            const char* nodeField = strstr(line.c_str(), "node ");
            const char* deathField = strstr(line.c_str(), " d ");
            if (desc == nullptr || nodeField == nullptr || sscanf(desc, "desc %" SCNd32, &ref.desc) != 1 ||
                sscanf(nodeField, "node %" SCNd32, &ref.node) != 1)
                return "the binder driver's state has a reference line binderctl cannot read: " + line;
            // The death request's address: zeros when there is none.
            if (deathField != nullptr) sscanf(deathField, " d %31s", death);
            // "0000" is zeros throughout, so strspn equals strlen and no request is recorded; a
            // missing field leaves `death` empty, with the same result.
            ref.deathRequested = death[0] != '\0' && strspn(death, "0") != strlen(death);
            proc->refs.push_back(ref);
        } else if (readTransaction(line, &kind, &t)) {
            if (kind == "pending async") {
                // A one-way call waiting behind the one its node has in hand.
                if (node != nullptr) ++node->asyncQueued;
                // Counted on its node alone, so it does not show among the calls in flight.
                continue;
            }
            // A line at indent 2 belongs to the process's own queue, yet `thread` may still point
            // at the last thread read; the indent test keeps that thread from being marked.
            if (thread != nullptr && indent > 2) {
                if (kind == "incoming") thread->incoming = true;
                if (kind == "outgoing") thread->outgoing = true;
            }
            proc->transactions.push_back(t);
        } else if (line == "has dead binder" || line == "has cleared dead binder") {
            ++proc->deathsQueued;
        } else if (line == "has delivered dead binder") {
            proc->deathDelivered = true;
        }
    }
    if (!sawHead) return "the binder driver's state does not start with \"binder state:\"";

    // A context line follows its proc line, so a process can be judged only now.
    procs.erase(std::remove_if(procs.begin(), procs.end(), [&](const Proc& p) { return p.context != context; }),
                procs.end());
    // The registered services among the nodes: this process's handles of them.
    std::map<int32_t, std::string> nodeNames;
    // A handle has meaning only within its own process, hence the test on ownPid. If handleNames
    // names handle 3, the line "ref 20: desc 3 node 57" gives node 57 that name.
    for (const Proc& p : procs) {
        if (p.pid != ownPid) continue;
        for (const Ref& ref : p.refs) {
            const auto name = handleNames.find(ref.desc);
            if (name != handleNames.end()) nodeNames[ref.node] = name->second;
        }
    }
    auto nameOf = [&](int32_t nodeId) {
        const auto it = nodeNames.find(nodeId);
        return it != nodeNames.end() ? it->second : std::string();
    };

    // A transaction shows in its caller's thread, its target's thread or queue, or both;
    // the target's line names the node.
    std::map<int32_t, Transaction> calls;
    for (const Proc& p : procs) {
        status->processes.push_back({p.pid, -1, int32_t(p.threads.size()),
                                     int32_t(std::count_if(p.threads.begin(), p.threads.end(),
                                                           [](const Thread& th) { return th.incoming; })),
                                     int32_t(std::count_if(p.threads.begin(), p.threads.end(),
                                                           [](const Thread& th) {
                                                               // Idle means a looper thread that waits and has no
                                                               // transaction: 0x12 counts, 0x10 alone does not.
                                                               return (th.looper & (kLooperRegistered | kLooperEntered)) != 0 &&
                                                                      (th.looper & kLooperWaiting) != 0 && !th.incoming &&
                                                                      !th.outgoing;
                                                           })),
                                     int32_t(p.nodes.size()), int32_t(p.refs.size())});
        for (const Transaction& t : p.transactions) {
            // A reply on its way back to its caller is no call.
            if (t.needReply == 0 && (t.flags & kDriverOneWay) == 0) continue;
            // The first sight of an id creates an entry with node -1. If one line gives node 57
            // and the other none, the merged call keeps 57 in either order.
            Transaction& kept = calls[t.id];
            const int32_t knownNode = kept.node;
            kept = t;
            if (t.node < 0) kept.node = knownNode;
        }
        for (const Node& n : p.nodes)
            if (n.asyncQueued > 0) status->oneway.push_back({p.pid, int64_t(n.ptr), n.asyncQueued, nameOf(n.id)});
        // The driver does not say which handle a death notice is for: those of dead nodes
        // with a death request, in order.
        std::vector<int32_t> dead;
        for (const Ref& ref : p.refs)
            if (ref.dead && ref.deathRequested) dead.push_back(ref.desc);
        size_t next = 0;
        // Hands out the dead handles one by one, then -1 once there are more notices than handles.
        // A delivered notice takes the first.
        auto handle = [&] { return next < dead.size() ? dead[next++] : -1; };
        if (p.deathDelivered) status->deaths.push_back({p.pid, handle(), true});
        for (int32_t i = 0; i < p.deathsQueued; ++i) status->deaths.push_back({p.pid, handle(), false});
    }
    // Debug ids grow with each transaction: oldest first.
    for (const auto& [id, t] : calls) {
        ProcessStatus::Call c;
        const bool oneway = (t.flags & kDriverOneWay) != 0;
        c.callerPid = t.fromPid;
        // An id of zero becomes kNoThread, the value the table printer tests; it shows a target
        // without a thread as queued.
        c.callerThread = t.fromPid != 0 ? t.fromTid : binderwire::kNoThread;
        c.targetPid = t.toPid;
        c.targetThread = t.toTid != 0 ? t.toTid : binderwire::kNoThread;
        c.code = t.code;
        c.flags = oneway ? int32_t(binderwire::TF_ONE_WAY) : 0;
        // The same value for each call, so the printer's stable sort by waiting time leaves them
        // in id order.
        c.waitedMs = -1;
        c.service = nameOf(t.node);
        status->calls.push_back(c);
    }
    status->kernel = true;
    return "";
}

}  // namespace binderctl
