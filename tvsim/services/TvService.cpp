// The TV manager service ("zorva.TvManager"): input source, route and the set's
// system state, all in the shared model.
#include "host/Service.h"

#include <android/log.h>
#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>

#include <algorithm>
#include <cstring>

namespace tvsim {
namespace {

using android::sp;
using android::String8;

constexpr char kTag[] = "tvsim";
// 64 bits wide, so bank * kBankSize is computed in 64 bits. Bank 3 starts at 196608, and the
// highest bank, 255, at 16711680.
constexpr uint64_t kBankSize = 64 * 1024;

// A store read that fails still fills the caller's buffer: the stub sends all of it.
bool readStore(const ByteStore& store, uint64_t address, uint8_t* buffer, uint64_t size) {
    // On success the buffer holds what the store put there and is not touched again.
    if (store.read(address, buffer, size)) return true;
    // Zeroes the full size, so nothing left over from earlier use of the buffer is sent along with
    // the failure. The null test is needed because memset must not be given a null pointer.
    if (buffer != nullptr) memset(buffer, 0, size);
    return false;
}

// Answers one client's calls on the TV manager. As the class declares no fields, settings live in
// the shared SetState, reached through set(), which runs the lambda on it and returns the lambda's
// result. Many calls only record a value that a later getter or a test can read back; calls that
// would upgrade, reboot or run something on a real set are refused, logged or counted instead.
class TvManagerSession : public Session<BnTvManager> {
public:
    using Session::Session;

    void disconnect() override { releaseClient(); }

