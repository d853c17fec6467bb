// tvsim's services in this process: every call goes through the interfaces' real
// proxies and stubs (a proxy wrapped around the local stub), so the services are
// checked on the wire without a daemon. Events, control commands, delays and the
// client bookkeeping are checked here too.
#include "host/Host.h"
#include "host/ControlProtocol.h"

#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>
#include <channelmanager/IChannelManagerService.h>
#include <platform/Clock.h>
#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>

#include <gtest/gtest.h>

#include <testsupport/EventLog.h>
#include <testsupport/Process.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace tvsim {
namespace {

using android::IBinder;
using android::IInterface;
using android::Parcel;
using android::sp;
using android::String8;
using testsupport::EventLog;
using testsupport::eventually;

// Stands in for an application's callback object. Some logged names are shorter than the method
// names, for example "Popup" for PostEvent_PopupDialog, and the expected lines in the tests use
// the short form.
class TvClient : public BnTvManagerClient, public EventLog {
public:
    void notify(int32_t a, int32_t b, int32_t c) override { add("notify", a, b, c); }
    void PostEvent_DtvReadyPopupDialog(int32_t a, int32_t b, int32_t c) override { add("DtvReady", a, b, c); }
    void PostEvent_ScartMuteOsdMode(int32_t a, int32_t b, int32_t c) override { add("ScartMute", a, b, c); }
    void PostEvent_SignalUnlock(int32_t a, int32_t b, int32_t c) override { add("SignalUnlock", a, b, c); }
    void PostEvent_SignalLock(int32_t a, int32_t b, int32_t c) override { add("SignalLock", a, b, c); }
    void PostEvent_UnityEvent(int32_t a, int32_t b, int32_t c) override { add("Unity", a, b, c); }
    void PostEvent_ScreenSaverMode(int32_t a, int32_t b, int32_t c) override { add("ScreenSaver", a, b, c); }
    void PostEvent_PopupDialog(int32_t a, int32_t b, int32_t c) override { add("Popup", a, b, c); }
    void PostEvent_4k2kHDMIDisablePip(int32_t a, int32_t b, int32_t c) override { add("Pip", a, b, c); }
    void PostEvent_4k2kHDMIDisablePop(int32_t a, int32_t b, int32_t c) override { add("Pop", a, b, c); }
    void PostEvent_4k2kHDMIDisableDualView(int32_t a, int32_t b, int32_t c) override {
        add("DualView", a, b, c);
    }
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t a, int32_t b, int32_t c) override {
        add("Traveling", a, b, c);
    }
};

class ChannelClient : public BnChannelManagerClient, public EventLog {
public:
    void PostEvent_Template(int32_t a, int32_t b, int32_t c) override { add("Template", a, b, c); }
};

// Installs a clock that never sleeps for the life of the object.
struct FastClock {
    // Declared before the scoped clock that points at it, so it is still alive when that one is
    // destroyed. Waits are added up in sleptMicros instead of taking real time, which lets tests
    // check delays exactly.
    platform::ManualClock clock;
    platform::ScopedClock use{&clock};
};

// Holds one Host and reaches it in two ways: through proxies, as an application would, and through
// control commands, as an operator would. Derived fixtures differ only in the scenario they pass
// in.
class TvsimServices : public ::testing::Test {
protected:
    // Only "tv" and "channel" are started, which is why a command for "scan" can serve as an error
    // case below.
    explicit TvsimServices(const std::string& scenario = "{}")
        : mHost(parseScenario(scenario, "test.json"), {"tv", "channel"}) {}

