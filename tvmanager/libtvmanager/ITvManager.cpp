// Wire forms of the TV manager's three interfaces. Ordinary rows take their kinds
// from the declared signature through callRemote/serve, rows with out-parameters
// through callForOut/Call and serveOut; rows with byte arrays or a one-way call are
// written out where they stand.
#include <tvmanager/ITvManager.h>
#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>

#include <servicekit/Marshal.h>

#include <vector>

using android::BBinder;
using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;
using servicekit::Call;
using servicekit::callForOut;
using servicekit::callRemote;
using servicekit::serve;
using servicekit::serveOut;

// TvTypeInfo travels only in the reply of getTvInfo. Proxy and stub share this one field list, so
// reordering or dropping a field alters the wire form on both sides together, and a peer built
// with a different list would read the values into the wrong fields.
SERVICEKIT_RECORD(TvTypeInfo, r.eTV_type, r.eATV_type, r.eDTV_type, r.eAUDIO_type, r.eSTB_type,
                  r.eIPEnable_type, r.u8RoutePath);
// This record goes the other way: resetForUsbUpgrade passes it by value as its single request
// argument. A new field in the struct does not cross the process boundary until it is also named
// here.
SERVICEKIT_RECORD(TvUsbUpgradeCfg, r.IsUpgradeKernel, r.IsUpgradeRootfs, r.IsUpgradeQvlib,
                  r.IsUpgradeApplication, r.IsUpgradeConfig, r.acPath);
// Filled by the service and returned through the reference parameter of
// getDivxDrmRegistrationInformation; it is not sent in a request.
SERVICEKIT_RECORD(TvDivxDrmRegistrationInfo, r.registrationCode, r.deActivationCode, r.drmData,
                  r.isKeyGenerated, r.isActivated, r.isDeactivated, r.clearLastMemory);

// The macro defines the descriptor and asInterface, which hands back the local object when the
// binder lives in this process and otherwise wraps it in the Bp class. The string is part of the
// protocol: the stub code below compares it through enforceInterface, so a peer using another
// string gets PERMISSION_DENIED.
IMPLEMENT_META_INTERFACE(TvManager, "zorva.ITvManager");
IMPLEMENT_META_INTERFACE(TvManagerClient, "zorva.ITvManagerClient");
IMPLEMENT_META_INTERFACE(TvManagerService, "zorva.ITvManagerService");

namespace {

using TvCall = Call<ITvManager>;

// Byte arrays: location and count, then (writes) the bytes as one u8 word each; a
// read's reply carries the bytes before the bool result. A read stores exactly
// `count` bytes, 0 where the reply has none.
template <class Loc, class Count>
bool readBytes(BpTvManager* proxy, uint32_t code, Loc location, Count count, uint8_t* buffer) {
    // For readFromEeprom with index 5 and size 3 the request holds 5 and 3, and the reply holds
    // three byte words followed by the bool. The caller's buffer must have room for count bytes,
    // and it is overwritten even when the result turns out false.
    TvCall call(proxy, code);
    call.in(location, count).send();
    // The bytes have to be taken out before the result because both come from the same reply in
    // that order. Asking for the result first would turn the first byte into the bool and shift
    // the rest.
    servicekit::getArray(call.reply(), buffer, count);
    return call.result<bool>();
}

// The counterpart of readBytes, with the payload in the request and just the bool in the reply.
// Loc and Count are deduced from the proxy method's parameter types, and the stub deduces its own
// from the interface's member type, so the two signatures have to agree.
template <class Loc, class Count>
bool writeBytes(BpTvManager* proxy, uint32_t code, Loc location, Count count, const uint8_t* buffer) {
    TvCall call(proxy, code);
    // Location and count go ahead of the payload because the stub must know the count before it
    // can check and read the bytes. Writing 7 and 9 to EEPROM index 5 gives the request 5, 2, 7,
    // 9.
    call.in(location, count);
    servicekit::putArray(call.data(), buffer, count);
    // The payload is appended straight to the request parcel, so sending has to wait until
    // putArray is done.
    call.send();
    return call.result<bool>();
}

// The direction is named by hand in the switch because the signature cannot tell it:
// readFromEeprom and writeToEeprom have the same member type, and so do the by-address pairs. A
// row with the wrong value would still compile.
enum class Direction { Read, Write };

// The stub side of a byte-array row, after the operation's parameters were put in
// the order location, buffer, count. A count that cannot be honoured (a write whose
// bytes are not all in the request, a read whose reply would exceed a transaction)
// is refused with BAD_VALUE before anything is allocated or called.
template <class Loc, class Count, class Op>
status_t serveBytes(Direction direction, const Parcel& data, Parcel* reply, Op&& operation) {
    // The interface header stands at the front of the request, so this check also moves the read
    // position on to the first argument. The descriptor is qualified because this is a free
    // function, not a member of the stub.
    if (!data.enforceInterface(ITvManager::descriptor)) return android::PERMISSION_DENIED;
    Loc location{};
    Count count{};
    // Read in the order the proxy wrote them. Afterwards the read position stands at the first
    // payload byte, which is where countFits and the later getArray need it to be.
    servicekit::get(data, location, count);
    // The count is widened to a signed 64-bit value before the comparison, so a 32-bit count such
    // as 4294967295 stays a large positive number and is refused. The limit is in words because a
    // byte takes a whole word in the reply. For a write, the request itself sets the limit.
    const bool fits = direction == Direction::Read ? int64_t(count) <= servicekit::kMaxReplyWords
                                                   : servicekit::countFits(data, count);
    // Leaving here means the operation has not run, so a write that arrives with too few bytes
    // does not touch the flash or EEPROM at all.
    if (!fits) return android::BAD_VALUE;
    // The vector's elements start at zero. A read whose operation fills just part of the buffer
    // therefore sends zeros for the rest, not leftover memory. The extra element is not sent,
    // since the arrays below are handled with count.
    std::vector<uint8_t> buffer(size_t(count) + 1);  // never empty: the operation always gets a buffer
    // A read request carries no payload, so there is nothing to fetch in that direction and the
    // operation starts with a zeroed buffer.
    if (direction == Direction::Write) servicekit::getArray(data, buffer.data(), count);
    const bool result = operation(location, buffer.data(), count);
    // The bytes are sent whatever the result is. The proxy takes count bytes before it reads the
    // bool, so leaving them out after a failed read would make it store the result as the first
    // byte.
    if (direction == Direction::Read) servicekit::putArray(*reply, buffer.data(), count);
    servicekit::put(*reply, result);
    return android::NO_ERROR;
}

// Operations taking location, buffer, count (by bank, EEPROM).
template <class Loc, class Buf, class Count>
status_t serveBytes(Direction direction, ITvManager* self, bool (ITvManager::*op)(Loc, Buf*, Count),
                    const Parcel& data, Parcel* reply) {
    // Loc and Count are given explicitly and the lambda becomes Op, which leads to the general
    // four-argument function above. Buf is deduced as uint8_t or const uint8_t, so the by-bank
    // writes with a const buffer fit here as well.
    return serveBytes<Loc, Count>(direction, data, reply,
                                  [&](Loc l, uint8_t* b, Count n) { return (self->*op)(l, b, n); });
}

// Operations taking location, count, buffer (by address).
template <class Loc, class Count>
status_t serveBytes(Direction direction, ITvManager* self, bool (ITvManager::*op)(Loc, Count, uint8_t*),
                    const Parcel& data, Parcel* reply) {
    // The same general function, with the last two arguments swapped back for the call. The
    // compiler chooses between the two adapters by where the pointer stands in the member's
    // signature, so the rows in the switch look alike for both orders.
    return serveBytes<Loc, Count>(direction, data, reply,
                                  [&](Loc l, uint8_t* b, Count n) { return (self->*op)(l, n, b); });
}

}  // namespace