    // Clears only the switch. The mode given to the last enablePowerOnLogo stays stored.
    bool disablePowerOnLogo() override {
        set([](SetState& s) { s.system.powerOnLogo = false; });
        return true;
    }
    bool disablePowerOnMusic() override {
        set([](SetState& s) { s.system.powerOnMusic = false; });
        return true;
    }
    void disableScartOutRgb() override {
        set([](SetState& s) { s.system.scartOutRgb = false; });
    }
    bool enablePowerOnLogo(int32_t mode) override {
        set([&](SetState& s) {
            // Mode and switch change in the same set() call, so a reader going through set() finds
            // them together.
            s.system.powerOnLogoMode = mode;
            s.system.powerOnLogo = true;
        });
        return true;
    }
    bool enablePowerOnMusic() override {
        set([](SetState& s) { s.system.powerOnMusic = true; });
        return true;
    }
    void enableScartOutRgb() override {
        set([](SetState& s) { s.system.scartOutRgb = true; });
    }
    // Stores both flags as given, so the same call with false leaves sleep mode again. This is
    // separate from strMode, which enterStrMode sets.
    void enterSleepMode(bool mode, bool noSignalPowerDown) override {
        set([&](SetState& s) {
            s.system.sleepMode = mode;
            s.system.noSignalPowerDown = noSignalPowerDown;
        });
    }
    // The one place that reads the main source: get_source and getCurrentMainInputSource both come
    // through here.
    int32_t getCurrentInputSource() override {
        return set([](SetState& s) { return s.inputSource(); });
    }
    // Writes as many values as the model's source list has and reports no count, so the caller's
    // table must have room for the whole list.
    void getSourceList(int32_t* table) override {
        set([&](SetState& s) { std::copy(s.system.sourceList.begin(), s.system.sourceList.end(), table); });
    }
    void getSystemBoardName(String8& out) override {
        // String8 makes its own copy of the text inside the lambda, so the answer does not depend
        // on the model's string afterwards. The panel name and software version are read the same
        // way.
        out = set([](SetState& s) { return String8(s.system.boardName.c_str()); });
    }
    int32_t getSystemCurrentGammaTableNo() override {
        return set([](SetState& s) { return s.system.currentGammaTable; });
    }
    void getSystemPanelName(String8& out) override {
        out = set([](SetState& s) { return String8(s.system.panelName.c_str()); });
    }
    void getSystemSoftwareVersion(String8& out) override {
        out = set([](SetState& s) { return String8(s.system.softwareVersion.c_str()); });
    }
    int32_t getSystemTotalGammaTableNo() override {
        return set([](SetState& s) { return s.system.totalGammaTables; });
    }
    void getTvInfo(TvTypeInfo& info) override {
        set([&](SetState& s) {
            // The six type values are kept by position in the model: 0 is the TV type, then ATV,
            // DTV, audio, STB and IP enable. Code that fills tvType must keep this order.
            const auto& t = s.system.tvType;
            info.eTV_type = t[0];
            info.eATV_type = t[1];
            info.eDTV_type = t[2];
            info.eAUDIO_type = t[3];
            info.eSTB_type = t[4];
            info.eIPEnable_type = t[5];
            // Copies the model's whole route path, so u8RoutePath must be at least as long as
            // routePath. getRoutePathDtvType reads the same values one at a time.
            std::copy(s.system.routePath.begin(), s.system.routePath.end(), info.u8RoutePath);
        });
    }
    bool isTvBootFinished() override {
        return set([](SetState& s) { return s.system.bootFinished; });
    }
    // No USB stick and no upgrade files on a simulated set.
    bool isUsbUpgradeFileValid() override { return false; }
    // The overload that takes a string answers the same and ignores the string.
    bool isUsbUpgradeFileValid(String8) override { return false; }
    // Leaves only a log line; neither the path nor the time is stored.
    void playPowerOffMusic(String8 path, int32_t timerUs) override {
        __android_log_print(ANDROID_LOG_INFO, kTag, "power-off music %s for %d us (not played)\n",
                            path.c_str(), timerUs);
    }
    // Differs from prepareReboot only in the name that is logged; both add one to the same
    // counter.
    void rebootSystem() override { requestReboot("rebootSystem"); }
    void prepareReboot() override { requestReboot("prepareReboot"); }
    // This and the NAND, network and USB upgrade calls answer false and change nothing.
    bool resetForZbootUpgrade(String8) override { return false; }
    bool resetForNandUpgrade() override { return false; }
    bool resetForNetworkUpgrade() override { return false; }
    bool resetToFactoryDefault() override {
        // Resets the model as a whole instead of changing single fields through set(), so the
        // effect is not limited to this client's own changes.
        model().reset();
        return true;
    }
    void resetPostEvent() override {}
    // Only raises the flag; the process carries on and later calls are answered as before.
    void enterStrMode() override {
        set([](SetState& s) { s.system.strMode = true; });
    }
    // The command values are dropped, yet the caller is told it worked.
    bool sendStrCommand(int32_t, int32_t, int32_t) override { return true; }
    bool setInputSource(int32_t source) override {
        // The model decides whether the source is accepted, and its answer goes back to the
        // caller.
        return set([&](SetState& s) { return s.setInputSource(source); });
    }
    // The three flags are ignored, so this form behaves exactly like the one with a single
    // argument.
    bool setInputSource(int32_t source, bool, bool, bool) override { return setInputSource(source); }
    // Records the mute and its colour together. The last two arguments are not used.
    bool setVideoMute(bool mute, int32_t color, int32_t, int32_t) override {
        set([&](SetState& s) {
            s.system.videoMute = mute;
            s.system.videoMuteColor = color;
        });
        return true;
    }
    void setLanguage(int32_t language) override {
        set([&](SetState& s) { s.system.language = language; });
    }
    int32_t getCurrentDtvRoute() override {
        // Asks the model for the route instead of reading a field of s.system.
        return set([](SetState& s) { return s.route(); });
    }
    // Adds the key or overwrites its earlier value in an in-memory map; no ini file is written.
    // Panel settings go to a map of their own, so the same key can have a different value in each.
    bool updateCustomerIniFile(String8& key, String8& value) override {
        set([&](SetState& s) { s.system.customerIni[key.c_str()] = value.c_str(); });
        return true;
    }
    bool updatePanelIniFile(String8& key, String8& value) override {
        set([&](SetState& s) { s.system.panelIni[key.c_str()] = value.c_str(); });
        return true;
    }
    int16_t getDefaultDisplay() override {
        return set([](SetState& s) { return s.system.defaultDisplay; });
    }
    bool setDefaultDisplay(int16_t display) override {
        set([&](SetState& s) { s.system.defaultDisplay = display; });
        return true;
    }
    bool resetForUsbUpgrade(TvUsbUpgradeCfg) override { return false; }
    // The string argument is ignored; the answer is the value last stored by setLanguage.
    int32_t getCurrentLanguageIndex(String8&) override {
        return set([](SetState& s) { return s.system.language; });
    }
    // The index is checked against the path's length, and one past the end gives 0. With four
    // entries, index 3 is read and index 4 answers 0.
    int32_t getRoutePathDtvType(uint8_t index) override {
        return set(
            [&](SetState& s) { return index < s.system.routePath.size() ? s.system.routePath[index] : 0; });
    }
    void setDebugMode(bool mode) override {
        set([&](SetState& s) { s.system.debugMode = mode; });
    }
    bool setEnvironment(String8 name, String8 value) override {
        set([&](SetState& s) { s.system.environment[name.c_str()] = value.c_str(); });
        return true;
    }
    String8 getEnvironment(String8 name) override {
        return set([&](SetState& s) {
            // Uses find, because operator[] would add an entry for each name that is merely asked
            // about. A name that was not set gives an empty string.
            auto it = s.system.environment.find(name.c_str());
            return String8(it == s.system.environment.end() ? "" : it->second.c_str());
        });
    }
    void getDivxDrmRegistrationInformation(int32_t, TvDivxDrmRegistrationInfo& info) override {
        // Clears the whole record first. The copies below bring 10 and 8 characters without a
        // terminator, so any room left after each code holds zeros, as do fields not set here.
        memset(&info, 0, sizeof info);
        memcpy(info.registrationCode, "TVSIM00001", 10);
        memcpy(info.deActivationCode, "00000000", 8);
        info.isKeyGenerated = 1;
    }
    // Stored as 1 or 0 under the pin number, with no limit on which pins exist.
    bool setGpioDeviceStatus(int32_t pin, bool enable) override {
        set([&](SetState& s) { s.system.gpio[pin] = enable ? 1 : 0; });
        return true;
    }
    int32_t getGpioDeviceStatus(int pin) override {
        return set([&](SetState& s) {
            // A pin that was never set reads as 0, the same as one switched off. Looking it up
            // with find keeps the read from adding it.
            auto it = s.system.gpio.find(pin);
            return it == s.system.gpio.end() ? 0 : it->second;
        });
    }
    int32_t getFrcVersion() override {
        return set([](SetState& s) { return s.system.frcVersion; });
    }
    int32_t startTovoFirmwareUpgrade(String8) override { return -1; }  // no firmware file

