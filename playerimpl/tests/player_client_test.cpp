// The PlayerImpl client through a real binderd and a fake service process: lookup and
// connection, forwarding, events with their records, the service's death, what every
// operation answers while there is no main interface, and the listener's layout.
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Clock.h>
#include <playerimpl/PlayerImpl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <testsupport/BinderdEnvironment.h>
#include <testsupport/FakeServiceControl.h>
#include <testsupport/FakeServiceTest.h>
#include <testsupport/LookupLines.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/Process.h>
#include <testsupport/VtableSlot.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "player_client_fake_control.h"
#include "player_event_recorder.h"

using namespace android;
using testing::ElementsAre;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;
using testsupport::OutputCapture;
using testsupport::splitLines;

namespace {

// Drives the PlayerImpl client against a fake service running as a separate process over binderd.
// Tests start the service through the fixture, connect clients, and use getRrtInformation as a
// side channel: it reads back what the service received, or makes the service send an event to
// that client's listener. The looked-up service is static in PlayerImpl, so clients share it and
// it can outlast one test. Other tests run without a service and check the neutral answers, the
// lookup retries and the virtual slots that already built callers rely on.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new testsupport::BinderdEnvironment);

// Turns the events a client forwards into text lines that the tests compare through events(). The
// base template records the other events; the death event is added here because PlayerImpl raises
// it locally when the service dies, not on a message from the service.
class RecordingListener : public playertest::EventRecorder<PlayerImplListener> {
public:
    // Recorded as "PostEvent_KvServiceDeadth(0,0)" when both arguments are 0, which is the line
    // the death test expects.
    void PostEvent_KvServiceDeadth(int32_t ext1, int32_t ext2) override {
        plain("PostEvent_KvServiceDeadth", ext1, ext2);
    }
};

// Reads the static service entry under PlayerImpl::mLock, because a death notification can clear
// it on another thread. The strong pointer is copied before the lock is released, so the caller
// holds its own reference even if the entry is cleared right after.
sp<IPlayerImplService> lookedUpService() {
    Mutex::Autolock _l(PlayerImpl::mLock);
    return PlayerImpl::mPlayerImplService;
}

using Words = std::vector<int32_t>;

// What the fake service reports: its counts and the last transaction it received.
struct Report {
    // Covers the transactions of all sessions together, so tests compare a value taken before an
    // action with one taken after it. Reports and event commands are not counted, so asking does
    // not change the answer.
    int32_t calls = 0;
    // Connections the service has counted, over all clients: 2 after a second
    // PlayerImpl::connect() in the same test.
    int32_t connects = 0;
    // Belongs to the most recent transaction of any session, so it must be read before another
    // client sends something.
    uint32_t lastCode = 0;
    // Argument words after the interface token, kept signed so that a negative argument such as -2
    // compares directly.
    Words lastWords;
};

// Fixture for tests that may need the fake service. startService() is left to each test, since
// some of them need the service to be absent, refusing, or started a second time.
class PlayerClientTest : public testsupport::FakeServiceTest {
protected:
    // Hands the base class the fake's program name, the service name it registers, and a predicate
    // that is true once PlayerImpl holds no looked-up service. That entry is static, so a proxy to
    // a dead service could otherwise be carried from one test into the next.
    PlayerClientTest()
        : FakeServiceTest("player_client_fake_service", "zorva.PlayerImpl",
                          [] { return lookedUpService() == nullptr; }) {}

    // A command of player_client_fake_control.h through the pass-through getRrtInformation.
    static Words command(PlayerImpl& client, const Words& words) {
        // The control object gets the descriptor for the token and a function that does the
        // transfer. The lambda holds the client by reference, which is fine because the control
        // object lives only until this method returns.
        const testsupport::FakeServiceControl control(IPlayerImpl::descriptor,
                                                      [&client](const Parcel& request, Parcel* reply) {
                                                          // Uses an operation that passes request and reply
                                                          // through unchanged, so commands need no extra
                                                          // binder interface. It also means that a
                                                          // disconnected client cannot carry commands; tests
                                                          // then ask through a second, connected client.
                                                          return client.getRrtInformation(request, reply);
                                                      });
        // Returns the reply as plain words; what they mean depends on the command, and report()
        // does the decoding for kReport.
        return control.command(words);
    }
    // Decodes the kReport reply. After setCountry(7) on a first connection the words end in 1, 62,
    // 1, 7: one connection, code 62, one argument word, and the argument 7.
    static Report report(PlayerImpl& client) {
        const Words w = command(client, {playertest::kReport});
        Report r;
        // Guards the fixed indexes below. A reply of exactly four words is valid and means that
        // the last transaction had no arguments; a shorter one leaves the report at its zero
        // defaults.
        if (w.size() < 4) return r;
        r.calls = w[0];
        r.connects = w[1];
        // The code travels as a signed word like the rest and is turned back into the unsigned
        // type that transaction codes have.
        r.lastCode = uint32_t(w[2]);
        // Starts at 4 because w[3] is only the number of argument words; the arguments themselves
        // follow it up to the end of the reply.
        r.lastWords.assign(w.begin() + 4, w.end());
        return r;
    }
    // Makes the service send one event to this client and returns once the client has handled it,
    // so a test can check the listener straight afterwards without polling. The service sends from
    // a thread of its own, so the event runs on a binder pool thread here while the caller is
    // still waiting.
    static void sendEvent(PlayerImpl& client, uint32_t code, Words words) {
        // Puts the command and the event code in front of the event's own words: {1, 1} becomes
        // {kSendEvent, code, 1, 1}. The vector was passed by value, so the caller's copy is not
        // touched.
        words.insert(words.begin(), {playertest::kSendEvent, int32_t(code)});
        // The reply is needed only as the sign that the event was handled; its words are dropped.
        command(client, words);
    }
};

// Chosen over the template below for bool, since a plain function wins when both match exactly.
// Prints "1" or "0".
std::string text(bool v) {
    return std::to_string(v);
}
// Takes part only for integral types, so a String8 goes to its own overload and a type without a
// text form fails to compile.
template <class T>
std::enable_if_t<std::is_integral_v<T>, std::string> text(T v) {
    // Widening to 64 bits keeps small unsigned results as they are: a 16-bit 65535 prints as 65535
    // and not as -1, and an 8-bit value prints as a number and not as a character.
    return std::to_string(int64_t(v));
}
// The quotes tell a string result from a number, and a string that still holds "kept" from the
// bare word that Kept::text() gives.
std::string text(const String8& s) {
    return std::string("\"") + s.c_str() + "\"";
}

// Checks the path of a call in both directions: the result the caller sees, and the code and
// argument words that the service received. It then connects a second client to show that the
// lookup is shared while the connection is not.
TEST_F(PlayerClientTest, ConnectForwardsToTheServiceAndASecondConnectReusesTheLookup) {
    startService();
    sp<PlayerImpl> first = PlayerImpl::connect();
    ASSERT_NE(first, nullptr);
    // Kept for comparison after the second connect; holding the strong pointer also rules out a
    // new proxy appearing at the same address.
    const sp<IPlayerImplService> looked = lookedUpService();
    ASSERT_NE(looked, nullptr);

    // The fake answers each transaction with its code.
    struct Forwarded {
        const char* what;
        // Wraps the call so that operations with different argument and result types fit in one
        // table; text() brings their results to one form.
        std::function<std::string()> call;
        // Follows from the fake answering with the code: an int operation such as getAntennaType
        // gives "91", while bool operations turn any nonzero code into "1", as isSignalStable does
        // with 12.
        std::string result;
        uint32_t code;
        // Expected argument words without the interface token; empty for an operation that takes
        // no arguments.
        Words words;
    };
    // The table's lambdas capture this reference, so first must stay alive until the loop has
    // finished.
    PlayerImpl& p = *first;
    const Forwarded cases[] = {
        {"setCountry", [&] { return text(p.setCountry(7)); }, "1", 62, {7}},
        {"switchDtvRoute", [&] { return text(p.switchDtvRoute(-2)); }, "1", 59, {-2}},
        {"isSignalStable", [&] { return text(p.isSignalStable()); }, "1", 12, {}},
        {"getAntennaType", [&] { return text(p.getAntennaType()); }, "91", 91, {}},
        {"getCurrentEventStatus", [&] { return text(p.getCurrentEventStatus(5)); }, "103", 103, {5}},
    };
    for (const Forwarded& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.result);
        // Asked for right after the call, while that call is still the last transaction the
        // service has seen. The request for the report is itself a command and does not replace
        // it.
        const Report r = report(p);
        EXPECT_EQ(r.lastCode, c.code);
        EXPECT_EQ(r.lastWords, c.words);
    }

