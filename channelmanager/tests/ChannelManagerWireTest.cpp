// The channel manager's three interfaces, row by row, against request and reply words
// written out by hand: what each proxy sends and makes of a reply, and what each stub
// reads, calls and answers.
#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>
#include <channelmanager/IChannelManagerService.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/InterfaceChecks.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/WireWords.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeChannelManager.h"

using namespace android;
using channelmanagertest::FakeChannelManager;
using channelmanagertest::fields;
using channelmanagertest::sampleProgram;
using channelmanagertest::untouched;
using testing::ElementsAre;
using testing::MatchesRegex;
using testsupport::operator+;
using testsupport::OutputCapture;
using testsupport::Recorder;
using testsupport::request;
using testsupport::splitLines;
using testsupport::token;
using testsupport::Words;
using testsupport::words;

namespace {

// Checks the wire format of the main, callback and entry interfaces within one process. A table
// gives an operation's code, its request and reply as 32-bit words, the proxy call to make and the
// service call expected from it. The same rows run through a proxy on top of a recorder, through a
// stub fed with hand-written parcels, and through both joined by a local binder. Comparing each
// side with written-out words keeps a mistake made alike in proxy and stub from cancelling out.
// Later tests cover what the rows cannot show, such as narrowing, bool positions, failures, wrong
// tokens and unknown codes.
const char* const kMain = "zorva.IChannelManager";
const char* const kCallback = "zorva.IChannelManagerClient";
const char* const kEntry = "zorva.IChannelManagerService";

// sampleProgram() in the three wire orders.
const Words kOrderA = {9, 5, 0xffff,     3,  70000,  0xfffffffe, 1,      0, 1, 0,
                       1, 0, 0xffffffff, 11, 474000, 0x55,       0x1234, 1, 3, 0x00434242};
// Order A without its leading qi word and without the mute, freq, ts, sid and ant words, so num to
// type each sit one word earlier. The name is a length word, 3, followed by its bytes and a
// terminator: "BBC" is 42 42 43 00, which reads as 0x00434242 in a little-endian word.
const Words kOrderB = {5, 0xffff, 3, 70000, 0xfffffffe, 1, 0, 1, 0, 1, 0, 0xffffffff, 3, 0x00434242};
// Order B plus one word, the 11 for mute, just before the name.
const Words kOrderC = {5, 0xffff, 3, 70000, 0xfffffffe, 1, 0, 1, 0, 1, 0, 0xffffffff, 11, 3, 0x00434242};

// Order A covers every field, so no 99 from untouched() is left. Signed fields turn their word
// back into a negative number, 0xfffffffe into fav=-2, while the major number stays unsigned,
// 0xffff into 65535. 0x55 is ts=85 and 0x1234 is sid=4660.
const char* const kAllFields =
    "ant=1 fav=-2 freq=474000 del=0 hide=0 lock=1 scr=1 skip=0 vis=1 num=5 major=65535 minor=3 prog=70000 "
    "qi=9 "
    "sid=4660 type=-1 mute=11 name=BBC ts=85";
// Orders B and C: progId back as 16 signed bits (70000 -> 4464), the rest untouched.
const char* const kOrderBFields =
    "ant=99 fav=-2 freq=99 del=0 hide=0 lock=1 scr=1 skip=0 vis=1 num=5 major=65535 minor=3 prog=4464 qi=99 "
    "sid=99 type=-1 mute=99 name=BBC ts=99";
// Differs from the text for order B only in mute, which is 11 here because order C carries it.
const char* const kOrderCFields =
    "ant=99 fav=-2 freq=99 del=0 hide=0 lock=1 scr=1 skip=0 vis=1 num=5 major=65535 minor=3 prog=4464 qi=99 "
    "sid=99 type=-1 mute=11 name=BBC ts=99";

// One operation seen from both ends. The reply serves twice: it is what the recorder answers to
// the proxy, and what the stub must produce from the fake service. The fake's fixed answers and
// this table therefore have to change together.
struct Row {
    const char* what;
    uint32_t code;
    Words request;  // after the token
    Words reply;
    std::function<std::string(IChannelManager&)> call;  // the proxy call, its results as text
    std::string served;                                 // the call the stub makes
    std::string result;                                 // what the proxy call gives back
};

std::string yes(bool b) {
    return b ? "true" : "false";
}

// Built once, on first use, and shared by reference. Codes run from 1 to 34 with two gaps: 19 is
// unassigned, and 33 passes raw parcels through and has its own tests. Code 6 has two rows, to
// cover different criteria.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"disconnect",
         1,
         {},
         {},
         [](IChannelManager& m) { return m.disconnect(), std::string(); },
         "disconnect()",
         ""},
        {"addProgramToFavorite",
         2,
         {1, 2, 0xfffffffd, 4},
         {},
         [](IChannelManager& m) { return m.addProgramToFavorite(1, 2, -3, 4), std::string(); },
         "addProgramToFavorite(1,2,-3,4)",
         ""},
        {"changeToFirstService",
         3,
         {1, 2},
         {1},
         [](IChannelManager& m) { return yes(m.changeToFirstService(1, 2)); },
         "changeToFirstService(1,2)",
         "true"},
        {"deleteProgramFromFavorite",
         4,
         {5, 6, 0xfffffff9, 8},
         {},
         [](IChannelManager& m) { return m.deleteProgramFromFavorite(5, 6, -7, 8), std::string(); },
         "deleteProgramFromFavorite(5,6,-7,8)",
         ""},
        {"setProgramName",
         5,
         {3, 0xffffffff, 70000, 3, 0x00434242},
         {},
         [](IChannelManager& m) {
             // The int16_t value is sign-extended to fill its word, so -1 travels as 0xffffffff.
             // The third argument keeps all its bits, and 70000 arrives whole.
             return m.setProgramName(3, int16_t(-1), 70000, String8("BBC")), std::string();
         },
         "setProgramName(3,-1,70000,\"BBC\")",
         ""},
        {"getProgramInfo, zero criteria",
         6,
         {0, 0, 0, 0},
         kOrderA,
         [](IChannelManager& m) {
             // The three criteria come first on the wire and the index is the fourth word.
             ProgramInfoQueryCriteria q{0, 0, 0};
             ProgramInfo p = untouched();
             m.getProgramInfo(q, 0, &p);
             return fields(p);
         },
         "getProgramInfo(0,0,0,0)",
         kAllFields},
        {"getProgramInfo, negative service type",
         6,
         {5, 2, 0xffffffff, 3},
         kOrderA,
         [](IChannelManager& m) {
             // A negative service type is allowed in the criteria: -1 travels as 0xffffffff and
             // reaches the service as -1 again.
             ProgramInfoQueryCriteria q{5, 2, -1};
             ProgramInfo p = untouched();
             m.getProgramInfo(q, 3, &p);
             return fields(p);
         },
         "getProgramInfo(5,2,-1,3)",
         kAllFields},
        {"returnToPreviousProgram",
         7,
         {},
         {},
         [](IChannelManager& m) { return m.returnToPreviousProgram(), std::string(); },
         "returnToPreviousProgram()",
         ""},
        {"selectProgram by number",
         8,
         {10, 0xfffffffe, 0xfffffed4},
         {},
         [](IChannelManager& m) { return m.selectProgram(10, int8_t(-2), int16_t(-300)), std::string(); },
         "selectProgram(10,-2,-300)",
         ""},
        {"switchPrograms",
         9,
         {4, 9},
         {},
         [](IChannelManager& m) { return m.switchPrograms(4, 9), std::string(); },
         "switchPrograms(4,9)",
         ""},
        {"getCurrChannelNumber",
         10,
         {},
         {12},
         [](IChannelManager& m) { return std::to_string(m.getCurrChannelNumber()); },
         "getCurrChannelNumber()",
         "12"},
        {"programUp",
         11,
         {1},
         {},
         [](IChannelManager& m) { return m.programUp(1), std::string(); },
         "programUp(1)",
         ""},
        {"programDown",
         12,
         {2},
         {},
         [](IChannelManager& m) { return m.programDown(2), std::string(); },
         "programDown(2)",
         ""},
        {"setProgramAttribute",
         13,
         {2, 5, 0xffffffff, 77, 1},
         {},
         [](IChannelManager& m) { return m.setProgramAttribute(2, 5, -1, 77, true), std::string(); },
         "setProgramAttribute(2,5,-1,77,1)",
         ""},
        {"getProgramAttribute",
         14,
         {3, 4, 0xfffffffb, 0xfffffffa},
         {1},
         [](IChannelManager& m) { return yes(m.getProgramAttribute(3, 4, -5, -6)); },
         "getProgramAttribute(3,4,-5,-6)",
         "true"},
        {"moveProgram",
         15,
         {1, 7},
         {},
         [](IChannelManager& m) { return m.moveProgram(1, 7), std::string(); },
         "moveProgram(1,7)",
         ""},
        {"getProgramName",
         16,
         {8, 0xffffffff, 300},
         {7, 0x7377654e, 0x00343220},
         [](IChannelManager& m) {
             // The old text is not sent: the request has three words and none of them is for the
             // name. The reply is the length 7 and then the bytes: 0x7377654e is "News" and
             // 0x00343220 is " 24" with its terminator, so the eight bytes fill two words exactly.
             String8 name("old");
             m.getProgramName(8, -1, 300, name);
             return std::string(name.c_str());
         },
         "getProgramName(8,-1,300,\"\")",
         "News 24"},
        {"getProgramCount",
         17,
         {2},
         {42},
         [](IChannelManager& m) { return std::to_string(m.getProgramCount(2)); },
         "getProgramCount(2)",
         "42"},
        {"getNvodReferenceServicesCount",
         18,
         {},
         {3},
         [](IChannelManager& m) { return std::to_string(m.getNvodReferenceServicesCount()); },
         "getNvodReferenceServicesCount()",
         "3"},
        {"UpdateSscPara",
         20,
         {},
         {1},
         [](IChannelManager& m) { return yes(m.UpdateSscPara()); },
         "UpdateSscPara()",
         "true"},
        {"setDebugMode",
         21,
         {1},
         {},
         [](IChannelManager& m) { return m.setDebugMode(true), std::string(); },
         "setDebugMode(1)",
         ""},
        {"selectProgram by major and minor",
         22,
         {0xffff, 1},
         {1},
         [](IChannelManager& m) { return yes(m.selectProgram(uint16_t(65535), uint16_t(1))); },
         "selectProgram(65535,1)",
         "true"},
        {"setProgramName by major and minor",
         23,
         {0xffff, 2, 1, 0x78},
         {},
         [](IChannelManager& m) {
             // Unsigned 16-bit arguments are zero-extended: 65535 travels as 0xffff, not as the
             // 0xffffffff that a signed -1 gives in the row for code 5.
             return m.setProgramName(uint16_t(65535), uint16_t(2), String8("x")), std::string();
         },
         "setProgramName(65535,2,\"x\")",
         ""},
        {"getProgramInfo by index",
         24,
         {6},
         kOrderB,
         [](IChannelManager& m) {
             // Starts from the 99 markers, so the result also shows which fields order B leaves
             // alone.
             ProgramInfo p = untouched();
             m.getProgramInfo(6, &p);
             return fields(p);
         },
         "getProgramInfo(6)",
         kOrderBFields},
        {"getCurrentProgramInfo",
         25,
         {},
         kOrderC,
         [](IChannelManager& m) {
             ProgramInfo p = untouched();
             m.getCurrentProgramInfo(&p);
             return fields(p);
         },
         "getCurrentProgramInfo()",
         kOrderCFields},
        {"changeDtvToManualFirstService",
         26,
         {70000},
         {1},
         [](IChannelManager& m) { return yes(m.changeDtvToManualFirstService(70000)); },
         "changeDtvToManualFirstService(70000)",
         "true"},
        {"deleteAllMainList",
         27,
         {},
         {1},
         [](IChannelManager& m) { return yes(m.deleteAllMainList()); },
         "deleteAllMainList()",
         "true"},
        {"deleteDtvMainList",
         28,
         {},
         {1},
         [](IChannelManager& m) { return yes(m.deleteDtvMainList()); },
         "deleteDtvMainList()",
         "true"},
        {"deleteAtvMainList",
         29,
         {},
         {1},
         [](IChannelManager& m) { return yes(m.deleteAtvMainList()); },
         "deleteAtvMainList()",
         "true"},
        {"deleteChannelInformationByRf",
         30,
         {0xfffffffe},
         {1},
         [](IChannelManager& m) { return yes(m.deleteChannelInformationByRf(-2)); },
         "deleteChannelInformationByRf(-2)",
         "true"},
        {"getCurrentChannelInformation",
         31,
         {},
         {7, 2, 0xfffffffd, 70000, 9},
         [](IChannelManager& m) {
             // Nothing of the 99 markers may remain, as the reply has a word for every field.
             // 0xfffffffd comes back as -3, so m_u8RFCh is read as signed, and 70000 keeps all its
             // bits here, unlike progId in orders B and C.
             ChannelInfo c{99, 99, 99, 99, 99};
             m.getCurrentChannelInformation(&c);
             return std::to_string(c.major_num) + "," + std::to_string(c.minor_num) + "," +
                    std::to_string(c.m_u8RFCh) + "," + std::to_string(c.m_u32ProgID) + "," +
                    std::to_string(c.m_u32ID);
         },
         "getCurrentChannelInformation()",
         "7,2,-3,70000,9"},
        {"changeProgramList",
         32,
         {},
         {1},
         [](IChannelManager& m) { return yes(m.changeProgramList()); },
         "changeProgramList()",
         "true"},
        {"genMixProgList",
         34,
         {1},
         {1},
         [](IChannelManager& m) { return yes(m.genMixProgList(true)); },
         "genMixProgList(1)",
         "true"},
    };
    return table;
}

