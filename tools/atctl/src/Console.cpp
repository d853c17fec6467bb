/*
 * Turns a descriptor into whole console lines with a deadline. followConsole() opens and checks
 * the source, and LineSource then owns the descriptor, collects its bytes in one buffer and cuts
 * lines from it. Reads do not block; waiting is done by short sleeps in next().
 */
#include "Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <platform/Clock.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace atctl {

namespace {

// How often a console with nothing new is looked at again.
constexpr uint64_t kPollMicros = 10000;

}  // namespace

uint64_t nowMicros() {
    const timeval t = platform::now();
    return uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_usec);
}

LineSource::LineSource(int fd, std::string name, bool reopened) : mFd(fd), mName(std::move(name)) {
    struct stat st;
    mRegularFile = fstat(mFd, &st) == 0 && S_ISREG(st.st_mode);
    mEndIsFinal = !mRegularFile && !reopened;
    fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) | O_NONBLOCK);
}

LineSource::~LineSource() {
    close(mFd);
}

// Lines already in the buffer are handed out before the deadline is looked at and before more is
// read, so ended lines that arrived ahead of an error are not lost to it.
bool LineSource::next(std::string& line, uint64_t deadline) {
    for (;;) {
        const size_t end = mBuffer.find('\n');
        if (end != std::string::npos) {
            line = mBuffer.substr(0, end);
            mBuffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        const uint64_t now = nowMicros();
        if (now >= deadline) return false;
        // The sleep is cut to the time left: with 4000 microseconds to go it lasts 4000, not
        // 10000.
        if (!readMore()) platform::sleepMicros(std::min(kPollMicros, deadline - now));
    }
}

void LineSource::drain() {
    while (readMore()) {
    }
    mBuffer.clear();
}

bool LineSource::readMore() {
    if (mRegularFile) {
        // A log file cut back (rotated in place) is followed from its new start.
        struct stat st;
        const off_t at = lseek(mFd, 0, SEEK_CUR);
        // A read position of 5000 in a file now 200 bytes long would find nothing new until the
        // file outgrew it.
        if (fstat(mFd, &st) == 0 && at > st.st_size) lseek(mFd, 0, SEEK_SET);
    }
    char chunk[4096];
    const ssize_t n = read(mFd, chunk, sizeof chunk);
    if (n > 0) {
        mBuffer.append(chunk, size_t(n));
        return true;
    }
    if (n == 0 && mEndIsFinal) throw Error("the console " + mName + " ended");
    // 0: the end of a file, or a FIFO without a writer; either may grow again.
    if (n == 0 || errno == EAGAIN || errno == EINTR) return false;
    throw Error("cannot read the console " + mName + ": " + strerror(errno));
}

std::unique_ptr<LineSource> followConsole(const std::string& path) {
    int fd;
    if (path == "-") {
        if (isatty(STDIN_FILENO)) throw Error("no console: give --console PATH or --serial DEVICE");
        fd = dup(STDIN_FILENO);
    } else {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) throw Error("cannot read the console " + path + ": " + strerror(errno));
    struct stat st;
    // The error code is saved here because close() may change errno before the message is built.
    const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
        close(fd);
        throw Error("cannot read the console " + path + ": " + strerror(error));
    }
    // Old log content is skipped, so a result line from an earlier run cannot answer a new
    // command.
    if (S_ISREG(st.st_mode) && path != "-") lseek(fd, 0, SEEK_END);
    const bool stdinput = path == "-";
    return std::make_unique<LineSource>(fd, stdinput ? "(standard input)" : path, S_ISFIFO(st.st_mode) && !stdinput);
}

}  // namespace atctl
