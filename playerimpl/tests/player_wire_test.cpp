// The player's main interface against its transaction tables: every row's request
// and reply words are written out here, and checked on both sides (the proxy's
// request and its reading of a hand-built reply; the stub's reading of a hand-built
// request and its reply). The rows that differ on purpose have tests of their own.
#include "player_wire_recording.h"
#include "player_wire_words.h"

#include <playerimpl/IPlayerImpl.h>

#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <testsupport/OutputCapture.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using android::Parcel;
using android::sp;
using android::String8;
using namespace playertest;

namespace {

// ---- the table ----

struct Row {
    // Serves as the printed form of a row and as the last part of its test names, so GoogleTest
    // requires it to be unique within the table and made of letters, digits and underscores only.
    const char* name;
    // Used in both directions: the proxy has to send this number, and the stub is called with it.
    // The coverage test also counts the row by it.
    uint32_t code;
    // One entry per 32-bit word, in the order of travel. Narrower integers and bools fill a whole
    // word, so -32768 in code 82 becomes 0xffff8000. A 64-bit value takes two words, low half
    // first: in code 75, 0x100000002 is written as 2, 1 and -1 as 0xffffffff twice.
    Words request;                                    // after the interface token
    // Serves as the canned answer fed to the proxy and as the expected output of the stub. Where a
    // call has both out values and a result, the result word comes last: code 71 is 474000,
    // 4000000000, 1, while the caller's text puts the result first. An empty list means the stub
    // must write nothing at all.
    Words reply;                                      // what the service's fixed answers give
    // Run by the proxy test only. The arguments are fixed inside the function, so they have to
    // agree with both the request words and the call text of the same row; changing one of the
    // three means changing the others.
    std::function<std::string(IPlayerImpl&)> invoke;  // the caller's call; its results as text
    // Empty when the caller gets nothing back, even if the reply has words: code 57 answers 1, but
    // its caller returns void, so the text stays empty.
    std::string result;                               // what the caller gets back
    // Operation name and decoded arguments, compared in the stub test only. When one transaction
    // leads to several operations they are separated by semicolons in the order they ran, as in
    // code 57, where setting the route is followed by unlocking the channel.
    std::string call;                                 // what the service's operations receive
};

// GoogleTest finds this operator through the row's own namespace and prints the name for a
// parameter. Without it, the library would fall back to dumping the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << row.name;
}

// Two's complement of 7 in 32 bits: 0x100000000 - 7 = 0xfffffff9. The callers' text shows it as
// -7, which proves that the sign survives the trip.
const uint32_t kMinus7 = 0xfffffff9;  // the service's int32 answer
// Chosen above 2147483647, the largest int32, so that a signed reading shows up at once: it would
// print -294967296 instead of 4000000000.
const uint32_t kU32 = 0xee6b2800;     // its uint32 answer, 4000000000

// Answer of both code 54 and code 56, one word per field in the order of travel. Large values
// expose a wrong width or sign: 65535 held in a signed 16-bit field would print as -1, and
// 3000000000 held in a signed 32-bit one as -1294967296.
const Words kMux = {65535, 2, 3, 4, 5, 6, 7, 200, 3000000000u, 10, 11, 6875, 3, 14, 1, 16, 8, 1, 0, 255};
// The same values in the same order as the words above, in decimal. A change to one has to be made
// in the other, or the proxy rows for codes 54 and 56 fail.
const char* const kMuxText = "{65535,2,3,4,5,6,7,200,3000000000,10,11,6875,3,14,1,16,8,1,0,255}";
// The name's string words come first, then one word per number. The block is embedded in several
// rows: code 115 has the result word 1 after it, code 122 has the index 4 before it, and code 124
// sends it alone.
const Words kSatellite =
    (s8("Astra") + Words{9750, 10600, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1920, 120, 13, 14, 65535, 1, 16, 255});
// Used both as the caller's result (code 115) and inside the expected call text (codes 122 and
// 124), so reading and writing the structure are held to one field order.
const char* const kSatelliteText = "{Astra,9750,10600,1,2,3,4,5,6,7,8,9,10,1920,120,13,14,65535,1,16,255}";
// Shared in the same way by codes 121, 123 and 125. In the reply of 121 the result word follows
// it; in the requests of 123 and 125 the satellite and transponder indexes, or the satellite index
// alone, come before it.
const Words kTransponder = {3000000000u, 27500, 1, 2, 3, 65535};
const char* const kTransponderText = "{3000000000,27500,1,2,3,65535}";