// ---- ITvManager proxy ----

BpTvManager::BpTvManager(const sp<IBinder>& impl) : BpInterface<ITvManager>(impl) {}

// clang-format off
void BpTvManager::disconnect() { callRemote(this, DISCONNECT); }
// In these rows the template argument names the kind of the result in the reply, and a void method
// has none. It has to match the return type in the interface, because serve on the other side
// works from the member's declared signature. The code passed here must be the one whose case
// serves the same member.
bool BpTvManager::disablePowerOnLogo() { return callRemote<bool>(this, TVMANAGER_DISABLE_POWER_ON_LOGO); }
bool BpTvManager::disablePowerOnMusic() { return callRemote<bool>(this, TVMANAGER_DISABLE_POWER_ON_MUSIC); }
void BpTvManager::disableScartOutRgb() { callRemote(this, TVMANAGER_DISABLE_SCART_OUT_RGB); }
bool BpTvManager::enablePowerOnLogo(int32_t mode) { return callRemote<bool>(this, TVMANAGER_ENABLE_POWER_ON_LOGO, mode); }
bool BpTvManager::enablePowerOnMusic() { return callRemote<bool>(this, TVMANAGER_ENABLE_POWER_ON_MUSIC); }
void BpTvManager::enableScartOutRgb() { callRemote(this, TVMANAGER_ENABLE_SCART_OUT_RGB); }
void BpTvManager::enterSleepMode(bool bMode, bool bNoSignalPwDn) { callRemote(this, TVMANAGER_ENTER_SLEEP_MODE, bMode, bNoSignalPwDn); }
int32_t BpTvManager::getCurrentInputSource() { return callRemote<int32_t>(this, TVMANAGER_GET_CURRENT_INPUT_SOURCE); }
int32_t BpTvManager::getSystemCurrentGammaTableNo() { return callRemote<int32_t>(this, TVMANAGER_GET_CURRENT_GAMMATABLE_NO); }
int32_t BpTvManager::getSystemTotalGammaTableNo() { return callRemote<int32_t>(this, TVMANAGER_GET_SYSTEM_TOTAL_GAMMATABLE_NO); }
bool BpTvManager::isTvBootFinished() { return callRemote<bool>(this, TVMANAGER_IS_TV_BOOT_FINISHED); }
bool BpTvManager::isUsbUpgradeFileValid() { return callRemote<bool>(this, TVMANAGER_IS_USBUPGRADE_FILE_VALID); }
// The overload with a file name has a transaction code of its own. The stub knows a call by its
// code alone, so two overloads sharing one code could not be told apart.
bool BpTvManager::isUsbUpgradeFileValid(String8 Filename) { return callRemote<bool>(this, TVMANAGER_IS_USBUPGRADE_FILE_VALID_S, Filename); }
void BpTvManager::playPowerOffMusic(String8 path, int32_t timer_us) { callRemote(this, TVMANAGER_POWEROFF_MUSIC, path, timer_us); }
void BpTvManager::rebootSystem() { callRemote(this, TVMANAGER_REBOOT_SYSTEM); }
void BpTvManager::prepareReboot() { callRemote(this, TVMANAGER_PREPARE_REBOOT); }
bool BpTvManager::resetForZbootUpgrade(String8 Filename) { return callRemote<bool>(this, TVMANAGER_RESET_FOR_ZBOOT_UPGRADE, Filename); }
bool BpTvManager::resetForNandUpgrade() { return callRemote<bool>(this, TVMANAGER_RESET_FOR_NAND_UPGRADE); }
bool BpTvManager::resetForNetworkUpgrade() { return callRemote<bool>(this, TVMANAGER_RESET_FOR_NETWORK_UPGRADE); }
bool BpTvManager::resetToFactoryDefault() { return callRemote<bool>(this, TVMANAGER_RESET_FOR_FACTORY_DEFAULT); }
void BpTvManager::resetPostEvent() { callRemote(this, TVMANAGER_RESET_POST_EVENT); }
bool BpTvManager::sendStrCommand(int32_t eCmd, int32_t wParam, int32_t lParam) { return callRemote<bool>(this, TVMANAGER_SEND_STR_COMMAND, eCmd, wParam, lParam); }
bool BpTvManager::setInputSource(int32_t eInputSrc) { return callRemote<bool>(this, TVMANAGER_SET_INPUT_SOURCE, eInputSrc); }
// A separate code from the one-argument form, for the same reason as isUsbUpgradeFileValid. The
// four values are sent in parameter order, and as three of them are bools, swapping two would go
// unnoticed by the compiler.
bool BpTvManager::setInputSource(int32_t eInputSrc, bool bWriteDB, bool bUpdateLock, bool bLock) { return callRemote<bool>(this, TVMANAGER_SET_INPUT_SOURCE_WRITEDB, eInputSrc, bWriteDB, bUpdateLock, bLock); }
bool BpTvManager::setVideoMute(bool bScreenMute, int32_t enColor, int32_t screenUnMuteTime, int32_t eSrcType) { return callRemote<bool>(this, TVMANAGER_SET_VIDEO_MUTE, bScreenMute, enColor, screenUnMuteTime, eSrcType); }
void BpTvManager::setLanguage(int32_t enLanguage) { callRemote(this, TVMANAGER_SET_LANGUAGE, enLanguage); }
int32_t BpTvManager::getCurrentDtvRoute() { return callRemote<int32_t>(this, TVMANAGER_GET_DTVROUTE); }
// Keycode and KeyValue are non-const references, yet the row is an ordinary callRemote and its
// case an ordinary serve. They are treated as inputs, unlike the reference parameters of the rows
// that use callForOut or serveOut.
bool BpTvManager::updateCustomerIniFile(String8& Keycode, String8& KeyValue) { return callRemote<bool>(this, TVMANAGER_UPDATE_CUS_INI, Keycode, KeyValue); }
bool BpTvManager::updatePanelIniFile(String8& Keycode, String8& KeyValue) { return callRemote<bool>(this, TVMANAGER_UPDATE_PNL_INI, Keycode, KeyValue); }
int16_t BpTvManager::getDefaultDisplay() { return callRemote<int16_t>(this, TVMANAGER_GET_DEFAULT_DISPLAY); }
bool BpTvManager::setDefaultDisplay(int16_t defaultDisplay) { return callRemote<bool>(this, TVMANAGER_SET_DEFAULT_DISPLAY, defaultDisplay); }
bool BpTvManager::resetForUsbUpgrade(TvUsbUpgradeCfg upgradeCfg) { return callRemote<bool>(this, TVMANAGER_RESET_FOR_USB_UPDATE, upgradeCfg); }
// The language code is an input despite its non-const reference; the index comes back as the
// result.
int32_t BpTvManager::getCurrentLanguageIndex(String8& languageCode) { return callRemote<int32_t>(this, TVMANAGER_GET_CUR_LANG_IDX, languageCode); }
int32_t BpTvManager::getRoutePathDtvType(uint8_t index) { return callRemote<int32_t>(this, TVMANAGER_GET_ROUTE_PATH_DTV_TYPE, index); }
void BpTvManager::setDebugMode(bool mode) { callRemote(this, TVMANAGER_SETDEBUGMODE, mode); }
bool BpTvManager::setEnvironment(String8 name, String8 value) { return callRemote<bool>(this, TVMANAGER_SETENVIRONMENT, name, value); }
// The string is the method's return value here, so it is read as the result. Compare
// getCompilerFlag, where the string comes back through a reference and needs a written-out call.
String8 BpTvManager::getEnvironment(String8 name) { return callRemote<String8>(this, TVMANAGER_GETENVIRONMENT, name); }
bool BpTvManager::setGpioDeviceStatus(int32_t pinId, bool enable) { return callRemote<bool>(this, TVMANAGER_SETGPIODEVICESTATUS, pinId, enable); }
int32_t BpTvManager::getGpioDeviceStatus(int pinId) { return callRemote<int32_t>(this, TVMANAGER_GETGPIODEVICESTATUS, pinId); }
int32_t BpTvManager::getFrcVersion() { return callRemote<int32_t>(this, TVMANAGER_GETFRCVERSION); }
int32_t BpTvManager::startTovoFirmwareUpgrade(String8 fileName) { return callRemote<int32_t>(this, TVMANAGER_STARTTOVOFMUPGRADE, fileName); }
uint8_t BpTvManager::getSarAdcLevel(uint8_t channelid) { return callRemote<uint8_t>(this, TVMANAGER_GETSARADCLEVEL, channelid); }
bool BpTvManager::setVexoInterfaceCommand(String8 cmd) { return callRemote<bool>(this, TVMANAGER_SETVEXOINTERFACECOMMAND, cmd); }
void BpTvManager::enableI2c(int32_t gId) { callRemote(this, TVMANAGER_ENABLEI2C, gId); }
void BpTvManager::disableI2c(int32_t gId) { callRemote(this, TVMANAGER_DISABLEI2C, gId); }
bool BpTvManager::setEnvironmentPowerOnLogoMode(int32_t eLogoMode) { return callRemote<bool>(this, TVMANAGER_SETENVPOWERONLOGO, eLogoMode); }
int32_t BpTvManager::getEnvironmentPowerOnLogoMode() { return callRemote<int32_t>(this, TVMANAGER_GETENVPOWERONLOGO); }
bool BpTvManager::setEnvironmentPowerOnMusicMode(int32_t eMusicMode) { return callRemote<bool>(this, TVMANAGER_SETENVPOWERONMUSIC, eMusicMode); }
int32_t BpTvManager::getEnvironmentPowerOnMusicMode() { return callRemote<int32_t>(this, TVMANAGER_GETENVPOWERONMUSIC); }
void BpTvManager::disableVexoIr() { callRemote(this, TVMANAGER_DISABLEVEXOIR); }
void BpTvManager::set_source(int32_t intdestsource) { callRemote(this, TVMANAGER_SETSOURCE, intdestsource); }
int32_t BpTvManager::get_source() { return callRemote<int32_t>(this, TVMANAGER_GETSOURCE); }
uint8_t BpTvManager::getCurrentMainInputSource() { return callRemote<uint8_t>(this, TVMANAGER_GETCURRENTMAININPUTSOURCE); }
uint8_t BpTvManager::getCurrentSubInputSource() { return callRemote<uint8_t>(this, TVMANAGER_GETCURRENTSUBINPUTSOURCE); }
bool BpTvManager::isSignalStable(int32_t inputSource) { return callRemote<bool>(this, TVMANAGER_ISSIGNALSTABLE, inputSource); }
uint8_t BpTvManager::setChannel(uint16_t u16channelnum, bool bcheckblock) { return callRemote<uint8_t>(this, TVMANAGER_SETCHANNEL, u16channelnum, bcheckblock); }
bool BpTvManager::isSupportModule(int32_t module) { return callRemote<bool>(this, TVMANAGER_ISSUPPORTMODULE, module); }
// The method returns int while the result is read as int32_t. These are the same type on Android,
// so the stub, working from the declared int, writes what is read here.
int BpTvManager::executeShellCmd(String8 cmd) { return callRemote<int32_t>(this, TVMANAGER_EXECUTESHELLCMD, cmd); }

