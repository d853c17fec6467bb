// The console the agent prints on, followed line by line from a descriptor: a log file
// being appended, a FIFO, a character device (a serial port).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace atctl {

// An I/O failure of atctl's own (no pipe, no reader, console unreadable), in one line.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Microseconds on the system's clock.
uint64_t nowMicros();

class LineSource {
public:
    // Takes `fd` over; `name` is what errors call it. The end of a regular file is
    // where it grows; with `reopened` (a FIFO opened by its name) the end of a writer,
    // after which another may come; any other end (a pipe, a terminal hung up,
    // /dev/null) is the console's end, an Error.
    LineSource(int fd, std::string name, bool reopened = false);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next whole line, without its "\n" and a "\r" before it; false once the clock
    // reaches `deadline` (microseconds) first. A line not ended yet is kept for later.
    // Throws Error when the descriptor cannot be read.
    bool next(std::string& line, uint64_t deadline);
    // Drops everything that has arrived so far, ended lines and the open one.
    void drain();

private:
    // Reads what is there; false when nothing was.
    bool readMore();

    int mFd;
    std::string mName;
    std::string mBuffer;
    bool mRegularFile = false;
    bool mEndIsFinal = false;
};

// Follows the console at `path`: a regular file from its current end on, a FIFO or a
// character device from now on; "-" is standard input (read from its start, if it is
// a file). Throws Error.
std::unique_ptr<LineSource> followConsole(const std::string& path);

}  // namespace atctl