    // Each connect gives a new client object with its own connection, while the static service
    // entry is reused.
    sp<PlayerImpl> second = PlayerImpl::connect();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(lookedUpService(), looked);  // no new lookup
    EXPECT_EQ(PlayerImpl::getPlayerImplService(), looked);
    // Sent through the second client, so it also shows that this connection carries transactions;
    // the count has gone from 1 to 2.
    EXPECT_EQ(report(*second).connects, 2);
    // The fake answers with the transaction code, 6 here. An unconnected client would have given
    // -1.
    EXPECT_EQ(second->getPhaseRange(), 6);
}

// A caller's object before the call, so that the table can show nothing was written.
template <class T>
struct Kept {
    // Filling with memset and comparing with memcmp is valid only for such types. Structures with
    // string members are handled in the table by presetting one string to "kept" instead.
    static_assert(std::is_trivially_copyable_v<T>, "compared as bytes");
    // Sets padding bytes as well, so text() can compare the whole object. The cast to void* keeps
    // compilers from warning about memset on a class type.
    Kept() { std::memset(static_cast<void*>(&value), 0xa5, sizeof value); }
    // Compares the bytes and never reads value as a T, which matters for a type such as bool,
    // where 0xa5 is not a valid value. One changed byte is enough for "changed".
    std::string text() const {
        unsigned char pattern[sizeof(T)];
        std::memset(pattern, 0xa5, sizeof pattern);
        return std::memcmp(&value, pattern, sizeof pattern) == 0 ? "kept" : "changed";
    }
    // Handed by reference or pointer to the operation under test, as its output parameter.
    T value;
};

// A pass-through request: the interface token alone.
struct TokenOnly : Parcel {
    // The pass-through operations take a request that the caller has already started, so the token
    // has to be written here; the client's other operations take plain arguments.
    TokenOnly() { writeInterfaceToken(IPlayerImpl::descriptor); }
};

