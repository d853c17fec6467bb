// The harness stand-in: chunks of command bytes in, the suites' calls and the exact
// console lines out.
#include <atclient/AT_CmdManager.h>
#include <gtest/gtest.h>
#include <testsupport/OutputCapture.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using testsupport::captureStdout;
using testsupport::splitLines;

namespace {

// Prints every command it gets, all sixteen parameters included, and answers with a
// fixed verdict.
class PrintingSuite : public TestSuite {
public:
    explicit PrintingSuite(bool verdict) : mVerdict(verdict) {}
    bool ProcessATCommand(AT_CMD stCmd) override {
        std::string line = "run " + std::to_string(stCmd.iCmdType) + " " + std::to_string(stCmd.iCmd);
        for (int p : stCmd.pnCmdPara) line += " " + std::to_string(p);
        // Goes through the same stdout as the result lines, so the captured text shows that the
        // suite ran before its verdict was printed.
        printf("%s\n", line.c_str());
        return mVerdict;
    }

private:
    bool mVerdict;
};

// The line PrintingSuite prints for a command, the unlisted parameters being 0.
std::string run(int type, int cmd, std::initializer_list<int> params = {}) {
    std::string line = "run " + std::to_string(type) + " " + std::to_string(cmd);
    size_t i = 0;
    for (int p : params) {
        line += " " + std::to_string(p);
        ++i;
    }
    // Fills up to AT_CMD_PARA_COUNT values: run(17, 1, {23}) gives "run 17 1 23" and then fifteen
    // zeros.
    for (; i < AT_CMD_PARA_COUNT; ++i) line += " 0";
    return line;
}

// `text` padded with spaces to `length` bytes.
std::string pad(std::string text, size_t length) {
    // resize() would also cut a longer text, so `length` must be at least the text's own size.
    text.resize(length, ' ');
    return text;
}

// 17 runs the passing suite, 18 the failing one; other types have none.
class Harness : public AT_CmdManager {
public:
    // Sets the registry pointer directly instead of calling Start(), which would read the test
    // program's own standard input.
    Harness() {
        mRegistry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD, &mPass);
        mRegistry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_SI_CMD, &mFail);
        m_pTestSuiteManager = &mRegistry;
    }

    std::vector<std::string> feed(const std::vector<std::string>& chunks) {
        return splitLines(captureStdout([&] {
            // Each chunk is copied because MainCmdHandler() takes a non-const pointer. Each
            // becomes one call, so the chunk boundaries of a case are exactly those the decoder
            // sees.
            for (std::string chunk : chunks) {
                MainCmdHandler(reinterpret_cast<unsigned char*>(&chunk[0]), unsigned(chunk.size()));
            }
        }));
    }

private:
    PrintingSuite mPass{true};
    PrintingSuite mFail{false};
    // Declared after the suites, so it is destroyed before the suites it points to.
    AT_TestSuiteManager mRegistry;
};

// The refusal texts are spelled out again here, so a change of wording in the decoder fails these
// tests. They have no newline because they are compared with output already split into lines.
const std::string kNotNumber = "AT: refused: not a number";
const std::string kOutOfRange = "AT: refused: number out of 32-bit range";
const std::string kNoCommand = "AT: refused: no command number";
const std::string kTooMany = "AT: refused: more than 16 parameters";
const std::string kTooLong = "AT: refused: line longer than 1024 bytes";

// One row of the table: the chunks, handed over one by one, and the complete console output
// expected from them. The comparison is exact, so an extra or missing line fails the case too.
struct DecodeCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> console;
};

// Nine characters and 1015 spaces, exactly the longest line accepted. With a "\r" the decoder
// holds 1025 bytes and still accepts it; with a "5" in that place the line is refused.
const std::string k1024 = pad("17 1 1024", 1024);

