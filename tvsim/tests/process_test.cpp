// tvsim as a program: started beside a private binderd, used through the client
// libraries, sent events and clock moves through tvsimctl, stopped by SIGTERM; and
// its command line and scenario errors.
#include "EventRecorders.h"

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <channelmanager/ChannelManager.h>
#include <playerimpl/PlayerImpl.h>
#include <scanmanagerimpl/ScanManagerImpl.h>
#include <timermanager/TimerManager.h>
#include <tvmanager/TvManager.h>

#include <gtest/gtest.h>

#include <testsupport/BinderdEnvironment.h>
#include <testsupport/EventLog.h>
#include <testsupport/Process.h>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using android::defaultServiceManager;
using android::sp;
using android::String16;
using android::String8;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace {

// Registered during static initialisation, before gtest runs anything, so binderd is up before the
// first suite starts a tvsim. gtest owns the environment and deletes it; the pointer is kept only
// to give the registration something to initialise.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new testsupport::BinderdEnvironment);

// The caller's options go after the words builtProgram gives for starting the program, so those
// must stay in front.
std::vector<std::string> tvsim(std::vector<std::string> args) {
    std::vector<std::string> argv = builtProgram("tvsim");
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Runs tvsimctl with `args` and returns its exit status.
int tvsimctl(std::vector<std::string> args) {
    std::vector<std::string> argv = builtProgram("tvsimctl");
    argv.insert(argv.end(), args.begin(), args.end());
    // wait() blocks until tvsimctl has ended. Since tvsimctl itself waits for the answer, the
    // command has been carried out or refused by the time a test goes on.
    return ChildProcess(argv).wait();
}

// checkService answers at once with null for an unknown name, where getService would wait for it.
// Tests can thus also check that a service is absent, and put the call in eventually when they
// need to wait.
bool registered(const char* name) {
    return defaultServiceManager()->checkService(String16(name)) != nullptr;
}

// Runs a control command through the control object, as tvsimctl does.
std::string control(const char* command) {
    sp<android::IBinder> object = defaultServiceManager()->checkService(String16("tvsim.control"));
    // Failures come back as text instead of failing the test here. Neither text contains "channel:
    // ", so the caller's check for that word catches both.
    if (object == nullptr) return "no tvsim";
    android::Parcel data, reply;
    // The descriptor and the transaction number 1 below are written out here, while tvsimctl takes
    // them from ControlProtocol.h; a change there has to be repeated here.
    data.writeInterfaceToken(String16("tvsim.IControl"));
    data.writeString8(String8(command));
    if (object->transact(1, data, &reply) != android::NO_ERROR) return "no answer";
    // The result comes before the text in the reply, so it has to be read to reach the text,
    // although its value is dropped.
    reply.readInt32();
    return reply.readString8().c_str();
}

std::string writeFile(const std::string& name, const std::string& text) {
    // The process id keeps test runs going on at the same time from overwriting each other's
    // files.
    const std::string path = "/tmp/tvsim-process-test-" + std::to_string(getpid()) + "-" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a tvsim is started on it. The caller has to unlink the file.
    std::ofstream(path) << text;
    return path;
}

// Logs both callbacks as a name with its three values, e.g. "Template(5,6,7)", which is the text
// the tests compare with.
class ChannelListener : public ChannelManagerListener, public testsupport::EventLog {
public:
    void PostEvent_KvServiceDeadth(int32_t a, int32_t b, int32_t c) override { add("Deadth", a, b, c); }
    void PostEvent_Template(int32_t a, int32_t b, int32_t c) override { add("Template", a, b, c); }
};

// Logs only the signal lock and the service's death. The other callbacks do nothing, so they never
// show up in events().
class TvListener : public TvManagerListener, public testsupport::EventLog {
public:
    void notify(int32_t, int32_t, int32_t) override {}
    void PostEvent_DtvReadyPopupDialog(int32_t, int32_t, int32_t) override {}
    void PostEvent_ScartMuteOsdMode(int32_t, int32_t, int32_t) override {}
    void PostEvent_SignalUnlock(int32_t, int32_t, int32_t) override {}
    void PostEvent_SignalLock(int32_t a, int32_t b, int32_t c) override { add("SignalLock", a, b, c); }
    void PostEvent_UnityEvent(int32_t, int32_t, int32_t) override {}
    void PostEvent_ScreenSaverMode(int32_t, int32_t, int32_t) override {}
    void PostEvent_PopupDialog(int32_t, int32_t, int32_t) override {}
    void PostEvent_KvServiceDeadth(int32_t a, int32_t b, int32_t c) override { add("Deadth", a, b, c); }
    void PostEvent_4k2kHDMIDisablePip(int32_t, int32_t, int32_t) override {}
    void PostEvent_4k2kHDMIDisablePop(int32_t, int32_t, int32_t) override {}
    void PostEvent_4k2kHDMIDisableDualView(int32_t, int32_t, int32_t) override {}
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t, int32_t, int32_t) override {}
};

// Once a tvsim has gone, the clients' looked-up entry interfaces are cleared by their
// death notices; the next tvsim of this process is then looked up afresh.
bool lookupsCleared() {
    // The death notices clear these fields from another thread, so they are read under the
    // classes' own locks. Both locks are held until the return, which makes the answer one
    // consistent view. A class that was never connected counts as cleared.
    android::Mutex::Autolock tv(TvManager::mLock);
    android::Mutex::Autolock channel(ChannelManager::mLock);
    return TvManager::mTvManagerService == nullptr && ChannelManager::mChannelManagerService == nullptr;
}

// One tvsim with the built-in scenario for the whole suite.
class TvsimProcess : public testing::Test {
protected:
    // Runs once, so the tests of this suite share one set: a source or channel chosen in one test
    // is still chosen in the next.
    static void SetUpTestSuite() {
        sTvsim = new ChildProcess(tvsim({"--services", "tv,channel"}));
        // The program needs time to register. The control object is awaited too, because the
        // tvsimctl calls fail without it.
        ASSERT_TRUE(eventually(
            [] {
                return registered("zorva.TvManager") && registered("zorva.channelManager") &&
                       registered("tvsim.control");
            },
            20.0));
    }
    static void TearDownTestSuite() {
        delete sTvsim;
        sTvsim = nullptr;
        // The lookups are static and outlive the suite. Without this wait the next suite could
        // connect through an interface whose tvsim is already gone.
        EXPECT_TRUE(eventually(lookupsCleared));
    }
    // Static because gtest makes a new fixture object for each test, while the process has to last
    // for the whole suite.
    static ChildProcess* sTvsim;
};
ChildProcess* TvsimProcess::sTvsim = nullptr;

// Two different sources are set, because 28 is the default scenario's own and would read back even
// if nothing had been switched. The test also leaves the set on 28 again.
TEST_F(TvsimProcess, TheTvManagerClientSwitchesTheSourceAndReadsItBack) {
    EXPECT_TRUE(TvManager::setInputSource(23));
    EXPECT_EQ(TvManager::getCurrentInputSource(), 23);
    EXPECT_TRUE(TvManager::setInputSource(28));
    EXPECT_EQ(TvManager::getCurrentInputSource(), 28);
    EXPECT_EQ(TvManager::getCurrentDtvRoute(), 0);
}

TEST_F(TvsimProcess, TheChannelManagerClientWalksTheStoredChannelsAndWrapsToTheFirst) {
    // The walk is over the digital list, so the digital source is chosen first, whatever an
    // earlier test left behind.
    ASSERT_TRUE(TvManager::setInputSource(28));
    sp<ChannelManager> channels = ChannelManager::connect();
    ASSERT_NE(channels, nullptr);
    ASSERT_TRUE(channels->changeToFirstService(1, 4));
    const int32_t count = channels->getProgramCount(2);  // E_COUNT_DTV
    ASSERT_EQ(count, 4);
    // With zeroed criteria and index 0 the query answers with the current channel, which is how
    // each step below finds out where it has landed.
    ProgramInfoQueryCriteria zero{};
    ProgramInfo info{};
    channels->getProgramInfo(zero, 0, &info);
    // A channel is identified by type and number together, since a scenario only forbids equal
    // numbers within one type.
    const std::pair<int16_t, int32_t> start{info.serviceType, info.number};
    std::vector<std::string> names;
    // As many steps as there are channels must lead back to the start. From TV One, four steps
    // give TV Two, News 24, Radio One and, past the end of the list, TV One again.
    for (int32_t i = 0; i < count; ++i) {
        const std::pair<int16_t, int32_t> before{info.serviceType, info.number};
        channels->programUp(0);
        channels->getProgramInfo(zero, 0, &info);
        // Checked at each step, so that a programUp that does nothing is reported with its step
        // and not just by the list of names at the end.
        EXPECT_NE(std::make_pair(info.serviceType, info.number), before) << "step " << i;
        names.push_back(info.serviceName.c_str());
    }
    EXPECT_EQ(std::make_pair(info.serviceType, info.number), start);
    EXPECT_EQ(names, (std::vector<std::string>{"TV Two", "News 24", "Radio One", "TV One"}));
    // info still holds the last channel read, TV One, so this is the frequency of that channel.
    EXPECT_EQ(info.frequency, 474000);
}

TEST_F(TvsimProcess, EventsSentWithTvsimctlReachTheListeners) {
    sp<ChannelManager> channels = ChannelManager::connect();
    ASSERT_NE(channels, nullptr);
    sp<ChannelListener> channelListener = new ChannelListener;
    channels->setListener(channelListener);
    sp<TvManager> tv = TvManager::connect();
    ASSERT_NE(tv, nullptr);
    sp<TvListener> tvListener = new TvListener;
    tv->setListener(tvListener);

    // The words are the service, the event code and the values: code 1 of channel arrives as
    // Template with 5, 6 and 7.
    EXPECT_EQ(tvsimctl({"event", "channel", "1", "5", "6", "7"}), 0);
    EXPECT_TRUE(eventually([&] {
        const auto heard = channelListener->events();
        // Looks for the event anywhere in the log and not for an exact log, so other events
        // reaching the listener don't matter.
        return std::find(heard.begin(), heard.end(), "Template(5,6,7)") != heard.end();
    }));
    // A negative value and one above 16 bits show that the values pass through the command text
    // and the binder call as full signed 32-bit integers.
    EXPECT_EQ(tvsimctl({"event", "tv", "6", "7", "-1", "65536"}), 0);
    EXPECT_TRUE(eventually([&] {
        const auto heard = tvListener->events();
        return std::find(heard.begin(), heard.end(), "SignalLock(7,-1,65536)") != heard.end();
    }));
    // This tvsim was started with tv and channel only, so an event for timer is refused.
    EXPECT_EQ(tvsimctl({"event", "timer", "1"}), 1) << "not served here";
    // tvsimctl doesn't know the commands itself. It passes the word on, and the refusal comes from
    // tvsim, hence status 1 and not the 2 of a usage error.
    EXPECT_EQ(tvsimctl({"frobnicate"}), 1);
}

TEST_F(TvsimProcess, TheChannelWalkExampleSucceedsAndItsClientIsDroppedWhenItEnds) {
    // Clients connected by earlier tests may still be listed, so the list is compared with its own
    // earlier state and not with a fixed text.
    const std::string before = control("clients");
    ASSERT_NE(before.find("channel: "), std::string::npos) << before;
    EXPECT_EQ(ChildProcess(builtProgram("channel_walk")).wait(), 0);
    // The client is dropped some time after its process has ended, so the list is polled. The
    // second control call runs only on failure and shows the list as it is then.
    EXPECT_TRUE(eventually([&] { return control("clients") == before; })) << control("clients");
}

// Adds the death notice to the events the recorder logs. The player's notice carries two values
// where the other services' carry three.
class PlayerListener : public tvsim::PlayerEventRecorder<PlayerImplListener> {
public:
    void PostEvent_KvServiceDeadth(int32_t a, int32_t b) override { two("Deadth", a, b); }
};

class TimerListener : public tvsim::TimerEventRecorder<TimerManagerListener> {
public:
    void PostEvent_KvServiceDeadth(int32_t a, int32_t b, int32_t c) override { add("Deadth", a, b, c); }
};

// One tvsim serving all five services, with a short scan, for the whole suite.
class TvsimAllServicesProcess : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Six steps of 20 ms make a scan of about 120 ms in place of the default's 3000 ms. The
        // keys left out keep their defaults, among them the channels the scan finds.
        sScenario = writeFile("scan.json", R"({ "scan": { "stepMs": 20, "steps": 6 } })");
        // Without --services all five services are served.
        sTvsim = new ChildProcess(tvsim({"--scenario", sScenario}));
        ASSERT_TRUE(eventually(
            [] {
                return registered("zorva.ScanManagerImpl") && registered("zorva.PlayerImpl") &&
                       registered("zorva.TimerManager") && registered("tvsim.control");
            },
            20.0));
    }
    static void TearDownTestSuite() {
        delete sTvsim;
        sTvsim = nullptr;
        unlink(sScenario.c_str());
        // Waits for the death notices as lookupsCleared does, for the three client classes that
        // only this suite uses.
        EXPECT_TRUE(eventually([] {
            android::Mutex::Autolock scan(ScanManagerImpl::mLock);
            android::Mutex::Autolock player(PlayerImpl::mLock);
            android::Mutex::Autolock timer(TimerManager::mLock);
            return ScanManagerImpl::mScanManagerImplService == nullptr &&
                   PlayerImpl::mPlayerImplService == nullptr && TimerManager::mTimerManagerService == nullptr;
        }));
    }
    static ChildProcess* sTvsim;
    // Kept from set-up so that the tear-down can remove the file.
    static std::string sScenario;
};
ChildProcess* TvsimAllServicesProcess::sTvsim = nullptr;
std::string TvsimAllServicesProcess::sScenario;