// What each operation answers while the client has no main interface, and that it
// leaves its output parameters and prints nothing.
void expectNotConnected(PlayerImpl& p) {
    // One row per forwarding operation. Numbers and flags are compared as text, output parameters
    // as "kept". The two operations that return a status give DEAD_OBJECT, and the pass-through
    // replies start with one int32, so a size of 4 shows that nothing was added or removed. Note
    // that getAntennaType answers 65535 where others answer -1. A new operation needs a row here
    // and an entry in the PlayerImpl layout test, since neither list is derived from the class.
    struct Case {
        const char* what;
        // Builds its output objects inside the call, so no row sees what an earlier one left
        // behind. It captures p by reference and is used only within this function.
        std::function<std::string()> call;
        // Result first, then the state of each output parameter, separated by spaces: "0 kept
        // kept" is a false or zero result with two untouched outputs. Operations without either
        // give an empty text.
        std::string result;
    };
    // clang-format off
    const Case cases[] = {
        {"startPcModeAtuoTune", [&] { const auto result = p.startPcModeAtuoTune(); return text(result); }, "0"},
        {"closeTeletext", [&] { const auto result = p.closeTeletext(); return text(result); }, "0"},
        {"stopCc", [&] { const auto result = p.stopCc(); return text(result); }, "0"},
        {"getAspectRatio", [&] { Kept<VideoArcInfo> info; p.getAspectRatio(info.value); return info.text(); }, "kept"},
        {"getPhaseRange", [&] { const auto result = p.getPhaseRange(); return text(result); }, "-1"},
        {"getVideoInfo", [&] { Kept<VideoInfo> infoOut; p.getVideoInfo(infoOut.value); return infoOut.text(); }, "kept"},
        {"getVideoStandard", [&] { const auto result = p.getVideoStandard(); return text(result); }, "-1"},
        {"getVideoStandardDetectionState", [&] { const auto result = p.getVideoStandardDetectionState(); return text(result); }, "-1"},
        {"doesCcExist", [&] { const auto result = p.doesCcExist(); return text(result); }, "0"},
        {"isHdmiMode", [&] { const auto result = p.isHdmiMode(); return text(result); }, "0"},
        {"isSignalStable", [&] { const auto result = p.isSignalStable(); return text(result); }, "0"},
        {"hasTeletextSignal", [&] { const auto result = p.hasTeletextSignal(); return text(result); }, "0"},
        {"hasTeletextClockSignal", [&] { const auto result = p.hasTeletextClockSignal(); return text(result); }, "0"},
        {"isTeletextDisplayed", [&] { const auto result = p.isTeletextDisplayed(); return text(result); }, "0"},
        {"isTeletextSubtitleChannel", [&] { const auto result = p.isTeletextSubtitleChannel(); return text(result); }, "0"},
        {"openTeletext", [&] { const auto result = p.openTeletext(1); return text(result); }, "0"},
        {"sendTeletextCommand", [&] { const auto result = p.sendTeletextCommand(1); return text(result); }, "0"},
        {"openPAT", [&] { const auto result = p.openPAT(1); return text(result); }, "0"},
        {"setHPosition", [&] { const auto result = p.setHPosition(1); return text(result); }, "0"},
        {"setPhase", [&] { const auto result = p.setPhase(1); return text(result); }, "0"},
        {"setSize", [&] { const auto result = p.setSize(1); return text(result); }, "0"},
        {"setVPosition", [&] { const auto result = p.setVPosition(1); return text(result); }, "0"},
        {"startCc", [&] { const auto result = p.startCc(); return text(result); }, "0"},
        {"setMirror", [&] { const auto result = p.setMirror(1); return text(result); }, "0"},
        {"disableAutoScartOut", [&] { const auto result = p.disableAutoScartOut(); return text(result); }, "0"},
        {"enableAutoScartOut", [&] { const auto result = p.enableAutoScartOut(); return text(result); }, "0"},
        {"sendMheg5Command", [&] { const auto result = p.sendMheg5Command(1); return text(result); }, "0"},
        {"sendMheg5IcsCommand", [&] { const auto result = p.sendMheg5IcsCommand(1, 1); return text(result); }, "0"},
        {"isMheg5Running", [&] { const auto result = p.isMheg5Running(); return text(result); }, "0"},
        {"initOfflineDetection", [&] { p.initOfflineDetection(); return std::string(); }, ""},
        {"detectInputSource", [&] { const auto result = p.detectInputSource(1); return text(result); }, "0"},
        {"setHDMIGPIO", [&] { Kept<int32_t> u16GPIO; const auto result = p.setHDMIGPIO(&u16GPIO.value); return text(result) + " " + u16GPIO.text(); }, "0 kept"},
        {"setCcMode", [&] { p.setCcMode(1); return std::string(); }, ""},
        {"getCcMode", [&] { const auto result = p.getCcMode(); return text(result); }, "0"},
        {"getAirChannelType", [&] { const auto result = p.getAirChannelType(); return text(result); }, "0"},
        {"getStatus", [&] { const auto result = p.getStatus(1); return text(result); }, "0"},
        {"exitPreviewCC", [&] { const auto result = p.exitPreviewCC(); return text(result); }, "0"},
        {"createPreviewCCWindow", [&] { const auto result = p.createPreviewCCWindow(); return text(result); }, "0"},
        {"drawPreviewCC", [&] { Kept<DTV_CaptionSettingOption_Type> pccOpt; const auto result = p.drawPreviewCC(&pccOpt.value); return text(result) + " " + pccOpt.text(); }, "0 kept"},
        {"disableAft", [&] { const auto result = p.disableAft(); return text(result); }, "0"},
        {"enableAft", [&] { const auto result = p.enableAft(); return text(result); }, "0"},
        {"initAtvVif", [&] { p.initAtvVif(); return std::string(); }, ""},
        {"isAftEnabled", [&] { const auto result = p.isAftEnabled(); return text(result); }, "0"},
        {"saveAtvProgram", [&] { const auto result = p.saveAtvProgram(1); return text(result); }, "0"},
        {"setChannelChangeFreezeMode", [&] { p.setChannelChangeFreezeMode(1); return std::string(); }, ""},
        {"StartAutoStandardDetection", [&] { p.StartAutoStandardDetection(); return std::string(); }, ""},
        {"ForceVideoStandard", [&] { p.ForceVideoStandard(1); return std::string(); }, ""},
        {"getAudioInfo", [&] { Kept<DtvAudioInfo> audioInfoOut; p.getAudioInfo(audioInfoOut.value); return audioInfoOut.text(); }, "kept"},
        {"getRfInfo", [&] { RfInfo rfInfoOut{}; rfInfoOut.rfName = "kept"; p.getRfInfo(1, 1, rfInfoOut); return text(rfInfoOut.rfName); }, "\"kept\""},
        {"playCurrentProgram", [&] { const auto result = p.playCurrentProgram(); return text(result); }, "0"},
        {"setManualTuneByFreq", [&] { const auto result = p.setManualTuneByFreq(1); return text(result); }, "0"},
        {"setManualTuneByRf", [&] { const auto result = p.setManualTuneByRf(1); return text(result); }, "0"},
        {"changeManualScanRF", [&] { const auto result = p.changeManualScanRF(1); return text(result); }, "0"},
        {"switchAudioTrack", [&] { p.switchAudioTrack(1); return std::string(); }, ""},
        {"setAudioMode", [&] { const auto result = p.setAudioMode(1); return text(result); }, "0"},
        {"getCurrentMuxInfo", [&] { Kept<DvbMuxInfo> DMuxInfo; p.getCurrentMuxInfo(DMuxInfo.value); return DMuxInfo.text(); }, "kept"},
        {"getDtvRouteCount", [&] { const auto result = p.getDtvRouteCount(); return text(result); }, "-1"},
        {"getMuxInfoByProgramNumber", [&] { Kept<DvbMuxInfo> DMuxInfo; p.getMuxInfoByProgramNumber(1, 1, DMuxInfo.value); return DMuxInfo.text(); }, "kept"},
        {"setDtvRoute", [&] { p.setDtvRoute(1); return std::string(); }, ""},
        {"setFavoriteRegion", [&] { p.setFavoriteRegion(1); return std::string(); }, ""},
        {"switchDtvRoute", [&] { const auto result = p.switchDtvRoute(1); return text(result); }, "0"},
        {"unlockChannel", [&] { const auto result = p.unlockChannel(); return text(result); }, "0"},
        {"getCountryCode", [&] { String8 codeOut("kept"); p.getCountryCode(codeOut); return text(codeOut); }, "\"kept\""},
        {"setCountry", [&] { const auto result = p.setCountry(1); return text(result); }, "0"},
        {"setParental", [&] { p.setParental(1); return std::string(); }, ""},
        {"getLanguageCode", [&] { String8 codeOut("kept"); p.getLanguageCode(codeOut); return text(codeOut); }, "\"kept\""},
        {"enableAutoClock", [&] { p.enableAutoClock(); return std::string(); }, ""},
        {"disableAutoClock", [&] { p.disableAutoClock(); return std::string(); }, ""},
        {"getMheg5PfgContent", [&] { String8 pstUIContentOut("kept"); p.getMheg5PfgContent(pstUIContentOut); return text(pstUIContentOut); }, "\"kept\""},
        {"setTimeZone", [&] { p.setTimeZone(1); return std::string(); }, ""},
        {"setDebugMode", [&] { p.setDebugMode(1); return std::string(); }, ""},
        {"getCurrentSignalInformation", [&] { ProgramSignalInfo info{}; info.networkName = "kept"; p.getCurrentSignalInformation(info); return text(info.networkName); }, "\"kept\""},
        {"getNitFrequencyByDtvRegion", [&] { Kept<uint32_t> u32NITFreq; Kept<uint32_t> u32NITFreq2; const auto result = p.getNitFrequencyByDtvRegion(1, u32NITFreq.value, u32NITFreq2.value); return text(result) + " " + u32NITFreq.text() + " " + u32NITFreq2.text(); }, "0 kept kept"},
        {"getChinaDvbcRegion", [&] { const auto result = p.getChinaDvbcRegion(); return text(result); }, "-1"},
        {"setChinaDvbcRegion", [&] { p.setChinaDvbcRegion(1); return std::string(); }, ""},
        {"getAntennaType", [&] { const auto result = p.getAntennaType(); return text(result); }, "65535"},
        {"autostartApplication", [&] { const auto result = p.autostartApplication(); return text(result); }, "0"},
        {"startApplication", [&] { const auto result = p.startApplication(1, 1); return text(result); }, "0"},
        {"stopApplication", [&] { const auto result = p.stopApplication(); return text(result); }, "0"},
        {"enableGinga", [&] { const auto result = p.enableGinga(); return text(result); }, "0"},
        {"disableGigna", [&] { const auto result = p.disableGigna(); return text(result); }, "0"},
        {"isGingaEnabled", [&] { const auto result = p.isGingaEnabled(); return text(result); }, "0"},
        {"isGingaRunning", [&] { const auto result = p.isGingaRunning(); return text(result); }, "0"},
        {"processKey", [&] { const auto result = p.processKey(1, 1); return text(result); }, "0"},
        {"getGingaApps", [&] { TokenOnly request; Parcel reply; reply.writeInt32(7); p.getGingaApps(request, &reply); return std::to_string(reply.dataSize()); }, "4"},
        {"setCurrentEventStatus", [&] { p.setCurrentEventStatus(1, 1); return std::string(); }, ""},
        {"getCurrentEventStatus", [&] { const auto result = p.getCurrentEventStatus(1); return text(result); }, "-1"},
        {"setVChipGuideline", [&] { const auto result = p.setVChipGuideline(1, 1, 1, 1); return text(result); }, "0"},
        {"setEasProgressDone", [&] { p.setEasProgressDone(); return std::string(); }, ""},
        {"setEasAudioDesired", [&] { p.setEasAudioDesired(1); return std::string(); }, ""},
        {"getEasProgressSatus", [&] { const auto result = p.getEasProgressSatus(); return text(result); }, "0"},
        {"getEASInProgress", [&] { Kept<MwAtscEasInfo> stEAS; const auto result = p.getEASInProgress(&stEAS.value); return text(result) + " " + stEAS.text(); }, "0 kept"},
        {"getCurrentVChipBlockStatus", [&] { Kept<bool> IsLock; const auto result = p.getCurrentVChipBlockStatus(&IsLock.value); return text(result) + " " + IsLock.text(); }, "0 kept"},
        {"enterPassToUnlockUnratedByUser", [&] { const auto result = p.enterPassToUnlockUnratedByUser(1); return text(result); }, "0"},
        {"enterPassToUnlockByUser", [&] { const auto result = p.enterPassToUnlockByUser(1); return text(result); }, "0"},
        {"getCurrentRatingInformation", [&] { const auto result = p.getCurrentRatingInformation(); return text(result); }, "\"\""},
        {"setAudioMute", [&] { const auto result = p.setAudioMute(1, 1); return text(result); }, "0"},
        {"getRrtInformation", [&] { TokenOnly request; Parcel reply; reply.writeInt32(7); const auto result = p.getRrtInformation(request, &reply); return text(result) + " " + std::to_string(reply.dataSize()); }, std::to_string(DEAD_OBJECT) + " 4"},
        {"setAntennaType", [&] { p.setAntennaType(1); return std::string(); }, ""},
        {"getDTVDemodVersion", [&] { Kept<Dtv_Demod_Version> tDemodVersion; const auto result = p.getDTVDemodVersion(E_DEMOD_DVB_C, &tDemodVersion.value); return text(result) + " " + tDemodVersion.text(); }, "0 kept"},
        {"GetDemodDVBTInfo", [&] { Kept<Dtv_Demod_DVBT_info> pstDtvDemodDvbtInfo; const auto result = p.GetDemodDVBTInfo(&pstDtvDemodDvbtInfo.value); return text(result) + " " + pstDtvDemodDvbtInfo.text(); }, "0 kept"},
        {"GetDemodDVBCInfo", [&] { Kept<Dtv_Demod_DVBC_info> pstDtvDemodDvbcInfo; const auto result = p.GetDemodDVBCInfo(&pstDtvDemodDvbcInfo.value); return text(result) + " " + pstDtvDemodDvbcInfo.text(); }, "0 kept"},
        {"setAutoSync", [&] { const auto result = p.setAutoSync(1); return text(result); }, "0"},
        {"getLogoData", [&] { Kept<std::array<uint8_t, kDtvLogoDataSize>> u8Data; Kept<uint32_t> u32imageWidth; Kept<uint32_t> u32imageHeight; const auto result = p.getLogoData(u8Data.value.data(), u32imageWidth.value, u32imageHeight.value); return text(result) + " " + u8Data.text() + " " + u32imageWidth.text() + " " + u32imageHeight.text(); }, "0 kept kept kept"},
        {"getVChipRatingInfo", [&] { TokenOnly request; Parcel reply; reply.writeInt32(7); const auto result = p.getVChipRatingInfo(request, &reply); return text(result) + " " + std::to_string(reply.dataSize()); }, std::to_string(DEAD_OBJECT) + " 4"},
        {"getCurrentSatelliteCount", [&] { const auto result = p.getCurrentSatelliteCount(); return text(result); }, "0"},
        {"getSatelliteInfo", [&] { Dtv_DVBS_Satellite_Info info{}; info.sSatName = "kept"; const auto result = p.getSatelliteInfo(1, info); return text(result) + " " + text(info.sSatName); }, "0 \"kept\""},
        {"getCurrentSatelliteNumber", [&] { const auto result = p.getCurrentSatelliteNumber(); return text(result); }, "0"},
        {"setCurrentSatelliteNumber", [&] { const auto result = p.setCurrentSatelliteNumber(1); return text(result); }, "0"},
        {"getTransponderCount", [&] { const auto result = p.getTransponderCount(1); return text(result); }, "0"},
        {"getCurrentTransponderNumber", [&] { const auto result = p.getCurrentTransponderNumber(); return text(result); }, "0"},
        {"setCurrentTransponderNumber", [&] { const auto result = p.setCurrentTransponderNumber(1); return text(result); }, "0"},
        {"getTransponderInfo", [&] { Kept<Dtv_DVBS_Transponder_Info> info; const auto result = p.getTransponderInfo(1, 1, info.value); return text(result) + " " + info.text(); }, "0 kept"},
        {"updateSatelliteInfo", [&] { const Dtv_DVBS_Satellite_Info info{}; const auto result = p.updateSatelliteInfo(1, info); return text(result); }, "0"},
        {"updateTransponderInfo", [&] { const Dtv_DVBS_Transponder_Info info{}; const auto result = p.updateTransponderInfo(1, 1, info); return text(result); }, "0"},
        {"addSatelliteInfo", [&] { const Dtv_DVBS_Satellite_Info info{}; const auto result = p.addSatelliteInfo(info); return text(result); }, "0"},
        {"addTransponderInfo", [&] { const Dtv_DVBS_Transponder_Info info{}; const auto result = p.addTransponderInfo(1, info); return text(result); }, "0"},
        {"deleteSatelliteInfo", [&] { const auto result = p.deleteSatelliteInfo(1); return text(result); }, "0"},
        {"deleteTransponderInfo", [&] { const auto result = p.deleteTransponderInfo(1, 1); return text(result); }, "0"},
        {"verifySlotFrequency", [&] { const auto result = p.verifySlotFrequency(); return text(result); }, "0"},
        {"setDishLNBPowerMode", [&] { const auto result = p.setDishLNBPowerMode(1); return text(result); }, "0"},
        {"setDish22KMode", [&] { const auto result = p.setDish22KMode(1); return text(result); }, "0"},
        {"setDishToneburstMode", [&] { const auto result = p.setDishToneburstMode(1); return text(result); }, "0"},
        {"setDiSEqCSwitchPort", [&] { const auto result = p.setDiSEqCSwitchPort(1, 1); return text(result); }, "0"},
        {"sendDiSEqCMotorCommand", [&] { const auto result = p.sendDiSEqCMotorCommand(1); return text(result); }, "0"},
        {"getUserLocationCount", [&] { const auto result = p.getUserLocationCount(); return text(result); }, "0"},
        {"getUserLocationInfo", [&] { Dtv_DVBS_Location_Info info{}; info.locationName = "kept"; const auto result = p.getUserLocationInfo(1, info); return text(result) + " " + text(info.locationName); }, "0 \"kept\""},
        {"isHbbTVEnabled", [&] { const auto result = p.isHbbTVEnabled(); return text(result); }, "0"},
        {"isAnyHbbTVApplicationRunning", [&] { const auto result = p.isAnyHbbTVApplicationRunning(); return text(result); }, "0"},
        {"hbbtvKeyHandler", [&] { const auto result = p.hbbtvKeyHandler(1); return text(result); }, "0"},
        {"setCookiesEnabledAttribute", [&] { p.setCookiesEnabledAttribute(); return std::string(); }, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Adds the operation's name to a failure, which would otherwise show only the loop's line.
        SCOPED_TRACE(c.what);
        // A new capture for each row ties unexpected output to the operation that printed it.
        OutputCapture capture;
        // The result is stored first and compared only after the capture has ended, so a failure
        // message is not swallowed by the capture.
        const std::string result = c.call();
        EXPECT_EQ(capture.finish(), "");
        EXPECT_EQ(result, c.result);
    }
}

// The client is built directly, without connect(), and no service is started, so the answers have
// to come from the client alone.
TEST_F(PlayerClientTest, NeverConnectedClientAnswersEveryOperationAtOnce) {
    sp<PlayerImpl> client = new PlayerImpl();
    expectNotConnected(*client);
}

// Covers the other way to have no main interface: the client had one and gave it up. The service
// is still running here, so a call that was wrongly forwarded would show up in its count.
TEST_F(PlayerClientTest, DisconnectedClientAnswersEveryOperationWithoutATransaction) {
    startService();
    // Stays connected to ask for reports, since client can no longer carry a command once it has
    // disconnected.
    sp<PlayerImpl> control = PlayerImpl::connect();
    sp<PlayerImpl> client = PlayerImpl::connect();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(client, nullptr);
    client->disconnect();
    // Taken after disconnect(), so the disconnect transaction is already included in the count
    // that is compared at the end.
    const Report before = report(*control);
    // Shows that disconnect() reached the service, and so that the client really was connected
    // before.
    EXPECT_EQ(before.lastCode, uint32_t(IPlayerImpl::DISCONNECT));
    expectNotConnected(*client);
    // An equal count means that none of the table's operations sent a transaction. The reports in
    // between are commands and are not counted.
    EXPECT_EQ(report(*control).calls, before.calls);
}

// A repeated disconnect must not send a second DISCONNECT. The count grows by one for the first
// call and then stays the same.
TEST_F(PlayerClientTest, SecondDisconnectDoesNothing) {
    startService();
    sp<PlayerImpl> control = PlayerImpl::connect();
    sp<PlayerImpl> client = PlayerImpl::connect();
    ASSERT_NE(client, nullptr);
    // Read after both connects, so only what client does from here on makes a difference.
    const int32_t before = report(*control).calls;
    client->disconnect();
    EXPECT_EQ(report(*control).calls, before + 1);
    client->disconnect();
    EXPECT_EQ(report(*control).calls, before + 1);
}

// The service's proxy in another process, this process's stub and the client's
// forwarding: each record arrives whole, and a value event carries the number.
TEST_F(PlayerClientTest, EventsWithTheirRecordsReachOnlyAnInstalledListener) {
    // The events below differ in their layout: some start with a record and end with a value,
    // others are just two or three plain words. The expected list at the end has one line for each
    // event sent while the listener was installed.
    startService();
    sp<PlayerImpl> client = PlayerImpl::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    sendEvent(*client, IPlayerImplClient::EVENT_SIGNAL_LOCK, {1, 1});  // no listener yet: dropped
    // From here on events are passed on; the one sent before is not stored and delivered later, as
    // the final list shows.
    client->setListener(listener);

    // The first five words form the record and the last one, 7, arrives as the event's second
    // argument: "({42,45200,12,3,1},7)".
    sendEvent(*client, IPlayerImplClient::EVENT_ATV_AUTO_TUNING_SCAN_INFO, {42, 45200, 12, 3, 1, 7});
    // Ten record words and the value 0. The tenth is sent as -1 and read back as 4294967295,
    // because that field is unsigned; 65535 in the seventh shows that a large value is not cut
    // short or given a sign.
    sendEvent(*client, IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO,
              {8, 34, 100, 12, 3, 1, 65535, 80, 474000, -1, 0});
    // Eleven record words, then the value. The value is -4 to show that it keeps its sign next to
    // the record.
    sendEvent(*client, IPlayerImplClient::EVENT_HBBTV_UI_EVENT, {5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -4});
    // Has no record: both words go straight through as the two arguments.
    sendEvent(*client, IPlayerImplClient::EVENT_PVR_NOTIFY_RECORD_SIZE, {4096, 2});
    // The three-argument event, which goes to notify(). With -1 and 65536 it would show a lost
    // sign or a cut to 16 bits.
    sendEvent(*client, IPlayerImplClient::NOTIFY_CALLBACK, {3, -1, 65536});
    {
        // Limits the capture to this one event, so the expected line cannot be mixed with output
        // from the events around it.
        OutputCapture capture;
        sendEvent(*client, IPlayerImplClient::EVENT_OP_REFRESH_QUERY, {6, 9});
        EXPECT_THAT(splitLines(capture.finish()), ElementsAre("Receive EVENT_OP_REFRESH_QUERY"));
    }
    // Removing the listener must stop delivery while the client stays connected; the next event is
    // still handled by the client but reaches nobody.
    client->setListener(nullptr);
    sendEvent(*client, IPlayerImplClient::EVENT_SIGNAL_LOCK, {2, 2});

    // Exact and in order. Each sendEvent waits for its event to be handled, so the order is that
    // of the calls. Neither SignalLock event is in the list, as both came while no listener was
    // set.
    EXPECT_THAT(listener->events(),
                ElementsAre("PostEvent_AtvAutoTuning({42,45200,12,3,1},7)",
                            "PostEvent_DtvAutoTuning({8,34,100,12,3,1,65535,80,474000,4294967295},0)",
                            "PostEvent_HbbtvEvent({5,1,2,3,4,5,6,7,8,9,10},-4)", "PostEvent_PvrRecordSize(4096,2)",
                            "notify(3,-1,65536)", "PostEvent_OPRefreshQuery(6,9)"));
}

// Holds each digital scan event until two are being handled at once, then reads the
// record through the accessor.
class MeetingListener : public RecordingListener {
public:
    // Runs on a binder pool thread for each event. The inner block ends before the record is read,
    // so the mutex is free by then and two handlers can read their records at the same time.
    void PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) override {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            // Changed under mMutex. The second handler raises it to 2, so its own wait ends at
            // once, and the notification below wakes the first.
            ++mInside;
            mChanged.notify_all();
            // wait_for releases the mutex while it sleeps; otherwise the second handler could not
            // get in. The time limit keeps a lone event from blocking its pool thread, and the
            // sendEvent waiting for it, for ever.
            met = mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mInside >= 2; });
        }
        // Reads the record only after the wait, when a second event may already have brought its
        // own. A record kept in one shared place would be overwritten by then.
        RecordingListener::PostEvent_DtvAutoTuning(ext1, ext2);
    }
    // Written by handlers on pool threads and read by the test's thread, hence atomic.
    std::atomic<bool> met{false};

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Guarded by mMutex; the wait's condition reads it with the lock held.
    int mInside = 0;
};