// The method takes buffer before size, but readBytes wants the count first and the buffer last. On
// the wire it is bank, then size, whichever order the C++ signature has.
bool BpTvManager::readFromSpiFlashByBank(uint8_t bank, uint8_t* buffer, uint32_t size) { return readBytes(this, TVMANAGER_READFROMSPIFLASHBYBANK, bank, size, buffer); }
bool BpTvManager::readFromSpiFlashByAddr(uint32_t addr, uint32_t size, uint8_t* buffer) { return readBytes(this, TVMANAGER_READFROMSPIFLASHBYADDR, addr, size, buffer); }
bool BpTvManager::writeToSpiFlashByBank(uint8_t bank, const uint8_t* buffer, uint32_t size) { return writeBytes(this, TVMANAGER_WRITETOSPIFLASHBYBANK, bank, size, buffer); }
// The buffer is not const in this signature, although writeBytes takes it as const and just copies
// from it.
bool BpTvManager::writeToSpiFlashByAddr(uint32_t addr, uint32_t size, uint8_t* buffer) { return writeBytes(this, TVMANAGER_WRITETOSPIFLASHBYADDR, addr, size, buffer); }
bool BpTvManager::readFromFlashByBank(uint8_t bank, uint8_t* buffer, uint32_t size) { return readBytes(this, TVMANAGER_READFROMFLASHBYBANK, bank, size, buffer); }
bool BpTvManager::writeToFlashByBank(uint8_t bank, const uint8_t* buffer, uint32_t size) { return writeBytes(this, TVMANAGER_WRITETOFLASHBYBANK, bank, size, buffer); }
bool BpTvManager::readFromFlashByAddr(uint32_t addr, uint32_t size, uint8_t* buffer) { return readBytes(this, TVMANAGER_READFROMFLASHBYADDR, addr, size, buffer); }
bool BpTvManager::writeToFlashByAddr(uint32_t addr, uint32_t size, uint8_t* buffer) { return writeBytes(this, TVMANAGER_WRITETOFLASHBYADDR, addr, size, buffer); }
// Index and size are both 16 bits wide, so Loc and Count become uint16_t and one call moves at
// most 65535 bytes. The flash rows use a 32-bit size.
bool BpTvManager::readFromEeprom(uint16_t index, uint8_t* buffer, uint16_t size) { return readBytes(this, TVMANAGER_READFROMEEPROM, index, size, buffer); }
bool BpTvManager::writeToEeprom(uint16_t index, uint8_t* buffer, uint16_t size) { return writeBytes(this, TVMANAGER_WRITETOEEPROM, index, size, buffer); }
// clang-format on

