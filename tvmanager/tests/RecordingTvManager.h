// A TV manager service object for tests: every operation records its name and the
// arguments it received, and answers fixed values that the tests spell out as words.
#pragma once

#include <tvmanager/ITvManager.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace tvtest {

// Lets join() and str() treat ready-made strings like other values. A string literal does not come
// here: the array overload matches it better, so "ab" would print as [97,98,0]. Wrap literals in
// std::string.
inline std::string text(const std::string& s) {
    return s;
}
// Passing the length keeps any zero bytes inside the string instead of stopping at the first.
inline std::string text(const android::String8& s) {
    return std::string(s.string(), s.length());
}
// Limited to integral types so that strings, arrays and structs fall to the other overloads.
template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
std::string text(T v) {
    // Small types print as numbers, not characters, and keep their sign: true gives 1, uint8_t 200
    // gives 200, int8_t -56 gives -56.
    return std::to_string(int64_t(v));
}
// Puts a comma before each element but the first, so {100, 101} gives 100,101. A count of 0 gives
// an empty string without reading the pointer.
template <class T>
std::string join(const T* values, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + text(values[i]);
    return out;
}
// Taking the array by reference keeps its size N, so a whole array field is printed, unused
// trailing elements included.
template <class T, size_t N>
std::string text(const T (&values)[N]) {
    return "[" + join(values, N) + "]";
}
// The order of the fields here is the order a test has to spell out; the braces keep the struct
// apart from neighbouring arguments.
inline std::string text(const TvTypeInfo& r) {
    return "{" + text(r.eTV_type) + "," + text(r.eATV_type) + "," + text(r.eDTV_type) + "," +
           text(r.eAUDIO_type) + "," + text(r.eSTB_type) + "," + text(r.eIPEnable_type) + "," +
           text(r.u8RoutePath) + "}";
}
inline std::string text(const TvUsbUpgradeCfg& r) {
    return "{" + text(r.IsUpgradeKernel) + "," + text(r.IsUpgradeRootfs) + "," + text(r.IsUpgradeQvlib) +
           "," + text(r.IsUpgradeApplication) + "," + text(r.IsUpgradeConfig) + "," + text(r.acPath) + "}";
}
inline std::string text(const TvDivxDrmRegistrationInfo& r) {
    return "{" + text(r.registrationCode) + "," + text(r.deActivationCode) + "," + text(r.drmData) + "," +
           text(r.isKeyGenerated) + "," + text(r.isActivated) + "," + text(r.isDeactivated) + "," +
           text(r.clearLastMemory) + "}";
}
// "a,b,c" of the values' texts.
template <class... T>
std::string str(const T&... values) {
    std::string out;
    // The comma fold runs left to right, so the texts keep argument order and only the first goes
    // without a comma. No arguments give an empty string.
    bool first = true;
    ((out += (first ? "" : ",") + text(values), first = false), ...);
    return out;
}

// The fixed answers.
constexpr int32_t kInt = -7;
// Negative, so a lost sign shows up: read as unsigned 16 bits it would be 65535.
constexpr int16_t kShort = -1;
// Above 127, so treating the byte as signed would show up as -56.
constexpr uint8_t kByte = 200;
inline TvTypeInfo tvInfo() {
    // Filled by position, so the values follow the declaration order of the struct's fields. The
    // route path mixes a negative value, zero and the int16_t maximum.
    return TvTypeInfo{1, 2, 3, 4, 5, 6, {-5, 7, 0, 32767}};
}
inline TvDivxDrmRegistrationInfo divxInfo() {
    // Starts zeroed, so any element the loops do not reach has a known value.
    TvDivxDrmRegistrationInfo r{};
    // Runs from 200 to 210 before the cast, which becomes -56 to -46 as int8_t.
    for (int i = 0; i < 11; ++i) r.registrationCode[i] = int8_t(0xc8 + i);
    for (int i = 0; i < 9; ++i) r.deActivationCode[i] = int8_t(i - 4);
    // The arithmetic is done in int, where 47 * 1000 fits; the stored values run from -24000 to
    // 23000.
    for (int i = 0; i < 48; ++i) r.drmData[i] = int16_t(i * 1000 - 24000);
    // The four flags get four different values, so a mix-up between two of them is visible.
    r.isKeyGenerated = 1;
    r.isActivated = 0;
    r.isDeactivated = -1;
    r.clearLastMemory = 2;
    return r;
}
// Byte i of every read.
inline uint8_t readByte(size_t i) {
    // Starts at 240, reaches 255 at i = 15 and wraps to 0 at i = 16, so the pattern repeats every
    // 256 bytes.
    return uint8_t(0xf0 + i);
}

