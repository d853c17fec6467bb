// The ScanManagerImpl client through a real binderd and a fake service process:
// connection and lookup, forwarding with its trace lines, the two pass-through rows,
// events and the listener, service death, and what every operation does while there
// is no main interface.
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Clock.h>
#include <scanmanagerimpl/ScanManagerImpl.h>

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
#include <testsupport/WireWords.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeScanManager.h"

using namespace android;
using scantest::fields;
using scantest::untouchedAtv;
using testing::ElementsAre;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::describeCall;
using testsupport::eventually;
using testsupport::OutputCapture;
using testsupport::splitLines;

namespace {

// The initializer runs before main(), so the environment is registered before the tests start
// without a main() of our own. GoogleTest owns the object and deletes it; the variable exists to
// give the call a place at namespace scope.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new testsupport::BinderdEnvironment);

// Turns both callbacks into text such as "PostEvent_Template(7,-1,65536)", so one list shows which
// callback ran, with what arguments and in what order.
class RecordingListener : public ScanManagerImplListener, public testsupport::EventLog {
public:
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override {
        add("PostEvent_Template", nEvt, ext1, ext2);
    }
    void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) override {
        add("PostEvent_KvServiceDeadth", nEvt, ext1, ext2);
    }
};

sp<IScanManagerImplService> lookedUpService() {
    // The cached service is a static shared by all clients in this process, hence the lock. This
    // only peeks at it and starts no lookup. The returned sp is built before the lock is released,
    // so it holds its own reference even if the cache is cleared right after.
    Mutex::Autolock _l(ScanManagerImpl::mLock);
    return ScanManagerImpl::mScanManagerImplService;
}

std::vector<int32_t> replyWords(Parcel& reply) {
    std::vector<int32_t> out;
    // Rewinds first, so the result covers the whole reply wherever the last read or write left the
    // position. The loop stops when fewer than four bytes remain.
    reply.setDataPosition(0);
    while (reply.dataAvail() >= 4) out.push_back(reply.readInt32());
    return out;
}

class ScanManagerClientTest : public testsupport::FakeServiceTest {
protected:
    // The predicate is true while no service is cached. The cache outlives a single test, and a
    // service left over from one would be reused by connect() in the next.
    ScanManagerClientTest()
        : FakeServiceTest("scanmanagerimpl_fake_service", "zorva.ScanManagerImpl",
                          [] { return lookedUpService() == nullptr; }) {}

    // The fake service's control, through the client's pass-through row.
    static testsupport::FakeServiceControl fakeService(ScanManagerImpl& client) {
        // Commands travel as ordinary _getRegionInfo transactions, so the client given here must
        // be connected. The lambda holds it by reference, so it must also outlive the returned
        // control.
        return {IScanManagerImpl::descriptor, [&client](const Parcel& request, Parcel* reply) {
                    return client._getRegionInfo(request, reply);
                }};
    }
};