// One-way: the proxy does not wait and reads nothing.
void BpTvManager::enterStrMode() {
    // With no arguments to send, the call goes out directly from a temporary. The stub handles
    // this code through plain serve like its neighbours; binder does not deliver a reply for a
    // one-way transaction.
    TvCall(this, TVMANAGER_ENTER_STR_MODE).send(IBinder::FLAG_ONEWAY);
}

// Out-parameters: the reply's values are stored through the caller's reference.
void BpTvManager::getSourceList(int32_t* SrctableOut) {
    // The bare pointer carries no length, so the caller must provide room for 38 int32_t values.
    TvCall call(this, TVMANAGER_GET_SOURCE_LIST);
    call.send();
    // The reply has no count in front of the values, so this 38 must stay equal to the size of the
    // table in the stub's TVMANAGER_GET_SOURCE_LIST case. A change on one side alone breaks the
    // agreement.
    servicekit::getArray(call.reply(), SrctableOut, 38);
}

// Nothing but the code is sent, and the reply carries the one string. The next three getters work
// the same way.
void BpTvManager::getSystemBoardName(String8& BoardNameOut) {
    callForOut(this, TVMANAGER_GET_SYSTEM_BOARD_NAME, BoardNameOut);
}

void BpTvManager::getSystemPanelName(String8& PanelNameOut) {
    callForOut(this, TVMANAGER_GET_SYSTEM_PANEL_NAME, PanelNameOut);
}

