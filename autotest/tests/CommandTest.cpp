// The direct-command suite's commands against tvsim, on the manual clock: the source,
// route and count commands with their replies and settles, and the commands the suite
// does not run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AgentFixture.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace agenttest {
namespace {

constexpr uint64_t kSettle = 1000000;

struct Step {
    int cmd;
    int para0;
    bool result;
    std::vector<std::string> lines;
};

class CommandTest : public AgentTest {
protected:
    // Runs the steps in order on one television; every command settles once.
    void runSteps(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            uint64_t before = mClock.sleptMicros();
            Run r = run(s.cmd, s.para0);
            EXPECT_EQ(r.result, s.result) << "command " << s.cmd << " " << s.para0;
            EXPECT_THAT(r.lines, ElementsAreArray(s.lines)) << "command " << s.cmd << " " << s.para0;
            EXPECT_EQ(mClock.sleptMicros() - before, kSettle) << "command " << s.cmd << " " << s.para0;
        }
    }
};

TEST_F(CommandTest, Command8RepliesAndReappliesTheSourceCommand1Set) {
    startTelevision(R"({"inputSource": 28})");
    connectServices();
    runSteps({{EN_AUTO_TEST_DIRECT_CMD_SET_INPUT_SOURCE, EN_AT_INPUT_SOURCE_HDMI, true, {kSwitch}}});
    // Switched elsewhere behind the suite's back: command 8 switches back before replying.
    TvManager::setInputSource(EN_AT_INPUT_SOURCE_CVBS);
    runSteps({{EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SOURCE, 0, true, {kSwitch, "23"}}});
    EXPECT_EQ(TvManager::getCurrentInputSource(), EN_AT_INPUT_SOURCE_HDMI);
}

TEST_F(CommandTest, Command8BeforeAnySourceWasSetRepliesTheTelevisionsSource) {
    startTelevision(R"({"inputSource": 2})");
    connectServices();
    runSteps({{EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SOURCE, 0, true, {kSwitch, "2"}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SOURCE, 0, true, {kSwitch, "2"}}});
}

TEST_F(CommandTest, ASourceTheSetLacksFailsCommands1And8And2WithoutAReply) {
    startTelevision(R"({"inputSource": 28})");
    connectServices();
    // 10 is a range marker, not a source of the set.
    runSteps({{EN_AUTO_TEST_DIRECT_CMD_SET_INPUT_SOURCE, EN_AT_INPUT_SOURCE_CVBS_MAX, false, {kSwitch}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SOURCE, 0, false, {kSwitch}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SIGNAL, 0, false, {kSwitch}}});
}

TEST_F(CommandTest, TheRouteIsSwitchedThroughThePlayerAndReadFromTheTvManager) {
    startTelevision(R"({"route": 0})");
    connectServices();
    runSteps({{EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE, 0, true, {"DVBT"}},
                     {EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE, 1, true, {"E_ROUTE_DVBC"}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE, 0, true, {"DVBC"}},
                     // Route 2 is answered with the DVB-T text but switched to 2.
                     {EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE, 2, true, {"E_ROUTE_DVBT"}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE, 0, true, {"DTMB"}},
                     // Any other route is refused without asking the player.
                     {EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE, 7, false, {"Error SYS route type"}},
                     {EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE, -1, false, {"Error SYS route type"}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE, 0, true, {"DTMB"}},
                     {EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE, 0, true, {"E_ROUTE_DVBT"}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE, 0, true, {"DVBT"}}});
}

TEST_F(CommandTest, ChannelCountsArePrintedOnly) {
    startTelevision(R"({"analogue": [{"number": 1, "name": "A", "frequency": 48250}]})");
    connectServices();
    runSteps({{EN_AUTO_TEST_DIRECT_CMD_GET_ATV_CHANNEL_NUMBER, 0, true, {"serviceNum=1"}},
                     {EN_AUTO_TEST_DIRECT_CMD_GET_DTV_CHANNEL_NUMBER, 0, true, {"serviceNum=4"}}});
}

TEST_F(CommandTest, CommandsTheSuiteDoesNotRunFailAtOnceAndSilently) {
    startTelevision();
    connectServices();
    for (int cmd : {0, 5, 6, 7, 9, 10, 11, 12, 13, 20, 21, 30, 33, 90, 91, 93, 94, 95, 1000, -1}) {
        Run r = run(cmd, 474);
        EXPECT_FALSE(r.result) << cmd;
        EXPECT_THAT(r.lines, ElementsAre()) << cmd;
    }
    EXPECT_EQ(mClock.sleptMicros(), 0u);
}

// Keeps the frequency that command 12 hands to the analogue manual tuning.
class ManualTuningSuite : public TestSuite_Direct_Cmd_VEXO {
public:
    bool StartATVManualTuning(unsigned int intFrequency) override {
        frequencies.push_back(intFrequency);
        return TestSuite_Direct_Cmd_VEXO::StartATVManualTuning(intFrequency);
    }
    std::vector<unsigned int> frequencies;
};

TEST(ManualTuningCommand, Command12TunesItsParameterTimes1000AndFails) {
    struct Case {
        int para0;
        unsigned int frequency;
    };
    // Taken as unsigned: the product wraps rather than overflows.
    const Case cases[] = {{48250, 48250000u}, {0, 0u}, {5000000, 705032704u}, {-1, 4294966296u}};
    for (const Case& c : cases) {
        ManualTuningSuite suite;
        AT_CMD command = {};
        command.iCmdType = EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD;
        command.iCmd = EN_AUTO_TEST_DIRECT_CMD_ATV_DIRECT_SCAN;
        command.pnCmdPara[0] = c.para0;
        std::string console = testsupport::captureStdout([&] { EXPECT_FALSE(suite.ProcessATCommand(command)); });
        EXPECT_EQ(console, "") << c.para0;
        EXPECT_THAT(suite.frequencies, ElementsAre(c.frequency)) << c.para0;
    }
}

}  // namespace
}  // namespace agenttest