TEST_F(TvsimAllServicesProcess, ADigitalScanReportsItsProgressToAPlayerListenerUntilStatus8) {
    sp<PlayerImpl> player = PlayerImpl::connect();
    ASSERT_NE(player, nullptr);
    sp<PlayerListener> listener = new PlayerListener;
    // The listener is set before the scan starts; with 20 ms steps the first reports would
    // otherwise be missed and the count of six below would fail.
    player->setListener(listener);
    sp<ScanManagerImpl> scan = ScanManagerImpl::connect();
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(player->setCountry(3));
    scan->startAutoScan();
    const std::string end = "Dtv(8,100,69,4,1,0,858000)";
    ASSERT_TRUE(eventually(
        [&] {
            const auto heard = listener->events();
            // back() must not be called on an empty log, so that is tested first. The wait ends
            // only when the final report is the latest event.
            return !heard.empty() && heard.back() == end;
        },
        30.0));
    const std::vector<std::string> heard = listener->events();
    // One report for each of the six steps: five with status 1, then the one with status 8.
    ASSERT_EQ(heard.size(), 6u);
    // Written as i + 1 < size because size() is unsigned and size() - 1 would wrap round on an
    // empty log.
    for (size_t i = 0; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i].substr(0, 6), "Dtv(1,") << heard[i];
    EXPECT_FALSE(scan->isScanning());
    // Stopping a scan that has already ended still succeeds.
    EXPECT_TRUE(scan->stopScan());
    sp<ChannelManager> channels = ChannelManager::connect();
    ASSERT_NE(channels, nullptr);
    // The default set starts with four digital channels and its scan finds five. The count is then
    // five and not nine, so the result replaces the list.
    EXPECT_EQ(channels->getProgramCount(2), 5) << "the found channels are stored";  // E_COUNT_DTV
}

