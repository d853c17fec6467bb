// Compiled by the header-order tests only, never linked. DEBIAN_UTILS_MUTEX_H names
// Debian's own Mutex header by its full path.
#ifdef SYSTEM_MUTEX_FIRST
// Ours first: Debian's header is then skipped whole.
#include <utils/Mutex.h>
#include DEBIAN_UTILS_MUTEX_H
#include <type_traits>
static_assert(std::is_same<android::Mutex, platform::Mutex>::value, "android::Mutex is the system's own");
#else
// Debian's first: the system's header refuses to build.
#include DEBIAN_UTILS_MUTEX_H
#include <utils/Mutex.h>
#endif
