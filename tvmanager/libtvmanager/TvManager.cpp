#include <tvmanager/TvManager.h>

#include <android/log.h>

#include <utility>

using android::IBinder;
using android::sp;
using android::String8;
using android::wp;
using Lookup = servicekit::ServiceLookup<TvManagerTraits>;

// These three statics are references to the lookup template's own objects, not copies, so locking
// TvManager::mLock locks the same mutex that the lookup exposes.
android::Mutex& TvManager::mLock = Lookup::mLock;
sp<ITvManagerService>& TvManager::mTvManagerService = Lookup::mService;
sp<TvManager::DeathNotifier>& TvManager::mDeathNotifier = Lookup::mDeathNotifier;

namespace {

// The class's statics outlive the binder threads that use them at exit.
servicekit::Immortal<servicekit::SharedHandle<ITvManager>> tvManagerHandle;
servicekit::Immortal<servicekit::SharedHandle<TvManager>> currentTvManager;

// Serialises the two input-source switches; may be held while mLock is taken.
servicekit::Immortal<android::Mutex> switchSourceLock;
// One mutex serves both setInputSource() overloads, so they also exclude each other. Code holding
// mLock must not go on to take it, or two threads could wait for each other.
android::Mutex& mSwitchSourceLock = switchSourceLock.value;

// The object made by the last connect(): the one linked for the main interface's death.
servicekit::Immortal<servicekit::SharedHandle<TvManager>> lastConnected;
// Set for each client that connect() makes and taken out again if no interface results.
// disconnect() reads it to name the recipient to unlink, which can differ from the object in
// mCurrentTvManager.
servicekit::SharedHandle<TvManager>& sample = lastConnected.value;

// One forwarding call: the handle is held for the call's duration, so a death
// clearing it meanwhile only makes the transaction fail.
template <class R, class... P, class... A>
R forwardCall(R (ITvManager::*operation)(P...), A&&... args) {
    // Fetching the interface may itself connect, so a first call can include the service lookup
    // and the connect transaction.
    sp<ITvManager> tv = TvManager::getITvManager();
    // Without a connection the caller gets a value-initialised result: false, 0, a null pointer or
    // an empty String8. For void, return R() is still legal. Out parameters stay as the caller
    // left them.
    if (tv == nullptr) return R();
    // sp has no ->* operator, hence the raw pointer. P and A are separate packs because argument
    // and parameter types can differ: a String8 variable deduces A as String8& while P is String8.
    return (tv.get()->*operation)(std::forward<A>(args)...);
}

// The overloaded operations.
using UsbValid0 = bool (ITvManager::*)();
using UsbValid1 = bool (ITvManager::*)(String8);
using SetSource1 = bool (ITvManager::*)(int32_t);
using SetSource4 = bool (ITvManager::*)(int32_t, bool, bool, bool);

void logSwitchSource() {
    __android_log_print(ANDROID_LOG_DEBUG, "TvManager", "TvManager setInputSource1111\n");
}

}  // namespace

servicekit::SharedHandle<ITvManager>& TvManager::mTvManager = tvManagerHandle.value;
servicekit::SharedHandle<TvManager>& TvManager::mCurrentTvManager = currentTvManager.value;

sp<ITvManagerService> TvManager::getTvManagerService() {
    return Lookup::getService();
}

sp<TvManager> TvManager::connect() {
    sp<TvManager> client = new TvManager();
    sample.set(client);
    sp<ITvManagerService> service = getTvManagerService();
    if (service != nullptr) mTvManager.set(service->connect(client));
    sp<ITvManager> tv = mTvManager.get();
    if (tv != nullptr && servicekit::linkedToDeath(tv->asBinder(), client)) return client;
    if (tv != nullptr) mTvManager.take();  // died before the link: nobody would hear of it
    sample.take();
    return nullptr;
}