TEST_F(TvsimAllServicesProcess, TheClockIsSetAndReadThroughTheTimerManagerAndTvsimctl) {
    sp<TimerManager> timer = TimerManager::connect();
    ASSERT_NE(timer, nullptr);
    // Compares down to the minute because the clock keeps running. Each time set below leaves most
    // of a minute before the next change: 03:04:05 has 55 seconds left.
    auto shown = [&] {
        ST_TIME t{};
        timer->getStClkTime(t);
        return std::vector<int>{t.u16Year, t.u8Month, t.u8Day, t.u8Hour, t.u8Minute};  // seconds run on
    };
    timer->setClkTime(ST_TIME{2026, 7, 1, 9, 30, 0}, true);
    EXPECT_EQ(shown(), (std::vector<int>{2026, 7, 1, 9, 30}));
    EXPECT_EQ(tvsimctl({"clock", "set", "2030-01-02", "03:04:05"}), 0);
    EXPECT_EQ(shown(), (std::vector<int>{2030, 1, 2, 3, 4}));
    // 3600 seconds move 03:04 to 04:04 and leave the date alone.
    EXPECT_EQ(tvsimctl({"clock", "advance", "3600"}), 0);
    EXPECT_EQ(shown(), (std::vector<int>{2030, 1, 2, 4, 4}));
    // There is no month 13, so tvsim refuses the time and tvsimctl exits with 1.
    EXPECT_EQ(tvsimctl({"clock", "set", "2030-13-01", "00:00:00"}), 1);
    EXPECT_EQ(timer->getTimeZone(), 3600) << "the scenario's zone";
}