// Stands in for the service behind the binder stub BnTvManager. Each operation goes through
// record(), directly or by way of read() and write(), which appends one line of text; a test then
// compares calls() with the lines it expects. The mutex covers that list only, so the vexo fields
// should be set before a call that reads them is under way.
class RecordingTvManager : public BnTvManager {
public:
    // Returns a copy made under the lock, so the test can go through it while further calls
    // arrive.
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> guard(mMutex);
        return mCalls;
    }
    void clearCalls() {
        std::lock_guard<std::mutex> guard(mMutex);
        mCalls.clear();
    }

    // What setVexoCommonCommand answers: the values, and the count it reports.
    std::vector<int16_t> vexoValues{-1, 2, 300};
    // Independent of vexoValues.size(), so a test can report a count that differs from the number
    // of values.
    int32_t vexoCount = 3;
    // Makes the answer a null pointer while vexoCount is still reported.
    bool vexoNullBuffer = false;

    // clang-format off
    void disconnect() override { record("disconnect"); }
    // record() returns void, so the comma operator runs it first and then yields the fixed answer;
    // the same form is used below.
    bool disablePowerOnLogo() override { return record("disablePowerOnLogo"), true; }
    bool disablePowerOnMusic() override { return record("disablePowerOnMusic"), true; }
    void disableScartOutRgb() override { record("disableScartOutRgb"); }
    bool enablePowerOnLogo(int32_t m) override { return record("enablePowerOnLogo", m), true; }
    bool enablePowerOnMusic() override { return record("enablePowerOnMusic"), true; }
    void enableScartOutRgb() override { record("enableScartOutRgb"); }
    void enterSleepMode(bool a, bool b) override { record("enterSleepMode", a, b); }
    int32_t getCurrentInputSource() override { return record("getCurrentInputSource"), kInt; }
    // Writes 38 entries, 100 to 137, so the caller's table needs at least that much room. Pure
    // outputs like this one are left out of the recorded text.
    void getSourceList(int32_t* t) override { record("getSourceList"); for (int i = 0; i < 38; ++i) t[i] = 100 + i; }
    void getSystemBoardName(android::String8& s) override { record("getSystemBoardName"); s = "board"; }
    int32_t getSystemCurrentGammaTableNo() override { return record("getSystemCurrentGammaTableNo"), kInt; }
    void getSystemPanelName(android::String8& s) override { record("getSystemPanelName"); s = "panel"; }
    void getSystemSoftwareVersion(android::String8& s) override { record("getSystemSoftwareVersion"); s = "v1.2"; }
    int32_t getSystemTotalGammaTableNo() override { return record("getSystemTotalGammaTableNo"), kInt; }
    void getTvInfo(TvTypeInfo& r) override { record("getTvInfo"); r = tvInfo(); }
    bool isTvBootFinished() override { return record("isTvBootFinished"), true; }
    bool isUsbUpgradeFileValid() override { return record("isUsbUpgradeFileValid"), true; }
    // Recorded under the same name as the overload above; only the argument between the
    // parentheses tells them apart.
    bool isUsbUpgradeFileValid(android::String8 f) override { return record("isUsbUpgradeFileValid", f), true; }
    void playPowerOffMusic(android::String8 p, int32_t t) override { record("playPowerOffMusic", p, t); }
    void rebootSystem() override { record("rebootSystem"); }
    void prepareReboot() override { record("prepareReboot"); }
    bool resetForZbootUpgrade(android::String8 f) override { return record("resetForZbootUpgrade", f), true; }
    bool resetForNandUpgrade() override { return record("resetForNandUpgrade"), true; }
    bool resetForNetworkUpgrade() override { return record("resetForNetworkUpgrade"), true; }
    bool resetToFactoryDefault() override { return record("resetToFactoryDefault"), true; }
    void resetPostEvent() override { record("resetPostEvent"); }
    void enterStrMode() override { record("enterStrMode"); }
    bool sendStrCommand(int32_t c, int32_t w, int32_t l) override { return record("sendStrCommand", c, w, l), true; }
    bool setInputSource(int32_t s) override { return record("setInputSource", s), true; }
    bool setInputSource(int32_t s, bool a, bool b, bool c) override { return record("setInputSource", s, a, b, c), true; }
    bool setVideoMute(bool m, int32_t c, int32_t t, int32_t s) override { return record("setVideoMute", m, c, t, s), true; }
    void setLanguage(int32_t l) override { record("setLanguage", l); }
    int32_t getCurrentDtvRoute() override { return record("getCurrentDtvRoute"), kInt; }
    // These references are recorded as inputs and left unchanged, unlike the output strings above.
    bool updateCustomerIniFile(android::String8& k, android::String8& v) override { return record("updateCustomerIniFile", k, v), true; }
    bool updatePanelIniFile(android::String8& k, android::String8& v) override { return record("updatePanelIniFile", k, v), true; }
    int16_t getDefaultDisplay() override { return record("getDefaultDisplay"), kShort; }
    bool setDefaultDisplay(int16_t d) override { return record("setDefaultDisplay", d), true; }
    bool resetForUsbUpgrade(TvUsbUpgradeCfg c) override { return record("resetForUsbUpgrade", c), true; }
    int32_t getCurrentLanguageIndex(android::String8& l) override { return record("getCurrentLanguageIndex", l), kInt; }
    int32_t getRoutePathDtvType(uint8_t i) override { return record("getRoutePathDtvType", i), kInt; }
    void setDebugMode(bool m) override { record("setDebugMode", m); }
    bool setEnvironment(android::String8 n, android::String8 v) override { return record("setEnvironment", n, v), true; }
    android::String8 getEnvironment(android::String8 n) override { return record("getEnvironment", n), android::String8("env"); }
    // Only the mode is recorded, since the struct is an output and is overwritten whole.
    void getDivxDrmRegistrationInformation(int32_t m, TvDivxDrmRegistrationInfo& r) override { record("getDivxDrmRegistrationInformation", m); r = divxInfo(); }
    bool setGpioDeviceStatus(int32_t p, bool e) override { return record("setGpioDeviceStatus", p, e), true; }
    int32_t getGpioDeviceStatus(int p) override { return record("getGpioDeviceStatus", p), kInt; }
    int32_t getFrcVersion() override { return record("getFrcVersion"), kInt; }
    int32_t startTovoFirmwareUpgrade(android::String8 f) override { return record("startTovoFirmwareUpgrade", f), kInt; }
    bool readFromSpiFlashByBank(uint8_t b, uint8_t* buf, uint32_t n) override { return read("readFromSpiFlashByBank", b, buf, n); }
    // The by-address calls receive the count before the buffer; it is reordered here so that both
    // forms are recorded as location, then count.
    bool readFromSpiFlashByAddr(uint32_t a, uint32_t n, uint8_t* buf) override { return read("readFromSpiFlashByAddr", a, buf, n); }
    bool writeToSpiFlashByBank(uint8_t b, const uint8_t* buf, uint32_t n) override { return write("writeToSpiFlashByBank", b, buf, n); }
    bool writeToSpiFlashByAddr(uint32_t a, uint32_t n, uint8_t* buf) override { return write("writeToSpiFlashByAddr", a, buf, n); }
    bool readFromFlashByBank(uint8_t b, uint8_t* buf, uint32_t n) override { return read("readFromFlashByBank", b, buf, n); }
    bool writeToFlashByBank(uint8_t b, const uint8_t* buf, uint32_t n) override { return write("writeToFlashByBank", b, buf, n); }
    bool readFromFlashByAddr(uint32_t a, uint32_t n, uint8_t* buf) override { return read("readFromFlashByAddr", a, buf, n); }
    bool writeToFlashByAddr(uint32_t a, uint32_t n, uint8_t* buf) override { return write("writeToFlashByAddr", a, buf, n); }
    bool readFromEeprom(uint16_t i, uint8_t* buf, uint16_t n) override { return read("readFromEeprom", i, buf, n); }
    bool writeToEeprom(uint16_t i, uint8_t* buf, uint16_t n) override { return write("writeToEeprom", i, buf, n); }
    uint8_t getSarAdcLevel(uint8_t c) override { return record("getSarAdcLevel", c), kByte; }
    bool getVexoInterfaceCommand(android::String8& c) override { record("getVexoInterfaceCommand"); c = "cmd"; return true; }
    bool setVexoInterfaceCommand(android::String8 c) override { return record("setVexoInterfaceCommand", c), true; }
    void enableI2c(int32_t g) override { record("enableI2c", g); }
    void disableI2c(int32_t g) override { record("disableI2c", g); }
    bool setEnvironmentPowerOnLogoMode(int32_t m) override { return record("setEnvironmentPowerOnLogoMode", m), true; }
    int32_t getEnvironmentPowerOnLogoMode() override { return record("getEnvironmentPowerOnLogoMode"), kInt; }
    bool setEnvironmentPowerOnMusicMode(int32_t m) override { return record("setEnvironmentPowerOnMusicMode", m), true; }
    int32_t getEnvironmentPowerOnMusicMode() override { return record("getEnvironmentPowerOnMusicMode"), kInt; }
    void disableVexoIr() override { record("disableVexoIr"); }
    void set_source(int32_t s) override { record("set_source", s); }
    int32_t get_source() override { return record("get_source"), kInt; }
    // Main and sub sources answer the same value, so only the recorded name shows which one was
    // called.
    uint8_t getCurrentMainInputSource() override { return record("getCurrentMainInputSource"), kByte; }
    uint8_t getCurrentSubInputSource() override { return record("getCurrentSubInputSource"), kByte; }
    bool isSignalStable(int32_t s) override { return record("isSignalStable", s), true; }
    uint8_t setChannel(uint16_t n, bool b) override { return record("setChannel", n, b), kByte; }
    bool isSupportModule(int32_t m) override { return record("isSupportModule", m), true; }
    int executeShellCmd(android::String8 c) override { return record("executeShellCmd", c), kInt; }
    void getCompilerFlag(android::String8 f, android::String8& v) override { record("getCompilerFlag", f); v = "on"; }
    // clang-format on

    int16_t* setVexoCommonCommand(android::String8 cmd, int32_t& datalength) override {
        // Recorded before datalength is overwritten, so the text shows the value that came in.
        record("setVexoCommonCommand", cmd, datalength);
        datalength = vexoCount;
        // The pointer leads into vexoValues, which keeps ownership: the caller must not free it,
        // and resizing the vector can invalidate it.
        return vexoNullBuffer ? nullptr : vexoValues.data();
    }

