// The player's callback and entry interfaces against their transaction tables, written
// out word by word: what the sending proxy puts in each event's parcel, what the
// receiving stub makes of those words (and what the client object hands its listener),
// the trace lines, refused tokens, unknown codes, and the record and value arguments.
#include <playerimpl/IPlayerImplClient.h>
#include <playerimpl/IPlayerImplService.h>
#include <playerimpl/PlayerImpl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/InterfaceChecks.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/WireWords.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "player_event_recorder.h"

using namespace android;
using playertest::EventRecorder;
using testing::ElementsAre;
using testsupport::OutputCapture;

namespace {

using testsupport::operator+;
using testsupport::Recorder;
using testsupport::request;
using testsupport::token;
using testsupport::Words;

// Requests to the callback stub open with this descriptor. The proxy tests compare against
// token(kCallback), and the stub tests write it with request(), so both directions are held to the
// same string.
const char* const kCallback = "zorva.IPlayerImplClient";
const char* const kEntry = "zorva.IPlayerImplService";

using Client = EventRecorder<BnPlayerImplClient>;
using Listener = EventRecorder<PlayerImplListener>;

// A listener that also hears the service's death.
class FullListener : public Listener {
public:
    // Recorded in the same event list as the table's events, so an unexpected death call would
    // appear as an extra entry and break the ElementsAre checks on the listener.
    void PostEvent_KvServiceDeadth(int32_t ext1, int32_t ext2) override {
        plain("PostEvent_KvServiceDeadth", ext1, ext2);
    }
};

// ---- the event table ----

using TwoArgs = void (IPlayerImplClient::*)(int32_t, int32_t);

// One row drives both directions: send runs against the proxy and its parcel must equal words,
// then the same words go into the stub and must come out as received. The two halves of a row must
// therefore describe the same call.
struct EventRow {
    // Rows are kept in code order from 1 to 56, because CoversEveryCodeOnce compares each code
    // with a running counter.
    uint32_t code;
    // Argument objects are built inside the lambda's call expression, so they are still alive
    // while the proxy reads the record or value behind ext1.
    std::function<void(IPlayerImplClient&)> send;  // the sender's call
    Words words;                                   // the request after the token
    std::string received;                          // the call the stub makes
    // Null means that the event must print nothing at all, since the captured output is then
    // compared with an empty string.
    const char* traced;                            // enumerator of the trace lines, if any
};

// An event with two plain values, sent as -2147483647 and 70000.
EventRow plainRow(uint32_t code, TwoArgs op, const char* name, const char* traced = nullptr) {
    // The two numbers expose lost bits. -2147483647 is 0x80000001, which uses the top and the
    // bottom bit, and 70000 does not fit in 16 bits: cut to a halfword it would arrive as 4464. op
    // is captured by value because the lambda outlives this function's parameters.
    return {code, [op](IPlayerImplClient& c) { (c.*op)(-2147483647, 70000); }, {0x80000001, 70000},
            std::string(name) + "(-2147483647,70000)", traced};
}

// A value event: the sender points at a uint32_t, the receiver gets the number.
EventRow valueRow(uint32_t code, TwoArgs op, const char* name, uint32_t value, int32_t ext2) {
    // The lambda holds its own copy of value, so playerEventArg has something to point at whenever
    // the row is run. The parcel carries the number unsigned but the received text shows it
    // signed: 0x80000000 is expected as -2147483648 and 0xffffffff as -1.
    return {code, [=](IPlayerImplClient& c) { (c.*op)(playerEventArg(value), ext2); }, {value, uint32_t(ext2)},
            std::string(name) + "(" + std::to_string(int32_t(value)) + "," + std::to_string(ext2) + ")", nullptr};
}

const std::vector<EventRow>& eventRows() {
    using C = IPlayerImplClient;
    // Built on the first call and shared by the tests after that; being const, no test can change
    // a row for another.
    static const std::vector<EventRow> rows = {
        {1, [](C& c) { c.notify(-7, 0, 65536); }, {0xfffffff9, 0, 65536}, "notify(-7,0,65536)", nullptr},
        plainRow(2, &C::PostEvent_ChannelNameReady, "PostEvent_ChannelNameReady"),
        {3,
         [](C& c) { c.PostEvent_AtvAutoTuning(playerEventArg(stAtvEventScan{42, 45200, 12, 3, true}), 7); },
         {42, 45200, 12, 3, 1, 7},
         "PostEvent_AtvAutoTuning({42,45200,12,3,1},7)",
         nullptr},
        {4,
         [](C& c) { c.PostEvent_ManualTuning(playerEventArg(stAtvEventScan{-5, -45200, -2, 300, false}), -1); },
         {0xfffffffb, 0xffff4f70, 0xfffffffe, 300, 0, 0xffffffff},
         "PostEvent_ManualTuning({-5,-45200,-2,300,0},-1)",
         nullptr},
        {5,
         [](C& c) {
             // Ten fields and then ext2 make eleven words. The last field lies above the signed
             // range, so its received text, 3735928559, also shows that it is printed as an
             // unsigned number.
             c.PostEvent_DtvAutoTuning(
                 playerEventArg(stDtvEventScan{8, 34, 100, 12, 3, 1, 65535, 80, 474000, 0xdeadbeef}), 0);
         },
         {8, 34, 100, 12, 3, 1, 0xffff, 80, 474000, 0xdeadbeef, 0},
         "PostEvent_DtvAutoTuning({8,34,100,12,3,1,65535,80,474000,3735928559},0)",
         nullptr},
        plainRow(6, &C::PostEvent_ProgramInfoReady, "PostEvent_ProgramInfoReady"),
        plainRow(7, &C::PostEvent_SignalLock, "PostEvent_SignalLock"),
        plainRow(8, &C::PostEvent_SignalUnlock, "PostEvent_SignalUnlock"),
        plainRow(9, &C::PostEvent_PopupDialog, "PostEvent_PopupDialog"),
        plainRow(10, &C::PostEvent_ScreenSaverMode, "PostEvent_ScreenSaverMode"),
        plainRow(11, &C::PostEvent_CiLoadCredentialFail, "PostEvent_CiLoadCredentialFail"),
        plainRow(12, &C::PostEvent_EpgTimerSimulcast, "PostEvent_EpgTimerSimulcast"),
        plainRow(13, &C::PostEvent_HbbtvStatusMode, "PostEvent_HbbtvStatusMode"),
        plainRow(14, &C::PostEvent_Mheg5StatusMode, "PostEvent_Mheg5StatusMode"),
        plainRow(15, &C::PostEvent_Mheg5ReturnKey, "PostEvent_Mheg5ReturnKey"),
        plainRow(16, &C::PostEvent_OadHandler, "PostEvent_OadHandler"),
        plainRow(17, &C::PostEvent_OadDownload, "PostEvent_OadDownload"),
        valueRow(18, &C::PostEvent_PvrPlaybackTime, "PostEvent_PvrPlaybackTime", 3600, 1),
        plainRow(19, &C::PostEvent_PvrPlaybackSpeedChange, "PostEvent_PvrPlaybackSpeedChange"),
        valueRow(20, &C::PostEvent_PvrRecordTime, "PostEvent_PvrRecordTime", 0x80000000, -3),
        valueRow(21, &C::PostEvent_PvrRecordSize, "PostEvent_PvrRecordSize", 4096, 5),
        plainRow(22, &C::PostEvent_PvrRecordStop, "PostEvent_PvrRecordStop"),
        plainRow(23, &C::PostEvent_PvrPlaybackStop, "PostEvent_PvrPlaybackStop"),
        plainRow(24, &C::PostEvent_PvrPlaybackBegin, "PostEvent_PvrPlaybackBegin"),
        valueRow(25, &C::PostEvent_PvrTimeshiftBefore, "PostEvent_PvrTimeshiftBefore", 0xffffffff, 0),
        valueRow(26, &C::PostEvent_PvrTimeshiftAfter, "PostEvent_PvrTimeshiftAfter", 77, 70000),
        plainRow(27, &C::PostEvent_OverRun, "PostEvent_OverRun"),
        plainRow(28, &C::PostEvent_UsbRemoved, "PostEvent_UsbRemoved"),
        plainRow(29, &C::PostEvent_CiPlusProtection, "PostEvent_CiPlusProtection"),
        plainRow(30, &C::PostEvent_ParentalControl, "PostEvent_ParentalControl"),
        plainRow(31, &C::PostEvent_AlwaysTimeshiftProgramReady, "PostEvent_AlwaysTimeshiftProgramReady"),
        plainRow(32, &C::PostEvent_AlwaysTimeShiftProgramNotReady, "PostEvent_AlwaysTimeShiftProgramNotReady"),
        plainRow(33, &C::PostEvent_PvrCiPlusRetentionLimit, "PostEvent_PvrCiPlusRetentionLimit"),
        plainRow(34, &C::PostEvent_AutoUpdateScan, "PostEvent_AutoUpdateScan"),
        plainRow(35, &C::PostEvent_TsChange, "PostEvent_TsChange"),
        plainRow(36, &C::PostEvent_PopupScanDialogLossSignal, "PostEvent_PopupScanDialogLossSignal"),
        plainRow(37, &C::PostEvent_PopupScanDialogNewMultiplex, "PostEvent_PopupScanDialogNewMultiplex"),
        plainRow(38, &C::PostEvent_PopupScanDialogFreqChange, "PostEvent_PopupScanDialogFreqChange"),
        plainRow(39, &C::PostEvent_RctPresence, "PostEvent_RctPresence"),
        plainRow(40, &C::PostEvent_ChangeTtxStatus, "PostEvent_ChangeTtxStatus"),
        plainRow(41, &C::PostEvent_PriComponentMissing, "PostEvent_PriComponentMissing"),
        plainRow(42, &C::PostEvent_AudioModeChange, "PostEvent_AudioModeChange"),
        plainRow(43, &C::PostEvent_Mheg5EventHandler, "PostEvent_Mheg5EventHandler"),
        plainRow(44, &C::PostEvent_OadTimeOut, "PostEvent_OadTimeOut"),
        plainRow(45, &C::PostEvent_GingaStatusMode, "PostEvent_GingaStatusMode"),
        {46,
         [](C& c) {
             // The leading 17 and the ten parameters travel as eleven words, followed by ext2 as
             // the twelfth. Rising values reveal a swapped or skipped parameter, and 0xffffffff
             // must come back as 4294967295, not -1.
             c.PostEvent_HbbtvEvent(playerEventArg(stHbbtvEventInfo{17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xffffffff}}),
                                    2);
         },
         {17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xffffffff, 2},
         "PostEvent_HbbtvEvent({17,1,2,3,4,5,6,7,8,9,4294967295},2)",
         nullptr},
        plainRow(47, &C::PostEvent_EpgUpdateList, "PostEvent_EpgUpdateList"),
        plainRow(48, &C::PostEvent_4k2kHDMIDisablePip, "PostEvent_4k2kHDMIDisablePip"),
        plainRow(49, &C::PostEvent_4k2kHDMIDisablePop, "PostEvent_4k2kHDMIDisablePop"),
        plainRow(50, &C::PostEvent_4k2kHDMIDisableDualView, "PostEvent_4k2kHDMIDisableDualView"),
        plainRow(51, &C::PostEvent_4k2kHDMIDisableTravelingMode, "PostEvent_4k2kHDMIDisableTravelingMode"),
        plainRow(52, &C::PostEvent_OPRefreshQuery, "PostEvent_OPRefreshQuery", "EVENT_OP_REFRESH_QUERY"),
        plainRow(53, &C::PostEvent_OPServiceList, "PostEvent_OPServiceList", "EVENT_OP_SERVICE_LIST"),
        plainRow(54, &C::PostEvent_ExitOPServiceList, "PostEvent_ExitOPServiceList", "EVENT_EXIT_OP_SERVICE_LIST"),
        plainRow(55, &C::PostEvent_Emerency_Alert, "PostEvent_Emerency_Alert"),
        plainRow(56, &C::PostEvent_DtvChannelInfoUpdate, "PostEvent_DtvChannelInfoUpdate"),
    };
    return rows;
}