// A row without arguments answering the fixed bool.
Row boolRow(const char* name, uint32_t code, bool (IPlayerImpl::*op)(), const char* operation) {
    // The lambda keeps its own copy of the member pointer, because it runs long after this
    // function has returned. Calling through the pointer on the interface reference reaches the
    // proxy's implementation. The operation name is passed separately as text, since it cannot be
    // derived from the pointer, and must match what the recording service notes down.
    return {name, code, {}, {1}, [op](IPlayerImpl& p) { return str((p.*op)()); }, "1",
            std::string(operation) + "()"};
}
// A row without arguments or results.
Row voidRow(const char* name, uint32_t code, void (IPlayerImpl::*op)(), const char* operation) {
    // The comma operator runs the void call first and then yields the empty string as the result.
    // The empty reply list is a check too: the stub may not add a result word for these
    // operations.
    return {name, code, {}, {}, [op](IPlayerImpl& p) { return (p.*op)(), ""; }, "", std::string(operation) + "()"};
}
// A row without arguments answering the fixed int32.
Row intRow(const char* name, uint32_t code, int32_t (IPlayerImpl::*op)(), const char* operation) {
    // The reply holds the unsigned word 0xfffffff9 and the expected text is -7, so the proxy has
    // to hand the word back as a signed number.
    return {name, code, {}, {kMinus7}, [op](IPlayerImpl& p) { return str((p.*op)()); }, "-7",
            std::string(operation) + "()"};
}

