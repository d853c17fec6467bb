/*
 * Carries command lines to an agent's FIFO and brings console lines back, through two
 * implementations of Link. One writes the FIFO directly and follows a separate console; the other
 * types shell lines on a serial port and reads the same port. Both write through writeAll, read
 * through a LineSource and report failure by throwing Error. On the serial side the two directions
 * depend on each other: send remembers what it typed so that nextLine can drop the echo, and
 * shellLine has the set print the noPipeLine text, which nextLine turns into an Error.
 */
#include "Link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <platform/Clock.h>

#include <cerrno>
#include <cstring>

namespace atctl {

namespace {

// The agent makes its FIFO, prints its start lines, then opens the FIFO: a reader may
// be this far behind the FIFO.
constexpr int kReaderTries = 20;
constexpr uint64_t kReaderPauseMicros = 50000;

// Loops because write may take only part of the bytes; `done` marks where the next attempt goes
// on. A full non-blocking descriptor or an interrupting signal costs a pause of 1 ms, with no
// limit on the number of retries.
void writeAll(int fd, const std::string& bytes, const std::string& name) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            platform::sleepMicros(1000);
        } else {
            throw Error(errno == EPIPE ? "nobody reads " + name + " any more" : "cannot write " + name + ": " + strerror(errno));
        }
    }
}

// Within single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

class PipeLink : public Link {
public:
    PipeLink(const std::string& pipePath, const std::string& consolePath)
        : mConsole(followConsole(consolePath)), mPipePath(pipePath), mConsolePath(consolePath) {
        openPipe();
    }
    ~PipeLink() override { close(mFd); }

    void send(const Command& command) override {
        // An agent started anew made a FIFO of its own: write into that one.
        struct stat now, held;
        // Device and inode together identify a file, so a difference means the path now names
        // another FIFO than the descriptor held. If the path cannot be examined, the held
        // descriptor stays in use.
        if (stat(mPipePath.c_str(), &now) == 0 && fstat(mFd, &held) == 0 &&
            (now.st_ino != held.st_ino || now.st_dev != held.st_dev)) {
            close(mFd);
            // openPipe may throw before it sets mFd; with -1 here the destructor cannot close a
            // descriptor number that was already given back.
            mFd = -1;
            openPipe();
        }
        writeAll(mFd, command.line + "\n", mPipePath);
    }
    bool nextLine(std::string& line, uint64_t deadline) override { return mConsole->next(line, deadline); }
    void drain() override { mConsole->drain(); }
    std::string describe() const override { return "pipe " + mPipePath + ", console " + mConsolePath; }

private:
    std::unique_ptr<LineSource> mConsole;
    std::string mPipePath;
    std::string mConsolePath;
    int mFd = -1;

    void openPipe() {
        struct stat st;
        if (stat(mPipePath.c_str(), &st) != 0)
            throw Error(errno == ENOENT ? "no pipe " + mPipePath : "cannot reach " + mPipePath + ": " + strerror(errno));
        // A regular file at this path would open without complaint and swallow the commands, so
        // the type is checked before the open.
        if (!S_ISFIFO(st.st_mode)) throw Error(mPipePath + " is not a FIFO");
        for (int attempt = 0;; ++attempt) {
            // Without O_NONBLOCK this open would wait for a reader for ever; with it a FIFO nobody
            // reads fails at once with ENXIO, the one error worth retrying. The last failure is
            // attempt 20, after 20 pauses of 50 ms, so about one second in all.
            mFd = open(mPipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (mFd >= 0) break;
            if (errno != ENXIO) throw Error("cannot open " + mPipePath + ": " + strerror(errno));
            if (attempt == kReaderTries) throw Error("nobody reads " + mPipePath + " (is the agent running?)");
            platform::sleepMicros(kReaderPauseMicros);
        }
        // Non-blocking mode was needed only for the open. From here a full FIFO makes write wait
        // for the reader.
        fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
    }
};

// B0 doubles as the mark for a rate not in the list, which is what validBaud tests for.
speed_t speedOf(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 921600: return B921600;
        case 1500000: return B1500000;
        case 3000000: return B3000000;
        default: return B0;
    }
}

