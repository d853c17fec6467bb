// A record of what a listener heard, safe to fill from binder threads while the
// test reads it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class EventLog {
public:
    void add(std::string entry);
    // Adds "name(a,b,c)".
    void add(const char* name, int32_t a, int32_t b, int32_t c);
    // A copy of everything added so far, in order.
    std::vector<std::string> events() const;

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mEvents;
};

}  // namespace testsupport
