// A player service object for tests: every operation records its name and the
// arguments it received, and answers fixed values that the tests spell out as words.
#pragma once

#include <playerimpl/IPlayerImpl.h>

#include <binder/Parcel.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace playertest {

// ---- values as text ----

inline std::string text(const std::string& s) {
    // A string that is already rendered passes through unchanged, which lets record mix plain
    // arguments with records that the caller has turned into text first.
    return s;
}
inline std::string text(const char* s) {
    return s;
}
// Takes the length from the String8 itself instead of scanning for a terminator.
inline std::string text(const android::String8& s) {
    return std::string(s.string(), s.length());
}
// Accepts integers, bool and enums. Numbers come out in decimal whatever their width: a uint8_t of
// 200 gives "200" and the char 'a' gives "97", not a letter. The enable_if keeps structs and
// floating point values out, so this template cannot compete with the record overloads below.
template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
std::string text(T v) {
    // bool counts as unsigned and prints as 0 or 1. For an enum is_unsigned_v is false whatever
    // its underlying type, so it takes the signed path below. Going through 64 bits keeps
    // 4000000000 positive and -32768 negative.
    if constexpr (std::is_unsigned_v<T>) return std::to_string(uint64_t(v));
    return std::to_string(int64_t(v));
}
template <class T>
std::string join(const T* values, size_t count) {
    // A count of 0 gives an empty string. The comma goes before an element from the second one on,
    // so none trails.
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + text(values[i]);
    return out;
}
// "a,b,c" of the values' texts.
template <class... T>
std::string str(const T&... values) {
    // The fold over the comma operator visits the values from left to right, so the text follows
    // argument order. With no arguments nothing is appended, which is why an operation without
    // arguments is recorded as "stopCc()".
    std::string out;
    bool first = true;
    ((out += (first ? "" : ",") + text(values), first = false), ...);
    return out;
}
// The text overloads for records are declared below this template and str, so a record inside a
// longer list is handed over as its own text(r) string, as updateSatelliteInfo does.
template <class... T>
std::string braces(const T&... values) {
    return "{" + str(values...) + "}";
}

// Records in declaration order (not wire order).
inline std::string text(const VideoArcInfo& r) {
    // arcInfo() comes out as "{1,-2,-3,4,5,-6,1}". The order of this list is part of the strings
    // the tests expect: moving a field here changes them without any change on the wire.
    return braces(r.enARCType, r.en3DARCType, r.s16Adj_ARC_Left, r.s16Adj_ARC_Right, r.s16Adj_ARC_Up,
                  r.s16Adj_ARC_Down, r.bSetCusWin);
}
inline std::string text(const VideoInfo& r) {
    // videoInfo() reads "{1920,1080,50,5,1}".
    return braces(r.u16HResolution, r.u16VResolution, r.u32FrameRate, r.u8ModeIndex, r.enScanType);
}
inline std::string text(const RfInfo& r) {
    // Strings are written without quotes or escapes, so rfInfo() reads "{-3,474000,1,UHF21}" and a
    // comma inside a name would look like a border between fields.
    return braces(r.rfPhyNum, r.frequency, r.isVHF, r.rfName);
}
inline std::string text(const DvbMuxInfo& r) {
    // Lists twenty fields, matching the twenty positional values in muxInfo() one for one. A field
    // added to the record has to be added in both places before a comparison can notice it.
    return braces(r.m_u16SatTableID, r.m_u16NetworkTableID, r.m_u16RefCnt, r.u16TransportStream_ID,
                  r.u16OriginalNetwork_ID, r.u16Network_ID, r.u16CellID, r.u8RfNumber, r.u32Frequency,
                  r.u32LossSignal_Frequency, r.u32LossSignal_StartTime, r.u32SymbRate, r.u8ModulationMode,
                  r.u16PlpID, r.bLPCoding, r.u8SatID, r.u8Bandwidth, r.bPolarity, r.bPilots, r.bReserved);
}
inline std::string text(const ProgramSignalInfo& r) {
    return braces(r.rfNumber, r.modulationMode, r.amMode, r.quality, r.strength, r.symbolRate, r.networkName);
}
inline std::string text(const Dtv_DVBS_Satellite_Info& r) {
    // The run from eLNBType to u8Position reads 1 to 10 for satelliteInfo(), so two neighbours
    // swapped on the wire show up as numbers out of order.
    return braces(r.sSatName, r.u16LoLOF, r.u16HiLOF, r.eLNBType, r.eLNBTypeReal, r.eDiseqcLevel,
                  r.eToneburstType, r.eSwt10Port, r.eSwt11Port, r.e22KOnOff, r.eLNBPwrOnOff, r.e0V12VOnOff,
                  r.u8Position, r.u16Angle, r.u16NumberOfTP, r.u8SatID, r.u8ChannelId, r.u16IFreq, r.bMDU,
                  r.u8PasswordPIN, r.u8SingleCableLNBIdx);
}
inline std::string text(const Dtv_DVBS_Transponder_Info& r) {
    // transponderInfo() reads "{3000000000,27500,1,2,3,65535}".
    return braces(r.u32Frequency, r.u16SymbolRate, r.bPolarity, r.u8SatID, r.u8RF, r.u16TpID);
}
inline std::string text(const Dtv_DVBS_Location_Info& r) {
    return braces(r.locationName, r.longitude, r.latitude);
}
inline std::string text(const DTV_CaptionSettingOption_Type& r) {
    // The option record is shown as raw bytes, padding included, instead of by field. sizeof r is
    // the size of the record, not of a reference. Padding that the sender left unset would make
    // the text unpredictable, so the whole record has to be zeroed or filled before it is
    // compared.
    uint8_t bytes[sizeof r];
    memcpy(bytes, &r, sizeof r);
    return "[" + join(bytes, sizeof r) + "]";
}

