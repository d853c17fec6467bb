/*
 * Maps a status code to its symbolic name with the number behind it, by a linear search through a
 * fixed table that falls back to the bare number.
 */
#include "StatusName.h"

namespace binderctl {

std::string statusName(android::status_t status) {
    using namespace android;
    // Built once and shared by all calls. A new code needs only a row here.
    static const struct {
        status_t status;
        const char* name;
    } kNames[] = {
        {NO_ERROR, "NO_ERROR"},
        {UNKNOWN_ERROR, "UNKNOWN_ERROR"},
        {NO_MEMORY, "NO_MEMORY"},
        {INVALID_OPERATION, "INVALID_OPERATION"},
        {BAD_VALUE, "BAD_VALUE"},
        {BAD_TYPE, "BAD_TYPE"},
        {NAME_NOT_FOUND, "NAME_NOT_FOUND"},
        {PERMISSION_DENIED, "PERMISSION_DENIED"},
        {NO_INIT, "NO_INIT"},
        {ALREADY_EXISTS, "ALREADY_EXISTS"},
        {DEAD_OBJECT, "DEAD_OBJECT"},
        {FAILED_TRANSACTION, "FAILED_TRANSACTION"},
        {BAD_INDEX, "BAD_INDEX"},
        {NOT_ENOUGH_DATA, "NOT_ENOUGH_DATA"},
        {WOULD_BLOCK, "WOULD_BLOCK"},
        {TIMED_OUT, "TIMED_OUT"},
        {UNKNOWN_TRANSACTION, "UNKNOWN_TRANSACTION"},
        {FDS_NOT_ALLOWED, "FDS_NOT_ALLOWED"},
    };
    // The first match wins, so of two names with the same value only the earlier would be shown.
    // Success is in the table as well and comes out as "NO_ERROR (0)".
    for (const auto& n : kNames)
        if (n.status == status) return std::string(n.name) + " (" + std::to_string(status) + ")";
    return std::to_string(status);
}

}  // namespace binderctl