// Two record events handled on two pool threads at once: each handler finds its own
// record behind its ext1.
TEST_F(PlayerClientTest, RecordEventsOnTwoPoolThreadsAtOnceEachReadTheirOwnRecord) {
    // The two events carry different numbers in every field, so a record read by the wrong
    // handler, or mixed from both, would not match either expected line.
    startService();
    sp<PlayerImpl> client = PlayerImpl::connect();
    ASSERT_NE(client, nullptr);
    sp<MeetingListener> listener = new MeetingListener();
    client->setListener(listener);
    // sendEvent blocks until its event is handled, so one thread alone could never have two events
    // under way. No ASSERT may stand between here and join(): it would return early and destroy a
    // running thread, which ends the program.
    std::thread other([&] {
        sendEvent(*client, IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    });
    sendEvent(*client, IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO,
              {8, 34, 100, 12, 3, 1, 65535, 80, 474000, -1, 0});
    // After this both sendEvent calls have returned, so both handlers are done and the recorded
    // lines are complete.
    other.join();
    EXPECT_TRUE(listener->met);
    // Either event may be recorded first, so the order is left open; the record and the value must
    // still belong together.
    EXPECT_THAT(listener->events(),
                testing::UnorderedElementsAre("PostEvent_DtvAutoTuning({1,2,3,4,5,6,7,8,9,10},11)",
                                              "PostEvent_DtvAutoTuning({8,34,100,12,3,1,65535,80,474000,4294967295},0)"));
}

// Follows a client through the death of its service and the start of a new one. The service entry
// recovers through a new lookup, but a client object that has lost its connection does not
// reconnect by itself.
TEST_F(PlayerClientTest, ServiceDeathIsPostedOnceAndLeavesTheClientNeutral) {
    startService();
    sp<PlayerImpl> client = PlayerImpl::connect();
    ASSERT_NE(client, nullptr);
    sp<RecordingListener> listener = new RecordingListener();
    client->setListener(listener);

    // Ends the process without a disconnect, so the client can learn of it only through binder's
    // death notification.
    mService.kill();
    mService.wait();
    // The notification arrives on another thread at some later time, so the test has to poll. It
    // is an ASSERT because the checks below mean nothing before the client has seen the death.
    ASSERT_TRUE(eventually([&] { return !listener->events().empty(); }));
    // The static entry is cleared by a notifier separate from the client's own, and either may run
    // first, so this is waited for as well. The new connect below depends on the old proxy being
    // gone.
    EXPECT_TRUE(eventually([] { return lookedUpService() == nullptr; }));  // the entry's notifier ran too
    // The same neutral answers as for a client that never connected: false, 65535 and -1.
    EXPECT_FALSE(client->setCountry(3));
    EXPECT_EQ(client->getAntennaType(), 65535);
    EXPECT_EQ(client->getPhaseRange(), -1);

    // A new service is looked up again; the old object stays unconnected and its
    // listener hears nothing more.
    startService();
    // The entry is empty by now, so this connect has to look the service up again and finds the
    // new process.
    sp<PlayerImpl> again = PlayerImpl::connect();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->setCountry(3));
    // Goes to the new client, which has no listener; the old client's listener must not receive
    // it.
    sendEvent(*again, IPlayerImplClient::EVENT_SIGNAL_LOCK, {1, 2});
    // Asked again now that a service is running, to show that the old object does not pick up the
    // new one.
    EXPECT_FALSE(client->setCountry(3));
    // Checked at the very end, so it covers both claims: the death was posted just once, and
    // nothing came after it.
    EXPECT_THAT(listener->events(), ElementsAre("PostEvent_KvServiceDeadth(0,0)"));
}