// ---- the fixed answers ----

constexpr int32_t kInt = -7;
// Above the signed 8-bit range: read back as a signed byte it would be -56, so a wrong signedness
// on either side changes the result.
constexpr uint8_t kByte = 200;
// Above 32767 in the same way; as a signed 16-bit value it would turn into -25536.
constexpr uint16_t kU16 = 40000;
// Above the signed 32-bit maximum of 2147483647; taken as int32_t it would be -294967296.
constexpr uint32_t kU32 = 4000000000u;

inline VideoArcInfo arcInfo() {
    // Positional values follow the record's declaration. Both signs occur, so a field that loses
    // its sign extension is noticed.
    return VideoArcInfo{1, -2, -3, 4, 5, -6, true};
}
inline VideoInfo videoInfo() {
    // Zeroed first, so a field not named below still has a known value.
    VideoInfo r{};
    r.u16HResolution = 1920;
    r.u16VResolution = 1080;
    r.u32FrameRate = 50;
    r.u8ModeIndex = 5;
    r.enScanType = 1;
    return r;
}
inline RfInfo rfInfo() {
    return RfInfo{-3, 474000, true, android::String8("UHF21")};
}
inline DvbMuxInfo muxInfo() {
    // Large values sit in unsigned fields, such as 65535 in m_u16SatTableID, 200 in u8RfNumber and
    // 3000000000 in u32Frequency, so reading one of them as signed would give a different number.
    return DvbMuxInfo{65535, 2, 3, 4, 5, 6, 7, 200, 3000000000u, 10, 11, 6875, 3, 14, true, 16, 8, 1, 0, 255};
}
inline ProgramSignalInfo signalInfo() {
    return ProgramSignalInfo{-1, 64, 2, 80, 90, 6875, android::String8("net")};
}
inline Dtv_DVBS_Satellite_Info satelliteInfo() {
    // u16IFreq gets 65535 and u8SingleCableLNBIdx gets 255, the largest values of their widths, so
    // a sign-extending read would show as -1.
    return Dtv_DVBS_Satellite_Info{android::String8("Astra"), 9750, 10600, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                   1920, 120, 13, 14, 65535, true, 16, 255};
}
inline Dtv_DVBS_Transponder_Info transponderInfo() {
    return Dtv_DVBS_Transponder_Info{3000000000u, 27500, 1, 2, 3, 65535};
}
inline Dtv_DVBS_Location_Info locationInfo() {
    // The negative longitude checks that the sign survives the trip.
    return Dtv_DVBS_Location_Info{android::String8("Home"), -45, 51};
}

