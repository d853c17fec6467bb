// The scan manager's three interfaces, row by row, against request and reply words
// written out by hand: what each proxy sends and makes of a reply, what each stub
// reads, calls and answers, and the trace line each end prints.
#include <scanmanagerimpl/IScanManagerImpl.h>
#include <scanmanagerimpl/IScanManagerImplClient.h>
#include <scanmanagerimpl/IScanManagerImplService.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/InterfaceChecks.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/WireWords.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeScanManager.h"

using namespace android;
using scantest::FakeScanManager;
using scantest::fields;
using scantest::sampleAtv;
using scantest::untouchedAtv;
using testing::ElementsAre;
using testing::MatchesRegex;
using testsupport::describeCall;
using testsupport::operator+;
using testsupport::OutputCapture;
using testsupport::Recorder;
using testsupport::request;
using testsupport::s8;
using testsupport::splitLines;
using testsupport::token;
using testsupport::Words;
using testsupport::words;

namespace {

// The tokens that open a request, one per interface. The refusal tests send one interface's token
// to another's stub, for example kCallback to the main stub, so the three strings must stay
// different from each other.
const char* const kMain = "zorva.IScanManagerImpl";
const char* const kCallback = "zorva.IScanManagerImplClient";
const char* const kEntry = "zorva.IScanManagerImplService";

// sampleAtv() on the wire: finetune, listPage, name, pll, sort, then the 17 misc fields.
const Words kAtvWords = {0xfffffffd, 1, 0xfffffffe, 300, 0x7fff, 0xffff8000, 3,          0x00314843, 0x12345,
                         0xfffffff7, 1, 0xffffffff, 5,   0,      7,          0xfffffff8, 1,          0,
                         2,          1, 0,          1,   0,      0xfffffed4, 1000,       3,          0xffffff80};
// The same record as kAtvWords in text form, with signed values in decimal: 0xfffffffd reads -3
// and 0x12345 reads 74565. The name takes two words, its length 3 and then 0x00314843, which is
// the bytes 43 48 31 00 in little-endian order, so 27 words stand for 26 fields. Change both
// constants together.
const char* const kAtvFields =
    "atv(-3,1,-2,300,32767,-32768,\"CH1\",74565,-9,1,-1,5,0,7,-8,1,0,2,1,0,1,0,-300,1000,3,-128)";

// The fake's two regions: "North" 0x101 and "South" -2.
const Words kRegionWords = {2, 5, 0x74726f4e, 0x68, 0x101, 5, 0x74756f53, 0x68, 0xfffffffe};

// A caller's region record before the call: every entry named "old" with id 99.
std::unique_ptr<DtvNetworkRegionInfo> untouchedRegions() {
    // The sentinels let a test tell an entry that was written from one that was left alone. The
    // name is the stronger proof: in the 254-entry reply, entry 99 gets id 99 as well, but its
    // name becomes "N99".
    auto info = std::make_unique<DtvNetworkRegionInfo>();
    info->networkRegionsCount = 99;
    for (DtvNetworkRegion& r : info->dtvNetworkRegion) {
        r.NetworkName = "old";
        r.NetworkID = 99;
    }
    return info;
}

// Gives the count followed by the first `shown` entries, like `2 ("North",257) ("South",-2)
// ("old",99)`. `shown` does not depend on the count, so a test can look past the entries a reply
// carried. It must not exceed the record's capacity, since nothing here checks it.
std::string regions(const DtvNetworkRegionInfo& info, int shown) {
    std::string out = std::to_string(info.networkRegionsCount);
    for (int k = 0; k < shown; ++k)
        out += " " + describeCall("", info.dtvNetworkRegion[k].NetworkName, info.dtvNetworkRegion[k].NetworkID);
    return out;
}

// One operation seen from both ends. The proxy test expects `request` to be sent and turns `reply`
// into `result`; the stub test feeds in `request` and expects `served` and `reply`. The same words
// are thus input to one end and expected output of the other, and a wrong word in a row fails on
// both sides.
struct Row {
    const char* what;
    // A literal number instead of the enumerator, so renumbering the interface's codes makes the
    // tests fail.
    uint32_t code;
    const char* traced;  // the enumerator both ends print, or "" for none
    Words request;       // after the token
    Words reply;
    std::function<std::string(IScanManagerImpl&)> call;  // the proxy call, its results as text
    std::string served;                                  // the call the stub makes
    std::string result;                                  // what the proxy call gives back
};

std::string yes(bool b) {
    return b ? "true" : "false";
}
// The text for calls that return nothing. A lambda writes `return m.disconnect(), none();`, where
// the comma operator runs the call and then yields this string. Without it the lambda would return
// void and would not fit the row's std::function.
std::string none() {
    return "";
}

// The table is built on the first call and shared by the tests that walk it. Codes 33 and 45 have
// no row because they take the caller's own parcels; the pass-through tests cover them. Code 37
// has two rows, which gives 44 rows for 43 codes.
const std::vector<Row>& rows() {
    using M = IScanManagerImpl;
    static const std::vector<Row> table = {
        {"disconnect", 1, "", {}, {}, [](M& m) { return m.disconnect(), none(); }, "disconnect()", ""},
        {"getSmartScanMode", 2, "SCANMANAGER_GET_SMART_SCAN_MODE", {}, {1},
         [](M& m) { return yes(m.getSmartScanMode()); }, "getSmartScanMode()", "true"},
        {"isScanning", 3, "SCANMANAGER_IS_SCANNING", {}, {1}, [](M& m) { return yes(m.isScanning()); },
         "isScanning()", "true"},
        {"setSmartScanMode", 4, "SCANMANAGER_SET_SMART_SCAN_MODE", {1}, {},
         [](M& m) { return m.setSmartScanMode(true), none(); }, "setSmartScanMode(1)", ""},
        {"setAutoTuningEnd", 5, "ATVSCANMANAGER_AUTO_TUNING_END", {}, {1},
         [](M& m) { return yes(m.setAutoTuningEnd()); }, "setAutoTuningEnd()", "true"},
        {"setAutoTuningPause", 6, "ATVSCANMANAGER_AUTO_TUNING_PAUSE", {}, {1},
         [](M& m) { return yes(m.setAutoTuningPause()); }, "setAutoTuningPause()", "true"},
        {"setAutoTuningResume", 7, "ATVSCANMANAGER_AUTO_TUNING_RESUME", {}, {1},
         [](M& m) { return yes(m.setAutoTuningResume()); }, "setAutoTuningResume()", "true"},
        {"setAutoTuningStart", 8, "ATVSCANMANAGER_AUTO_TUNING_START", {500000, 45200, 876250, 0}, {1},
         [](M& m) { return yes(m.setAutoTuningStart(500000, 45200, 876250, 0)); },
         "setAutoTuningStart(500000,45200,876250,0)", "true"},
        {"setManualTuningEnd", 9, "ATVSCANMANAGER_MANUAL_TUNING_END", {}, {},
         [](M& m) { return m.setManualTuningEnd(), none(); }, "setManualTuningEnd()", ""},
        {"setManualTuningStart", 10, "ATVSCANMANAGER_MANUAL_TUNING_START", {1, 0xfffffffe, 3}, {1},
         [](M& m) { return yes(m.setManualTuningStart(1, -2, 3)); }, "setManualTuningStart(1,-2,3)", "true"},
        {"startNtscDirectTune", 11, "ATVSCANMANAGER_START_NTSC_DIRECT_TUNE", {5, 0xfffffffa}, {},
         [](M& m) { return m.startNtscDirectTune(5, -6), none(); }, "startNtscDirectTune(5,-6)", ""},
        {"getCurrentFrequency", 12, "ATVSCANMANAGER_GET_CURRENT_FREQ", {}, {474000},
         [](M& m) { return std::to_string(m.getCurrentFrequency()); }, "getCurrentFrequency()", "474000"},
        {"getAtvProgramInfo", 13, "ATVSCANMANAGER_GET_PROG_INFO", {4, 9}, {0xfffffff9},
         [](M& m) { return std::to_string(m.getAtvProgramInfo(4, 9)); }, "getAtvProgramInfo(4,9)", "-7"},
        {"setAtvProgramInfo", 14, "ATVSCANMANAGER_SET_PROG_INFO", {1, 2, 0xfffffffd}, {1},
         [](M& m) { return yes(m.setAtvProgramInfo(1, 2, -3)); }, "setAtvProgramInfo(1,2,-3)", "true"},
        {"getAtvStationName", 15, "ATVSCANMANAGER_GET_STATION_NAME", {8}, {3, 0x0046445a},
         [](M& m) {
             // The old text must be replaced by the reply and must not travel: the request holds
             // just the 8, so the stub's call sees an empty name, as `served` shows.
             String8 name("old");
             m.getAtvStationName(8, name);
             return std::string(name.c_str());
         },
         "getAtvStationName(8,\"\")", "ZDF"},
        {"setAtvStationName", 16, "ATVSCANMANAGER_SET_STATION_NAME", {8, 3, 0x00434242}, {1},
         [](M& m) {
             String8 name("BBC");
             return yes(m.setAtvStationName(8, name));
         },
         "setAtvStationName(8,\"BBC\")", "true"},
        {"getProgramControl", 17, "ATVSCANMANAGER_GET_PROG_CTRL", {1, 2, 3}, {17},
         [](M& m) { return std::to_string(m.getProgramControl(1, 2, 3)); }, "getProgramControl(1,2,3)", "17"},
        {"setProgramControl", 18, "ATVSCANMANAGER_SET_PROG_CTRL", {4, 5, 6}, {1},
         [](M& m) { return yes(m.setProgramControl(4, 5, 6)); }, "setProgramControl(4,5,6)", "true"},
        {"getAtvProgramMiscInfo", 19, "ATVSCANMANAGER_GET_PROG_MISC_INFO", {6}, kAtvWords,
         [](M& m) {
             // The record is an output here: the request carries the index 6 alone and the 27
             // words of kAtvWords come back.
             AtvProgramData d = untouchedAtv();
             m.getAtvProgramMiscInfo(6, d);
             return fields(d);
         },
         "getAtvProgramMiscInfo(6)", kAtvFields},
        {"setAtvProgramMiscInfo", 20, "ATVSCANMANAGER_SET_PROG_MISC_INFO", Words{6} + kAtvWords, {1},
         [](M& m) {
             // The reverse of the row above: the same 27 words follow the index in the request, so
             // both directions are held to one field order.
             AtvProgramData d = sampleAtv();
             return yes(m.setAtvProgramMiscInfo(6, d));
         },
         std::string("setAtvProgramMiscInfo(6) ") + kAtvFields, "true"},
        {"getNtscAntenna", 21, "ATVSCANMANAGER_GETNTSCANTENNA", {}, {2},
         [](M& m) { return std::to_string(m.getNtscAntenna()); }, "getNtscAntenna()", "2"},
        {"setNtscAntenna", 22, "ATVSCANMANAGER_SETNTSCANTENNA", {3}, {1},
         [](M& m) { return yes(m.setNtscAntenna(3)); }, "setNtscAntenna(3)", "true"},
        {"getRegionNetworks", 23, "DTVSCANMANAGER_GET_REGION_NETWORKS", {}, kRegionWords,
         [](M& m) {
             // Three entries are shown though the reply carries two, so the text also proves that
             // the third keeps its old name and id. Ids are signed: 0x101 reads 257 and 0xfffffffe
             // reads -2.
             auto info = untouchedRegions();
             m.getRegionNetworks(*info);
             return regions(*info, 3);
         },
         "getRegionNetworks()", "2 (\"North\",257) (\"South\",-2) (\"old\",99)"},
        {"pauseScan", 24, "DTVSCANMANAGER_PAUSE_SCAN", {}, {1}, [](M& m) { return yes(m.pauseScan()); },
         "pauseScan()", "true"},
        {"resumeScan", 25, "DTVSCANMANAGER_RESUME_SCAN", {}, {1}, [](M& m) { return yes(m.resumeScan()); },
         "resumeScan()", "true"},
        {"setBandwidth", 26, "DTVSCANMANAGER_SET_BANDWIDTH", {2}, {1},
         [](M& m) { return yes(m.setBandwidth(2)); }, "setBandwidth(2)", "true"},
        {"startAutoScan", 27, "DTVSCANMANAGER_START_AUTO_SCAN", {}, {},
         [](M& m) { return m.startAutoScan(), none(); }, "startAutoScan()", ""},
        {"startAutoUpdateScan", 28, "DTVSCANMANAGER_START_AUTO_UPDATE_SCAN", {}, {},
         [](M& m) { return m.startAutoUpdateScan(), none(); }, "startAutoUpdateScan()", ""},
        {"startFullScan", 29, "DTVSCANMANAGER_START_FULL_SCAN", {}, {1},
         [](M& m) { return yes(m.startFullScan()); }, "startFullScan()", "true"},
        {"startManualScan", 30, "DTVSCANMANAGER_START_MANUAL_SCAN", {}, {1},
         [](M& m) { return yes(m.startManualScan()); }, "startManualScan()", "true"},
        {"startStandbyScan", 31, "DTVSCANMANAGER_START_STANDBY_SCAN", {}, {},
         [](M& m) { return m.startStandbyScan(), none(); }, "startStandbyScan()", ""},
        {"stopScan", 32, "DTVSCANMANAGER_STOP_SCAN", {}, {1}, [](M& m) { return yes(m.stopScan()); },
         "stopScan()", "true"},
        {"getDefaultHomingChannelFrequency", 34, "DVBSCANMANAGER_GET_DEFAULT_HOMING_CHANNEL_FREQ", {}, {330000},
         [](M& m) { return std::to_string(m.getDefaultHomingChannelFrequency()); },
         "getDefaultHomingChannelFrequency()", "330000"},
        {"getDefaultNetworkId", 35, "DVBSCANMANAGER_GET_DEFAULT_NETWORK_ID", {}, {0x3001},
         [](M& m) { return std::to_string(m.getDefaultNetworkId()); }, "getDefaultNetworkId()", "12289"},
        {"setCableOperator", 36, "DVBSCANMANAGER_SET_CABLE_OPERATOR", {7}, {},
         [](M& m) { return m.setCableOperator(7), none(); }, "setCableOperator(7)", ""},
        {"setScanParam, the cable scan's values", 37, "DVBSCANMANAGER_SET_SCAN_PARAM", {6875, 2, 0, 0, 0, 0}, {1},
         [](M& m) { return yes(m.setScanParam(6875, 2, 0, 0, 0, false)); }, "setScanParam(6875,2,0,0,0,0)",
         "true"},
        {"setScanParam, negative 16-bit values", 37, "DVBSCANMANAGER_SET_SCAN_PARAM",
         {0xffffffff, 64, 474000, 858000, 0xfffffffd, 1}, {1},
         [](M& m) { return yes(m.setScanParam(-1, 64, 474000, 858000, -3, true)); },
         "setScanParam(-1,64,474000,858000,-3,1)", "true"},
        {"startQuickScan", 38, "DVBSCANMANAGER_START_QUICK_SCAN", {}, {1},
         [](M& m) { return yes(m.startQuickScan()); }, "startQuickScan()", "true"},
        {"resolveConflictLcn", 39, "DVBSCANMANAGER_RESOLVE_CONFLICT_LCN", {}, {1},
         [](M& m) { return yes(m.resolveConflictLcn()); }, "resolveConflictLcn()", "true"},
        {"setRegion", 40, "DVBSCANMANAGER_SET_REGION", {3, 0x00524247, 1, 0xfffffffe, 3}, {1},
         [](M& m) { return yes(m.setRegion(String8("GBR"), 1, -2, 3)); }, "setRegion(\"GBR\",1,-2,3)", "true"},
        {"setDebugMode", 41, "", {1}, {}, [](M& m) { return m.setDebugMode(true), none(); }, "setDebugMode(1)",
         ""},
        {"connectDatabase", 42, "ATVSCANMANAGER_CONNECTDATABASE", {1}, {1},
         [](M& m) { return yes(m.connectDatabase(1)); }, "connectDatabase(1)", "true"},
        {"commondCmd", 43, "ATVSCANMANAGER_COMMOND_CMD", {1, 2, 3}, {43},
         [](M& m) { return std::to_string(m.commondCmd(1, 2, 3)); }, "commondCmd(1,2,3)", "43"},
        {"UpdateSameProgram", 44, "DVBSCANMANAGER_UPDATE_SAME_PROGRAM", {1}, {1},
         [](M& m) { return yes(m.UpdateSameProgram(true)); }, "UpdateSameProgram(1)", "true"},
    };
    return table;
}

// The trace line of `prefix` for a row, as a list of lines.
std::vector<std::string> traced(const char* prefix, const char* name) {
    // An empty name gives an empty list, not a line with a bare prefix. For disconnect and
    // setDebugMode the tests therefore demand that nothing at all is printed.
    if (*name == 0) return {};
    return {std::string(prefix) + name};
}

// Drives the proxy alone. The Recorder takes the place of the remote binder: it answers with the
// row's reply words and keeps the code, flags and request it was given for the checks after the
// call.
TEST(ScanManagerRows, ProxyTracesSendsTheRequestAndReadsTheReply) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        sp<Recorder> recorder = new Recorder(row.reply);
        sp<IScanManagerImpl> proxy = new BpScanManagerImpl(recorder);
        // Opened after the proxy is built and finished right after the call, so the comparison
        // covers what the call itself prints.
        OutputCapture capture;
        const std::string result = row.call(*proxy);
        EXPECT_EQ(splitLines(capture.finish()), traced("Send ", row.traced));
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(recorder->transactions, 1);
        EXPECT_EQ(recorder->code, row.code);
        // Zero means no FLAG_ONEWAY: even the operations without a result wait for the service to
        // finish.
        EXPECT_EQ(recorder->flags, 0u);
        EXPECT_EQ(recorder->sent, token(kMain) + row.request);
    }
}

