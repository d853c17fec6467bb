// The TimerManager client through a real binderd and a fake service process:
// connection and lookup, forwarding, the fourteen events and the listener, service
// death, and what every operation does while there is no main interface.
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Clock.h>
#include <timermanager/TimerManager.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <testsupport/BinderdEnvironment.h>
#include <testsupport/EventLog.h>
#include <testsupport/FakeServiceControl.h>
#include <testsupport/FakeServiceTest.h>
#include <testsupport/LookupLines.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/Process.h>
#include <testsupport/VtableSlot.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeTimerManager.h"

using namespace android;
using testing::ElementsAre;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::OutputCapture;
using testsupport::splitLines;
using timermanagertest::untouchedTm;

namespace {

// Drives real TimerManager objects against a fake service that runs as a separate process, so
// calls, events and process death cross a real binder. The usual path is to start the service,
// connect, act on the client or make the service send an event, and then compare three things: the
// client's answers, the listener's log and the counts read through the control binder. The
// looked-up service is shared by the whole process and outlives a single client object, which is
// why the fixture watches it. GoogleTest takes ownership of the environment registered here.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new testsupport::BinderdEnvironment);

// Logs each event under the name of the operation that received it, so an event delivered to the
// wrong operation shows up as a wrong name even when its three values are right. An entry reads
// like "PostEvent_Power(13,0,-1)".
class RecordingListener : public TimerManagerListener, public testsupport::EventLog {
public:
    // clang-format off
    void notify(int32_t a, int32_t b, int32_t c) override { add("notify", a, b, c); }
    void PostEvent_Template(int32_t a, int32_t b, int32_t c) override { add("PostEvent_Template", a, b, c); }
    void PostEvent_DestroyCountDown(int32_t a, int32_t b, int32_t c) override { add("PostEvent_DestroyCountDown", a, b, c); }
    void PostEvent_OneSecondBeat(int32_t a, int32_t b, int32_t c) override { add("PostEvent_OneSecondBeat", a, b, c); }
    void PostEvent_LastMinuteWarn(int32_t a, int32_t b, int32_t c) override { add("PostEvent_LastMinuteWarn", a, b, c); }
    void PostEvent_UpdateLastMinute(int32_t a, int32_t b, int32_t c) override { add("PostEvent_UpdateLastMinute", a, b, c); }
    void PostEvent_SignalLock(int32_t a, int32_t b, int32_t c) override { add("PostEvent_SignalLock", a, b, c); }
    void PostEvent_EpgTimeUp(int32_t a, int32_t b, int32_t c) override { add("PostEvent_EpgTimeUp", a, b, c); }
    void PostEvent_EpgTimerCountDown(int32_t a, int32_t b, int32_t c) override { add("PostEvent_EpgTimerCountDown", a, b, c); }
    void PostEvent_EpgTimerRecordStart(int32_t a, int32_t b, int32_t c) override { add("PostEvent_EpgTimerRecordStart", a, b, c); }
    void PostEvent_PvrNotifyRecordStop(int32_t a, int32_t b, int32_t c) override { add("PostEvent_PvrNotifyRecordStop", a, b, c); }
    void PostEvent_OadTimeScan(int32_t a, int32_t b, int32_t c) override { add("PostEvent_OadTimeScan", a, b, c); }
    void PostEvent_Power(int32_t a, int32_t b, int32_t c) override { add("PostEvent_Power", a, b, c); }
    void PostEvent_SystemClkChg(int32_t a, int32_t b, int32_t c) override { add("PostEvent_SystemClkChg", a, b, c); }
    // The service never sends this one; the client raises it by itself when the service process
    // dies.
    void PostEvent_KvServiceDeadth(int32_t a, int32_t b, int32_t c) override { add("PostEvent_KvServiceDeadth", a, b, c); }
    // clang-format on
};

// Copies the shared pointer under the client's own lock, since a death notice may clear it on a
// binder thread. The returned strong reference stays usable after the lock is released.
sp<ITimerManagerService> lookedUpService() {
    Mutex::Autolock _l(TimerManager::mLock);
    return TimerManager::mTimerManagerService;
}

class TimerManagerClientTest : public testsupport::FakeServiceTest {
protected:
    // The lambda lets the base class ask whether the process-wide lookup is empty, as the cached
    // service would otherwise carry over from one test to the next.
    TimerManagerClientTest()
        : FakeServiceTest("timermanager_fake_service", "zorva.TimerManager",
                          [] { return lookedUpService() == nullptr; }) {}
    // Starts the fake and then attaches to its control binder. It returns void because the ASSERT
    // macros need that, so callers learn of a failure from the test state and not from a result.
    void startService(bool refuse = false) {
        FakeServiceTest::startService(refuse);
        // A fatal failure inside the base method only leaves that method; without this check the
        // lookup below would run with no service behind it.
        if (HasFatalFailure()) return;
        // checkService() asks once and does not wait, so the control binder must already be
        // registered when the base method returns.
        sp<IBinder> control = defaultServiceManager()->checkService(String16(timermanagertest::kControlName));
        ASSERT_NE(control, nullptr);
        // Replaces the control of an earlier service, so after a restart the counts come from the
        // new process and begin again at zero.
        mFake = std::make_unique<testsupport::FakeServiceControl>(control);
    }

