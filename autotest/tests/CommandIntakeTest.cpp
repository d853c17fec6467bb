// One turn of the command loop on a real pipe: what is handed to the harness for each
// read, and what happens when there is nothing to read or the read fails.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <platform/Clock.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/Process.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AT_CmdManager_VEXO.h"

using testing::ElementsAre;
using testsupport::captureStdout;
using testsupport::eventually;
using testsupport::splitLines;

namespace {

// Records the commands it is given.
class RecordingSuite : public TestSuite {
public:
    bool ProcessATCommand(AT_CMD stCmd) override {
        mCommands.push_back(stCmd);
        return true;
    }
    std::vector<AT_CMD> mCommands;
};

class IntakeManager : public AT_CmdManager_VEXO {
public:
    explicit IntakeManager(AT_TestSuiteManager* registry) { m_pTestSuiteManager = registry; }
};

class CommandIntakeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(mPipe), 0);
        mRegistry.SetTestSuite(EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD, &mSuite);
    }
    void TearDown() override {
        closeWriter();
        close(mPipe[0]);
    }
    void write(const std::string& bytes) { ASSERT_EQ(::write(mPipe[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void closeWriter() {
        if (mPipe[1] >= 0) close(mPipe[1]);
        mPipe[1] = -1;
    }
    // One turn on `fd` (the pipe's read end unless given).
    std::vector<std::string> turn(int fd = -1) {
        return splitLines(captureStdout([&] { mManager.receiveCommand(fd < 0 ? mPipe[0] : fd); }));
    }

    int mPipe[2] = {-1, -1};
    platform::ManualClock mClock;
    platform::ScopedClock mUseClock{&mClock};
    RecordingSuite mSuite;
    AT_TestSuiteManager mRegistry;
    IntakeManager mManager{&mRegistry};
};

// "17 TYPE" followed by spaces up to `length` bytes, the last one a newline.
std::string paddedCommand(int cmd, size_t length) {
    std::string line = "17 " + std::to_string(cmd);
    line.resize(length - 1, ' ');
    return line + "\n";
}

TEST_F(CommandIntakeTest, AChunkOf128BytesIsHandedOverWholeInOneCall) {
    std::string chunk = paddedCommand(44, 128);
    write(chunk);
    EXPECT_THAT(turn(), ElementsAre("get command " + chunk.substr(0, 127), "", "AT_RESULT 17 44 PASS"));
    ASSERT_EQ(mSuite.mCommands.size(), 1u);
    EXPECT_EQ(mSuite.mCommands[0].iCmd, 44);
    EXPECT_EQ(mClock.sleptMicros(), 0u);
}

TEST_F(CommandIntakeTest, TwoHundredBytesArriveAs128Then72) {
    std::string bytes = paddedCommand(45, 200);
    write(bytes);
    // The first chunk leaves the line open; the second completes it.
    EXPECT_THAT(turn(), ElementsAre("get command " + bytes.substr(0, 128)));
    EXPECT_TRUE(mSuite.mCommands.empty());
    EXPECT_THAT(turn(), ElementsAre("get command " + bytes.substr(128, 71), "", "AT_RESULT 17 45 PASS"));
    ASSERT_EQ(mSuite.mCommands.size(), 1u);
    EXPECT_EQ(mSuite.mCommands[0].iCmd, 45);
}

TEST_F(CommandIntakeTest, WithoutAWriterNothingIsHandedOverAndTheLoopPausesOneSecond) {
    closeWriter();
    EXPECT_THAT(turn(), ElementsAre());
    EXPECT_EQ(mClock.sleptMicros(), 1000000u);
    EXPECT_TRUE(mSuite.mCommands.empty());
}

TEST_F(CommandIntakeTest, TheWritersCloseEndsTheLineItLeftOpen) {
    std::string line = "17 44";
    line.resize(128, ' ');
    write(line);
    closeWriter();
    EXPECT_THAT(turn(), ElementsAre("get command " + line));
    EXPECT_TRUE(mSuite.mCommands.empty());
    // The read of 0: the open line runs, then the pause.
    EXPECT_THAT(turn(), ElementsAre("AT_RESULT 17 44 PASS"));
    ASSERT_EQ(mSuite.mCommands.size(), 1u);
    EXPECT_EQ(mSuite.mCommands[0].iCmd, 44);
    EXPECT_EQ(mSuite.mCommands[0].pnCmdPara[0], 0);
    EXPECT_EQ(mClock.sleptMicros(), 1000000u);
}

TEST_F(CommandIntakeTest, AFailedReadIsNoCommandAndPausesOneSecond) {
    // The write end cannot be read: the read fails with a negative count.
    EXPECT_THAT(turn(mPipe[1]), ElementsAre());
    EXPECT_EQ(mClock.sleptMicros(), 1000000u);
    EXPECT_TRUE(mSuite.mCommands.empty());
}

std::atomic<int> gSignals{0};
void countSignal(int) {
    gSignals++;
}

// The kernel's state letter of one of this process's threads.
char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
}

TEST_F(CommandIntakeTest, AnInterruptedReadIsRetriedAtOnce) {
    struct sigaction action = {};
    action.sa_handler = countSignal;  // no SA_RESTART: the blocked read returns EINTR
    struct sigaction previous;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<pid_t> readerTid{0};
    std::string output;
    std::thread reader([&] {
        readerTid = testsupport::currentTid();
        output = captureStdout([&] { mManager.receiveCommand(mPipe[0]); });
    });
    pthread_t handle = reader.native_handle();
    ASSERT_TRUE(eventually([&] { return readerTid != 0 && threadState(readerTid) == 'S'; }));
    pthread_kill(handle, SIGUSR1);
    ASSERT_TRUE(eventually([] { return gSignals > 0; }));
    write("17 44\n");
    reader.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_THAT(splitLines(output), ElementsAre("get command 17 44", "", "AT_RESULT 17 44 PASS"));
    EXPECT_EQ(mClock.sleptMicros(), 0u);
}

}  // namespace
