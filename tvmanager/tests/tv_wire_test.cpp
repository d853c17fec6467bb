// The TV manager's three interfaces against their transaction tables: every row's
// request and reply words are written out here, and checked on both sides (the
// proxy's request and its reading of a hand-built reply; the stub's reading of a
// hand-built request and its reply).
#include "RecordingTvManager.h"

#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>

#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <servicekit/Marshal.h>
#include <testsupport/InterfaceChecks.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/WireWords.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using android::BBinder;
using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;
using tvtest::str;
using testsupport::s8;
using testsupport::Words;

namespace {

// Expected for code 73 alone; the other operations of the main interface are sent with flags 0 and
// wait for their reply.
constexpr uint32_t kOneway = IBinder::FLAG_ONEWAY;

// ---- words of a parcel, by the rules of the wire ----

Words cat(std::initializer_list<Words> parts) {
    // Keeps the order of the parts, so a row can mix encoded strings and plain integers as they
    // lie on the wire, for example a path followed by the word for -3.
    Words out;
    for (const Words& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a request as a proxy would: the interface token first, then one 32-bit word at a time,
// with strings already encoded as words. No rewind is needed afterwards, since BBinder::transact
// sets the read position back to 0.
void request(Parcel& data, const char* descriptor, const Words& words) {
    data.writeInterfaceToken(String16(descriptor));
    for (uint32_t w : words) data.writeInt32(int32_t(w));
}

// Stands in for the remote binder of a proxy: keeps the request and answers a
// prepared reply.
class Recorder : public BBinder {
public:
    // Keeps the pointer and not a copy, so the descriptor must outlive the recorder; the tests
    // pass string literals.
    explicit Recorder(const char* descriptor) : mDescriptor(descriptor) {}
    // Runs in the caller's thread, because a proxy built on a local BBinder calls straight into
    // it. The fields can therefore be read as soon as the proxy's method returns.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        ++transactions;
        lastCode = code;
        lastFlags = flags;
        tokenOk = data.enforceInterface(String16(mDescriptor));
        // enforceInterface has moved the read position past the token, so what is kept here is the
        // arguments alone.
        request = testsupport::words(data, data.dataPosition());
        // With an empty answer the loop never touches the reply. That matters for the one-way
        // operation, whose row has no reply words.
        for (uint32_t w : answer) reply->writeInt32(int32_t(w));
        return status;
    }
    const char* mDescriptor;
    int transactions = 0;
    uint32_t lastCode = 0;
    // Starts at a value that equals neither 0 nor kOneway, so a flag check cannot pass when no
    // transaction took place.
    uint32_t lastFlags = ~0u;
    bool tokenOk = false;
    Words request;
    Words answer;
    // Returned after the answer has been written. Failure tests set an error here and leave the
    // answer empty, which gives the proxy an empty reply to read.
    status_t status = android::NO_ERROR;
};

// ---- ITvManager ----

// One row of the table: the caller's side through the proxy, the words on the
// wire, and what the service's operation receives.
struct Row {
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    // The number is written out instead of taken from the interface's header, so a renumbering
    // there fails the row and does not pass unnoticed.
    uint32_t code;
    Words request;                                   // after the interface token
    Words reply;                                     // what the service's fixed answers give
    std::function<std::string(ITvManager&)> invoke;  // the caller's call; its results as text
    std::string result;                              // what the caller gets back
    std::string call;                                // what the operation receives
};

// gtest uses this to print the parameter of a failing test; the name is enough to find the row.
std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << row.name;
}

// Consecutive words, so that a skipped or swapped element shows: seq(100, 38) gives 100 to 137.
Words seq(uint32_t first, size_t count) {
    Words out;
    for (size_t i = 0; i < count; ++i) out.push_back(first + uint32_t(i));
    return out;
}

// The text counterpart of seq(), with commas between the numbers and none at the ends, so that it
// equals the joined table: seqText(100, 3) is "100,101,102".
std::string seqText(int first, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(first + i);
    return out;
}

// The DivX record as the service fills it: 11 + 9 + 48 + 4 words, each sign-extended.
Words divxWords() {
    // The three runs go from -56 to -46, from -4 to 4 and from -24000 to 23000 in steps of 1000.
    // Converting a negative int to uint32_t gives its sign-extended word, so -56 becomes
    // 0xffffffc8. With the last four the reply has 72 words, which must agree with
    // tvtest::divxInfo().
    Words out;
    for (int i = 0; i < 11; ++i) out.push_back(uint32_t(-56 + i));
    for (int i = 0; i < 9; ++i) out.push_back(uint32_t(i - 4));
    for (int i = 0; i < 48; ++i) out.push_back(uint32_t(i * 1000 - 24000));
    return cat({out, {1, 0, 0xffffffff, 2}});
}

template <size_t N>
std::string readText(bool result, const uint8_t (&buffer)[N]) {
    // N comes from the array's type, so the whole buffer is listed, and a count differing from the
    // array's size would show. The result follows the bytes, as it does in the reply.
    return tvtest::join(buffer, N) + "," + tvtest::text(result);
}

// This is -7 in two's complement. Rows using it expect the text "-7", so a result read as unsigned
// or cut too short would not match.
const uint32_t kMinus7 = 0xfffffff9;  // the service's int32 answer

std::vector<Row> rows() {
    using T = ITvManager;
    // Each row serves both directions: the proxy must produce the request and understand the
    // reply, and the stub must do the reverse. A lambda for an operation without a result uses the
    // comma operator to return an empty text after the call.
    return {
        {"DISCONNECT", 1, {}, {}, [](T& t) { return t.disconnect(), ""; }, "", "disconnect()"},
        {"TVMANAGER_DISABLE_POWER_ON_LOGO",
         2,
         {},
         {1},
         [](T& t) { return str(t.disablePowerOnLogo()); },
         "1",
         "disablePowerOnLogo()"},
        {"TVMANAGER_DISABLE_POWER_ON_MUSIC",
         3,
         {},
         {1},
         [](T& t) { return str(t.disablePowerOnMusic()); },
         "1",
         "disablePowerOnMusic()"},
        {"TVMANAGER_DISABLE_SCART_OUT_RGB",
         4,
         {},
         {},
         [](T& t) { return t.disableScartOutRgb(), ""; },
         "",
         "disableScartOutRgb()"},
        {"TVMANAGER_ENABLE_POWER_ON_LOGO",
         5,
         {3},
         {1},
         [](T& t) { return str(t.enablePowerOnLogo(3)); },
         "1",
         "enablePowerOnLogo(3)"},
        {"TVMANAGER_ENABLE_POWER_ON_MUSIC",
         6,
         {},
         {1},
         [](T& t) { return str(t.enablePowerOnMusic()); },
         "1",
         "enablePowerOnMusic()"},
        {"TVMANAGER_ENABLE_SCART_OUT_RGB",
         7,
         {},
         {},
         [](T& t) { return t.enableScartOutRgb(), ""; },
         "",
         "enableScartOutRgb()"},
        {"TVMANAGER_ENTER_SLEEP_MODE",
         8,
         {1, 0},
         {},
         [](T& t) { return t.enterSleepMode(true, false), ""; },
         "",
         "enterSleepMode(1,0)"},
        {"TVMANAGER_GET_CURRENT_INPUT_SOURCE",
         9,
         {},
         {kMinus7},
         [](T& t) { return str(t.getCurrentInputSource()); },
         "-7",
         "getCurrentInputSource()"},
        {"TVMANAGER_GET_SOURCE_LIST",
         10,
         {},
         seq(100, 38),
         [](T& t) {
             // The reply carries no length for this table, so 38 is part of the contract: proxy,
             // stub and the caller's array must agree on it.
             int32_t table[38];
             t.getSourceList(table);
             return tvtest::join(table, 38);
         },
         seqText(100, 38),
         "getSourceList()"},
        {"TVMANAGER_GET_SYSTEM_BOARD_NAME",
         11,
         {},
         s8("board"),
         [](T& t) {
             // The old content shows that the operation replaces the string; had it appended or
             // done nothing, "old" would still be in the result.
             String8 s("old");
             t.getSystemBoardName(s);
             return str(s);
         },
         "board",
         "getSystemBoardName()"},
        {"TVMANAGER_GET_CURRENT_GAMMATABLE_NO",
         12,
         {},
         {kMinus7},
         [](T& t) { return str(t.getSystemCurrentGammaTableNo()); },
         "-7",
         "getSystemCurrentGammaTableNo()"},
        {"TVMANAGER_GET_SYSTEM_PANEL_NAME",
         13,
         {},
         s8("panel"),
         [](T& t) {
             String8 s("old");
             t.getSystemPanelName(s);
             return str(s);
         },
         "panel",
         "getSystemPanelName()"},
        {"TVMANAGER_GET_SYSTEM_SW_VERSION",
         14,
         {},
         s8("v1.2"),
         [](T& t) {
             String8 s;
             t.getSystemSoftwareVersion(s);
             return str(s);
         },
         "v1.2",
         "getSystemSoftwareVersion()"},
        {"TVMANAGER_GET_SYSTEM_TOTAL_GAMMATABLE_NO",
         15,
         {},
         {kMinus7},
         [](T& t) { return str(t.getSystemTotalGammaTableNo()); },
         "-7",
         "getSystemTotalGammaTableNo()"},
        {"TVMANAGER_GET_TVINFO",
         16,
         {},
         {1, 2, 3, 4, 5, 6, 0xfffffffb, 7, 0, 32767},
         [](T& t) {
             // The ten reply words fill the record in order: six plain values, then the group
             // printed in brackets. 0xfffffffb must come back as -5, so that group is read as
             // signed.
             TvTypeInfo r{};
             t.getTvInfo(r);
             return tvtest::text(r);
         },
         "{1,2,3,4,5,6,[-5,7,0,32767]}",
         "getTvInfo()"},
        {"TVMANAGER_IS_TV_BOOT_FINISHED",
         17,
         {},
         {1},
         [](T& t) { return str(t.isTvBootFinished()); },
         "1",
         "isTvBootFinished()"},
        {"TVMANAGER_IS_USBUPGRADE_FILE_VALID",
         18,
         {},
         {1},
         [](T& t) { return str(t.isUsbUpgradeFileValid()); },
         "1",
         "isUsbUpgradeFileValid()"},
        {"TVMANAGER_IS_USBUPGRADE_FILE_VALID_S",
         19,
         s8("f.bin"),
         {1},
         [](T& t) { return str(t.isUsbUpgradeFileValid(String8("f.bin"))); },
         "1",
         "isUsbUpgradeFileValid(f.bin)"},
        {"TVMANAGER_POWEROFF_MUSIC",
         20,
         cat({s8("path"), {0xfffffffd}}),
         {},
         [](T& t) { return t.playPowerOffMusic(String8("path"), -3), ""; },
         "",
         "playPowerOffMusic(path,-3)"},
        {"TVMANAGER_REBOOT_SYSTEM",
         21,
         {},
         {},
         [](T& t) { return t.rebootSystem(), ""; },
         "",
         "rebootSystem()"},
        {"TVMANAGER_RESET_FOR_ZBOOT_UPGRADE",
         22,
         s8("z"),
         {1},
         [](T& t) { return str(t.resetForZbootUpgrade(String8("z"))); },
         "1",
         "resetForZbootUpgrade(z)"},
        {"TVMANAGER_RESET_FOR_NAND_UPGRADE",
         23,
         {},
         {1},
         [](T& t) { return str(t.resetForNandUpgrade()); },
         "1",
         "resetForNandUpgrade()"},
        {"TVMANAGER_RESET_FOR_NETWORK_UPGRADE",
         24,
         {},
         {1},
         [](T& t) { return str(t.resetForNetworkUpgrade()); },
         "1",
         "resetForNetworkUpgrade()"},
        {"TVMANAGER_RESET_FOR_FACTORY_DEFAULT",
         28,
         {},
         {1},
         [](T& t) { return str(t.resetToFactoryDefault()); },
         "1",
         "resetToFactoryDefault()"},
        {"TVMANAGER_SET_INPUT_SOURCE",
         30,
         {5},
         {1},
         [](T& t) { return str(t.setInputSource(5)); },
         "1",
         "setInputSource(5)"},
        {"TVMANAGER_SET_INPUT_SOURCE_WRITEDB",
         31,
         {5, 1, 0, 1},
         {1},
         [](T& t) { return str(t.setInputSource(5, true, false, true)); },
         "1",
         "setInputSource(5,1,0,1)"},
        {"TVMANAGER_SET_VIDEO_MUTE",
         32,
         {1, 2, 300, 0xffffffff},
         {1},
         [](T& t) { return str(t.setVideoMute(true, 2, 300, -1)); },
         "1",
         "setVideoMute(1,2,300,-1)"},
        {"TVMANAGER_SET_LANGUAGE",
         34,
         {9},
         {},
         [](T& t) { return t.setLanguage(9), ""; },
         "",
         "setLanguage(9)"},
        {"TVMANAGER_GET_DTVROUTE",
         35,
         {},
         {kMinus7},
         [](T& t) { return str(t.getCurrentDtvRoute()); },
         "-7",
         "getCurrentDtvRoute()"},
        {"TVMANAGER_UPDATE_CUS_INI",
         36,
         cat({s8("key"), s8("value")}),
         {1},
         [](T& t) {
             // The strings are passed as variables and printed again after the call, which shows
             // that the caller's copies are left as they were.
             String8 k("key"), v("value");
             return str(t.updateCustomerIniFile(k, v), k, v);
         },
         "1,key,value",
         "updateCustomerIniFile(key,value)"},
        {"TVMANAGER_UPDATE_PNL_INI",
         37,
         cat({s8("k"), s8("")}),
         {1},
         [](T& t) {
             String8 k("k"), v("");
             return str(t.updatePanelIniFile(k, v));
         },
         "1",
         "updatePanelIniFile(k,)"},
        {"TVMANAGER_GET_DEFAULT_DISPLAY",
         38,
         {},
         {0xffffffff},
         [](T& t) { return str(t.getDefaultDisplay()); },
         "-1",
         "getDefaultDisplay()"},
        {"TVMANAGER_SET_DEFAULT_DISPLAY",
         39,
         {0xffffffff},
         {1},
         [](T& t) { return str(t.setDefaultDisplay(-1)); },
         "1",
         "setDefaultDisplay(-1)"},
        {"TVMANAGER_RESET_FOR_USB_UPDATE",
         40,
         cat({{1, 0, 1, 0, 1}, s8("/usb/a")}),
         {1},
         [](T& t) {
             // The flags alternate between true and false, so exchanging two neighbouring fields
             // on either side changes the words 1, 0, 1, 0, 1. The path follows them on the wire.
             TvUsbUpgradeCfg c;
             c.IsUpgradeKernel = true;
             c.IsUpgradeRootfs = false;
             c.IsUpgradeQvlib = true;
             c.IsUpgradeApplication = false;
             c.IsUpgradeConfig = true;
             c.acPath = "/usb/a";
             return str(t.resetForUsbUpgrade(c));
         },
         "1",
         "resetForUsbUpgrade({1,0,1,0,1,/usb/a})"},
        {"TVMANAGER_GET_CUR_LANG_IDX",
         41,
         s8("eng"),
         {kMinus7},
         [](T& t) {
             // The language is printed beside the index to show that the operation does not alter
             // its argument. The reply has just the index and no string.
             String8 l("eng");
             return str(t.getCurrentLanguageIndex(l), l);
         },
         "-7,eng",
         "getCurrentLanguageIndex(eng)"},
        {"TVMANAGER_GET_ROUTE_PATH_DTV_TYPE",
         42,
         {255},
         {kMinus7},
         [](T& t) { return str(t.getRoutePathDtvType(255)); },
         "-7",
         "getRoutePathDtvType(255)"},
        {"TVMANAGER_SETDEBUGMODE",
         43,
         {1},
         {},
         [](T& t) { return t.setDebugMode(true), ""; },
         "",
         "setDebugMode(1)"},
        {"TVMANAGER_SETENVIRONMENT",
         44,
         cat({s8("name"), s8("val")}),
         {1},
         [](T& t) { return str(t.setEnvironment(String8("name"), String8("val"))); },
         "1",
         "setEnvironment(name,val)"},
        {"TVMANAGER_GETENVIRONMENT", 45, s8("name"), s8("env"),
         [](T& t) { return str(t.getEnvironment(String8("name"))); }, "env", "getEnvironment(name)"},
        {"TVMANAGER_GETDIVXDRMREGINFO",
         46,
         {4},
         divxWords(),
         [](T& t) {
             TvDivxDrmRegistrationInfo r{};
             t.getDivxDrmRegistrationInformation(4, r);
             return tvtest::text(r);
         },
         tvtest::text(tvtest::divxInfo()),
         "getDivxDrmRegistrationInformation(4)"},
        {"TVMANAGER_SETGPIODEVICESTATUS",
         47,
         {12, 1},
         {1},
         [](T& t) { return str(t.setGpioDeviceStatus(12, true)); },
         "1",
         "setGpioDeviceStatus(12,1)"},
        {"TVMANAGER_GETGPIODEVICESTATUS",
         48,
         {12},
         {kMinus7},
         [](T& t) { return str(t.getGpioDeviceStatus(12)); },
         "-7",
         "getGpioDeviceStatus(12)"},
        {"TVMANAGER_GETFRCVERSION",
         49,
         {},
         {kMinus7},
         [](T& t) { return str(t.getFrcVersion()); },
         "-7",
         "getFrcVersion()"},
        {"TVMANAGER_STARTTOVOFMUPGRADE",
         50,
         s8("fw"),
         {kMinus7},
         [](T& t) { return str(t.startTovoFirmwareUpgrade(String8("fw"))); },
         "-7",
         "startTovoFirmwareUpgrade(fw)"},
        {"TVMANAGER_READFROMSPIFLASHBYBANK",
         51,
         {3, 4},
         {0xf0, 0xf1, 0xf2, 0xf3, 1},
         [](T& t) {
             // The buffer itself is not sent: the request holds the bank and the count. The reply
             // spends one word on each byte and puts the result last, so the proxy has to read the
             // bytes before it knows whether the read succeeded.
             uint8_t b[4] = {};
             bool r = t.readFromSpiFlashByBank(3, b, 4);
             return readText(r, b);
         },
         "240,241,242,243,1",
         "readFromSpiFlashByBank(3,4)"},
        {"TVMANAGER_READFROMSPIFLASHBYADDR",
         52,
         {0x1000, 3},
         {0xf0, 0xf1, 0xf2, 1},
         [](T& t) {
             // Here the count comes before the buffer, while the by-bank method takes the buffer
             // first. On the wire both put the position first and then the count, so the two
             // proxies must order their arguments differently.
             uint8_t b[3] = {};
             bool r = t.readFromSpiFlashByAddr(0x1000, 3, b);
             return readText(r, b);
         },
         "240,241,242,1",
         "readFromSpiFlashByAddr(4096,3)"},
        {"TVMANAGER_WRITETOSPIFLASHBYBANK",
         53,
         {2, 3, 255, 0, 7},
         {1},
         [](T& t) {
             // The request is bank, count and then one word per byte. 0xff has to travel as 255;
             // sign extension would have made it 0xffffffff.
             const uint8_t b[3] = {0xff, 0, 7};
             return str(t.writeToSpiFlashByBank(2, b, 3));
         },
         "1",
         "writeToSpiFlashByBank(2,3,[255,0,7])"},
        {"TVMANAGER_WRITETOSPIFLASHBYADDR",
         54,
         {0x2000, 2, 1, 2},
         {1},
         [](T& t) {
             uint8_t b[2] = {1, 2};
             return str(t.writeToSpiFlashByAddr(0x2000, 2, b));
         },
         "1",
         "writeToSpiFlashByAddr(8192,2,[1,2])"},
        {"TVMANAGER_READFROMEEPROM",
         55,
         {16, 4},
         {0xf0, 0xf1, 0xf2, 0xf3, 1},
         [](T& t) {
             uint8_t b[4] = {};
             bool r = t.readFromEeprom(16, b, 4);
             return readText(r, b);
         },
         "240,241,242,243,1",
         "readFromEeprom(16,4)"},
        {"TVMANAGER_WRITETOEEPROM",
         56,
         {65535, 2, 9, 8},
         {1},
         [](T& t) {
             // The address must go out as 0x0000ffff and be received as 65535, which fails if
             // either side handles it as a signed 16-bit value.
             uint8_t b[2] = {9, 8};
             return str(t.writeToEeprom(65535, b, 2));
         },
         "1",
         "writeToEeprom(65535,2,[9,8])"},
        {"TVMANAGER_GETSARADCLEVEL",
         57,
         {7},
         {200},
         [](T& t) { return str(t.getSarAdcLevel(7)); },
         "200",
         "getSarAdcLevel(7)"},
        {"TVMANAGER_GETVEXOINTERFACECOMMAND",
         58,
         {},
         cat({s8("cmd"), {1}}),
         [](T& t) {
             String8 c("old");
             // Called in its own statement because the order in which function arguments are
             // evaluated is unspecified; inside str(c, ...) the string might be taken before the
             // call has filled it. The reply has the string first and then the result.
             bool r = t.getVexoInterfaceCommand(c);
             return str(c, r);
         },
         "cmd,1",
         "getVexoInterfaceCommand()"},
        {"TVMANAGER_SETVEXOINTERFACECOMMAND",
         59,
         s8("x"),
         {1},
         [](T& t) { return str(t.setVexoInterfaceCommand(String8("x"))); },
         "1",
         "setVexoInterfaceCommand(x)"},
        {"TVMANAGER_ENABLEI2C", 60, {1}, {}, [](T& t) { return t.enableI2c(1), ""; }, "", "enableI2c(1)"},
        {"TVMANAGER_DISABLEI2C", 61, {2}, {}, [](T& t) { return t.disableI2c(2), ""; }, "", "disableI2c(2)"},
        {"TVMANAGER_SETENVPOWERONLOGO",
         62,
         {1},
         {1},
         [](T& t) { return str(t.setEnvironmentPowerOnLogoMode(1)); },
         "1",
         "setEnvironmentPowerOnLogoMode(1)"},
        {"TVMANAGER_GETENVPOWERONLOGO",
         63,
         {},
         {kMinus7},
         [](T& t) { return str(t.getEnvironmentPowerOnLogoMode()); },
         "-7",
         "getEnvironmentPowerOnLogoMode()"},
        {"TVMANAGER_SETENVPOWERONMUSIC",
         64,
         {2},
         {1},
         [](T& t) { return str(t.setEnvironmentPowerOnMusicMode(2)); },
         "1",
         "setEnvironmentPowerOnMusicMode(2)"},
        {"TVMANAGER_GETENVPOWERONMUSIC",
         65,
         {},
         {kMinus7},
         [](T& t) { return str(t.getEnvironmentPowerOnMusicMode()); },
         "-7",
         "getEnvironmentPowerOnMusicMode()"},
        {"TVMANAGER_DISABLEVEXOIR",
         66,
         {},
         {},
         [](T& t) { return t.disableVexoIr(), ""; },
         "",
         "disableVexoIr()"},
        {"TVMANAGER_SETSOURCE",
         67,
         {28},
         {},
         [](T& t) { return t.set_source(28), ""; },
         "",
         "set_source(28)"},
        {"TVMANAGER_GETSOURCE",
         68,
         {},
         {kMinus7},
         [](T& t) { return str(t.get_source()); },
         "-7",
         "get_source()"},
        {"TVMANAGER_SETVEXOCOMMONCOMMAND",
         69,
         cat({s8("cmd"), {10}}),
         {3, 0xffffffff, 2, 300},
         [](T& t) {
             // Works in both directions: 10 is sent as the request's length, and on return n is
             // the number of values received, here 3.
             int32_t n = 10;
             // The pointer leads into a buffer that the proxy owns, so the caller must not free it
             // and may use it only while the proxy lives. The words 0xffffffff, 2 and 300 are
             // stored as the 16-bit values -1, 2 and 300.
             int16_t* v = t.setVexoCommonCommand(String8("cmd"), n);
             return str(n) + "," + tvtest::join(v, 3);
         },
         "3,-1,2,300",
         "setVexoCommonCommand(cmd,10)"},
        {"TVMANAGER_GETCURRENTMAININPUTSOURCE",
         70,
         {},
         {200},
         [](T& t) { return str(t.getCurrentMainInputSource()); },
         "200",
         "getCurrentMainInputSource()"},
        {"TVMANAGER_GETCURRENTSUBINPUTSOURCE",
         71,
         {},
         {200},
         [](T& t) { return str(t.getCurrentSubInputSource()); },
         "200",
         "getCurrentSubInputSource()"},
        {"TVMANAGER_RESET_POST_EVENT",
         72,
         {},
         {},
         [](T& t) { return t.resetPostEvent(), ""; },
         "",
         "resetPostEvent()"},
        {"TVMANAGER_ENTER_STR_MODE",
         73,
         {},
         {},
         [](T& t) { return t.enterStrMode(), ""; },
         "",
         "enterStrMode()"},
        {"TVMANAGER_ISSIGNALSTABLE",
         74,
         {3},
         {1},
         [](T& t) { return str(t.isSignalStable(3)); },
         "1",
         "isSignalStable(3)"},
        {"TVMANAGER_SETCHANNEL",
         75,
         {300, 1},
         {200},
         [](T& t) { return str(t.setChannel(300, true)); },
         "200",
         "setChannel(300,1)"},
        {"TVMANAGER_SEND_STR_COMMAND",
         76,
         {1, 0xfffffffe, 3},
         {1},
         [](T& t) { return str(t.sendStrCommand(1, -2, 3)); },
         "1",
         "sendStrCommand(1,-2,3)"},
        {"TVMANAGER_READFROMFLASHBYBANK",
         77,
         {1, 2},
         {0xf0, 0xf1, 1},
         [](T& t) {
             uint8_t b[2] = {};
             bool r = t.readFromFlashByBank(1, b, 2);
             return readText(r, b);
         },
         "240,241,1",
         "readFromFlashByBank(1,2)"},
        {"TVMANAGER_READFROMFLASHBYADDR",
         78,
         {0x8000, 1},
         {0xf0, 1},
         [](T& t) {
             uint8_t b[1] = {};
             bool r = t.readFromFlashByAddr(0x8000, 1, b);
             return readText(r, b);
         },
         "240,1",
         "readFromFlashByAddr(32768,1)"},
        {"TVMANAGER_WRITETOFLASHBYBANK",
         79,
         {4, 1, 128},
         {1},
         [](T& t) {
             // The high bit is set on purpose: the byte has to appear as 128 in the request and in
             // the service's record, not as a negative number.
             const uint8_t b[1] = {0x80};
             return str(t.writeToFlashByBank(4, b, 1));
         },
         "1",
         "writeToFlashByBank(4,1,[128])"},
        {"TVMANAGER_WRITETOFLASHBYADDR",
         80,
         {16, 3, 1, 2, 3},
         {1},
         [](T& t) {
             uint8_t b[3] = {1, 2, 3};
             return str(t.writeToFlashByAddr(16, 3, b));
         },
         "1",
         "writeToFlashByAddr(16,3,[1,2,3])"},
        {"TVMANAGER_PREPARE_REBOOT",
         81,
         {},
         {},
         [](T& t) { return t.prepareReboot(), ""; },
         "",
         "prepareReboot()"},
        {"TVMANAGER_ISSUPPORTMODULE",
         82,
         {6},
         {1},
         [](T& t) { return str(t.isSupportModule(6)); },
         "1",
         "isSupportModule(6)"},
        {"TVMANAGER_EXECUTESHELLCMD",
         83,
         s8("ls"),
         {kMinus7},
         [](T& t) { return str(t.executeShellCmd(String8("ls"))); },
         "-7",
         "executeShellCmd(ls)"},
        {"TVMANAGER_GETCOMPILERFLAG", 84, s8("F"), s8("on"),
         [](T& t) {
             // Just the flag's name is sent; the second parameter is output only, so its old
             // content must neither reach the request nor survive the reply.
             String8 v("old");
             t.getCompilerFlag(String8("F"), v);
             return str(v);
         },
         "on", "getCompilerFlag(F)"},
    };
}

// Carries no state of its own. A row added to rows() is picked up by the parameterised tests below
// without further code.
class TvManagerRow : public ::testing::TestWithParam<Row> {};

TEST(TvManagerTable, HasEveryOperation) {
    // Codes run from 1 to 84 with 25, 26, 27, 29 and 33 unassigned, which leaves 79. A new
    // operation needs both a row and a new number here.
    EXPECT_EQ(rows().size(), 79u);
}

// Covers the caller's half of a row: the recorder plays the service, answers with the row's reply
// words and keeps what the proxy sent.
TEST_P(TvManagerRow, ProxySendsTheRowAndReadsItsReply) {
    const Row& row = GetParam();
    sp<Recorder> remote = new Recorder("zorva.ITvManager");
    remote->answer = row.reply;
    sp<ITvManager> proxy = new BpTvManager(remote);
    EXPECT_EQ(row.invoke(*proxy), row.result);
    // The recorder keeps just the latest transaction, so the checks below describe this call only
    // if there was exactly one.
    ASSERT_EQ(remote->transactions, 1);
    EXPECT_EQ(remote->lastCode, row.code);
    // Code 73 enters a mode in which the service may not answer, so it alone is sent without
    // waiting.
    EXPECT_EQ(remote->lastFlags, row.code == 73 ? kOneway : 0u);
    EXPECT_TRUE(remote->tokenOk);
    // Compares the whole rest of the request, so a surplus trailing word fails as well as a wrong
    // or missing one.
    EXPECT_EQ(remote->request, row.request);
}

// Covers the service's half of a row: a hand-built request goes through the stub, and the
// recording service reports which operation was called with which arguments.
TEST_P(TvManagerRow, StubReadsTheRowAndWritesItsReply) {
    const Row& row = GetParam();
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    Parcel data, reply;
    request(data, "zorva.ITvManager", row.request);
    ASSERT_EQ(service->transact(row.code, data, &reply, row.code == 73 ? kOneway : 0), android::NO_ERROR);
    // The text includes the argument list, which tells overloads apart: code 30 must give
    // setInputSource(5) and code 31 setInputSource(5,1,0,1).
    EXPECT_EQ(service->calls(), std::vector<std::string>{row.call});
    // The reply must hold the results and nothing else. There is no leading status word, and an
    // operation without a result leaves it empty.
    EXPECT_EQ(testsupport::words(reply), row.reply);
}

TEST_P(TvManagerRow, StubRefusesAnotherInterfacesToken) {
    const Row& row = GetParam();
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    Parcel data, reply;
    // The arguments are valid for the code, so the token alone can cause the refusal. The foreign
    // descriptor begins with the right one, which means a comparison by prefix would wrongly
    // accept it.
    request(data, "zorva.ITvManagerClient", row.request);
    EXPECT_EQ(service->transact(row.code, data, &reply, 0), android::PERMISSION_DENIED);
    // The token has to be checked before any argument is read or any operation is called, and no
    // reply bytes may be left behind.
    EXPECT_TRUE(service->calls().empty());
    EXPECT_EQ(reply.dataSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(TvManagerRows, TvManagerRow, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // gtest joins this to the test's name, which lets a single operation
                             // be run by filtering for its name instead of an index.
                             return std::string(info.param.name);
                         });

TEST(TvManagerStub, UnassignedCodesGoToTheDefaultHandlingSilently) {
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    // The five gaps in the numbering and the first code after the last row. A new operation that
    // takes one of these numbers has to be removed from this list.
    for (uint32_t code : {25u, 26u, 27u, 29u, 33u, 85u}) {
        SCOPED_TRACE(code);
        Parcel data, reply;
        request(data, "zorva.ITvManager", {1, 2, 3});
        testsupport::OutputCapture out;
        EXPECT_EQ(service->transact(code, data, &reply, 0), android::UNKNOWN_TRANSACTION);
        // The main interface's stub stays silent here, unlike the client callback's stub, which
        // logs a warning for a code it does not know.
        EXPECT_EQ(out.finish(), "");
        EXPECT_EQ(reply.dataSize(), 0u);
    }
    EXPECT_TRUE(service->calls().empty());
}

// ---- row 69: the proxy's bound of 256 values and the service's missing buffer ----

class TvManagerVexoCommonCommand : public ::testing::Test {
protected:
    // Sets the reply before making the call and passes the length through by reference, so the
    // caller sees the count that the proxy stored.
    int16_t* call(const Words& answer, int32_t& datalength) {
        remote->answer = answer;
        return proxy->setVexoCommonCommand(String8("c"), datalength);
    }
    // Members are initialised in the order of their declaration, so the recorder has to stand
    // before the proxy that is built on it.
    sp<Recorder> remote = new Recorder("zorva.ITvManager");
    sp<BpTvManager> proxy = new BpTvManager(remote);
};

TEST_F(TvManagerVexoCommonCommand, KeepsAtMost256ValuesAndLeavesTheRestUnread) {
    // The braces make a vector with the single word 300, the announced count, and not a vector of
    // 300 elements.
    Words answer{300};
    // Cutting to 16 bits leaves i itself: 0x10005 becomes 5. A proxy that limited values instead
    // of cutting them would fail.
    for (uint32_t i = 0; i < 300; ++i) answer.push_back(i | 0x10000);  // high bits are dropped
    int32_t n = 0;
    int16_t* values = call(answer, n);
    // The reported length is the number stored, not the 300 announced, so a caller looping up to n
    // stays inside the buffer.
    EXPECT_EQ(n, 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(values[i], i) << i;
}

TEST_F(TvManagerVexoCommonCommand, ZeroOrNegativeCountStoresNothingAndKeepsEarlierValues) {
    int32_t n = 0;
    int16_t* first = call({2, 11, 12}, n);
    // The second count is -1 as a signed number. Used as an unsigned loop limit it would run far
    // past the buffer, so both counts have to be handled as "nothing follows".
    for (uint32_t count : {0u, 0xffffffffu}) {
        SCOPED_TRACE(count);
        n = 5;
        int16_t* again = call({count, 99, 98}, n);
        // The count is handed back as received, so a caller can see -1 here and must treat
        // anything below 1 as no values.
        EXPECT_EQ(n, int32_t(count));
        // The buffer is returned even when nothing was stored, and the words 99 and 98 were not
        // read into it. The pointer being non-null is therefore no sign of new values.
        EXPECT_EQ(again, first);
        EXPECT_EQ(again[0], 11);
        EXPECT_EQ(again[1], 12);
    }
}

TEST_F(TvManagerVexoCommonCommand, EveryCallOverwritesTheOneBuffer) {
    int32_t n = 0;
    int16_t* first = call({2, 1, 2}, n);
    int16_t* second = call({1, 0xffff8000}, n);
    // Both calls return the same address, so a caller who needs the first values after another
    // call has to copy them beforehand.
    EXPECT_EQ(first, second);
    EXPECT_EQ(n, 1);
    // The word 0xffff8000 is cut to 0x8000, the smallest signed 16-bit value.
    EXPECT_EQ(second[0], -32768);
    EXPECT_EQ(second[1], 2);  // beyond the count: left from the first call
}

TEST(TvManagerVexoCommonCommandStub, SendsCountZeroWhenTheOperationGivesNoBuffer) {
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    // The operation claims five values but returns no buffer. The stub must send 0 in place of
    // that 5: it has nothing to read from, and the proxy would otherwise expect five more words.
    service->vexoNullBuffer = true;
    service->vexoCount = 5;
    Parcel data, reply;
    request(data, "zorva.ITvManager", cat({s8("c"), {1}}));
    ASSERT_EQ(service->transact(69, data, &reply, 0), android::NO_ERROR);
    EXPECT_EQ(testsupport::words(reply), Words{0});
}

TEST(TvManagerVexoCommonCommandStub, SendsANegativeCountWithoutValues) {
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    service->vexoCount = -1;
    Parcel data, reply;
    request(data, "zorva.ITvManager", cat({s8(""), {0}}));
    ASSERT_EQ(service->transact(69, data, &reply, 0), android::NO_ERROR);
    // The stub passes the negative count on unchanged and adds no values, which matches the
    // proxy's reading of such a reply.
    EXPECT_EQ(testsupport::words(reply), Words{0xffffffff});
    EXPECT_EQ(service->calls(), std::vector<std::string>{"setVexoCommonCommand(,0)"});
}

// ---- byte arrays ----

TEST(TvManagerByteArrays, EepromReadOfNothingCarriesOnlyTheResult) {
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    Parcel data, reply;
    // A count of zero is valid and still reaches the service. With no bytes to carry, the result
    // becomes the first and sole word of the reply.
    request(data, "zorva.ITvManager", {7, 0});
    ASSERT_EQ(service->transact(55, data, &reply, 0), android::NO_ERROR);
    EXPECT_EQ(testsupport::words(reply), Words{1});
    EXPECT_EQ(service->calls(), std::vector<std::string>{"readFromEeprom(7,0)"});
}

TEST(TvManagerByteArrays, ReadStoresExactlyCountBytesAndZerosWhatTheReplyLacks) {
    sp<Recorder> remote = new Recorder("zorva.ITvManager");
    sp<ITvManager> proxy = new BpTvManager(remote);
    uint8_t buffer[8];
    // The pattern marks bytes the proxy has not written, so the upper half of the buffer can
    // reveal a write beyond the count.
    memset(buffer, 0xaa, sizeof buffer);
    // The first word is cut to 0xff and the second is 2. The two missing bytes read as 0, and so
    // does the missing result word, which is why the call returns false.
    remote->answer = {0x1ff, 2};  // two values for a count of four, then nothing
    EXPECT_FALSE(proxy->readFromSpiFlashByAddr(0, 4, buffer));
    const uint8_t expected[8] = {0xff, 2, 0, 0, 0xaa, 0xaa, 0xaa, 0xaa};
    EXPECT_EQ(0, memcmp(buffer, expected, sizeof buffer));
}

// A failed transaction must not leave the caller with old bytes that look like data: the four
// requested bytes become 0, and the fifth, outside the count, keeps its 1.
TEST(TvManagerByteArrays, EmptyReplyOfAReadStoresZerosAndReturnsFalse) {
    sp<Recorder> remote = new Recorder("zorva.ITvManager");
    remote->status = android::DEAD_OBJECT;
    sp<ITvManager> proxy = new BpTvManager(remote);
    uint8_t buffer[5] = {1, 1, 1, 1, 1};
    EXPECT_FALSE(proxy->readFromEeprom(0, buffer, 4));
    const uint8_t expected[5] = {0, 0, 0, 0, 1};
    EXPECT_EQ(0, memcmp(buffer, expected, sizeof buffer));
}

// A count the request cannot honour is refused before any allocation or call.
TEST(TvManagerByteArrays, StubRefusesACountLargerThanItsData) {
    struct Case {
        uint32_t code;
        Words request;
    };
    // The first five cases are writes, where the count is held against the words that follow it in
    // the request. The last four are reads, where the request has no bytes to compare with and the
    // count is held against the size of a reply.
    const Case cases[] = {
        {53, {0, 3, 1, 2}},              // three bytes announced, two sent
        {54, {0, 0xffffffff}},           // 4 GB announced, nothing sent
        {56, {0, 2, 1}},                 // EEPROM: two announced, one sent
        {79, {0, 0x40000000, 1, 2, 3}},  // flash by bank
        {80, {0, 5}},                    // flash by address
        {51, {0, 0xffffffff}},           // reads: a reply that no transaction could carry
        {52, {0, 0x10000000}},
        {77, {0, 0x7fffffff}},
        {78, {0, uint32_t(servicekit::kMaxReplyWords + 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new service for each case, so an empty call list speaks for this case alone.
        sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
        Parcel data, reply;
        request(data, "zorva.ITvManager", c.request);
        // The refusal is an error of the transaction itself, not a false result, and it leaves the
        // reply empty.
        EXPECT_EQ(service->transact(c.code, data, &reply, 0), android::BAD_VALUE);
        EXPECT_TRUE(service->calls().empty());
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

TEST(TvManagerByteArrays, StubServesTheLargestReadAReplyCanCarry) {
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    Parcel data, reply;
    // This is the accepted side of the limit: kMaxReplyWords passes here, while one more is
    // refused in the case for code 78 above. Both ends are pinned, so moving the comparison by one
    // fails a test.
    request(data, "zorva.ITvManager", {0, uint32_t(servicekit::kMaxReplyWords)});
    ASSERT_EQ(service->transact(52, data, &reply, 0), android::NO_ERROR);
    // One word for each byte read plus one for the result, at four bytes a word. The limit
    // therefore counts the data words and not the result.
    EXPECT_EQ(reply.dataSize(), size_t(servicekit::kMaxReplyWords + 1) * 4);
}

TEST(TvManagerByteArrays, WriteKeepsTheLowEightBitsOfEachValue) {
    sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
    Parcel data, reply;
    // Bank 1 and count 2, then the values: 0x1ff is cut to 0xff, or 255, and 0xffffff80 to 0x80,
    // or 128. Out-of-range words are cut, not refused.
    request(data, "zorva.ITvManager", {1, 2, 0x1ff, 0xffffff80});
    ASSERT_EQ(service->transact(53, data, &reply, 0), android::NO_ERROR);
    EXPECT_EQ(service->calls(), std::vector<std::string>{"writeToSpiFlashByBank(1,2,[255,128])"});
}

// ---- narrowing of arguments and results ----

TEST(TvManagerStub, NarrowsArgumentsToTheirDeclaredWidth) {
    struct Case {
        uint32_t code;
        Words request;
        const char* call;
    };
    // Integers keep their low bits: 0x18000 leaves 0x8000, which is -32768 as a signed 16-bit
    // number, and 0x1c8 leaves 0xc8, which is 200. A bool must be compared with zero before any
    // cutting: 0x80000000 has a zero low byte and yet means true.
    const Case cases[] = {
        {39, {0x00018000}, "setDefaultDisplay(-32768)"},  // i16
        {42, {0x1c8}, "getRoutePathDtvType(200)"},        // u8
        {75, {0x1ffff, 2}, "setChannel(65535,1)"},        // u16, bool as "not zero"
        {8, {0x80000000, 0}, "enterSleepMode(1,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sp<tvtest::RecordingTvManager> service = new tvtest::RecordingTvManager();
        Parcel data, reply;
        request(data, "zorva.ITvManager", c.request);
        ASSERT_EQ(service->transact(c.code, data, &reply, 0), android::NO_ERROR);
        EXPECT_EQ(service->calls(), std::vector<std::string>{c.call});
    }
}

TEST(TvManagerProxy, NarrowsResultsToTheirDeclaredWidth) {
    sp<Recorder> remote = new Recorder("zorva.ITvManager");
    sp<ITvManager> proxy = new BpTvManager(remote);
    // The same recorder is reused and its answer replaced before each call. 0x12342 read as an
    // unsigned byte is 0x42.
    remote->answer = {0x12342};
    EXPECT_EQ(proxy->setChannel(1, false), 0x42);
    // The low 16 bits are 0xff80, which is -128 when read as signed. Keeping the whole word would
    // have given 130944.
    remote->answer = {0x1ff80};
    EXPECT_EQ(proxy->getDefaultDisplay(), -128);
    // Any word other than zero counts as true, so a 2 must not be compared with 1.
    remote->answer = {2};
    EXPECT_TRUE(proxy->isSignalStable(0));
    // A 32-bit result is not narrowed; the top bit comes through and makes the number negative.
    remote->answer = {0x80000000};
    EXPECT_EQ(proxy->executeShellCmd(String8("x")), int32_t(0x80000000));
}

// Reading past the end of a reply gives zeros or empty strings, so a proxy whose service has died
// fills its outputs with those values. The caller cannot tell them from a real answer of zero.
TEST(TvManagerProxy, EmptyReplyGivesZerosEverywhere) {
    sp<Recorder> remote = new Recorder("zorva.ITvManager");
    remote->status = android::DEAD_OBJECT;
    sp<BpTvManager> proxy = new BpTvManager(remote);
    EXPECT_EQ(proxy->getCurrentInputSource(), 0);
    EXPECT_FALSE(proxy->setInputSource(1));
    EXPECT_EQ(proxy->getEnvironment(String8("a")), String8());
    int32_t table[38];
    // The marker 9 must be gone afterwards. The proxy writes all 38 elements even when the reply
    // has none.
    for (int32_t& v : table) v = 9;
    proxy->getSourceList(table);
    for (int32_t v : table) EXPECT_EQ(v, 0);
    TvTypeInfo info;
    // Filling the record with a non-zero pattern makes a field that the proxy skipped show up in
    // the text; starting from a zeroed record would hide it.
    memset(&info, 0x5a, sizeof info);
    proxy->getTvInfo(info);
    EXPECT_EQ(tvtest::text(info), "{0,0,0,0,0,0,[0,0,0,0]}");
    TvDivxDrmRegistrationInfo drm;
    memset(&drm, 0x5a, sizeof drm);
    proxy->getDivxDrmRegistrationInformation(0, drm);
    EXPECT_EQ(tvtest::text(drm), tvtest::text(TvDivxDrmRegistrationInfo{}));
    String8 name("kept?");
    proxy->getSystemBoardName(name);
    EXPECT_EQ(name, String8());
    int32_t n = 7;
    // The proxy returns its buffer even after a failure, with the length set to 0, so the length
    // and not the pointer tells the caller that there are no values.
    EXPECT_NE(proxy->setVexoCommonCommand(String8("c"), n), nullptr);
    EXPECT_EQ(n, 0);
}

// ---- ITvManagerClient ----

class RecordingClient : public BnTvManagerClient {
public:
    // clang-format off
    void notify(int32_t a, int32_t b, int32_t c) override { calls.push_back("notify(" + str(a, b, c) + ")"); }
    // The label in each override has to equal the matching "received" text in kEvents, since the
    // table's tests compare the two.
    void PostEvent_DtvReadyPopupDialog(int32_t a, int32_t b, int32_t c) override { calls.push_back("DtvReadyPopupDialog(" + str(a, b, c) + ")"); }
    void PostEvent_ScartMuteOsdMode(int32_t a, int32_t b, int32_t c) override { calls.push_back("ScartMuteOsdMode(" + str(a, b, c) + ")"); }
    void PostEvent_SignalUnlock(int32_t a, int32_t b, int32_t c) override { calls.push_back("SignalUnlock(" + str(a, b, c) + ")"); }
    void PostEvent_SignalLock(int32_t a, int32_t b, int32_t c) override { calls.push_back("SignalLock(" + str(a, b, c) + ")"); }
    void PostEvent_UnityEvent(int32_t a, int32_t b, int32_t c) override { calls.push_back("UnityEvent(" + str(a, b, c) + ")"); }
    void PostEvent_ScreenSaverMode(int32_t a, int32_t b, int32_t c) override { calls.push_back("ScreenSaverMode(" + str(a, b, c) + ")"); }
    void PostEvent_PopupDialog(int32_t a, int32_t b, int32_t c) override { calls.push_back("PopupDialog(" + str(a, b, c) + ")"); }
    void PostEvent_4k2kHDMIDisablePip(int32_t a, int32_t b, int32_t c) override { calls.push_back("4k2kHDMIDisablePip(" + str(a, b, c) + ")"); }
    void PostEvent_4k2kHDMIDisablePop(int32_t a, int32_t b, int32_t c) override { calls.push_back("4k2kHDMIDisablePop(" + str(a, b, c) + ")"); }
    void PostEvent_4k2kHDMIDisableDualView(int32_t a, int32_t b, int32_t c) override { calls.push_back("4k2kHDMIDisableDualView(" + str(a, b, c) + ")"); }
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t a, int32_t b, int32_t c) override { calls.push_back("4k2kHDMIDisableTravelingMode(" + str(a, b, c) + ")"); }
    // clang-format on
    std::vector<std::string> calls;
};

struct Event {
    uint32_t code;
    // A pointer to a virtual member: calling through it dispatches to the override of the object
    // in use, so the interface's address is enough to drive a proxy.
    void (ITvManagerClient::*send)(int32_t, int32_t, int32_t);
    const char* received;
};

// The codes run from 1 to 13 without 2, which belongs to no event and is treated as unknown.
const Event kEvents[] = {
    {1, &ITvManagerClient::notify, "notify"},
    {3, &ITvManagerClient::PostEvent_DtvReadyPopupDialog, "DtvReadyPopupDialog"},
    {4, &ITvManagerClient::PostEvent_ScartMuteOsdMode, "ScartMuteOsdMode"},
    {5, &ITvManagerClient::PostEvent_SignalUnlock, "SignalUnlock"},
    {6, &ITvManagerClient::PostEvent_SignalLock, "SignalLock"},
    {7, &ITvManagerClient::PostEvent_UnityEvent, "UnityEvent"},
    {8, &ITvManagerClient::PostEvent_ScreenSaverMode, "ScreenSaverMode"},
    {9, &ITvManagerClient::PostEvent_PopupDialog, "PopupDialog"},
    {10, &ITvManagerClient::PostEvent_4k2kHDMIDisablePip, "4k2kHDMIDisablePip"},
    {11, &ITvManagerClient::PostEvent_4k2kHDMIDisablePop, "4k2kHDMIDisablePop"},
    {12, &ITvManagerClient::PostEvent_4k2kHDMIDisableDualView, "4k2kHDMIDisableDualView"},
    {13, &ITvManagerClient::PostEvent_4k2kHDMIDisableTravelingMode, "4k2kHDMIDisableTravelingMode"},
};

TEST(TvManagerClientTable, EveryEventSendsItsThreeValuesSynchronously) {
    for (const Event& e : kEvents) {
        SCOPED_TRACE(e.received);
        sp<Recorder> remote = new Recorder("zorva.ITvManagerClient");
        // The reply holds a word that an event has no use for; the call has to work regardless of
        // it.
        remote->answer = {5};  // an event reads nothing back
        sp<ITvManagerClient> proxy = new BpTvManagerClient(remote);
        (proxy.get()->*e.send)(7, -1, 65536);
        EXPECT_EQ(remote->lastCode, e.code);
        // Flags of 0 mean that the sender waits until the client's handler has returned, so a slow
        // handler holds up the service.
        EXPECT_EQ(remote->lastFlags, 0u);
        EXPECT_TRUE(remote->tokenOk);
        // The two last values would change if they were narrowed or read as unsigned, as -1 and
        // 65536 each need the full signed 32 bits.
        EXPECT_EQ(remote->request, (Words{7, 0xffffffff, 65536}));
    }
}

TEST(TvManagerClientTable, EveryEventReachesItsOperationUnchanged) {
    for (const Event& e : kEvents) {
        SCOPED_TRACE(e.received);
        sp<RecordingClient> client = new RecordingClient();
        Parcel data, reply;
        request(data, "zorva.ITvManagerClient", {7, 0xffffffff, 65536});
        ASSERT_EQ(client->transact(e.code, data, &reply, 0), android::NO_ERROR);
        // The exact one-element list shows that a code reaches its own operation once and no
        // other, with the values in their order.
        EXPECT_EQ(client->calls, std::vector<std::string>{std::string(e.received) + "(7,-1,65536)"});
        // The stub writes nothing back, not even a status word.
        EXPECT_EQ(reply.dataSize(), 0u);
    }
}

TEST(TvManagerClientStub, RefusesAnotherInterfacesToken) {
    sp<RecordingClient> client = new RecordingClient();
    Parcel data, reply;
    // The main interface's descriptor is the shorter one here, so this covers the other direction
    // of the prefix: a token that is merely the beginning of the right name is refused too.
    request(data, "zorva.ITvManager", {1, 2, 3});
    EXPECT_EQ(client->transact(6, data, &reply, 0), android::PERMISSION_DENIED);
    EXPECT_TRUE(client->calls.empty());
}

TEST(TvManagerClientStub, LogsUnknownCodesBeforeTheDefaultHandling) {
    // The gap inside the numbering and the first code after its end.
    for (uint32_t code : {2u, 14u}) {
        SCOPED_TRACE(code);
        sp<RecordingClient> client = new RecordingClient();
        Parcel data, reply;
        request(data, "zorva.ITvManagerClient", {1, 2, 3});
        testsupport::OutputCapture out;
        // The warning does not change the outcome: the code still goes on to the base class, which
        // answers UNKNOWN_TRANSACTION.
        EXPECT_EQ(client->transact(code, data, &reply, 0), android::UNKNOWN_TRANSACTION);
        // The code is printed in hexadecimal, padded to eight digits, so 14 appears as 0000000e.
        const std::string expected =
            code == 2 ? "Receive unknown code(00000002)" : "Receive unknown code(0000000e)";
        // The transaction runs in the test's own thread, so the line carries this process and
        // thread number.
        const std::string prefix = "W/ITvManagerClient( " + std::to_string(getpid()) + " " +
                                   std::to_string(testsupport::currentTid()) + "): ";
        EXPECT_EQ(out.finish(), prefix + expected + "\n");
        EXPECT_TRUE(client->calls.empty());
    }
}

// ---- ITvManagerService ----

TEST(TvManagerService, ConnectHandsOverTheClientAndReturnsTheMainInterface) {
    // Runs the entry's connect through its proxy and stub with a real callback object on one side
    // and a main interface on the other, so both binder objects have to survive the trip.
    testsupport::expectConnectHandsOver<BpTvManagerService, BnTvManagerService>(
        sp<ITvManager>(new tvtest::RecordingTvManager()), sp<ITvManagerClient>(new RecordingClient()));
}

TEST(TvManagerService, RefusalGivesANullInterface) {
    // A refused connection is reported by a null interface and not by an error code, so callers
    // have to test the result before using it.
    testsupport::expectRefusedConnectGivesNull<BpTvManagerService, BnTvManagerService, ITvManager>(
        sp<ITvManagerClient>(new RecordingClient()));
}

TEST(TvManagerService, ConnectWritesTheClientAsABinderObject) {
    // The callback must travel as a binder object. Flattened to plain words it could not be called
    // back from another process.
    testsupport::expectConnectRequest<BpTvManagerService>(sp<ITvManagerClient>(new RecordingClient()),
                                                          "zorva.ITvManagerService");
}

TEST(TvManagerService, StubRefusesWrongTokenAndPassesOtherCodesOnSilently) {
    // The first descriptor is the wrong token and the second the right one. The wrong one is again
    // a prefix of the right one.
    testsupport::expectEntryStubRefuses<BnTvManagerService, ITvManager, ITvManagerClient>(
        "zorva.ITvManager", "zorva.ITvManagerService");
}

TEST(TvManagerInterfaces, DescriptorsAndLocalShortCut) {
    // When the binder lives in the same process, the interface lookup returns the object itself
    // without a proxy. The descriptors are spelled out because both ends of the wire have to agree
    // on them letter for letter.
    testsupport::expectDescriptorsAndLocalShortCut<ITvManager, ITvManagerClient, ITvManagerService,
                                                   BpTvManager>(
        sp<ITvManager>(new tvtest::RecordingTvManager()), "zorva.ITvManager", "zorva.ITvManagerClient",
        "zorva.ITvManagerService");
}

}  // namespace