TEST_F(ScanManagerClientTest, ConnectForwardsAndASecondConnectReusesTheLookup) {
    startService();
    sp<ScanManagerImpl> first = ScanManagerImpl::connect();
    ASSERT_NE(first, nullptr);
    // Keeps the first lookup's result so that the checks after the second connect can compare the
    // very same object.
    const sp<IScanManagerImplService> looked = lookedUpService();
    ASSERT_NE(looked, nullptr);

    {
        OutputCapture capture;
        EXPECT_TRUE(first->setScanParam(6875, 2, 0, 0, 0, false));
        first->startAutoScan();
        EXPECT_EQ(first->getCurrentFrequency(), 474000);
        // Forwarded without a trace line: four calls are made in this block and three lines are
        // expected.
        first->setDebugMode(true);
        EXPECT_THAT(splitLines(capture.finish()),
                    ElementsAre("Send DVBSCANMANAGER_SET_SCAN_PARAM", "Send DTVSCANMANAGER_START_AUTO_SCAN",
                                "Send ATVSCANMANAGER_GET_CURRENT_FREQ"));
    }
    // Starts from values that differ from the sample, so the comparison proves that the reply was
    // copied into the caller's struct.
    AtvProgramData d = untouchedAtv();
    first->getAtvProgramMiscInfo(1, d);
    EXPECT_EQ(fields(d), fields(scantest::sampleAtv()));
    auto info = std::make_unique<DtvNetworkRegionInfo>();
    first->getRegionNetworks(*info);
    // The count and the name are the fixed answers of FakeScanManager: regionCount is 2 and entry
    // 1 is "South".
    EXPECT_EQ(info->networkRegionsCount, 2);
    EXPECT_EQ(info->dtvNetworkRegion[1].NetworkName, String8("South"));

    sp<ScanManagerImpl> second = ScanManagerImpl::connect();
    ASSERT_NE(second, nullptr);
    // Each connect() makes a client object of its own; what the two share is the looked-up
    // service.
    EXPECT_NE(second, first);
    EXPECT_EQ(lookedUpService(), looked);  // no new lookup
    EXPECT_EQ(ScanManagerImpl::getScanManagerImplService(), looked);
    // The fake reports totals over all its sessions, so asking through the second client counts
    // the first one's connection as well.
    EXPECT_EQ(fakeService(*second).connectsSeen(), 2);
}

TEST_F(ScanManagerClientTest, PassThroughRowsAgainstAReachableService) {
    startService();
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    ASSERT_NE(client, nullptr);
    // The service's own true and false both come back as a transaction that went through.
    for (int32_t word : {3, 0}) {
        SCOPED_TRACE(word);
        Parcel request, reply;
        // The token has to be the first thing in the request, since the service refuses a request
        // without it, as the next test shows.
        request.writeInterfaceToken(IScanManagerImpl::descriptor);
        request.writeInt32(word);
        // The returned bool tells whether the transaction failed, not what the service answered.
        // The fake returns true for 3 and false for 0, and both give false here; the answer itself
        // is in the reply, 6 and 0.
        EXPECT_FALSE(client->setDvbsScanParam(request, &reply));
        EXPECT_THAT(replyWords(reply), ElementsAre(word * 2));
    }
    EXPECT_EQ(fakeService(*client).callsSeen(),
              2);  // the region-info row itself carries every control command
}

TEST_F(ScanManagerClientTest, PassThroughRowsWithoutATokenAreRefusedByTheService) {
    startService();
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    ASSERT_NE(client, nullptr);
    Parcel bare, reply;
    // Apart from the missing token this is a valid control command, so the refusal can come from
    // nothing else.
    bare.writeInt32(testsupport::kReportCalls);
    EXPECT_EQ(client->_getRegionInfo(bare, &reply), PERMISSION_DENIED);
    Parcel bare2, reply2;
    bare2.writeInt32(3);
    // The same refusal seen through a bool: this row has no status to hand back, so any failure
    // becomes true.
    EXPECT_TRUE(client->setDvbsScanParam(bare2, &reply2));
    // Neither request was counted, so the refusal happened before the session's own method ran.
    EXPECT_EQ(fakeService(*client).callsSeen(), 0);
}