    std::unique_ptr<testsupport::FakeServiceControl> mFake;  // steers the service started last
};

// Checks that calls really reach the service, which fields a reply fills in, and that a second
// client shares the lookup but opens a connection of its own.
TEST_F(TimerManagerClientTest, ConnectForwardsAndASecondConnectReusesTheLookup) {
    startService();
    sp<TimerManager> first = TimerManager::connect();
    ASSERT_NE(first, nullptr);
    const sp<ITimerManagerService> looked = lookedUpService();
    ASSERT_NE(looked, nullptr);

    // false can only come from the service: without a main interface the answer would be true.
    EXPECT_FALSE(first->isTimeFormat12Hrs());
    EXPECT_EQ(first->getTimeZone(), -5);
    tm t = untouchedTm();
    first->getClkTime(t);
    // Seven fields carry the fake's values and the last four are still the caller's. The fake also
    // sets tm_yday to 155, yet 99 remains, because that field is not sent.
    EXPECT_EQ(callArg(t), "{1,2,3,4,5,124,6,99,99,99,KEPT}");
    EPG_EVENT_TIMER_INFO e{};
    // A marker to show that the reply leaves this field alone; the fake's own record has 111 here.
    e.u16MajorNumber = 7;
    EXPECT_TRUE(first->getEpgTimerEventByIndex(e, 0));
    // The first eight fields are those of kStoredEvent, with 0x0102 printed as 258. The 7 is the
    // marker, and the 0 after it is the caller's minor number, where the fake has 222.
    EXPECT_EQ(callArg(e), "{258,3,4,1000,60,2,300,42,7,0,0}");
    // One for each of the four operations called above; connecting is counted apart.
    EXPECT_EQ(mFake->callsSeen(), 4);

    sp<TimerManager> second = TimerManager::connect();
    ASSERT_NE(second, nullptr);
    // connect() makes a new client object each time; only the service behind it is shared.
    EXPECT_NE(second, first);
    EXPECT_EQ(lookedUpService(), looked);  // no new lookup
    EXPECT_EQ(TimerManager::getTimerManagerService(), looked);
    // The lookup is reused but the connection is not, so the service has seen two.
    EXPECT_EQ(mFake->connectsSeen(), 2);
    EXPECT_EQ(second->getSleepModeTime(), 200);
}

// The fourteen callback codes and the listener operation each one reaches.
TEST_F(TimerManagerClientTest, EachEventReachesItsListenerOperation) {
    startService();
    sp<TimerManager> client = TimerManager::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    client->setListener(listener);
    // Listed in the order of the transaction codes, starting at code 1, so the name for a code is
    // at index code - 1. Inserting a code in the middle means changing this list as well.
    const char* const names[] = {
        "notify",
        "PostEvent_Template",
        "PostEvent_DestroyCountDown",
        "PostEvent_OneSecondBeat",
        "PostEvent_LastMinuteWarn",
        "PostEvent_UpdateLastMinute",
        "PostEvent_SignalLock",
        "PostEvent_EpgTimeUp",
        "PostEvent_EpgTimerCountDown",
        "PostEvent_EpgTimerRecordStart",
        "PostEvent_PvrNotifyRecordStop",
        "PostEvent_OadTimeScan",
        "PostEvent_Power",
        "PostEvent_SystemClkChg",
    };
    std::vector<std::string> expected;
    for (uint32_t code = 1; code <= 14; ++code) {
        // The code also travels as the first value, so each entry identifies its own event: code 4
        // takes names[3] and must appear as "PostEvent_OneSecondBeat(4,0,-1)".
        mFake->sendEventToAll(code, int32_t(code), 0, -1);
        expected.push_back(std::string(names[code - 1]) + "(" + std::to_string(code) + ",0,-1)");
    }
    // No waiting is needed, because each send returns only after the callback has returned in this
    // process. Comparing the whole list also checks the order and rules out extra events.
    EXPECT_EQ(listener->events(), expected);
}

// Sends events before a listener is set, while it is set and after it is removed; only the middle
// one may be logged.
TEST_F(TimerManagerClientTest, EventsReachOnlyAnInstalledListener) {
    startService();
    sp<TimerManager> client = TimerManager::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    mFake->sendEventToAll(ITimerManagerClient::EVENT_ONE_SECOND_BEAT, 1, 2, 3);  // no listener yet: dropped
    client->setListener(listener);
    mFake->sendEventToAll(ITimerManagerClient::EVENT_ONE_SECOND_BEAT, 4, 100, 0);
    {
        // Captures in a scope of its own, so the check covers just the output of the unknown
        // event.
        OutputCapture capture;
        // 15 is one past the highest event code, so the callback stub finds no case for it, logs
        // it in hexadecimal as 0000000f and calls no listener operation.
        mFake->sendEventToAll(15, 5, 5, 5);
        EXPECT_THAT(splitLines(capture.finish()),
                    ElementsAre(testing::MatchesRegex(
                        "W/ITimerManagerClient\\( [0-9]+ [0-9]+\\): Receive unknown code\\(0000000f\\)")));
    }
    // Setting null removes the listener, and the power event sent next has nowhere to go.
    client->setListener(nullptr);
    mFake->sendEventToAll(ITimerManagerClient::EVENT_POWER_OFF, 13, 0, -1);
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_OneSecondBeat(4,100,0)"));
}

// What each operation answers while the client has no main interface; out-parameters
// keep the caller's values.
void expectNotConnected(TimerManager& timer) {
    // One row of the table: an operation, a call that returns its outcome as text, and the text
    // expected. Using text lets results of different types and the records left behind share one
    // comparison.
    struct Case {
        const char* what;
        std::function<std::string()> call;  // the result as text
        std::string result;
    };
    // The result for operations that return nothing. Their lambdas use the comma operator to make
    // the call first and then return this string, so such rows check that the call returns and
    // logs nothing.
    const std::string none;
    // Every field has a different value, so a partial overwrite or an exchange of fields would
    // change the text.
    const ST_TIME kept = {1, 2, 3, 4, 5, 6};
    const std::string keptText = "{1,2,3,4,5,6}";
    const EPG_EVENT_TIMER_INFO event = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, true};
    const std::string eventText = "{1,2,3,4,5,6,7,8,9,10,1}";
    const Case cases[] = {
        {"addEpgEvent", [&] { return std::to_string(timer.addEpgEvent(event)); }, "-1"},
        {"convertStTime2Seconds", [&] { return std::to_string(timer.convertStTime2Seconds(&kept)); }, "0"},
        {"delAllEpgEvent", [&] { return std::to_string(timer.delAllEpgEvent()); }, "0"},
        {"delEpgEvent", [&] { return std::to_string(timer.delEpgEvent(1)); }, "0"},
        {"getEpgTimerEventByIndex",
         [&] {
             // Works on a copy, because the operation takes a reference that may be written and
             // event is shared by several rows. The expected text joins the returned 0 with the
             // unchanged record.
             EPG_EVENT_TIMER_INFO e = event;
             return std::to_string(timer.getEpgTimerEventByIndex(e, 0)) + callArg(e);
         },
         "0" + eventText},
        {"getEpgTimerRecordingProgram",
         [&] {
             EPG_EVENT_TIMER_INFO e = event;
             return std::to_string(timer.getEpgTimerRecordingProgram(e)) + callArg(e);
         },
         "0" + eventText},
        {"getEpgTimerEventCount", [&] { return std::to_string(timer.getEpgTimerEventCount()); }, "0"},
        {"getNextNDayClkTimeInSeconds", [&] { return std::to_string(timer.getNextNDayClkTimeInSeconds(1)); },
         "0"},
        {"getSleeperState", [&] { return std::to_string(timer.getSleeperState()); }, "-1"},
        {"getTimeZone", [&] { return std::to_string(timer.getTimeZone()); }, "-1"},
        {"isEpgScheduleRecordRemiderExist",
         [&] { return std::to_string(timer.isEpgScheduleRecordRemiderExist(1)); }, "0"},
        {"isEpgTimerSettingValid", [&] { return std::to_string(timer.isEpgTimerSettingValid(event)); }, "-1"},
        {"isTimeFormat12Hrs", [&] { return std::to_string(timer.isTimeFormat12Hrs()); }, "1"},
        {"getSleepModeTime", [&] { return std::to_string(timer.getSleepModeTime()); }, "0"},
        {"deletePastEpgTimer", [&] { return std::to_string(timer.deletePastEpgTimer()); }, "0"},
        {"execEpgTimerAction", [&] { return std::to_string(timer.execEpgTimerAction()); }, "0"},
        {"getRtcClock", [&] { return std::to_string(timer.getRtcClock()); }, "-1"},
        {"getClockOffset", [&] { return std::to_string(timer.getClockOffset()); }, "-1"},
        {"getDaylightSavingState", [&] { return std::to_string(timer.getDaylightSavingState()); }, "0"},
        {"cancelEpgTimerEvent", [&] { return timer.cancelEpgTimerEvent(1, true), none; }, none},
        {"convertSeconds2StTime",
         [&] {
             ST_TIME t = kept;
             timer.convertSeconds2StTime(1, &t);
             return callArg(t);
         },
         keptText},
        {"getClkTime",
         [&] {
             // The row expects the text of a fresh untouchedTm(), so a single changed field would
             // be noticed.
             tm t = untouchedTm();
             timer.getClkTime(t);
             return callArg(t);
         },
         callArg(untouchedTm())},
        {"getStClkTime",
         [&] {
             ST_TIME t = kept;
             timer.getStClkTime(t);
             return callArg(t);
         },
         keptText},
        {"getStOnTime",
         [&] {
             ST_TIME t = kept;
             timer.getStOnTime(t);
             return callArg(t);
         },
         keptText},
        {"setClkTime", [&] { return timer.setClkTime(kept, true), none; }, none},
        {"setTimeFormat12Hrs", [&] { return timer.setTimeFormat12Hrs(), none; }, none},
        {"setTimeFormat24Hrs", [&] { return timer.setTimeFormat24Hrs(), none; }, none},
        {"setTimeZone", [&] { return timer.setTimeZone(1, true), none; }, none},
        {"getOffModeStatus",
         [&] {
             ST_TIME t = kept;
             int32_t period = 9;
             timer.getOffModeStatus(t, period);
             // Joins both out-parameters, so the row expects the kept record followed directly by
             // 9.
             return callArg(t) + std::to_string(period);
         },
         keptText + "9"},
        {"setOffModeStatus", [&] { return timer.setOffModeStatus(kept, 1, true), none; }, none},
        {"getUTCTimeOffset",
         [&] {
             // Three separate nines read "999" when joined; one written result would break the
             // string.
             int32_t a = 9, b = 9;
             uint32_t c = 9;
             timer.getUTCTimeOffset(a, b, c);
             return std::to_string(a) + std::to_string(b) + std::to_string(c);
         },
         "999"},
        {"getOnTime",
         [&] {
             ST_TIME t = kept;
             int32_t period = 9, bootMode = 9;
             TimerOnTimeTvDes des = {9, 9, 9};
             timer.getOnTime(t, period, des, bootMode);
             // Joins all four out-parameters in the order they are passed, giving
             // "{1,2,3,4,5,6}9{9,9,9}9" when none was touched.
             return callArg(t) + std::to_string(period) + callArg(des) + std::to_string(bootMode);
         },
         keptText + "9{9,9,9}9"},
        {"setOnTime",
         [&] {
             return timer.setOnTime(kept, 1, TimerOnTimeTvDes{1, 2, 3}, true, true, 1), none;
         },
         none},
        {"setSleepModeTime", [&] { return timer.setSleepModeTime(1), none; }, none},
        {"setSleepTime", [&] { return timer.setSleepTime(1), none; }, none},
        {"disablePowerOffMode", [&] { return timer.disablePowerOffMode(1), none; }, none},
        {"setDebugMode", [&] { return timer.setDebugMode(true), none; }, none},
        {"setDaylightSavingState", [&] { return timer.setDaylightSavingState(true), none; }, none},
    };
    for (const Case& c : cases) {
        // Adds the operation's name to any failure in this round, as the checks below are the same
        // for every row.
        SCOPED_TRACE(c.what);
        OutputCapture capture;
        // The call must finish before the capture does, so that whatever it prints is included.
        const std::string result = c.call();
        // Operations without a main interface must be silent as well as neutral: not one line of
        // output is accepted.
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_EQ(result, c.result);
    }
}

