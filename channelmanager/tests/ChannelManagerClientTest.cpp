// The ChannelManager client through a real binderd and a fake service process:
// connection and lookup, forwarding, events and the listener, service death, and
// what every operation does while there is no main interface.
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <channelmanager/ChannelManager.h>
#include <platform/Clock.h>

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

#include "FakeChannelManager.h"

using namespace android;
using channelmanagertest::describeCall;
using channelmanagertest::fields;
using channelmanagertest::untouched;
using testing::ElementsAre;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::OutputCapture;
using testsupport::splitLines;

namespace {

// Registered during static initialisation, because GoogleTest wants its environments before
// RUN_ALL_TESTS. The framework takes ownership of the object, so it must not be deleted here.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new testsupport::BinderdEnvironment);

// Writes both callbacks into one log as text, so that a single ElementsAre on events() checks
// their arguments, their order and that nothing else arrived.
class RecordingListener : public ChannelManagerListener, public testsupport::EventLog {
public:
    void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) override {
        add(describeCall("PostEvent_KvServiceDeadth", nEvt, ext1, ext2));
    }
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override {
        add(describeCall("PostEvent_Template", nEvt, ext1, ext2));
    }
};

// Reads the shared entry under its lock, since a death notifier can clear it from another thread.
// The returned strong pointer is built before the lock is released, so the service stays
// referenced while a test compares it.
sp<IChannelManagerService> lookedUpService() {
    Mutex::Autolock _l(ChannelManager::mLock);
    return ChannelManager::mChannelManagerService;
}

class ChannelManagerClientTest : public testsupport::FakeServiceTest {
protected:
    // The lookup entry is static and outlives any single client, so the base class is given a
    // predicate that tells when the entry is empty.
    ChannelManagerClientTest()
        : FakeServiceTest("channelmanager_fake_service", "zorva.channelManager",
                          [] { return lookedUpService() == nullptr; }) {}

    // The fake service's control, through the client's pass-through row.
    static testsupport::FakeServiceControl fakeService(ChannelManager& client) {
        // The lambda keeps a reference to the client, so the control must not outlive it; the
        // tests use it as a temporary within one statement. It also needs a connected client,
        // because getProgramInfoById() otherwise answers -1 without sending anything.
        return {IChannelManager::descriptor, [&client](const Parcel& request, Parcel* reply) {
                    return client.getProgramInfoById(request, reply);
                }};
    }
};

TEST_F(ChannelManagerClientTest, ConnectForwardsAndASecondConnectReusesTheLookup) {
    startService();
    sp<ChannelManager> first = ChannelManager::connect();
    ASSERT_NE(first, nullptr);
    // Kept from before the second connect, so that the comparisons below are by identity: a fresh
    // lookup could not pass unnoticed as an equal service.
    const sp<IChannelManagerService> looked = lookedUpService();
    ASSERT_NE(looked, nullptr);

    EXPECT_EQ(first->getProgramCount(2), 42);
    EXPECT_TRUE(first->changeToFirstService(1, 2));
    // Starts with another text, so the check shows that the answer replaced it.
    String8 name("old");
    first->getProgramName(1, 1, 1, name);
    EXPECT_EQ(name, String8("News 24"));
    ProgramInfo p = untouched();
    first->getCurrentProgramInfo(&p);
    // The number is cut to 16 bits on its way to the client: 70000 - 65536 = 4464.
    EXPECT_EQ(p.progId, 4464);  // 70000 on the service side
    EXPECT_EQ(p.serviceName, String8("BBC"));

    sp<ChannelManager> second = ChannelManager::connect();
    ASSERT_NE(second, nullptr);
    // Each connect() makes an object of its own; only the looked-up service is shared between
    // them.
    EXPECT_NE(second, first);
    EXPECT_EQ(lookedUpService(), looked);  // no new lookup
    EXPECT_EQ(ChannelManager::getChannelManagerService(), looked);
    // Reusing the lookup does not skip the connection itself: the service sees one connect for
    // each of the two clients.
    EXPECT_EQ(fakeService(*second).connectsSeen(), 2);
    EXPECT_EQ(second->getCurrChannelNumber(), 12);
}

