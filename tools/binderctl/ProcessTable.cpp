/*
 * Decodes binderd's process-status parcel into a ProcessStatus and prints such a status as four
 * text tables. Reading goes through a cursor whose first failure sticks, so the decoder reads
 * straight on and checks for a short reply once, at the end. Printing sorts copies, leaving the
 * status as it was, and marks missing facts with placeholders such as "-" or "(none)". A status
 * filled from the kernel driver goes through the same printer, under a different heading for its
 * calls.
 */
#include "ProcessTable.h"

#include "CodeNames.h"

#include <BinderWire.h>
#include <ProcessStatus.h>

#include <utils/String8.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace binderctl {

namespace {

// After one failed read, later reads return 0 or "" without touching the parcel, so nothing is
// decoded past the failure. It holds a reference: the parcel must outlive the reader.
class Reader {
public:
    explicit Reader(const android::Parcel& p) : mParcel(p) {}
    bool ok() const { return mOk; }
    int32_t int32() {
        int32_t v = 0;
        mOk = mOk && mParcel.readInt32(&v) == android::NO_ERROR;
        return v;
    }
    int64_t int64() {
        int64_t v = 0;
        mOk = mOk && mParcel.readInt64(&v) == android::NO_ERROR;
        return v;
    }
    std::string string16() {
        size_t len = 0;
        // A null result counts as a failure and ends the reading.
        const char16_t* s = mOk ? mParcel.readString16Inplace(&len) : nullptr;
        mOk = s != nullptr;
        return s != nullptr ? std::string(android::String8(s, len).c_str()) : std::string();
    }
    // Reads a section's count, then `readOne` that many times while the data lasts. The
    // count is not trusted to size anything.
    template <class T, class ReadOne>
    void section(std::vector<T>* out, ReadOne readOne) {
        // A failed or negative count runs no loop. An item cut off midway is dropped, so `out`
        // receives complete records.
        const int32_t count = int32();
        for (int32_t i = 0; mOk && i < count; ++i) {
            T item = readOne();
            if (mOk) out->push_back(item);
        }
    }

private:
    const android::Parcel& mParcel;
    bool mOk = true;
};

// Declared apart from its definition because GCC does not accept the attribute there; it lets the
// compiler check the arguments against `fmt`.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    return line;
}

}  // namespace

// The reads follow the order of the reply: version, flags, then the four sections. Swapping two
// reads in a lambda would mix up fields. When the reply ends early, `status` may hold the records
// read so far.
std::string readProcessStatus(const android::Parcel& reply, ProcessStatus* status) {
    Reader in(reply);
    const int32_t version = in.int32();
    // An unreadable version is left to the check at the end; a different one stops before `status`
    // is touched.
    if (in.ok() && version != binderwire::kProcessStatusVersion)
        return "binderd answers process status version " + std::to_string(version) + ", not " +
               std::to_string(binderwire::kProcessStatusVersion);
    status->truncated = (in.int32() & binderwire::PS_TRUNCATED) != 0;
    in.section(&status->processes, [&] {
        ProcessStatus::Process p;
        p.pid = in.int32();
        p.uid = in.int32();
        p.threads = in.int32();
        p.busy = in.int32();
        p.idle = in.int32();
        p.objects = in.int32();
        p.handles = in.int32();
        return p;
    });
    in.section(&status->calls, [&] {
        ProcessStatus::Call c;
        c.callerPid = in.int32();
        c.callerThread = in.int32();
        c.targetPid = in.int32();
        c.targetThread = in.int32();
        // Read as signed and cast back, which keeps codes above 0x7fffffff.
        c.code = uint32_t(in.int32());
        c.flags = in.int32();
        c.waitedMs = in.int64();
        c.service = in.string16();
        c.interface = in.string16();
        return c;
    });
    in.section(&status->oneway, [&] {
        ProcessStatus::OnewayQueue q;
        q.ownerPid = in.int32();
        q.object = in.int64();
        q.queued = in.int32();
        q.service = in.string16();
        return q;
    });
    in.section(&status->deaths, [&] {
        ProcessStatus::DeathNotice d;
        d.holderPid = in.int32();
        d.handle = in.int32();
        d.delivered = in.int32() != 0;
        return d;
    });
    return in.ok() ? "" : "binderd's process status reply ends early";
}

