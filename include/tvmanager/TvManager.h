// TvManager: the client of the TV manager service.
//
// The connection belongs to the class, not to an object: one static main-interface
// handle serves every caller, and every forwarding operation is static and connects
// on demand when no handle exists (so the class reconnects by itself after the
// service died and came back). Objects of the class are the callback objects the
// service sends its events to; each forwards them to its own listener.
#ifndef TVMANAGER_TVMANAGER_H
#define TVMANAGER_TVMANAGER_H

#include <stdint.h>

#include <servicekit/ServiceClient.h>
#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>
#include <tvmanager/TvManagerType.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

// The application's listener for the TV manager's events.
class TvManagerListener : virtual public android::RefBase {
public:
    virtual void notify(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_DtvReadyPopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ScartMuteOsdMode(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalUnlock(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_UnityEvent(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ScreenSaverMode(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    // The service died (all arguments 0).
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePip(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePop(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableDualView(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableTravelingMode(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
};

struct TvManagerTraits {
    using Main = ITvManager;
    using Entry = ITvManagerService;
    using CallbackStub = BnTvManagerClient;
    using Listener = TvManagerListener;
    static constexpr const char* kName = "zorva.TvManager";
    static constexpr const char* kTag = "TvManager";
    static constexpr const char* kWaiting = "TvManagerService not published, waiting...\n";
    static constexpr const char* kFailure = "Can't get zorva.TvManager service!\n";
};

class TvManager : public servicekit::ClientCallback<TvManagerTraits> {
public:
    // Clears mTvManagerService when the service process dies.
    using DeathNotifier = servicekit::ServiceLookup<TvManagerTraits>::DeathNotifier;

    // The entry interface, looked up under mLock (at most three attempts); null on failure.
    static android::sp<ITvManagerService> getTvManagerService();
    // A new object connected as the service's callback, or null (also when the main
    // interface died before the object could be linked to its death). The object is
    // kept as the one linked for the main interface's death.
    static android::sp<TvManager> connect();
    static void disconnect();
    // The main interface, connecting first when there is none; may be null.
    static android::sp<ITvManager> getITvManager();
    // The object made by the last on-demand connection, or null.
    static android::sp<TvManager> getTvManager();

    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_DtvReadyPopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ScartMuteOsdMode(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalUnlock(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_UnityEvent(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ScreenSaverMode(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_PopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePip(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePop(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableDualView(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2);
    // The main interface died: clears the handle and tells this object's listener.
    void binderDied(const android::wp<android::IBinder>& who) override;

    // Forwarding operations: neutral results (0, false, empty, null) and no
    // transaction when no connection can be made.
    static bool disablePowerOnLogo();
    static bool disablePowerOnMusic();
    static void disableScartOutRgb();
    static bool enablePowerOnLogo(int32_t powerOnLogoMode);
    static bool enablePowerOnMusic();
    static void enableScartOutRgb();
    static void enterSleepMode(bool bMode, bool bNoSignalPwDn);
    static int32_t getCurrentInputSource();
    static void getSourceList(int32_t* SrctableOut);
    static void getSystemBoardName(android::String8& BoardNameOut);
    static int32_t getSystemCurrentGammaTableNo();
    static void getSystemPanelName(android::String8& PanelNameOut);
    static void getSystemSoftwareVersion(android::String8& SWVersionOut);
    static int32_t getSystemTotalGammaTableNo();
    static void getTvInfo(TvTypeInfo& TvinfoOut);
    static bool isTvBootFinished();
    static bool isUsbUpgradeFileValid();
    static bool isUsbUpgradeFileValid(android::String8 Filename);
    static void playPowerOffMusic(android::String8 path, int32_t timer_us);
    static void rebootSystem();
    static void prepareReboot();
    static bool resetForZbootUpgrade(android::String8 Filename);
    static bool resetForNandUpgrade();
    static bool resetForNetworkUpgrade();
    static bool resetToFactoryDefault();
    static void resetPostEvent();
    static void enterStrMode();
    static bool sendStrCommand(int32_t eCmd, int32_t wParam, int32_t lParam);
    // The two input-source switches are serialised against each other.
    static bool setInputSource(int32_t eInputSrc);
    static bool setInputSource(int32_t eInputSrc, bool bWriteDB, bool bUpdateLock, bool bLock);
    static bool setVideoMute(bool bScreenMute, int32_t enColor, int32_t screenUnMuteTime, int32_t eSrcType);
    static void setLanguage(int32_t enLanguage);
    static int32_t getCurrentDtvRoute();
    static bool updateCustomerIniFile(android::String8& Keycode, android::String8& KeyValue);
    static bool updatePanelIniFile(android::String8& Keycode, android::String8& KeyValue);
    static int16_t getDefaultDisplay();
    static bool setDefaultDisplay(int16_t defaultDisplay);
    static bool resetForUsbUpgrade(TvUsbUpgradeCfg upgradeCfg);
    static int32_t getCurrentLanguageIndex(android::String8& languageCode);
    static int32_t getRoutePathDtvType(uint8_t index);
    static void setDebugMode(bool mode);
    static bool setEnvironment(android::String8 name, android::String8 value);
    static android::String8 getEnvironment(android::String8 name);
    static void getDivxDrmRegistrationInformation(int32_t drmOpMode, TvDivxDrmRegistrationInfo& info);
    static bool setGpioDeviceStatus(int32_t pinId, bool enable);
    static int32_t getGpioDeviceStatus(int pinId);
    static int32_t getFrcVersion();
    static int32_t startTovoFirmwareUpgrade(android::String8 fileName);
    static bool readFromSpiFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size);
    static bool readFromSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer);
    static bool writeToSpiFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size);
    static bool writeToSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize, uint8_t* pu8Writebuffer);
    static bool readFromFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size);
    static bool writeToFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size);
    static bool readFromFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer);
    static bool writeToFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize, uint8_t* pu8Writebuffer);
    static bool readFromEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size);
    static bool writeToEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size);
    static uint8_t getSarAdcLevel(uint8_t channelid);
    static bool getVexoInterfaceCommand(android::String8& cmd);
    static bool setVexoInterfaceCommand(android::String8 cmd);
    static void enableI2c(int32_t gId);
    static void disableI2c(int32_t gId);
    static bool setEnvironmentPowerOnLogoMode(int32_t eLogoMode);
    static int32_t getEnvironmentPowerOnLogoMode();
    static bool setEnvironmentPowerOnMusicMode(int32_t eMusicMode);
    static int32_t getEnvironmentPowerOnMusicMode();
    static void disableVexoIr();
    static void set_source(int32_t intdestsource);
    static int32_t get_source();
    // Points into the result buffer of the proxy in use (see ITvManager).
    static int16_t* setVexoCommonCommand(android::String8 interfaceCommand, int32_t& datalength);
    static uint8_t getCurrentMainInputSource();
    static uint8_t getCurrentSubInputSource();
    static bool isSignalStable(int32_t inputSource);
    static uint8_t setChannel(uint16_t u16channelnum, bool bcheckblock);
    static bool isSupportModule(int32_t module);
    static int executeShellCmd(android::String8 cmd);
    static void getCompilerFlag(android::String8 flag, android::String8& value);

    // Class-wide state. mLock guards the lookup, mTvManagerService and the listeners;
    // the handles are read and cleared from any thread without it.
    static android::Mutex& mLock;
    static android::sp<ITvManagerService>& mTvManagerService;
    static android::sp<DeathNotifier>& mDeathNotifier;
    // The one main-interface handle of the process; null while not connected.
    static servicekit::SharedHandle<ITvManager>& mTvManager;
    // The object made by the last on-demand connection; cleared by the service's death.
    static servicekit::SharedHandle<TvManager>& mCurrentTvManager;
};

#endif  // TVMANAGER_TVMANAGER_H
