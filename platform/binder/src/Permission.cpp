// Permission checks: the policy of checkPermission() and the grants PermissionCache keeps.
//
// The permission file (BINDER_PERMISSIONS, default /etc/binder/permissions) is read at
// each check. Each line names a permission and the uids that hold it, separated by
// white space; '#' starts a comment. A line that does not parse grants nothing.
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/PermissionCache.h>

#include <stdlib.h>
#include <unistd.h>
#include <utils/String8.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace android {

namespace {

const char kDefaultPermissionFile[] = "/etc/binder/permissions";

// The environment is looked up on each call, and an empty value counts as unset.
std::string permissionFile() {
    const char* path = getenv("BINDER_PERMISSIONS");
    return path != NULL && path[0] != '\0' ? path : kDefaultPermissionFile;
}

// Ten digits are enough for the largest 32-bit value, 4294967295, and keep std::stoull from
// throwing on overflow. 9999999999 passes the length test and is refused by the range test. On
// failure *out is left as it was.
bool parseUid(const std::string& word, uid_t* out) {
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long value = std::stoull(word);
    if (value > 0xffffffffull) return false;
    *out = uid_t(value);
    return true;
}

// A file that cannot be opened yields no lines and so grants nothing.
bool fileGrants(const std::string& permission, uid_t uid) {
    std::ifstream in(permissionFile());
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find() returns npos and substr() keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name;
        // The name must match exactly. The scan goes on after a line that lacks the uid, so one
        // permission may be spread over several lines.
        if (!(words >> name) || name != permission) continue;
        std::string word;
        while (words >> word) {
            uid_t granted;
            if (!parseUid(word, &granted)) break;
            if (granted == uid) return true;
        }
    }
    return false;
}

// The caller of the incoming call; a thread without binder state is in none, so the
// caller is this process.
pid_t callingIdentity(int32_t* outPid, int32_t* outUid, uid_t* uid) {
    IPCThreadState* const ipc = IPCThreadState::selfOrNull();
    const pid_t pid = ipc != NULL ? ipc->getCallingPid() : getpid();
    *uid = ipc != NULL ? uid_t(ipc->getCallingUid()) : getuid();
    if (outPid != NULL) *outPid = pid;
    if (outUid != NULL) *outUid = int32_t(*uid);
    return pid;
}

}  // namespace

bool checkPermission(const String16& permission, pid_t /*pid*/, uid_t uid) {
    // Root and the process's own effective uid hold every permission, without a look at the file.
    if (uid == 0 || uid == geteuid()) return true;
    return fileGrants(String8(permission).string(), uid);
}

bool checkCallingPermission(const String16& permission, int32_t* outPid, int32_t* outUid) {
    uid_t uid;
    const pid_t pid = callingIdentity(outPid, outUid, &uid);
    return checkPermission(permission, pid, uid);
}

bool checkCallingPermission(const String16& permission) {
    return checkCallingPermission(permission, NULL, NULL);
}

// Holds grants only, keyed by permission and uid. A refusal is not kept, so a uid added to the
// file is seen at its next check, while a kept grant lasts until purge().
struct PermissionCache::Grants {
    std::mutex mutex;
    std::set<std::pair<std::string, uid_t>> granted;
};

PermissionCache::PermissionCache() : mGrants(new Grants()) {}

PermissionCache& PermissionCache::getInstance() {
    // Never deleted, so the cache can still be used while static destructors run.
    static PermissionCache* const instance = new PermissionCache();
    return *instance;
}

bool PermissionCache::check(const String16& permission, uid_t uid) const {
    std::lock_guard<std::mutex> lock(mGrants->mutex);
    return mGrants->granted.count({String8(permission).string(), uid}) != 0;
}

void PermissionCache::cache(const String16& permission, uid_t uid) {
    std::lock_guard<std::mutex> lock(mGrants->mutex);
    mGrants->granted.insert({String8(permission).string(), uid});
}

void PermissionCache::purge() {
    std::lock_guard<std::mutex> lock(mGrants->mutex);
    mGrants->granted.clear();
}

bool PermissionCache::checkPermission(const String16& permission, pid_t pid, uid_t uid) {
    PermissionCache& pc = getInstance();
    if (pc.check(permission, uid)) return true;
    // The namespace is needed: the plain name would find this member function and recurse. The
    // file is read with the mutex free, so two threads may both look up the same grant; the set
    // ignores the second insert.
    const bool granted = android::checkPermission(permission, pid, uid);
    if (granted) pc.cache(permission, uid);
    return granted;
}

bool PermissionCache::checkCallingPermission(const String16& permission, int32_t* outPid, int32_t* outUid) {
    uid_t uid;
    const pid_t pid = callingIdentity(outPid, outUid, &uid);
    // Same identity lookup as the uncached function, but the decision goes through the cache.
    return PermissionCache::checkPermission(permission, pid, uid);
}

bool PermissionCache::checkCallingPermission(const String16& permission) {
    return PermissionCache::checkCallingPermission(permission, NULL, NULL);
}

}  // namespace android
