// The facade's start-up against tvsim: the order of the connections, the failure
// texts, the listeners and the binder pool, and what the suite's commands do through
// clients that were never connected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AgentFixture.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

namespace agenttest {
namespace {

// Each row takes one service away from tvsim and serves the other four. In every row `clients`
// lists the served services in the same order as `served`, and the missing one has no line there.
struct MissingService {
    const char* missing;
    const char* served;   // what tvsim serves
    const char* failure;  // the facade's text for the missing one
    const char* clients;  // tvsim's count of connected clients afterwards
};

// googletest finds this by argument-dependent lookup when it describes a parameter. Without it a
// failing case would show the raw bytes of four pointers.
void PrintTo(const MissingService& c, std::ostream* os) {
    *os << "without " << c.missing;
}

class FacadeStartTest : public AgentTest, public testing::WithParamInterface<MissingService> {};

// The counts reveal how far start-up got: services tried before the missing one have one client,
// later ones none. The whole text is compared, so one extra connection fails the case.
TEST_P(FacadeStartTest, StopsAtTheFirstMissingServiceAndContactsNoLaterOne) {
    const MissingService& c = GetParam();
    startTelevision("{}", c.served);
    std::vector<std::string> lines = connectServices(-1);
    // Must stop the test here, because `back()` on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // The failure text is the last thing printed and has no line end, which the marker makes
    // visible.
    EXPECT_EQ(lines.back(), std::string(c.failure) + "<no newline>");
    EXPECT_EQ(tvsimControl("clients"), c.clients);
}

// Together the rows fix the connection order as scan, tv, player, channel, timer. Without the
// player, for example, tv and scan count 1 while channel and timer count 0, so the player comes
// third. The name generator may only yield letters, digits and underscores, and each name must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    EachService, FacadeStartTest,
    testing::Values(
        MissingService{"scan", "tv,player,channel,timer", "Fail to connect to ScanManagerImpl service.",
                       "tv: 0 client(s)\nplayer: 0 client(s)\nchannel: 0 client(s)\ntimer: 0 client(s)\n"},
        MissingService{"tv", "scan,player,channel,timer", "Fail to connect to TvManager service.",
                       "scan: 1 client(s)\nplayer: 0 client(s)\nchannel: 0 client(s)\ntimer: 0 client(s)\n"},
        MissingService{"player", "tv,scan,channel,timer", "Fail to connect to pPlayerImpl service.",
                       "tv: 1 client(s)\nscan: 1 client(s)\nchannel: 0 client(s)\ntimer: 0 client(s)\n"},
        MissingService{"channel", "tv,scan,player,timer", "Fail to connect to atvplayer service.",
                       "tv: 1 client(s)\nscan: 1 client(s)\nplayer: 1 client(s)\ntimer: 0 client(s)\n"},
        MissingService{"timer", "tv,scan,player,channel", "Fail to connect to TimerManager service.",
                       "tv: 1 client(s)\nscan: 1 client(s)\nplayer: 1 client(s)\nchannel: 1 client(s)\n"}),
    [](const testing::TestParamInfo<MissingService>& info) { return std::string("without_") + info.param.missing; });

using FacadeTest = AgentTest;

TEST_F(FacadeTest, WithoutTheScanManagerOnlyItsLookupIsPrinted) {
    startTelevision("{}", "tv,player,channel,timer");
    std::vector<std::string> lines = connectServices(-1);
    // Relies on the failure text being there: `pop_back()` on an empty vector is undefined.
    lines.pop_back();  // the failure text
    for (const std::string& line : lines) {
        // `find(...) == 0` accepts a warning only at the start of the line. A lookup line for any
        // other service would fail here.
        EXPECT_TRUE(line.find("ScanManagerImpl") != std::string::npos || line.find("[Warning]") == 0) << line;
    }
}

TEST_F(FacadeTest, ConnectedServicesReachTheListenersOnTheBinderPool) {
    startTelevision();
    EXPECT_THAT(connectServices(0), ElementsAre());
    EXPECT_EQ(tvsimControl("clients"),
              "tv: 1 client(s)\nscan: 1 client(s)\nplayer: 1 client(s)\nchannel: 1 client(s)\ntimer: 1 client(s)\n");
    // The capture has to be running before the event is sent, or the listener's line could be
    // printed too early to be seen.
    testsupport::OutputCapture console;
    tvsimControl("event channel 1 3 4 5");
    // The line is printed by another thread, hence the polling. The newline in the searched text
    // makes sure the whole line has arrived.
    EXPECT_TRUE(testsupport::eventually([&] { return console.peek().find("notify(3, 4, 5)\n") != std::string::npos; }));
}

// Leaving out scan stops start-up at its first connection, so the player and channel clients stay
// unconnected although tvsim serves both.
TEST_F(FacadeTest, ClientsThatWereNeverConnectedGiveNeutralResults) {
    startTelevision("{}", "tv,player,channel,timer");
    connectServices(-1);
    Run count = run(EN_AUTO_TEST_DIRECT_CMD_GET_DTV_CHANNEL_NUMBER);
    // An unconnected count is 0 and the command still passes; only the printed message tells it
    // from a real zero.
    EXPECT_TRUE(count.result);
    EXPECT_THAT(count.lines, ElementsAre("AT_ServiceManager::getProgramCount: service not connected", "serviceNum=0"));

    Run route = run(EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE, 1);
    EXPECT_FALSE(route.result);
    // The route text comes before the attempt to switch, so it appears even though the command
    // fails.
    EXPECT_THAT(route.lines, ElementsAre("E_ROUTE_DVBC", "AT_ServiceManager::switchDtvRoute: service not connected"));

    Run zapping = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL);
    EXPECT_FALSE(zapping.result);
    // The same zero count makes this command fail, since it needs at least one service.
    EXPECT_THAT(zapping.lines, ElementsAre("AT_ServiceManager::getProgramCount: service not connected",
                                           "serviceNum=0", "No service available!!"));

    // The TV manager connects by itself.
    Run source = run(EN_AUTO_TEST_DIRECT_CMD_SET_INPUT_SOURCE, EN_AT_INPUT_SOURCE_HDMI);
    EXPECT_TRUE(source.result);
}

}  // namespace
}  // namespace agenttest
