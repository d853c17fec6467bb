// The timer manager's three interfaces, row by row, against request and reply words
// written out by hand: what each proxy sends and makes of a reply, and what each stub
// reads, calls and answers.
#include <timermanager/ITimerManager.h>
#include <timermanager/ITimerManagerClient.h>
#include <timermanager/ITimerManagerService.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/InterfaceChecks.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/WireWords.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeTimerManager.h"

using namespace android;
using testing::ElementsAre;
using testing::MatchesRegex;
using testsupport::describeCall;
using testsupport::operator+;
using testsupport::OutputCapture;
using testsupport::Recorder;
using testsupport::request;
using testsupport::splitLines;
using testsupport::token;
using testsupport::Words;
using testsupport::words;
using timermanagertest::FakeTimerManager;
using timermanagertest::untouchedTm;

namespace {

// Interface descriptors. The tests put one at the head of a request as its token, and the stub
// compares it before reading anything else. Each wrong-token test in this file borrows the
// descriptor of a sibling interface, so the three strings have to stay different.
const char* const kMain = "zorva.ITimerManager";
const char* const kCallback = "zorva.ITimerManagerClient";
const char* const kEntry = "zorva.ITimerManagerService";

// Spells a bool as a word, so that a returned flag in an expected result can't be confused with
// the 1 or 0 that callArg prints for a flag inside a record.
std::string yes(bool b) {
    return b ? "true" : "false";
}

// The caller's event: channel numbers 7 and 8, top bits set where a width can be lost.
constexpr EPG_EVENT_TIMER_INFO kEvent = {0xbeef, 2, 0x81, 0x80000001u, 3600, 1, 65535, 0x1234, 7, 8, true};
// Eleven words, one per field in record order. Narrow fields are zero-extended: 0xbeef travels as
// 0x0000beef, not 0xffffbeef, and the closing flag as 1. Only addEpgEvent uses this form.
const Words kEventFull = {0xbeef, 2, 0x81, 0x80000001, 3600, 1, 0xffff, 0x1234, 7, 8, 1};
// Nine words: the same fields without the two channel numbers, so the flag follows 0x1234
// directly. A stub that expected the full form here would take the flag for a channel number and
// then run out of data.
const Words kEventShort = {0xbeef, 2, 0x81, 0x80000001, 3600, 1, 0xffff, 0x1234, 1};
// What the service side of a short-form row sees: the channel numbers as 0.
const char* const kEventServed = "{48879,2,129,2147483649,3600,1,65535,4660,0,0,1}";
// The fake's stored event in the short form, and the caller's record after reading it.
const Words kStoredShort = {0x0102, 3, 4, 1000, 60, 2, 300, 42, 0};
// The first eight fields and the flag come from kStoredShort (0x0102 prints as 258), while 7 and 8
// are still those of kEvent. A proxy that cleared or replaced the whole record would fail on these
// two.
const char* const kStoredRead = "{258,3,4,1000,60,2,300,42,7,8,0}";

// Preset for time records before a call. It shares no field with kClockWords or kOnTimeWords, so a
// field that a proxy forgets to write shows up in the result text.
constexpr ST_TIME kCallerTime = {1999, 1, 2, 3, 4, 5};
const Words kCallerTimeWords = {1999, 1, 2, 3, 4, 5};
const Words kClockWords = {2024, 12, 31, 23, 59, 58};
const char* const kClockText = "{2024,12,31,23,59,58}";
const Words kOnTimeWords = {2025, 1, 2, 7, 30, 0};

// One call seen from both ends. The proxy test checks request and result and plays back reply, the
// stub test plays back request and checks served and reply, and the binder test runs both ends
// together. Reply words and served text must therefore match what FakeTimerManager returns and
// records.
struct Row {
    const char* what;
    uint32_t code;
    Words request;  // after the token
    // The complete reply, compared word for word. An empty list means that the stub must write
    // nothing at all, not even a status word.
    Words reply;
    // Runs the call and returns its outcome as text, so that methods of different signatures fit
    // in one table. For a void method the comma operator makes the call first and then yields an
    // empty string.
    std::function<std::string(ITimerManager&)> call;  // the proxy call, its results as text
    std::string served;                               // the call the stub makes
    std::string result;                               // what the proxy call gives back
};

// The rows cover codes 1 to 39 without gaps. A new method needs a row here, and the upper bounds
// in WrongTokenIsRefusedWithoutACall and OtherCodesGetTheDefaultHandlingSilently move with it.
const std::vector<Row>& rows() {
    // Built on the first call, after the namespace-scope Words constants have been initialised,
    // and then shared by the tests. The rows are const, so no test can change what another one
    // sees.
    static const std::vector<Row> table = {
        {"disconnect",
         1,
         {},
         {},
         [](ITimerManager& m) { return m.disconnect(), std::string(); },
         "disconnect()",
         ""},
        {"addEpgEvent carries the full form",
         2,
         kEventFull,
         {5},
         [](ITimerManager& m) { return std::to_string(m.addEpgEvent(kEvent)); },
         "addEpgEvent({48879,2,129,2147483649,3600,1,65535,4660,7,8,1})",
         "5"},
        {"cancelEpgTimerEvent",
         3,
         {0xfffffff6, 1},
         {},
         [](ITimerManager& m) { return m.cancelEpgTimerEvent(-10, true), std::string(); },
         "cancelEpgTimerEvent(-10,1)",
         ""},
        {"convertSeconds2StTime sends the caller's time and overwrites it", 4,
         Words{0x80000002} + kCallerTimeWords, kClockWords,
         [](ITimerManager& m) {
             // The time record goes both ways: its six old words follow the seconds in the
             // request, and six new words replace them. The seconds value has its top bit set, so
             // 0x80000002 must print as 2147483650 and not as a negative number.
             ST_TIME t = kCallerTime;
             m.convertSeconds2StTime(0x80000002u, &t);
             return callArg(t);
         },
         "convertSeconds2StTime(2147483650,{1999,1,2,3,4,5})", kClockText},
        {"convertStTime2Seconds",
         5,
         kCallerTimeWords,
         {0x80000000},
         [](ITimerManager& m) { return std::to_string(m.convertStTime2Seconds(&kCallerTime)); },
         "convertStTime2Seconds({1999,1,2,3,4,5})",
         "2147483648"},
        {"delAllEpgEvent",
         6,
         {},
         {1},
         [](ITimerManager& m) { return yes(m.delAllEpgEvent()); },
         "delAllEpgEvent()",
         "true"},
        {"delEpgEvent",
         7,
         {0xffffffff},
         {1},
         [](ITimerManager& m) { return yes(m.delEpgEvent(-1)); },
         "delEpgEvent(-1)",
         "true"},
        {"getClkTime sets seven fields and keeps the others",
         8,
         {},
         {1, 2, 3, 4, 5, 124, 6},
         [](ITimerManager& m) {
             // The record starts with 99 in its numeric fields and KEPT in its text field. The
             // request sends none of it, so the stub hands the service a zeroed record, and only
             // seven words come back. The last three numbers and the text must survive in the
             // caller's copy.
             tm t = untouchedTm();
             m.getClkTime(t);
             return callArg(t);
         },
         "getClkTime({0,0,0,0,0,0,0,0,0,0,-})",
         "{1,2,3,4,5,124,6,99,99,99,KEPT}"},
        {"getEpgTimerEventByIndex keeps the caller's channel numbers", 9, kEventShort + Words{0x80000000},
         kStoredShort + Words{1},
         [](ITimerManager& m) {
             // The record is input and output at once. It goes out in the short form followed by
             // the index, and comes back in the short form followed by the found flag. The service
             // sees channel numbers 0 and 0, yet the caller still holds 7 and 8 afterwards.
             EPG_EVENT_TIMER_INFO e = kEvent;
             const bool found = m.getEpgTimerEventByIndex(e, 0x80000000u);
             return callArg(e) + " " + yes(found);
         },
         std::string("getEpgTimerEventByIndex(") + kEventServed + ",2147483648)",
         std::string(kStoredRead) + " true"},
        {"getEpgTimerEventCount",
         10,
         {},
         {0xb2d05e00},
         [](ITimerManager& m) { return std::to_string(m.getEpgTimerEventCount()); },
         "getEpgTimerEventCount()",
         "3000000000"},
        {"getEpgTimerRecordingProgram keeps the caller's channel numbers", 11, kEventShort,
         kStoredShort + Words{1},
         [](ITimerManager& m) {
             // Same exchange as getEpgTimerEventByIndex but without an index, so the request is
             // just the nine words of the short form and the reply is those nine words plus the
             // flag.
             EPG_EVENT_TIMER_INFO e = kEvent;
             const bool recording = m.getEpgTimerRecordingProgram(e);
             return callArg(e) + " " + yes(recording);
         },
         std::string("getEpgTimerRecordingProgram(") + kEventServed + ")",
         std::string(kStoredRead) + " true"},
        {"getNextNDayClkTimeInSeconds zero-extends",
         12,
         {0xffff},
         {86400},
         [](ITimerManager& m) { return std::to_string(m.getNextNDayClkTimeInSeconds(65535)); },
         "getNextNDayClkTimeInSeconds(65535)",
         "86400"},
        {"getSleeperState",
         13,
         {},
         {0xfffffffd},
         [](ITimerManager& m) { return std::to_string(m.getSleeperState()); },
         "getSleeperState()",
         "-3"},
        {"getStClkTime",
         14,
         {},
         kClockWords,
         [](ITimerManager& m) {
             // Unlike convertSeconds2StTime, this record is output only: the request is empty, and
             // the caller's 1999 values must not appear in it. They are there to show that all six
             // fields get overwritten.
             ST_TIME t = kCallerTime;
             m.getStClkTime(t);
             return callArg(t);
         },
         "getStClkTime()",
         kClockText},
        {"getStOnTime",
         15,
         {},
         kOnTimeWords,
         [](ITimerManager& m) {
             ST_TIME t = kCallerTime;
             m.getStOnTime(t);
             return callArg(t);
         },
         "getStOnTime()",
         "{2025,1,2,7,30,0}"},
        {"getTimeZone",
         16,
         {},
         {0xfffffffb},
         [](ITimerManager& m) { return std::to_string(m.getTimeZone()); },
         "getTimeZone()",
         "-5"},
        {"isEpgScheduleRecordRemiderExist",
         17,
         {600},
         {1},
         [](ITimerManager& m) { return yes(m.isEpgScheduleRecordRemiderExist(600)); },
         "isEpgScheduleRecordRemiderExist(600)",
         "true"},
        {"isEpgTimerSettingValid carries the short form",
         18,
         kEventShort,
         {2},
         [](ITimerManager& m) { return std::to_string(m.isEpgTimerSettingValid(kEvent)); },
         std::string("isEpgTimerSettingValid(") + kEventServed + ")",
         "2"},
        {"isTimeFormat12Hrs",
         19,
         {},
         {0},
         [](ITimerManager& m) { return yes(m.isTimeFormat12Hrs()); },
         "isTimeFormat12Hrs()",
         "false"},
        {"setClkTime",
         20,
         {2024, 2, 29, 12, 0, 1, 1},
         {},
         [](ITimerManager& m) {
             // The date and time take six words, one per field and unpacked, and the flag makes
             // the seventh.
             return m.setClkTime(ST_TIME{2024, 2, 29, 12, 0, 1}, true), std::string();
         },
         "setClkTime({2024,2,29,12,0,1},1)",
         ""},
        {"setTimeFormat12Hrs",
         21,
         {},
         {},
         [](ITimerManager& m) { return m.setTimeFormat12Hrs(), std::string(); },
         "setTimeFormat12Hrs()",
         ""},
        {"setTimeFormat24Hrs",
         22,
         {},
         {},
         [](ITimerManager& m) { return m.setTimeFormat24Hrs(), std::string(); },
         "setTimeFormat24Hrs()",
         ""},
        {"setTimeZone",
         23,
         {0xfffffffd, 0},
         {},
         [](ITimerManager& m) { return m.setTimeZone(-3, false), std::string(); },
         "setTimeZone(-3,0)",
         ""},
        {"getOffModeStatus",
         24,
         {},
         kClockWords + Words{2},
         [](ITimerManager& m) {
             ST_TIME t = kCallerTime;
             // Preset to a value the reply doesn't hold, so the 2 in the result can only have come
             // from the seventh reply word.
             int32_t period = 99;
             m.getOffModeStatus(t, period);
             return callArg(t) + " " + std::to_string(period);
         },
         "getOffModeStatus()",
         std::string(kClockText) + " 2"},
        {"setOffModeStatus",
         25,
         {2000, 6, 15, 8, 0, 0, 3, 1},
         {},
         [](ITimerManager& m) {
             // The request is eight words: six for the time, then the period 3, then the flag as
             // 1.
             return m.setOffModeStatus(ST_TIME{2000, 6, 15, 8, 0, 0}, 3, true), std::string();
         },
         "setOffModeStatus({2000,6,15,8,0,0},3,1)",
         ""},
        {"getOnTime",
         26,
         {},
         kOnTimeWords + Words{1, 0xfffffffe, 0xffff, 100, 4},
         [](ITimerManager& m) {
             ST_TIME t = kCallerTime;
             int32_t period = 99, bootMode = 99;
             // The reply holds eleven words: six of time, the period, three for this record and
             // the boot mode. The record's first field is signed, so 0xfffffffe reads as -2, while
             // its second is unsigned 16-bit, so 0xffff reads as 65535.
             TimerOnTimeTvDes des = {99, 99, 99};
             m.getOnTime(t, period, des, bootMode);
             return callArg(t) + " " + std::to_string(period) + " " + callArg(des) + " " +
                    std::to_string(bootMode);
         },
         "getOnTime()",
         "{2025,1,2,7,30,0} 1 {-2,65535,100} 4"},
        {"setOnTime",
         27,
         kOnTimeWords + Words{1, 5, 0xffff, 255, 1, 0, 0xffffffff},
         {},
         [](ITimerManager& m) {
             // Thirteen words, the longest request in the table: six of time, the period, three
             // for the record, two flags and a signed last argument, where -1 becomes 0xffffffff.
             // The flags differ, so swapping them would be noticed.
             return m.setOnTime(ST_TIME{2025, 1, 2, 7, 30, 0}, 1, TimerOnTimeTvDes{5, 65535, 255}, true,
                                false, -1),
                    std::string();
         },
         "setOnTime({2025,1,2,7,30,0},1,{5,65535,255},1,0,-1)",
         ""},
        {"setSleepModeTime",
         28,
         {4},
         {},
         [](ITimerManager& m) { return m.setSleepModeTime(4), std::string(); },
         "setSleepModeTime(4)",
         ""},
        {"setSleepTime",
         29,
         {90},
         {},
         [](ITimerManager& m) { return m.setSleepTime(90), std::string(); },
         "setSleepTime(90)",
         ""},
        {"getSleepModeTime",
         30,
         {},
         {200},
         [](ITimerManager& m) { return std::to_string(m.getSleepModeTime()); },
         "getSleepModeTime()",
         "200"},
        {"deletePastEpgTimer",
         31,
         {},
         {1},
         [](ITimerManager& m) { return yes(m.deletePastEpgTimer()); },
         "deletePastEpgTimer()",
         "true"},
        {"execEpgTimerAction",
         32,
         {},
         {1},
         [](ITimerManager& m) { return yes(m.execEpgTimerAction()); },
         "execEpgTimerAction()",
         "true"},
        {"disablePowerOffMode",
         33,
         {2},
         {},
         [](ITimerManager& m) { return m.disablePowerOffMode(2), std::string(); },
         "disablePowerOffMode(2)",
         ""},
        {"getRtcClock",
         34,
         {},
         {1700000000},
         [](ITimerManager& m) { return std::to_string(m.getRtcClock()); },
         "getRtcClock()",
         "1700000000"},
        {"getClockOffset",
         35,
         {},
         {0xffffffc4},
         [](ITimerManager& m) { return std::to_string(m.getClockOffset()); },
         "getClockOffset()",
         "-60"},
        {"setDebugMode",
         36,
         {1},
         {},
         [](ITimerManager& m) { return m.setDebugMode(true), std::string(); },
         "setDebugMode(1)",
         ""},
        {"getUTCTimeOffset",
         37,
         {},
         {3600, 0xffffe3e0, 0xffffffff},
         [](ITimerManager& m) {
             int32_t offset = 99, next = 99;
             // Unsigned, unlike its two neighbours: 0xffffffff reads as 4294967295 here, whereas
             // 0xffffe3e0 in the word before it reads as -7200.
             uint32_t change = 99;
             m.getUTCTimeOffset(offset, next, change);
             return std::to_string(offset) + " " + std::to_string(next) + " " + std::to_string(change);
         },
         "getUTCTimeOffset()",
         "3600 -7200 4294967295"},
        {"setDaylightSavingState",
         38,
         {0},
         {},
         [](ITimerManager& m) { return m.setDaylightSavingState(false), std::string(); },
         "setDaylightSavingState(0)",
         ""},
        {"getDaylightSavingState",
         39,
         {},
         {1},
         [](ITimerManager& m) { return yes(m.getDaylightSavingState()); },
         "getDaylightSavingState()",
         "true"},
    };
    return table;
}

TEST(TimerManagerRows, ProxySendsTheRequestAndReadsTheReply) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // The recorder stands in for the remote binder: it keeps the code, flags and words it is
        // sent and answers with the row's reply. The call has to come before the checks on its
        // fields.
        sp<Recorder> recorder = new Recorder(row.reply);
        sp<ITimerManager> proxy = new BpTimerManager(recorder);
        EXPECT_EQ(row.call(*proxy), row.result);
        EXPECT_EQ(recorder->transactions, 1);
        EXPECT_EQ(recorder->code, row.code);
        // Zero flags mean an ordinary two-way transaction. The one-way flag would let the call
        // return without the reply that the getters have to read.
        EXPECT_EQ(recorder->flags, 0u);
        EXPECT_EQ(recorder->sent, token(kMain) + row.request);
    }
}