void BpTvManager::getSystemSoftwareVersion(String8& SWVersionOut) {
    callForOut(this, TVMANAGER_GET_SYSTEM_SW_VERSION, SWVersionOut);
}

// The struct crosses as the record declared at the top, field by field, not as a raw copy of its
// memory.
void BpTvManager::getTvInfo(TvTypeInfo& TvinfoOut) {
    callForOut(this, TVMANAGER_GET_TVINFO, TvinfoOut);
}

// Written out because an input goes ahead of the out-parameter: drmOpMode fills the request, then
// the reply fills info. The matching case is serveOut<1>.
void BpTvManager::getDivxDrmRegistrationInformation(int32_t drmOpMode, TvDivxDrmRegistrationInfo& info) {
    TvCall call(this, TVMANAGER_GETDIVXDRMREGINFO);
    call.in(drmOpMode).send();
    call.out(info);
}

// The string comes before the result.
bool BpTvManager::getVexoInterfaceCommand(String8& cmd) {
    // Here the method has both an out-parameter and a return value, so out and result must be
    // called in the order in which the stub's serveOut<0> row replies.
    TvCall call(this, TVMANAGER_GETVEXOINTERFACECOMMAND);
    call.send();
    call.out(cmd);
    return call.result<bool>();
}

void BpTvManager::getCompilerFlag(String8 flag, String8& value) {
    // flag is the input and value receives the answer, so the two strings travel in opposite
    // directions.
    TvCall call(this, TVMANAGER_GETCOMPILERFLAG);
    call.in(flag).send();
    call.out(value);
}

// The reply's count is kept in datalength, cut to the 256 values m_DataBlock holds
// (signed: a negative count stays, and nothing is stored). Further values stay unread.
int16_t* BpTvManager::setVexoCommonCommand(String8 interfaceCommand, int32_t& datalength) {
    // datalength works both ways: the caller's number goes out with the command, and the reply's
    // count then replaces it.
    TvCall call(this, TVMANAGER_SETVEXOCOMMONCOMMAND);
    call.in(interfaceCommand, datalength).send();
    call.out(datalength);
    // If the reply announces 300 values, datalength becomes 256 and the last 44 are not read. The
    // cut has to come before getArray, which would otherwise write past the end of m_DataBlock.
    if (datalength > kDataBlockSize) datalength = kDataBlockSize;
    // The sign is tested before the cast because -1 turned into size_t would be an enormous count.
    if (datalength > 0) servicekit::getArray(call.reply(), m_DataBlock, size_t(datalength));
    // The pointer refers to the proxy's own member, so the caller must not free it and should copy
    // what it needs before the next call on this proxy overwrites it. Elements from datalength
    // onwards are not set by this call. The result is not null even when no values arrived.
    return m_DataBlock;
}

// ---- ITvManager stub ----

