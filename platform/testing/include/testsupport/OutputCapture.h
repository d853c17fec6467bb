// Captures what a process writes to one of its standard file descriptors, at the
// descriptor level, so that writes of every library (and of stdio) are seen.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class OutputCapture {
public:
    explicit OutputCapture(int fd = STDOUT_FILENO);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Ends the capture and returns everything written since it started.
    std::string finish();
    // What has reached the descriptor so far, without flushing stdio first.
    std::string peek() const;

private:
    void restore();

    int mFd;
    int mSaved = -1;
    FILE* mFile = nullptr;
};

// What `fn` writes to standard output while it runs.
std::string captureStdout(const std::function<void()>& fn);

// The lines of `text` without their newlines; a last line without one is marked "<no newline>".
std::vector<std::string> splitLines(const std::string& text);

// The kernel's id of the calling thread, as log lines show it.
int currentTid();

}  // namespace testsupport
