// The service: published with BinderService, its counters guarded by a Mutex, reset
// and statistics behind permission checks.
#include <binder/BinderService.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/PermissionCache.h>
#include <binder/ProcessState.h>
#include <binder/TextOutput.h>
#include <utils/String8.h>
#include <utils/threads.h>

#include <unistd.h>

#include "ICompatService.h"

namespace android {

// Built once at load time and then reused by every permission check on reset and getStats.
static const String16 sReset("zorva.permission.RESET");
static const String16 sStats("zorva.permission.STATS");

// Calls may arrive on several binder threads at once, so after construction the two counters are
// touched only under mLock. Reset, getStats and dump do not count themselves as calls.
class CompatService : public BinderService<CompatService>, public BnCompatService {
public:
    static const char* getServiceName() { return "zorva.compat"; }

    CompatService() : mCalls(0), mResets(0) {}

    virtual int64_t add(int32_t a, int64_t b) {
        count();
        return a + b;
    }

    virtual String16 greet(const String16& name) {
        count();
        String16 text("hello ");
        text.append(name);
        return text;
    }

    // The calling uid and pid belong to the transaction the current thread is serving, so they
    // have to be read on this thread, before the method returns.
    virtual status_t whoami(int32_t* uid, int32_t* pid) {
        count();
        *uid = IPCThreadState::self()->getCallingUid();
        *pid = IPCThreadState::self()->getCallingPid();
        return NO_ERROR;
    }

    virtual status_t reset(int32_t* callsBefore) {
        int32_t pid = 0, uid = 0;
        // The check runs before the lock is taken, so a slow permission lookup does not hold up
        // counting. It also fills pid and uid for the log line. On refusal, callsBefore and both
        // counters stay as they were.
        if (!checkCallingPermission(sReset, &pid, &uid)) {
            alog << "Permission Denial: can't reset from pid=" << pid << ", uid=" << uid << endl;
            return PERMISSION_DENIED;
        }
        // Reading and zeroing happen under one lock. Otherwise a call counted between the two
        // steps would be wiped without appearing in callsBefore.
        Mutex::Autolock _l(mLock);
        *callsBefore = mCalls;
        mCalls = 0;
        mResets++;
        return NO_ERROR;
    }

    virtual status_t getStats(Stats* stats) {
        if (!PermissionCache::checkCallingPermission(sStats)) return PERMISSION_DENIED;
        // One lock covers both copies, so calls and resets describe the same moment.
        Mutex::Autolock _l(mLock);
        stats->calls = mCalls;
        stats->resets = mResets;
        return NO_ERROR;
    }

    virtual status_t squares(const Range& range, Vector<int32_t>* values, int64_t* sum) {
        // Counted before the range is examined, so a refused range still adds one to mCalls.
        count();
        if (range.last < range.first || range.last - range.first >= 1024) return BAD_VALUE;
        *sum = 0;
        for (int32_t i = range.first; i <= range.last; i++) {
            values->add(i * i);
            *sum += int64_t(i) * i;
        }
        return NO_ERROR;
    }

    // A refusal is reported as text in the caller's descriptor, with NO_ERROR as the status on
    // both paths.
    virtual status_t dump(int fd, const Vector<String16>& args) {
        String8 result;
        if (!checkCallingPermission(String16("android.permission.DUMP"))) {
            result.appendFormat("Permission Denial: can't dump CompatService from pid=%d, uid=%d\n",
                                IPCThreadState::self()->getCallingPid(),
                                IPCThreadState::self()->getCallingUid());
        } else {
            result.append("CompatService (zorva.compat)\n  args:");
            for (size_t i = 0; i < args.size(); i++) {
                result.append(" ");
                result.append(String8(args[i]));
            }
            result.append("\n");
        }
        write(fd, result.string(), result.size());
        return NO_ERROR;
    }

private:
    // Takes mLock itself, and that mutex is not recursive: calling this with the lock already held
    // would deadlock.
    void count() {
        Mutex::Autolock _l(mLock);
        mCalls++;
    }

    Mutex mLock;
    int32_t mCalls;
    int32_t mResets;
};

}  // namespace android

using namespace android;

int main() {
    // Registers the service under getServiceName, then turns the main thread into a binder thread
    // that serves calls.
    CompatService::publishAndJoinThreadPool();
    return 0;
}
