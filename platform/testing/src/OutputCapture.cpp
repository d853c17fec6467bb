/*
 * Points a file descriptor at a temporary file, reads back what was written there, and puts the
 * descriptor back once, from finish() or the destructor.
 */
#include <testsupport/OutputCapture.h>

#include <sys/syscall.h>

namespace testsupport {

OutputCapture::OutputCapture(int fd) : mFd(fd) {
    // Text still buffered belongs to the old destination, so it has to leave before dup2 switches
    // the descriptor.
    fflush(nullptr);
    mFile = tmpfile();
    mSaved = dup(mFd);
    dup2(fileno(mFile), mFd);
}

OutputCapture::~OutputCapture() {
    restore();
    fclose(mFile);
}

std::string OutputCapture::finish() {
    restore();
    std::string text;
    rewind(mFile);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, mFile)) > 0) text.append(buffer, n);
    return text;
}

std::string OutputCapture::peek() const {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // pread leaves alone the file offset that the redirected descriptor shares, so later writes
    // still append. Nothing is flushed here: text still in stdio's buffers does not show.
    while ((n = pread(fileno(mFile), buffer, sizeof buffer, off_t(text.size()))) > 0)
        text.append(buffer, size_t(n));
    return text;
}

void OutputCapture::restore() {
    if (mSaved < 0) return;
    fflush(nullptr);
    dup2(mSaved, mFd);
    close(mSaved);
    mSaved = -1;
}

std::string captureStdout(const std::function<void()>& fn) {
    OutputCapture out;
    fn();
    return out.finish();
}

// "a\nb" gives "a" and "b<no newline>", "a\n" gives just "a", and an empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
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

int currentTid() {
    return int(syscall(SYS_gettid));
}

}  // namespace testsupport