TEST_F(TvsimAllServicesProcess, ATimerEventFromTvsimctlReachesATimerListener) {
    sp<TimerManager> timer = TimerManager::connect();
    ASSERT_NE(timer, nullptr);
    sp<TimerListener> listener = new TimerListener;
    timer->setListener(listener);
    EXPECT_EQ(tvsimctl({"event", "timer", "13", "13", "0", "-1"}), 0);
    // The log has to be exactly this one event: code 13 arrives as Power, and the values after the
    // code arrive as given.
    EXPECT_TRUE(eventually([&] { return listener->events() == std::vector<std::string>{"Power(13,0,-1)"}; }));
    EXPECT_EQ(tvsimctl({"event", "timer", "4", "1", "2", "3", "4"}), 1) << "timer events carry three values";
}

// Starts its own tvsim because it ends it, which would break a suite that shares one.
TEST(TvsimLifecycle, StopsCleanlyOnSigtermWhileClientsAreConnected) {
    ChildProcess sim(tvsim({"--services", "channel"}));
    ASSERT_TRUE(eventually([] { return registered("zorva.channelManager"); }, 20.0));
    sp<ChannelManager> channels = ChannelManager::connect();
    ASSERT_NE(channels, nullptr);
    sp<ChannelListener> listener = new ChannelListener;
    channels->setListener(listener);
    sim.kill(SIGTERM);
    // Status 0 means that tvsim handled the signal and left normally; the signal's default action
    // would have killed it.
    EXPECT_EQ(sim.wait(), 0);
    // The log must hold the death notice and nothing else, so it is sent once and no other event
    // comes with the shutdown.
    EXPECT_TRUE(eventually([&] { return listener->events() == std::vector<std::string>{"Deadth(0,0,0)"}; }));
    EXPECT_EQ(channels->getProgramCount(2), 0) << "a dead service answers the not-connected value";
    // Leaves no dead lookup behind for a test that runs later in this process.
    EXPECT_TRUE(eventually(lookupsCleared));
}