// Runs the table on a client that was connected and then disconnected while the service is still
// alive, so the service's own count can show that nothing was sent.
TEST_F(TimerManagerClientTest, DisconnectedClientAnswersEveryOperationWithoutATransaction) {
    startService();
    sp<TimerManager> client = TimerManager::connect();
    ASSERT_NE(client, nullptr);
    client->disconnect();
    EXPECT_EQ(mFake->callsSeen(), 1);  // the disconnect itself
    expectNotConnected(*client);
    client->disconnect();  // a second one does nothing
    // Still 1 after the whole table and a second disconnect, so none of those calls reached the
    // service.
    EXPECT_EQ(mFake->callsSeen(), 1);
}

TEST_F(TimerManagerClientTest, NeverConnectedClientAnswersEveryOperationAtOnce) {
    // Built directly and not through connect(), and no service is started, so the neutral answers
    // cannot depend on one.
    sp<TimerManager> client = new TimerManager();
    expectNotConnected(*client);
}

TEST_F(TimerManagerClientTest, ServiceDeathIsPostedOnceAndLeavesTheClientNeutral) {
    startService();
    sp<TimerManager> client = TimerManager::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    client->setListener(listener);

    mService.kill();
    mService.wait();
    ASSERT_TRUE(eventually([&] { return !listener->events().empty(); }));
    EXPECT_TRUE(eventually([] { return lookedUpService() == nullptr; }));  // the entry's notifier ran too
    // isTimeFormat12Hrs true, getTimeZone and addEpgEvent -1, getClkTime untouched, among the rest
    expectNotConnected(*client);
    client->disconnect();  // nothing to disconnect

    // A new service is looked up again; the old object stays unconnected and its
    // listener hears nothing more.
    startService();
    sp<TimerManager> again = TimerManager::connect();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isTimeFormat12Hrs());
    mFake->sendEventToAll(ITimerManagerClient::EVENT_SIGNAL_LOCK, 1, 2, 3);
    EXPECT_EQ(client->getTimeZone(), -1);
    EXPECT_EQ(mFake->callsSeen(), 1);
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_KvServiceDeadth(0,0,0)"));
}

