// The scan, player and timer services in this process, through their real proxies and
// stubs, beside the TV and channel managers: scans started by the scan manager and
// reported by the player, the player's route, unlock and signal events, the timer
// manager's clock, and the control commands of these services.
#include "host/Host.h"
#include "EventRecorders.h"

#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>
#include <channelmanager/IChannelManagerService.h>
#include <platform/Clock.h>
#include <playerimpl/IPlayerImpl.h>
#include <playerimpl/IPlayerImplService.h>
#include <scanmanagerimpl/IScanManagerImpl.h>
#include <scanmanagerimpl/IScanManagerImplClient.h>
#include <scanmanagerimpl/IScanManagerImplService.h>
#include <timermanager/ITimerManager.h>
#include <timermanager/ITimerManagerClient.h>
#include <timermanager/ITimerManagerService.h>
#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>

#include <gtest/gtest.h>

#include <testsupport/EventLog.h>
#include <testsupport/Process.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tvsim {
namespace {

using android::IInterface;
using android::sp;
using android::String8;
using testsupport::eventually;

using PlayerClient = PlayerEventRecorder<BnPlayerImplClient>;

// Events are kept as text, such as "Template(7,-1,65536)", which lets a test compare name, order
// and arguments in one go.
class ScanClient : public BnScanManagerImplClient, public testsupport::EventLog {
public:
    void PostEvent_Template(int32_t a, int32_t b, int32_t c) override { add("Template", a, b, c); }
};

using TimerClient = TimerEventRecorder<BnTimerManagerClient>;

// The channel sessions in these tests serve to query and change the set, so their events are
// dropped.
class NoChannelEvents : public BnChannelManagerClient {
public:
    void PostEvent_Template(int32_t, int32_t, int32_t) override {}
};

// A connection as a remote client has it: the entry and the session through proxies.
template <class EntryProxy, class SessionProxy, class Client>
auto connectThrough(const sp<android::IBinder>& entry, const sp<Client>& client) {
    // Returns null when the service refuses the connection. Otherwise the session is wrapped in a
    // new proxy: within one process binder may hand back the local object itself, and calls on
    // that would bypass the parcels and the stub that these tests are meant to exercise.
    auto session = sp<EntryProxy>(new EntryProxy(entry))->connect(client);
    return session == nullptr ? nullptr : sp<SessionProxy>(new SessionProxy(IInterface::asBinder(session)));
}

bool endsWith(const std::vector<std::string>& lines, const std::string& last) {
    // The check for an empty list must come first, because back() on an empty vector is undefined
    // and the tests poll before the first event has come.
    return !lines.empty() && lines.back() == last;
}

// The prefix may include the first argument: "Dtv(" counts all digital reports, "Dtv(8," just
// those whose first value is 8. The comma matters, as "Dtv(8" would also match a value of 80. A
// line shorter than the prefix doesn't match.
size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; }));
}

class TvsimAllServices : public ::testing::Test {
protected:
    // "{}" changes nothing, so the plain fixture runs on the built-in default. Derived fixtures
    // pass a scenario of their own, and a faulty one throws here before the test body starts.
    explicit TvsimAllServices(const std::string& scenario = "{}")
        : mHost(parseScenario(scenario, "test.json"), {"tv", "scan", "player", "channel", "timer"}) {}