// What each operation answers and prints while the client has no main interface.
void expectNotConnected(ChannelManager& cm) {
    // Runs a table with one row per operation and compares both the result and the console output.
    // A new forwarding operation needs a row here, or its unconnected behaviour goes unchecked.
    struct Case {
        const char* what;
        std::function<std::string()> call;  // the result as text
        std::string result;
        std::vector<std::string> lines;
    };
    // Void operations have no result to compare, so their lambdas use the comma operator: the call
    // runs first, and then this empty text becomes the value.
    const std::string none;
    // Output structures are filled with known values before the call and must read the same
    // afterwards, which shows that the client did not write to them.
    const std::string kept = fields(untouched());
    const std::vector<std::string> quiet;
    const std::vector<std::string> error = {"get mChannelManager Error"};
    // Captured by reference in the criteria row, because getProgramInfo() takes its query as a
    // non-const reference.
    ProgramInfoQueryCriteria q{0, 0, 0};
    const Case cases[] = {
        {"addProgramToFavorite", [&] { return cm.addProgramToFavorite(1, 2, 3, 4), none; }, none, quiet},
        {"deleteProgramFromFavorite", [&] { return cm.deleteProgramFromFavorite(1, 2, 3, 4), none; }, none,
         quiet},
        {"moveProgram", [&] { return cm.moveProgram(1, 2), none; }, none, quiet},
        {"programDown", [&] { return cm.programDown(1), none; }, none, quiet},
        {"programUp", [&] { return cm.programUp(1), none; }, none, quiet},
        {"returnToPreviousProgram", [&] { return cm.returnToPreviousProgram(), none; }, none, quiet},
        {"selectProgram by number", [&] { return cm.selectProgram(1, int8_t(2), int16_t(3)), none; }, none,
         quiet},
        {"setProgramAttribute", [&] { return cm.setProgramAttribute(1, 2, 3, 4, true), none; }, none, quiet},
        {"setProgramName", [&] { return cm.setProgramName(1, int16_t(2), 3, String8("n")), none; }, none,
         quiet},
        {"switchPrograms", [&] { return cm.switchPrograms(1, 2), none; }, none, quiet},
        {"setDebugMode", [&] { return cm.setDebugMode(true), none; }, none, quiet},
        {"getProgramName",
         [&] {
             // The preset text has to survive: an unconnected client leaves the name alone instead
             // of clearing it.
             String8 name("kept");
             cm.getProgramName(1, 2, 3, name);
             return std::string(name.c_str());
         },
         "kept", quiet},
        {"changeToFirstService", [&] { return std::to_string(cm.changeToFirstService(1, 2)); }, "0", quiet},
        {"genMixProgList", [&] { return std::to_string(cm.genMixProgList(true)); }, "0", quiet},
        {"getProgramAttribute", [&] { return std::to_string(cm.getProgramAttribute(1, 2, 3, 4)); }, "0",
         quiet},
        {"UpdateSscPara", [&] { return std::to_string(cm.UpdateSscPara()); }, "0", quiet},
        {"getCurrChannelNumber", [&] { return std::to_string(cm.getCurrChannelNumber()); }, "0", quiet},
        {"getProgramCount", [&] { return std::to_string(cm.getProgramCount(2)); }, "0", quiet},
        {"getProgramInfo by criteria",
         [&] {
             ProgramInfo p = untouched();
             cm.getProgramInfo(q, 0, &p);
             return fields(p);
         },
         kept,
         {"getProgramInfo Error"}},
        {"selectProgram by major and minor",
         [&] { return std::to_string(cm.selectProgram(uint16_t(1), uint16_t(2))); }, "0", error},
        {"changeDtvToManualFirstService", [&] { return std::to_string(cm.changeDtvToManualFirstService(1)); },
         "0", error},
        {"deleteAllMainList", [&] { return std::to_string(cm.deleteAllMainList()); }, "0", error},
        {"deleteDtvMainList", [&] { return std::to_string(cm.deleteDtvMainList()); }, "0", error},
        {"deleteAtvMainList", [&] { return std::to_string(cm.deleteAtvMainList()); }, "0", error},
        {"deleteChannelInformationByRf", [&] { return std::to_string(cm.deleteChannelInformationByRf(1)); },
         "0", error},
        {"changeProgramList", [&] { return std::to_string(cm.changeProgramList()); }, "0", error},
        {"setProgramName by major and minor",
         [&] { return cm.setProgramName(uint16_t(1), uint16_t(2), String8("n")), none; }, none, error},
        {"getProgramInfo by index",
         [&] {
             ProgramInfo p = untouched();
             cm.getProgramInfo(1, &p);
             return fields(p);
         },
         kept, error},
        {"getCurrentProgramInfo",
         [&] {
             ProgramInfo p = untouched();
             cm.getCurrentProgramInfo(&p);
             return fields(p);
         },
         kept, error},
        {"getCurrentChannelInformation",
         [&] {
             // All five fields start at 9, a value that zeroing would change, so a cleared
             // structure would fail the row.
             ChannelInfo c{9, 9, 9, 9, 9};
             cm.getCurrentChannelInformation(&c);
             return describeCall("", c.major_num, c.minor_num, c.m_u8RFCh, c.m_u32ProgID, c.m_u32ID);
         },
         "(9,9,9,9,9)", error},
        {"getProgramInfoById",
         [&] {
             Parcel request, reply;
             // The token makes this a well-formed request, so the -1 comes from the missing
             // interface and not from a malformed parcel.
             request.writeInterfaceToken(IChannelManager::descriptor);
             const status_t status = cm.getProgramInfoById(request, &reply);
             // Joins the status and the reply's size: "-1 0" means that the call failed and
             // nothing was written into the reply.
             return std::to_string(status) + " " + std::to_string(reply.dataSize());
         },
         "-1 0",
         {"get getProgramInfoById Error"}},
        {"getNvodReferenceServicesCount",
         [&] { return std::to_string(cm.getNvodReferenceServicesCount()); },
         "0",
         {"Not Implement"}},
        {"getNvodReferenceServicesInfo",
         [&] {
             GetServiceInfos info;
             // Marks one entry inside the array; reading 5 again afterwards shows that the
             // operation did not reset it.
             info.info[3].number = 5;
             cm.getNvodReferenceServicesInfo(8, info);
             return std::to_string(info.info[3].number);
         },
         "5",
         {"Not Implement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row keeps the output of one operation out of the next. It is
        // finished before the comparison reports, so GoogleTest's failure text does not end up
        // among the captured lines.
        OutputCapture capture;
        const std::string result = c.call();
        EXPECT_EQ(splitLines(capture.finish()), c.lines);
        EXPECT_EQ(result, c.result);
    }
}

// Two clients are needed: once the tested one is disconnected, it can no longer reach the fake
// service's counters, so the other stays connected to read them.
TEST_F(ChannelManagerClientTest, DisconnectedClientAnswersEveryOperationWithoutATransaction) {
    startService();
    sp<ChannelManager> control = ChannelManager::connect();
    sp<ChannelManager> client = ChannelManager::connect();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(client, nullptr);
    client->disconnect();
    // Taken after disconnect(), which is itself a call that the service counts. Read earlier, the
    // final comparison would be off by one.
    const int32_t before = fakeService(*control).callsSeen();
    expectNotConnected(*client);
    EXPECT_EQ(fakeService(*control).callsSeen(), before);
}

TEST_F(ChannelManagerClientTest, NeverConnectedClientAnswersEveryOperationAtOnce) {
    // Built directly instead of through connect(), and no service is started, so the operations
    // have to answer from the missing interface alone.
    sp<ChannelManager> client = new ChannelManager();
    expectNotConnected(*client);
}

TEST_F(ChannelManagerClientTest, SecondDisconnectDoesNothing) {
    startService();
    sp<ChannelManager> control = ChannelManager::connect();
    sp<ChannelManager> client = ChannelManager::connect();
    ASSERT_NE(client, nullptr);
    const int32_t before = fakeService(*control).callsSeen();
    client->disconnect();
    // The first disconnect sends exactly one call. The same count after the second shows that the
    // client remembers it has already let go and sends nothing more.
    EXPECT_EQ(fakeService(*control).callsSeen(), before + 1);
    client->disconnect();
    EXPECT_EQ(fakeService(*control).callsSeen(), before + 1);
}

TEST_F(ChannelManagerClientTest, ServiceDeathIsPostedOnceAndLeavesTheClientNeutral) {
    startService();
    sp<ChannelManager> client = ChannelManager::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    client->setListener(listener);

    mService.kill();
    mService.wait();
    // The death notice arrives asynchronously, so the process being gone does not mean that the
    // listener has heard of it yet.
    ASSERT_TRUE(eventually([&] { return !listener->events().empty(); }));
    // The client and the shared lookup entry are told separately, so one having run says nothing
    // about the other. Waiting here also keeps the later connect() from finding the dead service
    // still in the entry.
    EXPECT_TRUE(eventually([] { return lookedUpService() == nullptr; }));  // the entry's notifier ran too
    // The live service answers 42 to this argument, so 0 can only be the neutral value.
    EXPECT_EQ(client->getProgramCount(2), 0);
    {
        OutputCapture capture;
        EXPECT_FALSE(client->deleteAllMainList());
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre("get mChannelManager Error"));
    }

    // A new service is looked up again; the old object stays unconnected and its
    // listener hears nothing more.
    startService();
    sp<ChannelManager> again = ChannelManager::connect();
    ASSERT_NE(again, nullptr);
    // 43 is neither the neutral 0 nor the 42 given for argument 2, so the answer comes from the
    // new service.
    EXPECT_EQ(again->getProgramCount(3), 43);
    // Sent through the new connection. Had the old object been attached to the new service, its
    // listener would show a second entry in the check below.
    fakeService(*again).sendEvent(1, 2, 3);
    EXPECT_EQ(client->getProgramCount(2), 0);
    // One entry only: the death is posted a single time, with all three arguments 0, and the new
    // service's event is absent.
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_KvServiceDeadth(0,0,0)"));
}

TEST_F(ChannelManagerClientTest, EventsReachOnlyAnInstalledListener) {
    startService();
    sp<ChannelManager> client = ChannelManager::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    {
        OutputCapture capture;
        // The checks follow sendEvent() without any waiting, so they rely on the callback having
        // been handled by the time it returns.
        fakeService(*client).sendEvent(1, 2, 3);  // no listener yet: dropped
        // The trace comes from the callback stub, before any listener is involved. It proves that
        // the event did reach this process and was dropped there, not lost on the way.
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre("Receive EVENT_NOTIFY_TEMPLATE"));
    }
    client->setListener(listener);
    fakeService(*client).sendEvent(4, -5, 6);
    // A null listener uninstalls the current one, so the event after it must leave no entry in the
    // log.
    client->setListener(nullptr);
    fakeService(*client).sendEvent(7, 8, 9);
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_Template(4,-5,6)"));
}