    // A TV manager connection as a remote client would have it: proxies all the way.
    sp<ITvManager> connectTv(const sp<TvClient>& client) {
        // Wrapping the local binder in a proxy by hand makes connect go through a parcel. Calling
        // the local object directly would skip the marshalling under test.
        sp<ITvManagerService> entry = new BpTvManagerService(mHost.entry("tv"));
        sp<ITvManager> session = entry->connect(client);
        // The session that comes back gets a proxy of its own for the same reason. A null session
        // is passed on as null, so that a test can assert on it.
        return session == nullptr ? nullptr : new BpTvManager(IInterface::asBinder(session));
    }
    sp<IChannelManager> connectChannel(const sp<ChannelClient>& client) {
        sp<IChannelManagerService> entry = new BpChannelManagerService(mHost.entry("channel"));
        sp<IChannelManager> session = entry->connect(client);
        return session == nullptr ? nullptr : new BpChannelManager(IInterface::asBinder(session));
    }
    // Splits the line at spaces, runs it as a control command and checks the status, then returns
    // the text for further checks. "event tv 6" becomes three words. Two spaces in a row would
    // produce an empty word.
    std::string control(const std::string& line, int expectedStatus = 0) {
        std::vector<std::string> words;
        for (size_t start = 0; start < line.size();) {
            size_t end = line.find(' ', start);
            // The last word has no space after it, so it ends with the line. The next start then
            // lies past the end and stops the loop.
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        // Starts at a value that no test expects, so a command that does not set the status is
        // noticed.
        int status = -1;
        std::string text = mHost.control(words, status);
        EXPECT_EQ(status, expectedStatus) << line << ": " << text;
        return text;
    }
    // Asks the service directly instead of using the "clients" command, so the bookkeeping can be
    // checked without parsing text.
    size_t clients(const char* service) { return mHost.context(service)->clients().size(); }

    Host mHost;
};

TEST_F(TvsimServices, TheInputSourceReadsBackWhatWasSet) {
    sp<ITvManager> tv = connectTv(new TvClient);
    ASSERT_NE(tv, nullptr);
    // With an empty scenario the set starts on source 28, the same source that a factory reset
    // brings back in a later test.
    EXPECT_EQ(tv->getCurrentInputSource(), 28);
    EXPECT_TRUE(tv->setInputSource(23));
    EXPECT_EQ(tv->getCurrentInputSource(), 23);
    // The longer overload is a call of its own with its own marshalling, so it is checked
    // separately.
    EXPECT_TRUE(tv->setInputSource(1, true, false, false));
    EXPECT_EQ(tv->getCurrentInputSource(), 1);
    EXPECT_EQ(tv->getCurrentMainInputSource(), 1);
    // A refused switch must leave the current source as it was, hence the second read.
    EXPECT_FALSE(tv->setInputSource(37)) << "NONE is not a source to switch to";
    EXPECT_EQ(tv->getCurrentInputSource(), 1);
    EXPECT_EQ(tv->getCurrentDtvRoute(), 0);
    // One entry per source number, from 0 to 37. The array must have room for the whole list,
    // because getSourceList receives no length.
    int32_t table[38] = {};
    tv->getSourceList(table);
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(table[28], 1);
    EXPECT_EQ(table[37], 0);
}

// The two services share one model of the set: the source chosen through the TV manager decides
// which list the channel manager steps through.
TEST_F(TvsimServices, TheChannelManagerWalksTheListTheTvManagerChose) {
    sp<ITvManager> tv = connectTv(new TvClient);
    sp<IChannelManager> channels = connectChannel(new ChannelClient);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->getProgramCount(1), 3);  // E_COUNT_ATV
    EXPECT_EQ(channels->getProgramCount(2), 4);  // E_COUNT_DTV
    ProgramInfoQueryCriteria zero{};
    ProgramInfo info{};
    channels->getProgramInfo(zero, 0, &info);  // E_INFO_CURRENT
    EXPECT_EQ(info.serviceType, 1);
    EXPECT_EQ(info.number, 1);
    EXPECT_EQ(info.serviceName, String8("TV One"));
    EXPECT_EQ(info.frequency, 474000);
    EXPECT_TRUE(tv->isSignalStable(28));

    std::vector<std::string> walk;
    // There are four digital programs, so four steps visit the other three and return to the
    // first. Each entry is written as type:number name, and the radio program shows up as type 2
    // in the same loop.
    for (int i = 0; i < 4; ++i) {
        channels->programUp(0);  // E_PROG_LOOP_ALL
        channels->getProgramInfo(zero, 0, &info);
        walk.push_back(std::to_string(info.serviceType) + ":" + std::to_string(info.number) + " " +
                       info.serviceName.c_str());
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"1:2 TV Two", "1:3 News 24", "2:4 Radio One", "1:1 TV One"}));

    // The switch is made through the other service's connection. If the services kept separate
    // states, programUp would go on through the digital list.
    ASSERT_TRUE(tv->setInputSource(1));  // ATV: the analogue list is walked now
    channels->programUp(0);
    channels->getProgramInfo(zero, 0, &info);
    EXPECT_EQ(info.serviceType, 0);
    EXPECT_EQ(info.number, 2);
    EXPECT_EQ(info.frequency, 175250);
    EXPECT_EQ(channels->getCurrChannelNumber(), 2);

    // The analogue list is current at this point, so this also has to bring the set back to the
    // digital programs.
    EXPECT_TRUE(channels->changeToFirstService(1, 4));  // E_ZSRV_FIRST_SERVICE_DTV
    channels->getCurrentProgramInfo(&info);
    EXPECT_EQ(info.serviceName, String8("TV One"));
    ChannelInfo current{};
    channels->getCurrentChannelInformation(&current);
    EXPECT_EQ(current.m_u8RFCh, 21);
    EXPECT_EQ(current.m_u32ID, 101);
}