    // The default argument makes a fresh client for each call. Keep the returned session for as
    // long as the client is to hear events; a temporary session is enough for a single call.
    sp<IScanManagerImpl> scan(const sp<ScanClient>& client = new ScanClient) {
        return connectThrough<BpScanManagerImplService, BpScanManagerImpl>(mHost.entry("scan"), client);
    }
    sp<IPlayerImpl> player(const sp<PlayerClient>& client = new PlayerClient) {
        return connectThrough<BpPlayerImplService, BpPlayerImpl>(mHost.entry("player"), client);
    }
    sp<ITimerManager> timer(const sp<TimerClient>& client = new TimerClient) {
        return connectThrough<BpTimerManagerService, BpTimerManager>(mHost.entry("timer"), client);
    }
    // Each call opens a new session. They all work on the one set inside the host, so a change
    // made through one session or service can be read through the next.
    sp<IChannelManager> channels() {
        return connectThrough<BpChannelManagerService, BpChannelManager>(mHost.entry("channel"),
                                                                         sp<NoChannelEvents>(new NoChannelEvents));
    }
    // Splits the line at spaces, skips empty words and checks the exit status. "clock run" becomes
    // "clock" and "run": after the second word start is 10, past the size of 9, and the loop ends.
    std::string control(const std::string& line, int expectedStatus = 0) {
        std::vector<std::string> words;
        for (size_t start = 0; start <= line.size();) {
            size_t end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            if (end > start) words.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        // Neither 0 nor 1, the statuses the tests expect, so a command that sets no status can't
        // pass.
        int status = -1;
        std::string text = mHost.control(words, status);
        EXPECT_EQ(status, expectedStatus) << line << ": " << text;
        return text;
    }

    // The order of these three members matters. They are built from top to bottom and destroyed in
    // reverse, so the manual clock is in use before the host starts and is taken away only after
    // the host has gone.
    platform::ManualClock mClock;  // scans and delays run at once
    platform::ScopedClock mUseClock{&mClock};
    Host mHost;
};

TEST_F(TvsimAllServices, ADigitalScanOfTheScanManagerReachesEveryPlayerClientAndFillsTheChannelList) {
    // Two clients, to show that a scan started through one service is reported to each session of
    // the other and not just to the first.
    sp<PlayerClient> first = new PlayerClient, second = new PlayerClient;
    sp<IPlayerImpl> firstSession = player(first), secondSession = player(second);  // kept: connected
    ASSERT_NE(firstSession, nullptr);
    ASSERT_NE(secondSession, nullptr);
    sp<IScanManagerImpl> scanner = scan();
    ASSERT_NE(scanner, nullptr);
    scanner->startAutoScan();
    const std::string end = "Dtv(8,100,69,4,1,0,858000)";
    for (const sp<PlayerClient>& client : {first, second}) {
        // Waiting for the final report makes the counts below reliable: as it comes last, the
        // reports before it are already in the log. The number of events heard so far is printed
        // if it never comes.
        ASSERT_TRUE(eventually([&] { return endsWith(client->events(), end); })) << client->events().size();
        const std::vector<std::string> heard = client->events();
        EXPECT_EQ(countPrefix(heard, "Dtv("), 12u);
        EXPECT_EQ(heard.front(), "Dtv(1,8,25,2,0,0,506000)");
        EXPECT_EQ(countPrefix(heard, "Dtv(8,"), 1u) << "status 8 once, last";
    }
    EXPECT_FALSE(scanner->isScanning());
    // The default set has four digital channels and its scan finds five, so 5 shows that the found
    // list was stored in place of the old one and not added to it.
    EXPECT_EQ(channels()->getProgramCount(2), 5);  // E_COUNT_DTV
    // Looks up one of the new channels by its number and service type, to show that the stored
    // entries are complete and not merely counted.
    ProgramInfoQueryCriteria query{};
    query.number = 5;
    query.serviceType = 1;
    ProgramInfo info{};
    channels()->getProgramInfo(query, 4, &info);  // E_INFO_PROGRAM_NUMBER
    EXPECT_STREQ(info.serviceName.c_str(), "Sport 5");
}

TEST_F(TvsimAllServices, AnAnalogueScanReportsUpToItsEndAndStoresTheAnalogueChannels) {
    sp<PlayerClient> client = new PlayerClient;
    sp<IPlayerImpl> session = player(client);
    ASSERT_NE(session, nullptr);
    sp<IScanManagerImpl> scanner = scan();
    EXPECT_FALSE(scanner->setAutoTuningPause()) << "no scan yet";
    EXPECT_TRUE(scanner->setAutoTuningStart(500000, 45200, 876250, 0));
    // The last report carries 876250, the third argument of the start call, so the scan went as
    // far as it was asked to.
    ASSERT_TRUE(eventually([&] { return endsWith(client->events(), "Atv(100,876250,4,4,0)"); }));
    EXPECT_EQ(countPrefix(client->events(), "Atv("), 12u);
    EXPECT_EQ(countPrefix(client->events(), "Atv(100,"), 1u);
    // Ending the tuning still succeeds after the scan has finished by itself, unlike pausing,
    // which needs a scan in progress.
    EXPECT_TRUE(scanner->setAutoTuningEnd());
    // The set starts with three analogue channels; the fourth comes from the scan.
    EXPECT_EQ(channels()->getProgramCount(1), 4);  // E_COUNT_ATV
    EXPECT_EQ(scanner->getCurrentFrequency(), 48250) << "after the scan: the first analogue channel's";
    String8 name;
    scanner->getAtvStationName(4, name);
    EXPECT_STREQ(name.c_str(), "ATV 4");
}

TEST_F(TvsimAllServices, ScanParametersAndAnalogueChannelDataReadBack) {
    sp<IScanManagerImpl> scanner = scan();
    // Of these arguments only 306000 and 42 are read back, as the homing frequency and the network
    // id.
    EXPECT_TRUE(scanner->setScanParam(6875, 2, 306000, 0, 42, false));
    EXPECT_EQ(scanner->getDefaultHomingChannelFrequency(), 306000);
    EXPECT_EQ(scanner->getDefaultNetworkId(), 42);
    EXPECT_TRUE(scanner->setRegion(String8("DEU"), 1, 2, 3));
    // This call is made with raw parcels, so the test does a proxy's work: the request must begin
    // with the interface token, which the stub checks before it reads on.
    android::Parcel request, reply;
    request.writeInterfaceToken(IScanManagerImpl::descriptor);
    EXPECT_EQ(scanner->_getRegionInfo(request, &reply), android::NO_ERROR);
    // The reply's position is at the end of what was written. Without the rewind the reads below
    // would find nothing. They must then follow the order of writing: the string first, then the
    // numbers.
    reply.setDataPosition(0);
    EXPECT_STREQ(reply.readString8().c_str(), "DEU");
    EXPECT_EQ(reply.readInt32(), 1);
    String8 country;
    player()->getCountryCode(country);
    EXPECT_STREQ(country.c_str(), "DEU") << "one region for both services";

    String8 renamed("Renamed");
    EXPECT_TRUE(scanner->setAtvStationName(2, renamed));
    EXPECT_FALSE(scanner->setAtvStationName(9, renamed)) << "no analogue channel 9";
    AtvProgramData data;
    // The record is read, changed in one field and written back whole. Starting from an empty
    // record instead would send an empty name and zero frequency along with the lock.
    scanner->getAtvProgramMiscInfo(2, data);
    EXPECT_STREQ(data.name.c_str(), "Renamed");
    EXPECT_EQ(data.pll, 175250);
    EXPECT_EQ(data.misc.u8ChannelNumber, 2);
    data.misc.isLock = true;
    EXPECT_TRUE(scanner->setAtvProgramMiscInfo(2, data));
    // The third argument tells the kinds of channel apart: 0 here for an analogue channel, 1 where
    // the player tests ask about a digital one.
    EXPECT_TRUE(channels()->getProgramAttribute(1, 2, 0, 0)) << "locked, as the channel manager sees it";
    EXPECT_EQ(scanner->getAtvProgramInfo(0, 3), 503250);
}

class TvsimNeverEndingScan : public TvsimAllServices {
protected:
    // A scan that is to complete would be over at once under the manual clock. With "never" it
    // sends its reports up to the last but one, 2 for 3 steps, and then stays in progress, which
    // leaves something to pause and stop.
    TvsimNeverEndingScan() : TvsimAllServices(R"({ "scan": { "steps": 3, "end": "never" } })") {}
};

TEST_F(TvsimNeverEndingScan, PauseResumeAndStopActOnTheScanInProgress) {
    sp<PlayerClient> client = new PlayerClient;
    sp<IPlayerImpl> session = player(client);
    ASSERT_NE(session, nullptr);
    sp<IScanManagerImpl> scanner = scan();
    EXPECT_FALSE(scanner->pauseScan()) << "nothing to pause";
    EXPECT_TRUE(scanner->startFullScan());
    // After these two reports no more are due, so the calls below act on a scan that is at rest
    // but not finished.
    ASSERT_TRUE(eventually([&] { return countPrefix(client->events(), "Dtv(") == 2; }));
    EXPECT_TRUE(scanner->isScanning());
    EXPECT_FALSE(scanner->setAutoTuningPause()) << "not an analogue scan";
    EXPECT_TRUE(scanner->pauseScan());
    // A second pause fails because the scan is paused already. Resuming makes it count as running
    // again.
    EXPECT_FALSE(scanner->pauseScan());
    EXPECT_TRUE(scanner->resumeScan());
    EXPECT_TRUE(scanner->isScanning());
    EXPECT_TRUE(scanner->stopScan());
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_FALSE(scanner->resumeScan());
    // Stopping sends no final report, so a client can't take a stopped scan for a completed one.
    EXPECT_EQ(countPrefix(client->events(), "Dtv(8,"), 0u);
    EXPECT_EQ(channels()->getProgramCount(2), 4) << "a stopped scan stores nothing";
}

class TvsimPlayerSet : public TvsimAllServices {
protected:
    // The first channel is current at the start. It is locked but has a stable signal, the second
    // has none and the third is good, so stepping up twice loses the signal and regains it. The
    // analogue channels are the default's.
    TvsimPlayerSet()
        : TvsimAllServices(R"({ "digital": [
            { "number": 1, "name": "Locked", "frequency": 474000, "locked": true },
            { "number": 2, "name": "Weak", "frequency": 482000, "signalStable": false },
            { "number": 3, "name": "Good", "frequency": 490000 } ] })") {}
};