TEST(TimerManagerRows, StubReadsCallsAndAnswers) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // A fresh fake for each row, so that the call count must be exactly 1 and the stored event
        // and last call are not left over from the previous row.
        sp<FakeTimerManager> service = new FakeTimerManager();
        Parcel data, reply;
        request(data, kMain, row.request);
        EXPECT_EQ(service->transact(row.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(service->calls(), 1);
        EXPECT_EQ(service->lastCall(), row.served);
        EXPECT_EQ(words(reply), row.reply);
    }
}

// Neither end of any row prints a line.
TEST(TimerManagerRows, ProxyAndStubAgreeThroughALocalBinderSilently) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        sp<FakeTimerManager> service = new FakeTimerManager();
        // The proxy is built directly around the local binder. interface_cast would find the
        // implementation in the same process and return it as it is, and the call would then skip
        // both the packing and the unpacking that this test joins together.
        sp<ITimerManager> proxy = new BpTimerManager(sp<IBinder>(service));
        // Capture starts after both objects exist and ends before the last check, so only output
        // from the call itself counts.
        OutputCapture capture;
        EXPECT_EQ(row.call(*proxy), row.result);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_EQ(service->lastCall(), row.served);
    }
}

// Each word carries bits above the width of its argument. Integers keep their low bits, so
// 0x0001ffff becomes 65535 and 0x000107e8 becomes 2024. Flags are true for any nonzero word: 0x100
// and 0x80000000 both give 1, although their low byte is zero.
TEST(TimerManagerRows, StubNarrowsSmallArgumentsToTheirDeclaredWidth) {
    struct Narrowing {
        uint32_t code;
        Words request;
        std::string served;
    };
    const Narrowing cases[] = {
        {12, {0x0001ffff}, "getNextNDayClkTimeInSeconds(65535)"},
        {20, {0x000107e8, 0x10c, 0x2ff, 0x117, 0x13b, 0x13a, 0x100}, "setClkTime({2024,12,255,23,59,58},1)"},
        {27,
         {2025, 1, 2, 7, 30, 0, 1, 5, 0x00020003, 0x1ff, 2, 0x80000000, 7},
         "setOnTime({2025,1,2,7,30,0},1,{5,3,255},1,1,7)"},
        {18,
         {0x1beef, 0x102, 0x181, 1, 2, 0x301, 0x2ffff, 0x11234, 0x10},
         "isEpgTimerSettingValid({48879,2,129,1,2,1,65535,4660,0,0,1})"},
        {38, {0x80000000}, "setDaylightSavingState(1)"},
    };
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(c.served);
        sp<FakeTimerManager> service = new FakeTimerManager();
        Parcel data, reply;
        request(data, kMain, c.request);
        EXPECT_EQ(service->transact(c.code, data, &reply, 0), NO_ERROR);
        EXPECT_EQ(service->lastCall(), c.served);
    }
}