TEST_F(TvsimServices, ByteStoresReadBackAndAFailedReadSendsZeros) {
    sp<ITvManager> tv = connectTv(new TvClient);
    uint8_t data[4] = {0xde, 0xad, 0xbe, 0xef};
    // The bytes go to addresses 10 to 13. The read from 9 to 14 shows the neighbours still at
    // 0xff, so neither the offset nor the length is off by one.
    EXPECT_TRUE(tv->writeToEeprom(10, data, 4));
    uint8_t back[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(tv->readFromEeprom(9, back, 6));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6),
              (std::vector<uint8_t>{0xff, 0xde, 0xad, 0xbe, 0xef, 0xff}));
    // Filled with ones so that the zeros checked below must have been written by the call. The
    // read would run from 65534 to 65537 and is refused as a whole, not cut short.
    uint8_t beyond[4] = {1, 1, 1, 1};
    EXPECT_FALSE(tv->readFromEeprom(65534, beyond, 4));
    EXPECT_EQ(std::vector<uint8_t>(beyond, beyond + 4), std::vector<uint8_t>(4, 0));

    EXPECT_TRUE(tv->writeToSpiFlashByBank(2, data, 4));
    uint8_t spi[4] = {};
    // Bank 2 starts at 2 * 65536 = 131072, so a write by bank must be found again at that address.
    EXPECT_TRUE(tv->readFromSpiFlashByAddr(2 * 65536, 4, spi));
    EXPECT_EQ(spi[3], 0xef);
    EXPECT_TRUE(tv->writeToFlashByAddr(100, 4, data));
    uint8_t flash[4] = {};
    EXPECT_TRUE(tv->readFromFlashByAddr(100, 4, flash));
    EXPECT_EQ(flash[0], 0xde);
    // Address 100 was just written in the other flash, so reading 0xff here shows that the two do
    // not share bytes.
    EXPECT_TRUE(tv->readFromSpiFlashByAddr(100, 4, flash)) << "the SPI flash is a store of its own";
    EXPECT_EQ(flash[0], 0xff);
}

TEST_F(TvsimServices, SystemStateReadsBack) {
    sp<ITvManager> tv = connectTv(new TvClient);
    EXPECT_TRUE(tv->setEnvironment(String8("answer"), String8("42")));
    EXPECT_EQ(tv->getEnvironment(String8("answer")), String8("42"));
    // This variable was not set by the test, so it comes from the set's initial state.
    EXPECT_EQ(tv->getEnvironment(String8("bootlogo")), String8("on"));
    EXPECT_EQ(tv->getEnvironment(String8("missing")), String8(""));
    String8 name;
    tv->getSystemBoardName(name);
    EXPECT_EQ(name, String8("TVSIM-MB01"));
    String8 flag;
    tv->getCompilerFlag(String8("SUPPORT_DVBC"), flag);
    EXPECT_EQ(flag, String8("1"));
    // A negative value checks that the sign survives the trip through the parcel.
    EXPECT_TRUE(tv->setDefaultDisplay(-1));
    EXPECT_EQ(tv->getDefaultDisplay(), -1);
    int32_t length = 0;
    const int16_t* values = tv->setVexoCommonCommand(String8("AB"), length);
    // The values come back as a pointer with a separate length, so the length is asserted before
    // anything is indexed. Each character of the command returns as one 16-bit value.
    ASSERT_EQ(length, 2);
    EXPECT_EQ(values[0], 'A');
    EXPECT_EQ(values[1], 'B');
    // The source is moved away from 28 first. Otherwise the check after the reset would pass even
    // if the reset did nothing.
    EXPECT_TRUE(tv->setInputSource(23));
    EXPECT_TRUE(tv->resetToFactoryDefault());
    EXPECT_EQ(tv->getCurrentInputSource(), 28);
    EXPECT_EQ(tv->getEnvironment(String8("answer")), String8(""));
}

TEST_F(TvsimServices, ExecuteShellCmdRunsNothing) {
    sp<ITvManager> tv = connectTv(new TvClient);
    // The process id keeps test runs at the same time from seeing each other's marker.
    const std::string marker = "/tmp/tvsim-host-test-" + std::to_string(getpid());
    EXPECT_EQ(tv->executeShellCmd(String8(("touch " + marker).c_str())), -1);
    struct stat st;
    // The return value alone would not show that nothing ran. The missing file does, since touch
    // would have created it.
    EXPECT_NE(stat(marker.c_str(), &st), 0);
}