// What each operation answers and prints while the client has no main interface.
void expectNotConnected(ScanManagerImpl& s) {
    // One row per operation: the call turns its result, or the caller's argument after the call,
    // into text, so that operations of different types fit one table and one comparison.
    struct Case {
        const char* what;
        std::function<std::string()> call;  // the result as text
        std::string result;
    };
    // Void operations have nothing to compare, so their rows return this and test just that the
    // call comes back and prints nothing.
    const std::string none;
    const std::string keptAtv = fields(untouchedAtv());
    // to_string has no bool overload; the value is promoted to int, so false reads "0" and true
    // reads "1".
    auto b = [](bool v) { return std::to_string(v); };
    auto i = [](int32_t v) { return std::to_string(v); };
    const Case cases[] = {
        {"getSmartScanMode", [&] { return b(s.getSmartScanMode()); }, "0"},
        {"isScanning", [&] { return b(s.isScanning()); }, "0"},
        {"setSmartScanMode", [&] { return s.setSmartScanMode(true), none; }, none},
        {"UpdateSameProgram", [&] { return b(s.UpdateSameProgram(true)); }, "0"},
        {"setAutoTuningEnd", [&] { return b(s.setAutoTuningEnd()); }, "0"},
        {"setAutoTuningPause", [&] { return b(s.setAutoTuningPause()); }, "0"},
        {"setAutoTuningResume", [&] { return b(s.setAutoTuningResume()); }, "0"},
        {"setAutoTuningStart", [&] { return b(s.setAutoTuningStart(500000, 45200, 876250, 0)); }, "0"},
        {"setManualTuningEnd", [&] { return s.setManualTuningEnd(), none; }, none},
        {"setManualTuningStart", [&] { return b(s.setManualTuningStart(1, 2, 3)); }, "0"},
        {"startNtscDirectTune", [&] { return s.startNtscDirectTune(1, 2), none; }, none},
        {"getCurrentFrequency", [&] { return i(s.getCurrentFrequency()); }, "0"},
        {"getAtvProgramInfo", [&] { return i(s.getAtvProgramInfo(1, 2)); }, "0"},
        {"setAtvProgramInfo", [&] { return b(s.setAtvProgramInfo(1, 2, 3)); }, "0"},
        {"getAtvStationName",
         [&] {
             // An out argument must come back as it went in, not cleared. The same holds for the
             // channel and the region list further down.
             String8 name("kept");
             s.getAtvStationName(1, name);
             return std::string(name.c_str());
         },
         "kept"},
        {"setAtvStationName",
         [&] {
             String8 name("n");
             return b(s.setAtvStationName(1, name));
         },
         "0"},
        {"getProgramControl", [&] { return i(s.getProgramControl(1, 2, 3)); }, "0"},
        {"setProgramControl", [&] { return b(s.setProgramControl(1, 2, 3)); }, "0"},
        {"commondCmd", [&] { return i(s.commondCmd(1, 2, 3)); }, "0"},
        {"getAtvProgramMiscInfo",
         [&] {
             AtvProgramData d = untouchedAtv();
             s.getAtvProgramMiscInfo(1, d);
             return fields(d);
         },
         keptAtv},
        {"setAtvProgramMiscInfo",
         [&] {
             AtvProgramData d = untouchedAtv();
             return b(s.setAtvProgramMiscInfo(1, d));
         },
         "0"},
        {"getNtscAntenna", [&] { return i(s.getNtscAntenna()); }, "0"},
        {"setNtscAntenna", [&] { return b(s.setNtscAntenna(1)); }, "0"},
        {"connectDatabase", [&] { return b(s.connectDatabase(1)); }, "0"},
        {"getRegionNetworks",
         [&] {
             auto info = std::make_unique<DtvNetworkRegionInfo>();
             // Both a count and a name are set beforehand, so the expected (7,"kept") shows that
             // neither part of the struct was reset.
             info->networkRegionsCount = 7;
             info->dtvNetworkRegion[0].NetworkName = "kept";
             s.getRegionNetworks(*info);
             return describeCall("", info->networkRegionsCount, info->dtvNetworkRegion[0].NetworkName);
         },
         "(7,\"kept\")"},
        {"pauseScan", [&] { return b(s.pauseScan()); }, "0"},
        {"resumeScan", [&] { return b(s.resumeScan()); }, "0"},
        {"setBandwidth", [&] { return b(s.setBandwidth(1)); }, "0"},
        {"startAutoScan", [&] { return s.startAutoScan(), none; }, none},
        {"startAutoUpdateScan", [&] { return s.startAutoUpdateScan(), none; }, none},
        {"startFullScan", [&] { return b(s.startFullScan()); }, "0"},
        {"startManualScan", [&] { return b(s.startManualScan()); }, "0"},
        {"startStandbyScan", [&] { return s.startStandbyScan(), none; }, none},
        {"stopScan", [&] { return b(s.stopScan()); }, "0"},
        {"_getRegionInfo",
         [&] {
             Parcel request, reply;
             request.writeInterfaceToken(IScanManagerImpl::descriptor);
             // Status and reply size are checked together: the call must report DEAD_OBJECT and
             // also leave the reply at 0 bytes.
             const status_t status = s._getRegionInfo(request, &reply);
             return i(status) + " " + std::to_string(reply.dataSize());
         },
         i(DEAD_OBJECT) + " 0"},
        {"getDefaultHomingChannelFrequency", [&] { return i(s.getDefaultHomingChannelFrequency()); }, "0"},
        {"getDefaultNetworkId", [&] { return i(s.getDefaultNetworkId()); }, "0"},
        {"setCableOperator", [&] { return s.setCableOperator(1), none; }, none},
        {"setScanParam", [&] { return b(s.setScanParam(6875, 2, 0, 0, 0, false)); }, "0"},
        {"startQuickScan", [&] { return b(s.startQuickScan()); }, "0"},
        {"resolveConflictLcn", [&] { return b(s.resolveConflictLcn()); }, "0"},
        {"setRegion", [&] { return b(s.setRegion(String8("GBR"), 1, 2, 3)); }, "0"},
        {"setDvbsScanParam",
         [&] {
             Parcel request, reply;
             request.writeInterfaceToken(IScanManagerImpl::descriptor);
             // The one bool operation in this table that answers true without a connection,
             // because its true means failure. A caller that reads it like the others would take a
             // dead connection for success.
             const bool failed = s.setDvbsScanParam(request, &reply);
             return b(failed) + " " + std::to_string(reply.dataSize());
         },
         "1 0"},
        {"setDebugMode", [&] { return s.setDebugMode(true), none; }, none},
    };
    for (const Case& c : cases) {
        // Names the operation in a failure message, since the expectations below are the same
        // lines for every row.
        SCOPED_TRACE(c.what);
        OutputCapture capture;
        // The call must run between the start of the capture and finish(), so its result is stored
        // first and compared afterwards.
        const std::string result = c.call();
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());  // not even a "Send" line
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(ScanManagerClientTest, NeverConnectedClientAnswersEveryOperationAtOnce) {
    // Built directly and not through connect(), with no service started, so this object has never
    // had a main interface.
    sp<ScanManagerImpl> client = new ScanManagerImpl();
    expectNotConnected(*client);
}

TEST_F(ScanManagerClientTest, DisconnectedClientAnswersEveryOperationWithoutATransaction) {
    startService();
    // A second connection to ask the fake with: once the other client is disconnected, its own
    // _getRegionInfo answers DEAD_OBJECT and can carry no command.
    sp<ScanManagerImpl> control = ScanManagerImpl::connect();
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(client, nullptr);
    {
        OutputCapture capture;
        client->disconnect();
        client->disconnect();  // the second does nothing
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    }
    EXPECT_EQ(fakeService(*control).callsSeen(), 1);  // one DISCONNECT
    expectNotConnected(*client);
    // Still 1 after the whole table has run, so none of those operations reached the service.
    // Neutral answers alone would not prove that.
    EXPECT_EQ(fakeService(*control).callsSeen(), 1);
}

TEST_F(ScanManagerClientTest, ServiceDeathIsPostedOnceAndLeavesTheClientNeutral) {
    startService();
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    // Has to be installed before the kill, because events that find no listener are dropped.
    client->setListener(listener);

    mService.kill();
    mService.wait();
    // The death notice arrives some time after the process has gone, so the test polls for it and
    // does not expect it at once.
    ASSERT_TRUE(eventually([&] { return !listener->events().empty(); }));
    // Waiting for this matters for the second half: connect() reuses a cached service, so the dead
    // one must be out of the cache before the new lookup.
    EXPECT_TRUE(eventually([] { return lookedUpService() == nullptr; }));  // the entry's notifier ran too
    client->disconnect();  // nothing left to disconnect
    expectNotConnected(*client);

    // A new service is looked up again; the old object stays unconnected and its
    // listener hears nothing more.
    startService();
    sp<ScanManagerImpl> again = ScanManagerImpl::connect();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getNtscAntenna(), 2);
    fakeService(*again).sendEvent(1, 2, 3);
    // The running fake would answer 2, so 0 shows that the old object did not attach itself to the
    // new service.
    EXPECT_EQ(client->getNtscAntenna(), 0);
    // One entry in all: the death was not posted again by disconnect() or by the calls after it,
    // and the event sent to the new client did not arrive here.
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_KvServiceDeadth(0,0,0)"));
}