TEST_F(ChannelManagerClientTest, NvodOperationsPrintNotImplement) {
    startService();
    sp<ChannelManager> client = ChannelManager::connect();
    ASSERT_NE(client, nullptr);
    const int32_t before = fakeService(*client).callsSeen();
    {
        OutputCapture capture;
        // The message does not replace the call: 3 is the service's answer, not the neutral 0, and
        // the counter below rises by one.
        EXPECT_EQ(client->getNvodReferenceServicesCount(), 3);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre("Not Implement"));
    }
    EXPECT_EQ(fakeService(*client).callsSeen(), before + 1);
    {
        OutputCapture capture;
        GetServiceInfos info;
        info.info[0].serviceName = "kept";
        client->getNvodReferenceServicesInfo(8, info);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre("Not Implement"));
        EXPECT_EQ(info.info[0].serviceName, String8("kept"));
    }
    // Still one above the start, so the second operation sent nothing although the client is
    // connected.
    EXPECT_EQ(fakeService(*client).callsSeen(), before + 1);
}

TEST_F(ChannelManagerClientTest, RefusedConnectionGivesNullWithoutLookupMessages) {
    // The service is registered but turns the connection down, which separates a failed connect
    // from a failed lookup.
    startService(/*refuse=*/true);
    OutputCapture capture;
    EXPECT_EQ(ChannelManager::connect(), nullptr);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    // A refusal does not clear the shared entry; only the client object is missing.
    EXPECT_NE(lookedUpService(), nullptr);  // the service itself was found
}