// Drives the stub alone with a request put together from the row's words. No proxy takes part, so
// an error made in the same way by both ends cannot cancel itself out here.
TEST(ScanManagerRows, StubTracesReadsCallsAndAnswers) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        sp<FakeScanManager> service = new FakeScanManager();
        Parcel data, reply;
        request(data, kMain, row.request);
        OutputCapture capture;
        EXPECT_EQ(service->transact(row.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(splitLines(capture.finish()), traced("Receive ", row.traced));
        EXPECT_EQ(service->calls(), 1);
        EXPECT_EQ(service->lastCall(), row.served);
        // For an operation without a result this list is empty: the stub adds no status word of
        // its own to the reply.
        EXPECT_EQ(words(reply), row.reply);
    }
}

// One "Send" line at the client and one "Receive" line at the service per call.
TEST(ScanManagerRows, ProxyAndStubAgreeThroughALocalBinder) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        sp<FakeScanManager> service = new FakeScanManager();
        // The proxy is constructed by hand around the local binder. Going through interface_cast
        // would find the local interface and return the fake itself, and the call would then skip
        // marshalling and both trace lines.
        sp<IScanManagerImpl> proxy = new BpScanManagerImpl(sp<IBinder>(service));
        OutputCapture capture;
        EXPECT_EQ(row.call(*proxy), row.result);
        // The order is fixed because a transaction on a local binder runs the stub inside the
        // caller's transact: the proxy has printed its line before the stub starts.
        std::vector<std::string> expected = traced("Send ", row.traced);
        for (const std::string& line : traced("Receive ", row.traced)) expected.push_back(line);
        EXPECT_EQ(splitLines(capture.finish()), expected);
        EXPECT_EQ(service->lastCall(), row.served);
    }
}