// Follows a control event from the command to each client's log and checks that the counts in the
// replies match the clients connected at that moment.
TEST_F(TvsimServices, ControlEventsReachEveryConnectedClientUntilItDisconnects) {
    sp<TvClient> first = new TvClient, second = new TvClient;
    sp<ITvManager> tvFirst = connectTv(first);
    sp<ITvManager> tvSecond = connectTv(second);
    sp<ChannelClient> channelClient = new ChannelClient;
    sp<IChannelManager> channels = connectChannel(channelClient);
    // The reply says queued, not delivered, so the logs below are polled with eventually instead
    // of being read at once.
    EXPECT_EQ(control("event tv 6 7 -1 65536"), "event 6 queued for 2 tv client(s)\n");
    // Values may be hexadecimal or negative, and those left out become 0: 0x10 and -2 arrive as
    // 16, -2 and 0.
    EXPECT_EQ(control("event channel 1 0x10 -2"), "event 1 queued for 1 channel client(s)\n");
    for (const sp<TvClient>& client : {first, second})
        EXPECT_TRUE(eventually(
            [&] { return client->events() == std::vector<std::string>{"SignalLock(7,-1,65536)"}; }));
    EXPECT_TRUE(
        eventually([&] { return channelClient->events() == std::vector<std::string>{"Template(16,-2,0)"}; }));
    EXPECT_EQ(control("clients"), "tv: 2 client(s)\nchannel: 1 client(s)\n");

    tvFirst->disconnect();
    EXPECT_EQ(clients("tv"), 1u);
    EXPECT_EQ(control("event tv 5"), "event 5 queued for 1 tv client(s)\n");
    // Waiting for the second client first gives the event time to go out. Only then does the
    // unchanged log of the first client mean something.
    EXPECT_TRUE(eventually([&] { return second->events().size() == 2; }));
    EXPECT_EQ(second->events().back(), "SignalUnlock(0,0,0)");
    EXPECT_EQ(first->events().size(), 1u);

    // A client whose main interface is gone is dropped as well.
    channels.clear();
    EXPECT_EQ(clients("channel"), 0u);
}

TEST_F(TvsimServices, ControlCommandErrors) {
    // Each case breaks one part of a command: a missing code, a service that is not running, a
    // code that is no number or is 0, too many values, a value of 2^32 that needs 33 bits, and an
    // extra word.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"event tv", "usage: event SERVICE CODE [VALUE...]\n"},
        {"event scan 1", "no service scan in this tvsim\n"},
        {"event tv six", "bad event code: six\n"},
        {"event tv 0", "bad event code: 0\n"},
        {"event tv 6 1 2 3 4", "tv events carry 3 values\n"},
        {"event tv 6 4294967296", "bad value: 4294967296 (a 32-bit integer)\n"},
        {"clients now", "unknown command: clients\n"},
    };
    for (const auto& [line, expected] : cases) {
        const std::string text = control(line, 1);
        // Only the beginning is compared, so a reply may carry more text after the expected
        // message.
        EXPECT_EQ(text.substr(0, expected.size()), expected) << line;
    }
    // 0xffffffff fits in 32 bits and is accepted although it exceeds the largest signed value.
    // Having no clients connected is not an error either.
    EXPECT_EQ(control("event tv 6 0xffffffff"), "event 6 queued for 0 tv client(s)\n");
}

TEST_F(TvsimServices, TheControlObjectRunsCommandsOverItsTransaction) {
    // Builds the transaction by hand, as a separate command tool would: interface token, then the
    // command as a string. The reply must be read in the order it was written, the status before
    // the text.
    Parcel data, reply;
    data.writeInterfaceToken(android::String16(kControlDescriptor));
    data.writeString8(String8("clients"));
    ASSERT_EQ(mHost.controlObject()->transact(CONTROL_RUN, data, &reply), android::NO_ERROR);
    EXPECT_EQ(reply.readInt32(), 0);
    EXPECT_EQ(reply.readString8(), String8("tv: 0 client(s)\nchannel: 0 client(s)\n"));
    Parcel wrongToken, ignored;
    wrongToken.writeInterfaceToken(android::String16("zorva.ITvManager"));
    wrongToken.writeString8(String8("clients"));
    // A parcel with another interface's token is refused before its command is run, even though
    // the rest of it is well formed.
    EXPECT_EQ(mHost.controlObject()->transact(CONTROL_RUN, wrongToken, &ignored), android::PERMISSION_DENIED);
}