// Gives the whole output expected for a row. With "Send " and row 52 it is "Send
// EVENT_OP_REFRESH_QUERY" and a newline; for a row without an enumerator it is empty.
std::string traceLine(const char* prefix, const EventRow& row) {
    return row.traced != nullptr ? std::string(prefix) + row.traced + "\n" : std::string();
}

TEST(PlayerEventTable, CoversEveryCodeOnce) {
    uint32_t expected = 1;
    // The counter is compared first and then incremented, so a gap, a duplicate or a row out of
    // order fails at that row.
    for (const EventRow& row : eventRows()) EXPECT_EQ(row.code, expected++);
    // 56 rows leave the counter at 57. A new event has to move this number, and also the 57 that
    // LogsUnknownCodesBeforeTheDefaultHandling uses as the first code past the table.
    EXPECT_EQ(expected, 57u);
}

TEST(PlayerEventTable, TheProxySendsEachEventsWordsSynchronously) {
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.received);
        // A new recorder for each row keeps the transaction count at one and stops an earlier
        // row's words from satisfying a later check.
        sp<Recorder> remote = new Recorder({5});  // an event reads nothing back
        sp<IPlayerImplClient> proxy = new BpPlayerImplClient(remote);
        OutputCapture out;
        row.send(*proxy);
        EXPECT_EQ(out.finish(), traceLine("Send ", row));
        EXPECT_EQ(remote->transactions, 1);
        EXPECT_EQ(remote->code, row.code);
        // Flags of zero mean that FLAG_ONEWAY is not set, so the sender waits until the receiver
        // has handled the event.
        EXPECT_EQ(remote->flags, 0u);
        // The complete request is compared, so a missing, extra or reordered word fails, as does a
        // token written twice.
        EXPECT_EQ(remote->sent, token(kCallback) + row.words);
    }
}

