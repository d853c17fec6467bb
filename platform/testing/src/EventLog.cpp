/*
 * Appends text entries to one mutex-guarded list and hands out copies of it; the formatting add()
 * leaves locking to the other, whose mutex is not recursive.
 */
#include <testsupport/EventLog.h>

namespace testsupport {

void EventLog::add(std::string entry) {
    std::lock_guard<std::mutex> guard(mMutex);
    mEvents.push_back(std::move(entry));
}

void EventLog::add(const char* name, int32_t a, int32_t b, int32_t c) {
    add(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
        ")");
}

std::vector<std::string> EventLog::events() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mEvents;
}

}  // namespace testsupport