class TvsimNeverChanging : public TvsimServices {
protected:
    // Delays can be given per operation, by name or by transaction code, or as one number for a
    // whole service. The second event has no args, so its three values are sent as 0.
    TvsimNeverChanging()
        : TvsimServices(R"({ "channelChange": "never",
                             "delays": { "channel": { "programUp": 300, "17": 40 }, "tv": 5 },
                             "events": [ { "service": "tv", "code": 8, "args": [1, 2, 3], "on": "connect" },
                                         { "service": "tv", "code": 9, "afterMs": 50, "on": "connect" } ] })") {
    }
};

TEST_F(TvsimNeverChanging, ProgramUpShowsNoChangeAndRepliesWaitTheirDelay) {
    // Installed before the first call, so the delays configured above cost no real time.
    FastClock fast;
    platform::ManualClock& clock = fast.clock;
    sp<IChannelManager> channels = connectChannel(new ChannelClient);
    ProgramInfoQueryCriteria zero{};
    ProgramInfo before{}, after{};
    channels->getProgramInfo(zero, 0, &before);
    // The total also contains the waits of earlier calls, so each delay is measured as a
    // difference: 300 ms is 300000 microseconds.
    const uint64_t start = clock.sleptMicros();
    channels->programUp(0);
    EXPECT_EQ(clock.sleptMicros() - start, 300000u);
    channels->getProgramInfo(zero, 0, &after);
    EXPECT_EQ(after.number, before.number);
    EXPECT_EQ(after.serviceType, before.serviceType);
    const uint64_t beforeCount = clock.sleptMicros();
    // getProgramCount is the operation with transaction code 17, so the entry "17": 40 applies to
    // it.
    EXPECT_EQ(channels->getProgramCount(2), 4);
    EXPECT_EQ(clock.sleptMicros() - beforeCount, 40000u) << "a delay by transaction code";
}

TEST_F(TvsimNeverChanging, ConnectEventsGoToEachNewClientInOrder) {
    // The clock has to be in place before connecting, because both the reply delay and the events'
    // waits begin with the connection.
    FastClock fast;
    platform::ManualClock& clock = fast.clock;
    sp<TvClient> client = new TvClient;
    sp<ITvManager> tv = connectTv(client);
    EXPECT_TRUE(eventually([&] {
        return client->events() == std::vector<std::string>{"ScreenSaver(1,2,3)", "Popup(0,0,0)"};
    }));
    // Read only after both events have arrived, so the total is complete: 50000 for the event and
    // 5000 for the reply.
    EXPECT_EQ(clock.sleptMicros(), 50000u + 5000u) << "the second event waits 50 ms; CONNECT waits 5 ms";
}

class TvsimStartEvents : public TvsimServices {
protected:
    // The events are listed with the later one first, so that the order of arrival must come from
    // afterMs and not from the list. Without "on" they wait for startEvents instead of a
    // connection.
    TvsimStartEvents()
        : TvsimServices(R"({ "events": [ { "service": "channel", "code": 1, "args": [2], "afterMs": 700 },
                                         { "service": "channel", "code": 1, "args": [1], "afterMs": 200 } ] })") {
    }
};

TEST_F(TvsimStartEvents, GoInTimeOrderToTheClientsConnectedThen) {
    FastClock fast;
    sp<ChannelClient> client = new ChannelClient;
    // The client connects before startEvents, so it is already there when the first event falls
    // due.
    sp<IChannelManager> channels = connectChannel(client);
    mHost.startEvents();
    EXPECT_TRUE(eventually([&] {
        return client->events() == std::vector<std::string>{"Template(1,0,0)", "Template(2,0,0)"};
    }));
    // Both times count from the start: after 200 ms only 500 ms more are waited. Delays counted
    // one after the other would add up to 900 ms.
    EXPECT_EQ(fast.clock.sleptMicros(), 700000u);
}

// Some mistakes show only against a service's own operations and event format. The message names
// the file and the path to the faulty entry.
TEST(TvsimHostScenario, DelaysAndEventsThatDoNotFitTheServiceAreRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"delays": {"channel": {"programUpp": 1}}})",
         "test.json: delays.channel.programUpp: channel has no operation of that name"},
        {R"({"events": [{"service": "tv", "code": 6, "args": [1, 2, 3, 4]}]})",
         "test.json: events[0].args: tv events carry 3 values"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            // Parsing and building the host sit in one statement, so a ScenarioError from either
            // is caught below.
            Host host(parseScenario(text, "test.json"), {"tv", "channel"});
            // Reached only when nothing was thrown, which would otherwise pass without notice.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

}  // namespace
}  // namespace tvsim
