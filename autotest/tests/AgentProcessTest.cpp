// The agent as a program: started in its sandbox (its own /proc/cmdline and /Customer)
// beside a private binderd and tvsim, driven through its command pipe the way a test
// controller does, on the real clock. Console lines are compared exactly, with the ids
// of log lines and the time stamps of the zapping walk masked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/Pattern.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <channelmanager/IChannelManagerService.h>
#include <scanmanagerimpl/IScanManagerImplService.h>
#include <testsupport/FakeService.h>
#include <utils/String16.h>

#include <climits>
#include <mutex>

#include "AgentFixture.h"
#include "FakeChannelManager.h"
#include "FakeScanManager.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace agenttest {
namespace {

// The agent searches for autotest=true anywhere in the line, so the words on both sides check that
// its position does not matter.
const char* const kTrigger = "console=ttyS0 autotest=true quiet";
// Element 0 is the outcome of creating the pipe, and tests replace it when that fails. The empty
// element is the newline that leads the *QV* reply. The last line is printed just before the agent
// opens the pipe, so waiting for it means that the pipe path has been prepared.
const std::vector<std::string> kStartLines = {
    "make autotest fifo OK ", "", "*QV*", "ZSTART", "%%QV%%", "Uart Auto Test Start",
    "######auto test loop start##########"};

// The agent's console as lines. The agent runs on the real clock, so the timed lock's
// warnings stay: a lock held for more than two seconds is a finding.
std::vector<std::string> agentLines(const std::string& text) {
    return consoleLines(text);
}

// A file that does not exist yet reads as an empty string, so the console can be polled before the
// child has created it.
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
    // The process is given up before the directory is deleted; left to the member's own
    // destructor, that would happen only after the rm.
    ~Agent() {
        closePipe();
        mProcess = ChildProcess();
        std::system(("rm -rf '" + mDir + "'").c_str());
    }

    std::string customer() const { return mDir + "/Customer"; }
    std::string pipePath() const { return customer() + "/testpipe"; }
    std::string console() const { return readFile(mDir + "/console"); }

    void start(const std::string& cmdline, const testsupport::SandboxOptions& options = {}) {
        const std::vector<std::string> argv =
            testsupport::sandboxed(cmdline, customer(), builtProgram("autotest"), options);
        const std::string consolePath = mDir + "/console";
        // This runs in the child. Only standard output is redirected, so whatever goes to standard
        // error does not show in console(), and O_TRUNC makes each start begin with an empty file.
        mProcess = ChildProcess::fork([argv, consolePath](int, int) {
            int out = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            close(out);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            // execvp finds the end of the argument list by this null pointer.
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // Reached only when execvp fails, since it does not return on success; 127 is the
            // shell's status for a command that could not be run.
            return 127;
        });
    }
    int wait() { return mProcess.wait(); }
    bool running() const { return mProcess.running(); }

    // Waits until the console holds `text` (`count` times) from offset `from` on; false after `seconds`.
    bool waitFor(const std::string& text, double seconds = 30.0, size_t from = 0, int count = 1) const {
        return eventually(
            [&] {
                const std::string c = console();
                int found = 0;
                // The console is read afresh at each poll and searched from `from` on. An offset
                // at the end of the text finds nothing until more is printed.
                for (size_t at = c.find(text, from); at != std::string::npos; at = c.find(text, at + 1)) found++;
                return found >= count;
            },
            seconds);
    }
    // Taken before a write, this offset keeps waitFor() from matching what earlier commands
    // printed.
    size_t mark() const { return console().size(); }