// Separates a failed connection from a failed lookup. The service is registered but turns the
// client away, so connect() gives null without the retry and error messages that an absent service
// causes.
TEST_F(PlayerClientTest, RefusedConnectionGivesNullWithoutLookupMessages) {
    startService(/*refuse=*/true);
    OutputCapture capture;
    EXPECT_EQ(PlayerImpl::connect(), nullptr);
    EXPECT_THAT(splitLines(capture.finish()), ElementsAre());
    // The lookup result is kept although the connection was refused, so a later connect can use it
    // without searching again.
    EXPECT_NE(lookedUpService(), nullptr);  // the service itself was found
}

// Without a registered service: three attempts (each with the library's own waiting),
// two warnings between them, one error, and the lock-time warning, on a clock that
// never really sleeps.
TEST_F(PlayerClientTest, AbsentServiceIsAskedForThreeTimes) {
    // Declared before useClock so that it is destroyed after it, and the installed clock never
    // points at a dead object.
    platform::ManualClock clock;
    // Replaces the clock for the length of this test; the waits are added up in clock and take no
    // real time.
    platform::ScopedClock useClock(&clock);
    OutputCapture capture;
    // No startService() comes before this, so every attempt fails and the call runs through all
    // its retries before it gives up.
    sp<PlayerImpl> client = PlayerImpl::connect();
    // Sorts the printed lines by the texts passed here: the log tag, the service name, the warning
    // between attempts and the final error. What matches none of them ends up in others.
    const testsupport::LookupLines lookup = testsupport::classifyLookup(
        splitLines(capture.finish()),
        {"PlayerImpl", "zorva.PlayerImpl", "PlayerImplService not published, waiting...",
         "Can't get zorva.PlayerImpl service!"});
    EXPECT_EQ(client, nullptr);
    // One letter per line in the order printed: a warning comes after the first and second
    // attempts, while after the third come the error and then the lock-time warning.
    EXPECT_EQ(lookup.shape, "iWiWiEL");
    // Nothing else may be printed, so an extra message fails here even when the expected ones are
    // all present.
    EXPECT_THAT(lookup.others, ElementsAre());
    // Two pauses of 500000 microseconds make 1000000. The bound is a lower one because the
    // library's own waiting may add to the same clock.
    EXPECT_GE(clock.sleptMicros(), 1000000u);  // the two half-second pauses at least
}