// Does nothing without a connection. Otherwise the remote disconnect and the unlinking come first,
// as both need the interface, and the handle is emptied last. mCurrentTvManager is not cleared; a
// later operation finds mTvManager empty and connects afresh.
void TvManager::disconnect() {
    sp<ITvManager> tv = mTvManager.get();
    if (tv == nullptr) return;
    tv->disconnect();
    // Binder finds the link by recipient and flags, so this has to be the object that connect()
    // linked. After a direct connect(), mCurrentTvManager would hold a different one or none.
    sp<TvManager> linked = sample.get();
    tv->asBinder()->unlinkToDeath(linked, nullptr, 0);
    mTvManager.take();
}

// Returns the shared interface, connecting first when none is held. The handle is read a second
// time because connect() returns the client, not the interface. If connecting failed, the result
// is null and mCurrentTvManager has been set to null too.
sp<ITvManager> TvManager::getITvManager() {
    if (mTvManager.get() == nullptr) mCurrentTvManager.set(connect());
    return mTvManager.get();
}

// Only reads the handle and never connects, so it can give null before the first operation and
// after binderDied().
sp<TvManager> TvManager::getTvManager() {
    return mCurrentTvManager.get();
}

void TvManager::binderDied(const wp<IBinder>&) {
    // Emptied before the event goes out, so a listener that calls an operation while handling it
    // causes a reconnect instead of using the dead interface.
    mTvManager.take();
    // Taken before the post as well, so that a client stored by such a reconnect is not discarded
    // here.
    sp<TvManager> current = mCurrentTvManager.take();  // released after the post, which may be to itself
    PostEvent_KvServiceDeadth(0, 0, 0);
}

// clang-format off
void TvManager::notify(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::notify, nEvt, ext1, ext2); }
// The events in this group differ only in the listener method named; the integers pass through
// unchanged. When copying a line for a new event, change the name in both places, since a wrong
// listener member with the same signature still compiles.
void TvManager::PostEvent_DtvReadyPopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_DtvReadyPopupDialog, nEvt, ext1, ext2); }
void TvManager::PostEvent_ScartMuteOsdMode(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_ScartMuteOsdMode, nEvt, ext1, ext2); }
void TvManager::PostEvent_SignalUnlock(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_SignalUnlock, nEvt, ext1, ext2); }
void TvManager::PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_SignalLock, nEvt, ext1, ext2); }
void TvManager::PostEvent_UnityEvent(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_UnityEvent, nEvt, ext1, ext2); }
void TvManager::PostEvent_ScreenSaverMode(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_ScreenSaverMode, nEvt, ext1, ext2); }
void TvManager::PostEvent_PopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_PopupDialog, nEvt, ext1, ext2); }
void TvManager::PostEvent_4k2kHDMIDisablePip(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_4k2kHDMIDisablePip, nEvt, ext1, ext2); }
void TvManager::PostEvent_4k2kHDMIDisablePop(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_4k2kHDMIDisablePop, nEvt, ext1, ext2); }
void TvManager::PostEvent_4k2kHDMIDisableDualView(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_4k2kHDMIDisableDualView, nEvt, ext1, ext2); }
void TvManager::PostEvent_4k2kHDMIDisableTravelingMode(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_4k2kHDMIDisableTravelingMode, nEvt, ext1, ext2); }
// binderDied() calls this itself with zeros, so the event is raised locally and does not depend on
// the dead service.
void TvManager::PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&TvManagerListener::PostEvent_KvServiceDeadth, nEvt, ext1, ext2); }