// Padding sets the chunk sizes. pad("17", 127) + "4" is exactly 128 bytes, so the line stays open
// and "2 5" turns the 4 into 42. In the last case eight full chunks make 1024 bytes and the "9" is
// byte 1025, which is refused on length alone. The case before it runs to 1279 bytes, so the bytes
// after the 1025th are dropped and the line is still refused just once.
const DecodeCase kDecodeCases[] = {
    {"one line", {"17 1 23\n"}, {run(17, 1, {23}), "AT_RESULT 17 1 PASS"}},
    {"missing parameters are 0", {"17 8\n"}, {run(17, 8), "AT_RESULT 17 8 PASS"}},
    {"hex, either case", {"0x11 0X2 0xff 0xFFFFFFFF 0x7fffffff\n"},
     {run(17, 2, {255, -1, 2147483647}), "AT_RESULT 17 2 PASS"}},
    {"negative and signed decimal", {"17 89 -1 +7 -2147483648\n"},
     {run(17, 89, {-1, 7, -2147483647 - 1}), "AT_RESULT 17 89 PASS"}},
    {"commas, tabs and runs of them", {" 17,3\t, 9,,\t10 ,\n"}, {run(17, 3, {9, 10}), "AT_RESULT 17 3 PASS"}},
    {"\\r before \\n ignored", {"17 45\r\n"}, {run(17, 45), "AT_RESULT 17 45 PASS"}},
    {"several lines in one chunk run in order", {"17 1 2\n17 8\r\n18 3\n"},
     {run(17, 1, {2}), "AT_RESULT 17 1 PASS", run(17, 8), "AT_RESULT 17 8 PASS", run(18, 3),
      "AT_RESULT 18 3 FAIL"}},
    {"blank lines skipped", {"\n\r\n \t,\n17 4\n"}, {run(17, 4), "AT_RESULT 17 4 PASS"}},
    {"suite's false verdict", {"18 7 1\n"}, {run(18, 7, {1}), "AT_RESULT 18 7 FAIL"}},
    {"type without a suite fails", {"21 5\n"}, {"AT_RESULT 21 5 FAIL"}},
    {"type outside the enumeration fails", {"99 5\n-1 0\n"}, {"AT_RESULT 99 5 FAIL", "AT_RESULT -1 0 FAIL"}},

    // A chunk of 128 bytes leaves its open line open; a shorter one ends it.
    {"short chunk ends its line", {"17 8", "17 4\n"},
     {run(17, 8), "AT_RESULT 17 8 PASS", run(17, 4), "AT_RESULT 17 4 PASS"}},
    {"full chunk joined with the next", {pad("17", 127) + "4", "2 5\n"}, {run(17, 42, {5}), "AT_RESULT 17 42 PASS"}},
    {"full chunk joined with a short one without newline", {pad("17 3", 127) + "1", "2"},
     {run(17, 3, {12}), "AT_RESULT 17 3 PASS"}},
    {"full chunk ending in a newline", {pad("17 1", 127) + "\n", "17 2\n"},
     {run(17, 1), "AT_RESULT 17 1 PASS", run(17, 2), "AT_RESULT 17 2 PASS"}},
    {"line split inside \\r\\n", {pad("17 5", 127) + "\r", "\n"}, {run(17, 5), "AT_RESULT 17 5 PASS"}},
    {"1024-byte line across chunks",
     {k1024.substr(0, 128), k1024.substr(128, 128), k1024.substr(256, 128), k1024.substr(384, 128),
      k1024.substr(512, 128), k1024.substr(640, 128), k1024.substr(768, 128), k1024.substr(896, 128), "\r\n"},
     {run(17, 1, {1024}), "AT_RESULT 17 1 PASS"}},

    // Refusals: one console line each, nothing run, the next line served.
    {"not a number", {"17 x 1\n17 1\n"}, {kNotNumber, run(17, 1), "AT_RESULT 17 1 PASS"}},
    {"digits then letters", {"17 12ab\n"}, {kNotNumber}},
    {"bare 0x", {"17 0x\n"}, {kNotNumber}},
    {"lone sign", {"17 -\n"}, {kNotNumber}},
    {"signed hex", {"17 -0x1\n"}, {kNotNumber}},
    {"other separators", {"17;1\n"}, {kNotNumber}},
    {"NUL byte", {std::string("17 1\0", 5) + "\n"}, {kNotNumber}},
    {"two \\r", {"17 1\r\r\n"}, {kNotNumber}},
    {"type alone", {"17\n"}, {kNoCommand}},
    {"decimal above int", {"17 1 2147483648\n"}, {kOutOfRange}},
    {"decimal below int", {"17 1 -2147483649\n"}, {kOutOfRange}},
    {"hex above 32 bits", {"17 1 0x100000000\n"}, {kOutOfRange}},
    {"many digits", {"17 1 000000000000000000000000000000099999999999999999999\n"}, {kOutOfRange}},
    {"16 parameters", {"17 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"},
     {run(17, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), "AT_RESULT 17 1 PASS"}},
    {"17 parameters", {"17 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"}, {kTooMany}},
    {"1025-byte line", {k1024.substr(0, 128), k1024.substr(128, 896) + "5\n17 2\n"},
     {kTooLong, run(17, 2), "AT_RESULT 17 2 PASS"}},
    {"long line refused once, then the next served",
     {pad("17 1", 128), pad("", 128), pad("", 128), pad("", 128), pad("", 128), pad("", 128), pad("", 128),
      pad("", 128), pad("", 128), pad("", 127) + "\n", "17 3\n"},
     {kTooLong, run(17, 3), "AT_RESULT 17 3 PASS"}},
    {"long line ended by a short chunk", {pad("17 1", 128), pad("", 128), pad("", 128), pad("", 128),
                                          pad("", 128), pad("", 128), pad("", 128), pad("", 128), "9"},
     {kTooLong}},
};

TEST(AT_CmdManagerDecode, ChunksToCommandsAndConsoleLines) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so a line left open by one cannot run into the next.
        Harness harness;
        EXPECT_EQ(harness.feed(c.chunks), c.console);
    }
}

TEST(AT_CmdManagerDecode, EmptyOrNullChunkDoesNothing) {
    Harness harness;
    EXPECT_EQ(captureStdout([&] {
                  // The null pointer makes the stated length of 5 count as 0. The second call has
                  // a real byte but length 0, so the byte must not be read as a command. No line
                  // is open in either call, so there is nothing for a short chunk to end.
                  harness.MainCmdHandler(nullptr, 5);
                  unsigned char byte = '1';
                  harness.MainCmdHandler(&byte, 0);
              }),
              "");
}

