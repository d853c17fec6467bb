// ITvManager: the TV manager service's main interface ("zorva.ITvManager"), its
// proxy BpTvManager and its stub BnTvManager.
#ifndef TVMANAGER_ITVMANAGER_H
#define TVMANAGER_ITVMANAGER_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <tvmanager/TvManagerType.h>
#include <utils/String8.h>

// Carries the television set's control operations over binder. A caller uses an ITvManager like a
// plain object; the proxy BpTvManager turns the call into a transaction carrying one of the codes
// below, and in the service process BnTvManager::onTransact decodes it and calls the same
// operation on itself. Clients obtain the interface from ITvManagerService::connect, and
// TvManager's static operations share one such handle across the process. Codes, pure virtuals and
// proxy overrides belong together, so changing an operation means changing both sides at once. The
// proxy's own data is just the result buffer of setVexoCommonCommand.
class ITvManager : public android::IInterface {
public:
    // Declares the descriptor and asInterface, which a matching IMPLEMENT_META_INTERFACE has to
    // define in exactly one source file. asInterface returns the object itself when the binder is
    // local to the process and otherwise wraps it in a new BpTvManager. The macro pastes its
    // argument into the names ITvManager and BpTvManager, so neither class can be renamed alone.
    DECLARE_META_INTERFACE(TvManager);

