// The TvManager client through a private binderd and the fake service program:
// on-demand connection, the static handle, reconnection after the service's death,
// the input-source lock and the lookup of an absent service.
#include <tvmanager/TvManager.h>

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <platform/Clock.h>
#include <testsupport/BinderdEnvironment.h>
#include <testsupport/EventLog.h>
#include <testsupport/FakeServiceControl.h>
#include <testsupport/LookupLines.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/Process.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using android::sp;
using android::String16;
using android::String8;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace {

// googletest takes ownership of the environment, so it must not be deleted here. The pointer
// exists only so that the registration can run as an initialiser, before main() starts the tests;
// the environment is then set up ahead of the first test.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new testsupport::BinderdEnvironment);

// checkService() looks once and returns at once when the name is absent, which lets eventually()
// poll this function.
bool registered() {
    return android::defaultServiceManager()->checkService(String16("zorva.TvManager")) != nullptr;
}

// The entry handle is read under the class's own lock, because a death notice may be clearing it
// on another thread while a test polls.
bool entryCleared() {
    android::Mutex::Autolock _l(TvManager::mLock);
    return TvManager::mTvManagerService == nullptr;
}

// Each override records its name without the PostEvent_ prefix, followed by the three values, so a
// test compares whole strings such as "SignalLock(7,-1,65536)". That shows which callback ran,
// with what values and in what order.
class RecordingListener : public TvManagerListener, public testsupport::EventLog {
public:
    // clang-format off
    void notify(int32_t a, int32_t b, int32_t c) override { add("notify", a, b, c); }
    void PostEvent_DtvReadyPopupDialog(int32_t a, int32_t b, int32_t c) override { add("DtvReadyPopupDialog", a, b, c); }
    void PostEvent_ScartMuteOsdMode(int32_t a, int32_t b, int32_t c) override { add("ScartMuteOsdMode", a, b, c); }
    void PostEvent_SignalUnlock(int32_t a, int32_t b, int32_t c) override { add("SignalUnlock", a, b, c); }
    void PostEvent_SignalLock(int32_t a, int32_t b, int32_t c) override { add("SignalLock", a, b, c); }
    void PostEvent_UnityEvent(int32_t a, int32_t b, int32_t c) override { add("UnityEvent", a, b, c); }
    void PostEvent_ScreenSaverMode(int32_t a, int32_t b, int32_t c) override { add("ScreenSaverMode", a, b, c); }
    void PostEvent_PopupDialog(int32_t a, int32_t b, int32_t c) override { add("PopupDialog", a, b, c); }
    // The tests see this one with three zeros when the service dies, though the fake service never
    // sends it. Expected strings must repeat this spelling exactly.
    void PostEvent_KvServiceDeadth(int32_t a, int32_t b, int32_t c) override { add("KvServiceDeadth", a, b, c); }
    void PostEvent_4k2kHDMIDisablePip(int32_t a, int32_t b, int32_t c) override { add("4k2kHDMIDisablePip", a, b, c); }
    void PostEvent_4k2kHDMIDisablePop(int32_t a, int32_t b, int32_t c) override { add("4k2kHDMIDisablePop", a, b, c); }
    void PostEvent_4k2kHDMIDisableDualView(int32_t a, int32_t b, int32_t c) override { add("4k2kHDMIDisableDualView", a, b, c); }
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t a, int32_t b, int32_t c) override { add("4k2kHDMIDisableTravelingMode", a, b, c); }
    // clang-format on
};

int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa". `piece` must not be empty, since an empty one matches at every
    // position.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Each test starts from a class that is not connected and leaves it so: the fake
// service is killed and the client has seen both deaths.
class TvManagerClient : public ::testing::Test {
protected:
    // A service or handle left by an earlier test would let a call succeed without the connection
    // under test. A failure here skips the test body, but TearDown() still runs.
    void SetUp() override {
        ASSERT_FALSE(registered());
        ASSERT_EQ(TvManager::mTvManager.get(), nullptr);
    }
    void TearDown() override {
        // Killing comes before disconnect(), so that the wait in stopService() checks that the
        // death alone clears the handles; disconnecting first would hide that.
        stopService();
        TvManager::disconnect();
    }