class SerialLink : public Link {
public:
    SerialLink(const std::string& device, int baud, const std::string& pipePath)
        : mDevice(device), mPipePath(pipePath), mNoPipe(noPipeLine(pipePath)) {
        // O_NOCTTY keeps the port from becoming this process's controlling terminal. O_NONBLOCK
        // stays set afterwards, so writeAll can meet EAGAIN on this descriptor.
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) throw Error("cannot open " + device + ": " + strerror(errno));
        termios tio;
        if (tcgetattr(fd, &tio) != 0) {
            // close may overwrite errno, so it is saved for the message. The descriptor is closed
            // by hand because a constructor that throws never gets its destructor run.
            const int error = errno;
            close(fd);
            throw Error(device + " is not a serial port: " + strerror(error));
        }
        // Bytes as they are on this end: the set's own terminal echoes and edits lines.
        cfmakeraw(&tio);
        // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
        tio.c_cflag |= CLOCAL | CREAD;
        // `baud` has to be a rate validBaud accepts: any other gives B0, which termios takes as a
        // request to hang up.
        cfsetispeed(&tio, speedOf(baud));
        cfsetospeed(&tio, speedOf(baud));
        if (tcsetattr(fd, TCSANOW, &tio) != 0) {
            const int error = errno;
            close(fd);
            throw Error("cannot set up " + device + ": " + strerror(error));
        }
        // What the set printed before now is not followed.
        tcflush(fd, TCIFLUSH);
        mFd = fd;
        // The reader gets a duplicate descriptor, so the destructor's close of mFd does not close
        // the one handed over here.
        mConsole = std::make_unique<LineSource>(dup(fd), device);
    }
    ~SerialLink() override { close(mFd); }

    void send(const Command& command) override {
        // Stored before writing, so the echo can be recognised whenever it arrives.
        mTyped = shellLine(command, mPipePath);
        writeAll(mFd, mTyped + "\n", mDevice);
    }

    bool nextLine(std::string& line, uint64_t deadline) override {
        while (mConsole->next(line, deadline)) {
            // The echo comes first, perhaps behind a prompt.
            if (!mTyped.empty() && line.size() >= mTyped.size() &&
                line.compare(line.size() - mTyped.size(), mTyped.size(), mTyped) == 0) {
                mTyped.clear();
                continue;
            }
            // The typed shell line contains this text too, but only a line equal to it as a whole
            // counts, so an echo does not raise the Error.
            if (line == mNoPipe) throw Error("no pipe " + mPipePath + " on the set behind " + mDevice);
            return true;
        }
        return false;
    }
    void drain() override { mConsole->drain(); }
    std::string describe() const override { return "serial " + mDevice + ", pipe " + mPipePath; }

private:
    std::string mDevice;
    std::string mPipePath;
    std::string mNoPipe;
    std::string mTyped;  // the shell line whose echo is still to come
    int mFd = -1;
    std::unique_ptr<LineSource> mConsole;
};

}  // namespace

std::unique_ptr<Link> openPipeLink(const std::string& pipePath, const std::string& consolePath) {
    return std::make_unique<PipeLink>(pipePath, consolePath);
}

std::unique_ptr<Link> openSerialLink(const std::string& device, int baud, const std::string& pipePath) {
    return std::make_unique<SerialLink>(device, baud, pipePath);
}

// Gives test -p 'P' && echo 'C' >'P' || echo 'atctl: no pipe P'. The test matters because a bare
// redirection would create a regular file where the FIFO is missing. The last echo also runs when
// the write into the FIFO fails.
std::string shellLine(const Command& command, const std::string& pipePath) {
    const std::string pipe = shellQuote(pipePath);
    return "test -p " + pipe + " && echo " + shellQuote(command.line) + " >" + pipe + " || echo " +
           shellQuote(noPipeLine(pipePath));
}

std::string noPipeLine(const std::string& pipePath) {
    return "atctl: no pipe " + pipePath;
}

bool validBaud(int baud) {
    return speedOf(baud) != B0;
}

}  // namespace atctl