// The demodulator images are filled byte by byte (byte i = first + i) over their
// whole size, padding included, so a test can see every byte's place.
template <class T>
void fillImage(T* record, uint8_t first) {
    // The pattern goes through a local array and memcpy, which needs T to be trivially copyable.
    // The cast wraps past 255, so an image longer than 256 bytes would repeat values; the ones
    // filled here are far shorter.
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(first + i);
    memcpy(record, bytes, sizeof(T));
}

// Track i of the audio answer: every value derived from i.
inline AudioInfo audioTrack(int i) {
    // Track 0 has aacProfileAndLevel -10, aacType 20 and audPid 256; track 1 has -11, 21 and 257.
    // Because these values name their track, a reply that shifts or repeats tracks cannot match.
    AudioInfo t{};
    t.aacProfileAndLevel = int16_t(-10 - i);
    t.aacType = int16_t(20 + i);
    t.audPid = 0x100 + i;
    t.audType = int16_t(30 + i);
    // Odd tracks have the flag set, so neighbouring tracks differ in it too.
    t.broadcastMixAd = i % 2 == 1;
    t.isoLangInfo.audMode = int16_t(40 + i);
    t.isoLangInfo.audType = int16_t(50 + i);
    t.isoLangInfo.isoLangInfo[0] = 'a';
    t.isoLangInfo.isoLangInfo[1] = 'b';
    // The last letter moves with i: 'c' for track 0 and 'r' (114) for track 15, the highest index
    // that getAudioInfo fills.
    t.isoLangInfo.isoLangInfo[2] = char('c' + i);
    t.isoLangInfo.u8IsValid = true;
    return t;
}

// Logo byte i.
inline uint8_t logoByte(size_t i) {
    // Gives 1 to 251 and never 0, so image bytes cannot be mistaken for zero padding. The period
    // of 251 is no multiple of 4, so a shift by one word shows: byte 250 is 251 and byte 251 is 1
    // again.
    return uint8_t(i % 251 + 1);
}

// Being a BnPlayerImpl, an instance can be driven through transact, which unpacks the request and
// calls the matching override here. An override records the arguments it was given and then
// produces its answer, so a test checks the stub's decoding with calls() and its encoding with the
// reply parcel. The answers are constants unless one of the adjustable fields below feeds them.
class RecordingPlayerImpl : public BnPlayerImpl {
public:
    std::vector<std::string> calls() {
        // Returns a copy made under the lock, so the caller can compare it while further
        // operations are being recorded.
        std::lock_guard<std::mutex> guard(mMutex);
        return mCalls;
    }

    // Adjustable answers.
    int16_t audioTracks = 2;     // the count getAudioInfo reports (and fills, up to 16)
    // switchDtvRoute and unlockChannel default to opposite results, so both outcomes of a bool
    // occur without setup. Set the adjustable fields before the call that should see them; the
    // lock does not cover them.
    bool switchResult = false;   // switchDtvRoute's own result
    bool unlockResult = true;    // unlockChannel's
    // Differs from NO_ERROR, so a test can tell whether the status of the operation or that of the
    // transaction reached the caller.
    android::status_t passStatus = -32;  // what the pass-through operations return
    // Copied out whole by the operation; zeroed until a test assigns it.
    MwAtscEasInfo eas{};         // what getEASInProgress answers