    // Transaction codes. 25, 26, 27, 29 and 33 are unassigned.
    enum {
        // FIRST_CALL_TRANSACTION is 1, so implicit counting runs from 1 here to 24 at
        // TVMANAGER_RESET_FOR_NETWORK_UPGRADE. These numbers are the wire format between two
        // processes: an entry inserted in the middle shifts the implicit ones after it, and a
        // client and a service built from different lists would then run the wrong operation.
        DISCONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
        TVMANAGER_DISABLE_POWER_ON_LOGO,
        TVMANAGER_DISABLE_POWER_ON_MUSIC,
        TVMANAGER_DISABLE_SCART_OUT_RGB,
        TVMANAGER_ENABLE_POWER_ON_LOGO,
        TVMANAGER_ENABLE_POWER_ON_MUSIC,
        TVMANAGER_ENABLE_SCART_OUT_RGB,
        TVMANAGER_ENTER_SLEEP_MODE,
        TVMANAGER_GET_CURRENT_INPUT_SOURCE,
        TVMANAGER_GET_SOURCE_LIST,
        TVMANAGER_GET_SYSTEM_BOARD_NAME,
        TVMANAGER_GET_CURRENT_GAMMATABLE_NO,
        TVMANAGER_GET_SYSTEM_PANEL_NAME,
        TVMANAGER_GET_SYSTEM_SW_VERSION,
        TVMANAGER_GET_SYSTEM_TOTAL_GAMMATABLE_NO,
        TVMANAGER_GET_TVINFO,
        TVMANAGER_IS_TV_BOOT_FINISHED,
        TVMANAGER_IS_USBUPGRADE_FILE_VALID,
        // Binder dispatches on a number and not on a C++ signature, so the two overloads of
        // isUsbUpgradeFileValid need two codes, 18 and 19.
        TVMANAGER_IS_USBUPGRADE_FILE_VALID_S,
        TVMANAGER_POWEROFF_MUSIC,
        TVMANAGER_REBOOT_SYSTEM,
        TVMANAGER_RESET_FOR_ZBOOT_UPGRADE,
        TVMANAGER_RESET_FOR_NAND_UPGRADE,
        TVMANAGER_RESET_FOR_NETWORK_UPGRADE,
        // Implicit counting would give 25 here; the explicit value keeps the code at 28 and leaves
        // the gap before it.
        TVMANAGER_RESET_FOR_FACTORY_DEFAULT = 28,
        // Steps over 29. The two overloads of setInputSource again need a code each, and the next
        // entry follows implicitly as 31.
        TVMANAGER_SET_INPUT_SOURCE = 30,
        TVMANAGER_SET_INPUT_SOURCE_WRITEDB,
        TVMANAGER_SET_VIDEO_MUTE,
        // Steps over 33. From here the count runs without a gap, so a code is 34 plus its distance
        // from this entry: TVMANAGER_GET_DEFAULT_DISPLAY, four entries on, is 38.
        TVMANAGER_SET_LANGUAGE = 34,
        TVMANAGER_GET_DTVROUTE,
        TVMANAGER_UPDATE_CUS_INI,
        TVMANAGER_UPDATE_PNL_INI,
        TVMANAGER_GET_DEFAULT_DISPLAY,
        TVMANAGER_SET_DEFAULT_DISPLAY,
        TVMANAGER_RESET_FOR_USB_UPDATE,
        TVMANAGER_GET_CUR_LANG_IDX,
        TVMANAGER_GET_ROUTE_PATH_DTV_TYPE,
        TVMANAGER_SETDEBUGMODE,
        TVMANAGER_SETENVIRONMENT,
        TVMANAGER_GETENVIRONMENT,
        TVMANAGER_GETDIVXDRMREGINFO,
        TVMANAGER_SETGPIODEVICESTATUS,
        TVMANAGER_GETGPIODEVICESTATUS,
        TVMANAGER_GETFRCVERSION,
        TVMANAGER_STARTTOVOFMUPGRADE,
        TVMANAGER_READFROMSPIFLASHBYBANK,
        TVMANAGER_READFROMSPIFLASHBYADDR,
        TVMANAGER_WRITETOSPIFLASHBYBANK,
        TVMANAGER_WRITETOSPIFLASHBYADDR,
        TVMANAGER_READFROMEEPROM,
        TVMANAGER_WRITETOEEPROM,
        TVMANAGER_GETSARADCLEVEL,
        TVMANAGER_GETVEXOINTERFACECOMMAND,
        TVMANAGER_SETVEXOINTERFACECOMMAND,
        TVMANAGER_ENABLEI2C,
        TVMANAGER_DISABLEI2C,
        TVMANAGER_SETENVPOWERONLOGO,
        TVMANAGER_GETENVPOWERONLOGO,
        TVMANAGER_SETENVPOWERONMUSIC,
        TVMANAGER_GETENVPOWERONMUSIC,
        TVMANAGER_DISABLEVEXOIR,
        TVMANAGER_SETSOURCE,
        TVMANAGER_GETSOURCE,
        TVMANAGER_SETVEXOCOMMONCOMMAND,
        TVMANAGER_GETCURRENTMAININPUTSOURCE,
        TVMANAGER_GETCURRENTSUBINPUTSOURCE,
        TVMANAGER_RESET_POST_EVENT,
        TVMANAGER_ENTER_STR_MODE,
        TVMANAGER_ISSIGNALSTABLE,
        TVMANAGER_SETCHANNEL,
        TVMANAGER_SEND_STR_COMMAND,
        // Codes 77 to 80 repeat the pattern of the SPI flash codes 51 to 54: bank read, address
        // read, bank write, address write. Both groups of operations take the same parameter
        // types, so the compiler can't catch a mix-up between them.
        TVMANAGER_READFROMFLASHBYBANK,
        TVMANAGER_READFROMFLASHBYADDR,
        TVMANAGER_WRITETOFLASHBYBANK,
        TVMANAGER_WRITETOFLASHBYADDR,
        TVMANAGER_PREPARE_REBOOT,
        TVMANAGER_ISSUPPORTMODULE,
        TVMANAGER_EXECUTESHELLCMD,
        // The highest code, 84. A new operation can be appended after it without moving an
        // existing number.
        TVMANAGER_GETCOMPILERFLAG,
    };

