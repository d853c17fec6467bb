// The agent as a program: started in its sandbox (its own /proc/cmdline and /Customer)
// beside a private binderd and tvsim, driven through its command pipe the way a test
// controller does, on the real clock. Console lines are compared exactly, with the ids
// of log lines and the time stamps of the zapping walk masked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AgentFixture.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace agenttest {
namespace {

const char* const kSwitch = "D/TvManager( pid tid): TvManager setInputSource1111";
const char* const kTrigger = "console=ttyS0 autotest=true quiet";
const std::vector<std::string> kStartLines = {
    "make autotest fifo OK ", "", "*QV*", "ZSTART", "%%QV%%", "Uart Auto Test Start",
    "######auto test loop start##########"};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The agent in its sandbox, its console in a file.
class Agent {
public:
    Agent() {
        char dir[] = "/tmp/agent-process-XXXXXX";
        mDir = mkdtemp(dir);
        mkdir(customer().c_str(), 0755);
    }
    ~Agent() {
        closePipe();
        mProcess = ChildProcess();
        std::system(("rm -rf '" + mDir + "'").c_str());
    }

    std::string customer() const { return mDir + "/Customer"; }
    std::string pipePath() const { return customer() + "/testpipe"; }
    std::string console() const { return readFile(mDir + "/console"); }

    void start(const std::string& cmdline) {
        const std::vector<std::string> argv = testsupport::sandboxed(cmdline, customer(), builtProgram("autotest"));
        const std::string consolePath = mDir + "/console";
        mProcess = ChildProcess::fork([argv, consolePath](int, int) {
            int out = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            close(out);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            return 127;
        });
    }
    int wait() { return mProcess.wait(); }
    bool running() const { return mProcess.running(); }

    // Waits until the console holds `text`; false after `seconds`.
    bool waitFor(const std::string& text, double seconds = 30.0) const {
        return eventually([&] { return console().find(text) != std::string::npos; }, seconds);
    }

    // Opens the pipe for writing once the agent waits for a controller.
    void openPipe() {
        ASSERT_TRUE(waitFor(kStartLines.back()));
        mPipe = open(pipePath().c_str(), O_WRONLY);
        ASSERT_GE(mPipe, 0);
    }
    void closePipe() {
        if (mPipe >= 0) close(mPipe);
        mPipe = -1;
    }
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(mPipe, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Writes `bytes` and returns the console lines they bring, up to the result line
    // of the `results`-th command they complete.
    std::vector<std::string> command(const std::string& bytes, int results = 1, double seconds = 60.0) {
        const size_t from = console().size();
        write(bytes);
        std::string text;
        EXPECT_TRUE(eventually(
            [&] {
                text = console().substr(from);
                int found = 0;
                for (size_t at = text.find("AT_RESULT "); at != std::string::npos; at = text.find("AT_RESULT ", at + 1))
                    found += text.find('\n', at) != std::string::npos ? 1 : 0;
                return found >= results;
            },
            seconds))
            << text;
        return consoleLines(text);
    }

private:
    std::string mDir;
    ChildProcess mProcess;
    int mPipe = -1;
};

class AgentProcessTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string reason = testsupport::sandboxUnavailable();
        if (!reason.empty()) GTEST_SKIP() << reason;
    }

    // tvsim with `scenario`, then the agent started and connected to it.
    void startAgent(const std::string& scenario = "{}", const std::string& services = Television::kAllServices) {
        mTelevision.start(scenario, services);
        mAgent.start(kTrigger);
        mAgent.openPipe();
    }

    Television mTelevision;
    Agent mAgent;
};

TEST_F(AgentProcessTest, WithoutTheTriggerTheAgentDoesNothingAtAll) {
    for (const char* cmdline : {"console=ttyS0 autotest=false", "", "autotest=tru", "AUTOTEST=TRUE"}) {
        Agent agent;
        agent.start(cmdline);
        EXPECT_EQ(agent.wait(), 0) << cmdline;
        EXPECT_EQ(agent.console(), "") << cmdline;
        struct stat st;
        EXPECT_NE(stat(agent.pipePath().c_str(), &st), 0) << cmdline;
    }
}