TEST(PlayerEventTable, TheStubCallsEachEventsOperation) {
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.received);
        sp<Client> client = new Client();
        Parcel data, reply;
        // The stub is fed the table's words rather than the proxy's output, so a mistake made
        // alike on both sides cannot cancel itself out.
        request(data, kCallback, row.words);
        OutputCapture out;
        EXPECT_EQ(client->transact(row.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(out.finish(), traceLine("Receive ", row));
        // ElementsAre with one entry demands exactly one call, so an event that is dispatched
        // twice or falls through into the next operation fails here.
        EXPECT_THAT(client->events(), ElementsAre(row.received));
        // The stub must leave the reply empty, which matches a proxy that reads nothing back.
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

// The client object is the stub the service calls; each event reaches the listener's
// operation of the same name with the same arguments.
TEST(PlayerEventTable, TheClientHandsEachEventToItsListener) {
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.received);
        sp<PlayerImpl> client = new PlayerImpl();
        sp<FullListener> listener = new FullListener();
        // The listener has to be installed before the transaction, because a client without one
        // drops the event, as the next test shows.
        client->setListener(listener);
        Parcel data, reply;
        request(data, kCallback, row.words);
        OutputCapture out;
        EXPECT_EQ(client->transact(row.code, data, &reply, 0), NO_ERROR);
        // The trace text is dropped here because TheStubCallsEachEventsOperation already compares
        // it.
        out.finish();
        EXPECT_THAT(listener->events(), ElementsAre(row.received));
    }
}