TEST_F(TvsimPlayerSet, CountryRouteAndUnlock) {
    sp<IPlayerImpl> p = player();
    EXPECT_TRUE(p->setCountry(5));
    EXPECT_FALSE(p->setCountry(-1));
    // Three routes, numbered 0 to 2. Route 3 below is therefore the first that doesn't exist.
    EXPECT_EQ(p->getDtvRouteCount(), 3);
    // The TV manager serves as an independent view of the route, because the player's answer to a
    // switch tells nothing about it. It is connected without a client, as no TV events are looked
    // at here.
    sp<ITvManager> tv = new BpTvManager(IInterface::asBinder(
        sp<ITvManagerService>(new BpTvManagerService(mHost.entry("tv")))->connect(nullptr)));
    // The lock must be there beforehand, or the check after the switch would prove nothing.
    ASSERT_TRUE(channels()->getProgramAttribute(1, 1, 1, 0));  // E_ATTR_LOCK of channel 1
    // The stub answers the unlock that follows the switch: true while there is a current channel.
    EXPECT_TRUE(p->switchDtvRoute(1));
    EXPECT_EQ(tv->getCurrentDtvRoute(), 1);
    EXPECT_FALSE(channels()->getProgramAttribute(1, 1, 1, 0)) << "the switch unlocked the channel";
    EXPECT_TRUE(p->switchDtvRoute(3)) << "no route 3; the unlock still succeeds";
    EXPECT_EQ(tv->getCurrentDtvRoute(), 1);
    p->setDtvRoute(2);
    EXPECT_EQ(tv->getCurrentDtvRoute(), 2);
    // With the list deleted there is no current channel. The next switch then answers false, yet
    // the route does change to 0: the two results are independent.
    channels()->deleteDtvMainList();
    EXPECT_FALSE(p->switchDtvRoute(0)) << "nothing to unlock";
    EXPECT_EQ(tv->getCurrentDtvRoute(), 0);
}