    virtual void disconnect() = 0;
    virtual bool disablePowerOnLogo() = 0;
    virtual bool disablePowerOnMusic() = 0;
    virtual void disableScartOutRgb() = 0;
    virtual bool enablePowerOnLogo(int32_t powerOnLogoMode) = 0;
    virtual bool enablePowerOnMusic() = 0;
    virtual void enableScartOutRgb() = 0;
    virtual void enterSleepMode(bool bMode, bool bNoSignalPwDn) = 0;
    virtual int32_t getCurrentInputSource() = 0;
    // Fills 38 entries.
    virtual void getSourceList(int32_t* SrctableOut) = 0;
    virtual void getSystemBoardName(android::String8& BoardNameOut) = 0;
    virtual int32_t getSystemCurrentGammaTableNo() = 0;
    virtual void getSystemPanelName(android::String8& PanelNameOut) = 0;
    virtual void getSystemSoftwareVersion(android::String8& SWVersionOut) = 0;
    virtual int32_t getSystemTotalGammaTableNo() = 0;
    virtual void getTvInfo(TvTypeInfo& TvinfoOut) = 0;
    // Through TvManager, false can also mean that no connection could be made, so a caller polling
    // for the end of the boot can't tell the two cases apart from this result alone.
    virtual bool isTvBootFinished() = 0;
    virtual bool isUsbUpgradeFileValid() = 0;
    virtual bool isUsbUpgradeFileValid(android::String8 Filename) = 0;
    virtual void playPowerOffMusic(android::String8 path, int32_t timer_us) = 0;
    virtual void rebootSystem() = 0;
    virtual void prepareReboot() = 0;
    virtual bool resetForZbootUpgrade(android::String8 Filename) = 0;
    virtual bool resetForNandUpgrade() = 0;
    virtual bool resetForNetworkUpgrade() = 0;
    virtual bool resetToFactoryDefault() = 0;
    virtual void resetPostEvent() = 0;
    // One-way: returns as soon as the request is queued.
    virtual void enterStrMode() = 0;
    virtual bool sendStrCommand(int32_t eCmd, int32_t wParam, int32_t lParam) = 0;
    virtual bool setInputSource(int32_t eInputSrc) = 0;
    // Not a default-argument variant of the form above but an operation with its own transaction.
    // The lock that keeps the two forms from overlapping belongs to TvManager, so calls made
    // directly on this interface don't pass through it.
    virtual bool setInputSource(int32_t eInputSrc, bool bWriteDB, bool bUpdateLock, bool bLock) = 0;
    virtual bool setVideoMute(bool bScreenMute, int32_t enColor, int32_t screenUnMuteTime,
                              int32_t eSrcType) = 0;
    virtual void setLanguage(int32_t enLanguage) = 0;
    virtual int32_t getCurrentDtvRoute() = 0;
    // Both strings are only sent.
    virtual bool updateCustomerIniFile(android::String8& Keycode, android::String8& KeyValue) = 0;
    virtual bool updatePanelIniFile(android::String8& Keycode, android::String8& KeyValue) = 0;
    virtual int16_t getDefaultDisplay() = 0;
    virtual bool setDefaultDisplay(int16_t defaultDisplay) = 0;
    // The record is passed by value, and its five flags have no defined value after default
    // construction. Set each flag as well as acPath before the call, or the service receives
    // arbitrary choices of what to replace.
    virtual bool resetForUsbUpgrade(TvUsbUpgradeCfg upgradeCfg) = 0;
    // The index is the return value. Because the parameter is a non-const reference, a temporary
    // String8 doesn't bind to it and the caller needs a named variable.
    virtual int32_t getCurrentLanguageIndex(android::String8& languageCode) = 0;  // only sent
    virtual int32_t getRoutePathDtvType(uint8_t index) = 0;
    virtual void setDebugMode(bool mode) = 0;
    virtual bool setEnvironment(android::String8 name, android::String8 value) = 0;
    // TvManager returns an empty string when it has no connection, so an empty result there
    // doesn't prove that the variable is empty or unset.
    virtual android::String8 getEnvironment(android::String8 name) = 0;
    virtual void getDivxDrmRegistrationInformation(int32_t drmOpMode, TvDivxDrmRegistrationInfo& info) = 0;
    virtual bool setGpioDeviceStatus(int32_t pinId, bool enable) = 0;
    virtual int32_t getGpioDeviceStatus(int pinId) = 0;
    virtual int32_t getFrcVersion() = 0;
    virtual int32_t startTovoFirmwareUpgrade(android::String8 fileName) = 0;
    // Byte-array reads store exactly the requested count of bytes into the buffer;
    // writes send exactly that many from it.
    virtual bool readFromSpiFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size) = 0;
    // In the address forms the size comes before the buffer, in the bank forms after it. The
    // interface has no way to check the buffer, so the caller must supply at least u32ReadSize
    // bytes.
    virtual bool readFromSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize,
                                        uint8_t* pu8Readbuffer) = 0;
    virtual bool writeToSpiFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size) = 0;
    // The buffer is only a source here, yet it isn't declared const as in the bank form, so a
    // caller holding const data can't pass it directly.
    virtual bool writeToSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize,
                                       uint8_t* pu8Writebuffer) = 0;
    virtual bool readFromFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size) = 0;
    virtual bool writeToFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size) = 0;
    virtual bool readFromFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer) = 0;
    virtual bool writeToFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize,
                                    uint8_t* pu8Writebuffer) = 0;
    // Index and size are 16 bits wide, so one call covers at most 65535 bytes. A larger count is
    // cut silently by the conversion: 65536 becomes 0.
    virtual bool readFromEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size) = 0;
    virtual bool writeToEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size) = 0;
    virtual uint8_t getSarAdcLevel(uint8_t channelid) = 0;
    virtual bool getVexoInterfaceCommand(android::String8& cmd) = 0;
    virtual bool setVexoInterfaceCommand(android::String8 cmd) = 0;
    virtual void enableI2c(int32_t gId) = 0;
    virtual void disableI2c(int32_t gId) = 0;
    virtual bool setEnvironmentPowerOnLogoMode(int32_t eLogoMode) = 0;
    virtual int32_t getEnvironmentPowerOnLogoMode() = 0;
    virtual bool setEnvironmentPowerOnMusicMode(int32_t eMusicMode) = 0;
    virtual int32_t getEnvironmentPowerOnMusicMode() = 0;
    virtual void disableVexoIr() = 0;
    // A separate operation from setInputSource, with its own code, 67. It returns nothing, so the
    // caller gets no sign of whether the switch took place.
    virtual void set_source(int32_t intdestsource) = 0;
    virtual int32_t get_source() = 0;
    // The proxy returns a pointer into its own result buffer (at most 256 values,
    // overwritten by its next call) and sets datalength to the count kept.
    virtual int16_t* setVexoCommonCommand(android::String8 interfaceCommand, int32_t& datalength) = 0;
    // The result is 8 bits wide while getCurrentInputSource returns 32, so only values from 0 to
    // 255 can come back through this operation and the next.
    virtual uint8_t getCurrentMainInputSource() = 0;
    virtual uint8_t getCurrentSubInputSource() = 0;
    virtual bool isSignalStable(int32_t inputSource) = 0;
    virtual uint8_t setChannel(uint16_t u16channelnum, bool bcheckblock) = 0;
    virtual bool isSupportModule(int32_t module) = 0;
    // TvManager returns 0 when it can't connect, which is also the usual exit status for success.
    // A caller that depends on the command having run should first check that getITvManager isn't
    // null.
    virtual int executeShellCmd(android::String8 cmd) = 0;
    virtual void getCompilerFlag(android::String8 flag, android::String8& value) = 0;
};