    void startService(std::vector<std::string> args = {}) {
        std::vector<std::string> argv = testsupport::builtProgram("tvmanager_fake_service");
        argv.insert(argv.end(), args.begin(), args.end());
        mService = ChildProcess(argv);
        // The process runs for a while before its name is registered, and a connect() in that gap
        // would find nothing.
        ASSERT_TRUE(eventually(registered, 10.0));
    }
    // Kills the service and waits until the client and the service manager saw it go.
    void stopService() {
        // Tests may stop the service themselves or never start it, and TearDown() calls this again
        // in either case.
        if (!mService.running()) return;
        mService.kill();
        mService.wait();
        // The name, the entry handle and the main handle are cleared independently, so all three
        // are awaited. Returning earlier could make the next SetUp() fail or let a restarted
        // service be mistaken for the old one.
        EXPECT_TRUE(eventually(
            [] { return !registered() && entryCleared() && TvManager::mTvManager.get() == nullptr; }));
    }

    ChildProcess mService;
};

TEST_F(TvManagerClient, ForwardingCallConnectsOnDemand) {
    startService();
    EXPECT_EQ(TvManager::getTvManager(), nullptr);
    testsupport::OutputCapture out;
    // 0 is both the fake's initial source and the neutral result without a connection, so this
    // line alone proves little; reading back 23 below shows that the calls reached the service.
    EXPECT_EQ(TvManager::getCurrentInputSource(), 0);
    EXPECT_TRUE(TvManager::setInputSource(23, true, false, true));
    EXPECT_EQ(TvManager::getCurrentInputSource(), 23);
    const std::string lines = out.finish();
    // The connection and the other operations log nothing; the switch its one debug line.
    EXPECT_EQ(lines, "D/TvManager( " + std::to_string(getpid()) + " " +
                         std::to_string(testsupport::currentTid()) + "): TvManager setInputSource1111\n");
    sp<TvManager> made = TvManager::getTvManager();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TvManager::getITvManager(), TvManager::mTvManager.get());
    EXPECT_EQ(TvManager::getEnvironment(String8("id")), String8("1"));  // one CONNECT only
    EXPECT_EQ(TvManager::getTvManager(), made);
    stopService();
    EXPECT_TRUE(eventually([] { return TvManager::getTvManager() == nullptr; }));  // cleared by the death
}

TEST_F(TvManagerClient, TwoConnectsMakeTwoObjectsAndTheSecondHandleIsKept) {
    startService();
    sp<TvManager> first = TvManager::connect();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TvManager::getTvManager(), nullptr);  // a plain connect is not an on-demand one
    // A strong reference to the entry is kept so that the comparison after the second connect() is
    // with an object that still exists.
    sp<ITvManagerService> entry = TvManager::mTvManagerService;
    sp<TvManager> second = TvManager::connect();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(TvManager::mTvManagerService, entry);  // looked up once
    // The fake numbers its CONNECTs from 1, so "2" shows that static calls now go through the
    // second connection.
    EXPECT_EQ(TvManager::getEnvironment(String8("id")), String8("2"));

    sp<RecordingListener> heard = new RecordingListener();
    second->setListener(heard);
    stopService();
    // stopService() waits for the handles but not for the listener, so the event may still be on
    // its way.
    EXPECT_TRUE(eventually([&] { return !heard->events().empty(); }));
    EXPECT_EQ(heard->events(), std::vector<std::string>{"KvServiceDeadth(0,0,0)"});
    EXPECT_EQ(TvManager::getTvManager(), nullptr);
}