TEST(TimerManagerRows, ProxyKeepsTheDeclaredWidthOfWhatItReads) {
    // The sleep mode is a single byte in the interface, so a reply of 300 comes back as 300 - 256
    // = 44.
    sp<Recorder> sleepMode = new Recorder({300});
    EXPECT_EQ(BpTimerManager(sleepMode).getSleepModeTime(), 44);

    // Eleven reply words, some too wide. The year keeps 16 bits, 0x12345 to 0x2345 or 9029, and
    // the month 8 bits, 0x1ff to 255. In the record, 0x10001 shrinks to 1 and 0x1ff to 255, while
    // period and boot mode are full 32-bit values.
    sp<Recorder> onTime = new Recorder({0x12345, 0x1ff, 2, 3, 4, 5, 6, 7, 0x10001, 0x1ff, 8});
    ST_TIME t = kCallerTime;
    int32_t period = 0, bootMode = 0;
    TimerOnTimeTvDes des = {0, 0, 0};
    BpTimerManager(onTime).getOnTime(t, period, des, bootMode);
    EXPECT_EQ(callArg(t), "{9029,255,2,3,4,5}");
    EXPECT_EQ(callArg(des), "{7,1,255}");
    EXPECT_EQ(period, 6);
    EXPECT_EQ(bootMode, 8);

    sp<Recorder> format = new Recorder({2});
    // A flag in a reply is true for any nonzero word, not just for 1.
    EXPECT_TRUE(BpTimerManager(format).isTimeFormat12Hrs());
}

