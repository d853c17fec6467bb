// The channel-zapping signal test against tvsim, on the manual clock: the walks, their
// colour lines and time stamps, the polls for a change and the verdicts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "AgentFixture.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace agenttest {
namespace {

// Builds small television descriptions as JSON, starts the simulated set from one, runs auto-test
// commands against it and checks the verdict, the printed lines and the simulated time. Each test
// calls startTelevision, connectServices and run in that order and reads the outcome from the
// returned Run. digitalSet wraps a channel list into a full description, and the remaining tests
// spell out their own JSON. The manual clock ties the checks together: the bracketed stamps count
// its milliseconds, while sleptMicros counts the same waits in microseconds.
std::string digitalSet(const std::string& channels, const std::string& extra = "") {
    return R"({"inputSource": 28, )" + extra + R"("digital": [)" + channels + "]}";
}

// Goes between the square brackets that digitalSet adds, so the last object has no trailing comma.
// Numbers 1 to 3 sit at list positions 0 to 2, and the program lines show the position: number 2
// is expected as "[1] :Two".
const char* const kThreeDigital =
    R"({"number": 1, "name": "One", "frequency": 474000},)"
    R"({"number": 2, "name": "Two", "frequency": 482000},)"
    R"({"number": 3, "name": "Three", "frequency": 490000})";

using ZappingTest = AgentTest;

// The walk leaves channel 1 for 2, then 3, then 1 again, so three channels give three steps and
// the starting channel is checked last. iPreServiceNumr names the channel being left, not the one
// reached. ElementsAre pins the complete output, including its order and the empty line after
// "HaveSignal() OK".
TEST_F(ZappingTest, ThreeStableDigitalChannelsAreWalkedOnceAndPass) {
    startTelevision(digitalSet(kThreeDigital));
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    EXPECT_TRUE(r.result);
    EXPECT_THAT(r.lines, ElementsAre("serviceNum=3", kSwitch, "DTV serviceNum=3",
                                     "\x1b[0;35m[DTV channel change][0] Zapping  start   \x1b[0m",
                                     "iPreServiceType=1", "iPreServiceNumr=1",
                                     "\x1b[0;31m[DTV channel change][2000] : Unmute\x1b[0;39m",
                                     "<CI><Current Program Info><Name>[1] :Two",
                                     "<CI><Current Program Info><Frequency>[1] :482000",
                                     "\x1b[0;35m[DTV channel change][2000] Zapping  start   \x1b[0m",
                                     "iPreServiceType=1", "iPreServiceNumr=2",
                                     "\x1b[0;31m[DTV channel change][4000] : Unmute\x1b[0;39m",
                                     "<CI><Current Program Info><Name>[2] :Three",
                                     "<CI><Current Program Info><Frequency>[2] :490000",
                                     "\x1b[0;35m[DTV channel change][4000] Zapping  start   \x1b[0m",
                                     "iPreServiceType=1", "iPreServiceNumr=3",
                                     "\x1b[0;31m[DTV channel change][6000] : Unmute\x1b[0;39m",
                                     "<CI><Current Program Info><Name>[0] :One",
                                     "<CI><Current Program Info><Frequency>[0] :474000",
                                     "HaveSignal() OK", "", "<CI><CheckDigitalTV>[0] :0", "<CI><CheckDigitalTV>[1] :0",
                                     "<CI><CheckDigitalTV>[2] :0", "Total Service number: 3",
                                     "Incorrect Service number: 0"));
    // One poll of two seconds per step.
    EXPECT_EQ(mClock.sleptMicros(), 6000000u);
}

// One unstable channel does not cut the walk short: its program lines still appear and the total
// still covers all three channels. Only the final verdict turns false, and the per-channel status
// lines are then left out.
TEST_F(ZappingTest, AnUnstableDigitalChannelFailsTheWalkWithoutStatusLines) {
    startTelevision(digitalSet(R"({"number": 1, "name": "One", "frequency": 474000},)"
                               R"({"number": 2, "name": "Weak", "frequency": 482000, "signalStable": false},)"
                               R"({"number": 3, "name": "Three", "frequency": 490000})"));
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    EXPECT_FALSE(r.result);
    EXPECT_THAT(r.lines, Contains("u32Number: 2 IsSignalStable() fail *****"));
    EXPECT_THAT(r.lines, Contains("<CI><Current Program Info><Name>[1] :Weak"));
    // Reads as one failed channel out of three walked. The failing summary has its own wording,
    // distinct from the "Incorrect Service number: 0" line of a passing walk.
    EXPECT_EQ(r.lines.back(), "Incorrect service number: 1(3)*****");
    EXPECT_THAT(r.lines, Not(Contains("HaveSignal() OK")));
    // Contains compares whole lines, so it could not rule out a status line with an arbitrary
    // index. Searching for the prefix at position 0 catches them all.
    EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(),
                            [](const std::string& l) { return l.find("<CI><CheckDigitalTV>") == 0; }),
              0);
}