TEST_F(TvManagerClient, ReconnectsAfterTheServiceDiedAndReturned) {
    startService();
    sp<TvManager> old = TvManager::connect();
    ASSERT_NE(old, nullptr);
    sp<RecordingListener> oldListener = new RecordingListener();
    old->setListener(oldListener);
    ASSERT_TRUE(TvManager::setVexoInterfaceCommand(String8("event 9 1 2 3")));
    // The list is read without polling: the test relies on the event being delivered before the
    // command call returns.
    EXPECT_EQ(oldListener->events(), std::vector<std::string>{"PopupDialog(1,2,3)"});

    stopService();
    EXPECT_TRUE(eventually([&] { return oldListener->events().size() == 2; }));
    startService();
    // The death cleared the static handle, so this call connects on demand to the new process.
    // That is also why getTvManager() has an object to return next.
    EXPECT_TRUE(TvManager::setInputSource(4));
    sp<TvManager> fresh = TvManager::getTvManager();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    sp<RecordingListener> freshListener = new RecordingListener();
    fresh->setListener(freshListener);
    // -1 and 65536 show that the sign and the bits above the lowest 16 survive the trip.
    ASSERT_TRUE(TvManager::setVexoInterfaceCommand(String8("event 6 7 -1 65536")));
    EXPECT_EQ(freshListener->events(), std::vector<std::string>{"SignalLock(7,-1,65536)"});
    EXPECT_EQ(oldListener->events(),
              (std::vector<std::string>{"PopupDialog(1,2,3)", "KvServiceDeadth(0,0,0)"}));
}

// A main interface that has died before connect() links the object to it (its death
// notice has gone out already) is no connection: nothing would ever clear the static
// handle. The service hands out the binder of a process whose death was seen here.
TEST_F(TvManagerClient, AMainInterfaceThatDiedBeforeTheLinkIsAFailedConnection) {
    startService();
    const sp<android::IBinder> dead =
        android::defaultServiceManager()->checkService(String16("zorva.TvManager"));
    ASSERT_NE(dead, nullptr);
    // No client connection exists in this test, so the handles that stopService() checks are null
    // from the start. The flag is what shows that this process has received the death notice for
    // `dead`.
    sp<testsupport::DeathFlag> flag = new testsupport::DeathFlag();
    ASSERT_EQ(dead->linkToDeath(flag), android::NO_ERROR);
    stopService();
    ASSERT_TRUE(eventually([&] { return flag->died.load(); }));

    startService();
    // From here on the fake answers CONNECT with the dead binder, while its own entry is alive and
    // found by name as usual.
    testsupport::FakeServiceControl(
        android::defaultServiceManager()->checkService(String16("zorva.TvManager.control")))
        .answerConnectionsWith(dead);
    EXPECT_EQ(TvManager::connect(), nullptr);
    EXPECT_EQ(TvManager::mTvManager.get(), nullptr);
    EXPECT_EQ(TvManager::getCurrentInputSource(), 0);  // the on-demand connection fails alike
}

TEST_F(TvManagerClient, EventBeforeAListenerIsDropped) {
    startService();
    sp<TvManager> client = TvManager::connect();
    ASSERT_NE(client, nullptr);
    // Had this event been kept for a later listener, it would appear in the list ahead of the one
    // sent below.
    ASSERT_TRUE(TvManager::setVexoInterfaceCommand(String8("event 1 5 5 5")));
    sp<RecordingListener> listener = new RecordingListener();
    client->setListener(listener);
    ASSERT_TRUE(TvManager::setVexoInterfaceCommand(String8("event 13 1 0 0")));
    EXPECT_EQ(listener->events(), std::vector<std::string>{"4k2kHDMIDisableTravelingMode(1,0,0)"});
}

TEST_F(TvManagerClient, DisconnectSendsDisconnectAndTheNextCallReconnects) {
    TvManager::disconnect();  // not connected: nothing happens
    startService();
    ASSERT_NE(TvManager::connect(), nullptr);
    TvManager::disconnect();
    EXPECT_EQ(TvManager::mTvManager.get(), nullptr);
    TvManager::disconnect();
    // The service process lived on and kept its count, so "2" proves a new CONNECT; "1" would mean
    // that the old connection was still in use.
    EXPECT_EQ(TvManager::getEnvironment(String8("id")), String8("2"));
}