// ---- layout ----

// Code built against the listener calls its operations by slot: the death event sits
// between PostEvent_EpgUpdateList and PostEvent_4k2kHDMIDisablePip.
TEST(PlayerImplListenerLayout, OperationsOccupyTheirSlotsInOrder) {
    using L = PlayerImplListener;
    using TwoArgs = void (L::*)(int32_t, int32_t);
    // Checked apart from the rest because notify takes three arguments and does not fit the
    // array's pointer type. It holds slot 0, so the other operations start at 1.
    EXPECT_EQ(testsupport::slotOf(&L::notify), 0);
    // Listed in slot order: index i must be at slot i + 1. PostEvent_KvServiceDeadth is the 47th
    // entry and so slot 47, and the last entry is at 56. Inserting or moving an operation shifts
    // those after it and breaks callers built earlier.
    const TwoArgs order[] = {
        &L::PostEvent_ChannelNameReady, &L::PostEvent_AtvAutoTuning, &L::PostEvent_ManualTuning,
        &L::PostEvent_DtvAutoTuning, &L::PostEvent_ProgramInfoReady, &L::PostEvent_SignalLock,
        &L::PostEvent_SignalUnlock, &L::PostEvent_PopupDialog, &L::PostEvent_ScreenSaverMode,
        &L::PostEvent_CiLoadCredentialFail, &L::PostEvent_EpgTimerSimulcast, &L::PostEvent_HbbtvStatusMode,
        &L::PostEvent_Mheg5StatusMode, &L::PostEvent_Mheg5ReturnKey, &L::PostEvent_OadHandler,
        &L::PostEvent_OadDownload, &L::PostEvent_PvrPlaybackTime, &L::PostEvent_PvrPlaybackSpeedChange,
        &L::PostEvent_PvrRecordTime, &L::PostEvent_PvrRecordSize, &L::PostEvent_PvrRecordStop,
        &L::PostEvent_PvrPlaybackStop, &L::PostEvent_PvrPlaybackBegin, &L::PostEvent_PvrTimeshiftBefore,
        &L::PostEvent_PvrTimeshiftAfter, &L::PostEvent_OverRun, &L::PostEvent_UsbRemoved,
        &L::PostEvent_CiPlusProtection, &L::PostEvent_ParentalControl, &L::PostEvent_AlwaysTimeshiftProgramReady,
        &L::PostEvent_AlwaysTimeShiftProgramNotReady, &L::PostEvent_PvrCiPlusRetentionLimit,
        &L::PostEvent_AutoUpdateScan, &L::PostEvent_TsChange, &L::PostEvent_PopupScanDialogLossSignal,
        &L::PostEvent_PopupScanDialogNewMultiplex, &L::PostEvent_PopupScanDialogFreqChange,
        &L::PostEvent_RctPresence, &L::PostEvent_ChangeTtxStatus, &L::PostEvent_PriComponentMissing,
        &L::PostEvent_AudioModeChange, &L::PostEvent_Mheg5EventHandler, &L::PostEvent_OadTimeOut,
        &L::PostEvent_GingaStatusMode, &L::PostEvent_HbbtvEvent, &L::PostEvent_EpgUpdateList,
        &L::PostEvent_KvServiceDeadth, &L::PostEvent_4k2kHDMIDisablePip, &L::PostEvent_4k2kHDMIDisablePop,
        &L::PostEvent_4k2kHDMIDisableDualView, &L::PostEvent_4k2kHDMIDisableTravelingMode,
        &L::PostEvent_OPRefreshQuery, &L::PostEvent_OPServiceList, &L::PostEvent_ExitOPServiceList,
        &L::PostEvent_Emerency_Alert, &L::PostEvent_DtvChannelInfoUpdate,
    };
    // The added 1 makes up for notify at slot 0. EXPECT and not ASSERT, so one shifted operation
    // shows how far the shift reaches.
    for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(testsupport::slotOf(order[i]), long(i + 1)) << "operation " << i + 1;
}