// Without a registered service: three attempts (each with the library's own waiting),
// two warnings between them, one error, and the lock-time warning, on a clock that
// never really sleeps.
TEST_F(ChannelManagerClientTest, AbsentServiceIsAskedForThreeTimes) {
    platform::ManualClock clock;
    // Declared after the clock it points to, so it is destroyed first and the manual clock is
    // never left in use after its end.
    platform::ScopedClock useClock(&clock);
    OutputCapture capture;
    sp<ChannelManager> client = ChannelManager::connect();
    const testsupport::LookupLines lookup = testsupport::classifyLookup(
        splitLines(capture.finish()),
        {"ChannelManager", "zorva.channelManager", "ChannelManagerService not published, waiting...",
         "Can't get zorva.ChannelManager service!"});
    EXPECT_EQ(client, nullptr);
    // One letter per console line, in order: each i is an attempt, W the warning between two
    // attempts, E the final error and L the lock-time warning. Three attempts leave two gaps,
    // hence two W.
    EXPECT_EQ(lookup.shape, "iWiWiEL");
    // Lines that fit none of the expected kinds would be collected here, so the shape above
    // accounts for the whole output.
    EXPECT_THAT(lookup.others, ElementsAre());
    EXPECT_GT(lookup.lockSeconds, 2);
    // Two pauses of 500000 microseconds make 1000000. It is a lower bound because the library's
    // own waiting is added to the same clock.
    EXPECT_GE(clock.sleptMicros(), 1000000u);  // the two half-second pauses at least
}

// ---- layout ----

// The class's virtual operations, by slot: the callback, the bases' two, the death
// event and binderDied last; the forwarding operations are ordinary members.
TEST(ChannelManagerLayout, DeathEventThenBinderDiedOccupyTheLastSlots) {
#define S(op) TESTSUPPORT_SLOT(ChannelManager, op)
    // The list has to follow the declaration order of the virtual functions. Adding, removing or
    // moving one shifts the slots after it, and code built against the old layout would then call
    // the wrong function.
    testsupport::expectConsecutiveSlots({S(PostEvent_Template), S(queryLocalInterface), S(onTransact),
                                         S(PostEvent_KvServiceDeadth), S(binderDied)});
    // Slot -1 marks a member that is not virtual. Making one of these three virtual would give it
    // a slot and fail the check.
    for (const testsupport::Slot& s : {S(getProgramCount), S(changeToFirstService), S(getProgramInfoById)}) {
        EXPECT_EQ(s.slot, -1) << s.name;
    }
#undef S
}

}  // namespace