// Builds the whole table anew on each call; the coverage test and the test instantiation both use
// it and so see the same rows. The members are filled by position, so a new row must follow the
// order of the struct. Take code 28 as a model: the argument -2 appears as 0xfffffffe in the
// request, as -2 in the invoking lambda and as sendMheg5Command(-2) in the call text, with 1 as
// both reply and result.
std::vector<Row> rows() {
    using P = IPlayerImpl;
    // clang-format off
    return {
        voidRow("DISCONNECT", 1, &P::disconnect, "disconnect"),
        boolRow("TVPLAYER_AUTO_TUNE", 2, &P::startPcModeAtuoTune, "startPcModeAtuoTune"),
        boolRow("TVPLAYER_CLOSE_TTX", 3, &P::closeTeletext, "closeTeletext"),
        boolRow("TVPLAYER_FINISH_CC", 4, &P::stopCc, "stopCc"),
        {"TVPLAYER_GET_ASPECT_RATIO", 5, {}, {1, 0xfffffffe, 0xfffffffd, 4, 5, 0xfffffffa, 1},
         [](P& p) { VideoArcInfo r{}; p.getAspectRatio(r); return text(r); }, "{1,-2,-3,4,5,-6,1}", "getAspectRatio()"},
        intRow("TVPLAYER_GET_PHASE_RANGE", 6, &P::getPhaseRange, "getPhaseRange"),
        // The scan type (1) travels before the mode index (5).
        {"TVPLAYER_GET_VIDEO_INFO", 7, {}, {1920, 1080, 50, 1, 5},
         [](P& p) { VideoInfo r{}; p.getVideoInfo(r); return text(r); }, "{1920,1080,50,5,1}", "getVideoInfo()"},
        intRow("TVPLAYER_GET_VIDEO_STANDARD", 8, &P::getVideoStandard, "getVideoStandard"),
        intRow("TVPLAYER_GET_VIDEO_STANDARD_DETECTSTATE", 9, &P::getVideoStandardDetectionState, "getVideoStandardDetectionState"),
        boolRow("TVPLAYER_IS_CC_EXIST", 10, &P::doesCcExist, "doesCcExist"),
        boolRow("TVPLAYER_IS_HDMI_MODE", 11, &P::isHdmiMode, "isHdmiMode"),
        boolRow("TVPLAYER_IS_SIGNAL_STABLE", 12, &P::isSignalStable, "isSignalStable"),
        boolRow("TVPLAYER_IS_TTX_CHANNEL", 13, &P::hasTeletextSignal, "hasTeletextSignal"),
        boolRow("TVPLAYER_IS_TTX_CLOCK_ENABLE", 14, &P::hasTeletextClockSignal, "hasTeletextClockSignal"),
        boolRow("TVPLAYER_IS_TTX_DISPLAYED", 15, &P::isTeletextDisplayed, "isTeletextDisplayed"),
        boolRow("TVPLAYER_IS_TTX_SUBTITLE_CHANNEL", 16, &P::isTeletextSubtitleChannel, "isTeletextSubtitleChannel"),
        {"TVPLAYER_OPEN_TTX", 17, {3}, {1}, [](P& p) { return str(p.openTeletext(3)); }, "1", "openTeletext(3)"},
        {"TVPLAYER_SEND_TTX_COMMAND", 18, {0xffffffff}, {1}, [](P& p) { return str(p.sendTeletextCommand(-1)); }, "1", "sendTeletextCommand(-1)"},
        {"TVPLAYER_SET_H_POSITION", 19, {10}, {1}, [](P& p) { return str(p.setHPosition(10)); }, "1", "setHPosition(10)"},
        {"TVPLAYER_SET_PHASE", 20, {11}, {1}, [](P& p) { return str(p.setPhase(11)); }, "1", "setPhase(11)"},
        {"TVPLAYER_SET_SIZE", 21, {1344}, {1}, [](P& p) { return str(p.setSize(1344)); }, "1", "setSize(1344)"},
        {"TVPLAYER_SET_V_POSITION", 22, {12}, {1}, [](P& p) { return str(p.setVPosition(12)); }, "1", "setVPosition(12)"},
        boolRow("TVPLAYER_START_NORMAL_CC", 23, &P::startCc, "startCc"),
        {"TVPLAYER_SETMIRROR", 24, {1}, {1}, [](P& p) { return str(p.setMirror(true)); }, "1", "setMirror(1)"},
        boolRow("TVPLAYER_DISABLEAUTOSCARTOUT", 25, &P::disableAutoScartOut, "disableAutoScartOut"),
        boolRow("TVPLAYER_ENABLEAUTOSCARTOUT", 26, &P::enableAutoScartOut, "enableAutoScartOut"),
        {"TVPLAYER_SEND_MHEG5_CMD", 28, {0xfffffffe}, {1}, [](P& p) { return str(p.sendMheg5Command(-2)); }, "1", "sendMheg5Command(-2)"},
        {"TVPLAYER_SEND_MHEG5_ICS_CMD", 29, {70000, 0xfffffffd}, {1}, [](P& p) { return str(p.sendMheg5IcsCommand(70000, -3)); }, "1", "sendMheg5IcsCommand(70000,-3)"},
        voidRow("TVPLAYER_INITOFFINEDRIVER", 30, &P::initOfflineDetection, "initOfflineDetection"),
        {"TVPLAYER_DETECTINPUTSOURCE", 31, {28}, {1}, [](P& p) { return str(p.detectInputSource(28)); }, "1", "detectInputSource(28)"},
        // Only the value addressed travels; the service's change to it (99) stays there.
        {"TVPLAYER_SETHDMIGPIO", 32, {5}, {1}, [](P& p) { int32_t v = 5; bool r = p.setHDMIGPIO(&v); return str(r, v); }, "1,5", "setHDMIGPIO(5)"},
        boolRow("ATV_DISABLE_AFT", 33, &P::disableAft, "disableAft"),
        boolRow("ATV_ENABLE_AFT", 34, &P::enableAft, "enableAft"),
        voidRow("ATV_INIT_ATV_VIF", 35, &P::initAtvVif, "initAtvVif"),
        boolRow("ATV_IS_AFT_ENABLE", 36, &P::isAftEnabled, "isAftEnabled"),
        {"ATV_SAVE_PROG", 37, {4}, {1}, [](P& p) { return str(p.saveAtvProgram(4)); }, "1", "saveAtvProgram(4)"},
        {"ATV_SET_CHANNEL_CHANGE_FREEZE_IMAGE", 38, {1}, {}, [](P& p) { return p.setChannelChangeFreezeMode(true), ""; }, "", "setChannelChangeFreezeMode(1)"},
        voidRow("ATV_START_AUTO_STANDARD_DETECTION", 39, &P::StartAutoStandardDetection, "StartAutoStandardDetection"),
        {"ATV_FORCE_VIDEO_STANDARD", 40, {2}, {}, [](P& p) { return p.ForceVideoStandard(2), ""; }, "", "ForceVideoStandard(2)"},
        {"DTV_GET_RF_INFO", 46, {1, 21}, (Words{0xfffffffd, 474000, 1} + s8("UHF21")),
         [](P& p) { RfInfo r{}; p.getRfInfo(1, 21, r); return text(r); }, "{-3,474000,1,UHF21}", "getRfInfo(1,21)"},
        boolRow("DTV_PLAY_CURRENT_PROGRAM", 49, &P::playCurrentProgram, "playCurrentProgram"),
        {"DTV_SET_MANUALTUNE_BY_FREQ", 50, {474000}, {1}, [](P& p) { return str(p.setManualTuneByFreq(474000)); }, "1", "setManualTuneByFreq(474000)"},
        {"DTV_SET_MANUALTUNE_BY_RF", 51, {0xfffffffe}, {1}, [](P& p) { return str(p.setManualTuneByRf(-2)); }, "1", "setManualTuneByRf(-2)"},
        {"DTV_SWITCH_AUDIO_TRACK", 52, {1}, {}, [](P& p) { return p.switchAudioTrack(1), ""; }, "", "switchAudioTrack(1)"},
        {"DTV_SET_AUDIO_MODE", 53, {2}, {1}, [](P& p) { return str(p.setAudioMode(2)); }, "1", "setAudioMode(2)"},
        {"DVB_GET_CURRENT_MUXINFO", 54, {}, kMux, [](P& p) { DvbMuxInfo r{}; p.getCurrentMuxInfo(r); return text(r); }, kMuxText, "getCurrentMuxInfo()"},
        {"DVB_GET_DTV_ROUNTCOUNT", 55, {}, {3}, [](P& p) { return str(p.getDtvRouteCount()); }, "3", "getDtvRouteCount()"},
        {"DVB_MUXINFO_BY_PROGRAMNUMBER", 56, {12, 0xffffffff}, kMux,
         [](P& p) { DvbMuxInfo r{}; p.getMuxInfoByProgramNumber(12, -1, r); return text(r); }, kMuxText, "getMuxInfoByProgramNumber(12,-1)"},
        // Both route rows also unlock the channel; only code 59's caller reads that result.
        {"DVB_SET_DTV_ROUNTE", 57, {1}, {1}, [](P& p) { return p.setDtvRoute(1), ""; }, "", "setDtvRoute(1);unlockChannel()"},
        {"DVB_SET_FAVORITE_REGION", 58, {3}, {}, [](P& p) { return p.setFavoriteRegion(3), ""; }, "", "setFavoriteRegion(3)"},
        {"DVB_SWITCH_DTV_ROUNTE", 59, {2}, {1}, [](P& p) { return str(p.switchDtvRoute(2)); }, "1", "switchDtvRoute(2);unlockChannel()"},
        boolRow("DVB_UNLOCK_CHANNEL", 60, &P::unlockChannel, "unlockChannel"),
        {"DVB_GET_COUNTRYCODE", 61, {}, s8("GB"), [](P& p) { String8 s("old"); p.getCountryCode(s); return text(s); }, "GB", "getCountryCode()"},
        {"DVB_SET_COUNTRY", 62, {5}, {1}, [](P& p) { return str(p.setCountry(5)); }, "1", "setCountry(5)"},
        {"DVB_SET_PARENTAL", 63, {0xffffff9c}, {}, [](P& p) { return p.setParental(-100), ""; }, "", "setParental(-100)"},
        {"DVB_GET_LANGUAGECODE", 64, {}, s8("eng"), [](P& p) { String8 s("old"); p.getLanguageCode(s); return text(s); }, "eng", "getLanguageCode()"},
        voidRow("DVB_ENABLE_AUTOCLOCK", 65, &P::enableAutoClock, "enableAutoClock"),
        voidRow("DVB_DISABLE_AUTOCLOCK", 66, &P::disableAutoClock, "disableAutoClock"),
        {"DVB_SET_TIMEZONE", 67, {0xfffffffb}, {}, [](P& p) { return p.setTimeZone(-5), ""; }, "", "setTimeZone(-5)"},
        {"TVPLAYER_GETMHEG5PFGCONTENT", 68, {}, s8("ui"), [](P& p) { String8 s("old"); p.getMheg5PfgContent(s); return text(s); }, "ui", "getMheg5PfgContent()"},
        {"PLATER_SET_DEBUGMODE", 69, {0}, {}, [](P& p) { return p.setDebugMode(false), ""; }, "", "setDebugMode(0)"},
        {"DVB_GET_CURRENT_SIGNAL_INFORMATION", 70, {}, (Words{0xffffffff, 64, 2, 80, 90, 6875} + s8("net")),
         [](P& p) { ProgramSignalInfo r{}; p.getCurrentSignalInformation(r); return text(r); }, "{-1,64,2,80,90,6875,net}", "getCurrentSignalInformation()"},
        {"DVB_GET_NIT_FREQ_BY_DTV_REGION", 71, {2}, {474000, kU32, 1},
         [](P& p) { uint32_t a = 0, b = 0; bool r = p.getNitFrequencyByDtvRegion(2, a, b); return str(r, a, b); }, "1,474000,4000000000", "getNitFrequencyByDtvRegion(2)"},
        intRow("DVB_GET_CHINA_DVBC_REGION", 72, &P::getChinaDvbcRegion, "getChinaDvbcRegion"),
        {"DVB_SET_CHINA_DVBC_REGION", 73, {1}, {}, [](P& p) { return p.setChinaDvbcRegion(1), ""; }, "", "setChinaDvbcRegion(1)"},

        boolRow("ISDB_AUTO_START_APPLICATION", 74, &P::autostartApplication, "autostartApplication"),
        {"ISDB_START_APPLICATION", 75, {2, 1, 0xffffffff, 0xffffffff}, {1},
         [](P& p) { return str(p.startApplication(0x100000002, -1)); }, "1", "startApplication(4294967298,-1)"},
        boolRow("ISDB_STOP_APPLICATION", 76, &P::stopApplication, "stopApplication"),
        boolRow("ISDB_ENABLE_GINGA", 77, &P::enableGinga, "enableGinga"),
        boolRow("ISDB_DISABLE_GINGA", 78, &P::disableGigna, "disableGigna"),
        boolRow("ISDB_IS_GINGA_ENABLED", 79, &P::isGingaEnabled, "isGingaEnabled"),
        boolRow("ISDB_IS_GINGA_RUNNING", 80, &P::isGingaRunning, "isGingaRunning"),
        // 32-bit keys with the top bit set travel as positive 64-bit values.
        {"ISDB_PROCESS_KEY", 81, {0x80000001, 0, 1}, {1}, [](P& p) { return str(p.processKey(2147483649u, true)); }, "1", "processKey(2147483649,1)"},
        {"ATSC_SET_VCHIP_GUIDELINE", 82, {1, 0xffffffff, 300, 0xffff8000}, {1},
         [](P& p) { return str(p.setVChipGuideline(1, -1, 300, -32768)); }, "1", "setVChipGuideline(1,-1,300,-32768)"},
        // The lock state (true) comes before the result (false).
        {"ATSC_GET_VCHIP_BLOCK_STATUS", 83, {}, {1, 0},
         [](P& p) { bool lock = false; bool r = p.getCurrentVChipBlockStatus(&lock); return str(r, lock); }, "0,1", "getCurrentVChipBlockStatus()"},
        {"ATSC_ENTER_PASS_TO_UNLOCK_UNRATED_BY_USER", 84, {1}, {1}, [](P& p) { return str(p.enterPassToUnlockUnratedByUser(true)); }, "1", "enterPassToUnlockUnratedByUser(1)"},
        {"ATSC_GET_CURRNET_RATING_INFORMATION", 85, {}, s8("TV-PG"), [](P& p) { return text(p.getCurrentRatingInformation()); }, "TV-PG", "getCurrentRatingInformation()"},
        {"ATSC_SET_AUDIO_MUTE", 86, {3, 0x80000000, 0}, {1}, [](P& p) { return str(p.setAudioMute(3, 0x80000000u)); }, "1", "setAudioMute(3,2147483648)"},
        {"ATSC_ENTER_PASS_TO_UNLOCK_BY_USER", 87, {0}, {1}, [](P& p) { return str(p.enterPassToUnlockByUser(false)); }, "1", "enterPassToUnlockByUser(0)"},
        {"ATSC_SET_ANTENNATYPE", 89, {65535}, {}, [](P& p) { return p.setAntennaType(65535), ""; }, "", "setAntennaType(65535)"},
        {"DTV_GET_DEMOD_VERSION", 90, {1}, {0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c, 1},
         [](P& p) { Dtv_Demod_Version v{}; bool r = p.getDTVDemodVersion(E_DEMOD_DVB_C, &v); return str(r) + ":" + bytesText(&v, sizeof v); },
         "1:16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31", "getDTVDemodVersion(1)"},
        {"ISDB_GET_ANTENNA_TYPE", 91, {}, {40000}, [](P& p) { return str(p.getAntennaType()); }, "40000", "getAntennaType()"},
        {"TVPLAYER_SET_CC_MODE", 92, {200}, {}, [](P& p) { return p.setCcMode(200), ""; }, "", "setCcMode(200)"},
        {"TVPLAYER_GET_CC_MODE", 93, {}, {200}, [](P& p) { return str(p.getCcMode()); }, "200", "getCcMode()"},
        {"TVPLAYER_OPEN_PAT", 94, {1}, {1}, [](P& p) { return str(p.openPAT(1)); }, "1", "openPAT(1)"},
        {"TVPLAYER_GET_STATUS", 95, {0x80000000}, {kU32}, [](P& p) { return str(p.getStatus(0x80000000u)); }, "4000000000", "getStatus(2147483648)"},
        boolRow("TVPLAYER_EXIT_PREVIEW_CC", 96, &P::exitPreviewCC, "exitPreviewCC"),
        boolRow("TVPLAYER_CREAT_PREVIEW_CC_WINDOW", 97, &P::createPreviewCCWindow, "createPreviewCCWindow"),
        // The 10 settings bytes and two zero bytes of padding.
        {"TVPLAYER_DRAW_PREVIEW_CC", 98, {0x04030201, 0x08070605, 0x00000a09}, {1},
         [](P& p) { DTV_CaptionSettingOption_Type o{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; return str(p.drawPreviewCC(&o)); },
         "1", "drawPreviewCC([1,2,3,4,5,6,7,8,9,10])"},
        {"TVPLAYER_SET_AUTO_SYNC", 99, {1}, {1}, [](P& p) { return str(p.setAutoSync(true)); }, "1", "setAutoSync(1)"},
        {"TVPLAYER_GET_AIRCHANNEL_TYPE", 100, {}, {200}, [](P& p) { return str(p.getAirChannelType()); }, "200", "getAirChannelType()"},
        {"ISDB_SET_CURRENT_EVENT_STATUS", 102, {kU32, 1}, {}, [](P& p) { return p.setCurrentEventStatus(4000000000u, true), ""; }, "", "setCurrentEventStatus(4000000000,1)"},
        {"ISDB_GET_CURRENT_EVENT_STATUS", 103, {5}, {kMinus7}, [](P& p) { return str(p.getCurrentEventStatus(5)); }, "-7", "getCurrentEventStatus(5)"},
        {"DTV_GET_DEMOD_DVBT_INFO", 104, {}, (byteRun(0x20, 28) + Words{1}),
         [](P& p) { Dtv_Demod_DVBT_info v{}; bool r = p.GetDemodDVBTInfo(&v); return str(r) + ":" + bytesText(&v, sizeof v); },
         "1:" + runText(0x20, 28), "GetDemodDVBTInfo()"},
        {"DTV_GET_DEMOD_DVBC_INFO", 105, {}, (byteRun(0x40, 40) + Words{1}),
         [](P& p) { Dtv_Demod_DVBC_info v{}; bool r = p.GetDemodDVBCInfo(&v); return str(r) + ":" + bytesText(&v, sizeof v); },
         "1:" + runText(0x40, 40), "GetDemodDVBCInfo()"},
        voidRow("ATSC_SET_EAS_PROGRESS_DONE", 108, &P::setEasProgressDone, "setEasProgressDone"),
        boolRow("ATSC_GET_EAS_PROGRESS_SATUS", 109, &P::getEasProgressSatus, "getEasProgressSatus"),
        {"ATSC_SET_EAS_AUDIOO_DESIRED", 110, {1}, {}, [](P& p) { return p.setEasAudioDesired(true), ""; }, "", "setEasAudioDesired(1)"},
        {"DTV_CHANGE_MANUALSCAN_RF", 112, {30}, {1}, [](P& p) { return str(p.changeManualScanRF(30)); }, "1", "changeManualScanRF(30)"},
        boolRow("TVPLAYER_SEND_MHEG5_IS_MHEG5_RUNNING", 113, &P::isMheg5Running, "isMheg5Running"),
        intRow("DVBS_GET_CURRENT_SATELLITE_COUNT", 114, &P::getCurrentSatelliteCount, "getCurrentSatelliteCount"),
        {"DVBS_GET_SATELLITE_INFO", 115, {0}, (kSatellite + Words{1}),
         [](P& p) { Dtv_DVBS_Satellite_Info r{}; bool ok = p.getSatelliteInfo(0, r); return str(ok, text(r)); },
         std::string("1,") + kSatelliteText, "getSatelliteInfo(0)"},
        intRow("DVBS_GET_CURRENT_SATELLITE_NUMBER", 116, &P::getCurrentSatelliteNumber, "getCurrentSatelliteNumber"),
        {"DVBS_SET_CURRENT_SATELLITE_NUMBER", 117, {2}, {1}, [](P& p) { return str(p.setCurrentSatelliteNumber(2)); }, "1", "setCurrentSatelliteNumber(2)"},
        {"DVBS_GET_TRANSPONDER_COUNT", 118, {2}, {kMinus7}, [](P& p) { return str(p.getTransponderCount(2)); }, "-7", "getTransponderCount(2)"},
        intRow("DVBS_GET_CURRENT_TRANSPONDER_NUMBER", 119, &P::getCurrentTransponderNumber, "getCurrentTransponderNumber"),
        {"DVBS_SET_CURRENT_TRANSPONDER_NUMBER", 120, {3}, {1}, [](P& p) { return str(p.setCurrentTransponderNumber(3)); }, "1", "setCurrentTransponderNumber(3)"},
        {"DVBS_GET_TRANSPONDER_INFO", 121, {1, 2}, (kTransponder + Words{1}),
         [](P& p) { Dtv_DVBS_Transponder_Info r{}; bool ok = p.getTransponderInfo(1, 2, r); return str(ok, text(r)); },
         std::string("1,") + kTransponderText, "getTransponderInfo(1,2)"},
        // The updating rows send the same values the reading rows return.
        {"DVBS_UPDATE_SATELLITE_INFO", 122, (Words{4} + kSatellite), {1},
         [](P& p) { return str(p.updateSatelliteInfo(4, playertest::satelliteInfo())); }, "1", std::string("updateSatelliteInfo(4,") + kSatelliteText + ")"},
        {"DVBS_UPDATE_TRANSPONDER_INFO", 123, (Words{1, 2} + kTransponder), {1},
         [](P& p) { return str(p.updateTransponderInfo(1, 2, playertest::transponderInfo())); }, "1", std::string("updateTransponderInfo(1,2,") + kTransponderText + ")"},
        {"DVBS_ADD_SATELLITE_INFO", 124, kSatellite, {1},
         [](P& p) { return str(p.addSatelliteInfo(playertest::satelliteInfo())); }, "1", std::string("addSatelliteInfo(") + kSatelliteText + ")"},
        {"DVBS_ADD_TRANSPONDER_INFO", 125, (Words{1} + kTransponder), {1},
         [](P& p) { return str(p.addTransponderInfo(1, playertest::transponderInfo())); }, "1", std::string("addTransponderInfo(1,") + kTransponderText + ")"},
        {"DVBS_DELETE_SATELLITE_INFO", 126, {4}, {1}, [](P& p) { return str(p.deleteSatelliteInfo(4)); }, "1", "deleteSatelliteInfo(4)"},
        {"DVBS_DELETE_TRANSPONDER_INFO", 127, {1, 2}, {1}, [](P& p) { return str(p.deleteTransponderInfo(1, 2)); }, "1", "deleteTransponderInfo(1,2)"},
        boolRow("DVBS_VERIFY_SLOT_FREQUENCY", 128, &P::verifySlotFrequency, "verifySlotFrequency"),
        {"DVBS_SET_DISH_LNB_POWER_MODE", 129, {1}, {1}, [](P& p) { return str(p.setDishLNBPowerMode(1)); }, "1", "setDishLNBPowerMode(1)"},
        {"DVBS_SET_DISH_22K_MODE", 130, {0}, {1}, [](P& p) { return str(p.setDish22KMode(0)); }, "1", "setDish22KMode(0)"},
        {"DVBS_SET_DISH_TONEBURST_MODE", 131, {2}, {1}, [](P& p) { return str(p.setDishToneburstMode(2)); }, "1", "setDishToneburstMode(2)"},
        {"DVBS_SET_DISEQC_SWITCHPORT", 132, {4, 255}, {1}, [](P& p) { return str(p.setDiSEqCSwitchPort(4, 255)); }, "1", "setDiSEqCSwitchPort(4,255)"},
        {"DVBS_SEND_DISEQC_MOTOR_CMD", 133, {0xffffffff}, {1}, [](P& p) { return str(p.sendDiSEqCMotorCommand(-1)); }, "1", "sendDiSEqCMotorCommand(-1)"},
        intRow("DVBS_GET_USER_LOCATION_COUNT", 134, &P::getUserLocationCount, "getUserLocationCount"),
        {"DVBS_GET_USER_LOCATION_INFO", 135, {1}, (s8("Home") + Words{0xffffffd3, 51, 1}),
         [](P& p) { Dtv_DVBS_Location_Info r{}; bool ok = p.getUserLocationInfo(1, r); return str(ok, text(r)); }, "1,{Home,-45,51}", "getUserLocationInfo(1)"},
        boolRow("DVB_IS_HBBTV_ENABLED", 136, &P::isHbbTVEnabled, "isHbbTVEnabled"),
        boolRow("DVB_IS_ANY_HBBTV_APP_RUNNING", 137, &P::isAnyHbbTVApplicationRunning, "isAnyHbbTVApplicationRunning"),
        {"DVB_HBBTV_KEY_HANDLER", 138, {0xffffffff, 0}, {1}, [](P& p) { return str(p.hbbtvKeyHandler(0xffffffffu)); }, "1", "hbbtvKeyHandler(4294967295)"},
        voidRow("DVB_SET_COOKIES_ENABLED_ATTRIBUTE", 139, &P::setCookiesEnabledAttribute, "setCookiesEnabledAttribute"),
    };
    // clang-format on
}

// Codes with no operation, and codes whose rows are tested on their own below.
const std::set<uint32_t> kNoOperation = {27, 42, 43, 44, 45, 47, 48};
// A code listed here must not appear in the table as well. Moving such a row into the table means
// taking its code out of this set, otherwise the coverage test fails for it.
const std::set<uint32_t> kOwnTests = {41, 88, 101, 106, 107, 111};

// Holds the table and the two exception sets together: a code from 1 to 139 has to be in the table
// or in one of the sets, but not in both places. When the interface gains a code past 139, raise
// the limit of the loop along with adding the row, because the loop looks no further.
TEST(PlayerImplTable, CoversEveryCodeFromOneTo139) {
    std::set<uint32_t> seen;
    // A set would silently swallow a repeated code, so the insertion result is checked: it is
    // false the second time a code turns up, and the message names the later row.
    for (const Row& row : rows()) EXPECT_TRUE(seen.insert(row.code).second) << "twice: " << row.name;
    for (uint32_t code = 1; code <= 139; ++code) {
        // Each count is 0 or 1, so the sum is above zero as soon as one of the sets holds the
        // code.
        const bool elsewhere = kNoOperation.count(code) + kOwnTests.count(code) > 0;
        // Comparing two bools for inequality acts as an exclusive or. Code 2 gives true and false
        // and passes, code 27 gives false and true and passes; a forgotten code gives false twice,
        // and one that is both in the table and excepted gives true twice, and both of these fail.
        EXPECT_NE(seen.count(code) > 0, elsewhere) << code;
    }
}

// Needs no state of its own: GoogleTest runs every TEST_P body below once per row and supplies the
// row through GetParam, so no service or recorder is carried over from one row to the next.
class PlayerImplRow : public ::testing::TestWithParam<Row> {};

// Client half of the check. The recorder takes the place of the remote binder, answers with the
// row's reply words and keeps what the proxy sent. No stub is involved, so a mistake made
// identically in proxy and stub cannot cancel itself out.
TEST_P(PlayerImplRow, ProxySendsTheRowAndReadsItsReply) {
    const Row& row = GetParam();
    // Held by its concrete type as well as through the proxy, because the recorded code, flags and
    // words are read from it after the call.
    sp<Recorder> remote = new Recorder(row.reply);
    sp<IPlayerImpl> proxy = new BpPlayerImpl(remote);
    // This is the step that performs the transaction, so it has to come before the checks on the
    // recorder. It also covers the reading of the reply, out values included.
    EXPECT_EQ(row.invoke(*proxy), row.result);
    // Stops the test here if the count is wrong, since the checks that follow describe exactly one
    // transaction and would only mislead after none or several.
    ASSERT_EQ(remote->transactions, 1);
    EXPECT_EQ(remote->code, row.code);
    // Zero means an ordinary two-way call without the one-way flag, so the caller waits for the
    // service even where the operation returns nothing.
    EXPECT_EQ(remote->flags, 0u);
    // The interface token is written ahead of the arguments. Comparing the complete list catches a
    // missing, extra or reordered word as well as a wrong value.
    EXPECT_EQ(remote->sent, token(kDescriptor) + row.request);
}

// Service half of the check. The request is assembled by hand from the row, without the proxy, and
// handed straight to the service object in this process. The recording service notes the decoded
// arguments and gives its fixed answers, which the stub then has to write as the row's reply.
TEST_P(PlayerImplRow, StubReadsTheRowAndWritesItsReply) {
    const Row& row = GetParam();
    sp<playertest::RecordingPlayerImpl> service = new playertest::RecordingPlayerImpl();
    Parcel data, reply;
    request(data, kDescriptor, row.request);
    // Operations without a result must report NO_ERROR too. A failed transaction ends the test,
    // because its calls and reply would say nothing useful.
    ASSERT_EQ(service->transact(row.code, data, &reply, 0), android::NO_ERROR);
    // Compares the order and number of operations along with their arguments, so a stub that left
    // out the unlocking in code 59, or did it first, would fail.
    EXPECT_EQ(joined(service->calls()), row.call);
    EXPECT_EQ(words(reply), row.reply);
}

// Repeated for every row so that the token check is proved for each code in the table, not just
// for one. The argument words are the row's correct ones, which leaves the foreign token as the
// only reason for a refusal.
TEST_P(PlayerImplRow, StubRefusesAnotherInterfacesToken) {
    const Row& row = GetParam();
    sp<playertest::RecordingPlayerImpl> service = new playertest::RecordingPlayerImpl();
    Parcel data, reply;
    request(data, "zorva.IPlayerImplClient", row.request);
    EXPECT_EQ(service->transact(row.code, data, &reply, 0), android::PERMISSION_DENIED);
    // The error code alone would not show that the operation was left untouched; the refusal has
    // to come before the service is called, and the next check makes sure that no answer leaks
    // into the reply.
    EXPECT_TRUE(service->calls().empty());
    EXPECT_EQ(reply.dataSize(), 0u);
}

// The generator replaces the default numeric suffix with the row's name, giving for instance
// PlayerImplRows/PlayerImplRow.StubReadsTheRowAndWritesItsReply/DISCONNECT, so a single row can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(PlayerImplRows, PlayerImplRow, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Unassigned codes must end in the binder base class, which answers UNKNOWN_TRANSACTION, without
// any printed output, reply data or call to the service.
TEST(PlayerImplStub, CodesWithoutOperationGoToTheDefaultHandlingSilently) {
    sp<playertest::RecordingPlayerImpl> service = new playertest::RecordingPlayerImpl();
    // The codes of kNoOperation written out again, plus 140 as the first number past the table.
    // Giving one of them an operation means changing this list as well as the set.
    for (uint32_t code : {27u, 42u, 43u, 44u, 45u, 47u, 48u, 140u}) {
        // Adds the code to any failure message from this pass, which would otherwise look the same
        // for all passes of the loop.
        SCOPED_TRACE(code);
        Parcel data, reply;
        // The token is the right one, so the refusal is about the code and not about the
        // interface; the three words are arguments that nobody should read.
        request(data, kDescriptor, {1, 2, 3});
        // Has to exist before the transaction starts, as it can only collect what is printed
        // during its lifetime; finish then hands back the text, which must be empty.
        testsupport::OutputCapture out;
        EXPECT_EQ(service->transact(code, data, &reply, 0), android::UNKNOWN_TRANSACTION);
        EXPECT_EQ(out.finish(), "");
        EXPECT_EQ(reply.dataSize(), 0u);
    }
    // One service object is used for all the codes, so a single check after the loop covers every
    // pass.
    EXPECT_TRUE(service->calls().empty());
}

}  // namespace