TEST(ChannelManagerRows, ProxySendsTheRequestAndReadsTheReply) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // A fresh recorder for each row, so that the transaction count belongs to this call alone.
        sp<Recorder> recorder = new Recorder(row.reply);
        sp<IChannelManager> proxy = new BpChannelManager(recorder);
        EXPECT_EQ(row.call(*proxy), row.result);
        EXPECT_EQ(recorder->transactions, 1);
        EXPECT_EQ(recorder->code, row.code);
        // Flags of 0 mean a synchronous call. This holds for the void operations too: the proxy
        // waits until the service has handled them.
        EXPECT_EQ(recorder->flags, 0u);
        // Compares the whole parcel, token included, so a word too many at the end fails as surely
        // as a wrong one.
        EXPECT_EQ(recorder->sent, token(kMain) + row.request);
    }
}

TEST(ChannelManagerRows, StubReadsCallsAndAnswers) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        sp<FakeChannelManager> service = new FakeChannelManager();
        Parcel data, reply;
        // Writes the interface token first and then the row's words, as the proxy would.
        request(data, kMain, row.request);
        EXPECT_EQ(service->transact(row.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(service->calls(), 1);
        EXPECT_EQ(service->lastCall(), row.served);
        // The reply holds the results and nothing else: no status word comes first, and a void
        // operation leaves it empty.
        EXPECT_EQ(words(reply), row.reply);
    }
}