TEST(TimerManagerRows, FailedTransactionGivesZeroesAndKeepsWhatDoesNotTravel) {
    // Every transaction on this recorder fails with DEAD_OBJECT and brings no reply words. These
    // methods return no status, so the caller sees only zeroes, false and cleared output fields.
    sp<Recorder> dead = new Recorder({}, DEAD_OBJECT);
    BpTimerManager proxy(dead);
    tm t = untouchedTm();
    proxy.getClkTime(t);
    EXPECT_EQ(callArg(t), "{0,0,0,0,0,0,0,99,99,99,KEPT}");
    EPG_EVENT_TIMER_INFO e = kEvent;
    EXPECT_FALSE(proxy.getEpgTimerEventByIndex(e, 1));
    // The fields of the short form are cleared, but 7 and 8 stay because they never travel. The
    // seven-field rule of getClkTime above works the same way.
    EXPECT_EQ(callArg(e), "{0,0,0,0,0,0,0,0,7,8,0}");
    ST_TIME on = kCallerTime;
    int32_t period = 9, bootMode = 9;
    TimerOnTimeTvDes des = {9, 9, 9};
    proxy.getOnTime(on, period, des, bootMode);
    EXPECT_EQ(callArg(on) + callArg(des) + std::to_string(period) + std::to_string(bootMode),
              "{0,0,0,0,0,0}{0,0,0}00");
    // False and 0 are also valid answers, so a caller can't tell a dead service from a 24-hour
    // format or a zero time zone through these methods.
    EXPECT_FALSE(proxy.isTimeFormat12Hrs());
    EXPECT_EQ(proxy.getTimeZone(), 0);
}

