// A shell command run from atctl (a script's `on-timeout`), with a time limit.
#pragma once

#include <functional>
#include <string>

namespace atctl {

// Runs `command` with /bin/sh -c, standard input from /dev/null, and hands each line of
// its standard output and error to `onLine`. Returns its exit status, 128 + N when
// signal N ended it, or -1 when it did not end within `seconds` (then it and the
// processes it started are killed). Throws Error when it cannot be started.
int runShell(const std::string& command, double seconds, const std::function<void(const std::string&)>& onLine);

}  // namespace atctl