TEST(ChannelManagerRows, ProxyAndStubAgreeThroughALocalBinder) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        sp<FakeChannelManager> service = new FakeChannelManager();
        // The proxy is constructed by hand on the local binder. Asking for the interface in the
        // usual way would return the service object itself, and no parcel would be written or
        // read.
        sp<IChannelManager> proxy = new BpChannelManager(sp<IBinder>(service));
        EXPECT_EQ(row.call(*proxy), row.result);
        EXPECT_EQ(service->lastCall(), row.served);
    }
}

// The rows hold only words a proxy would write, already extended from the declared type. Here the
// upper bits are set at will, to pin down which part of a word the stub uses.
TEST(ChannelManagerRows, StubNarrowsSmallArgumentsToTheirDeclaredWidth) {
    struct Narrowing {
        uint32_t code;
        Words request;
        const char* served;
    };
    // Small integers keep their low bits and take the sign from the top one kept: 0x00018001
    // becomes 0x8001, which is -32767, and 0x000001ff as 8 bits becomes 0xff, which is -1. Bools
    // are not cut down like this, because any nonzero word is true. Cutting 0x100 to its low byte
    // would give false, yet the stub must call setDebugMode(1).
    const Narrowing cases[] = {
        {2, {1, 2, 0x00018001, 4}, "addProgramToFavorite(1,2,-32767,4)"},
        {4, {1, 2, 0x12345678, 4}, "deleteProgramFromFavorite(1,2,22136,4)"},
        {8, {10, 0x000001ff, 0x00010005}, "selectProgram(10,-1,5)"},
        {13, {1, 2, 0x7fff0001, 4, 2}, "setProgramAttribute(1,2,1,4,1)"},
        {14, {3, 4, 0x00000080, 0x00018000}, "getProgramAttribute(3,4,-128,-32768)"},
        {16, {8, 0x0002ffff, 0x00017fff}, "getProgramName(8,-1,32767,\"\")"},
        {30, {0x0001fffe}, "deleteChannelInformationByRf(-2)"},
        {22, {0x0001ffff, 0xfffe0002}, "selectProgram(65535,2)"},
        {23, {0x00010001, 0x00020002, 0}, "setProgramName(1,2,\"\")"},
        {21, {0x100}, "setDebugMode(1)"},
        {34, {0x80000000}, "genMixProgList(1)"},
    };
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(c.served);
        sp<FakeChannelManager> service = new FakeChannelManager();
        Parcel data, reply;
        request(data, kMain, c.request);
        EXPECT_EQ(service->transact(c.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(service->lastCall(), c.served);
    }
}

// The order tables above cannot tell two bools of equal value apart: move one true
// value through each bool field in turn.
TEST(ChannelManagerRows, EachBoolOfAProgramHasItsOwnWord) {
    // Pairs a member of ProgramInfo with its position in order A, counted from 0, so that one loop
    // can set, send and check any of the bools.
    struct BoolField {
        bool ProgramInfo::*field;
        size_t wordInA;  // orders B and C put it one word earlier
    };
    const BoolField bools[] = {{&ProgramInfo::isLock, 6},     {&ProgramInfo::isSkip, 7},
                               {&ProgramInfo::isScramble, 8}, {&ProgramInfo::isDelete, 9},
                               {&ProgramInfo::isVisible, 10}, {&ProgramInfo::isHide, 11}};
    // The shift is the number of words missing before the bools: none in order A, one in B and C,
    // which lack qi. isLock is thus word 6 in A and word 5 in the other two.
    const struct {
        uint32_t code;
        const Words& base;
        size_t shift;
    } orders[] = {{6, kOrderA, 0}, {24, kOrderB, 1}, {25, kOrderC, 1}};
    for (const auto& order : orders) {
        for (const BoolField& b : bools) {
            SCOPED_TRACE(testing::Message() << "code " << order.code << " word " << b.wordInA);
            Words expected = order.base;
            // The base tables have three bools set, so all six words are cleared before the one
            // under test is set. In orders B and C this covers words 5 to 10.
            for (size_t i = 6 - order.shift; i <= 11 - order.shift; ++i) expected[i] = 0;
            expected[b.wordInA - order.shift] = 1;

            sp<FakeChannelManager> service = new FakeChannelManager();
            // The member access binds tighter than .*, so this reads as
            // (service->program).*(other.field).
            for (const BoolField& other : bools) service->program.*other.field = false;
            service->program.*b.field = true;
            Parcel data, reply;
            // Each query needs its own request: four words for criteria and index, one for the
            // index alone, none for the current program.
            request(data, kMain, order.code == 6 ? Words{0, 0, 0, 0} : order.code == 24 ? Words{0} : Words{});
            ASSERT_EQ(service->transact(order.code, data, &reply, 0), NO_ERROR);
            EXPECT_EQ(words(reply), expected);

            // The second half feeds the same words to the proxy. Stub and proxy are each held to
            // the table, so a swap made in both would still be found.
            sp<Recorder> recorder = new Recorder(expected);
            sp<IChannelManager> proxy = new BpChannelManager(recorder);
            ProgramInfo p = untouched();
            ProgramInfoQueryCriteria q{0, 0, 0};
            if (order.code == 6) proxy->getProgramInfo(q, 0, &p);
            if (order.code == 24) proxy->getProgramInfo(0, &p);
            if (order.code == 25) proxy->getCurrentProgramInfo(&p);
            // True is expected for the field under test and false for the other five, so a proxy
            // that mixes up two words fails on both of them.
            for (const BoolField& other : bools) EXPECT_EQ(p.*other.field, other.field == b.field);
        }
    }
}

TEST(ChannelManagerRows, ProgIdKeepsAllBitsOnlyInOrderA) {
    sp<FakeChannelManager> service = new FakeChannelManager();
    sp<IChannelManager> proxy = new BpChannelManager(sp<IBinder>(service));
    // 40000 fits in 16 bits but has the top one set, so reading it as signed gives 40000 - 65536 =
    // -25536. The 70000 used elsewhere loses a higher bit instead and stays positive.
    service->program.progId = 40000;
    ProgramInfo p = untouched();
    proxy->getProgramInfo(1, &p);
    EXPECT_EQ(p.progId, 40000 - 65536);
    // Reset, so that the second query cannot pass on the value left by the first.
    p = untouched();
    proxy->getCurrentProgramInfo(&p);
    EXPECT_EQ(p.progId, 40000 - 65536);
    ProgramInfoQueryCriteria q{0, 0, 0};
    proxy->getProgramInfo(q, 0, &p);
    EXPECT_EQ(p.progId, 40000);
}

// The recorder fails with DEAD_OBJECT and has no reply words. Reads from the empty reply give
// zero, so each field order C carries is overwritten with zero or an empty name, while the fields
// it does not carry keep their 99.
TEST(ChannelManagerRows, FailedTransactionGivesZeroesAndLeavesUncoveredFields) {
    sp<Recorder> dead = new Recorder({}, DEAD_OBJECT);
    sp<IChannelManager> proxy = new BpChannelManager(dead);
    ProgramInfo p = untouched();
    proxy->getCurrentProgramInfo(&p);
    EXPECT_EQ(
        fields(p),
        "ant=99 fav=0 freq=99 del=0 hide=0 lock=0 scr=0 skip=0 vis=0 num=0 major=0 minor=0 prog=0 qi=99 "
        "sid=99 type=0 mute=0 name= ts=99");
    EXPECT_EQ(proxy->getProgramCount(1), 0);
    EXPECT_FALSE(proxy->changeToFirstService(0, 1));
    String8 name("old");
    // The old text is lost here, unlike in a client without a main interface, where the call is
    // not made and the string stays.
    proxy->getProgramName(1, 1, 1, name);
    EXPECT_EQ(name, String8(""));
}

TEST(ChannelManagerRows, WrongTokenIsRefusedWithoutACall) {
    for (uint32_t code = 1; code <= 34; ++code) {
        // Unassigned, so this code never reaches a token check; the next test covers it. Code 33
        // stays in the loop, because the pass-through operation checks the token as well.
        if (code == 19) continue;
        SCOPED_TRACE(code);
        sp<FakeChannelManager> service = new FakeChannelManager();
        Parcel data, reply;
        // Five words are as many as the longest request in the table has, so a refusal is due to
        // the token and not to missing arguments.
        request(data, kCallback, {1, 2, 3, 4, 5});
        EXPECT_EQ(service->transact(code, data, &reply, 0), PERMISSION_DENIED);
        EXPECT_EQ(service->calls(), 0);
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

TEST(ChannelManagerRows, UnassignedCodesGetTheDefaultHandlingSilently) {
    // 19 is the gap inside the range and 35 the first code past its end. The main interface prints
    // nothing for them, whereas the callback stub logs a code it does not know.
    for (uint32_t code : {19u, 35u}) {
        SCOPED_TRACE(code);
        sp<FakeChannelManager> service = new FakeChannelManager();
        Parcel data, reply;
        request(data, kMain, {1, 2});
        OutputCapture capture;
        EXPECT_EQ(service->transact(code, data, &reply, 0), UNKNOWN_TRANSACTION);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_EQ(service->calls(), 0);
    }
}

TEST(ChannelManagerPassThrough, ProxySendsTheCallersParcelAndReturnsTheStatus) {
    // Answers with one word and a status of 7, a value that can be recognised when it comes back.
    sp<Recorder> recorder = new Recorder({0x33}, 7);
    sp<IChannelManager> proxy = new BpChannelManager(recorder);
    Parcel data, reply;
    request(data, kMain, {0x11, 0x22});
    EXPECT_EQ(proxy->getProgramInfoById(data, &reply), 7);
    EXPECT_EQ(recorder->code, 33u);
    EXPECT_EQ(recorder->flags, 0u);
    // The token appears once, and it is the one the caller wrote: the proxy adds nothing. Whoever
    // uses this operation must therefore put the token into the request first, or the stub refuses
    // it.
    EXPECT_EQ(recorder->sent, token(kMain) + Words({0x11, 0x22}));
    EXPECT_EQ(words(reply), Words{0x33});
}

TEST(ChannelManagerPassThrough, StubHandsOverBothParcelsAndAnswersZero) {
    sp<FakeChannelManager> service = new FakeChannelManager();
    Parcel data, reply;
    request(data, kMain, {0x11});
    // The stub drops the operation's own return value and reports success for the transaction. A
    // remote caller can learn the outcome only from the words in the reply.
    EXPECT_EQ(service->transact(33, data, &reply, 0), NO_ERROR);  // the operation itself said -5
    EXPECT_EQ(service->lastCall(), "getProgramInfoById(17)");
    EXPECT_EQ(words(reply), (Words{0x12, 0x34}));

    Parcel foreign, nothing;
    // The token of the entry interface does not open the main one. The call count stays at 1, so
    // the parcels were not handed over.
    request(foreign, kEntry, {0x11});
    EXPECT_EQ(service->transact(33, foreign, &nothing, 0), PERMISSION_DENIED);
    EXPECT_EQ(service->calls(), 1);
    EXPECT_EQ(nothing.dataSize(), 0u);
}

// The proxy answers this operation without the binder. Entries 0 and 7, both ends of the requested
// 8, are marked to show that the caller's array is left as it was.
TEST(ChannelManagerRows, NvodReferenceServicesInfoSendsNothing) {
    sp<Recorder> recorder = new Recorder();
    sp<IChannelManager> proxy = new BpChannelManager(recorder);
    GetServiceInfos info;
    info.info[0].number = 77;
    info.info[7].serviceName = "kept";
    proxy->getNvodReferenceServicesInfo(8, info);
    EXPECT_EQ(recorder->transactions, 0);
    EXPECT_EQ(info.info[0].number, 77);
    EXPECT_EQ(info.info[7].serviceName, String8("kept"));
}

// The real stub with a handler that only notes its arguments, so unpacking by onTransact() can be
// checked. The tests that look at the events call transact() themselves, on their own thread, so
// the plain vector needs no lock.
class RecordingClient : public BnChannelManagerClient {
public:
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override {
        events.push_back(testsupport::describeCall("PostEvent_Template", nEvt, ext1, ext2));
    }
    std::vector<std::string> events;
};

TEST(ChannelManagerCallback, ProxyTracesAndSendsTheEventSynchronously) {
    sp<Recorder> recorder = new Recorder();
    sp<IChannelManagerClient> proxy = new BpChannelManagerClient(recorder);
    OutputCapture capture;
    proxy->PostEvent_Template(1, -2, 3);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre("Send EVENT_NOTIFY_TEMPLATE"));
    EXPECT_EQ(recorder->code, 1u);
    // The event is not sent one-way, so the service waits in PostEvent_Template() until the
    // client's handler has returned.
    EXPECT_EQ(recorder->flags, 0u);
    EXPECT_EQ(recorder->sent, token(kCallback) + Words({1, 0xfffffffe, 3}));
}

TEST(ChannelManagerCallback, StubTracesThenCallsTheHandler) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    request(data, kCallback, {1, 0xfffffffe, 3});
    OutputCapture capture;
    EXPECT_EQ(client->transact(1, data, &reply, 0), NO_ERROR);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre("Receive EVENT_NOTIFY_TEMPLATE"));
    EXPECT_THAT(client->events, ElementsAre("PostEvent_Template(1,-2,3)"));
    // The handler returns nothing, and no status word is written either.
    EXPECT_EQ(reply.dataSize(), 0u);
}

