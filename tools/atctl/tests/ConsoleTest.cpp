// Following a console (a growing file, a FIFO) and the two links: the pipe with its
// errors, and a serial console (a pseudo-terminal here) with its echo.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <platform/Clock.h>

#include <string>

#include "Link.h"
#include "TempDir.h"

namespace atctl {
namespace {

using atctltest::TempDir;

// Opens and closes the file on each call, as a separate writer would, and creates it if needed. A
// failed ASSERT leaves only this helper, not the test that called it.
void append(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
}

// A clock on which waiting for a line that is not there takes no real time.
class ConsoleTest : public testing::Test {
protected:
    // A deadline one second ahead on the manual clock. It is worked out anew for each call,
    // because a wait that found nothing may have moved the clock.
    uint64_t soon() { return nowMicros() + 1000000; }

    platform::ManualClock mClock;
    // Holds the address of mClock, so it must be declared after it: members are destroyed in
    // reverse order, and the clock must still exist when this one goes.
    platform::ScopedClock mUse{&mClock};
    TempDir mDir{"atctl-test"};
};

TEST_F(ConsoleTest, ALogFileIsFollowedFromItsEnd) {
    const std::string log = mDir / "console";
    // Leaves the file in the middle of a line, so that following starts inside "partial ".
    append(log, "before\npartial ");
    std::unique_ptr<LineSource> console = followConsole(log);
    std::string line;
    EXPECT_FALSE(console->next(line, soon()));
    append(log, "line\r\nnext\nopen");
    ASSERT_TRUE(console->next(line, soon()));
    // What came before the start is not followed, not even the end of a line begun then.
    EXPECT_EQ(line, "line");
    ASSERT_TRUE(console->next(line, soon()));
    EXPECT_EQ(line, "next");
    // "open" has no newline yet: it must be held back, then joined with " ended" once the rest
    // arrives.
    EXPECT_FALSE(console->next(line, soon()));
    append(log, " ended\n");
    ASSERT_TRUE(console->next(line, soon()));
    EXPECT_EQ(line, "open ended");
}

TEST_F(ConsoleTest, ALogCutBackIsFollowedFromItsNewStart) {
    const std::string log = mDir / "console";
    append(log, "an old log that goes\n");
    std::unique_ptr<LineSource> console = followConsole(log);
    // The file is now shorter than the position reached so far; a reader that kept its old offset
    // would miss "fresh".
    ASSERT_EQ(truncate(log.c_str(), 0), 0);
    append(log, "fresh\n");
    std::string line;
    ASSERT_TRUE(console->next(line, soon()));
    EXPECT_EQ(line, "fresh");
}

TEST_F(ConsoleTest, DrainDropsWhatHasComeSoFar) {
    const std::string log = mDir / "console";
    append(log, "");
    std::unique_ptr<LineSource> console = followConsole(log);
    // One whole line and one begun. drain() must drop both, and must not put "old open " in front
    // of "new".
    append(log, "old\nold open ");
    console->drain();
    append(log, "new\n");
    std::string line;
    ASSERT_TRUE(console->next(line, soon()));
    EXPECT_EQ(line, "new");
}

TEST_F(ConsoleTest, AFifoIsFollowedAcrossItsWriters) {
    const std::string fifo = mDir / "console";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening must not block, although a FIFO opened for reading normally waits for a writer.
    std::unique_ptr<LineSource> console = followConsole(fifo);
    std::string line;
    EXPECT_FALSE(console->next(line, soon()));  // no writer yet
    // Each text comes from a writer of its own that closes straight away. A FIFO without writers
    // reads as ended, and the console must treat that as silence and pick up the next writer.
    for (const char* text : {"first\n", "second\n"}) {
        const int writer = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        ASSERT_GT(write(writer, text, strlen(text)), 0);
        close(writer);
        ASSERT_TRUE(console->next(line, soon()));
        // `line` comes without its newline, so it is put back for the comparison.
        EXPECT_EQ(line + "\n", text);
        EXPECT_FALSE(console->next(line, soon()));  // the writer has gone
    }
}

// A pipe (standard input from `autotest | atctl run`, CI's /dev/null) that ends is the
// end of the console, not a wait for lines that cannot come.
TEST_F(ConsoleTest, AConsoleThatEndsIsAnErrorAtOnce) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    LineSource piped(ends[0], "(standard input)");
    ASSERT_EQ(write(ends[1], "last\n", 5), 5);
    close(ends[1]);
    std::string line;
    ASSERT_TRUE(piped.next(line, soon()));
    EXPECT_EQ(line, "last");
    const uint64_t before = nowMicros();
    try {
        piped.next(line, soon());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "the console (standard input) ended");
    }
    EXPECT_EQ(nowMicros(), before);  // not one wait on the clock