// The client adds its death event after the events it overrides, then the forwarding
// operations in the main interface's declaration order, and binderDied last.
TEST(PlayerImplLayout, EventsThenDeathEventForwardingOperationsAndBinderDiedLast) {
// Shortens the long lists below, where each entry names an operation of PlayerImpl. It is
// undefined again after the test, so the one-letter name does not leak into later code.
#define S(op) TESTSUPPORT_SLOT(PlayerImpl, op)
    // Two separate lists, because the death event has a different place here than in
    // PlayerImplListener. In this first one PostEvent_EpgUpdateList is followed directly by
    // PostEvent_4k2kHDMIDisablePip, with no slot for the death event between them. That event
    // opens the second list instead, ahead of the forwarding operations, and binderDied closes it.
    // Each list is checked for consecutive slots within itself.
    testsupport::expectConsecutiveSlots({
        S(notify), S(PostEvent_ChannelNameReady), S(PostEvent_AtvAutoTuning), S(PostEvent_ManualTuning),
        S(PostEvent_DtvAutoTuning), S(PostEvent_ProgramInfoReady), S(PostEvent_SignalLock),
        S(PostEvent_SignalUnlock), S(PostEvent_PopupDialog), S(PostEvent_ScreenSaverMode),
        S(PostEvent_CiLoadCredentialFail), S(PostEvent_EpgTimerSimulcast), S(PostEvent_HbbtvStatusMode),
        S(PostEvent_Mheg5StatusMode), S(PostEvent_Mheg5ReturnKey), S(PostEvent_OadHandler),
        S(PostEvent_OadDownload), S(PostEvent_PvrPlaybackTime), S(PostEvent_PvrPlaybackSpeedChange),
        S(PostEvent_PvrRecordTime), S(PostEvent_PvrRecordSize), S(PostEvent_PvrRecordStop),
        S(PostEvent_PvrPlaybackStop), S(PostEvent_PvrPlaybackBegin), S(PostEvent_PvrTimeshiftBefore),
        S(PostEvent_PvrTimeshiftAfter), S(PostEvent_OverRun), S(PostEvent_UsbRemoved),
        S(PostEvent_CiPlusProtection), S(PostEvent_ParentalControl), S(PostEvent_AlwaysTimeshiftProgramReady),
        S(PostEvent_AlwaysTimeShiftProgramNotReady), S(PostEvent_PvrCiPlusRetentionLimit),
        S(PostEvent_AutoUpdateScan), S(PostEvent_TsChange), S(PostEvent_PopupScanDialogLossSignal),
        S(PostEvent_PopupScanDialogNewMultiplex), S(PostEvent_PopupScanDialogFreqChange),
        S(PostEvent_RctPresence), S(PostEvent_ChangeTtxStatus), S(PostEvent_PriComponentMissing),
        S(PostEvent_AudioModeChange), S(PostEvent_Mheg5EventHandler), S(PostEvent_OadTimeOut),
        S(PostEvent_GingaStatusMode), S(PostEvent_HbbtvEvent), S(PostEvent_EpgUpdateList),
        S(PostEvent_4k2kHDMIDisablePip), S(PostEvent_4k2kHDMIDisablePop), S(PostEvent_4k2kHDMIDisableDualView),
        S(PostEvent_4k2kHDMIDisableTravelingMode), S(PostEvent_OPRefreshQuery), S(PostEvent_OPServiceList),
        S(PostEvent_ExitOPServiceList), S(PostEvent_Emerency_Alert), S(PostEvent_DtvChannelInfoUpdate),
    });
    // clang-format off
    testsupport::expectConsecutiveSlots({
        S(PostEvent_KvServiceDeadth),
        S(startPcModeAtuoTune),
        S(closeTeletext),
        S(stopCc),
        S(getAspectRatio),
        S(getPhaseRange),
        S(getVideoInfo),
        S(getVideoStandard),
        S(getVideoStandardDetectionState),
        S(doesCcExist),
        S(isHdmiMode),
        S(isSignalStable),
        S(hasTeletextSignal),
        S(hasTeletextClockSignal),
        S(isTeletextDisplayed),
        S(isTeletextSubtitleChannel),
        S(openTeletext),
        S(sendTeletextCommand),
        S(openPAT),
        S(setHPosition),
        S(setPhase),
        S(setSize),
        S(setVPosition),
        S(startCc),
        S(setMirror),
        S(disableAutoScartOut),
        S(enableAutoScartOut),
        S(sendMheg5Command),
        S(sendMheg5IcsCommand),
        S(isMheg5Running),
        S(initOfflineDetection),
        S(detectInputSource),
        S(setHDMIGPIO),
        S(setCcMode),
        S(getCcMode),
        S(getAirChannelType),
        S(getStatus),
        S(exitPreviewCC),
        S(createPreviewCCWindow),
        S(drawPreviewCC),
        S(disableAft),
        S(enableAft),
        S(initAtvVif),
        S(isAftEnabled),
        S(saveAtvProgram),
        S(setChannelChangeFreezeMode),
        S(StartAutoStandardDetection),
        S(ForceVideoStandard),
        S(getAudioInfo),
        S(getRfInfo),
        S(playCurrentProgram),
        S(setManualTuneByFreq),
        S(setManualTuneByRf),
        S(changeManualScanRF),
        S(switchAudioTrack),
        S(setAudioMode),
        S(getCurrentMuxInfo),
        S(getDtvRouteCount),
        S(getMuxInfoByProgramNumber),
        S(setDtvRoute),
        S(setFavoriteRegion),
        S(switchDtvRoute),
        S(unlockChannel),
        S(getCountryCode),
        S(setCountry),
        S(setParental),
        S(getLanguageCode),
        S(enableAutoClock),
        S(disableAutoClock),
        S(getMheg5PfgContent),
        S(setTimeZone),
        S(setDebugMode),
        S(getCurrentSignalInformation),
        S(getNitFrequencyByDtvRegion),
        S(getChinaDvbcRegion),
        S(setChinaDvbcRegion),
        S(getAntennaType),
        S(autostartApplication),
        S(startApplication),
        S(stopApplication),
        S(enableGinga),
        S(disableGigna),
        S(isGingaEnabled),
        S(isGingaRunning),
        S(processKey),
        S(getGingaApps),
        S(setCurrentEventStatus),
        S(getCurrentEventStatus),
        S(setVChipGuideline),
        S(setEasProgressDone),
        S(setEasAudioDesired),
        S(getEasProgressSatus),
        S(getEASInProgress),
        S(getCurrentVChipBlockStatus),
        S(enterPassToUnlockUnratedByUser),
        S(enterPassToUnlockByUser),
        S(getCurrentRatingInformation),
        S(setAudioMute),
        S(getRrtInformation),
        S(setAntennaType),
        S(getDTVDemodVersion),
        S(GetDemodDVBTInfo),
        S(GetDemodDVBCInfo),
        S(setAutoSync),
        S(getLogoData),
        S(getVChipRatingInfo),
        S(getCurrentSatelliteCount),
        S(getSatelliteInfo),
        S(getCurrentSatelliteNumber),
        S(setCurrentSatelliteNumber),
        S(getTransponderCount),
        S(getCurrentTransponderNumber),
        S(setCurrentTransponderNumber),
        S(getTransponderInfo),
        S(updateSatelliteInfo),
        S(updateTransponderInfo),
        S(addSatelliteInfo),
        S(addTransponderInfo),
        S(deleteSatelliteInfo),
        S(deleteTransponderInfo),
        S(verifySlotFrequency),
        S(setDishLNBPowerMode),
        S(setDish22KMode),
        S(setDishToneburstMode),
        S(setDiSEqCSwitchPort),
        S(sendDiSEqCMotorCommand),
        S(getUserLocationCount),
        S(getUserLocationInfo),
        S(isHbbTVEnabled),
        S(isAnyHbbTVApplicationRunning),
        S(hbbtvKeyHandler),
        S(setCookiesEnabledAttribute),
        S(binderDied),
    });
    // clang-format on
#undef S
}

}  // namespace