TEST(ChannelManagerCallback, WrongTokenIsTracedThenRefused) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    request(data, kMain, {1, 2, 3});
    OutputCapture capture;
    EXPECT_EQ(client->transact(1, data, &reply, 0), PERMISSION_DENIED);
    // Only the first line is compared, since the failing token check may print lines of its own
    // after it. The emptiness check has to stop the test, because lines[0] would otherwise read
    // past the end.
    std::vector<std::string> lines = splitLines(capture.finish());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Receive EVENT_NOTIFY_TEMPLATE");
    EXPECT_TRUE(client->events.empty());
}

// Code 2 is the first one after the only event. It is logged with a warning and then still goes to
// the base class, which gives the UNKNOWN_TRANSACTION.
TEST(ChannelManagerCallback, UnknownCodeIsLoggedUnderTheInterfaceName) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    request(data, kCallback, {1, 2, 3});
    OutputCapture capture;
    EXPECT_EQ(client->transact(2, data, &reply, 0), UNKNOWN_TRANSACTION);
    // A pattern is used because the two numbers in brackets change from run to run. The code is
    // printed as eight hexadecimal digits.
    EXPECT_THAT(splitLines(capture.finish()),
                ElementsAre(MatchesRegex(
                    "W/IChannelManagerClient\\( [0-9]+ [0-9]+\\): Receive unknown code\\(00000002\\)")));
    EXPECT_TRUE(client->events.empty());
}