TEST(PlayerEventTable, AClientWithoutListenerDropsEvents) {
    sp<PlayerImpl> client = new PlayerImpl();
    sp<FullListener> listener = new FullListener();
    // Three states in turn: no listener yet, one installed, and one taken away again. The last
    // step shows that setting null really detaches the earlier listener.
    for (bool installed : {false, true, false}) {
        client->setListener(installed ? listener : nullptr);
        Parcel data, reply;
        // The first word repeats the installed flag, so the three events are (0,2), (1,2) and
        // (0,2). If a dropped event did get through, its text would tell it apart from the wanted
        // one.
        request(data, kCallback, {installed, 2});
        // Dropping an event is not an error for the sender: the transaction still reports NO_ERROR
        // when no listener is there.
        EXPECT_EQ(client->transact(IPlayerImplClient::EVENT_SIGNAL_LOCK, data, &reply, 0), NO_ERROR);
    }
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_SignalLock(1,2)"));
}

// ---- the stub's reading of records ----

struct StubCase {
    const char* what;
    uint32_t code;
    Words words;
    std::string received;
};

TEST(PlayerEventStub, RecordFieldsKeepTheirDeclaredWidthAndMissingOnesAreZero) {
    // Worked values: 200 in a signed byte is 200 - 256 = -56, 40000 in a signed halfword is 40000
    // - 65536 = -25536, and 0x1ffff keeps 0xffff, which is -1. Unsigned, 0x1ff keeps 255, 0x164
    // keeps 0x64 = 100, and 0x12345 keeps 0x2345 = 9029. Reads past the parcel's end give 0.
    const StubCase cases[] = {
        {"signed byte and halfwords truncated, any flag word true", 3, {200, 45200, 40000, 0x1ffff, 5, 7},
         "PostEvent_AtvAutoTuning({-56,45200,-25536,-1,1},7)"},
        {"unsigned byte and halfword truncated", 5, {8, 0x1ff, 0x164, 0x12345, 0, 0, 0, 0, 1, 2, 3},
         "PostEvent_DtvAutoTuning({8,255,100,9029,0,0,0,0,1,2},3)"},
        {"a parcel that ends early", 5, {8, 34, 100}, "PostEvent_DtvAutoTuning({8,34,100,0,0,0,0,0,0,0},0)"},
        {"an empty parcel", 4, {}, "PostEvent_ManualTuning({0,0,0,0,0},0)"},
        {"ten parameters then ext2", 46, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         "PostEvent_HbbtvEvent({1,2,3,4,5,6,7,8,9,10,11},12)"},
    };
    for (const StubCase& c : cases) {
        SCOPED_TRACE(c.what);
        sp<Client> client = new Client();
        Parcel data, reply;
        request(data, kCallback, c.words);
        // Short and empty parcels are no failure either: the event is still delivered, with zeros
        // in place of what is missing.
        EXPECT_EQ(client->transact(c.code, data, &reply, 0), NO_ERROR);
        EXPECT_THAT(client->events(), ElementsAre(c.received));
    }
}