TEST(TimerManagerRows, WrongTokenIsRefusedWithoutACall) {
    for (uint32_t code = 1; code <= 39; ++code) {
        SCOPED_TRACE(code);
        sp<FakeTimerManager> service = new FakeTimerManager();
        Parcel data, reply;
        // Thirteen words are enough for the longest request, setOnTime, so no code can fail for
        // lack of data. The token is the only thing wrong, and the refusal must come before any
        // call and leave the reply empty.
        request(data, kCallback, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        EXPECT_EQ(service->transact(code, data, &reply, 0), PERMISSION_DENIED);
        EXPECT_EQ(service->calls(), 0);
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

TEST(TimerManagerRows, OtherCodesGetTheDefaultHandlingSilently) {
    // The codes just outside the valid range of 1 to 39. The token is right, so the result depends
    // on the code alone. The main stub prints nothing here, unlike the callback stub, which logs a
    // warning.
    for (uint32_t code : {0u, 40u}) {
        SCOPED_TRACE(code);
        sp<FakeTimerManager> service = new FakeTimerManager();
        Parcel data, reply;
        request(data, kMain, {1, 2});
        OutputCapture capture;
        EXPECT_EQ(service->transact(code, data, &reply, 0), UNKNOWN_TRANSACTION);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_EQ(service->calls(), 0);
    }
}

// A callback end that runs the real stub and writes down which handler was reached. Each override
// records its own literal name, so a stub that mixes up two codes produces the wrong text instead
// of passing unnoticed.
class RecordingClient : public BnTimerManagerClient {
public:
    // clang-format off
    void notify(int32_t a, int32_t b, int32_t c) override { note("notify", a, b, c); }
    void PostEvent_Template(int32_t a, int32_t b, int32_t c) override { note("PostEvent_Template", a, b, c); }
    void PostEvent_DestroyCountDown(int32_t a, int32_t b, int32_t c) override { note("PostEvent_DestroyCountDown", a, b, c); }
    void PostEvent_OneSecondBeat(int32_t a, int32_t b, int32_t c) override { note("PostEvent_OneSecondBeat", a, b, c); }
    void PostEvent_LastMinuteWarn(int32_t a, int32_t b, int32_t c) override { note("PostEvent_LastMinuteWarn", a, b, c); }
    void PostEvent_UpdateLastMinute(int32_t a, int32_t b, int32_t c) override { note("PostEvent_UpdateLastMinute", a, b, c); }
    void PostEvent_SignalLock(int32_t a, int32_t b, int32_t c) override { note("PostEvent_SignalLock", a, b, c); }
    void PostEvent_EpgTimeUp(int32_t a, int32_t b, int32_t c) override { note("PostEvent_EpgTimeUp", a, b, c); }
    void PostEvent_EpgTimerCountDown(int32_t a, int32_t b, int32_t c) override { note("PostEvent_EpgTimerCountDown", a, b, c); }
    void PostEvent_EpgTimerRecordStart(int32_t a, int32_t b, int32_t c) override { note("PostEvent_EpgTimerRecordStart", a, b, c); }
    void PostEvent_PvrNotifyRecordStop(int32_t a, int32_t b, int32_t c) override { note("PostEvent_PvrNotifyRecordStop", a, b, c); }
    void PostEvent_OadTimeScan(int32_t a, int32_t b, int32_t c) override { note("PostEvent_OadTimeScan", a, b, c); }
    void PostEvent_Power(int32_t a, int32_t b, int32_t c) override { note("PostEvent_Power", a, b, c); }
    void PostEvent_SystemClkChg(int32_t a, int32_t b, int32_t c) override { note("PostEvent_SystemClkChg", a, b, c); }
    // clang-format on
    std::vector<std::string> events;

private:
    // Formats with describeCall, which the stub test also uses for its expected text, so the two
    // can't drift apart in layout.
    void note(const char* name, int32_t a, int32_t b, int32_t c) {
        events.push_back(describeCall(name, a, b, c));
    }
};

// The fourteen events in code order: the operation that sends each, and the one the
// stub calls for it.
struct Event {
    uint32_t code;
    const char* name;
    // Pointer to a virtual member of the interface. Called through a proxy, it runs the proxy's
    // override, which lets one loop exercise all the events.
    void (ITimerManagerClient::*send)(int32_t, int32_t, int32_t);
};
// A new event needs an entry here and an override in RecordingClient, and the first unknown code
// in UnknownCodeIsLoggedUnderTheInterfaceName moves up from 15.
const Event kEvents[] = {
    {1, "notify", &ITimerManagerClient::notify},
    {2, "PostEvent_Template", &ITimerManagerClient::PostEvent_Template},
    {3, "PostEvent_DestroyCountDown", &ITimerManagerClient::PostEvent_DestroyCountDown},
    {4, "PostEvent_OneSecondBeat", &ITimerManagerClient::PostEvent_OneSecondBeat},
    {5, "PostEvent_LastMinuteWarn", &ITimerManagerClient::PostEvent_LastMinuteWarn},
    {6, "PostEvent_UpdateLastMinute", &ITimerManagerClient::PostEvent_UpdateLastMinute},
    {7, "PostEvent_SignalLock", &ITimerManagerClient::PostEvent_SignalLock},
    {8, "PostEvent_EpgTimeUp", &ITimerManagerClient::PostEvent_EpgTimeUp},
    {9, "PostEvent_EpgTimerCountDown", &ITimerManagerClient::PostEvent_EpgTimerCountDown},
    {10, "PostEvent_EpgTimerRecordStart", &ITimerManagerClient::PostEvent_EpgTimerRecordStart},
    {11, "PostEvent_PvrNotifyRecordStop", &ITimerManagerClient::PostEvent_PvrNotifyRecordStop},
    {12, "PostEvent_OadTimeScan", &ITimerManagerClient::PostEvent_OadTimeScan},
    {13, "PostEvent_Power", &ITimerManagerClient::PostEvent_Power},
    {14, "PostEvent_SystemClkChg", &ITimerManagerClient::PostEvent_SystemClkChg},
};

TEST(TimerManagerCallback, ProxySendsEachEventAsThreeWordsSynchronously) {
    for (const Event& e : kEvents) {
        SCOPED_TRACE(e.name);
        sp<Recorder> recorder = new Recorder();
        sp<ITimerManagerClient> proxy = new BpTimerManagerClient(recorder);
        OutputCapture capture;
        (proxy.get()->*e.send)(int32_t(e.code), 0, -1);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_EQ(recorder->code, e.code);
        EXPECT_EQ(recorder->flags, 0u);
        // The arguments are the event's code, 0 and -1, all different, so a changed order would
        // show. For code 8 the words after the token are 8, 0 and 0xffffffff.
        EXPECT_EQ(recorder->sent, token(kCallback) + Words({e.code, 0, 0xffffffff}));
    }
}

TEST(TimerManagerCallback, StubCallsTheHandlerOfEachCode) {
    for (const Event& e : kEvents) {
        SCOPED_TRACE(e.name);
        sp<RecordingClient> client = new RecordingClient();
        Parcel data, reply;
        request(data, kCallback, {e.code, 0, 0xffffffff});
        OutputCapture capture;
        EXPECT_EQ(client->transact(e.code, data, &reply, 0), NO_ERROR);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
        EXPECT_THAT(client->events, ElementsAre(describeCall(e.name, e.code, 0, -1)));
        // The transaction is two-way, but the events have no result, so the stub must leave the
        // reply empty.
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

TEST(TimerManagerCallback, WrongTokenIsRefusedWithoutACall) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    request(data, kMain, {1, 2, 3});
    // Code 4 is a valid event with its three words in place. Only the token, that of the main
    // interface, is wrong.
    EXPECT_EQ(client->transact(4, data, &reply, 0), PERMISSION_DENIED);
    EXPECT_TRUE(client->events.empty());
}

TEST(TimerManagerCallback, UnknownCodeIsLoggedUnderTheInterfaceName) {
    // The neighbours of the valid range 1 to 14. The right token and three arguments are sent, so
    // only the code can be the reason for the warning.
    for (uint32_t code : {0u, 15u}) {
        SCOPED_TRACE(code);
        sp<RecordingClient> client = new RecordingClient();
        Parcel data, reply;
        request(data, kCallback, {1, 2, 3});
        OutputCapture capture;
        EXPECT_EQ(client->transact(code, data, &reply, 0), UNKNOWN_TRANSACTION);
        char expected[96];
        // The pattern must match the whole line, and exactly one line is allowed. The literal
        // parentheses are escaped, the two numbers may be any digits, and the code is printed as
        // eight hex digits, so 15 appears as 0000000f.
        snprintf(expected, sizeof expected,
                 "W/ITimerManagerClient\\( [0-9]+ [0-9]+\\): Receive unknown code\\(%08x\\)", code);
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre(MatchesRegex(expected)));
        EXPECT_TRUE(client->events.empty());
    }
}

TEST(TimerManagerEntry, ConnectHandsOverTheCallbackAndReturnsTheMainInterface) {
    testsupport::expectConnectHandsOver<BpTimerManagerService, BnTimerManagerService>(
        sp<ITimerManager>(new FakeTimerManager()), sp<ITimerManagerClient>(new RecordingClient()));
    // A refused connect has no main object to pass in, so its interface type has to be named
    // explicitly as the third template argument.
    testsupport::expectRefusedConnectGivesNull<BpTimerManagerService, BnTimerManagerService, ITimerManager>(
        sp<ITimerManagerClient>(new RecordingClient()));
}

TEST(TimerManagerEntry, RequestCarriesOneBinderAfterTheToken) {
    testsupport::expectConnectRequest<BpTimerManagerService>(sp<ITimerManagerClient>(new RecordingClient()),
                                                             kEntry);
}

TEST(TimerManagerEntry, StubRefusesAWrongTokenAndOtherCodesSilently) {
    testsupport::expectEntryStubRefuses<BnTimerManagerService, ITimerManager, ITimerManagerClient>(kMain,
                                                                                                   kEntry);
}

// Binder looks for a local implementation by descriptor before it creates a proxy. The descriptor
// is thus more than a token: if it changed on one side, an in-process caller would no longer get
// the object itself.
TEST(TimerManagerInterfaces, DescriptorsAndLocalShortCut) {
    testsupport::expectDescriptorsAndLocalShortCut<ITimerManager, ITimerManagerClient, ITimerManagerService,
                                                   BpTimerManager>(sp<ITimerManager>(new FakeTimerManager()),
                                                                   kMain, kCallback, kEntry);
}

}  // namespace