TEST_F(ScanManagerClientTest, TemplateEventsReachOnlyAnInstalledListenerUnchanged) {
    startService();
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    fakeService(*client).sendEvent(1, 2, 3);  // no listener yet: dropped
    client->setListener(listener);
    // A negative value and one that needs more than 16 bits, to show that the three words arrive
    // with full width and sign.
    fakeService(*client).sendEvent(7, -1, 65536);
    // Null takes the listener out again, so the event that follows is dropped like the first.
    client->setListener(nullptr);
    fakeService(*client).sendEvent(8, 9, 10);
    // Read without polling, so the test relies on an event having been delivered by the time
    // sendEvent() returns. The list also shows that the event sent before the listener was set is
    // not kept for it.
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_Template(7,-1,65536)"));
}

// A listener that calls back into the client from its destructor.
class ReenteringListener : public RecordingListener {
public:
    explicit ReenteringListener(std::function<void()> onRelease) : mOnRelease(std::move(onRelease)) {}
    ~ReenteringListener() override { mOnRelease(); }

private:
    std::function<void()> mOnRelease;
};

// Runs `step` on a thread of its own and says whether it ended within a few seconds.
bool endsInTime(std::function<void()> step) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([step = std::move(step), done] {
        step();
        done->set_value();
    }).detach();
    return ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// The listener that setListener replaces is let go outside the class lock, so its