TEST(TvsimLifecycle, OnlyTheListedServicesAreServed) {
    ChildProcess sim(tvsim({"--services", "scan,channel"}));
    EXPECT_TRUE(eventually([] { return registered("zorva.channelManager"); }, 20.0));
    // Checked once without waiting, so it relies on scan being registered no later than channel,
    // the one awaited above.
    EXPECT_TRUE(registered("zorva.ScanManagerImpl"));
    EXPECT_FALSE(registered("zorva.TvManager"));
    // SIGINT, as sent by Ctrl-C, must end tvsim as cleanly as SIGTERM does above.
    sim.kill(SIGINT);
    EXPECT_EQ(sim.wait(), 0);
    EXPECT_TRUE(eventually(lookupsCleared));
}

TEST(TvsimCommandLine, BadInputEndsTvsimWithAnErrorStatus) {
    // Valid JSON but not a valid scenario: the channel has a number but neither name nor
    // frequency.
    const std::string badJson = writeFile("bad.json", "{ \"digital\": [ { \"number\": 1 } ] }");
    const std::string badDelay = writeFile("delay.json", R"({ "delays": { "tv": { "noSuchOp": 5 } } })");
    // Status 1 stands for a scenario that can't be used and 2 for a bad service list. A negative
    // number means that any status but 0 will do.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--scenario", badJson}, 1},
        {{"--scenario", badDelay}, 1},
        {{"--scenario", "/nonexistent/scenario.json"}, 1},
        {{"--services", "tv,radio"}, 2},
        {{"--no-such-option"}, -1},  // CLI11's own status
    };
    for (const auto& [args, status] : cases) {
        const int exit = ChildProcess(tvsim(args)).wait();
        // An option may stand alone, so the second word is added only when there is one.
        const std::string what = args[0] + " " + (args.size() > 1 ? args[1] : "");
        if (status < 0) {
            EXPECT_NE(exit, 0) << what;
        } else {
            EXPECT_EQ(exit, status) << what;
        }
    }
    unlink(badJson.c_str());
    unlink(badDelay.c_str());
}

TEST(TvsimCommandLine, HelpIsAnAnswerNotAUsageError) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"tvsim", {"--help"}}, {"tvsimctl", {"--help"}}, {"tvsimctl", {"-h"}}, {"binderd", {"--help"}}};
    for (const auto& [program, args] : cases) {
        std::vector<std::string> argv = builtProgram(program);
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(ChildProcess(argv).wait(), 0) << program << " " << args[0];
    }
    // No command at all is a usage error with status 2. tvsimctl decides this, like its help,
    // before it looks for a tvsim, so none has to run here.
    EXPECT_EQ(tvsimctl({}), 2);
}

}  // namespace
