// Captures what this process writes to standard output (stdio and raw writes alike)
// while the object lives.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace channelmanagertest {

class StdoutCapture {
public:
    StdoutCapture() {
        fflush(stdout);
        mFile = tmpfile();
        mSaved = dup(STDOUT_FILENO);
        dup2(fileno(mFile), STDOUT_FILENO);
    }
    ~StdoutCapture() {
        restore();
        fclose(mFile);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture; the lines written meanwhile, without their newlines.
    std::vector<std::string> lines() {
        restore();
        std::string text;
        rewind(mFile);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, mFile)) > 0) text.append(buffer, n);
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

private:
    void restore() {
        if (mSaved < 0) return;
        fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
        mSaved = -1;
    }
    FILE* mFile = nullptr;
    int mSaved = -1;
};

}  // namespace channelmanagertest