// Covers both answers of the service: a main interface, which must come back usable through the
// proxy, and a refusal, which must reach the caller as null. The callback passed in is a real stub
// object, since a binder has to be sent.
TEST(ChannelManagerEntry, ConnectHandsOverTheCallbackAndReturnsTheMainInterface) {
    testsupport::expectConnectHandsOver<BpChannelManagerService, BnChannelManagerService>(
        sp<IChannelManager>(new FakeChannelManager()), sp<IChannelManagerClient>(new RecordingClient()));
    testsupport::expectRefusedConnectGivesNull<BpChannelManagerService, BnChannelManagerService,
                                               IChannelManager>(
        sp<IChannelManagerClient>(new RecordingClient()));
}

// Pins the request itself, which a round trip through proxy and stub cannot do.
TEST(ChannelManagerEntry, RequestCarriesOneBinderAfterTheToken) {
    testsupport::expectConnectRequest<BpChannelManagerService>(
        sp<IChannelManagerClient>(new RecordingClient()), kEntry);
}

// The main interface's name serves as the wrong token here, and the entry interface's own name as
// the right one.
TEST(ChannelManagerEntry, StubRefusesAWrongTokenAndUnknownCodes) {
    testsupport::expectEntryStubRefuses<BnChannelManagerService, IChannelManager, IChannelManagerClient>(
        kMain, kEntry);
}

// Within one process the binder of a local object yields that object and no proxy. Callers in the
// service's own process thus skip the parcels, which is why the row tests build their proxies by
// hand.
TEST(ChannelManagerInterfaces, DescriptorsAndLocalShortCut) {
    testsupport::expectDescriptorsAndLocalShortCut<IChannelManager, IChannelManagerClient,
                                                   IChannelManagerService, BpChannelManager>(
        sp<IChannelManager>(new FakeChannelManager()), kMain, kCallback, kEntry);
}

}  // namespace