// A route that is none of the set's paths, as a scenario may give it.
class TvsimOtherRoute : public TvsimAllServices {
protected:
    TvsimOtherRoute() : TvsimAllServices(R"({ "route": 5 })") {}
};

TEST_F(TvsimOtherRoute, TheTvManagerReportsItAndThePlayerSwitchesOnlyToTheSetsPaths) {
    sp<IPlayerImpl> p = player();
    sp<ITvManager> tv = new BpTvManager(IInterface::asBinder(
        sp<ITvManagerService>(new BpTvManagerService(mHost.entry("tv")))->connect(nullptr)));
    EXPECT_EQ(tv->getCurrentDtvRoute(), 5);
    // The answer isn't checked, since it reports the unlock. This call also leaves 5 in place
    // whether it is refused or obeyed; the same call after the switch to route 1 is what shows the
    // refusal.
    p->switchDtvRoute(5);
    EXPECT_EQ(tv->getCurrentDtvRoute(), 5);
    p->switchDtvRoute(1);
    EXPECT_EQ(tv->getCurrentDtvRoute(), 1);
    p->switchDtvRoute(5);
    EXPECT_EQ(tv->getCurrentDtvRoute(), 1) << "there is no way back to route 5";
}

TEST_F(TvsimPlayerSet, TheSignalOfTheShownChannelAndItsLockEvents) {
    sp<PlayerClient> client = new PlayerClient;
    sp<IPlayerImpl> p = player(client);
    sp<IChannelManager> c = channels();
    EXPECT_TRUE(p->isSignalStable());
    // Moves from channel 1 to 2, from a stable signal to an unstable one. The next step goes to 3,
    // which is stable again. Each change gives one event with the number and frequency of the
    // channel now shown.
    c->programUp(0);
    EXPECT_FALSE(p->isSignalStable());
    c->programUp(0);
    EXPECT_TRUE(p->isSignalStable());
    c->getCurrChannelNumber();  // no change: no event
    // Waits for at least two events, not exactly two, so that one too many is shown by the
    // comparison below and not as a wait that runs out.
    ASSERT_TRUE(eventually([&] { return client->events().size() >= 2; }));
    EXPECT_EQ(client->events(), (std::vector<std::string>{"SignalUnlock(2,482000)", "SignalLock(3,490000)"}));
    ProgramSignalInfo info;
    p->getCurrentSignalInformation(info);
    EXPECT_EQ(info.quality, 80);
    EXPECT_STREQ(info.networkName.c_str(), "TVSIM");
}