// Separates a refusal from a missing service: the lookup succeeds, so connect() gives null at once
// and prints none of the lookup's warnings.
TEST_F(TimerManagerClientTest, RefusedConnectionGivesNullWithoutLookupMessages) {
    startService(/*refuse=*/true);
    // Begins after the service has started, so the output of starting it is not part of the check.
    OutputCapture capture;
    EXPECT_EQ(TimerManager::connect(), nullptr);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    EXPECT_NE(lookedUpService(), nullptr);  // the service itself was found
    // The request did reach the service and was counted there, and the refusal was not tried
    // again.
    EXPECT_EQ(mFake->connectsSeen(), 1);
}

// Without a registered service: three attempts (each with the library's own waiting),
// two warnings between them with the timer manager's texts, one error, and the
// lock-time warning, on a clock that never really sleeps.
TEST_F(TimerManagerClientTest, AbsentServiceIsAskedForThreeTimes) {
    // Must be in place before connect(), which would otherwise really wait between its attempts.
    platform::ManualClock clock;
    platform::ScopedClock useClock(&clock);
    OutputCapture capture;
    EXPECT_EQ(TimerManager::connect(), nullptr);
    const testsupport::LookupLines lookup = testsupport::classifyLookup(
        splitLines(capture.finish()),
        {"TimerManager", "zorva.TimerManager", "TimerManagerService not published, waiting...",
         "Can't get zorva.TimerManager service!"});
    // Read from left to right, an attempt and a warning, twice over, then the third attempt, the
    // error and the lock-time warning. There is no warning after the last attempt, because no wait
    // follows it.
    EXPECT_EQ(lookup.shape, "iWiWiEL");
    EXPECT_THAT(lookup.others, ElementsAre());
    EXPECT_GE(clock.sleptMicros(), 1000000u);  // the two half-second pauses at least
}