TEST(AT_CmdManagerDecode, NoRegistryFailsEveryCommand) {
    // Start() is not called, so the registry pointer is still null.
    AT_CmdManager manager;
    unsigned char line[] = "17 1\n";
    // The subtraction leaves out the terminating NUL, which would otherwise follow the newline as
    // a line of its own and be refused as not a number.
    EXPECT_EQ(captureStdout([&] { manager.MainCmdHandler(line, sizeof line - 1); }), "AT_RESULT 17 1 FAIL\n");
}

// The log and the result lines reach the descriptor before the call returns, even
// while standard output is fully buffered.
TEST(AT_CmdManagerLog, WrittenThrough) {
    char buffer[BUFSIZ];
    // Empties the old buffer before the stream is given another, so earlier output does not get
    // into the capture.
    fflush(stdout);
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // The snapshots are only collected here and compared once stdout is back to normal, so a
    // failure message is not caught in the capture or the local buffer.
    std::vector<std::string> seen;
    {
        testsupport::OutputCapture out;
        Harness harness;
        // With full buffering a newline does not flush, so the text can show up in peek() only if
        // the call itself flushed.
        harness.WriteLog("\n*QV*\n", false);
        seen.push_back(out.peek());
        harness.WriteLog("23", true);
        seen.push_back(out.peek());
        harness.Log("%s=%d\n", "serviceNum", 4);
        seen.push_back(out.peek());
        unsigned char line[] = "18 8\n";
        harness.MainCmdHandler(line, sizeof line - 1);
        seen.push_back(out.peek());
        out.finish();
    }
    fflush(stdout);
    // `buffer` is a local array, so stdout must stop using it before the function returns.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // Each snapshot holds everything written so far. In the last one the suite's own unflushed
    // printf line comes out ahead of the result, carried by the flush that follows the result
    // line.
    EXPECT_EQ(seen, (std::vector<std::string>{"\n*QV*\n", "\n*QV*\n23\n", "\n*QV*\n23\nserviceNum=4\n",
                                              "\n*QV*\n23\nserviceNum=4\n" + run(18, 8) + "\nAT_RESULT 18 8 FAIL\n"}));
}

class RegistersOneSuite : public AT_TestSuiteManager {
public:
    // Replaces the empty base version, so the suite is present only if Start() really calls the
    // setup.
    void SetupAllTestSuite() override { SetTestSuite(EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD, &mSuite); }

private:
    PrintingSuite mSuite{true};
};

// Start() sets up the registry the program makes and serves standard input until it
// ends; the end runs the line that a full last chunk left open.
TEST(AT_CmdManagerStart, SetsUpRegistryAndServesStandardInput) {
    RegistersOneSuite registry;
    AT_TestSuiteManager::m_instance = &registry;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string input = "17 1 23\n" + pad("21 2", 120);
    ASSERT_EQ(write(fds[1], input.data(), input.size()), ssize_t(input.size()));
    close(fds[1]);
    int savedStdin = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);

    AT_CmdManager manager;
    std::string console = captureStdout([&] { manager.Start(); });

    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    AT_TestSuiteManager::m_instance = nullptr;
    EXPECT_EQ(splitLines(console),
              (std::vector<std::string>{run(17, 1, {23}), "AT_RESULT 17 1 PASS", "AT_RESULT 21 2 FAIL"}));
}

TEST(AT_TestSuiteManager, KeepsOneSuitePerTypeAndIgnoresOthers) {
    // Declared before the registry, so they outlive the pointers it holds.
    PrintingSuite a(true), b(true);
    AT_TestSuiteManager registry;
    registry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_KEY_SHORT_PRESS_CMD, &a);
    registry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_ESPLAYER_CMD, &a);
    // The second suite for the same type replaces the first, so 47 is expected to give `b`.
    registry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_ESPLAYER_CMD, &b);
    // 48 and 14 lie just outside the range of 15 to 47. The casts are needed to pass them as the
    // enumeration type, and both calls must leave the array untouched.
    registry.SetTestSuite(static_cast<EN_AUTO_TEST_CMD_TYPE>(48), &a);
    registry.SetTestSuite(static_cast<EN_AUTO_TEST_CMD_TYPE>(14), &a);
    EXPECT_EQ(registry.GetTestSuite(15), &a);
    EXPECT_EQ(registry.GetTestSuite(47), &b);
    EXPECT_EQ(registry.GetTestSuite(14), nullptr);
    EXPECT_EQ(registry.GetTestSuite(48), nullptr);
    // 16 is inside the range but was never set, so its slot still holds the null it started with.
    EXPECT_EQ(registry.GetTestSuite(16), nullptr);
    // Registering null takes a suite out again.
    registry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_ESPLAYER_CMD, nullptr);
    EXPECT_EQ(registry.GetTestSuite(47), nullptr);
}

}  // namespace