TEST_F(TvsimAllServices, TheTimerManagerKeepsTheSetsClockAndTimers) {
    sp<ITimerManager> t = timer();
    t->setClkTime(ST_TIME{2026, 3, 1, 12, 0, 0}, true);
    ST_TIME now{};
    t->getStClkTime(now);
    EXPECT_EQ(std::vector<int>({now.u16Year, now.u8Month, now.u8Day, now.u8Hour, now.u8Minute, now.u8Second}),
              std::vector<int>({2026, 3, 1, 12, 0, 0}));
    tm broken{};
    t->getClkTime(broken);
    // A tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so March 2026
    // reads as 126 and 2. ST_TIME holds the plain year and month.
    EXPECT_EQ(std::vector<int>({broken.tm_year, broken.tm_mon, broken.tm_mday, broken.tm_hour, broken.tm_wday}),
              std::vector<int>({126, 2, 1, 12, 0}))
        << "a Sunday";
    t->setClkTime(ST_TIME{2026, 2, 30, 0, 0, 0}, true);  // no such day: refused
    t->getStClkTime(now);
    // The refused date was in February, so a month of 3 shows that the clock kept its earlier
    // time.
    EXPECT_EQ(now.u8Month, 3);
    const uint32_t seconds = 1772366400u;  // 2026-03-01 12:00:00, from timegm
    // The conversion takes the fields as they stand and applies no zone: the set's default zone is
    // one hour, yet the result equals that of timegm.
    EXPECT_EQ(t->convertStTime2Seconds(&now), seconds);
    ST_TIME back{};
    // 61 seconds on from 12:00:00 is 12:01:01, which carries into both fields.
    t->convertSeconds2StTime(seconds + 61, &back);
    EXPECT_EQ(back.u8Minute, 1);
    EXPECT_EQ(back.u8Second, 1);

    t->setTimeZone(3600, true);
    t->setDaylightSavingState(true);
    EXPECT_EQ(t->getTimeZone(), 3600);
    EXPECT_TRUE(t->getDaylightSavingState());
    // The offset is the zone plus one hour of daylight saving: 3600 + 3600 = 7200.
    EXPECT_EQ(t->getClockOffset(), 7200);
    // Changing the zone leaves the shown time at 12:00 and moves the time beneath it: the RTC is
    // the shown time less the offset, here 10:00.
    EXPECT_EQ(uint32_t(t->getRtcClock()), seconds - 7200);
    t->setTimeZone(100000, true);  // beyond 14 hours: refused
    EXPECT_EQ(t->getTimeZone(), 3600);
    EXPECT_FALSE(t->isTimeFormat12Hrs());
    t->setTimeFormat12Hrs();
    EXPECT_TRUE(t->isTimeFormat12Hrs());

    EPG_EVENT_TIMER_INFO event{};
    event.enTimerType = 1;  // reminder
    event.u32StartTime = seconds + 3600;
    event.u16ServiceNumber = 3;
    EXPECT_EQ(t->addEpgEvent(event), 0);
    // The results are codes: 0 for added, 2 for a clash, and 1 below for a start that has passed.
    // The clashing event isn't stored, as the count of 1 shows.
    EXPECT_EQ(t->addEpgEvent(event), 2) << "the same reminder again clashes";
    EPG_EVENT_TIMER_INFO past = event;
    // One second before the shown time already counts as past. Event times are thus measured
    // against the shown clock; by the RTC, two hours behind, this start would still lie ahead.
    past.u32StartTime = seconds - 1;
    EXPECT_EQ(t->isEpgTimerSettingValid(past), 1);
    EXPECT_EQ(t->getEpgTimerEventCount(), 1u);
    EPG_EVENT_TIMER_INFO read{};
    EXPECT_TRUE(t->getEpgTimerEventByIndex(read, 0));
    EXPECT_EQ(read.u32StartTime, seconds + 3600);
    EXPECT_EQ(read.u16ServiceNumber, 3);
    EXPECT_FALSE(t->getEpgTimerEventByIndex(read, 1));
    // The reminder starts exactly 3600 seconds from now, so the limit itself is included.
    EXPECT_TRUE(t->isEpgScheduleRecordRemiderExist(3600));
    EXPECT_TRUE(t->delEpgEvent(0));
    // Index 0 was the only event, so the same call now finds an empty list.
    EXPECT_FALSE(t->delEpgEvent(0));

    t->setSleepTime(30);
    EXPECT_EQ(t->getSleeperState(), 30);
    t->setSleepModeTime(300);
    // The mode time passes through 8 bits: 300 - 256 = 44.
    EXPECT_EQ(t->getSleepModeTime(), 44) << "the low 8 bits";
}

