// Captures what a process writes to one of its standard file descriptors, at the
// descriptor level, so that writes of every library (and of stdio) are seen.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platformtest {

class OutputCapture {
public:
    explicit OutputCapture(int fd = STDOUT_FILENO) : mFd(fd) {
        fflush(nullptr);
        mFile = tmpfile();
        mSaved = dup(mFd);
        dup2(fileno(mFile), mFd);
    }
    ~OutputCapture() {
        restore();
        fclose(mFile);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Ends the capture and returns everything written since it started.
    std::string finish() {
        restore();
        std::string text;
        rewind(mFile);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, mFile)) > 0) text.append(buffer, n);
        return text;
    }

    // What has reached the descriptor so far, without flushing stdio first.
    std::string peek() const {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = pread(fileno(mFile), buffer, sizeof buffer, off_t(text.size()))) > 0)
            text.append(buffer, size_t(n));
        return text;
    }

private:
    void restore() {
        if (mSaved < 0) return;
        fflush(nullptr);
        dup2(mSaved, mFd);
        close(mSaved);
        mSaved = -1;
    }

    int mFd;
    int mSaved = -1;
    FILE* mFile = nullptr;
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no newline>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline int currentTid() {
    return int(syscall(SYS_gettid));
}

}  // namespace platformtest