TEST_F(TvManagerClient, InputSourceSwitchesAreSerialised) {
    startService();
    ASSERT_NE(TvManager::connect(), nullptr);
    // This query, like the release command below, must get through while a switch is blocked, so
    // neither may wait for the input-source lock.
    auto held = [] { return TvManager::getEnvironment(String8("held")) == String8("1"); };
    std::string lines;
    String8 during;
    {
        testsupport::OutputCapture out;
        std::thread first([] { TvManager::setInputSource(99); });  // held by the service until released
        // Results are stored and checked only after both joins. Leaving the test early with a
        // joinable thread would terminate the program.
        const bool firstInside = eventually(held);
        std::thread second([] { TvManager::setInputSource(5, true, false, true); });
        // The debug line is written before the lock is taken, so two lines mean that the second
        // thread has reached the lock, not merely been started.
        const bool bothLogged =
            eventually([&] { return countOf(out.peek(), "TvManager setInputSource1111") == 2; });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a wrongly concurrent switch
        during = TvManager::getEnvironment(String8("trace"));
        TvManager::setVexoInterfaceCommand(String8("release"));
        first.join();
        second.join();
        lines = out.finish();
        EXPECT_TRUE(firstInside);
        EXPECT_TRUE(bothLogged);
    }
    // A concurrent second switch would not block in the fake, and the trace would read "begin
    // 99,begin 5,end 5" by now.
    EXPECT_EQ(during, String8("begin 99"));
    EXPECT_EQ(TvManager::getEnvironment(String8("trace")), String8("begin 99,end 99,begin 5,end 5"));
    EXPECT_EQ(countOf(lines, "D/TvManager("), 2) << lines;
}

TEST_F(TvManagerClient, EnterStrModeDoesNotWaitForTheService) {
    startService();
    // If this call waited for the service, the test would hang here, as the release is sent later
    // from the same thread.
    TvManager::enterStrMode();  // the service blocks in it until released
    EXPECT_TRUE(eventually([] { return TvManager::getEnvironment(String8("held")) == String8("1"); }));
    ASSERT_TRUE(TvManager::setVexoInterfaceCommand(String8("release")));
}

TEST_F(TvManagerClient, RefusedConnectionGivesNeutralResultsWithoutNewLookups) {
    startService({"--refuse"});
    EXPECT_EQ(TvManager::connect(), nullptr);
    testsupport::OutputCapture out;
    // The fake's own setInputSource() returns true, so false can only come from the client's lack
    // of a connection.
    EXPECT_FALSE(TvManager::setInputSource(3));
    EXPECT_EQ(TvManager::getEnvironment(String8("id")), String8());
    EXPECT_EQ(TvManager::getTvManager(), nullptr);
    const std::string lines = out.finish();
    // The entry was found and only the connection was refused, so later calls reuse the entry and
    // print none of the lookup's messages.
    EXPECT_EQ(countOf(lines, "not published"), 0);
    EXPECT_EQ(countOf(lines, "Can't get"), 0);
}

// The lookup's pauses run on a clock that does not sleep.
TEST_F(TvManagerClient, AbsentServiceFailsAfterThreeLookups) {
    platform::ManualClock clock;
    // The replacement clock stays in force to the end of the test, so the repeated lookups further
    // down take no real time either.
    platform::ScopedClock useClock(&clock);
    testsupport::OutputCapture out;
    EXPECT_EQ(TvManager::connect(), nullptr);
    const testsupport::LookupLines lookup = testsupport::classifyLookup(
        testsupport::splitLines(out.finish()),
        {"TvManager", "zorva.TvManager", "TvManagerService not published, waiting...",
         "Can't get zorva.TvManager service!"});
    EXPECT_EQ(lookup.shape, "iWiWiEL");
    EXPECT_EQ(lookup.others, std::vector<std::string>{});
    EXPECT_EQ(lookup.waits, 15);  // five per attempt
    // Three lookups of five one-second waits, plus two half-second pauses, one fewer than the
    // lookups: 16,000,000 microseconds in all.
    EXPECT_EQ(clock.sleptMicros(), 15 * 1000000u + 2 * 500000u);

    // Every forwarding call looks again, then answers its neutral result.
    int32_t table[38];
    // 77 marks the table, so that a call which cleared or partly filled it without a connection
    // would be noticed.
    for (int32_t& v : table) v = 77;
    testsupport::OutputCapture again;
    EXPECT_EQ(TvManager::getCurrentInputSource(), 0);
    TvManager::getSourceList(table);
    for (int32_t v : table) EXPECT_EQ(v, 77);
    // One message from each of the two calls shows that a failed lookup is not remembered.
    EXPECT_EQ(countOf(again.finish(), "Can't get zorva.TvManager service!"), 2);
}

}  // namespace
