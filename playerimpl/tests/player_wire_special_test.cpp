// The rows of the player's main interface whose two sides differ on purpose or whose
// reply is not a fixed list of values: the counted audio tracks, the logo image, the
// emergency alert, the pass-through parcels, the raw images at their byte offsets,
// and what the proxies leave behind after a failed call.
#include "player_wire_recording.h"
#include "player_wire_words.h"

#include <playerimpl/IPlayerImpl.h>
#include <playerimpl/IPlayerImplService.h>

#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <testsupport/InterfaceChecks.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using android::IBinder;
using android::Parcel;
using android::sp;
using android::String8;
using namespace playertest;

namespace {

// These codes are shared by the tests that serve a request, those that check what the proxy sent,
// and the refusal test for the rows written out by hand.
constexpr uint32_t kAudioInfo = 41;
constexpr uint32_t kLogo = 106;
constexpr uint32_t kEas = 111;

// A proxy whose remote answers `answer`.
sp<IPlayerImpl> answering(const Words& answer) {
    // The proxy keeps the recorder alive, and a temporary proxy lives until the end of the
    // caller's expression, so answering(...)->call() works in one line. The recorder itself is out
    // of reach, so tests that check the request build their own.
    return new BpPlayerImpl(new Recorder(answer));
}

sp<RecordingPlayerImpl> newService() {
    return new RecordingPlayerImpl();
}

// Serves `code` with no arguments and returns the reply's words.
Words serveEmpty(const sp<RecordingPlayerImpl>& service, uint32_t code) {
    // Serves the stub directly, without a proxy, so the words returned are exactly what the
    // service side wrote.
    Parcel data, reply;
    request(data, kDescriptor, {});
    // EXPECT is used because a gtest ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(service->transact(code, data, &reply, 0), android::NO_ERROR);
    return words(reply);
}

// ---- code 41: the audio tracks ----

// Track i of RecordingPlayerImpl's answer in wire order, written out.
Words trackWords(uint32_t i) {
    // Eleven words for each track. Track 1 gives 0x101, 31, 1, 21, -11, 'a', 'b', 'd', 41, 51, 1,
    // so nearly every word changes with the index and a track stored in the wrong slot shows.
    return {0x100 + i, 30 + i, i % 2, 20 + i, uint32_t(-10 - int32_t(i)), 'a', 'b', 'c' + i, 40 + i, 50 + i, 1};
}

std::string trackText(const AudioInfo& t) {
    // This order differs from the wire's: audPid is the first word sent but the third printed, and
    // aacProfileAndLevel is the fifth sent but the first printed. The texts expected below are
    // therefore not trackWords read from left to right.
    return braces(t.aacProfileAndLevel, t.aacType, t.audPid, t.audType, t.broadcastMixAd, t.isoLangInfo.audMode,
                  t.isoLangInfo.audType, t.isoLangInfo.isoLangInfo[0], t.isoLangInfo.isoLangInfo[1],
                  t.isoLangInfo.isoLangInfo[2], t.isoLangInfo.u8IsValid);
}

class PlayerAudioInfo : public ::testing::Test {
protected:
    // A caller's record whose every byte is 0x5a, so untouched tracks show.
    DtvAudioInfo marked() {
        DtvAudioInfo r;
        // memset also fills the padding bytes, which untouched() relies on when it compares whole
        // tracks byte by byte.
        memset(&r, 0x5a, sizeof r);
        return r;
    }
    bool untouched(const AudioInfo& t) {
        const DtvAudioInfo m = marked();
        // Every track of a marked record holds the same bytes, so the first one can stand for any
        // index.
        return memcmp(&t, &m.audInfo[0], sizeof t) == 0;
    }
    DtvAudioInfo readThroughProxy(const Words& answer) {
        sp<Recorder> remote = new Recorder(answer);
        DtvAudioInfo r = marked();
        sp<IPlayerImpl>(new BpPlayerImpl(remote))->getAudioInfo(r);
        EXPECT_EQ(remote->code, kAudioInfo);
        // The request is the token alone: nothing from the caller's marked record is sent to the
        // service.
        EXPECT_EQ(remote->sent, token(kDescriptor));
        return r;
    }
};

TEST_F(PlayerAudioInfo, TwoTracksTravelAsThreeCountersAndTwentyTwoValues) {
    sp<RecordingPlayerImpl> service = newService();
    // The counters are the track count 2, the current index 1 and the channel mode -2; with two
    // tracks of eleven words the reply has 25 words.
    const Words expected = (Words{2, 1, 0xfffffffe} + trackWords(0) + trackWords(1));
    EXPECT_EQ(serveEmpty(service, kAudioInfo), expected);

    const DtvAudioInfo r = readThroughProxy(expected);
    EXPECT_EQ(str(r.audLangNum, r.currentAudioIndex, r.currentChannelMode), "2,1,-2");
    EXPECT_EQ(trackText(r.audInfo[0]), "{-10,20,256,30,0,40,50,97,98,99,1}");
    EXPECT_EQ(trackText(r.audInfo[1]), "{-11,21,257,31,1,41,51,97,98,100,1}");
    // Slots beyond the reported count must keep the caller's 0x5a bytes rather than be cleared.
    for (int i = 2; i < kDtvAudioTrackMax; ++i) EXPECT_TRUE(untouched(r.audInfo[i])) << i;
}

TEST_F(PlayerAudioInfo, CountOfZeroOrLessCarriesOnlyTheCounters) {
    // Zero, the first negative count and the smallest int16_t: a count taken as unsigned would
    // turn the last two into 65535 and 32768 tracks.
    for (int16_t count : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        SCOPED_TRACE(count);
        sp<RecordingPlayerImpl> service = newService();
        service->audioTracks = count;
        // The 16-bit count is sign-extended to a full word, so -1 travels as 0xffffffff and -32768
        // as 0xffff8000.
        const Words expected = {uint32_t(int32_t(count)), 1, 0xfffffffe};
        EXPECT_EQ(serveEmpty(service, kAudioInfo), expected);

        // Track words after a non-positive count are not read.
        const DtvAudioInfo r = readThroughProxy((expected + trackWords(0)));
        // The count is stored as reported, even though no track goes with it.
        EXPECT_EQ(r.audLangNum, count);
        EXPECT_EQ(r.currentChannelMode, -2);
        for (const AudioInfo& t : r.audInfo) EXPECT_TRUE(untouched(t));
    }
}

// A service that reports more tracks than the record holds: the counter is kept as
// reported, and only the 16 tracks the record holds are sent and stored.
TEST_F(PlayerAudioInfo, MoreThanSixteenTracksSendAndStoreSixteenAndKeepTheCount) {
    // 17 is one more than the record holds, and 32767 is the largest count an int16_t can report.
    for (int16_t count : {int16_t(17), int16_t(300), int16_t(32767)}) {
        SCOPED_TRACE(count);
        sp<RecordingPlayerImpl> service = newService();
        service->audioTracks = count;
        Words expected = {uint32_t(count), 1, 0xfffffffe};
        // The limit caps only the tracks: the reply is 3 + 16 * 11 = 179 words while its first
        // word still says 17, 300 or 32767.
        for (uint32_t i = 0; i < 16; ++i) expected = (expected + trackWords(i));
        EXPECT_EQ(serveEmpty(service, kAudioInfo), expected);
    }

    // A reply with 17 full tracks: the 17th is left unread, and nothing after the
    // record's last track changes (the two counters that follow it in memory).
    Words answer = {17, 1, 0xfffffffe};
    for (uint32_t i = 0; i < 17; ++i) answer = (answer + trackWords(i));
    const DtvAudioInfo r = readThroughProxy(answer);
    // Storing a 17th track would run past the array into the index and the mode, so 1 and -2 here
    // show that the copy stopped in time.
    EXPECT_EQ(str(r.audLangNum, r.currentAudioIndex, r.currentChannelMode), "17,1,-2");
    // The last slot in full: -10 - 15 = -25, 0x100 + 15 = 271, and 'c' + 15 = 114.
    EXPECT_EQ(trackText(r.audInfo[15]), "{-25,35,271,45,1,55,65,97,98,114,1}");
}

// Values missing from a short reply read as zero, as for any record: the reported
// tracks are all stored, and only those after the count keep their contents.
TEST_F(PlayerAudioInfo, ReplyThatEndsEarlyGivesZerosForTheReportedTracksItLacks) {
    // Five reported, two and a half sent.
    const Words answer = (Words{5, 0, 0} + trackWords(0) + trackWords(1) + Words{0x100, 30, 0, 20, 1});
    const DtvAudioInfo r = readThroughProxy(answer);
    EXPECT_EQ(r.audLangNum, 5);
    EXPECT_EQ(trackText(r.audInfo[1]), "{-11,21,257,31,1,41,51,97,98,100,1}");
    // The five words sent for this track are used (pid 256, type 30, flag 0, AAC type 20, profile
    // 1), and the six that are missing become zero.
    EXPECT_EQ(trackText(r.audInfo[2]), "{1,20,256,30,0,0,0,0,0,0,0}");
    // Tracks that were reported but not sent at all are overwritten with zeros, so the 0x5a marks
    // must be gone here.
    EXPECT_EQ(trackText(r.audInfo[3]), "{0,0,0,0,0,0,0,0,0,0,0}");
    EXPECT_EQ(trackText(r.audInfo[4]), "{0,0,0,0,0,0,0,0,0,0,0}");
    for (int i = 5; i < kDtvAudioTrackMax; ++i) EXPECT_TRUE(untouched(r.audInfo[i])) << i;
}

// ---- code 106: the logo image ----

TEST(PlayerLogoData, StubSendsTheImagePaddedTo2596BytesThenWidthHeightAndResult) {
    sp<RecordingPlayerImpl> service = newService();
    Parcel data, reply;
    request(data, kDescriptor, {});
    ASSERT_EQ(service->transact(kLogo, data, &reply, 0), android::NO_ERROR);
    // 2593 image bytes are rounded up to the next multiple of four, 2596; width, height and result
    // add three words. This is an ASSERT because the byte reads below depend on the size.
    ASSERT_EQ(reply.dataSize(), 2596u + 12u);
    const uint8_t* bytes = reply.data();
    for (size_t i = 0; i < 2593; ++i) ASSERT_EQ(bytes[i], logoByte(i)) << i;
    // The three padding bytes must be zero, not leftover memory.
    EXPECT_EQ(bytesText(bytes + 2593, 3), "0,0,0");
    // The words are read from byte 2596, behind the padded image. 4000000000 does not fit in a
    // signed int, so it shows that the height keeps its full unsigned range.
    EXPECT_EQ(words(reply, 2596), (Words{320, 4000000000u, 1}));
    // No words in the request: the operation starts from width and height 0.
    EXPECT_EQ(service->calls(), std::vector<std::string>{"getLogoData(0,0)"});
}

TEST(PlayerLogoData, StubPassesTheRequestsTwoWordsAsInitialWidthAndHeight) {
    sp<RecordingPlayerImpl> service = newService();
    Parcel data, reply;
    request(data, kDescriptor, {7, 8});
    ASSERT_EQ(service->transact(kLogo, data, &reply, 0), android::NO_ERROR);
    EXPECT_EQ(service->calls(), std::vector<std::string>{"getLogoData(7,8)"});
}

TEST(PlayerLogoData, ProxySendsNothingAndFillsExactly2593Bytes) {
    // 649 words are 2596 bytes, room for the 2593 image bytes and three bytes of padding that stay
    // zero.
    Words image(649, 0);
    memset(image.data(), 0xab, 2593);
    sp<Recorder> remote = new Recorder(image + Words{640, 480, 1});
    sp<IPlayerImpl> proxy = new BpPlayerImpl(remote);
    std::vector<uint8_t> buffer(2593 + 1, 0x11);  // one guard byte after the caller's 2593
    uint32_t width = 0, height = 0;
    EXPECT_TRUE(proxy->getLogoData(buffer.data(), width, height));
    // The two sides differ here: the stub reads an initial width and height from the request, but
    // the proxy sends neither, so a call through it starts the operation from 0 and 0.
    EXPECT_EQ(remote->sent, token(kDescriptor));
    EXPECT_EQ(std::count(buffer.begin(), buffer.end() - 1, 0xab), 2593);
    // A copy of the padded length would write three bytes too many and change this guard.
    EXPECT_EQ(buffer.back(), 0x11);
    EXPECT_EQ(str(width, height), "640,480");
}

// ---- code 111: the emergency alert ----

// Every field distinct; both arrays full although the counts say 2 and 1.
MwAtscEasInfo alert() {
    MwAtscEasInfo r{};
    // Several members are signed although their names begin with u; the proxy test expects this -1
    // and the -2 below to come back negative.
    r.u8VerNum = -1;
    r.u16EAS_EventID = -2;
    // Three characters without a terminator, so the field has to be compared by length and not as
    // a C string.
    memcpy(r.au8EAS_OriginatorCode, "PEP", 3);
    r.u8AlertTimeRemain = 3;
    r.u32EventStartTime = -4;
    r.u16EventDuration = 5;
    r.u8AlertPriority = 6;
    r.u16DetailsMajorNum = 65535;
    r.u16DetailsMinorNum = 8;
    r.u8LocationCodeCount = 2;
    for (int i = 0; i < kEasEntryMax; ++i) {
        // Each entry is different: entry 0 is 1, -1, 1000 and entry 30 is 31, -31, 1030. A shifted
        // or repeated entry therefore cannot match.
        r.astLocationCode[i] = {int8_t(i + 1), int8_t(-i - 1), int16_t(1000 + i)};
        r.astException[i] = {i % 2 == 0, uint16_t(60000 + i), uint16_t(i), int16_t(-100 - i)};
    }
    r.u8ExceptionCount = 1;
    memcpy(r.au8EAS_EventCode, "EANXY", 5);
    for (int i = 0; i < 128; ++i) r.au8NatActText[i] = static_cast<signed char>(i);
    // Runs from 255 down to 0 twice over the 512 bytes; as signed characters the first ones are
    // -1, -2, -3.
    for (int i = 0; i < 512; ++i) r.au8AlertText[i] = static_cast<signed char>(255 - i % 256);
    return r;
}

// The alert's words in wire order, then the result.
Words alertWords() {
    // The three originator characters share one little-endian word, with 'P' in the lowest byte
    // and a zero byte at the top. Together with the nine numbers that makes ten words before the
    // first array.
    Words w = {0xffffffff, 0xfffffffe, 'P' | 'E' << 8 | 'P' << 16, 3, 0xfffffffc, 5, 6, 65535, 8, 2};
    for (uint32_t i = 0; i < 31; ++i) w = (w + Words{i + 1, uint32_t(-int32_t(i) - 1), 1000 + i});
    // The exception count travels between the two arrays, and is 1 although 31 exceptions follow
    // it.
    w.push_back(1);
    for (uint32_t i = 0; i < 31; ++i) w = (w + Words{(i + 1) % 2, 60000 + i, i, uint32_t(-100 - int32_t(i))});
    // Five event code characters need two words: four in the first, then 'Y' with three zero
    // bytes. The 128 bytes of the first text follow, packed into 32 words.
    w = (w + Words{'E' | 'A' << 8 | 'N' << 16 | uint32_t('X') << 24, 'Y'} + byteRun(0, 128));
    Words text(128);
    // Four characters to a word, the first in the lowest byte: 255, 254, 253, 252 become
    // 0xfcfdfeff.
    for (size_t i = 0; i < 512; ++i) text[i / 4] |= uint32_t(255 - i % 256) << (8 * (i % 4));
    return (w + text + Words{1});
}

TEST(PlayerEmergencyAlert, StubSendsAllThirtyOneEntriesOfBothArraysWhateverTheCounts) {
    sp<RecordingPlayerImpl> service = newService();
    service->eas = alert();
    const Words reply = serveEmpty(service, kEas);
    // The parts add up to 391 words: ten leading words, 93 for locations, the exception count, 124
    // for exceptions, two for the event code, 32 and 128 for the texts, and the result.
    EXPECT_EQ(reply.size(), 10u + 31 * 3 + 1 + 31 * 4 + 2 + 32 + 128 + 1);
    EXPECT_EQ(reply, alertWords());
}

TEST(PlayerEmergencyAlert, ProxyReadsEveryFieldAndEntry) {
    sp<Recorder> remote = new Recorder(alertWords());
    sp<IPlayerImpl> proxy = new BpPlayerImpl(remote);
    MwAtscEasInfo r;
    // Filling the record first makes a field that the proxy fails to write show up as 0x5a instead
    // of a plausible zero.
    memset(&r, 0x5a, sizeof r);
    EXPECT_TRUE(proxy->getEASInProgress(&r));
    EXPECT_EQ(remote->sent, token(kDescriptor));
    const MwAtscEasInfo e = alert();
    EXPECT_EQ(str(r.u8VerNum, r.u16EAS_EventID, r.u8AlertTimeRemain, r.u32EventStartTime, r.u16EventDuration,
                  r.u8AlertPriority, r.u16DetailsMajorNum, r.u16DetailsMinorNum, r.u8LocationCodeCount,
                  r.u8ExceptionCount),
              "-1,-2,3,-4,5,6,65535,8,2,1");
    // All 31 entries are checked although the counts in the record are 2 and 1, as the proxy must
    // not use the counts to cut the arrays short.
    for (int i = 0; i < kEasEntryMax; ++i) {
        SCOPED_TRACE(i);
        const ZapiPsipEasLocationCode& l = r.astLocationCode[i];
        EXPECT_EQ(str(l.u8StateCode, l.u8CountySubdivision, l.u16CountyCode), str(i + 1, -i - 1, 1000 + i));
        const ZapiPsipEasExcetion& x = r.astException[i];
        EXPECT_EQ(str(x.bInBandRef, x.u16ExcMajorNum, x.u16ExcMinorNum, x.u16ExcOOB_SrcID),
                  str(i % 2 == 0, 60000 + i, i, -100 - i));
    }
    EXPECT_EQ(memcmp(r.au8EAS_OriginatorCode, e.au8EAS_OriginatorCode, 3), 0);
    EXPECT_EQ(memcmp(r.au8EAS_EventCode, e.au8EAS_EventCode, 5), 0);
    EXPECT_EQ(memcmp(r.au8NatActText, e.au8NatActText, 128), 0);
    EXPECT_EQ(memcmp(r.au8AlertText, e.au8AlertText, 512), 0);
}

// ---- codes 41, 106 and 111: another interface's token ----

// The rows written out by hand refuse another interface's token like the table's rows:
// -1, no call and an empty reply.
TEST(PlayerWrittenOutRows, RefuseAnotherInterfacesToken) {
    for (uint32_t code : {kAudioInfo, kLogo, kEas}) {
        SCOPED_TRACE(code);
        sp<RecordingPlayerImpl> service = newService();
        Parcel data, reply;
        request(data, "zorva.IPlayerImplClient", {2, 3});
        EXPECT_EQ(service->transact(code, data, &reply, 0), android::PERMISSION_DENIED);
        // The token is checked before the operation runs, so a refused request has no effect on
        // the service.
        EXPECT_TRUE(service->calls().empty());
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

// ---- codes 88, 101 and 107: pass-through parcels ----

struct PassThrough {
    uint32_t code;
    const char* operation;
    // A single signature for the three operations. getGingaApps has no return value, so its lambda
    // uses the comma operator to return 0 after the call.
    std::function<android::status_t(IPlayerImpl&, const Parcel&, Parcel*)> call;
};

const PassThrough kPassThrough[] = {
    {88, "getRrtInformation", [](IPlayerImpl& p, const Parcel& d, Parcel* r) { return p.getRrtInformation(d, r); }},
    {101, "getGingaApps", [](IPlayerImpl& p, const Parcel& d, Parcel* r) { return p.getGingaApps(d, r), 0; }},
    {107, "getVChipRatingInfo", [](IPlayerImpl& p, const Parcel& d, Parcel* r) { return p.getVChipRatingInfo(d, r); }},
};

TEST(PlayerPassThrough, ProxySendsTheCallersParcelAndFillsTheCallersReply) {
    for (const PassThrough& row : kPassThrough) {
        SCOPED_TRACE(row.operation);
        // The remote gives reply words and an error status together, which shows that the proxy
        // hands over both and does not drop the reply on failure.
        sp<Recorder> remote = new Recorder({9, 8}, -32);
        sp<IPlayerImpl> proxy = new BpPlayerImpl(remote);
        Parcel data, reply;
        request(data, kDescriptor, {41, 42});
        const android::status_t status = row.call(*proxy, data, &reply);
        EXPECT_EQ(status, row.code == 101 ? 0 : -32);  // getGingaApps returns nothing
        EXPECT_EQ(remote->code, row.code);
        EXPECT_EQ(remote->flags, 0u);
        // The caller wrote the token itself, and exactly one is expected here, so the proxy must
        // not add its own to these parcels.
        EXPECT_EQ(remote->sent, token(kDescriptor) + Words({41, 42}));
        EXPECT_EQ(words(reply), (Words{9, 8}));
    }
}

TEST(PlayerPassThrough, StubHandsItsParcelsToTheOperationAndDropsItsStatus) {
    for (const PassThrough& row : kPassThrough) {
        SCOPED_TRACE(row.operation);
        sp<RecordingPlayerImpl> service = newService();
        Parcel data, reply;
        request(data, kDescriptor, {41});
        EXPECT_EQ(service->transact(row.code, data, &reply, 0), android::NO_ERROR);  // the operation gave -32
        EXPECT_EQ(service->calls(), std::vector<std::string>{std::string(row.operation) + "(41)"});
        // The operation writes straight into the stub's reply parcel; nothing may follow its
        // output, neither a status nor a result word.
        EXPECT_EQ(words(reply), (Words{42} + s8(row.operation)));
    }
}

// A caller that did not begin its parcel with the token is refused by the service,
// and the refusal reaches it as the status.
TEST(PlayerPassThrough, RequestWithoutTheTokenFailsAndLeavesTheReplyEmpty) {
    for (const PassThrough& row : kPassThrough) {
        SCOPED_TRACE(row.operation);
        sp<RecordingPlayerImpl> service = newService();
        // The proxy sits on a real service object, so the request passes through the stub's token
        // check instead of a recorder.
        sp<IPlayerImpl> proxy = new BpPlayerImpl(sp<IBinder>(service));
        Parcel data, reply;
        // The parcel begins with a plain 41 where the stub expects the token.
        data.writeInt32(41);
        const android::status_t status = row.call(*proxy, data, &reply);
        EXPECT_EQ(status, row.code == 101 ? 0 : android::PERMISSION_DENIED);  // getGingaApps returns nothing
        EXPECT_EQ(reply.dataSize(), 0u);
        EXPECT_TRUE(service->calls().empty());
    }
}

// ---- raw images at their byte offsets ----

class FieldsPlayerImpl : public RecordingPlayerImpl {
public:
    bool getDTVDemodVersion(Dtv_Demod_Type, Dtv_Demod_Version* v) override {
        // Four characters without a terminator. The record is sixteen bytes of text and
        // single-byte numbers, so it has no padding.
        memcpy(v->name, "MSB1", 4);
        v->version[0] = 2, v->version[1] = 3;
        v->build[0] = 4, v->build[1] = 5;
        memcpy(v->changelist, "12345678", 8);
        return true;
    }
    bool GetDemodDVBTInfo(Dtv_Demod_DVBT_info* t) override {
        t->u16Version = 0x0201;
        // Despite its name this member is a single byte: the proxy test feeds 02 03 at offset 2
        // and expects 0x02, with the 03 falling into padding.
        t->u16DemodState = 0x03;
        t->SfoValue = 1.0f;
        t->TotalCfo = -2.0f;
        // From here on each byte's value is its own offset in the image: 0x0d0c puts 0x0c at
        // offset 12 and 0x0d at offset 13, so a moved field is easy to spot.
        t->u16ChannelLength = 0x0d0c;
        uint8_t* bytes[] = {&t->u8Fft,  &t->u8Constel,    &t->u8Gi,     &t->u8HpCr,   &t->u8LpCr,
                            &t->u8Hiearchy, &t->u8Fd,     &t->u8ChLen,  &t->u8SnrSel, &t->u8PertoneNum,
                            &t->u8DigAci, &t->u8FlagCi, &t->u8TdCoef};
        // The pointers are listed in the order of the image, so the thirteen bytes get 0x0e to
        // 0x1a at offsets 14 to 26.
        for (uint8_t i = 0; i < 13; ++i) *bytes[i] = uint8_t(0x0e + i);
        return true;
    }
    bool GetDemodDVBCInfo(Dtv_Demod_DVBC_info* c) override {
        // The values follow the offsets here too: bytes 0 to 4 hold their offset plus one, and
        // from u32IFFreq on the bytes hold the offset itself, except for the two flags, which are
        // 1.
        c->u16Version = 0x0201;
        c->u16SymbolRate = 0x0403;
        c->eQamMode = 0x05;
        c->u32IFFreq = 0x0b0a0908;
        c->bSpecInv = true;
        c->bSerialTS = true;
        c->u8SarValue = 0x0e;
        c->u32ChkScanTimeStart = 0x13121110;
        c->eLockStatus = 0x14;
        c->u16Strength = 0x1716;
        c->u16Quality = 0x1918;
        c->u32Intp = 0x1f1e1d1c;
        c->u32FcFs = 0x23222120;
        c->u8Qam = 0x24;
        c->u16SymbolRateHal = 0x2726;
        return true;
    }
};

std::vector<uint8_t> replyBytes(uint32_t code, const Words& args = {}) {
    sp<FieldsPlayerImpl> service = new FieldsPlayerImpl();
    Parcel data, reply;
    request(data, kDescriptor, args);
    EXPECT_EQ(service->transact(code, data, &reply, 0), android::NO_ERROR);
    // Copies the bytes out, because the parcel that owns them ends with this function.
    return std::vector<uint8_t>(reply.data(), reply.data() + reply.dataSize());
}

TEST(PlayerRawImages, DemodulatorRecordsTravelWithEveryFieldAtItsOffset) {
    // Padding bytes are those of the stub's zeroed local record; the result follows.
    const std::vector<uint8_t> version = {'M', 'S', 'B', '1', 2, 3, 4, 5, '1', '2', '3', '4', '5', '6', '7', '8',
                                          1, 0, 0, 0};
    EXPECT_EQ(replyBytes(90, {0}), version);
    const std::vector<uint8_t> dvbt = {0x01, 0x02, 0x03, 0,    0,    0,    0x80, 0x3f, 0,    0,    0,    0xc0,
                                       0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                       0x18, 0x19, 0x1a, 0,    1,    0,    0,    0};
    // 28 image bytes and the result word. 1.0f is 0x3f800000 and -2.0f is 0xc0000000, stored with
    // the lowest byte first; offsets 3 and 27 are padding.
    EXPECT_EQ(replyBytes(104), dvbt);
    const std::vector<uint8_t> dvbc = {0x01, 0x02, 0x03, 0x04, 0x05, 0,    0,    0,    0x08, 0x09, 0x0a, 0x0b,
                                       1,    1,    0x0e, 0,    0x10, 0x11, 0x12, 0x13, 0x14, 0,    0x16, 0x17,
                                       0x18, 0x19, 0,    0,    0x1c, 0x1d, 0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23,
                                       0x24, 0,    0x26, 0x27, 1,    0,    0,    0};
    // 40 image bytes and the result word. Zeros at offsets 5 to 7, 15, 21, 26, 27 and 37 fill the
    // gaps in front of the wider members.
    EXPECT_EQ(replyBytes(105), dvbc);
}

TEST(PlayerRawImages, ProxyReadsTheImagesIntoTheFields) {
    Dtv_Demod_DVBT_info t{};
    // Seven image words and the result. The first word, 0x03020201, is the bytes 01 02 02 03:
    // version 0x0201, state 0x02 and a padding byte that must be ignored.
    EXPECT_TRUE(answering({0x03020201, 0x3f800000, 0xc0000000, 0x0f0e0d0c, 0x13121110, 0x17161514, 0x001a1918, 1})
                    ->GetDemodDVBTInfo(&t));
    EXPECT_EQ(str(t.u16Version, t.u16DemodState, t.u16ChannelLength, t.u8Fft, t.u8Constel, t.u8TdCoef),
              str(0x0201, 0x02, 0x0d0c, 0x0e, 0x0f, 0x1a));
    EXPECT_EQ(t.SfoValue, 1.0f);
    EXPECT_EQ(t.TotalCfo, -2.0f);

    Dtv_Demod_DVBC_info c{};
    // The result word is 0, so the call returns false, yet the checks below expect every field of
    // the image to be filled in.
    EXPECT_FALSE(answering({0x04030201, 0x05, 0x0b0a0908, 0x000e0101, 0x13121110, 0x17160014, 0x1918,
                            0x1f1e1d1c, 0x23222120, 0x27260024, 0})
                     ->GetDemodDVBCInfo(&c));
    EXPECT_EQ(str(c.u16Version, c.u16SymbolRate, c.eQamMode, c.u32IFFreq, c.bSpecInv, c.bSerialTS, c.u8SarValue,
                  c.u32ChkScanTimeStart, c.eLockStatus, c.u16Strength, c.u16Quality, c.u32Intp, c.u32FcFs,
                  c.u8Qam, c.u16SymbolRateHal),
              str(0x0201, 0x0403, 5, 0x0b0a0908, 1, 1, 0x0e, 0x13121110, 0x14, 0x1716, 0x1918, 0x1f1e1d1c,
                  0x23222120, 0x24, 0x2726));
}

// ---- narrowing and failed calls ----

TEST(PlayerImplStub, NarrowsArgumentsToTheirDeclaredWidth) {
    struct Case {
        uint32_t code;
        Words request;
        const char* call;
    };
    // Only the low bits count: 0x1fffe keeps 0xfffe, which is -2; 0x180 keeps 0x80, which is -128;
    // and 0x1c8 keeps 0xc8, which is 200. 0x80000000 must still be true, which a cut to the low
    // byte would lose. In processKey the 1 is the key's high word and is dropped.
    const Case cases[] = {
        {51, {0x0001fffe}, "setManualTuneByRf(-2)"},        // i16
        {63, {0x00000180}, "setParental(-128)"},            // i8
        {92, {0x000001c8}, "setCcMode(200)"},               // u8
        {89, {0x0001ffff}, "setAntennaType(65535)"},        // u16
        {24, {0x80000000}, "setMirror(1)"},                 // bool is "not zero"
        {81, {5, 1, 0}, "processKey(5,0)"},                 // the 64-bit key keeps its low 32 bits
        {138, {0xfffffffe, 0xffffffff}, "hbbtvKeyHandler(4294967294)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        sp<RecordingPlayerImpl> service = newService();
        Parcel data, reply;
        request(data, kDescriptor, c.request);
        ASSERT_EQ(service->transact(c.code, data, &reply, 0), android::NO_ERROR);
        EXPECT_EQ(joined(service->calls()), c.call);
    }
}

TEST(PlayerImplProxy, NarrowsResultsAndRecordFieldsToTheirDeclaredWidth) {
    EXPECT_EQ(answering({0x1c8})->getCcMode(), 200);
    EXPECT_EQ(answering({0x2ffff})->getAntennaType(), 65535);
    EXPECT_TRUE(answering({2})->isSignalStable());
    VideoArcInfo arc{};
    // The third value, 0x18000, keeps 0x8000, which is -32768 in a signed halfword, and the final
    // 5 becomes a true flag, printed as 1.
    answering({0, 0, 0x18000, 0, 0, 0, 5})->getAspectRatio(arc);
    EXPECT_EQ(text(arc), "{0,0,-32768,0,0,0,1}");
}

TEST(PlayerImplProxy, FailedCallGivesZerosAndLeavesRawOutputsAsTheCallerLeftThem) {
    // The remote fails and its reply is empty, so whatever the calls below return comes from the
    // proxy's handling of missing data.
    sp<Recorder> remote = new Recorder({}, android::DEAD_OBJECT);
    sp<IPlayerImpl> proxy = new BpPlayerImpl(remote);
    EXPECT_FALSE(proxy->setCountry(1));
    EXPECT_EQ(proxy->getPhaseRange(), 0);
    // Starts with text in it, to show that a failed call replaces the old string with an empty one
    // instead of leaving it.
    String8 code("old");
    proxy->getCountryCode(code);
    EXPECT_EQ(text(code), "");
    // Filled in advance for the same reason: a record read value by value is overwritten with
    // zeros, unlike the raw images below.
    VideoInfo video = videoInfo();
    proxy->getVideoInfo(video);
    EXPECT_EQ(text(video), "{0,0,0,0,0}");

    Dtv_Demod_Version version;
    memset(&version, 0x5a, sizeof version);
    EXPECT_FALSE(proxy->getDTVDemodVersion(E_DEMOD_DVB_T, &version));
    // 0x5a is 90, so all sixteen bytes are still those the caller put there; a raw image is copied
    // only when the reply holds it.
    EXPECT_EQ(bytesText(&version, sizeof version), "90,90,90,90,90,90,90,90,90,90,90,90,90,90,90,90");
    std::vector<uint8_t> logo(kDtvLogoDataSize, 0x5a);
    uint32_t width = 1, height = 2;
    EXPECT_FALSE(proxy->getLogoData(logo.data(), width, height));
    EXPECT_EQ(std::count(logo.begin(), logo.end(), 0x5a), 2593);
    // Within one call the outputs differ: the image keeps its old bytes, while width and height
    // are read as plain words and become 0.
    EXPECT_EQ(str(width, height), "0,0");

    Parcel data, reply;
    request(data, kDescriptor, {});
    // The pass-through call returns the transport's status itself, so here the caller can tell a
    // dead service from an empty answer.
    EXPECT_EQ(proxy->getRrtInformation(data, &reply), android::DEAD_OBJECT);
}

TEST(PlayerImplInterface, DescriptorAndLocalShortCut) {
    testsupport::expectDescriptorsAndLocalShortCut<IPlayerImpl, IPlayerImplClient, IPlayerImplService,
                                                   BpPlayerImpl>(
        sp<IPlayerImpl>(newService()), "zorva.IPlayerImpl", "zorva.IPlayerImplClient",
        "zorva.IPlayerImplService");
}

}  // namespace