    // Opens the pipe for writing once the agent waits for a controller.
    void openPipe() {
        // Without this wait the path might still be missing or hold a stale file. When a second
        // controller opens the pipe the line is already there, so the wait ends at once.
        ASSERT_TRUE(waitFor(kStartLines.back()));
        // Opening a FIFO for writing blocks until a reader has it open, and the agent's own open
        // blocks until a writer comes, so the two meet here in either order.
        mPipe = open(pipePath().c_str(), O_WRONLY);
        ASSERT_GE(mPipe, 0);
    }
    void closePipe() {
        if (mPipe >= 0) close(mPipe);
        // The -1 lets closePipe() be called again, as the destructor does after a test has closed
        // the pipe itself.
        mPipe = -1;
    }
    void write(const std::string& bytes) {
        // The global write is named explicitly because the member function of the same name hides
        // it. Small writes enter a pipe in one piece on Linux, so the agent's 128-byte read
        // decides how the bytes are split.
        ASSERT_EQ(::write(mPipe, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Writes `bytes` and returns the console lines they bring, up to the result line
    // of the `results`-th command they complete.
    std::vector<std::string> command(const std::string& bytes, int results = 1, double seconds = 60.0) {
        // The offset must be taken before the write, or fast output of the command could fall in
        // front of it and be lost.
        const size_t from = console().size();
        write(bytes);
        std::string text;
        // ASSERT macros need a function that returns void, so a timeout is recorded with the text
        // seen so far and the partial lines are still returned for the caller's comparison.
        EXPECT_TRUE(eventually(
            [&] {
                text = console().substr(from);
                int found = 0;
                // A result counts only once its newline is there, so a line caught half printed,
                // such as "AT_RESULT 17 4", is not taken for complete.
                for (size_t at = text.find("AT_RESULT "); at != std::string::npos; at = text.find("AT_RESULT ", at + 1))
                    found += text.find('\n', at) != std::string::npos ? 1 : 0;
                return found >= results;
            },
            seconds))
            << text;
        return agentLines(text);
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
        // A skip in SetUp keeps the test body from running, so nothing is started on a machine
        // that has no sandbox.
        if (!reason.empty()) GTEST_SKIP() << reason;
    }

    // tvsim with `scenario`, then the agent started and connected to it.
    void startAgent(const std::string& scenario = "{}", const std::string& services = Television::kAllServices) {
        // The agent connects its services once, at its start, and stops at the first missing one,
        // so tvsim has to be registered before the agent runs.
        mTelevision.start(scenario, services);
        startAgentOnly();
    }
    // The agent, started on the services registered now.
    void startAgentOnly() {
        mAgent.start(kTrigger);
        mAgent.openPipe();
    }

    // Members are destroyed in reverse order, so the agent goes first and does not see its
    // services die during the teardown.
    Television mTelevision;
    Agent mAgent;
};

// The trigger is matched as a case-sensitive substring: "autotest=tru" is one character short and
// "AUTOTEST=TRUE" differs in case. The case without a newline gives an empty file, where fgets
// returns null and the agent puts an empty string in its place.
TEST_F(AgentProcessTest, WithoutTheTriggerTheAgentDoesNothingAtAll) {
    struct Case {
        const char* cmdline;
        bool newline;
    };
    // The last: an empty file, which has no line to read at all.
    for (const Case& c : {Case{"console=ttyS0 autotest=false", true}, Case{"", true}, Case{"autotest=tru", true},
                          Case{"AUTOTEST=TRUE", true}, Case{"", false}}) {
        SCOPED_TRACE(std::string(c.cmdline) + (c.newline ? " and a newline" : ""));
        // An Agent for each case gives it an empty console and an empty /Customer, so nothing left
        // by the case before can hide a failure.
        Agent agent;
        testsupport::SandboxOptions options;
        options.cmdlineNewline = c.newline;
        agent.start(c.cmdline, options);
        EXPECT_EQ(agent.wait(), 0);
        EXPECT_EQ(agent.console(), "");
        struct stat st;
        // The pipe is created only inside the command loop, so its absence shows that the loop was
        // never entered.
        EXPECT_NE(stat(agent.pipePath().c_str(), &st), 0);
    }
}

// mkfifo refuses a path that exists, so the stale file has to be unlinked first. Its mode of 0600
// makes sure that the 0777 found later belongs to the new FIFO.
TEST_F(AgentProcessTest, AFileAtThePipePathIsReplacedByAFifoOpenToAll) {
    mTelevision.start();
    std::ofstream(mAgent.pipePath()) << "stale";
    chmod(mAgent.pipePath().c_str(), 0600);
    mAgent.start(kTrigger);
    // No controller opens the pipe in this test. The agent stays blocked in its open, which comes
    // after the creation and the chmod, so the path can be examined at rest.
    ASSERT_TRUE(mAgent.waitFor(kStartLines.back()));
    EXPECT_THAT(agentLines(mAgent.console()), ElementsAreArray(kStartLines));
    struct stat st;
    ASSERT_EQ(stat(mAgent.pipePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The mask 07777 also covers the setuid, setgid and sticky bits, which must be clear. The
    // exact 0777 depends on the agent's chmod, because the umask may narrow the mode given to
    // mkfifo.
    EXPECT_EQ(st.st_mode & 07777, 0777u);
}

// A directory can neither be unlinked nor replaced by mkfifo, but chmod and a read-only open of it
// succeed, so only the first line differs from a normal start. Each read then fails and is
// followed by a pause of one second; the 1.5 seconds watched below span at least one such turn.
TEST_F(AgentProcessTest, WhenNoPipeCanBeMadeTheAgentSaysSoAndKeepsRunning) {
    mTelevision.start();
    mkdir(mAgent.pipePath().c_str(), 0755);  // a directory cannot be replaced, and reads of it fail
    mAgent.start(kTrigger);
    ASSERT_TRUE(mAgent.waitFor(kStartLines.back()));
    // Its reads fail, and each failure is followed by a pause, not taken as a command.
    EXPECT_FALSE(eventually([&] { return !mAgent.running(); }, 1.5));
    std::vector<std::string> expected = kStartLines;
    expected[0] = "failed to make autotest fifo ";
    EXPECT_THAT(agentLines(mAgent.console()), ElementsAreArray(expected));
}

TEST_F(AgentProcessTest, WhenThePipeCannotBeOpenedTheAgentSaysSoAndEnds) {
    mTelevision.start();
    // Nothing can be made in a read-only /Customer, so there is no pipe to open.
    testsupport::SandboxOptions options;
    options.customerWritable = false;
    mAgent.start(kTrigger, options);
    // The command loop returns when the open fails and main then ends with 0, so the exit status
    // is the same as without the trigger and only the console tells the two apart.
    EXPECT_EQ(mAgent.wait(), 0);
    std::vector<std::string> expected = kStartLines;
    expected[0] = "failed to make autotest fifo ";
    // The chmod line goes in second because the agent tries the mode right after the creation,
    // before it announces itself.
    expected.insert(expected.begin() + 1, "failed to chmode! ");
    expected.insert(expected.end(), {"pipe file open failed! ", "AUTO TEST READ FAIL.........Break"});
    EXPECT_THAT(agentLines(mAgent.console()), ElementsAreArray(expected));
}

TEST_F(AgentProcessTest, ASecondControllerIsServedAfterTheFirstClosed) {
    startAgent();
    // The agent prints each chunk followed by a newline of its own. The chunk "17 44\n" brings one
    // too, which gives the empty line after the command here and in the other tests.
    EXPECT_THAT(mAgent.command("17 44\n"), ElementsAre("get command 17 44", "", "serviceNum=3", "AT_RESULT 17 44 PASS"));
    mAgent.closePipe();
    // The agent keeps its read end open between controllers, so this open finds a reader at once.
    // Meanwhile its reads return 0 and it pauses a second each time, so the next command may wait
    // that long before it is read.
    mAgent.openPipe();
    EXPECT_THAT(mAgent.command("17 45\n"), ElementsAre("get command 17 45", "", "serviceNum=4", "AT_RESULT 17 45 PASS"));
}

TEST_F(AgentProcessTest, ALineLeftOpenByAControllerThatClosedRunsAsItStands) {
    startAgent();
    // A full chunk leaves its line open; the writer's close ends it.
    std::string line = "17 44";
    // 128 is the agent's chunk size. A shorter chunk would end the line by itself, and the close
    // would have nothing left to do.
    line.resize(128, ' ');
    const size_t from = mAgent.mark();
    mAgent.write(line);
    mAgent.closePipe();
    EXPECT_TRUE(mAgent.waitFor("AT_RESULT ", 30.0, from));
    // No empty line follows the command here, because the chunk holds no newline. The single
    // result shows that the reads of 0, which repeat while no writer is there, do not run the
    // command again.
    EXPECT_THAT(agentLines(mAgent.console().substr(from)),
                ElementsAre("get command " + line, "serviceNum=3", "AT_RESULT 17 44 PASS"));
    // The next controller's line is its own.
    mAgent.openPipe();
    EXPECT_THAT(mAgent.command("17 45\n"), ElementsAre("get command 17 45", "", "serviceNum=4", "AT_RESULT 17 45 PASS"));
}

TEST_F(AgentProcessTest, ReadsOfUpTo128BytesAreHandedOverWhole) {
    startAgent();
    std::string line = "17 44";
    // 127 characters and the newline make 128 bytes, the largest line that one read takes whole.
    line.resize(127, ' ');
    EXPECT_THAT(mAgent.command(line + "\n"), ElementsAre("get command " + line, "", "serviceNum=3", "AT_RESULT 17 44 PASS"));
    // 200 bytes at once arrive as 128 then 72; the command they hold runs once.
    std::string longLine = "17 45";
    // 199 characters and the newline make 200 bytes. The first read takes 128 of them; the second
    // takes 71 spaces and the newline. Hence there are two "get command" lines, but one result.
    longLine.resize(199, ' ');
    EXPECT_THAT(mAgent.command(longLine + "\n"),
                ElementsAre("get command " + longLine.substr(0, 128), "get command " + longLine.substr(128), "",
                            "serviceNum=4", "AT_RESULT 17 45 PASS"));
}

TEST_F(AgentProcessTest, Command8RepliesTheSourceCommand1Set) {
    // The television starts on 28, so an answer of 23 to command 8 can come only from the source
    // that command 1 set.
    startAgent(R"({"inputSource": 28})");
    EXPECT_THAT(mAgent.command("17 1 23\n"), ElementsAre("get command 17 1 23", "", kSwitch, "AT_RESULT 17 1 PASS"));
    EXPECT_THAT(mAgent.command("17 8\n"), ElementsAre("get command 17 8", "", kSwitch, "23", "AT_RESULT 17 8 PASS"));
}

TEST_F(AgentProcessTest, Command8BeforeAnySourceRepliesTheTelevisionsSource) {
    // Source 2 is given by the scenario and not by a command. The switch line in the answer shows
    // that asking for the source applies it again.
    startAgent(R"({"inputSource": 2})");
    EXPECT_THAT(mAgent.command("17 8\n"), ElementsAre("get command 17 8", "", kSwitch, "2", "AT_RESULT 17 8 PASS"));
}

TEST_F(AgentProcessTest, RoutesAreSwitchedAndReported) {
    startAgent(R"({"route": 0})");
    EXPECT_THAT(mAgent.command("17 89 2\n"), ElementsAre("get command 17 89 2", "", "E_ROUTE_DVBT", "AT_RESULT 17 89 PASS"));
    EXPECT_THAT(mAgent.command("17 88\n"), ElementsAre("get command 17 88", "", "DTMB", "AT_RESULT 17 88 PASS"));
    // Route 7 is refused, and the query after it still gives the answer for route 2, so a refused
    // switch leaves the route alone.
    EXPECT_THAT(mAgent.command("17 89 7\n"),
                ElementsAre("get command 17 89 7", "", "Error SYS route type", "AT_RESULT 17 89 FAIL"));
    EXPECT_THAT(mAgent.command("17 88\n"), ElementsAre("get command 17 88", "", "DTMB", "AT_RESULT 17 88 PASS"));
}

TEST_F(AgentProcessTest, UnknownCommandsFailSilently) {
    startAgent();
    // The nine lines come to 52 bytes and arrive in one chunk, so "get command" is printed once
    // and the other lines follow as raw text. The results come in the order written. Number 44
    // passes under type 17 in other tests, so its failure under 18 shows that the type counts too.
    EXPECT_THAT(mAgent.command("17 5\n17 6\n17 7\n17 9\n17 10\n17 13\n17 93\n17 1000\n18 44\n", 9),
                ElementsAre("get command 17 5", "17 6", "17 7", "17 9", "17 10", "17 13", "17 93", "17 1000", "18 44",
                            "", "AT_RESULT 17 5 FAIL", "AT_RESULT 17 6 FAIL", "AT_RESULT 17 7 FAIL",
                            "AT_RESULT 17 9 FAIL", "AT_RESULT 17 10 FAIL", "AT_RESULT 17 13 FAIL",
                            "AT_RESULT 17 93 FAIL", "AT_RESULT 17 1000 FAIL", "AT_RESULT 18 44 FAIL"));
}

TEST_F(AgentProcessTest, WithoutTheScanManagerOnlyItsFailureIsReportedAndTheLoopStarts) {
    // The scan manager is the first service the facade connects, so leaving it out stops the
    // connection before the other four are contacted.
    mTelevision.start("{}", "tv,player,channel,timer");
    mAgent.start(kTrigger);
    // The pipe is created only after the lookup has given up, so this wait is longer than the
    // usual one.
    ASSERT_TRUE(mAgent.waitFor(kStartLines.back(), 60.0));
    std::vector<std::string> lines = agentLines(mAgent.console());
    std::vector<std::string> expectedEnd = kStartLines;
    // The facade's message ends without a newline, so the first start line continues it on the
    // same console line.
    expectedEnd[0] = "Fail to connect to ScanManagerImpl service." + expectedEnd[0];
    // This must stop the test when it fails: the iterator arithmetic below would step in front of
    // the first line if there were fewer lines than expected.
    ASSERT_GE(lines.size(), expectedEnd.size());
    EXPECT_THAT(std::vector<std::string>(lines.end() - expectedEnd.size(), lines.end()), ElementsAreArray(expectedEnd));
    // The lookup's lines, and the warning of the lock it held for its three attempts.
    const testsupport::Pattern lockWarning(R"(^\[Warning\].*,This Function Costs Time \d+\.\d+ s$)");
    int warnings = 0;
    // The lines before the start lines come from the lookup. Each must name the scan manager or be
    // the lock's warning, so a message about another service fails here.
    for (auto line = lines.begin(); line != lines.end() - expectedEnd.size(); ++line) {
        const bool warning = lockWarning.search(*line);
        warnings += warning ? 1 : 0;
        EXPECT_TRUE(line->find("ScanManagerImpl") != std::string::npos || warning) << *line;
    }
    EXPECT_EQ(warnings, 1);
    // No client at any of the four shows that the facade really stopped at the first failure.
    // There is no line for the scan manager because this tvsim does not serve it.
    EXPECT_EQ(tvsimControl("clients"),
              "tv: 0 client(s)\nplayer: 0 client(s)\nchannel: 0 client(s)\ntimer: 0 client(s)\n");
}

}  // namespace
}  // namespace agenttest

namespace agenttest {
namespace {

// Zapping lines with their time stamps masked, and the stamps in order.
struct Walk {
    std::vector<std::string> lines;
    std::vector<long> stamps;
};

Walk masked(const std::vector<std::string>& lines) {
    // "[DTV channel change][2041]" becomes "[DTV channel change][ms]" and gives the stamp 2041.
    // The pattern takes digits only, so a negative stamp would stay unmasked and fail the
    // comparison of the lines.
    static const testsupport::Pattern stamp(R"(change\]\[(\d+)\])");
    Walk w;
    for (const std::string& line : lines) {
        std::string ms;
        if (stamp.search(line, &ms)) w.stamps.push_back(std::stol(ms));
        w.lines.push_back(stamp.replace(line, "change][ms]"));
    }
    return w;
}

TEST_F(AgentProcessTest, ADigitalWalkThroughThreeStableChannels) {
    startAgent(R"({"inputSource": 1, "digital": [)"
               R"({"number": 1, "name": "One", "frequency": 474000},)"
               R"({"number": 2, "name": "Two", "frequency": 482000},)"
               R"({"number": 3, "name": "Three", "frequency": 490000}]})");
    Walk w = masked(mAgent.command("17 28\n"));
    // The walk starts on channel 1 and steps to 2, 3 and back to 1. The index printed is (i + 1) %
    // 3, so Two is 1, Three is 2 and One, reached last, is 0. The type and number before each step
    // are those of the channel just left. The empty line after "HaveSignal() OK" comes from puts
    // adding a newline to text that already ends in one.
    EXPECT_THAT(w.lines, ElementsAre("get command 17 28", "", "serviceNum=3", kSwitch, "DTV serviceNum=3",
                                     "\x1b[0;35m[DTV channel change][ms] Zapping  start   \x1b[0m", "iPreServiceType=1",
                                     "iPreServiceNumr=1", "\x1b[0;31m[DTV channel change][ms] : Unmute\x1b[0;39m",
                                     "<CI><Current Program Info><Name>[1] :Two",
                                     "<CI><Current Program Info><Frequency>[1] :482000",
                                     "\x1b[0;35m[DTV channel change][ms] Zapping  start   \x1b[0m", "iPreServiceType=1",
                                     "iPreServiceNumr=2", "\x1b[0;31m[DTV channel change][ms] : Unmute\x1b[0;39m",
                                     "<CI><Current Program Info><Name>[2] :Three",
                                     "<CI><Current Program Info><Frequency>[2] :490000",
                                     "\x1b[0;35m[DTV channel change][ms] Zapping  start   \x1b[0m", "iPreServiceType=1",
                                     "iPreServiceNumr=3", "\x1b[0;31m[DTV channel change][ms] : Unmute\x1b[0;39m",
                                     "<CI><Current Program Info><Name>[0] :One",
                                     "<CI><Current Program Info><Frequency>[0] :474000", "HaveSignal() OK", "",
                                     "<CI><CheckDigitalTV>[0] :0", "<CI><CheckDigitalTV>[1] :0",
                                     "<CI><CheckDigitalTV>[2] :0", "Total Service number: 3",
                                     "Incorrect Service number: 0", "AT_RESULT 17 28 PASS"));
    // Stamps in milliseconds since the walk began; every step waits one poll of two seconds.
    ASSERT_EQ(w.stamps.size(), 6u);
    EXPECT_GE(w.stamps[0], 0);
    // Each step prints two stamps: its start at an even index and its unmute at the odd index
    // after it. Only lower bounds are checked, because on the real clock a busy machine may take
    // longer. From the second step on, the start must also not lie before the unmute of the step
    // before.
    for (size_t step = 0; step < 3; ++step) {
        EXPECT_GE(w.stamps[2 * step + 1], w.stamps[2 * step] + 2000) << step;
        if (step > 0) {
            EXPECT_GE(w.stamps[2 * step], w.stamps[2 * step - 1]) << step;
        }
    }
}

TEST_F(AgentProcessTest, ASingleChannelThatNeverChangesFailsAtTheSixthPoll) {
    // A set with one channel shows no change when stepping.
    startAgent(R"({"digital": [{"number": 1, "name": "Only", "frequency": 474000}]})");
    // Type and number stay as they were, so the loop polls on while its counter is at most 5. The
    // sixth poll makes it 6, which ends the loop and fails the test. At two seconds a poll this
    // takes about 12 seconds of real time, well within the 60 that command() allows.
    Walk w = masked(mAgent.command("17 28\n"));
    EXPECT_THAT(w.lines, ElementsAre("get command 17 28", "", "serviceNum=1", kSwitch, "DTV serviceNum=1",
                                     "\x1b[0;35m[DTV channel change][ms] Zapping  start   \x1b[0m", "iPreServiceType=1",
                                     "iPreServiceNumr=1", "GetCurrProgramInfo is over Retry times, u8iCountNum 6",
                                     "AT_RESULT 17 28 FAIL"));
}

TEST_F(AgentProcessTest, SwitchOnlyStopsAtTheFirstStableDigitalChannel) {
    startAgent(R"({"digital": [)"
               R"({"number": 1, "name": "One", "frequency": 474000},)"
               R"({"number": 2, "name": "Weak", "frequency": 482000, "signalStable": false},)"
               R"({"number": 3, "name": "Three", "frequency": 490000}]})");
    Walk w = masked(mAgent.command("17 92\n"));
    // The weak channel does not fail the command; the walk reports it and steps on. At the stable
    // one the walk returns right after the unmute line, so Three has no name or frequency line and
    // the table of statuses is not printed.
    EXPECT_THAT(w.lines, ElementsAre("get command 17 92", "", "serviceNum=3", kSwitch, "DTV serviceNum=3",
                                     "\x1b[0;35m[DTV channel change][ms] Zapping  start   \x1b[0m", "iPreServiceType=1",
                                     "iPreServiceNumr=1", "u32Number: 2 IsSignalStable() fail *****",
                                     "<CI><Current Program Info><Name>[1] :Weak",
                                     "<CI><Current Program Info><Frequency>[1] :482000",
                                     "\x1b[0;35m[DTV channel change][ms] Zapping  start   \x1b[0m", "iPreServiceType=1",
                                     "iPreServiceNumr=2", "\x1b[0;31m[DTV channel change][ms] : Unmute\x1b[0;39m",
                                     "AT_RESULT 17 92 PASS"));
}

TEST_F(AgentProcessTest, AnAnalogueScanEndsAt100Percent) {
    startAgent(R"({"scan": {"stepMs": 100, "steps": 2}})");
    // Halfway between 45200 and 876250 kHz is 460725, the frequency of the first of two steps. The
    // second report stands at 876250, which is not past the last frequency, so it is the 100
    // percent that ends this scan.
    EXPECT_THAT(withoutWaiting(mAgent.command("17 4 9\n")),
                ElementsAre("get command 17 4 9", "", kSwitch, "Send ATVSCANMANAGER_AUTO_TUNING_START", "###before lock",
                            "u8Percent = 50", "u32FrequencyKHz = 460725", "u16ScannedChannelNum = 2",
                            "u16CurScannedChannel = 2", "bIsScaningEnable = 1", "u8Percent = 100",
                            "u32FrequencyKHz = 876250", "u16ScannedChannelNum = 4", "u16CurScannedChannel = 4",
                            "bIsScaningEnable = 0", "Send ATVSCANMANAGER_AUTO_TUNING_END", "###after lock",
                            "AT_RESULT 17 4 PASS"));
}

// A scan of tvsim that reports nothing by itself: the test sends its reports.
const char* const kSilentScan = R"({"scan": {"end": "never", "steps": 1}})";

// Runs `command` on tvsim's silent scan: sends the first report once the agent waits,
// the second once it waits again after printing the first (so the first did not end
// the scan), and returns the lines up to the result without the waiting lines.
std::vector<std::string> scanWithReports(Agent& agent, const std::string& command, const char* waiting,
                                         const std::string& goesOn, const char* lastLineOfGoesOn,
                                         const std::string& ends) {
    // All searches start here, so waiting lines of an earlier scan cannot be mistaken for those of
    // this one.
    const size_t from = agent.mark();
    agent.write(command);
    EXPECT_TRUE(agent.waitFor(waiting, 30.0, from));
    tvsimControl("event player " + goesOn);
    // This is the last line the listener prints for the first report, so once it is there the
    // whole report has been handled.
    EXPECT_TRUE(agent.waitFor(lastLineOfGoesOn, 30.0, from));
    const size_t afterFirst = agent.console().find(lastLineOfGoesOn, from);
    // A waiting line found after the first report proves that the report did not end the scan.
    // Without this check the second report could hide a scan that had already ended too early.
    EXPECT_TRUE(agent.waitFor(waiting, 30.0, afterFirst));
    tvsimControl("event player " + ends);
    EXPECT_TRUE(agent.waitFor("AT_RESULT ", 30.0, from));
    return withoutWaiting(agentLines(agent.console().substr(from)));
}

TEST_F(AgentProcessTest, AnAnalogueScanGoesOnAt876250AndEndsPastIt) {
    startAgent(kSilentScan);
    // Both reports stand at 99 percent, which is not past 99, so only the frequency can decide.
    // 876250 is not beyond the limit and the wait goes on; 876251 is 1 kHz beyond it and ends it.
    // From the second number on, the values of a report appear in the printed lines in the same
    // order.
    EXPECT_THAT(scanWithReports(mAgent, "17 4 9\n", "ATV Scan Waiting Event...", "3 99 876250 5 4 1 0",
                                "bIsScaningEnable = 1", "3 99 876251 6 5 0 0"),
                ElementsAre("get command 17 4 9", "", kSwitch, "Send ATVSCANMANAGER_AUTO_TUNING_START", "###before lock",
                            "u8Percent = 99", "u32FrequencyKHz = 876250", "u16ScannedChannelNum = 5",
                            "u16CurScannedChannel = 4", "bIsScaningEnable = 1", "u8Percent = 99",
                            "u32FrequencyKHz = 876251", "u16ScannedChannelNum = 6", "u16CurScannedChannel = 5",
                            "bIsScaningEnable = 0", "Send ATVSCANMANAGER_AUTO_TUNING_END", "###after lock",
                            "AT_RESULT 17 4 PASS"));
}

TEST_F(AgentProcessTest, ADigitalScanOnARouteOtherThanDvbTOrDvbCStartsNoScan) {
    // Route 5 is neither of the two that can be scanned, and the country is asked for before the
    // route stops the command.
    startAgent(R"({"inputSource": 1, "route": 5})");
    // Country -1 is refused by the player, so its line shows that it was asked.
    EXPECT_THAT(mAgent.command("17 3 -1\n"),
                ElementsAre("get command 17 3 -1", "", kSwitch, "Set Country Failed", "AT_RESULT 17 3 FAIL"));
    // The television began on 1, so the 28 shows that the refused scan had already switched the
    // source and that the switch is not undone.
    EXPECT_THAT(mAgent.command("17 8\n"), ElementsAre("get command 17 8", "", kSwitch, "28", "AT_RESULT 17 8 PASS"));
}

TEST_F(AgentProcessTest, ADigitalScanStoresWhatItFoundAndTunesTheFirstDigitalChannel) {
    // News 24 is current before the scan and found again by it, so it stays current
    // unless the agent tunes the first channel.
    startAgent(R"({"current": {"digital": 2}, "scan": {"stepMs": 100, "steps": 2}})");
    EXPECT_THAT(withoutWaiting(mAgent.command("17 3 9\n")),
                ElementsAre("get command 17 3 9", "", kSwitch, "Send DTVSCANMANAGER_START_AUTO_SCAN", "###before lock",
                            "enScanStatus = 1", "u8CurrRFCh = 45", "u8ScanPercentageNum = 50", "u16DTVSrvCount = 4",
                            "u16RadioSrvCount = 1", "u16DataSrvCount = 0", "u16SignalQuality = 0",
                            "u16SignalStrength = 0", "u32CurrFrequency = 666000", "u32UsrData = 0",
                            "enScanStatus = 8", "u8CurrRFCh = 69", "u8ScanPercentageNum = 100",
                            "u16DTVSrvCount = 4", "u16RadioSrvCount = 1", "u16DataSrvCount = 0",
                            "u16SignalQuality = 0", "u16SignalStrength = 0", "u32CurrFrequency = 858000",
                            "u32UsrData = 0", "Send DTVSCANMANAGER_STOP_SCAN", "###after lock",
                            "AT_RESULT 17 3 PASS"));
    // This is a second client, in the test's own process, so the checks below read what the
    // service stored and do not rely on what the agent printed.
    android::sp<ChannelManager> channels = ChannelManager::connect();
    ASSERT_NE(channels, nullptr);
    // The last report counted four television services and one radio service; the digital list
    // holds the five together.
    EXPECT_EQ(channels->getProgramCount(E_COUNT_DTV), 5);
    ProgramInfoQueryCriteria query = {};
    ProgramInfo current = {};
    channels->getProgramInfo(query, E_INFO_CURRENT, &current);
    // Channel 2 was current before the scan. Finding number 1 here shows that the agent changed
    // the channel itself afterwards.
    EXPECT_EQ(current.number, 1);
    EXPECT_STREQ(current.serviceName.c_str(), "TV One");
}

TEST_F(AgentProcessTest, ADigitalScanEndsOnStatus8Only) {
    startAgent(kSilentScan);
    // The first report says 100 percent with status 9 and must not end the scan; the second says 0
    // percent with status 8 and must. The percentage therefore plays no part. The user value 7
    // differs from the 0 of the second report, so its line marks the end of the first one.
    EXPECT_THAT(scanWithReports(mAgent, "17 3 25\n", "DTV Scan Waiting Event...", "5 9 69 100 1 2 3 4 5 858000 7 0",
                                "u32UsrData = 7", "5 8 21 0 0 0 0 0 0 474000 0 0"),
                ElementsAre("get command 17 3 25", "", kSwitch, "Send DTVSCANMANAGER_START_AUTO_SCAN", "###before lock",
                            "enScanStatus = 9", "u8CurrRFCh = 69", "u8ScanPercentageNum = 100", "u16DTVSrvCount = 1",
                            "u16RadioSrvCount = 2", "u16DataSrvCount = 3", "u16SignalQuality = 4",
                            "u16SignalStrength = 5", "u32CurrFrequency = 858000", "u32UsrData = 7", "enScanStatus = 8",
                            "u8CurrRFCh = 21", "u8ScanPercentageNum = 0", "u16DTVSrvCount = 0", "u16RadioSrvCount = 0",
                            "u16DataSrvCount = 0", "u16SignalQuality = 0", "u16SignalStrength = 0",
                            "u32CurrFrequency = 474000", "u32UsrData = 0", "Send DTVSCANMANAGER_STOP_SCAN",
                            "###after lock", "AT_RESULT 17 3 PASS"));
}

}  // namespace
}  // namespace agenttest

namespace agenttest {
namespace {

TEST_F(AgentProcessTest, TheSignalTestOfAnotherSourceIsThePlayersAnswer) {
    // Source 23 is neither the analogue nor the digital one, so the signal test counts no channels
    // and walks through none; it passes on the player's answer. The same command then passes on
    // 24, which the scenario does not list as unstable.
    startAgent(R"({"inputSource": 23, "unstableSources": [23]})");
    EXPECT_THAT(mAgent.command("17 2\n"), ElementsAre("get command 17 2", "", kSwitch, "AT_RESULT 17 2 FAIL"));
    EXPECT_THAT(mAgent.command("17 1 24\n"), ElementsAre("get command 17 1 24", "", kSwitch, "AT_RESULT 17 1 PASS"));
    EXPECT_THAT(mAgent.command("17 2\n"), ElementsAre("get command 17 2", "", kSwitch, "AT_RESULT 17 2 PASS"));
}

TEST_F(AgentProcessTest, AChannelManagerThatDiedLeavesNoChannelsToWalk) {
    // A tvsim of its own, so that it can die alone. Started first: the control object
    // of the one started later replaces its own.
    Television channels;
    channels.start("{}", "channel");
    startAgent("{}", "tv,scan,player,timer");
    // The count of 4 shows that the agent was connected to this channel manager before it died.
    EXPECT_THAT(mAgent.command("17 45\n"), ElementsAre("get command 17 45", "", "serviceNum=4", "AT_RESULT 17 45 PASS"));
    channels.kill();
    // The client of a dead service answers the count with 0, which ends the test before the source
    // is switched; hence there is no switch line.
    EXPECT_THAT(mAgent.command("17 28\n"),
                ElementsAre("get command 17 28", "", "serviceNum=0", "No service available!!", "AT_RESULT 17 28 FAIL"));
    // Command 8 does not need the channel manager. Its answer shows that the command loop and the
    // other clients outlive the loss.
    EXPECT_THAT(mAgent.command("17 8\n"), ElementsAre("get command 17 8", "", kSwitch, "28", "AT_RESULT 17 8 PASS"));
}

// Registers `entry` under `name`, served by the binder pool of the test process.
void serveHere(const char* name, const android::sp<android::IBinder>& entry) {
    ASSERT_EQ(android::defaultServiceManager()->addService(android::String16(name), entry), android::NO_ERROR);
    // The agent calls from another process while the test thread waits for console text, so the
    // calls need pool threads to answer them.
    android::ProcessState::self()->startThreadPool();
}

// A channel manager that answers every count with gChannelCount.
std::atomic<int32_t> gChannelCount{0};

class CountingChannels : public channelmanagertest::FakeChannelManager {
public:
    CountingChannels(testsupport::FakeSessions*, const android::sp<IChannelManagerClient>&) {}
    // The call of the base class is kept for what it does and its result is dropped. The count is
    // atomic because a binder thread reads it here while the test thread sets it.
    int32_t getProgramCount(int32_t programCountType) override {
        FakeChannelManager::getProgramCount(programCountType);
        return gChannelCount;
    }
};

TEST_F(AgentProcessTest, AChannelCountNoListHoldsFailsTheSignalTest) {
    // The channel service is left out of tvsim so that its name is free for the one served by the
    // test.
    mTelevision.start("{}", "tv,scan,player,timer");
    serveHere("zorva.channelManager",
              new testsupport::FakeEntry<BnChannelManagerService, IChannelManager, IChannelManagerClient,
                                         CountingChannels>(false));
    startAgentOnly();
    // 65536 is the first count above the limit of 65535, and INT_MAX is the largest an int can
    // hold. Both must be refused before the status array is sized and before the source is
    // switched, so no switch line is expected. One agent serves both rounds because it asks for
    // the count anew with each command.
    for (int32_t count : {65536, INT_MAX}) {
        gChannelCount = count;
        const std::string counted = "serviceNum=" + std::to_string(count);
        EXPECT_THAT(mAgent.command("17 28\n"),
                    ElementsAre("get command 17 28", "", counted, counted + " is more than a channel list holds (65535)",
                                "AT_RESULT 17 28 FAIL"));
    }
}

// A scan manager that keeps the arguments of the calls that carry the agent's fixed
// scan values, and answers setScanParam with gScanParamResult.
std::mutex gScanMutex;
// Binder threads append to this list while the test thread empties it, so every access holds
// gScanMutex.
std::vector<std::string> gScanCalls;
std::atomic<bool> gScanParamResult{true};

// The two overrides only note their arguments. They start no scan and send no report, so the agent
// waits until the test sends an end report through tvsim's player.
class RecordingScans : public scantest::FakeScanManager {
public:
    RecordingScans(testsupport::FakeSessions*, const android::sp<IScanManagerImplClient>&) {}
    bool setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds,
                            int32_t autoScanState) override {
        record(testsupport::describeCall("setAutoTuningStart", eventIntervalMs, frequencyStart, frequencyEnds,
                                         autoScanState));
        return true;
    }
    bool setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency, int32_t endFrequncy,
                      int16_t networkID, bool bEnPersistNitCableInfo) override {
        record(testsupport::describeCall("setScanParam", symbolRate, enConstellation, nitFrequency, endFrequncy,
                                         networkID, bEnPersistNitCableInfo));
        return gScanParamResult;
    }

private:
    static void record(const std::string& call) {
        std::lock_guard<std::mutex> guard(gScanMutex);
        gScanCalls.push_back(call);
    }
};

std::vector<std::string> takeScanCalls() {
    std::lock_guard<std::mutex> guard(gScanMutex);
    // Moving the vector out leaves it empty, so each call returns only what was recorded since the
    // one before. The lock is held until the returned vector has been built.
    return std::move(gScanCalls);
}

class AgentScanTest : public AgentProcessTest {
protected:
    // tvsim on `route` without its scan manager, the recording one in its place.
    void startWithRecordingScans(int route) {
        // For route 1 the pieces join to {"route": 1}. The services listed leave out the scan
        // manager, so that its name is free for the recording one.
        mTelevision.start(R"({"route": )" + std::to_string(route) + "}", "tv,player,channel,timer");
        serveHere("zorva.ScanManagerImpl",
                  new testsupport::FakeEntry<BnScanManagerImplService, IScanManagerImpl, IScanManagerImplClient,
                                             RecordingScans>(false));
        // The agent comes last: it looks up the scan manager first of all and would stop
        // connecting if the name were not registered yet.
        startAgentOnly();
    }
    // Runs a scan command; its end is the report `end` of the player, sent once the
    // agent waits. The console lines without the waiting ones.
    std::vector<std::string> scanEndedBy(const std::string& command, const char* waiting, const std::string& end) {
        const size_t from = mAgent.mark();
        mAgent.write(command);
        // The report is held back until the agent says that it waits, so it cannot arrive before
        // the scan has begun.
        EXPECT_TRUE(mAgent.waitFor(waiting, 30.0, from));
        tvsimControl("event player " + end);
        EXPECT_TRUE(mAgent.waitFor("AT_RESULT ", 30.0, from));
        return withoutWaiting(agentLines(mAgent.console().substr(from)));
    }
};

// The second number is the scan status, and its 8 is what ends the wait. The numbers from there on
// appear in the same order in the lines expected below, up to the user value.
const char* const kDtvEnd = "5 8 69 100 0 0 0 0 0 858000 0 0";
const std::vector<std::string> kDtvEndLines = {
    "enScanStatus = 8",       "u8CurrRFCh = 69",         "u8ScanPercentageNum = 100", "u16DTVSrvCount = 0",
    "u16RadioSrvCount = 0",   "u16DataSrvCount = 0",     "u16SignalQuality = 0",      "u16SignalStrength = 0",
    "u32CurrFrequency = 858000", "u32UsrData = 0"};

TEST_F(AgentScanTest, ACableScanSetsTheFixedCableParametersAndGoesOnWhenTheyAreRefused) {
    startWithRecordingScans(1);
    // One agent runs both rounds, so the second also shows that a refusal does no harm to a later
    // part of the same process.
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        // This has to be set before the command is written, because the answer is given on a
        // binder thread as soon as the agent asks.
        gScanParamResult = taken;
        std::vector<std::string> expected = {"get command 17 3 9", "", kSwitch, "Send DVBSCANMANAGER_SET_SCAN_PARAM"};
        // A refusal adds this one line. The scan still starts, ends and passes, so the rest of the
        // expected lines is the same in both rounds.
        if (!taken) expected.push_back("setScanParam Failed");
        expected.insert(expected.end(), {"Send DTVSCANMANAGER_START_FULL_SCAN", "###before lock"});
        expected.insert(expected.end(), kDtvEndLines.begin(), kDtvEndLines.end());
        expected.insert(expected.end(), {"Send DTVSCANMANAGER_STOP_SCAN", "###after lock", "AT_RESULT 17 3 PASS"});
        EXPECT_THAT(scanEndedBy("17 3 9\n", "DTV Scan Waiting Event...", kDtvEnd), ElementsAreArray(expected));
        // Symbol rate 6875, QAM64, no NIT or end frequency, no network, nothing kept.
        EXPECT_THAT(takeScanCalls(), ElementsAre("setScanParam(6875,2,0,0,0,0)"));
    }
}

TEST_F(AgentScanTest, AnAnalogueScanSweepsTheFixedBand) {
    startWithRecordingScans(0);
    // The end report carries 876250, which is still within the band, so its 100 percent ends the
    // wait. The exact match of the recorded calls below also shows that an analogue scan sets no
    // cable parameters.
    EXPECT_THAT(scanEndedBy("17 4 9\n", "ATV Scan Waiting Event...", "3 100 876250 4 4 0 0"),
                ElementsAre("get command 17 4 9", "", kSwitch, "Send ATVSCANMANAGER_AUTO_TUNING_START", "###before lock",
                            "u8Percent = 100", "u32FrequencyKHz = 876250", "u16ScannedChannelNum = 4",
                            "u16CurScannedChannel = 4", "bIsScaningEnable = 0", "Send ATVSCANMANAGER_AUTO_TUNING_END",
                            "###after lock", "AT_RESULT 17 4 PASS"));
    // Reports every 500000 ms from 45200 kHz to 876250 kHz, scan state 0.
    EXPECT_THAT(takeScanCalls(), ElementsAre("setAutoTuningStart(500000,45200,876250,0)"));
}

}  // namespace
}  // namespace agenttest