status_t BnTvManager::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using Tv = ITvManager;
    using Bool1 = bool (Tv::*)(int32_t);
    using Bool4 = bool (Tv::*)(int32_t, bool, bool, bool);
    using Valid0 = bool (Tv::*)();
    using Valid1 = bool (Tv::*)(String8);
    // The code picks an interface member, and the call through its pointer reaches the
    // implementation's virtual override. The cases return directly, so just an unlisted code gets
    // to the line after the switch.
    switch (code) {
        // clang-format off
        case DISCONNECT: return serve(this, &Tv::disconnect, data, reply);
        case TVMANAGER_DISABLE_POWER_ON_LOGO: return serve(this, &Tv::disablePowerOnLogo, data, reply);
        case TVMANAGER_DISABLE_POWER_ON_MUSIC: return serve(this, &Tv::disablePowerOnMusic, data, reply);
        case TVMANAGER_DISABLE_SCART_OUT_RGB: return serve(this, &Tv::disableScartOutRgb, data, reply);
        case TVMANAGER_ENABLE_POWER_ON_LOGO: return serve(this, &Tv::enablePowerOnLogo, data, reply);
        case TVMANAGER_ENABLE_POWER_ON_MUSIC: return serve(this, &Tv::enablePowerOnMusic, data, reply);
        case TVMANAGER_ENABLE_SCART_OUT_RGB: return serve(this, &Tv::enableScartOutRgb, data, reply);
        case TVMANAGER_ENTER_SLEEP_MODE: return serve(this, &Tv::enterSleepMode, data, reply);
        case TVMANAGER_GET_CURRENT_INPUT_SOURCE: return serve(this, &Tv::getCurrentInputSource, data, reply);
        case TVMANAGER_GET_CURRENT_GAMMATABLE_NO: return serve(this, &Tv::getSystemCurrentGammaTableNo, data, reply);
        case TVMANAGER_GET_SYSTEM_TOTAL_GAMMATABLE_NO: return serve(this, &Tv::getSystemTotalGammaTableNo, data, reply);
        case TVMANAGER_IS_TV_BOOT_FINISHED: return serve(this, &Tv::isTvBootFinished, data, reply);
        // The name alone stands for two overloads, and serve could not deduce a signature from it.
        // The cast to Valid0 or Valid1 selects one, and it must fit the code: Valid1 goes with the
        // variant that carries a file name.
        case TVMANAGER_IS_USBUPGRADE_FILE_VALID: return serve(this, Valid0(&Tv::isUsbUpgradeFileValid), data, reply);
        case TVMANAGER_IS_USBUPGRADE_FILE_VALID_S: return serve(this, Valid1(&Tv::isUsbUpgradeFileValid), data, reply);
        case TVMANAGER_POWEROFF_MUSIC: return serve(this, &Tv::playPowerOffMusic, data, reply);
        case TVMANAGER_REBOOT_SYSTEM: return serve(this, &Tv::rebootSystem, data, reply);
        case TVMANAGER_RESET_FOR_ZBOOT_UPGRADE: return serve(this, &Tv::resetForZbootUpgrade, data, reply);
        case TVMANAGER_RESET_FOR_NAND_UPGRADE: return serve(this, &Tv::resetForNandUpgrade, data, reply);
        case TVMANAGER_RESET_FOR_NETWORK_UPGRADE: return serve(this, &Tv::resetForNetworkUpgrade, data, reply);
        case TVMANAGER_RESET_FOR_FACTORY_DEFAULT: return serve(this, &Tv::resetToFactoryDefault, data, reply);
        // Bool1 and Bool4 choose between the setInputSource overloads in the same way, by one
        // parameter or four.
        case TVMANAGER_SET_INPUT_SOURCE: return serve(this, Bool1(&Tv::setInputSource), data, reply);
        case TVMANAGER_SET_INPUT_SOURCE_WRITEDB: return serve(this, Bool4(&Tv::setInputSource), data, reply);
        case TVMANAGER_SET_VIDEO_MUTE: return serve(this, &Tv::setVideoMute, data, reply);
        case TVMANAGER_SET_LANGUAGE: return serve(this, &Tv::setLanguage, data, reply);
        case TVMANAGER_GET_DTVROUTE: return serve(this, &Tv::getCurrentDtvRoute, data, reply);
        case TVMANAGER_UPDATE_CUS_INI: return serve(this, &Tv::updateCustomerIniFile, data, reply);
        case TVMANAGER_UPDATE_PNL_INI: return serve(this, &Tv::updatePanelIniFile, data, reply);
        case TVMANAGER_GET_DEFAULT_DISPLAY: return serve(this, &Tv::getDefaultDisplay, data, reply);
        case TVMANAGER_SET_DEFAULT_DISPLAY: return serve(this, &Tv::setDefaultDisplay, data, reply);
        case TVMANAGER_RESET_FOR_USB_UPDATE: return serve(this, &Tv::resetForUsbUpgrade, data, reply);
        case TVMANAGER_GET_CUR_LANG_IDX: return serve(this, &Tv::getCurrentLanguageIndex, data, reply);
        case TVMANAGER_GET_ROUTE_PATH_DTV_TYPE: return serve(this, &Tv::getRoutePathDtvType, data, reply);
        case TVMANAGER_SETDEBUGMODE: return serve(this, &Tv::setDebugMode, data, reply);
        case TVMANAGER_SETENVIRONMENT: return serve(this, &Tv::setEnvironment, data, reply);
        case TVMANAGER_GETENVIRONMENT: return serve(this, &Tv::getEnvironment, data, reply);
        case TVMANAGER_SETGPIODEVICESTATUS: return serve(this, &Tv::setGpioDeviceStatus, data, reply);
        case TVMANAGER_GETGPIODEVICESTATUS: return serve(this, &Tv::getGpioDeviceStatus, data, reply);
        case TVMANAGER_GETFRCVERSION: return serve(this, &Tv::getFrcVersion, data, reply);
        case TVMANAGER_STARTTOVOFMUPGRADE: return serve(this, &Tv::startTovoFirmwareUpgrade, data, reply);
        case TVMANAGER_GETSARADCLEVEL: return serve(this, &Tv::getSarAdcLevel, data, reply);
        case TVMANAGER_SETVEXOINTERFACECOMMAND: return serve(this, &Tv::setVexoInterfaceCommand, data, reply);
        case TVMANAGER_ENABLEI2C: return serve(this, &Tv::enableI2c, data, reply);
        case TVMANAGER_DISABLEI2C: return serve(this, &Tv::disableI2c, data, reply);
        case TVMANAGER_SETENVPOWERONLOGO: return serve(this, &Tv::setEnvironmentPowerOnLogoMode, data, reply);
        case TVMANAGER_GETENVPOWERONLOGO: return serve(this, &Tv::getEnvironmentPowerOnLogoMode, data, reply);
        case TVMANAGER_SETENVPOWERONMUSIC: return serve(this, &Tv::setEnvironmentPowerOnMusicMode, data, reply);
        case TVMANAGER_GETENVPOWERONMUSIC: return serve(this, &Tv::getEnvironmentPowerOnMusicMode, data, reply);
        case TVMANAGER_DISABLEVEXOIR: return serve(this, &Tv::disableVexoIr, data, reply);
        case TVMANAGER_SETSOURCE: return serve(this, &Tv::set_source, data, reply);
        case TVMANAGER_GETSOURCE: return serve(this, &Tv::get_source, data, reply);
        case TVMANAGER_GETCURRENTMAININPUTSOURCE: return serve(this, &Tv::getCurrentMainInputSource, data, reply);
        case TVMANAGER_GETCURRENTSUBINPUTSOURCE: return serve(this, &Tv::getCurrentSubInputSource, data, reply);
        case TVMANAGER_RESET_POST_EVENT: return serve(this, &Tv::resetPostEvent, data, reply);
        case TVMANAGER_ENTER_STR_MODE: return serve(this, &Tv::enterStrMode, data, reply);
        case TVMANAGER_ISSIGNALSTABLE: return serve(this, &Tv::isSignalStable, data, reply);
        case TVMANAGER_SETCHANNEL: return serve(this, &Tv::setChannel, data, reply);
        case TVMANAGER_SEND_STR_COMMAND: return serve(this, &Tv::sendStrCommand, data, reply);
        case TVMANAGER_PREPARE_REBOOT: return serve(this, &Tv::prepareReboot, data, reply);
        case TVMANAGER_ISSUPPORTMODULE: return serve(this, &Tv::isSupportModule, data, reply);
        case TVMANAGER_EXECUTESHELLCMD: return serve(this, &Tv::executeShellCmd, data, reply);

        // For these rows the location type, the count type and the argument order all come from
        // the member pointer. The direction is the one thing that must be checked by eye against
        // the operation.
        case TVMANAGER_READFROMSPIFLASHBYBANK: return serveBytes(Direction::Read, this, &Tv::readFromSpiFlashByBank, data, reply);
        case TVMANAGER_READFROMSPIFLASHBYADDR: return serveBytes(Direction::Read, this, &Tv::readFromSpiFlashByAddr, data, reply);
        case TVMANAGER_WRITETOSPIFLASHBYBANK: return serveBytes(Direction::Write, this, &Tv::writeToSpiFlashByBank, data, reply);
        case TVMANAGER_WRITETOSPIFLASHBYADDR: return serveBytes(Direction::Write, this, &Tv::writeToSpiFlashByAddr, data, reply);
        case TVMANAGER_READFROMEEPROM: return serveBytes(Direction::Read, this, &Tv::readFromEeprom, data, reply);
        case TVMANAGER_WRITETOEEPROM: return serveBytes(Direction::Write, this, &Tv::writeToEeprom, data, reply);
        case TVMANAGER_READFROMFLASHBYBANK: return serveBytes(Direction::Read, this, &Tv::readFromFlashByBank, data, reply);
        case TVMANAGER_READFROMFLASHBYADDR: return serveBytes(Direction::Read, this, &Tv::readFromFlashByAddr, data, reply);
        case TVMANAGER_WRITETOFLASHBYBANK: return serveBytes(Direction::Write, this, &Tv::writeToFlashByBank, data, reply);
        case TVMANAGER_WRITETOFLASHBYADDR: return serveBytes(Direction::Write, this, &Tv::writeToFlashByAddr, data, reply);

        // In these rows the template number equals the count of input parameters ahead of the
        // out-parameter: 0 where the request has no arguments, 1 for
        // getDivxDrmRegistrationInformation with its mode and getCompilerFlag with its flag.
        case TVMANAGER_GET_SYSTEM_BOARD_NAME: return serveOut<0>(this, &Tv::getSystemBoardName, data, reply);
        case TVMANAGER_GET_SYSTEM_PANEL_NAME: return serveOut<0>(this, &Tv::getSystemPanelName, data, reply);
        case TVMANAGER_GET_SYSTEM_SW_VERSION: return serveOut<0>(this, &Tv::getSystemSoftwareVersion, data, reply);
        case TVMANAGER_GET_TVINFO: return serveOut<0>(this, &Tv::getTvInfo, data, reply);
        case TVMANAGER_GETDIVXDRMREGINFO: return serveOut<1>(this, &Tv::getDivxDrmRegistrationInformation, data, reply);
        case TVMANAGER_GETVEXOINTERFACECOMMAND: return serveOut<0>(this, &Tv::getVexoInterfaceCommand, data, reply);
        case TVMANAGER_GETCOMPILERFLAG: return serveOut<1>(this, &Tv::getCompilerFlag, data, reply);
            // clang-format on

        // The table of 38 values the operation fills, sent after the call.
        case TVMANAGER_GET_SOURCE_LIST: {
            // This case does not go through serve, so it has to check the interface header itself
            // before calling the operation.
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // The table starts zeroed, so entries the operation leaves alone are sent as 0 and not
            // as stale stack contents.
            int32_t table[38] = {};
            getSourceList(table);
            // The array is passed by its full type, so its length of 38 comes from the declaration
            // above; the proxy's getSourceList reads exactly that many.
            servicekit::put(*reply, table);
            return android::NO_ERROR;
        }
        // The count after the call, then that many values, without a bound. An
        // operation that reports values but gives no buffer sends a count of 0.
        case TVMANAGER_SETVEXOCOMMONCOMMAND: {
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            String8 interfaceCommand;
            int32_t datalength = 0;
            // The caller's datalength is an input to the operation, which may then change it
            // through the reference. Starting from 0 gives it a defined value beforehand.
            servicekit::get(data, interfaceCommand, datalength);
            // The operation returns a pointer to storage it keeps; this case copies the values
            // into the reply and does not free them. The array must hold at least datalength
            // values.
            const int16_t* values = setVexoCommonCommand(interfaceCommand, datalength);
            // With a null pointer and a count of 5, putArray would read from address zero, and the
            // proxy would expect five values. Setting the count to 0 keeps count and payload in
            // agreement. A negative count passes through unchanged and is sent without values.
            if (values == nullptr && datalength > 0) datalength = 0;
            // The count is written after the call, since the operation may change it, and before
            // the values, since the proxy needs it to know how many to read.
            servicekit::put(*reply, datalength);
            if (datalength > 0) servicekit::putArray(*reply, values, size_t(datalength));
            return android::NO_ERROR;
        }
    }
    // Codes without a case go to BBinder, which answers binder's standard requests such as the
    // interface query and returns UNKNOWN_TRANSACTION for the rest.
    return BBinder::onTransact(code, data, reply, flags);
}