    // clang-format off
    void disconnect() override { record("disconnect"); }
    // record returns void, so the comma operator runs it first and then yields the value after it.
    // The one-line operations below that return a constant rely on this to record before they
    // return.
    bool startPcModeAtuoTune() override { return record("startPcModeAtuoTune"), true; }
    bool closeTeletext() override { return record("closeTeletext"), true; }
    bool stopCc() override { return record("stopCc"), true; }
    void getAspectRatio(VideoArcInfo& info) override { record("getAspectRatio"); info = arcInfo(); }
    int32_t getPhaseRange() override { return record("getPhaseRange"), kInt; }
    void getVideoInfo(VideoInfo& infoOut) override { record("getVideoInfo"); infoOut = videoInfo(); }
    int32_t getVideoStandard() override { return record("getVideoStandard"), kInt; }
    int32_t getVideoStandardDetectionState() override { return record("getVideoStandardDetectionState"), kInt; }
    bool doesCcExist() override { return record("doesCcExist"), true; }
    bool isHdmiMode() override { return record("isHdmiMode"), true; }
    bool isSignalStable() override { return record("isSignalStable"), true; }
    bool hasTeletextSignal() override { return record("hasTeletextSignal"), true; }
    bool hasTeletextClockSignal() override { return record("hasTeletextClockSignal"), true; }
    bool isTeletextDisplayed() override { return record("isTeletextDisplayed"), true; }
    bool isTeletextSubtitleChannel() override { return record("isTeletextSubtitleChannel"), true; }
    bool openTeletext(int32_t a) override { return record("openTeletext", a), true; }
    bool sendTeletextCommand(int32_t a) override { return record("sendTeletextCommand", a), true; }
    bool openPAT(int32_t a) override { return record("openPAT", a), true; }
    bool setHPosition(int32_t a) override { return record("setHPosition", a), true; }
    bool setPhase(int32_t a) override { return record("setPhase", a), true; }
    bool setSize(int32_t a) override { return record("setSize", a), true; }
    bool setVPosition(int32_t a) override { return record("setVPosition", a), true; }
    bool startCc() override { return record("startCc"), true; }
    bool setMirror(bool a) override { return record("setMirror", a), true; }
    bool disableAutoScartOut() override { return record("disableAutoScartOut"), true; }
    bool enableAutoScartOut() override { return record("enableAutoScartOut"), true; }
    bool sendMheg5Command(int16_t a) override { return record("sendMheg5Command", a), true; }
    bool sendMheg5IcsCommand(int32_t a, int16_t b) override { return record("sendMheg5IcsCommand", a, b), true; }
    bool isMheg5Running() override { return record("isMheg5Running"), true; }
    void initOfflineDetection() override { record("initOfflineDetection"); }
    bool detectInputSource(int32_t a) override { return record("detectInputSource", a), true; }
    // The pointer carries a value in both directions: the incoming number is recorded before 99
    // replaces it, so the order of the two statements matters.
    bool setHDMIGPIO(int32_t* p) override { record("setHDMIGPIO", *p); *p = 99; return true; }
    void setCcMode(uint8_t a) override { record("setCcMode", a); }
    uint8_t getCcMode() override { return record("getCcMode"), kByte; }
    uint8_t getAirChannelType() override { return record("getAirChannelType"), kByte; }
    uint32_t getStatus(uint32_t a) override { return record("getStatus", a), kU32; }
    bool exitPreviewCC() override { return record("exitPreviewCC"), true; }
    bool createPreviewCCWindow() override { return record("createPreviewCCWindow"), true; }
    // The option record is rendered to text during the call, so the pointer is not kept.
    bool drawPreviewCC(DTV_CaptionSettingOption_Type* p) override { return record("drawPreviewCC", text(*p)), true; }
    bool disableAft() override { return record("disableAft"), true; }
    bool enableAft() override { return record("enableAft"), true; }
    void initAtvVif() override { record("initAtvVif"); }
    bool isAftEnabled() override { return record("isAftEnabled"), true; }
    bool saveAtvProgram(int32_t a) override { return record("saveAtvProgram", a), true; }
    void setChannelChangeFreezeMode(bool a) override { record("setChannelChangeFreezeMode", a); }
    void StartAutoStandardDetection() override { record("StartAutoStandardDetection"); }
    void ForceVideoStandard(int32_t a) override { record("ForceVideoStandard", a); }
    void getAudioInfo(DtvAudioInfo& r) override {
        record("getAudioInfo");
        // The count is reported as the test set it, even when it is negative or above the number
        // of tracks the record holds.
        r.audLangNum = audioTracks;
        r.currentAudioIndex = 1;
        r.currentChannelMode = -2;
        // Both bounds are needed: with audioTracks at 300 the second one stops the loop before it
        // runs off audInfo, and with 0 or a negative count the body does not run at all.
        for (int i = 0; i < audioTracks && i < kDtvAudioTrackMax; ++i) r.audInfo[i] = audioTrack(i);
    }
    void getRfInfo(int32_t a, int32_t b, RfInfo& r) override { record("getRfInfo", a, b); r = rfInfo(); }
    bool playCurrentProgram() override { return record("playCurrentProgram"), true; }
    bool setManualTuneByFreq(int32_t a) override { return record("setManualTuneByFreq", a), true; }
    bool setManualTuneByRf(int16_t a) override { return record("setManualTuneByRf", a), true; }
    bool changeManualScanRF(int32_t a) override { return record("changeManualScanRF", a), true; }
    void switchAudioTrack(int32_t a) override { record("switchAudioTrack", a); }
    bool setAudioMode(int32_t a) override { return record("setAudioMode", a), true; }
    void getCurrentMuxInfo(DvbMuxInfo& r) override { record("getCurrentMuxInfo"); r = muxInfo(); }
    int32_t getDtvRouteCount() override { return record("getDtvRouteCount"), 3; }
    void getMuxInfoByProgramNumber(int32_t a, int16_t b, DvbMuxInfo& r) override { record("getMuxInfoByProgramNumber", a, b); r = muxInfo(); }
    void setDtvRoute(int16_t a) override { record("setDtvRoute", a); }
    void setFavoriteRegion(int32_t a) override { record("setFavoriteRegion", a); }
    bool switchDtvRoute(int16_t a) override { return record("switchDtvRoute", a), switchResult; }
    bool unlockChannel() override { return record("unlockChannel"), unlockResult; }
    void getCountryCode(android::String8& s) override { record("getCountryCode"); s = "GB"; }
    bool setCountry(int32_t a) override { return record("setCountry", a), true; }
    void setParental(int8_t a) override { record("setParental", a); }
    void getLanguageCode(android::String8& s) override { record("getLanguageCode"); s = "eng"; }
    void enableAutoClock() override { record("enableAutoClock"); }
    void disableAutoClock() override { record("disableAutoClock"); }
    void getMheg5PfgContent(android::String8& s) override { record("getMheg5PfgContent"); s = "ui"; }
    void setTimeZone(int32_t a) override { record("setTimeZone", a); }
    void setDebugMode(bool a) override { record("setDebugMode", a); }
    void getCurrentSignalInformation(ProgramSignalInfo& r) override { record("getCurrentSignalInformation"); r = signalInfo(); }
    // The two outputs differ, so exchanging them shows, and f2 lies above the signed 32-bit range.
    bool getNitFrequencyByDtvRegion(int32_t a, uint32_t& f1, uint32_t& f2) override { record("getNitFrequencyByDtvRegion", a); f1 = 474000; f2 = kU32; return true; }
    int32_t getChinaDvbcRegion() override { return record("getChinaDvbcRegion"), kInt; }
    void setChinaDvbcRegion(int32_t a) override { record("setChinaDvbcRegion", a); }
    uint16_t getAntennaType() override { return record("getAntennaType"), kU16; }
    bool autostartApplication() override { return record("autostartApplication"), true; }
    bool startApplication(int64_t a, int64_t b) override { return record("startApplication", a, b), true; }
    bool stopApplication() override { return record("stopApplication"), true; }
    bool enableGinga() override { return record("enableGinga"), true; }
    bool disableGigna() override { return record("disableGigna"), true; }
    bool isGingaEnabled() override { return record("isGingaEnabled"), true; }
    bool isGingaRunning() override { return record("isGingaRunning"), true; }
    bool processKey(uint32_t a, bool b) override { return record("processKey", a, b), true; }
    // This operation is void in the interface, so the status from passThrough ends here;
    // getRrtInformation and getVChipRatingInfo return theirs.
    void getGingaApps(const android::Parcel& d, android::Parcel* r) override { passThrough("getGingaApps", d, r); }
    void setCurrentEventStatus(uint32_t a, bool b) override { record("setCurrentEventStatus", a, b); }
    int32_t getCurrentEventStatus(uint32_t a) override { return record("getCurrentEventStatus", a), kInt; }
    bool setVChipGuideline(int16_t a, int16_t b, int16_t c, int16_t d) override { return record("setVChipGuideline", a, b, c, d), true; }
    void setEasProgressDone() override { record("setEasProgressDone"); }
    void setEasAudioDesired(bool a) override { record("setEasAudioDesired", a); }
    bool getEasProgressSatus() override { return record("getEasProgressSatus"), true; }
    bool getEASInProgress(MwAtscEasInfo* p) override { record("getEASInProgress"); *p = eas; return true; }
    // Writes true but returns false, so a side that confuses the flag with the result gives itself
    // away.
    bool getCurrentVChipBlockStatus(bool* p) override { record("getCurrentVChipBlockStatus"); *p = true; return false; }
    bool enterPassToUnlockUnratedByUser(bool a) override { return record("enterPassToUnlockUnratedByUser", a), true; }
    bool enterPassToUnlockByUser(bool a) override { return record("enterPassToUnlockByUser", a), true; }
    android::String8 getCurrentRatingInformation() override { return record("getCurrentRatingInformation"), android::String8("TV-PG"); }
    bool setAudioMute(uint8_t a, uint32_t b) override { return record("setAudioMute", a, b), true; }
    android::status_t getRrtInformation(const android::Parcel& d, android::Parcel* r) override { return passThrough("getRrtInformation", d, r); }
    void setAntennaType(uint16_t a) override { record("setAntennaType", a); }
    // The three images start at 0x10, 0x20 and 0x40. With sizes of 16, 28 and 40 bytes they cover
    // 0x10 to 0x1f, 0x20 to 0x3b and 0x40 to 0x67, so a byte's value tells which image and which
    // offset it came from.
    bool getDTVDemodVersion(Dtv_Demod_Type a, Dtv_Demod_Version* p) override { record("getDTVDemodVersion", a); fillImage(p, 0x10); return true; }
    bool GetDemodDVBTInfo(Dtv_Demod_DVBT_info* p) override { record("GetDemodDVBTInfo"); fillImage(p, 0x20); return true; }
    bool GetDemodDVBCInfo(Dtv_Demod_DVBC_info* p) override { record("GetDemodDVBCInfo"); fillImage(p, 0x40); return true; }
    bool setAutoSync(bool a) override { return record("setAutoSync", a), true; }
    bool getLogoData(uint8_t* data, uint32_t& w, uint32_t& h) override {
        // w and h are recorded before they are overwritten, which reveals the values the stub
        // passed in.
        record("getLogoData", w, h);
        // Writes the full kDtvLogoDataSize bytes without a check, so data has to point at a buffer
        // at least that large.
        for (size_t i = 0; i < kDtvLogoDataSize; ++i) data[i] = logoByte(i);
        w = 320;
        h = kU32;
        return true;
    }
    android::status_t getVChipRatingInfo(const android::Parcel& d, android::Parcel* r) override { return passThrough("getVChipRatingInfo", d, r); }
    int32_t getCurrentSatelliteCount() override { return record("getCurrentSatelliteCount"), kInt; }
    bool getSatelliteInfo(int32_t a, Dtv_DVBS_Satellite_Info& r) override { record("getSatelliteInfo", a); r = satelliteInfo(); return true; }
    int32_t getCurrentSatelliteNumber() override { return record("getCurrentSatelliteNumber"), kInt; }
    bool setCurrentSatelliteNumber(int32_t a) override { return record("setCurrentSatelliteNumber", a), true; }
    int32_t getTransponderCount(int32_t a) override { return record("getTransponderCount", a), kInt; }
    int32_t getCurrentTransponderNumber() override { return record("getCurrentTransponderNumber"), kInt; }
    bool setCurrentTransponderNumber(int32_t a) override { return record("setCurrentTransponderNumber", a), true; }
    bool getTransponderInfo(int32_t a, int32_t b, Dtv_DVBS_Transponder_Info& r) override { record("getTransponderInfo", a, b); r = transponderInfo(); return true; }
    // The record is rendered with its own text overload first, so it shows as one braced argument
    // after the number.
    bool updateSatelliteInfo(int32_t a, const Dtv_DVBS_Satellite_Info& r) override { return record("updateSatelliteInfo", a, text(r)), true; }
    bool updateTransponderInfo(int32_t a, int32_t b, const Dtv_DVBS_Transponder_Info& r) override { return record("updateTransponderInfo", a, b, text(r)), true; }
    bool addSatelliteInfo(const Dtv_DVBS_Satellite_Info& r) override { return record("addSatelliteInfo", text(r)), true; }
    bool addTransponderInfo(int32_t a, const Dtv_DVBS_Transponder_Info& r) override { return record("addTransponderInfo", a, text(r)), true; }
    bool deleteSatelliteInfo(int32_t a) override { return record("deleteSatelliteInfo", a), true; }
    bool deleteTransponderInfo(int32_t a, int32_t b) override { return record("deleteTransponderInfo", a, b), true; }
    bool verifySlotFrequency() override { return record("verifySlotFrequency"), true; }
    bool setDishLNBPowerMode(int32_t a) override { return record("setDishLNBPowerMode", a), true; }
    bool setDish22KMode(int32_t a) override { return record("setDish22KMode", a), true; }
    bool setDishToneburstMode(int32_t a) override { return record("setDishToneburstMode", a), true; }
    bool setDiSEqCSwitchPort(uint8_t a, uint8_t b) override { return record("setDiSEqCSwitchPort", a, b), true; }
    bool sendDiSEqCMotorCommand(int32_t a) override { return record("sendDiSEqCMotorCommand", a), true; }
    int32_t getUserLocationCount() override { return record("getUserLocationCount"), kInt; }
    bool getUserLocationInfo(int32_t a, Dtv_DVBS_Location_Info& r) override { record("getUserLocationInfo", a); r = locationInfo(); return true; }
    bool isHbbTVEnabled() override { return record("isHbbTVEnabled"), true; }
    bool isAnyHbbTVApplicationRunning() override { return record("isAnyHbbTVApplicationRunning"), true; }
    bool hbbtvKeyHandler(uint32_t a) override { return record("hbbtvKeyHandler", a), true; }
    void setCookiesEnabledAttribute() override { record("setCookiesEnabledAttribute"); }
    // clang-format on

private:
    template <class... T>
    void record(const char* name, const T&... args) {
        // Binder may deliver calls on several threads, so appending happens under the same lock as
        // the copy in calls().
        std::lock_guard<std::mutex> guard(mMutex);
        // sendMheg5IcsCommand with 5 and -2 is stored as "sendMheg5IcsCommand(5,-2)".
        mCalls.push_back(std::string(name) + "(" + str(args...) + ")");
    }

    // Reads one word of the service's own request content and answers it plus one,
    // then a string; records the word.
    android::status_t passThrough(const char* name, const android::Parcel& data, android::Parcel* reply) {
        // Reading starts where the stub left the parcel, just behind the interface token, so the
        // first word of the caller's content arrives here.
        const int32_t word = data.readInt32();
        record(name, word);
        // Adding one proves that the reply depends on the request: 41 is answered with 42,
        // followed by the operation's name.
        reply->writeInt32(word + 1);
        reply->writeString8(android::String8(name));
        // The reply is already complete at this point, so a failing status and a filled reply
        // occur together.
        return passStatus;
    }

    std::mutex mMutex;
    // Grows in call order and is never cleared; a test that wants an empty list takes a new
    // service.
    std::vector<std::string> mCalls;
};

}  // namespace playertest