    LineSource null(open("/dev/null", O_RDONLY), "/dev/null");
    EXPECT_THROW(null.next(line, soon()), Error);
}

TEST_F(ConsoleTest, AConsoleThatCannotBeReadIsOneClearError) {
    // The second path names the folder itself. Both errors must come from followConsole, since
    // next() is never called here.
    const std::pair<std::string, std::string> cases[] = {
        {mDir / "missing", "cannot read the console " + (mDir / "missing") + ": No such file or directory"},
        {mDir / "", "cannot read the console " + (mDir / "") + ": Is a directory"},
    };
    for (const auto& [path, message] : cases) {
        try {
            followConsole(path);
            // Reached only if nothing was thrown; without it a missing error would pass unnoticed.
            ADD_FAILURE() << path;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST_F(ConsoleTest, ThePipeMustBeAFifoWithAReader) {
    const std::string console = mDir / "console";
    append(console, "");
    append(mDir / "plain", "");
    // Nobody opens this FIFO for reading. A plain blocking open for writing would hang on it, so
    // the link has to find out without waiting.
    ASSERT_EQ(mkfifo((mDir / "fifo").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {mDir / "missing", "no pipe " + (mDir / "missing")},
        {mDir / "plain", mDir / "plain" + " is not a FIFO"},
        {mDir / "fifo", "nobody reads " + (mDir / "fifo") + " (is the agent running?)"},
    };
    for (const auto& [pipe, message] : cases) {
        try {
            openPipeLink(pipe, console);
            ADD_FAILURE() << pipe;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST_F(ConsoleTest, ThePipeGetsTheLineAndTheConsoleGivesWhatCameAfter) {
    const std::string console = mDir / "console", fifo = mDir / "fifo";
    append(console, "earlier\n");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening the reading end with O_NONBLOCK succeeds without a writer, and it gives openPipeLink
    // the reader it insists on.
    const int agent = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(agent, 0);
    std::unique_ptr<Link> link = openPipeLink(fifo, console);
    Command command;
    // The number is written in hex to tell the text sent from the number parsed: 0x2c is 2 * 16 +
    // 12 = 44.
    ASSERT_EQ(parseCommand("17 0x2c", command), "");
    link->send(command);
    char bytes[64] = {};
    // Seven characters and a newline. The pipe gets the command as it was written, while the
    // result line below names it in decimal.
    EXPECT_EQ(read(agent, bytes, sizeof bytes), 8);
    EXPECT_STREQ(bytes, "17 0x2c\n");
    append(console, "AT_RESULT 17 44 PASS\n");
    std::string line;
    // "earlier" was in the file before the link was opened and is not delivered.
    ASSERT_TRUE(link->nextLine(line, soon()));
    EXPECT_EQ(line, "AT_RESULT 17 44 PASS");
    close(agent);
    // With the last reader closed, a write raises SIGPIPE, which by default would end the test
    // program. Ignored, the write fails with an error that send can report.
    signal(SIGPIPE, SIG_IGN);  // as atctl does
    try {
        link->send(command);
        ADD_FAILURE() << "wrote to a pipe nobody reads";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "nobody reads " + fifo + " any more");
    }
}

// An agent started anew (after an on-timeout that restarted it) makes a fresh FIFO at the
// same path; the old one has no reader any more.
TEST_F(ConsoleTest, ThePipeOfAnAgentStartedAnewIsTheOneWritten) {
    const std::string console = mDir / "console", fifo = mDir / "fifo";
    append(console, "");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int first = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::unique_ptr<Link> link = openPipeLink(fifo, console);
    close(first);
    ASSERT_EQ(unlink(fifo.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int second = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(second, 0);
    Command command;
    ASSERT_EQ(parseCommand("17 44", command), "");
    signal(SIGPIPE, SIG_IGN);
    link->send(command);
    char bytes[64] = {};
    EXPECT_EQ(read(second, bytes, sizeof bytes), 6);
    EXPECT_STREQ(bytes, "17 44\n");
    close(second);
}

// The set's end of a serial line: a pseudo-terminal whose other end atctl opens.
class SerialTest : public ConsoleTest {
protected:
    void SetUp() override {
        // O_NOCTTY keeps the terminal from becoming the test program's controlling terminal.
        mSet = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(mSet, 0);
        // The other end can be opened only after grantpt and unlockpt, so both come before the
        // name is handed out.
        ASSERT_EQ(grantpt(mSet), 0);
        ASSERT_EQ(unlockpt(mSet), 0);
        mDevice = ptsname(mSet);
    }
    void TearDown() override { close(mSet); }

    void print(const std::string& text) { ASSERT_EQ(write(mSet, text.data(), text.size()), ssize_t(text.size())); }
    // Reads on until a newline has come, since one read may return only part of what was typed. It
    // blocks if no newline is ever sent.
    std::string typed() {
        std::string text;
        char bytes[512];
        ssize_t n;
        while (text.find('\n') == std::string::npos && (n = read(mSet, bytes, sizeof bytes)) > 0) text.append(bytes, n);
        return text;
    }

    int mSet = -1;
    std::string mDevice;
};

TEST_F(SerialTest, ACommandIsTypedAsAShellLineAndItsEchoIsNotConsole) {
    // The blank in the pipe's path shows that the path is quoted wherever the shell line uses it.
    std::unique_ptr<Link> link = openSerialLink(mDevice, 115200, "/Customer/test pipe");
    Command command;
    ASSERT_EQ(parseCommand("17 8", command), "");
    link->send(command);
    const std::string shell =
        "test -p '/Customer/test pipe' && echo '17 8' >'/Customer/test pipe' || echo 'atctl: no pipe /Customer/test pipe'";
    EXPECT_EQ(typed(), shell + "\n");
    EXPECT_EQ(shellLine(command, "/Customer/test pipe"), shell);
    // The set's shell echoes the line behind its prompt; then its output comes, then the
    // next prompt ahead of the agent's lines.
    print("set# " + shell + "\r\nset# get command 17 8\r\n\r\n28\r\n" + shell + "\r\nAT_RESULT 17 8 PASS\r\n");
    std::string line;
    // Only the first copy of the shell line, the echo, is swallowed; the second is delivered like
    // other output. Both copies contain the words "atctl: no pipe", and neither may be taken for
    // that error.
    for (const char* expected : {"set# get command 17 8", "", "28", shell.c_str(), "AT_RESULT 17 8 PASS"}) {
        ASSERT_TRUE(link->nextLine(line, soon()));
        EXPECT_EQ(line, expected);
    }
}

TEST_F(SerialTest, ASetWithoutThePipeSaysSo) {
    std::unique_ptr<Link> link = openSerialLink(mDevice, 9600, "/Customer/testpipe");
    Command command;
    ASSERT_EQ(parseCommand("17 8", command), "");
    link->send(command);
    // typed() returns the shell line with its newline, so printing it back plays the echo, and the
    // message follows on a line of its own.
    print(typed() + "atctl: no pipe /Customer/testpipe\r\n");
    std::string line;
    try {
        link->nextLine(line, soon());
        ADD_FAILURE() << line;
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "no pipe /Customer/testpipe on the set behind " + mDevice);
    }
}

TEST_F(SerialTest, OnlyTerminalsAreSerialConsoles) {
    append(mDir / "plain", "");
    try {
        openSerialLink(mDir / "plain", 115200, "/Customer/testpipe");
        ADD_FAILURE();
    } catch (const Error& e) {
        // The end of the message is the system's text for ENOTTY, which terminal calls give on a
        // plain file.
        EXPECT_EQ(e.what(), mDir / "plain" + " is not a serial port: Inappropriate ioctl for device");
    }
}

}  // namespace
}  // namespace atctl
