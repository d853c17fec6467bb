// The process-status query of the service manager (handle 0): binderd's own view of
// every process, the calls in flight, the one-way calls queued per object and the
// death notices pending. binderd writes the reply, binderctl reads it; PROTOCOL.md
// gives the reply's layout.
#pragma once

#include <cstdint>

namespace binderwire {

// The request is the service manager's interface token and nothing else.
constexpr uint32_t kProcessStatusTransaction = 0x5f505354;  // '_PST'
constexpr int32_t kProcessStatusVersion = 2;

// Bits of the reply's flags word.
enum : int32_t {
    PS_TRUNCATED = 0x1,  // the reply reached its size limit: records are missing
};

// A thread number that stands for none: a call still queued for a free thread, or
// one whose caller has gone or does not wait (one-way).
constexpr int32_t kNoThread = -1;

}  // namespace binderwire