// The analogue verdict ignores stability: all three channels fail the check and are counted as
// incorrect, yet the result is true. The same fault on a single digital channel makes the digital
// walk fail.
TEST_F(ZappingTest, UnstableAnalogueChannelsStillPass) {
    startTelevision(R"({"inputSource": 1, "analogue": [)"
                    R"({"number": 1, "name": "A1", "frequency": 48250, "signalStable": false},)"
                    R"({"number": 2, "name": "A2", "frequency": 175250, "signalStable": false},)"
                    R"({"number": 3, "name": "A3", "frequency": 503250, "signalStable": false}]})");
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_ATV_SIGNAL);
    EXPECT_TRUE(r.result);
    // An unstable step prints the IsSignalStable failure where a stable one prints its Unmute
    // line. The stamps still advance by 2000 per step, so an unstable signal adds no waiting time.
    EXPECT_THAT(r.lines, ElementsAre("serviceNum=3", kSwitch, "ATV serviceNum=3",
                                     "\x1b[0;35m[AUTO_TEST][ATV channel change][0] : Start Change\x1b[0m",
                                     "iPreServiceType=0", "iPreServiceNumr=1", "u32Number: 2 IsSignalStable() fail *****",
                                     "<CI><Current Program Info><Name>[1] :A2",
                                     "<CI><Current Program Info><Frequency>[1] :175250",
                                     "\x1b[0;35m[AUTO_TEST][ATV channel change][2000] : Start Change\x1b[0m",
                                     "iPreServiceType=0", "iPreServiceNumr=2", "u32Number: 3 IsSignalStable() fail *****",
                                     "<CI><Current Program Info><Name>[2] :A3",
                                     "<CI><Current Program Info><Frequency>[2] :503250",
                                     "\x1b[0;35m[AUTO_TEST][ATV channel change][4000] : Start Change\x1b[0m",
                                     "iPreServiceType=0", "iPreServiceNumr=3", "u32Number: 1 IsSignalStable() fail *****",
                                     "<CI><Current Program Info><Name>[0] :A1",
                                     "<CI><Current Program Info><Frequency>[0] :48250", "Total Service number: 3",
                                     "Incorrect Service number: 3"));
}

// Two channels numbered 7 and 9 show that the walk follows the list and not consecutive numbers.
// The first step reaches 9, which is unstable; the second wraps round to 7 at 4000 ms and unmutes
// it.
TEST_F(ZappingTest, StableAnalogueChannelsAreUnmuted) {
    startTelevision(R"({"inputSource": 28, "analogue": [)"
                    R"({"number": 7, "name": "A7", "frequency": 48250},)"
                    R"({"number": 9, "name": "A9", "frequency": 175250, "signalStable": false}]})");
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_ATV_SIGNAL);
    EXPECT_TRUE(r.result);
    EXPECT_THAT(r.lines, Contains("u32Number: 9 IsSignalStable() fail *****"));
    EXPECT_THAT(r.lines, Contains("\x1b[0;31m[AUTO_TEST][ATV channel change][4000] : Unmute\x1b[0;39m"));
    // Must be an ASSERT: with fewer than two lines, size() - 2 below would wrap round to a huge
    // index.
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[r.lines.size() - 2], "Total Service number: 2");
    EXPECT_EQ(r.lines.back(), "Incorrect Service number: 1");
}

// Uses the same channel list as the failing walk above, but this command passes as soon as one
// step lands on a stable channel. Channel 2 is tried and skipped over, and channel 3 ends the run.
TEST_F(ZappingTest, SwitchOnlyStopsAtTheFirstStableDigitalChannel) {
    startTelevision(digitalSet(R"({"number": 1, "name": "One", "frequency": 474000},)"
                               R"({"number": 2, "name": "Weak", "frequency": 482000, "signalStable": false},)"
                               R"({"number": 3, "name": "Three", "frequency": 490000})"));
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_SELECT_DTV_CHANNEL);
    EXPECT_TRUE(r.result);
    // Stops the test here on empty output, because back() on an empty vector is undefined.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_THAT(r.lines, Contains("u32Number: 2 IsSignalStable() fail *****"));
    // Returns right after the second step's unmute: no program lines, no verdict.
    EXPECT_EQ(r.lines.back(), "\x1b[0;31m[DTV channel change][4000] : Unmute\x1b[0;39m");
    // Two steps of one two-second poll each; the step back to channel 1 is never taken.
    EXPECT_EQ(mClock.sleptMicros(), 4000000u);
}

