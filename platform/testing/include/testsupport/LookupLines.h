// What a client class prints while it looks up a service that is not registered:
// per attempt the library's waits ("Waiting for service NAME..."), a warning
// between attempts, then one error and the lock-time warning of its lookup lock.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct LookupTexts {
    const char* tag;          // the client's log tag, e.g. "TvManager"
    const char* serviceName;  // the registered name it looks up, e.g. "zorva.TvManager"
    const char* warning;      // the text between attempts
    const char* failure;      // the text after the last attempt
};

struct LookupLines {
    // One letter a line: 'i' for a run of the library's waits, 'W' the warning, 'E'
    // the error, 'L' the lock-time warning, '?' any other line (kept in `others`).
    std::string shape;
    int waits = 0;
    long lockSeconds = -1;  // whole seconds of the lock-time warning
    std::vector<std::string> others;
};

// Classifies `lines` (as splitLines gives them) printed by the calling thread of
// this process: the log lines must carry its process and thread ids.
LookupLines classifyLookup(const std::vector<std::string>& lines, const LookupTexts& texts);

}  // namespace testsupport