TEST_F(AgentProcessTest, AFileAtThePipePathIsReplacedByAFifoOpenToAll) {
    mTelevision.start();
    std::ofstream(mAgent.pipePath()) << "stale";
    chmod(mAgent.pipePath().c_str(), 0600);
    mAgent.start(kTrigger);
    ASSERT_TRUE(mAgent.waitFor(kStartLines.back()));
    EXPECT_THAT(consoleLines(mAgent.console()), ElementsAreArray(kStartLines));
    struct stat st;
    ASSERT_EQ(stat(mAgent.pipePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0777u);
}

TEST_F(AgentProcessTest, ASecondControllerIsServedAfterTheFirstClosed) {
    startAgent();
    EXPECT_THAT(mAgent.command("17 44\n"), ElementsAre("get command 17 44", "", "serviceNum=3", "AT_RESULT 17 44 PASS"));
    mAgent.closePipe();
    mAgent.openPipe();
    EXPECT_THAT(mAgent.command("17 45\n"), ElementsAre("get command 17 45", "", "serviceNum=4", "AT_RESULT 17 45 PASS"));
}

TEST_F(AgentProcessTest, ReadsOfUpTo128BytesAreHandedOverWhole) {
    startAgent();
    std::string line = "17 44";
    line.resize(127, ' ');
    EXPECT_THAT(mAgent.command(line + "\n"), ElementsAre("get command " + line, "", "serviceNum=3", "AT_RESULT 17 44 PASS"));
    // 200 bytes at once arrive as 128 then 72; the command they hold runs once.
    std::string longLine = "17 45";
    longLine.resize(199, ' ');
    EXPECT_THAT(mAgent.command(longLine + "\n"),
                ElementsAre("get command " + longLine.substr(0, 128), "get command " + longLine.substr(128), "",
                            "serviceNum=4", "AT_RESULT 17 45 PASS"));
}

TEST_F(AgentProcessTest, Command8RepliesTheSourceCommand1Set) {
    startAgent(R"({"inputSource": 28})");
    EXPECT_THAT(mAgent.command("17 1 23\n"), ElementsAre("get command 17 1 23", "", kSwitch, "AT_RESULT 17 1 PASS"));
    EXPECT_THAT(mAgent.command("17 8\n"), ElementsAre("get command 17 8", "", kSwitch, "23", "AT_RESULT 17 8 PASS"));
}

TEST_F(AgentProcessTest, Command8BeforeAnySourceRepliesTheTelevisionsSource) {
    startAgent(R"({"inputSource": 2})");
    EXPECT_THAT(mAgent.command("17 8\n"), ElementsAre("get command 17 8", "", kSwitch, "2", "AT_RESULT 17 8 PASS"));
}

TEST_F(AgentProcessTest, RoutesAreSwitchedAndReported) {
    startAgent(R"({"route": 0})");
    EXPECT_THAT(mAgent.command("17 89 2\n"), ElementsAre("get command 17 89 2", "", "E_ROUTE_DVBT", "AT_RESULT 17 89 PASS"));
    EXPECT_THAT(mAgent.command("17 88\n"), ElementsAre("get command 17 88", "", "DTMB", "AT_RESULT 17 88 PASS"));
    EXPECT_THAT(mAgent.command("17 89 7\n"),
                ElementsAre("get command 17 89 7", "", "Error SYS route type", "AT_RESULT 17 89 FAIL"));
    EXPECT_THAT(mAgent.command("17 88\n"), ElementsAre("get command 17 88", "", "DTMB", "AT_RESULT 17 88 PASS"));
}

TEST_F(AgentProcessTest, UnknownCommandsFailSilently) {
    startAgent();
    EXPECT_THAT(mAgent.command("17 5\n17 6\n17 7\n17 9\n17 10\n17 13\n17 93\n17 1000\n18 44\n", 9),
                ElementsAre("get command 17 5", "17 6", "17 7", "17 9", "17 10", "17 13", "17 93", "17 1000", "18 44",
                            "", "AT_RESULT 17 5 FAIL", "AT_RESULT 17 6 FAIL", "AT_RESULT 17 7 FAIL",
                            "AT_RESULT 17 9 FAIL", "AT_RESULT 17 10 FAIL", "AT_RESULT 17 13 FAIL",
                            "AT_RESULT 17 93 FAIL", "AT_RESULT 17 1000 FAIL", "AT_RESULT 18 44 FAIL"));
}

TEST_F(AgentProcessTest, WithoutTheScanManagerOnlyItsFailureIsReportedAndTheLoopStarts) {
    mTelevision.start("{}", "tv,player,channel,timer");
    mAgent.start(kTrigger);
    ASSERT_TRUE(mAgent.waitFor(kStartLines.back(), 60.0));
    std::vector<std::string> lines = consoleLines(mAgent.console());
    std::vector<std::string> expectedEnd = kStartLines;
    expectedEnd[0] = "Fail to connect to ScanManagerImpl service." + expectedEnd[0];
    ASSERT_GE(lines.size(), expectedEnd.size());
    EXPECT_THAT(std::vector<std::string>(lines.end() - expectedEnd.size(), lines.end()), ElementsAreArray(expectedEnd));
    for (auto line = lines.begin(); line != lines.end() - expectedEnd.size(); ++line) {
        EXPECT_TRUE(line->find("ScanManagerImpl") != std::string::npos || line->find("[Warning]") == 0) << *line;
    }
    EXPECT_EQ(tvsimControl("clients"),
              "tv: 0 client(s)\nplayer: 0 client(s)\nchannel: 0 client(s)\ntimer: 0 client(s)\n");
}

}  // namespace
}  // namespace agenttest