TEST_F(TvsimAllServices, ControlMovesTheClockAndSendsScanPlayerAndTimerEvents) {
    sp<ITimerManager> t = timer();
    // The command acts on the host and not through the timer session, which nevertheless reads the
    // new time below, because both use the set's one clock. The answer also shows the default zone
    // and hour format.
    EXPECT_EQ(control("clock set 2026-05-05 05:05:05"), "2026-05-05 05:05:05 zone +3600 s, daylight saving off, 24-hour\n");
    // A negative number moves the clock back: 05:05:05 becomes 05:05:00.
    control("clock advance -5");
    ST_TIME now{};
    t->getStClkTime(now);
    EXPECT_EQ(std::vector<int>({now.u8Hour, now.u8Minute, now.u8Second}), std::vector<int>({5, 5, 0}));
    // Three kinds of bad input, each with status 1: a day that doesn't exist, a word where a
    // number is needed, and an unknown subcommand.
    control("clock set 2026-02-30 00:00:00", 1);
    control("clock advance soon", 1);
    control("clock run", 1);

    sp<PlayerClient> playerClient = new PlayerClient;
    sp<TimerClient> timerClient = new TimerClient;
    sp<ScanClient> scanClient = new ScanClient;
    // The sessions are kept: a client is connected while its main interface lives.
    sp<IPlayerImpl> playerSession = player(playerClient);
    sp<ITimerManager> timerSession = timer(timerClient);
    sp<IScanManagerImpl> scanSession = scan(scanClient);
    ASSERT_TRUE(playerSession != nullptr && timerSession != nullptr && scanSession != nullptr);
    // The first number is the event's code. The log has its own order and leaves some values out:
    // 8 69 100 on the wire is logged as 8,100,69, and 80 and 75 don't appear.
    control("event player 5 8 69 100 4 1 0 80 75 858000 0 0");  // the record in wire order, then ext2
    control("event player 3 42 45200 12 3 1 7");
    control("event player 21 4096 9");  // a value event
    // Refused with status 1, and no client hears of it: the player's log below holds just the
    // three events around this line.
    control("event player 7 1 2 3", 1);
    // The first 13 is the code and the second is the first argument, so the log shows
    // Power(13,0,-1).
    control("event timer 13 13 0 -1");
    control("event scan 1 7 -1 65536");
    ASSERT_TRUE(eventually([&] { return playerClient->events().size() == 3; }));
    EXPECT_EQ(playerClient->events(),
              (std::vector<std::string>{"Dtv(8,100,69,4,1,0,858000)", "Atv(42,45200,12,3,1)", "PvrRecordSize(4096,9)"}));
    ASSERT_TRUE(eventually([&] { return timerClient->events().size() == 1; }));
    EXPECT_EQ(timerClient->events(), std::vector<std::string>{"Power(13,0,-1)"});
    ASSERT_TRUE(eventually([&] { return scanClient->events().size() == 1; }));
    EXPECT_EQ(scanClient->events(), std::vector<std::string>{"Template(7,-1,65536)"});
}

}  // namespace
}  // namespace tvsim