TEST(PlayerEventStub, RefusesAnotherInterfacesTokenAfterTheTrace) {
    // One code of each kind: 3 carries a record, 21 a value, and 52 two plain numbers with a trace
    // line.
    for (uint32_t code : {3u, 21u, 52u}) {
        SCOPED_TRACE(code);
        sp<Client> client = new Client();
        Parcel data, reply;
        // Twelve words are enough for the longest event, so only the foreign token can cause the
        // refusal.
        request(data, "zorva.IPlayerImpl", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        OutputCapture out;
        EXPECT_EQ(client->transact(code, data, &reply, 0), PERMISSION_DENIED);
        // The library's own complaint about the token follows the trace.
        const std::vector<std::string> lines = testsupport::splitLines(out.finish());
        // This has to be an ASSERT, because front() on an empty vector below would be undefined
        // behaviour.
        ASSERT_FALSE(lines.empty());
        // Both sides are booleans: the first line must be the trace for code 52 and must not be
        // the trace for the other two.
        EXPECT_EQ(lines.front() == "Receive EVENT_OP_REFRESH_QUERY", code == 52) << lines.front();
        EXPECT_EQ(lines.size(), code == 52 ? 2u : 1u);
        EXPECT_TRUE(client->events().empty());
    }
}

TEST(PlayerEventStub, LogsUnknownCodesBeforeTheDefaultHandling) {
    // The log prefix holds the process and thread ids, which change from run to run, so the
    // expected text is put together here.
    const std::string prefix = "W/IPlayerImplClient( " + std::to_string(getpid()) + " " +
                               std::to_string(testsupport::currentTid()) + "): Receive unknown code(";
    // 0 and 57 lie directly outside the table's range of 1 to 56, and 0x1234abcd fills all eight
    // hex digits.
    for (uint32_t code : {0u, 57u, 0x1234abcdu}) {
        SCOPED_TRACE(code);
        sp<Client> client = new Client();
        Parcel data, reply;
        request(data, kCallback, {1, 2});
        OutputCapture out;
        EXPECT_EQ(client->transact(code, data, &reply, 0), UNKNOWN_TRANSACTION);
        // The code is logged as eight hex digits with leading zeros: 57 is 0x39 and so reads
        // 00000039.
        const char* hex = code == 0 ? "00000000" : code == 57 ? "00000039" : "1234abcd";
        EXPECT_EQ(out.finish(), prefix + hex + ")\n");
        EXPECT_TRUE(client->events().empty());
    }
}

// ---- record and value arguments ----

// Keeps the ext1 and the record address it was handed, and checks what the accessor
// says about them during the call.
class AddressKeeper : public Client {
public:
    void PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) override {
        kept = ext1;
        // Looked up during the call because on a target with pointers wider than 32 bits ext1
        // stops standing for the record once the call has ended.
        found = dtvScanRecord(ext1);
        if (nested) {
            // Cleared before the transaction below, which enters this same override again; left
            // set, it would recurse without end.
            nested = false;
            Parcel data, reply;
            request(data, kCallback, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            // The inner event also overwrites kept and found, so after a nested run they describe
            // the inner record, not the outer one.
            transact(IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO, data, &reply, 0);
        }
        Client::PostEvent_DtvAutoTuning(ext1, ext2);  // reads the record again, after any nested event
    }
    int32_t kept = 0;
    // Points to a record that is only valid during the call. Afterwards the tests compare the
    // address but must not read through it.
    const stDtvEventScan* found = nullptr;
    bool nested = false;
};

TEST(PlayerEventArgs, Ext1IsTheRecordsAddressOrItsLow32Bits) {
    sp<AddressKeeper> client = new AddressKeeper();
    Parcel data, reply;
    request(data, kCallback, {8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_EQ(client->transact(IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO, data, &reply, 0), NO_ERROR);
    ASSERT_NE(client->found, nullptr);
    // Holds for both pointer widths: ext1 is 32 bits wide, so on a 64-bit target only the low half
    // of the address can be compared.
    EXPECT_EQ(uint32_t(uintptr_t(client->found)), uint32_t(client->kept));
    if (sizeof(void*) == sizeof(int32_t)) {
        EXPECT_EQ(uintptr_t(client->found), uintptr_t(uint32_t(client->kept)));
    } else {
        EXPECT_EQ(dtvScanRecord(client->kept), nullptr);  // the call has ended
        EXPECT_EQ(atvScanRecord(client->kept), nullptr);  // and it was never an analogue record
    }
}

TEST(PlayerEventArgs, ANestedEventLeavesTheOuterRecordReadable) {
    sp<AddressKeeper> client = new AddressKeeper();
    client->nested = true;
    Parcel data, reply;
    request(data, kCallback, {8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_EQ(client->transact(IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO, data, &reply, 0), NO_ERROR);
    // The inner event comes first because the outer one is recorded only after its nested
    // transaction returns. The outer text must still show 8 and 1 to 9; the inner record's 9 and
    // zeros there would mean that it had replaced the outer one.
    EXPECT_THAT(client->events(), ElementsAre("PostEvent_DtvAutoTuning({9,0,0,0,0,0,0,0,0,0},0)",
                                              "PostEvent_DtvAutoTuning({8,1,2,3,4,5,6,7,8,9},10)"));
}

TEST(PlayerEventArgs, AnArgumentThatStandsForNothingSendsZeros) {
    sp<Recorder> remote = new Recorder();
    sp<IPlayerImplClient> proxy = new BpPlayerImplClient(remote);
    // Number of words the token takes up; skipping them leaves just the arguments in the
    // comparisons below.
    const size_t header = token(kCallback).size();
    // Ten zero words still go out ahead of ext2, so the request keeps its eleven-word layout and
    // the receiver finds the 4 in its usual place.
    proxy->PostEvent_DtvAutoTuning(0, 4);
    EXPECT_EQ(Words(remote->sent.begin() + header, remote->sent.end()), (Words{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
    proxy->PostEvent_PvrRecordSize(0, 4);
    EXPECT_EQ(Words(remote->sent.begin() + header, remote->sent.end()), (Words{0, 4}));
}

// An ext1 kept as a plain number after the expression that made its argument.
int32_t keptAfterItsArgument(const stDtvEventScan& record) {
    // The argument object is a temporary that ends with this statement. Only the number survives,
    // although the caller's record is still alive.
    const int32_t ext1 = playerEventArg(record);
    return ext1;
}

// An argument stands for its record until its full expression ends (a named one until
// its scope ends), so one record may go to several clients; after that the record may
// be gone, and on a wider target its ext1 stands for nothing.
TEST(PlayerEventArgs, AnArgumentStandsForItsRecordOnlyWhileItLives) {
    // The record lives to the end of the test, so the null results further down come from the end
    // of the argument and not from the end of the record.
    const stDtvEventScan record{8, 34, 100, 12, 3, 1, 65535, 80, 474000, 0xdeadbeef};
    const Words sent = token(kCallback) + Words{8, 34, 100, 12, 3, 1, 0xffff, 80, 474000, 0xdeadbeef, 2};
    sp<Recorder> first = new Recorder(), second = new Recorder();
    sp<IPlayerImplClient> one = new BpPlayerImplClient(first), two = new BpPlayerImplClient(second);

    (one->PostEvent_DtvAutoTuning(playerEventArg(record), 2), two->PostEvent_DtvAutoTuning(playerEventArg(record), 2));
    EXPECT_EQ(first->sent, sent);
    EXPECT_EQ(second->sent, sent);
    {
        const PlayerEventArg ext1 = playerEventArg(record);
        one->PostEvent_DtvAutoTuning(ext1, 2);
        EXPECT_EQ(first->sent, sent);
        // The accessor gives back the address of the caller's own record, which shows that no copy
        // was made for the argument.
        EXPECT_EQ(dtvScanRecord(ext1), &record);
    }

    // Placed after the checks that hold for both pointer widths, since GTEST_SKIP returns from the
    // test. What follows only applies where ext1 cannot hold a whole address.
    if (sizeof(void*) == sizeof(int32_t)) GTEST_SKIP() << "on a 32-bit target ext1 is the address itself";
    const int32_t stale = keptAfterItsArgument(record);
    EXPECT_EQ(dtvScanRecord(stale), nullptr);
    one->PostEvent_DtvAutoTuning(stale, 2);
    EXPECT_EQ(first->sent, token(kCallback) + Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    const uint32_t size = 4096;
    // The lambda's int32_t return type turns the argument into a plain number, and the argument
    // ends with the return. size is captured by reference and outlives it, so again only the
    // argument is gone.
    const int32_t staleValue = [&]() -> int32_t { return playerEventArg(size); }();
    EXPECT_EQ(playerEventValue(staleValue), nullptr);
    one->PostEvent_PvrRecordSize(staleValue, 2);
    EXPECT_EQ(first->sent, token(kCallback) + Words({0, 2}));
}

TEST(PlayerEventArgs, ALocalCallReachesTheSendersRecord) {
    // A callback object in the sender's own process is called directly, without a parcel.
    sp<Client> local = new Client();
    sp<IPlayerImplClient> client = IPlayerImplClient::asInterface(local);
    // The same address proves that asInterface found the local object and did not wrap it in a
    // proxy.
    ASSERT_EQ(client.get(), static_cast<IPlayerImplClient*>(local.get()));
    const stAtvEventScan scan{50, 48250, 1, 2, true};
    // With no parcel in between, the callback reads scan itself through ext1. The argument lives
    // until the end of this statement, which covers the whole call.
    client->PostEvent_AtvAutoTuning(playerEventArg(scan), 3);
    EXPECT_THAT(local->events(), ElementsAre("PostEvent_AtvAutoTuning({50,48250,1,2,1},3)"));
}

// ---- the entry interface ----

// A main interface on a plain binder: it comes back as a proxy on that binder.
TEST(PlayerService, ConnectHandsOverTheClientAndReturnsTheMainInterface) {
    testsupport::expectConnectHandsOver<BpPlayerImplService, BnPlayerImplService>(
        interface_cast<IPlayerImpl>(sp<IBinder>(new BBinder())), sp<IPlayerImplClient>(new Client()));
}

TEST(PlayerService, AServiceThatGivesNoInterfaceGivesNull) {
    testsupport::expectRefusedConnectGivesNull<BpPlayerImplService, BnPlayerImplService, IPlayerImpl>(
        sp<IPlayerImplClient>(new Client()));
}

TEST(PlayerService, ConnectSendsTheTokenAndOneBinderObject) {
    testsupport::expectConnectRequest<BpPlayerImplService>(sp<IPlayerImplClient>(new Client()), kEntry);
}

TEST(PlayerService, StubRefusesWrongTokenAndPassesOtherCodesOnSilently) {
    // For this stub kCallback is the foreign token and kEntry its own, so the order of the two
    // arguments matters.
    testsupport::expectEntryStubRefuses<BnPlayerImplService, IPlayerImpl, IPlayerImplClient>(kCallback,
                                                                                             kEntry);
}

}  // namespace