// From here the operations pass straight to the interface. A false or 0 can be the service's
// answer or the default for no connection, and the result does not tell them apart; void
// operations are then dropped silently.
bool TvManager::disablePowerOnLogo() { return forwardCall(&ITvManager::disablePowerOnLogo); }
bool TvManager::disablePowerOnMusic() { return forwardCall(&ITvManager::disablePowerOnMusic); }
void TvManager::disableScartOutRgb() { forwardCall(&ITvManager::disableScartOutRgb); }
bool TvManager::enablePowerOnLogo(int32_t powerOnLogoMode) { return forwardCall(&ITvManager::enablePowerOnLogo, powerOnLogoMode); }
bool TvManager::enablePowerOnMusic() { return forwardCall(&ITvManager::enablePowerOnMusic); }
void TvManager::enableScartOutRgb() { forwardCall(&ITvManager::enableScartOutRgb); }
void TvManager::enterSleepMode(bool bMode, bool bNoSignalPwDn) { forwardCall(&ITvManager::enterSleepMode, bMode, bNoSignalPwDn); }
int32_t TvManager::getCurrentInputSource() { return forwardCall(&ITvManager::getCurrentInputSource); }
// No length is passed, so the array must have room for everything the service writes. With no
// connection it is not touched.
void TvManager::getSourceList(int32_t* SrctableOut) { forwardCall(&ITvManager::getSourceList, SrctableOut); }
void TvManager::getSystemBoardName(String8& BoardNameOut) { forwardCall(&ITvManager::getSystemBoardName, BoardNameOut); }
int32_t TvManager::getSystemCurrentGammaTableNo() { return forwardCall(&ITvManager::getSystemCurrentGammaTableNo); }
void TvManager::getSystemPanelName(String8& PanelNameOut) { forwardCall(&ITvManager::getSystemPanelName, PanelNameOut); }
void TvManager::getSystemSoftwareVersion(String8& SWVersionOut) { forwardCall(&ITvManager::getSystemSoftwareVersion, SWVersionOut); }
int32_t TvManager::getSystemTotalGammaTableNo() { return forwardCall(&ITvManager::getSystemTotalGammaTableNo); }
void TvManager::getTvInfo(TvTypeInfo& TvinfoOut) { forwardCall(&ITvManager::getTvInfo, TvinfoOut); }
bool TvManager::isTvBootFinished() { return forwardCall(&ITvManager::isTvBootFinished); }
// The cast picks one overload; from the bare name the compiler could not deduce R and P.
bool TvManager::isUsbUpgradeFileValid() { return forwardCall(UsbValid0(&ITvManager::isUsbUpgradeFileValid)); }
bool TvManager::isUsbUpgradeFileValid(String8 Filename) { return forwardCall(UsbValid1(&ITvManager::isUsbUpgradeFileValid), Filename); }
void TvManager::playPowerOffMusic(String8 path, int32_t timer_us) { forwardCall(&ITvManager::playPowerOffMusic, path, timer_us); }
void TvManager::rebootSystem() { forwardCall(&ITvManager::rebootSystem); }
void TvManager::prepareReboot() { forwardCall(&ITvManager::prepareReboot); }
bool TvManager::resetForZbootUpgrade(String8 Filename) { return forwardCall(&ITvManager::resetForZbootUpgrade, Filename); }
bool TvManager::resetForNandUpgrade() { return forwardCall(&ITvManager::resetForNandUpgrade); }
bool TvManager::resetForNetworkUpgrade() { return forwardCall(&ITvManager::resetForNetworkUpgrade); }
bool TvManager::resetToFactoryDefault() { return forwardCall(&ITvManager::resetToFactoryDefault); }
void TvManager::resetPostEvent() { forwardCall(&ITvManager::resetPostEvent); }
void TvManager::enterStrMode() { forwardCall(&ITvManager::enterStrMode); }
bool TvManager::sendStrCommand(int32_t eCmd, int32_t wParam, int32_t lParam) { return forwardCall(&ITvManager::sendStrCommand, eCmd, wParam, lParam); }
bool TvManager::setVideoMute(bool bScreenMute, int32_t enColor, int32_t screenUnMuteTime, int32_t eSrcType) { return forwardCall(&ITvManager::setVideoMute, bScreenMute, enColor, screenUnMuteTime, eSrcType); }
void TvManager::setLanguage(int32_t enLanguage) { forwardCall(&ITvManager::setLanguage, enLanguage); }
int32_t TvManager::getCurrentDtvRoute() { return forwardCall(&ITvManager::getCurrentDtvRoute); }
bool TvManager::updateCustomerIniFile(String8& Keycode, String8& KeyValue) { return forwardCall(&ITvManager::updateCustomerIniFile, Keycode, KeyValue); }
bool TvManager::updatePanelIniFile(String8& Keycode, String8& KeyValue) { return forwardCall(&ITvManager::updatePanelIniFile, Keycode, KeyValue); }
int16_t TvManager::getDefaultDisplay() { return forwardCall(&ITvManager::getDefaultDisplay); }
bool TvManager::setDefaultDisplay(int16_t defaultDisplay) { return forwardCall(&ITvManager::setDefaultDisplay, defaultDisplay); }
bool TvManager::resetForUsbUpgrade(TvUsbUpgradeCfg upgradeCfg) { return forwardCall(&ITvManager::resetForUsbUpgrade, upgradeCfg); }
int32_t TvManager::getCurrentLanguageIndex(String8& languageCode) { return forwardCall(&ITvManager::getCurrentLanguageIndex, languageCode); }
int32_t TvManager::getRoutePathDtvType(uint8_t index) { return forwardCall(&ITvManager::getRoutePathDtvType, index); }
void TvManager::setDebugMode(bool mode) { forwardCall(&ITvManager::setDebugMode, mode); }
bool TvManager::setEnvironment(String8 name, String8 value) { return forwardCall(&ITvManager::setEnvironment, name, value); }
String8 TvManager::getEnvironment(String8 name) { return forwardCall(&ITvManager::getEnvironment, name); }
void TvManager::getDivxDrmRegistrationInformation(int32_t drmOpMode, TvDivxDrmRegistrationInfo& info) { forwardCall(&ITvManager::getDivxDrmRegistrationInformation, drmOpMode, info); }
bool TvManager::setGpioDeviceStatus(int32_t pinId, bool enable) { return forwardCall(&ITvManager::setGpioDeviceStatus, pinId, enable); }
int32_t TvManager::getGpioDeviceStatus(int pinId) { return forwardCall(&ITvManager::getGpioDeviceStatus, pinId); }
int32_t TvManager::getFrcVersion() { return forwardCall(&ITvManager::getFrcVersion); }
int32_t TvManager::startTovoFirmwareUpgrade(String8 fileName) { return forwardCall(&ITvManager::startTovoFirmwareUpgrade, fileName); }
// The by-bank calls take buffer then size, the by-address calls size then buffer. Nothing here
// checks that the buffer really holds that many bytes.
bool TvManager::readFromSpiFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size) { return forwardCall(&ITvManager::readFromSpiFlashByBank, u8Bank, pu8Buffer, u32Size); }
bool TvManager::readFromSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer) { return forwardCall(&ITvManager::readFromSpiFlashByAddr, u32FlashAddr, u32ReadSize, pu8Readbuffer); }
bool TvManager::writeToSpiFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size) { return forwardCall(&ITvManager::writeToSpiFlashByBank, u8Bank, pu8Buffer, u32Size); }
bool TvManager::writeToSpiFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize, uint8_t* pu8Writebuffer) { return forwardCall(&ITvManager::writeToSpiFlashByAddr, u32FlashAddr, u32WriteSize, pu8Writebuffer); }
bool TvManager::readFromFlashByBank(uint8_t u8Bank, uint8_t* pu8Buffer, uint32_t u32Size) { return forwardCall(&ITvManager::readFromFlashByBank, u8Bank, pu8Buffer, u32Size); }
bool TvManager::writeToFlashByBank(uint8_t u8Bank, const uint8_t* pu8Buffer, uint32_t u32Size) { return forwardCall(&ITvManager::writeToFlashByBank, u8Bank, pu8Buffer, u32Size); }
bool TvManager::readFromFlashByAddr(uint32_t u32FlashAddr, uint32_t u32ReadSize, uint8_t* pu8Readbuffer) { return forwardCall(&ITvManager::readFromFlashByAddr, u32FlashAddr, u32ReadSize, pu8Readbuffer); }
bool TvManager::writeToFlashByAddr(uint32_t u32FlashAddr, uint32_t u32WriteSize, uint8_t* pu8Writebuffer) { return forwardCall(&ITvManager::writeToFlashByAddr, u32FlashAddr, u32WriteSize, pu8Writebuffer); }
// Index and size are 16 bits wide, so one call covers at most 65535 bytes; a size of 65536 would
// arrive as 0.
bool TvManager::readFromEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size) { return forwardCall(&ITvManager::readFromEeprom, u16Index, pu8Buffer, u16Size); }
bool TvManager::writeToEeprom(uint16_t u16Index, uint8_t* pu8Buffer, uint16_t u16Size) { return forwardCall(&ITvManager::writeToEeprom, u16Index, pu8Buffer, u16Size); }
uint8_t TvManager::getSarAdcLevel(uint8_t channelid) { return forwardCall(&ITvManager::getSarAdcLevel, channelid); }
bool TvManager::getVexoInterfaceCommand(String8& cmd) { return forwardCall(&ITvManager::getVexoInterfaceCommand, cmd); }
bool TvManager::setVexoInterfaceCommand(String8 cmd) { return forwardCall(&ITvManager::setVexoInterfaceCommand, cmd); }
void TvManager::enableI2c(int32_t gId) { forwardCall(&ITvManager::enableI2c, gId); }
void TvManager::disableI2c(int32_t gId) { forwardCall(&ITvManager::disableI2c, gId); }
bool TvManager::setEnvironmentPowerOnLogoMode(int32_t eLogoMode) { return forwardCall(&ITvManager::setEnvironmentPowerOnLogoMode, eLogoMode); }
int32_t TvManager::getEnvironmentPowerOnLogoMode() { return forwardCall(&ITvManager::getEnvironmentPowerOnLogoMode); }
bool TvManager::setEnvironmentPowerOnMusicMode(int32_t eMusicMode) { return forwardCall(&ITvManager::setEnvironmentPowerOnMusicMode, eMusicMode); }
int32_t TvManager::getEnvironmentPowerOnMusicMode() { return forwardCall(&ITvManager::getEnvironmentPowerOnMusicMode); }
void TvManager::disableVexoIr() { forwardCall(&ITvManager::disableVexoIr); }
void TvManager::set_source(int32_t intdestsource) { forwardCall(&ITvManager::set_source, intdestsource); }
int32_t TvManager::get_source() { return forwardCall(&ITvManager::get_source); }
// With no connection the result is null and datalength keeps the caller's value, so test the
// pointer before using the length.
int16_t* TvManager::setVexoCommonCommand(String8 interfaceCommand, int32_t& datalength) { return forwardCall(&ITvManager::setVexoCommonCommand, interfaceCommand, datalength); }
uint8_t TvManager::getCurrentMainInputSource() { return forwardCall(&ITvManager::getCurrentMainInputSource); }
uint8_t TvManager::getCurrentSubInputSource() { return forwardCall(&ITvManager::getCurrentSubInputSource); }
bool TvManager::isSignalStable(int32_t inputSource) { return forwardCall(&ITvManager::isSignalStable, inputSource); }
uint8_t TvManager::setChannel(uint16_t u16channelnum, bool bcheckblock) { return forwardCall(&ITvManager::setChannel, u16channelnum, bcheckblock); }
bool TvManager::isSupportModule(int32_t module) { return forwardCall(&ITvManager::isSupportModule, module); }
int TvManager::executeShellCmd(String8 cmd) { return forwardCall(&ITvManager::executeShellCmd, cmd); }
void TvManager::getCompilerFlag(String8 flag, String8& value) { forwardCall(&ITvManager::getCompilerFlag, flag, value); }
// clang-format on

// The debug line comes before the wait, so a second caller's line appears while the
// first switch still runs.
bool TvManager::setInputSource(int32_t eInputSrc) {
    logSwitchSource();
    // Held until the method returns, so the transaction, and any connect it needs, ends before the
    // next switch starts. android::Mutex is not recursive by default: a thread inside one switch
    // must not start another.
    android::Mutex::Autolock _l(mSwitchSourceLock, nullptr, nullptr, 0);
    return forwardCall(SetSource1(&ITvManager::setInputSource), eInputSrc);
}

// Takes the same path under the same lock as the one-argument form; the three flags are passed on
// uninterpreted.
bool TvManager::setInputSource(int32_t eInputSrc, bool bWriteDB, bool bUpdateLock, bool bLock) {
    logSwitchSource();
    android::Mutex::Autolock _l(mSwitchSourceLock, nullptr, nullptr, 0);
    return forwardCall(SetSource4(&ITvManager::setInputSource), eInputSrc, bWriteDB, bUpdateLock, bLock);
}