    // The flash calls come in two forms with different argument order: by bank it is buffer then
    // size, by address it is size then buffer. For a bank, the read starts at its first byte, so
    // bank 2 starts at 131072. The size is passed on as it is, not cut to one bank.
    bool readFromSpiFlashByBank(uint8_t bank, uint8_t* buffer, uint32_t size) override {
        return set([&](SetState& s) { return readStore(s.system.spiFlash, bank * kBankSize, buffer, size); });
    }
    // The address is a plain byte position in the same store, so address 65536 reads the same
    // bytes as bank 1.
    bool readFromSpiFlashByAddr(uint32_t address, uint32_t size, uint8_t* buffer) override {
        return set([&](SetState& s) { return readStore(s.system.spiFlash, address, buffer, size); });
    }
    // A write needs no help from readStore, as the buffer is only input; the store's own success
    // or failure is the answer.
    bool writeToSpiFlashByBank(uint8_t bank, const uint8_t* buffer, uint32_t size) override {
        return set([&](SetState& s) { return s.system.spiFlash.write(bank * kBankSize, buffer, size); });
    }
    bool writeToSpiFlashByAddr(uint32_t address, uint32_t size, uint8_t* buffer) override {
        return set([&](SetState& s) { return s.system.spiFlash.write(address, buffer, size); });
    }
    // flash is a different store from spiFlash, though banks have the same size in both. Data
    // written with the SPI calls is not looked up here.
    bool readFromFlashByBank(uint8_t bank, uint8_t* buffer, uint32_t size) override {
        return set([&](SetState& s) { return readStore(s.system.flash, bank * kBankSize, buffer, size); });
    }
    bool writeToFlashByBank(uint8_t bank, const uint8_t* buffer, uint32_t size) override {
        return set([&](SetState& s) { return s.system.flash.write(bank * kBankSize, buffer, size); });
    }
    bool readFromFlashByAddr(uint32_t address, uint32_t size, uint8_t* buffer) override {
        return set([&](SetState& s) { return readStore(s.system.flash, address, buffer, size); });
    }
    bool writeToFlashByAddr(uint32_t address, uint32_t size, uint8_t* buffer) override {
        return set([&](SetState& s) { return s.system.flash.write(address, buffer, size); });
    }
    // The index is used directly as a byte address, without scaling by bank or by size.
    bool readFromEeprom(uint16_t index, uint8_t* buffer, uint16_t size) override {
        return set([&](SetState& s) { return readStore(s.system.eeprom, index, buffer, size); });
    }
    bool writeToEeprom(uint16_t index, uint8_t* buffer, uint16_t size) override {
        return set([&](SetState& s) { return s.system.eeprom.write(index, buffer, size); });
    }
    uint8_t getSarAdcLevel(uint8_t channel) override {
        return set([&](SetState& s) {
            // A channel with no entry in the model reads as 0.
            auto it = s.system.sarAdc.find(channel);
            return it == s.system.sarAdc.end() ? uint8_t(0) : it->second;
        });
    }
    bool getVexoInterfaceCommand(String8& command) override {
        // Returns the text last stored by setVexoInterfaceCommand. Reading does not clear it, and
        // setVexoCommonCommand does not change it.
        command = set([](SetState& s) { return String8(s.system.interfaceCommand.c_str()); });
        return true;
    }
    bool setVexoInterfaceCommand(String8 command) override {
        set([&](SetState& s) { s.system.interfaceCommand = command.c_str(); });
        return true;
    }
    // Only collects the id in the model; no bus is opened.
    void enableI2c(int32_t id) override {
        set([&](SetState& s) { s.system.i2cEnabled.insert(id); });
    }
    // An id that was not enabled can be disabled without effect.
    void disableI2c(int32_t id) override {
        set([&](SetState& s) { s.system.i2cEnabled.erase(id); });
    }
    // A value of its own: it neither changes the mode given to enablePowerOnLogo nor switches the
    // logo on. The music mode below is likewise apart from the power-on music switch.
    bool setEnvironmentPowerOnLogoMode(int32_t mode) override {
        set([&](SetState& s) { s.system.envPowerOnLogoMode = mode; });
        return true;
    }
    int32_t getEnvironmentPowerOnLogoMode() override {
        return set([](SetState& s) { return s.system.envPowerOnLogoMode; });
    }
    bool setEnvironmentPowerOnMusicMode(int32_t mode) override {
        set([&](SetState& s) { s.system.envPowerOnMusicMode = mode; });
        return true;
    }
    int32_t getEnvironmentPowerOnMusicMode() override {
        return set([](SetState& s) { return s.system.envPowerOnMusicMode; });
    }
    // Clears the flag in the model. No other method of this class sets it again directly.
    void disableVexoIr() override {
        set([](SetState& s) { s.system.irEnabled = false; });
    }
    // Same path as setInputSource, but the interface returns nothing here, so a refusal by the
    // model is not seen by the caller.
    void set_source(int32_t source) override { setInputSource(source); }
    int32_t get_source() override { return getCurrentInputSource(); }
    // Answers the command's bytes, one value each. The buffer is the calling binder
    // thread's own, so it stays valid while the stub writes it out.
    int16_t* setVexoCommonCommand(String8 command, int32_t& length) override {
        // Each thread keeps one block and uses it again, so the returned pointer is good only
        // until the next call of this method on the same thread. The caller must not free it.
        thread_local std::vector<int16_t> block;
        // Replaces the contents left by the previous call. The command "AB" gives the values 65,
        // 66 and then the closing 0, with length 2.
        block.assign(command.c_str(), command.c_str() + command.length());
        block.push_back(0);  // never an empty buffer
        // Counts the command's bytes without the closing 0, so an empty command gives length 0 and
        // still a pointer that can be read.
        length = int32_t(command.length());
        return block.data();
    }
    // The same source as getCurrentInputSource, narrowed to the one byte this call returns.
    uint8_t getCurrentMainInputSource() override { return uint8_t(getCurrentInputSource()); }
    uint8_t getCurrentSubInputSource() override {
        // The sub source is a stored field, separate from the main source that setInputSource
        // changes.
        return set([](SetState& s) { return uint8_t(s.system.subInputSource); });
    }
    bool isSignalStable(int32_t source) override {
        return set([&](SetState& s) { return s.signalStable(source); });
    }
    // 1 when the current list has the channel (and it is not locked, if asked), else 0.
    uint8_t setChannel(uint16_t number, bool checkBlock) override {
        return set([&](SetState& s) {
            // A reference to the model's own list, used only inside this lambda. The selection
            // below names the same current list, so the position found here is valid there.
            const std::vector<Channel>& list = s.channels(s.currentList());
            for (size_t i = 0; i < list.size(); ++i) {
                // The list is searched in its own order, and the first entry with this number
                // decides the result.
                if (list[i].number != number) continue;
                // A locked channel ends the search with nothing selected; later entries are not
                // tried. The casts on the returns matter, because a lambda with several returns
                // must give the same type in each.
                if (checkBlock && list[i].locked) return uint8_t(0);
                // Selects by position in the list, not by channel number: if number 7 is the third
                // entry, the index passed is 2.
                s.select(s.currentList(), int(i));
                return uint8_t(1);
            }
            return uint8_t(0);
        });
    }
    bool isSupportModule(int32_t module) override {
        // A module counts as supported only if the model lists it; an unknown number is simply
        // false.
        return set([&](SetState& s) { return s.system.supportedModules.count(module) > 0; });
    }
    // tvsim never runs a command it is sent.
    int executeShellCmd(String8 command) override {
        // The text is written to the log and goes no further, and -1 tells the caller that it was
        // not run.
        __android_log_print(ANDROID_LOG_WARN, kTag, "executeShellCmd refused, tvsim runs no commands: %s\n",
                            command.c_str());
        return -1;
    }
    void getCompilerFlag(String8 flag, String8& value) override {
        value = set([&](SetState& s) {
            // Looked up with find so that asking does not add the flag; one that is not in the
            // model gives an empty string.
            auto it = s.system.compilerFlags.find(flag.c_str());
            return String8(it == s.system.compilerFlags.end() ? "" : it->second.c_str());
        });
    }

private:
    // Shared by rebootSystem and prepareReboot. The counter in the model lets a request be noticed
    // although the set keeps running; how is used only in the log.
    void requestReboot(const char* how) {
        set([](SetState& s) { ++s.system.rebootRequests; });
        __android_log_print(ANDROID_LOG_INFO, kTag, "%s requested (a simulated set does not reboot)\n", how);
    }
};

using TvManagerEntry = Entry<BnTvManagerService, TvManagerSession, ITvManager, ITvManagerClient>;

// The sp takes over the new object and keeps it alive by its reference count.
sp<android::IBinder> makeEntry(const std::shared_ptr<ServiceContext>& context) {
    return new TvManagerEntry(context);
}

// Sends one event to a client callback, by the typed method if the table has the code, else as a
// raw transaction. The typed call reads v[0], v[1] and v[2] without checking, so the caller must
// supply three values.
std::string sendEvent(const sp<android::IBinder>& callback, uint32_t code, const std::vector<int32_t>& v) {
    using Event = void (ITvManagerClient::*)(int32_t, int32_t, int32_t);
    // Each code is tied to the method that carries it. Go by the pairs, not the names:
    // EVENT_UTILITY is sent with PostEvent_UnityEvent. A new event fits only if its method takes
    // three int32_t values.
    static const std::pair<uint32_t, Event> kEvents[] = {
        {ITvManagerClient::NOTIFY_CALLBACK, &ITvManagerClient::notify},
        {ITvManagerClient::EVENT_DTV_READY_POPUP_DIALOG, &ITvManagerClient::PostEvent_DtvReadyPopupDialog},
        {ITvManagerClient::EVENT_SCART_MUTE_OSD_MODE, &ITvManagerClient::PostEvent_ScartMuteOsdMode},
        {ITvManagerClient::EVENT_SIGNAL_UNLOCK, &ITvManagerClient::PostEvent_SignalUnlock},
        {ITvManagerClient::EVENT_SIGNAL_LOCK, &ITvManagerClient::PostEvent_SignalLock},
        {ITvManagerClient::EVENT_UTILITY, &ITvManagerClient::PostEvent_UnityEvent},
        {ITvManagerClient::EVENT_SCREEN_SAVER_MODE, &ITvManagerClient::PostEvent_ScreenSaverMode},
        {ITvManagerClient::EVENT_POPUP_DIALOG, &ITvManagerClient::PostEvent_PopupDialog},
        {ITvManagerClient::EVENT_4K2K_HDMI_DISABLE_PIP, &ITvManagerClient::PostEvent_4k2kHDMIDisablePip},
        {ITvManagerClient::EVENT_4K2K_HDMI_DISABLE_POP, &ITvManagerClient::PostEvent_4k2kHDMIDisablePop},
        {ITvManagerClient::EVENT_4K2K_HDMI_DISABLE_DUALVIEW,
         &ITvManagerClient::PostEvent_4k2kHDMIDisableDualView},
        {ITvManagerClient::EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE,
         &ITvManagerClient::PostEvent_4k2kHDMIDisableTravelingMode},
    };
    for (const auto& [eventCode, event] : kEvents) {
        if (eventCode != code) continue;
        // Wraps the plain binder in the client interface, so the method chosen from the table can
        // be called on it; the sp holds it for the length of the call.
        sp<ITvManagerClient> client = android::interface_cast<ITvManagerClient>(callback);
        (client.get()->*event)(v[0], v[1], v[2]);
        return "";
    }
    // A code the interface has no event for (2, 14, ...): sent as it would be, for tests.
    return sendRawEvent(callback, ITvManagerClient::descriptor, code, v);
}

// Maps transaction codes to method names for registerService. Overloads have a code each but share
// a name, as setInputSource and isUsbUpgradeFileValid do, so a name alone does not identify one
// code. The table must be defined before registered, which reads it during initialization.
const std::vector<OperationName> kOperations = {
    {ITvManager::DISCONNECT, "disconnect"},
    {ITvManager::TVMANAGER_DISABLE_POWER_ON_LOGO, "disablePowerOnLogo"},
    {ITvManager::TVMANAGER_DISABLE_POWER_ON_MUSIC, "disablePowerOnMusic"},
    {ITvManager::TVMANAGER_DISABLE_SCART_OUT_RGB, "disableScartOutRgb"},
    {ITvManager::TVMANAGER_ENABLE_POWER_ON_LOGO, "enablePowerOnLogo"},
    {ITvManager::TVMANAGER_ENABLE_POWER_ON_MUSIC, "enablePowerOnMusic"},
    {ITvManager::TVMANAGER_ENABLE_SCART_OUT_RGB, "enableScartOutRgb"},
    {ITvManager::TVMANAGER_ENTER_SLEEP_MODE, "enterSleepMode"},
    {ITvManager::TVMANAGER_GET_CURRENT_INPUT_SOURCE, "getCurrentInputSource"},
    {ITvManager::TVMANAGER_GET_SOURCE_LIST, "getSourceList"},
    {ITvManager::TVMANAGER_GET_SYSTEM_BOARD_NAME, "getSystemBoardName"},
    {ITvManager::TVMANAGER_GET_CURRENT_GAMMATABLE_NO, "getSystemCurrentGammaTableNo"},
    {ITvManager::TVMANAGER_GET_SYSTEM_PANEL_NAME, "getSystemPanelName"},
    {ITvManager::TVMANAGER_GET_SYSTEM_SW_VERSION, "getSystemSoftwareVersion"},
    {ITvManager::TVMANAGER_GET_SYSTEM_TOTAL_GAMMATABLE_NO, "getSystemTotalGammaTableNo"},
    {ITvManager::TVMANAGER_GET_TVINFO, "getTvInfo"},
    {ITvManager::TVMANAGER_IS_TV_BOOT_FINISHED, "isTvBootFinished"},
    {ITvManager::TVMANAGER_IS_USBUPGRADE_FILE_VALID, "isUsbUpgradeFileValid"},
    {ITvManager::TVMANAGER_IS_USBUPGRADE_FILE_VALID_S, "isUsbUpgradeFileValid"},
    {ITvManager::TVMANAGER_POWEROFF_MUSIC, "playPowerOffMusic"},
    {ITvManager::TVMANAGER_REBOOT_SYSTEM, "rebootSystem"},
    {ITvManager::TVMANAGER_RESET_FOR_ZBOOT_UPGRADE, "resetForZbootUpgrade"},
    {ITvManager::TVMANAGER_RESET_FOR_NAND_UPGRADE, "resetForNandUpgrade"},
    {ITvManager::TVMANAGER_RESET_FOR_NETWORK_UPGRADE, "resetForNetworkUpgrade"},
    {ITvManager::TVMANAGER_RESET_FOR_FACTORY_DEFAULT, "resetToFactoryDefault"},
    {ITvManager::TVMANAGER_SET_INPUT_SOURCE, "setInputSource"},
    {ITvManager::TVMANAGER_SET_INPUT_SOURCE_WRITEDB, "setInputSource"},
    {ITvManager::TVMANAGER_SET_VIDEO_MUTE, "setVideoMute"},
    {ITvManager::TVMANAGER_SET_LANGUAGE, "setLanguage"},
    {ITvManager::TVMANAGER_GET_DTVROUTE, "getCurrentDtvRoute"},
    {ITvManager::TVMANAGER_UPDATE_CUS_INI, "updateCustomerIniFile"},
    {ITvManager::TVMANAGER_UPDATE_PNL_INI, "updatePanelIniFile"},
    {ITvManager::TVMANAGER_GET_DEFAULT_DISPLAY, "getDefaultDisplay"},
    {ITvManager::TVMANAGER_SET_DEFAULT_DISPLAY, "setDefaultDisplay"},
    {ITvManager::TVMANAGER_RESET_FOR_USB_UPDATE, "resetForUsbUpgrade"},
    {ITvManager::TVMANAGER_GET_CUR_LANG_IDX, "getCurrentLanguageIndex"},
    {ITvManager::TVMANAGER_GET_ROUTE_PATH_DTV_TYPE, "getRoutePathDtvType"},
    {ITvManager::TVMANAGER_SETDEBUGMODE, "setDebugMode"},
    {ITvManager::TVMANAGER_SETENVIRONMENT, "setEnvironment"},
    {ITvManager::TVMANAGER_GETENVIRONMENT, "getEnvironment"},
    {ITvManager::TVMANAGER_GETDIVXDRMREGINFO, "getDivxDrmRegistrationInformation"},
    {ITvManager::TVMANAGER_SETGPIODEVICESTATUS, "setGpioDeviceStatus"},
    {ITvManager::TVMANAGER_GETGPIODEVICESTATUS, "getGpioDeviceStatus"},
    {ITvManager::TVMANAGER_GETFRCVERSION, "getFrcVersion"},
    {ITvManager::TVMANAGER_STARTTOVOFMUPGRADE, "startTovoFirmwareUpgrade"},
    {ITvManager::TVMANAGER_READFROMSPIFLASHBYBANK, "readFromSpiFlashByBank"},
    {ITvManager::TVMANAGER_READFROMSPIFLASHBYADDR, "readFromSpiFlashByAddr"},
    {ITvManager::TVMANAGER_WRITETOSPIFLASHBYBANK, "writeToSpiFlashByBank"},
    {ITvManager::TVMANAGER_WRITETOSPIFLASHBYADDR, "writeToSpiFlashByAddr"},
    {ITvManager::TVMANAGER_READFROMEEPROM, "readFromEeprom"},
    {ITvManager::TVMANAGER_WRITETOEEPROM, "writeToEeprom"},
    {ITvManager::TVMANAGER_GETSARADCLEVEL, "getSarAdcLevel"},
    {ITvManager::TVMANAGER_GETVEXOINTERFACECOMMAND, "getVexoInterfaceCommand"},
    {ITvManager::TVMANAGER_SETVEXOINTERFACECOMMAND, "setVexoInterfaceCommand"},
    {ITvManager::TVMANAGER_ENABLEI2C, "enableI2c"},
    {ITvManager::TVMANAGER_DISABLEI2C, "disableI2c"},
    {ITvManager::TVMANAGER_SETENVPOWERONLOGO, "setEnvironmentPowerOnLogoMode"},
    {ITvManager::TVMANAGER_GETENVPOWERONLOGO, "getEnvironmentPowerOnLogoMode"},
    {ITvManager::TVMANAGER_SETENVPOWERONMUSIC, "setEnvironmentPowerOnMusicMode"},
    {ITvManager::TVMANAGER_GETENVPOWERONMUSIC, "getEnvironmentPowerOnMusicMode"},
    {ITvManager::TVMANAGER_DISABLEVEXOIR, "disableVexoIr"},
    {ITvManager::TVMANAGER_SETSOURCE, "set_source"},
    {ITvManager::TVMANAGER_GETSOURCE, "get_source"},
    {ITvManager::TVMANAGER_SETVEXOCOMMONCOMMAND, "setVexoCommonCommand"},
    {ITvManager::TVMANAGER_GETCURRENTMAININPUTSOURCE, "getCurrentMainInputSource"},
    {ITvManager::TVMANAGER_GETCURRENTSUBINPUTSOURCE, "getCurrentSubInputSource"},
    {ITvManager::TVMANAGER_RESET_POST_EVENT, "resetPostEvent"},
    {ITvManager::TVMANAGER_ENTER_STR_MODE, "enterStrMode"},
    {ITvManager::TVMANAGER_ISSIGNALSTABLE, "isSignalStable"},
    {ITvManager::TVMANAGER_SETCHANNEL, "setChannel"},
    {ITvManager::TVMANAGER_SEND_STR_COMMAND, "sendStrCommand"},
    {ITvManager::TVMANAGER_READFROMFLASHBYBANK, "readFromFlashByBank"},
    {ITvManager::TVMANAGER_READFROMFLASHBYADDR, "readFromFlashByAddr"},
    {ITvManager::TVMANAGER_WRITETOFLASHBYBANK, "writeToFlashByBank"},
    {ITvManager::TVMANAGER_WRITETOFLASHBYADDR, "writeToFlashByAddr"},
    {ITvManager::TVMANAGER_PREPARE_REBOOT, "prepareReboot"},
    {ITvManager::TVMANAGER_ISSUPPORTMODULE, "isSupportModule"},
    {ITvManager::TVMANAGER_EXECUTESHELLCMD, "executeShellCmd"},
    {ITvManager::TVMANAGER_GETCOMPILERFLAG, "getCompilerFlag"},
};

// Registration happens while this constant is initialized, so no other code has to call it. The
// unnamed namespace keeps registered, kOperations, makeEntry and sendEvent private to this source
// file, which lets the timer service use the same names.
[[maybe_unused]] const bool registered =
    registerService({"tv", "zorva.TvManager", kOperations, 3, makeEntry, sendEvent});

}  // namespace
}  // namespace tvsim