// destructor may take the lock again, directly or through an event it causes.
TEST_F(ScanManagerClientTest, AReplacedListenerMayCallBackIntoTheClientAsItGoes) {
    startService();
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    ASSERT_NE(client, nullptr);
    struct Case {
        const char* what;
        std::function<void()> reenter;
    };
    const Case cases[] = {
        {"setListener", [&] { client->setListener(nullptr); }},
        {"connect", [] { EXPECT_NE(ScanManagerImpl::connect(), nullptr); }},
        {"a forwarding call whose event is posted on a pool thread", [&] { fakeService(*client).sendEvent(1, 2, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->setListener(new ReenteringListener(c.reenter));
        if (!endsInTime([&] { client->setListener(new RecordingListener()); })) {
            ADD_FAILURE() << "setListener deadlocked with the replaced listener's destructor";
            std::_Exit(1);  // the lock stays held: nothing after this could run
        }
    }
}

// A main interface that has died before connect() links the client to it: its death
// notice has gone out already, so the client would never hear of it. A service hands
// out the binder of a process that has died and whose death this process has seen.
TEST_F(ScanManagerClientTest, AMainInterfaceThatDiedBeforeTheLinkIsAFailedConnection) {
    startService();
    const sp<IBinder> dead = defaultServiceManager()->checkService(String16("zorva.ScanManagerImpl"));
    ASSERT_NE(dead, nullptr);
    sp<testsupport::DeathFlag> flag = new testsupport::DeathFlag();
    ASSERT_EQ(dead->linkToDeath(flag), NO_ERROR);
    mService.kill();
    mService.wait();
    ASSERT_TRUE(eventually([&] { return flag->died.load(); }));
    ASSERT_TRUE(eventually([] { return lookedUpService() == nullptr; }));

    startService();
    sp<ScanManagerImpl> helper = ScanManagerImpl::connect();
    ASSERT_NE(helper, nullptr);
    fakeService(*helper).answerConnectionsWith(dead);

    EXPECT_EQ(ScanManagerImpl::connect(), nullptr);
    EXPECT_EQ(fakeService(*helper).connectsSeen(), 2);  // the service did answer the second one
}

TEST_F(ScanManagerClientTest, RefusedConnectionGivesNullWithoutLookupMessages) {
    startService(/*refuse=*/true);
    OutputCapture capture;
    EXPECT_EQ(ScanManagerImpl::connect(), nullptr);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    // This tells a refusal from an absent service: both make connect() return null, but here the
    // lookup succeeded and stays cached.
    EXPECT_NE(lookedUpService(), nullptr);  // the service itself was found
}

// Without a registered service: three attempts (each with the library's own waiting),
// two warnings between them, one error, and the lock-time warning with no source
// position, on a clock that never really sleeps.
TEST_F(ScanManagerClientTest, AbsentServiceIsAskedForThreeTimes) {
    platform::ManualClock clock;
    // Must be in place before connect(), which waits between its attempts. Declared after the
    // clock, it is destroyed first, so the clock outlives its use.
    platform::ScopedClock useClock(&clock);
    OutputCapture capture;
    sp<ScanManagerImpl> client = ScanManagerImpl::connect();
    const testsupport::LookupLines lookup = testsupport::classifyLookup(
        splitLines(capture.finish()),
        {"ScanManagerImpl", "zorva.ScanManagerImpl", "ScanManagerImplService not published, waiting...",
         "Can't get zorva.ScanManagerImpl service!"});
    EXPECT_EQ(client, nullptr);
    // One letter per step, in order: an attempt and its warning twice, a third attempt followed by
    // the error in place of a warning, and last the lock-time warning.
    EXPECT_EQ(lookup.shape, "iWiWiEL");
    // Lines that fit none of the known kinds end up here, so an unexpected message fails the test
    // even when the shape is right.
    EXPECT_THAT(lookup.others, ElementsAre());
}

// ---- layout ----

// Code built against the class (the facade among it) calls the forwarding operations
// by slot: after the callback and the bases' two, the death event, the forwarding
// operations in the main interface's order, and binderDied last.
TEST(ScanManagerImplLayout, ForwardingOperationsThenBinderDiedOccupyTheirSlots) {
#define S(op) TESTSUPPORT_SLOT(ScanManagerImpl, op)
    testsupport::expectConsecutiveSlots({
        S(PostEvent_Template), S(queryLocalInterface), S(onTransact), S(PostEvent_KvServiceDeadth),
        S(getSmartScanMode), S(isScanning), S(setSmartScanMode), S(UpdateSameProgram), S(setAutoTuningEnd),
        S(setAutoTuningPause), S(setAutoTuningResume), S(setAutoTuningStart), S(setManualTuningEnd),
        S(setManualTuningStart), S(startNtscDirectTune), S(getCurrentFrequency), S(getAtvProgramInfo),
        S(setAtvProgramInfo), S(getAtvStationName), S(setAtvStationName), S(getProgramControl),
        S(setProgramControl), S(commondCmd), S(getAtvProgramMiscInfo), S(setAtvProgramMiscInfo),
        S(getNtscAntenna), S(setNtscAntenna), S(connectDatabase), S(getRegionNetworks), S(pauseScan),
        S(resumeScan), S(setBandwidth), S(startAutoScan), S(startAutoUpdateScan), S(startFullScan),
        S(startManualScan), S(startStandbyScan), S(stopScan), S(_getRegionInfo),
        S(getDefaultHomingChannelFrequency), S(getDefaultNetworkId), S(setCableOperator), S(setScanParam),
        S(startQuickScan), S(resolveConflictLcn), S(setRegion), S(setDvbsScanParam), S(binderDied),
    });
    EXPECT_EQ(testsupport::slotOf(&ScanManagerImpl::setDebugMode), -1);  // an ordinary member
#undef S
}

}  // namespace