std::string formatProcessStatus(const ProcessStatus& status, std::string (*nameOf)(int32_t pid)) {
    // Gives "812/3 NAME", or "812 NAME" for kNoThread.
    auto endpoint = [&](int32_t pid, int32_t thread) {
        std::string text = std::to_string(pid);
        if (thread != binderwire::kNoThread) text += "/" + std::to_string(thread);
        return text + " " + nameOf(pid);
    };
    std::string out = "PROCESSES\n";
    out += format("  %7s %6s %8s %5s %5s %8s %8s  %s\n", "PID", "UID", "THREADS", "BUSY", "IDLE", "OBJECTS",
                  "HANDLES", "NAME");
    std::vector<ProcessStatus::Process> processes = status.processes;
    std::sort(processes.begin(), processes.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    for (const auto& p : processes)
        out += format("  %7d %6d %8d %5d %5d %8d %8d  %s\n", p.pid, p.uid, p.threads, p.busy, p.idle, p.objects,
                      p.handles, nameOf(p.pid).c_str());

    out += status.kernel ? "CALLS IN FLIGHT (oldest first; PID/TID; the driver tells neither the time waited nor the interface)\n"
                         : "CALLS IN FLIGHT (longest first; PID/THREAD)\n";
    if (status.calls.empty()) {
        out += "  (none)\n";
    } else {
        out += format("  %-24s %-24s %-8s %10s  %-22s %s\n", "CALLER", "TARGET", "STATE", "WAITED", "SERVICE", "CALL");
        std::vector<ProcessStatus::Call> calls = status.calls;
        // Equal waits keep their order, which matters for a kernel status: its times are -1
        // throughout and its calls arrive oldest first.
        std::stable_sort(calls.begin(), calls.end(),
                         [](const auto& a, const auto& b) { return a.waitedMs > b.waitedMs; });
        for (const auto& c : calls) {
            // The one-way test comes first, so such a call shows "(one-way)" whether or not its
            // caller's pid is known.
            const std::string caller = (c.flags & binderwire::TF_ONE_WAY) != 0 ? "(one-way)"
                                       : c.callerPid == 0 ? "(caller gone)"
                                                          : endpoint(c.callerPid, c.callerThread);
            // A direct call is never shown as queued, even without a target thread.
            const char* state = (c.flags & binderwire::TF_DIRECT) != 0 ? "direct"
                                : c.targetThread == binderwire::kNoThread ? "queued"
                                                                          : "in hand";
            // 65007 ms gives "65.007 s"; the zero padding makes 5 ms "0.005 s" and not "0.5 s".
            const std::string waited = c.waitedMs < 0 ? "-" : format("%lld.%03lld s", static_cast<long long>(c.waitedMs / 1000),
                                              static_cast<long long>(c.waitedMs % 1000));
            out += format("  %-24s %-24s %-8s %10s  %-22s %s\n", caller.c_str(),
                          endpoint(c.targetPid, c.targetThread).c_str(), state, waited.c_str(),
                          c.service.empty() ? "-" : c.service.c_str(), callName(c.interface, c.code).c_str());
        }
    }

    out += "ONE-WAY CALLS QUEUED\n";
    if (status.oneway.empty()) {
        out += "  (none)\n";
    } else {
        out += format("  %-24s %-18s %6s  %s\n", "OWNER", "OBJECT", "QUEUED", "SERVICE");
        // Sixteen digits after 0x fill the heading's 18 columns.
        for (const auto& q : status.oneway)
            out += format("  %-24s 0x%016llx %6d  %s\n", endpoint(q.ownerPid, binderwire::kNoThread).c_str(),
                          static_cast<unsigned long long>(q.object), q.queued, q.service.c_str());
    }

    out += "DEATH NOTICES PENDING\n";
    if (status.deaths.empty()) {
        out += "  (none)\n";
    } else {
        out += format("  %-24s %6s  %s\n", "HOLDER", "HANDLE", "STATE");
        // From a kernel status, a handle of -1 means no dead reference was left to pair with the
        // notice.
        for (const auto& d : status.deaths)
            out += format("  %-24s %6d  %s\n", endpoint(d.holderPid, binderwire::kNoThread).c_str(), d.handle,
                          d.delivered ? "being handled" : "queued");
    }
    if (status.truncated) out += "(binderd's answer reached its size limit: some records are missing)\n";
    return out;
}

}  // namespace binderctl