TEST_F(ZappingTest, AChangeThatNeverShowsFailsAtTheSixthPoll) {
    // The extra text lands between inputSource and digital in the JSON, so it has to bring its own
    // trailing comma.
    startTelevision(digitalSet(kThreeDigital, R"("channelChange": "never", )"));
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    EXPECT_FALSE(r.result);
    EXPECT_THAT(r.lines, ElementsAre("serviceNum=3", kSwitch, "DTV serviceNum=3",
                                     "\x1b[0;35m[DTV channel change][0] Zapping  start   \x1b[0m",
                                     "iPreServiceType=1", "iPreServiceNumr=1",
                                     "GetCurrProgramInfo is over Retry times, u8iCountNum 6"));
    // Six polls of 2,000,000 microseconds in the first step. Giving up there ends the whole walk,
    // so the other two steps add nothing.
    EXPECT_EQ(mClock.sleptMicros(), 12000000u);
}

// Reaching the sixth poll is itself the failure, whether or not the change has shown by then. This
// guards the limit against being moved by one.
TEST_F(ZappingTest, AChangeShowingAtTheSixthPollFailsAllTheSame) {
    startTelevision(digitalSet(kThreeDigital, R"("channelChange": "never", )"));
    connectServices();
    // The set shows the change only after five polls of two seconds.
    android::sp<ChannelManager> channels = ChannelManager::connect();
    int polls = 0;
    // Only sleeps of exactly two seconds, the length of a poll, are counted: the && skips the
    // increment for waits of other lengths. The hook runs inside run(), so the change arrives in
    // the middle of the walk.
    mClock.onSleep = [&](uint64_t micros) {
        if (micros == 2000000 && ++polls == 6) channels->changeToFirstService(E_ZSRV_FIRST_SERVICE_ATV, 0);
    };
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    // The hook refers to the local variables polls and channels, while the clock belongs to the
    // fixture. It has to be removed before those locals go out of scope.
    mClock.onSleep = nullptr;
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.lines.back(), "GetCurrProgramInfo is over Retry times, u8iCountNum 6");
}

TEST_F(ZappingTest, OtherSourcesOnlyAskWhetherTheSignalIsStable) {
    startTelevision(R"({"inputSource": 23})");
    connectServices();
    // Preparation only, so its result is not checked. It puts the set on HDMI for the command that
    // follows.
    run(EN_AUTO_TEST_DIRECT_CMD_SET_INPUT_SOURCE, EN_AT_INPUT_SOURCE_HDMI);
    // The slept total keeps growing over both runs, so the first run's share is noted here and
    // subtracted at the end.
    uint64_t before = mClock.sleptMicros();
    // Command 2 re-applies HDMI, then tests it: no walk, nothing printed.
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SIGNAL);
    EXPECT_TRUE(r.result);
    EXPECT_THAT(r.lines, ElementsAre(kSwitch));
    EXPECT_EQ(mClock.sleptMicros() - before, 1000000u);  // GetInputSource's settle only
}

TEST_F(ZappingTest, NoStoredChannelsOrNoSourceEndTheTestBeforeTheWalk) {
    startTelevision(R"({"inputSource": 1, "digital": [], "analogue": [{"number": 1, "name": "A", "frequency": 48250}],)"
                    R"( "system": {"sources": [1, 23]}})");
    connectServices();
    Run none = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    EXPECT_FALSE(none.result);
    // The count of digital channels is checked before the source is switched: kSwitch is absent,
    // and the lone analogue channel does not count towards a digital test.
    EXPECT_THAT(none.lines, ElementsAre("serviceNum=0", "No service available!!"));
}

// The description names no channel lists, and the set then reports four services, so omitting a
// list differs from giving an empty one. That count gets the test past the channel check and on to
// the source switch.
TEST_F(ZappingTest, ASourceTheSetLacksEndsTheTestBeforeTheWalk) {
    startTelevision(R"({"inputSource": 1, "system": {"sources": [1, 23]}})");
    connectServices();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    EXPECT_FALSE(r.result);
    // kSwitch is printed before the outcome of the switch is known, so it appears even though the
    // switch fails.
    EXPECT_THAT(r.lines, ElementsAre("serviceNum=4", kSwitch, "SetInputSource Fail"));
}

}  // namespace
}  // namespace agenttest
