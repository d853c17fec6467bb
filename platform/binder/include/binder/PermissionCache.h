// Permission checks that remember what was granted: a uid once found to hold a
// permission is not checked again (until purge()); refusals are checked every time, so
// a grant added to the permission file takes effect at once.
#ifndef ANDROID_PERMISSION_CACHE_H
#define ANDROID_PERMISSION_CACHE_H

#include <stdint.h>
#include <sys/types.h>

#include <utils/String16.h>

namespace android {

class PermissionCache {
public:
    static PermissionCache& getInstance();

    // As the free functions of <binder/IServiceManager.h>, through the cache.
    static bool checkCallingPermission(const String16& permission);
    static bool checkCallingPermission(const String16& permission, int32_t* outPid, int32_t* outUid);
    static bool checkPermission(const String16& permission, pid_t pid, uid_t uid);

    // Forgets every grant.
    void purge();

private:
    PermissionCache();
    bool check(const String16& permission, uid_t uid) const;
    void cache(const String16& permission, uid_t uid);

    struct Grants;
    Grants* const mGrants;
};

}  // namespace android

#endif  // ANDROID_PERMISSION_CACHE_H