// The client's half of the interface, normally created by asInterface and held through
// android::sp. A call that isn't one-way blocks the calling thread until the service has replied,
// so slow operations don't belong on a thread that must stay responsive.
class BpTvManager : public android::BpInterface<ITvManager> {
public:
    // Largest number of values setVexoCommonCommand keeps from a reply.
    static constexpr int32_t kDataBlockSize = 256;

    // Takes the remote binder, to which the base class holds a strong reference for as long as the
    // proxy lives.
    explicit BpTvManager(const android::sp<android::IBinder>& impl);

    void disconnect() override;
    bool disablePowerOnLogo() override;
    bool disablePowerOnMusic() override;
    void disableScartOutRgb() override;
    bool enablePowerOnLogo(int32_t powerOnLogoMode) override;
    bool enablePowerOnMusic() override;
    void enableScartOutRgb() override;
    void enterSleepMode(bool bMode, bool bNoSignalPwDn) override;
    int32_t getCurrentInputSource() override;
    // The caller's array needs room for 38 int32_t values, 152 bytes. No length is passed, so a
    // shorter array would be written past its end.
    void getSourceList(int32_t* SrctableOut) override;
    void getSystemBoardName(android::String8& BoardNameOut) override;
    int32_t getSystemCurrentGammaTableNo() override;
    void getSystemPanelName(android::String8& PanelNameOut) override;
    void getSystemSoftwareVersion(android::String8& SWVersionOut) override;
    int32_t getSystemTotalGammaTableNo() override;
    void getTvInfo(TvTypeInfo& TvinfoOut) override;
    bool isTvBootFinished() override;
    bool isUsbUpgradeFileValid() override;
    bool isUsbUpgradeFileValid(android::String8 Filename) override;
    void playPowerOffMusic(android::String8 path, int32_t timer_us) override;
    void rebootSystem() override;
    void prepareReboot() override;
    bool resetForZbootUpgrade(android::String8 Filename) override;
    bool resetForNandUpgrade() override;
    bool resetForNetworkUpgrade() override;
    bool resetToFactoryDefault() override;
    void resetPostEvent() override;
    // With no reply to wait for, a return says nothing about whether the service acted, and a
    // failure there can't reach the caller. sendStrCommand, in contrast, reports a bool.
    void enterStrMode() override;
    bool sendStrCommand(int32_t eCmd, int32_t wParam, int32_t lParam) override;
    bool setInputSource(int32_t eInputSrc) override;
    bool setInputSource(int32_t eInputSrc, bool bWriteDB, bool bUpdateLock, bool bLock) override;
    bool setVideoMute(bool bScreenMute, int32_t enColor, int32_t screenUnMuteTime, int32_t eSrcType) override;
    void setLanguage(int32_t enLanguage) override;
    int32_t getCurrentDtvRoute() override;
    bool updateCustomerIniFile(android::String8& Keycode, android::String8& KeyValue) override;
    bool updatePanelIniFile(android::String8& Keycode, android::String8& KeyValue) override;
    int16_t getDefaultDisplay() override;
    bool setDefaultDisplay(int16_t defaultDisplay) override;
    bool resetForUsbUpgrade(TvUsbUpgradeCfg upgradeCfg) override;
    int32_t getCurrentLanguageIndex(android::String8& languageCode) override;
    int32_t getRoutePathDtvType(uint8_t index) override;
    void setDebugMode(bool mode) override;
    bool setEnvironment(android::String8 name, android::String8 value) override;
    android::String8 getEnvironment(android::String8 name) override;
    void getDivxDrmRegistrationInformation(int32_t drmOpMode, TvDivxDrmRegistrationInfo& info) override;
    bool setGpioDeviceStatus(int32_t pinId, bool enable) override;
    int32_t getGpioDeviceStatus(int pinId) override;
    int32_t getFrcVersion() override;
    int32_t startTovoFirmwareUpgrade(android::String8 fileName) override;
    // The 32-bit size allows far more than a transaction can carry: binder's buffer is about 1 MB
    // per process and is shared by the transactions in progress. Large areas have to be moved in
    // several smaller calls, and the same holds for the other flash transfers.
    bool readFromSpiFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size) override;
    bool readFromSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer) override;
    bool writeToSpiFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size) override;
    bool writeToSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize,
                               uint8_t* pu8Writebuffer) override;
    bool readFromFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size) override;
    bool writeToFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size) override;
    bool readFromFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer) override;
    bool writeToFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize, uint8_t* pu8Writebuffer) override;
    bool readFromEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size) override;
    bool writeToEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size) override;
    uint8_t getSarAdcLevel(uint8_t channelid) override;
    bool getVexoInterfaceCommand(android::String8& cmd) override;
    bool setVexoInterfaceCommand(android::String8 cmd) override;
    void enableI2c(int32_t gId) override;
    void disableI2c(int32_t gId) override;
    bool setEnvironmentPowerOnLogoMode(int32_t eLogoMode) override;
    int32_t getEnvironmentPowerOnLogoMode() override;
    bool setEnvironmentPowerOnMusicMode(int32_t eMusicMode) override;
    int32_t getEnvironmentPowerOnMusicMode() override;
    void disableVexoIr() override;
    void set_source(int32_t intdestsource) override;
    int32_t get_source() override;
    // Copy the datalength values out before anything else calls this operation on the same proxy.
    // TvManager shares one proxy across the process, so that includes other threads. The pointer
    // also ends with the proxy, so it mustn't be kept across a reconnection. A reply of 300 values
    // leaves 256 in the buffer and 256 in datalength.
    int16_t* setVexoCommonCommand(android::String8 interfaceCommand, int32_t& datalength) override;
    uint8_t getCurrentMainInputSource() override;
    uint8_t getCurrentSubInputSource() override;
    bool isSignalStable(int32_t inputSource) override;
    uint8_t setChannel(uint16_t u16channelnum, bool bcheckblock) override;
    bool isSupportModule(int32_t module) override;
    int executeShellCmd(android::String8 cmd) override;
    void getCompilerFlag(android::String8 flag, android::String8& value) override;

private:
    // The result buffer of setVexoCommonCommand, shared by every caller of this proxy;
    // left uninitialised.
    int16_t m_DataBlock[kDataBlockSize];
};

// The base of the service's implementation: decodes a transaction and calls the
// operation on itself.
class BnTvManager : public android::BnInterface<ITvManager> {
public:
    // Arguments must be read from data in the order and with the types the proxy wrote them, and
    // results written to reply in the order the proxy reads them, because a Parcel doesn't
    // describe its contents. The operations stay pure virtual in this class, so the service has to
    // derive from it and implement them. Calls can arrive on several binder threads at once.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};

#endif  // TVMANAGER_ITVMANAGER_H