// ---- ITvManagerClient ----

BpTvManagerClient::BpTvManagerClient(const sp<IBinder>& impl) : BpInterface<ITvManagerClient>(impl) {}

// clang-format off
void BpTvManagerClient::notify(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, NOTIFY_CALLBACK, nEvt, ext1, ext2); }
// The event rows carry the same three integers as notify and differ in their transaction code. The
// code decides which client method runs, while nEvt is merely passed along as data.
void BpTvManagerClient::PostEvent_DtvReadyPopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_DTV_READY_POPUP_DIALOG, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_ScartMuteOsdMode(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SCART_MUTE_OSD_MODE, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_SignalUnlock(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SIGNAL_UNLOCK, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SIGNAL_LOCK, nEvt, ext1, ext2); }
// The method says UnityEvent and the code says UTILITY, but they belong together: the stub's
// EVENT_UTILITY case calls this same method.
void BpTvManagerClient::PostEvent_UnityEvent(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_UTILITY, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_ScreenSaverMode(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_SCREEN_SAVER_MODE, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_PopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_POPUP_DIALOG, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_4k2kHDMIDisablePip(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_PIP, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_4k2kHDMIDisablePop(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_POP, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_4k2kHDMIDisableDualView(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_DUALVIEW, nEvt, ext1, ext2); }
void BpTvManagerClient::PostEvent_4k2kHDMIDisableTravelingMode(int32_t nEvt, int32_t ext1, int32_t ext2) { callRemote(this, EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE, nEvt, ext1, ext2); }
// clang-format on

status_t BnTvManagerClient::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using C = ITvManagerClient;
    // The members all share one signature, so a case paired with the wrong method would compile
    // and deliver the event to the wrong handler. Check a new row against the proxy row that sends
    // its code.
    switch (code) {
        // clang-format off
        case NOTIFY_CALLBACK: return serve(this, &C::notify, data, reply);
        case EVENT_DTV_READY_POPUP_DIALOG: return serve(this, &C::PostEvent_DtvReadyPopupDialog, data, reply);
        case EVENT_SCART_MUTE_OSD_MODE: return serve(this, &C::PostEvent_ScartMuteOsdMode, data, reply);
        case EVENT_SIGNAL_UNLOCK: return serve(this, &C::PostEvent_SignalUnlock, data, reply);
        case EVENT_SIGNAL_LOCK: return serve(this, &C::PostEvent_SignalLock, data, reply);
        case EVENT_UTILITY: return serve(this, &C::PostEvent_UnityEvent, data, reply);
        case EVENT_SCREEN_SAVER_MODE: return serve(this, &C::PostEvent_ScreenSaverMode, data, reply);
        case EVENT_POPUP_DIALOG: return serve(this, &C::PostEvent_PopupDialog, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_PIP: return serve(this, &C::PostEvent_4k2kHDMIDisablePip, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_POP: return serve(this, &C::PostEvent_4k2kHDMIDisablePop, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_DUALVIEW: return serve(this, &C::PostEvent_4k2kHDMIDisableDualView, data, reply);
        case EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE: return serve(this, &C::PostEvent_4k2kHDMIDisableTravelingMode, data, reply);
            // clang-format on
    }
    // The manager's stub passes unlisted codes on silently, whereas the client's reports them
    // first. Binder's own standard codes that arrive in onTransact come through here too.
    servicekit::logUnknownCallbackCode("ITvManagerClient", code);
    return BBinder::onTransact(code, data, reply, flags);
}

// ---- ITvManagerService ----

BpTvManagerService::BpTvManagerService(const sp<IBinder>& impl) : BpInterface<ITvManagerService>(impl) {}

// The entry point that ties the three interfaces together: the client hands over its callback
// object and receives the ITvManager to work with. Binder objects thus cross in both directions,
// the callback in the request and the manager in the reply.
sp<ITvManager> BpTvManagerService::connect(const sp<ITvManagerClient>& sampleClient) {
    return callRemote<sp<ITvManager>>(this, CONNECT, sampleClient);
}

status_t BnTvManagerService::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    // A single code needs no switch. serve takes both sp kinds from connect's signature, so the
    // stub receives the callback as an ITvManagerClient through which the implementation can send
    // events back.
    if (code == CONNECT) return serve(this, &ITvManagerService::connect, data, reply);
    return BBinder::onTransact(code, data, reply, flags);
}