// Arguments travel as full 32-bit words, so a request can hold bits that the declared type has no
// room for. The requests are written by hand because a proxy taking int16_t or bool arguments
// could not produce such words.
TEST(ScanManagerRows, StubNarrowsSmallArgumentsToTheirDeclaredWidth) {
    struct Narrowing {
        uint32_t code;
        Words request;
        const char* served;
    };
    // A 16-bit argument keeps its low half with the sign: 0x00018001 becomes 0x8001, which is
    // -32767, and 0x12345678 becomes 0x5678, which is 22136. A bool is true for any nonzero word,
    // so 0x100 and 0x80000000 count as true although their low byte is zero. In the setRegion
    // request the empty string is the single word 0.
    const Narrowing cases[] = {
        {37, {0x00018001, 2, 3, 4, 0x12345678, 2}, "setScanParam(-32767,2,3,4,22136,1)"},
        {37, {0x0000ffff, 0, 0, 0, 0x00008000, 0x80000000}, "setScanParam(-1,0,0,0,-32768,1)"},
        {40, {0, 0x0001ffff, 0x00017fff, 0x10000}, "setRegion(\"\",-1,32767,0)"},
        {4, {0x100}, "setSmartScanMode(1)"},
        {44, {0xffffffff}, "UpdateSameProgram(1)"},
        {41, {2}, "setDebugMode(1)"},
    };
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(c.served);
        sp<FakeScanManager> service = new FakeScanManager();
        Parcel data, reply;
        request(data, kMain, c.request);
        EXPECT_EQ(service->transact(c.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(service->lastCall(), c.served);
    }
}

// The code's trace name for every code of the interface, pass-through rows included.
std::map<uint32_t, const char*> tracedByCode() {
    // The two rows of code 37 fall on one key; they carry the same trace name, so it does not
    // matter which is stored last.
    std::map<uint32_t, const char*> names;
    for (const Row& row : rows()) names[row.code] = row.traced;
    // The two pass-through codes are added by hand because rows() leaves them out.
    names[33] = "DTVSCANMANAGER_GET_REGION_INFO";
    names[45] = "DVBSCANMANAGER_SET_DVBS_SCAN_PARAM";
    return names;
}

TEST(ScanManagerRows, WrongTokenIsTracedThenRefusedWithoutACall) {
    const auto names = tracedByCode();
    // 43 codes from the rows plus the two pass-through ones. The loop below says nothing about a
    // code that is missing from the map, so the count is asserted before it runs. A new operation
    // needs this number raised.
    ASSERT_EQ(names.size(), 45u);
    for (const auto& [code, name] : names) {
        SCOPED_TRACE(code);
        sp<FakeScanManager> service = new FakeScanManager();
        Parcel data, reply;
        // A well-formed token of the callback interface, followed by six argument words, so the
        // token is what the stub has to refuse.
        request(data, kCallback, {1, 2, 3, 4, 5, 6});
        OutputCapture capture;
        EXPECT_EQ(service->transact(code, data, &reply, 0), PERMISSION_DENIED);
        // The trace comes first; the library's own token warning follows.
        std::vector<std::string> lines = splitLines(capture.finish());
        // Must stop the test here: back() and pop_back() on an empty vector are undefined.
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines.back(), MatchesRegex("W/ +Parcel\\(.*enforceInterface.*"));
        // With the library's warning taken off, what remains has to be the stub's own trace, or
        // nothing for the codes that print none.
        lines.pop_back();
        EXPECT_EQ(lines, traced("Receive ", name));
        EXPECT_EQ(service->calls(), 0);
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

TEST(ScanManagerRows, CodesOutsideTheInterfaceGetTheDefaultHandlingSilently) {
    // The value below the first code, the one just past the last code 45, and one far outside. The
    // token is the right one, so the code alone decides the result.
    for (uint32_t code : {0u, 46u, 100u}) {
        SCOPED_TRACE(code);
        sp<FakeScanManager> service = new FakeScanManager();
        Parcel data, reply;
        request(data, kMain, {1, 2});
        OutputCapture capture;
        EXPECT_EQ(service->transact(code, data, &reply, 0), UNKNOWN_TRANSACTION);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_EQ(service->calls(), 0);
    }
}

TEST(ScanManagerRows, FailedTransactionGivesZeroesAndAnEmptyRegionList) {
    // An empty reply together with an error status. Reads from an empty parcel give zero, false or
    // an empty string, and this is all the caller sees of the failure through these methods. The
    // caller's objects are still written: the station name loses its "old" and the region count
    // becomes 0, while region entries keep their contents because a count of 0 replaces none.
    sp<Recorder> dead = new Recorder({}, DEAD_OBJECT);
    sp<IScanManagerImpl> proxy = new BpScanManagerImpl(dead);
    AtvProgramData d = untouchedAtv();
    proxy->getAtvProgramMiscInfo(1, d);
    EXPECT_EQ(fields(d), "atv(0,0,0,0,0,0,\"\",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)");
    auto info = untouchedRegions();
    proxy->getRegionNetworks(*info);
    EXPECT_EQ(regions(*info, 1), "0 (\"old\",99)");
    String8 name("old");
    proxy->getAtvStationName(1, name);
    EXPECT_EQ(name, String8(""));
    EXPECT_EQ(proxy->getCurrentFrequency(), 0);
    EXPECT_FALSE(proxy->startFullScan());
}

// The walk: one true bool at a time must land in its own word, and come back there.
TEST(ScanManagerRecords, EachBoolOfAnAtvChannelHasItsOwnWord) {
    // Ties a bool member to its position in the reply. Positions count words, not fields: the name
    // fills words 6 and 7, and the misc fields start at word 10. Inserting a field in the record
    // shifts the numbers after it.
    struct BoolField {
        bool AtvMisc::*field;
        size_t word;  // in kAtvWords
    };
    const BoolField bools[] = {{&AtvMisc::bIsAutoColorSystem, 10},
                               {&AtvMisc::eMedium, 13},
                               {&AtvMisc::isAutoFrequencyTuning, 16},
                               {&AtvMisc::isDirectTuned, 17},
                               {&AtvMisc::isHide, 19},
                               {&AtvMisc::isLock, 20},
                               {&AtvMisc::isRealtimeAudioDetectionEnabled, 21},
                               {&AtvMisc::isSkip, 22}};
    for (const BoolField& b : bools) {
        SCOPED_TRACE(b.word);
        // Takes the sample, clears the eight bool words and sets one. The other words keep their
        // sample values, so the comparison also catches a bool that lands on a neighbouring field.
        Words expected = kAtvWords;
        for (const BoolField& other : bools) expected[other.word] = 0;
        expected[b.word] = 1;

        sp<FakeScanManager> service = new FakeScanManager();
        // The fake's record gets the same treatment as the expected words: the eight bools
        // cleared, then the chosen one set.
        for (const BoolField& other : bools) service->atv.misc.*other.field = false;
        service->atv.misc.*b.field = true;
        Parcel data, reply;
        request(data, kMain, {0});
        ASSERT_EQ(service->transact(19, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(words(reply), expected);

        // The same words now go the other way. Two bools swapped at both ends would survive a
        // round trip, but not this check, since each direction is compared with fixed word
        // positions.
        sp<Recorder> recorder = new Recorder(expected);
        sp<IScanManagerImpl> proxy = new BpScanManagerImpl(recorder);
        AtvProgramData d = untouchedAtv();
        proxy->getAtvProgramMiscInfo(0, d);
        // Comparing the member pointers gives true for the chosen field and false for the other
        // seven, so one line checks the set bool and the cleared ones.
        for (const BoolField& other : bools) EXPECT_EQ(d.misc.*other.field, other.field == b.field);
    }
}

// Entries `k` on the wire: name "N<k>", id k.
Words regionReply(int32_t count, int entries) {
    // The count word is independent of the entries that follow, so a reply can announce 5 and
    // carry 2, or announce -3 and carry none.
    Words out{uint32_t(count)};
    // Entries differ in length: "N9" with its terminator fits one word, while "N100" needs two.
    // The reader has to follow each name's length and cannot step by a fixed size.
    for (int k = 0; k < entries; ++k) out = out + s8(("N" + std::to_string(k)).c_str()) + Words{uint32_t(k)};
    return out;
}

TEST(ScanManagerRecords, RegionReplyFillsOnlyTheEntriesItCarriesUpToTheCapacity) {
    struct Case {
        const char* what;
        int32_t count;
        int entries;          // on the wire
        int16_t keptCount;    // in the caller's record
        int replaced;         // entries 0 .. replaced-1 overwritten, the rest untouched
    };
    // A count above the capacity is cut to 254 and the surplus entries are dropped. A negative
    // count is kept as it came and replaces nothing. When the reply ends early, as with 5
    // announced and 2 sent, the record's count is lowered to the entries really read.
    const Case cases[] = {
        {"none", 0, 0, 0, 0},
        {"negative count", -3, 0, -3, 0},
        {"three", 3, 3, 3, 3},
        {"full", 254, 254, 254, 254},
        {"past the capacity", 300, 300, 254, 254},
        {"one past, where an 8-bit counter ends", 255, 255, 254, 254},
        {"more counted than sent", 5, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp<Recorder> recorder = new Recorder(regionReply(c.count, c.entries));
        sp<IScanManagerImpl> proxy = new BpScanManagerImpl(recorder);
        auto info = untouchedRegions();  // on the heap: a write past its end is caught
        proxy->getRegionNetworks(*info);
        EXPECT_EQ(info->networkRegionsCount, c.keptCount);
        // Walks the whole record, not just the filled part, so an entry written beyond the
        // expected ones is found as well as one that was missed.
        for (int k = 0; k < DtvNetworkRegionInfo::kCapacity; ++k) {
            const DtvNetworkRegion& r = info->dtvNetworkRegion[k];
            const bool replaced = k < c.replaced;
            EXPECT_EQ(r.NetworkName, String8(replaced ? ("N" + std::to_string(k)).c_str() : "old")) << k;
            EXPECT_EQ(r.NetworkID, replaced ? k : 99) << k;
        }
    }
}

TEST(ScanManagerRecords, StubSendsAtMostTheCapacityOfRegions) {
    struct Case {
        int16_t count;
        Words head;  // the count word and the first entries
        size_t wordsSent;
    };
    // For 300 the count word itself says 254, so the receiver is not told of entries that do not
    // follow. The length is 1 count word, 4 words each for "North" and "South" (length, two words
    // of text, id) and 3 for each of the other 252: 1 + 8 + 756 = 765. A negative count goes out
    // unchanged with no entries after it.
    const Case cases[] = {
        {300, {254, 5, 0x74726f4e, 0x68, 0x101, 5, 0x74756f53, 0x68, 0xfffffffe}, 1 + 2 * 4 + 252 * 3},
        {-1, {0xffffffff}, 1},
        {0, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        sp<FakeScanManager> service = new FakeScanManager();
        service->regionCount = c.count;
        Parcel data, reply;
        request(data, kMain, {});
        ASSERT_EQ(service->transact(23, data, &reply, 0), NO_ERROR);
        const Words sent = words(reply);
        EXPECT_EQ(sent.size(), c.wordsSent);
        // The smaller size bounds the slice, so a reply that is too short fails the comparison and
        // does not read past its end.
        EXPECT_EQ(Words(sent.begin(), sent.begin() + std::min(sent.size(), c.head.size())), c.head);
    }
    // The last entry sent is the last one the record holds.
    sp<FakeScanManager> service = new FakeScanManager();
    service->regionCount = 300;
    sp<IScanManagerImpl> proxy = new BpScanManagerImpl(sp<IBinder>(service));
    auto info = untouchedRegions();
    proxy->getRegionNetworks(*info);
    EXPECT_EQ(info->networkRegionsCount, 254);
    // Index 253 is the last of 254 entries. Its id must be 257 + 253 = 510; an entry that was not
    // sent would still read 99.
    EXPECT_EQ(info->dtvNetworkRegion[253].NetworkID, 0x101 + 253);
}

// For these two operations the caller writes the request, token included, and the proxy adds
// nothing to it. What reaches the binder must be one token and the caller's words, and the reply
// lands in the caller's parcel.
TEST(ScanManagerPassThrough, ProxiesSendTheCallersParcelAsItIs) {
    struct Case {
        uint32_t code;
        const char* traced;
        status_t status;  // the transaction's
        std::string result;
        std::function<std::string(IScanManagerImpl&, const Parcel&, Parcel*)> call;
    };
    // The two operations return different types. These lambdas bring both to text, so that one
    // table can hold them.
    auto regionInfo = [](IScanManagerImpl& m, const Parcel& data, Parcel* reply) {
        return std::to_string(m._getRegionInfo(data, reply));
    };
    auto dvbs = [](IScanManagerImpl& m, const Parcel& data, Parcel* reply) {
        return yes(m.setDvbsScanParam(data, reply));
    };
    // The result comes from the transaction's status, not from the reply. _getRegionInfo returns
    // it as a number, so PERMISSION_DENIED shows as -1. setDvbsScanParam turns it into a bool that
    // is true for any nonzero status, which is why DEAD_OBJECT gives true and NO_ERROR gives
    // false.
    const Case cases[] = {
        {33, "DTVSCANMANAGER_GET_REGION_INFO", NO_ERROR, "0", regionInfo},
        {33, "DTVSCANMANAGER_GET_REGION_INFO", 7, "7", regionInfo},
        {33, "DTVSCANMANAGER_GET_REGION_INFO", PERMISSION_DENIED, "-1", regionInfo},
        {45, "DVBSCANMANAGER_SET_DVBS_SCAN_PARAM", NO_ERROR, "false", dvbs},
        {45, "DVBSCANMANAGER_SET_DVBS_SCAN_PARAM", 1, "true", dvbs},
        {45, "DVBSCANMANAGER_SET_DVBS_SCAN_PARAM", DEAD_OBJECT, "true", dvbs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " status " << c.status);
        sp<Recorder> recorder = new Recorder({0x33}, c.status);
        sp<IScanManagerImpl> proxy = new BpScanManagerImpl(recorder);
        Parcel data, reply;
        request(data, kMain, {0x11, 0x22});
        OutputCapture capture;
        EXPECT_EQ(c.call(*proxy, data, &reply), c.result);
        EXPECT_EQ(splitLines(capture.finish()), traced("Send ", c.traced));
        EXPECT_EQ(recorder->code, c.code);
        EXPECT_EQ(recorder->flags, 0u);
        EXPECT_EQ(recorder->sent, token(kMain) + Words({0x11, 0x22}));
        // The reply words arrive whatever the status was, since this check is the same for the
        // error cases.
        EXPECT_EQ(words(reply), Words{0x33});
    }
}

// The operation finds the first argument as its next word (0x11 shows up as 17), so the token has
// been consumed before the parcel is handed over. The reply words are the ones the operation
// writes itself.
TEST(ScanManagerPassThrough, StubsHandOverBothParcels) {
    struct Case {
        uint32_t code;
        Words request;
        status_t status;
        const char* served;
        Words reply;
    };
    // The two stubs treat the operation's return value differently. For code 33 it is dropped and
    // transact answers NO_ERROR. For code 45 the bool becomes the status, true as 1 and false as
    // 0, which matches the proxy reading a nonzero status as true.
    const Case cases[] = {
        {33, {0x11}, NO_ERROR, "_getRegionInfo(17)", {0x12, 0x34}},  // the operation itself said -5
        {45, {3}, 1, "setDvbsScanParam(3)", {6}},                    // the operation's true
        {45, {0}, NO_ERROR, "setDvbsScanParam(0)", {0}},             // and its false
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        sp<FakeScanManager> service = new FakeScanManager();
        Parcel data, reply;
        request(data, kMain, c.request);
        EXPECT_EQ(service->transact(c.code, data, &reply, 0), c.status);
        EXPECT_EQ(service->lastCall(), c.served);
        EXPECT_EQ(words(reply), c.reply);
    }
}

// A client built on the real stub, so the token check and the decoding run as they would in use;
// just the handler is replaced. It keeps the decoded events as text in order of arrival.
class RecordingClient : public BnScanManagerImplClient {
public:
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override {
        events.push_back(describeCall("PostEvent_Template", nEvt, ext1, ext2));
    }
    std::vector<std::string> events;
};

TEST(ScanManagerCallback, ProxySendsTheEventSynchronouslyWithoutATrace) {
    sp<Recorder> recorder = new Recorder();
    sp<IScanManagerImplClient> proxy = new BpScanManagerImplClient(recorder);
    OutputCapture capture;
    proxy->PostEvent_Template(7, -1, 65536);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    EXPECT_EQ(recorder->code, 1u);
    // No FLAG_ONEWAY here either: whoever posts an event waits until the client's handler has
    // returned.
    EXPECT_EQ(recorder->flags, 0u);
    // The full 32 bits travel: -1 becomes 0xffffffff, and 65536 becomes 0x10000, which a 16-bit
    // field would turn into 0.
    EXPECT_EQ(recorder->sent, token(kCallback) + Words({7, 0xffffffff, 0x10000}));
}

TEST(ScanManagerCallback, StubCallsTheHandlerWithTheValuesUnchanged) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    request(data, kCallback, {7, 0xffffffff, 0x10000});
    OutputCapture capture;
    EXPECT_EQ(client->transact(1, data, &reply, 0), NO_ERROR);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    EXPECT_THAT(client->events, ElementsAre("PostEvent_Template(7,-1,65536)"));
    EXPECT_EQ(reply.dataSize(), 0u);

    // Fresh parcels, because the first pair has already been read and checked. The foreign request
    // carries the main interface's token, and the event count staying at 1 shows that the handler
    // was not reached.
    Parcel foreign, nothing;
    request(foreign, kMain, {1, 2, 3});
    EXPECT_EQ(client->transact(1, foreign, &nothing, 0), PERMISSION_DENIED);
    EXPECT_EQ(client->events.size(), 1u);
}

TEST(ScanManagerCallback, UnknownCodeIsLoggedUnderTheInterfaceName) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    request(data, kCallback, {1, 2, 3});
    OutputCapture capture;
    // The code just past the callback's one operation. Unlike the main stub, which passes unknown
    // codes on in silence, this one logs before the default handling answers. The tag is the plain
    // class name without the prefix of the token.
    EXPECT_EQ(client->transact(2, data, &reply, 0), UNKNOWN_TRANSACTION);
    EXPECT_THAT(splitLines(capture.finish()),
                ElementsAre(MatchesRegex(
                    "W/IScanManagerImplClient\\( [0-9]+ [0-9]+\\): Receive unknown code\\(00000002\\)")));
    EXPECT_TRUE(client->events.empty());
}

TEST(ScanManagerEntry, ConnectHandsOverTheCallbackAndReturnsTheMainInterface) {
    testsupport::expectConnectHandsOver<BpScanManagerImplService, BnScanManagerImplService>(
        sp<IScanManagerImpl>(new FakeScanManager()), sp<IScanManagerImplClient>(new RecordingClient()));
    // The main interface has to be named as a template argument because no function argument
    // carries its type. A connect that the service refuses must give the caller a null interface.
    testsupport::expectRefusedConnectGivesNull<BpScanManagerImplService, BnScanManagerImplService,
                                               IScanManagerImpl>(
        sp<IScanManagerImplClient>(new RecordingClient()));
}

TEST(ScanManagerEntry, RequestCarriesOneBinderAfterTheToken) {
    testsupport::expectConnectRequest<BpScanManagerImplService>(
        sp<IScanManagerImplClient>(new RecordingClient()), kEntry);
}

TEST(ScanManagerEntry, StubRefusesAWrongTokenAndUnknownCodesSilently) {
    // The first token is the wrong one for this stub and the second its own, so swapping them
    // would turn the check around.
    testsupport::expectEntryStubRefuses<BnScanManagerImplService, IScanManagerImpl, IScanManagerImplClient>(
        kMain, kEntry);
}

TEST(ScanManagerInterfaces, DescriptorsAndLocalShortCut) {
    // The local shortcut is interface_cast returning the service object itself when it lives in
    // the same process. It is the reason the round-trip tests above construct BpScanManagerImpl
    // explicitly.
    testsupport::expectDescriptorsAndLocalShortCut<IScanManagerImpl, IScanManagerImplClient,
                                                   IScanManagerImplService, BpScanManagerImpl>(
        sp<IScanManagerImpl>(new FakeScanManager()), kMain, kCallback, kEntry);
}

}  // namespace