// ---- layout ----

// The class's virtual operations, by slot: the fourteen callbacks, the bases' two,
// the death event and binderDied last; the forwarding operations are ordinary members.
TEST(TimerManagerLayout, CallbacksThenDeathEventThenBinderDiedOccupyTheirSlots) {
#define S(op) TESTSUPPORT_SLOT(TimerManager, op)
    testsupport::expectConsecutiveSlots(
        {S(notify), S(PostEvent_Template), S(PostEvent_DestroyCountDown), S(PostEvent_OneSecondBeat),
         S(PostEvent_LastMinuteWarn), S(PostEvent_UpdateLastMinute), S(PostEvent_SignalLock),
         S(PostEvent_EpgTimeUp), S(PostEvent_EpgTimerCountDown), S(PostEvent_EpgTimerRecordStart),
         S(PostEvent_PvrNotifyRecordStop), S(PostEvent_OadTimeScan), S(PostEvent_Power),
         S(PostEvent_SystemClkChg), S(queryLocalInterface), S(onTransact), S(PostEvent_KvServiceDeadth),
         S(binderDied)});
    for (const testsupport::Slot& s : {S(addEpgEvent), S(isTimeFormat12Hrs), S(getDaylightSavingState)}) {
        EXPECT_EQ(s.slot, -1) << s.name;
    }
#undef S
}

}  // namespace