protected:
    template <class... T>
    void record(const char* name, const T&... args) {
        std::lock_guard<std::mutex> guard(mMutex);
        // For example, setChannel with 5 and true is stored as setChannel(5,1), and a call without
        // arguments as disconnect().
        mCalls.push_back(std::string(name) + "(" + str(args...) + ")");
    }

private:
    // Reads are recorded as (location,count) and fill byte i with readByte(i); writes
    // as (location,count,[bytes]).
    template <class Loc, class Count>
    bool read(const char* name, Loc location, uint8_t* buffer, Count count) {
        record(name, location, count);
        // The buffer must hold count bytes; a count of 0 leaves it untouched.
        for (size_t i = 0; i < count; ++i) buffer[i] = readByte(i);
        return true;
    }
    template <class Loc, class Count>
    bool write(const char* name, Loc location, const uint8_t* buffer, Count count) {
        // The bytes are joined into one std::string first, which str() adds as it is. Writing 1
        // and 2 to bank 3 ends in (3,2,[1,2]), and a count of 0 gives [].
        record(name, location, count, "[" + join(buffer, count) + "]");
        return true;
    }

    std::mutex mMutex;
    // Kept in the order in which calls obtained mMutex.
    std::vector<std::string> mCalls;
};

}  // namespace tvtest
