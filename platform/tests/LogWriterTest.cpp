// The console log writer: exact lines for each kind of text, the ids on every line,
// whole lines from concurrent threads, and the assert path.
#include <android/log.h>
#include <gtest/gtest.h>
#include <platform/Console.h>

#include <csignal>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include <testsupport/OutputCapture.h>
#include <testsupport/Pattern.h>

namespace {

using testsupport::currentTid;
using testsupport::OutputCapture;
using testsupport::splitLines;

// Each value selects one library function in logVia(), so that the same text can be sent down
// different paths and the results compared.
enum class Entry { Write, BufWrite, Print, VPrint, BufPrint };

// __android_log_vprint takes a va_list, which has to come from a variadic function; this one wraps
// its arguments and returns the writer's result.
int vprintVia(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int rc = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return rc;
}

// The print entries get the text as their format string, as the libraries' callers pass it.
int logVia(Entry entry, int prio, const char* tag, const char* text) {
    switch (entry) {
        case Entry::Write:
            return __android_log_write(prio, tag, text);
        case Entry::BufWrite:
            // The buffer ids, 3 here and 1 for BufPrint, leave no trace in the expected lines.
            return __android_log_buf_write(3, prio, tag, text);
        case Entry::Print:
            // The 0 is a surplus argument that formatting ignores; this holds as long as the texts
            // in the table contain no percent sign.
            return __android_log_print(prio, tag, text, 0);
        case Entry::VPrint:
            return vprintVia(prio, tag, text, 0);
        case Entry::BufPrint:
            return __android_log_buf_print(1, prio, tag, text, 0);
    }
    // Reached only with a value outside the enum; the caller's check for 0 then fails.
    return -1;
}

// Expected lines are written with "{ids}" where the writer puts "<pid> <tid>".
std::string withIds(const std::vector<std::string>& lines) {
    // These are the ids of the calling thread, so the expected text has to be built on the thread
    // that logged.
    const std::string ids = std::to_string(getpid()) + " " + std::to_string(currentTid());
    std::string text;
    for (std::string line : lines) {
        size_t at = line.find("{ids}");
        // Five is the length of "{ids}": with pid 12 and thread 12, "W/       t( {ids}): a"
        // becomes "W/       t( 12 12): a". Only the first placeholder in a line is replaced.
        if (at != std::string::npos) line.replace(at, 5, ids);
        text += line + "\n";
    }
    return text;
}

std::string repeat(char c, size_t n) {
    return std::string(n, c);
}

// Twelve lines of 99 characters, each with its newline: 1200 characters in all.
std::string twelveLines() {
    std::string text;
    for (int i = 0; i < 12; ++i) text += repeat('x', 99) + "\n";
    return text;
}

// One call and the exact output it must give. The lines are stored without their newlines, an
// empty list means that nothing may be printed, and a null tag is a valid input.
struct WriterCase {
    const char* name;
    Entry entry;
    int prio;
    const char* tag;
    std::string text;
    std::vector<std::string> lines;
};

// The cases pin down these rules: text is split at newlines, one final newline is dropped, each
// piece is cut to 127 characters, and the tag is right-aligned in eight columns. The print entries
// also limit the whole formatted text to 1023 characters before it is split. Priorities 2 to 7
// give V, D, I, W, E and F, and the other values tried give X.
std::vector<WriterCase> writerCases() {
    // At 99 characters a piece stays below the 127-character cut, so the long cases show the limit
    // on the whole text alone.
    const std::string l99 = repeat('x', 99);
    return {
        {"trailing newline ends the line, no empty line after it",
         Entry::Print,
         5,
         "TvManager",
         "TvManagerService not published, waiting...\n",
         {"W/TvManager( {ids}): TvManagerService not published, waiting..."}},
        {"short tag right-aligned in eight", Entry::Write, 6, "Parcel", "bad", {"E/  Parcel( {ids}): bad"}},
        {"null tag is eight spaces", Entry::Write, 4, nullptr, "hello", {"I/        ( {ids}): hello"}},
        {"empty tag is eight spaces", Entry::Print, 4, "", "hello", {"I/        ( {ids}): hello"}},
        {"tag longer than eight printed whole",
         Entry::Write,
         3,
         "ScanManagerImpl",
         "x",
         {"D/ScanManagerImpl( {ids}): x"}},
        {"two newlines in a row give an empty line",
         Entry::Write,
         3,
         "t",
         "a\n\nb",
         {"D/       t( {ids}): a", "D/       t( {ids}): ", "D/       t( {ids}): b"}},
        {"empty text prints nothing", Entry::Write, 5, "t", "", {}},
        {"empty format prints nothing", Entry::Print, 5, "t", "", {}},
        {"lone newline is one empty line", Entry::Write, 5, "t", "\n", {"W/       t( {ids}): "}},
        {"leading newline gives an empty first line",
         Entry::Write,
         5,
         "t",
         "\nx",
         {"W/       t( {ids}): ", "W/       t( {ids}): x"}},
        {"only the very last newline is dropped",
         Entry::Write,
         5,
         "t",
         "a\n\n",
         {"W/       t( {ids}): a", "W/       t( {ids}): "}},
        {"300 characters cut to 127",
         Entry::Write,
         5,
         "t",
         repeat('a', 300),
         {"W/       t( {ids}): " + repeat('a', 127)}},
        {"127 characters kept whole",
         Entry::Write,
         5,
         "t",
         repeat('c', 127),
         {"W/       t( {ids}): " + repeat('c', 127)}},
        {"cut drops the rest of its piece only",
         Entry::BufWrite,
         5,
         "t",
         "a\n" + repeat('b', 200) + "\nnext",
         {"W/       t( {ids}): a", "W/       t( {ids}): " + repeat('b', 127), "W/       t( {ids}): next"}},
        {"write has no length limit",
         Entry::Write,
         2,
         "t",
         twelveLines(),
         {"V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99}},
        // 1023 characters survive formatting: ten whole lines and 23 characters of the eleventh.
        {"print formats into 1023 characters",
         Entry::Print,
         2,
         "t",
         twelveLines(),
         {"V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + repeat('x', 23)}},
        {"vprint formats into 1023 characters",
         Entry::VPrint,
         2,
         "t",
         twelveLines(),
         {"V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99, "V/       t( {ids}): " + l99,
          "V/       t( {ids}): " + l99, "V/       t( {ids}): " + repeat('x', 23)}},
        {"buf_print ignores the buffer id",
         Entry::BufPrint,
         6,
         "binder",
         "line one\nline two\n",
         {"E/  binder( {ids}): line one", "E/  binder( {ids}): line two"}},
        {"priority 0 is X", Entry::Write, 0, "t", "p", {"X/       t( {ids}): p"}},
        {"priority 1 (default) is X", Entry::Write, 1, "t", "p", {"X/       t( {ids}): p"}},
        {"priority 2 is V", Entry::Write, 2, "t", "p", {"V/       t( {ids}): p"}},
        {"priority 3 is D", Entry::Write, 3, "t", "p", {"D/       t( {ids}): p"}},
        {"priority 4 is I", Entry::Write, 4, "t", "p", {"I/       t( {ids}): p"}},
        {"priority 5 is W", Entry::Write, 5, "t", "p", {"W/       t( {ids}): p"}},
        {"priority 6 is E", Entry::Write, 6, "t", "p", {"E/       t( {ids}): p"}},
        {"priority 7 is F", Entry::Write, 7, "t", "p", {"F/       t( {ids}): p"}},
        {"priority 8 (silent) is X", Entry::Write, 8, "t", "p", {"X/       t( {ids}): p"}},
        {"priority 9 is X", Entry::Write, 9, "t", "p", {"X/       t( {ids}): p"}},
        {"negative priority is X", Entry::Write, -1, "t", "p", {"X/       t( {ids}): p"}},
    };
}

TEST(LogWriter, WritesExactLines) {
    for (const WriterCase& c : writerCases()) {
        SCOPED_TRACE(c.name);
        OutputCapture out;
        int rc = logVia(c.entry, c.prio, c.tag, c.text.c_str());
        // finish() puts the descriptor back before the comparison, so a failure message is not
        // swallowed by the capture. It also flushes, so this test does not show when a line left
        // the buffer.
        EXPECT_EQ(out.finish(), withIds(c.lines));
        EXPECT_EQ(rc, 0);
    }
}

TEST(LogWriter, FormatsArguments) {
    OutputCapture out;
    __android_log_print(ANDROID_LOG_INFO, "fmt", "%d of %s, 0x%x", 3, "five", 255);
    // The three-letter tag gets five blanks to fill eight columns, and %x turns 255 into ff.
    EXPECT_EQ(out.finish(), withIds({"I/     fmt( {ids}): 3 of five, 0xff"}));
}

TEST(LogWriter, EachLineCarriesTheCallingThreadsKernelId) {
    int tid = 0;
    OutputCapture out;
    // A plain int is enough to carry the id out, because join() makes the thread's write visible
    // before it is read below.
    std::thread other([&tid] {
        tid = currentTid();
        __android_log_write(ANDROID_LOG_WARN, "thread", "from the other thread");
    });
    // Joining before the second call also fixes the order of the two lines.
    other.join();
    __android_log_write(ANDROID_LOG_WARN, "thread", "from the main thread");
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(out.finish(), "W/  thread( " + pid + " " + std::to_string(tid) + "): from the other thread\n" +
                                "W/  thread( " + pid + " " + std::to_string(currentTid()) +
                                "): from the main thread\n");
    // Without a difference between the ids, the comparison above would also pass for a writer that
    // printed the same id on both lines.
    EXPECT_NE(tid, currentTid());
}

TEST(Console, InitConsoleMakesEachLineReachTheConsoleAtOnce) {
    platform::initConsole();
    OutputCapture out;
    __android_log_write(ANDROID_LOG_INFO, "console", "now");
    // peek() does not flush, unlike finish(), so the line is found only if it has already left
    // stdio's buffer.
    EXPECT_EQ(out.peek(), withIds({"I/ console( {ids}): now"}));
}

// Several threads log two-line messages at once; every line must come out whole, with
// its thread's id, and each thread's lines in the order it wrote them.
TEST(LogWriter, LinesOfConcurrentThreadsNeverMix) {
    // Has to stay at ten or below, because the check further down reads the thread number as a
    // single digit.
    constexpr int kThreads = 8;
    constexpr int kMessages = 200;
    platform::initConsole();
    // Sized before the threads start, so each one writes only its own element and the storage
    // never moves under them.
    std::vector<int> tids(kThreads);
    std::string text;
    {
        OutputCapture out;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop changes it while the threads run; tids is shared by
            // reference and outlives them.
            threads.emplace_back([t, &tids] {
                tids[t] = currentTid();
                // A different letter for each thread makes mixed text visible. The longest line,
                // "T7 199 " and 60 letters, has 67 characters, so the 127-character cut does not
                // interfere.
                const std::string body(60, char('a' + t));
                for (int m = 0; m < kMessages; ++m) {
                    __android_log_print(ANDROID_LOG_INFO, "mix", "T%d %d %s\nT%d %d end", t, m, body.c_str(),
                                        t, m);
                }
            });
        }
        // The capture ends only after all threads have finished; a line written later would go to
        // the real output and be missed.
        for (std::thread& th : threads) th.join();
        text = out.finish();
    }

    // Holds two lines per message, 400 for each thread, in the order that thread wrote them. The
    // ids are read only after the joins.
    std::vector<std::vector<std::string>> expected(kThreads);
    const std::string pid = std::to_string(getpid());
    for (int t = 0; t < kThreads; ++t) {
        const std::string prefix =
            "I/     mix( " + pid + " " + std::to_string(tids[t]) + "): T" + std::to_string(t);
        for (int m = 0; m < kMessages; ++m) {
            expected[t].push_back(prefix + " " + std::to_string(m) + " " + std::string(60, char('a' + t)));
            expected[t].push_back(prefix + " " + std::to_string(m) + " end");
        }
    }
    // next[t] is the index of the line due from thread t. Threads may interleave in any way, but a
    // lost, repeated or broken line no longer equals the one due.
    std::vector<size_t> next(kThreads, 0);
    size_t count = 0;
    for (const std::string& line : splitLines(text)) {
        const size_t at = line.find("): T");
        ASSERT_NE(at, std::string::npos) << line;
        // The digit follows the four characters of "): T". If the line ends there, the index
        // reaches the terminating NUL, and the range check rejects the result.
        const int t = line[at + 4] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // Checked before indexing, since one line too many from a thread would read past the end
        // of its list.
        ASSERT_LT(next[t], expected[t].size()) << line;
        ASSERT_EQ(line, expected[t][next[t]]);
        ++next[t];
        ++count;
    }
    // Lines missing at the end go unnoticed in the loop; the total of 8 * 200 * 2 = 3200 catches
    // them.
    EXPECT_EQ(count, size_t(kThreads * kMessages * 2));
}

// Runs __android_log_assert in a child process whose standard output goes to a file,
// expects the child to abort, and returns what it wrote.
std::string outputOfAssert(const char* cond, const char* fmt) {
    FILE* file = tmpfile();
    const int fd = fileno(file);
    // The child inherits the open file, so its output can still be read after it has aborted, and
    // dup2 changes standard output in the child only. With a format the first assert ends the
    // child; the second runs only when fmt is null. A format without conversions ignores 42 and
    // "x".
    EXPECT_EXIT(
        {
            dup2(fd, STDOUT_FILENO);
            if (fmt) __android_log_assert(cond, "check", fmt, 42, "x");
            __android_log_assert(cond, "check", nullptr);
        },
        testing::KilledBySignal(SIGABRT), "");
    std::string text;
    char buffer[4096];
    // The child's writes have moved the shared file offset, so the text is read with pread from
    // position 0 instead of from the current one.
    ssize_t n;
    while ((n = pread(fd, buffer, sizeof buffer, off_t(text.size()))) > 0) text.append(buffer, size_t(n));
    fclose(file);
    return text;
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the child is forked
// before other tests have started threads.
TEST(LogWriterDeathTest, AssertLogsOneFatalMessageAndAborts) {
    // The ids belong to the child and are not known here, so any numbers fit. The expected lines
    // are regular expressions: special characters added to them need escaping.
    const std::string prefix = "F/   check\\( [0-9]+ [0-9]+\\): ";
    // A format takes precedence over the condition, the condition is quoted when there is no
    // format, and a fixed text serves when both are null. A message of two lines gets the prefix
    // on each.
    const struct {
        const char* cond;
        const char* fmt;
        std::string lines;
    } cases[] = {
        {"n > 0", "value %d of %s", prefix + "value 42 of x\n"},
        {nullptr, "value %d of %s", prefix + "value 42 of x\n"},
        {"mService != 0", nullptr, prefix + "Assertion failed: mService != 0\n"},
        {nullptr, nullptr, prefix + "Unspecified assertion failed\n"},
        {nullptr, "first\nsecond\n", prefix + "first\n" + prefix + "second\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string text = outputOfAssert(c.cond, c.fmt);
        // matches() has to cover the whole output, so a second message or a stray line fails as
        // well as a wrong one.
        EXPECT_TRUE(testsupport::Pattern(c.lines).matches(text)) << text;
    }
}

}  // namespace
