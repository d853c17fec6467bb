// The player client: events go to the listener, and each operation forwards to this
// object's main interface or answers with its not-connected value.
#include <playerimpl/PlayerImpl.h>

#include <utility>

using namespace android;

namespace {
using Lookup = servicekit::ServiceLookup<PlayerImplTraits>;

// Wraps a type so that a parameter written as Same<R>::type takes no part in template deduction.
// Without it, forward would deduce R twice, once from the fallback and once from the member
// pointer, and any mismatch would fail to compile. In getCcMode the fallback 0 is an int while the
// operation returns uint8_t; with the wrapper, R is uint8_t and the 0 simply converts.
template <class T>
struct Same {
    using type = T;
};

// Deduces R and P from the member pointer alone and A from the actual arguments. The two packs
// must stay separate: a named int32_t argument deduces A as int32_t&, while the operation's P is
// int32_t, so one shared pack would conflict. The pattern matches a non-const member whose name is
// not overloaded; making an IPlayerImpl operation const or adding an overload of it would stop its
// forwarding line here from compiling.
template <class R, class... P, class... A>
R forward(const sp<IPlayerImpl>& player, typename Same<R>::type otherwise, R (IPlayerImpl::*operation)(P...),
          A&&... args) {
    // The operation is called on get() because ->* needs a raw pointer. Arguments are passed by
    // perfect forwarding, so an output record given by reference is the caller's own object all
    // the way down. The fallback is returned only for a null player; a failing result from a
    // connected player comes back unchanged, and the two cases can't be told apart when the values
    // are equal.
    return player != nullptr ? (player.get()->*operation)(std::forward<A>(args)...) : otherwise;
}

// Void operations need their own overload, because Same<void>::type would be a void parameter,
// which is not allowed. The two overloads can't be confused: here the second argument must be a
// member pointer, whereas the other takes the fallback there and the member pointer third.
template <class... P, class... A>
void forward(const sp<IPlayerImpl>& player, void (IPlayerImpl::*operation)(P...), A&&... args) {
    // With a null player the call is dropped: nothing is queued for later, no error is reported,
    // and any output argument keeps the value the caller gave it.
    if (player != nullptr) (player.get()->*operation)(std::forward<A>(args)...);
}
}  // namespace

// This static member is a reference bound to the lookup's own mutex, so locking through either
// name takes the same lock.
Mutex& PlayerImpl::mLock = Lookup::mLock;
// Another alias, not a second strong pointer: assigning or clearing it changes the pointer that
// the lookup itself holds.
sp<IPlayerImplService>& PlayerImpl::mPlayerImplService = Lookup::mService;
// Also shared with the lookup, so replacing the notifier through this name replaces the one the
// lookup sees.
sp<PlayerImpl::DeathNotifier>& PlayerImpl::mDeathNotifier = Lookup::mDeathNotifier;

// Returns the strong pointer by value, so the caller holds its own reference and does not depend
// on the shared mPlayerImplService staying set.
sp<IPlayerImplService> PlayerImpl::getPlayerImplService() {
    return getService();
}

// Makes no connection itself; until main() yields an interface, the operations below give their
// fallbacks.
PlayerImpl::PlayerImpl() {}
// Makes no explicit disconnect call; whatever is released here is released by the destructors of
// the members and bases.
PlayerImpl::~PlayerImpl() {}

// clang-format off
void PlayerImpl::notify(int32_t nEvt, int32_t ext1, int32_t ext2) { post(&PlayerImplListener::notify, nEvt, ext1, ext2); }
// Unlike notify, the PostEvent_ methods carry no event number: the listener member handed to post
// is what identifies the event. ext1 and ext2 pass through without being read or checked, so their
// meaning is a matter between sender and listener. As these methods share one signature, pairing
// one with the wrong listener member of the same signature would still compile; check both names
// on a line when adding or copying one.
void PlayerImpl::PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ChannelNameReady, ext1, ext2); }
void PlayerImpl::PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_AtvAutoTuning, ext1, ext2); }
void PlayerImpl::PostEvent_ManualTuning(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ManualTuning, ext1, ext2); }
void PlayerImpl::PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_DtvAutoTuning, ext1, ext2); }
void PlayerImpl::PostEvent_ProgramInfoReady(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ProgramInfoReady, ext1, ext2); }
void PlayerImpl::PostEvent_SignalLock(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_SignalLock, ext1, ext2); }
void PlayerImpl::PostEvent_SignalUnlock(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_SignalUnlock, ext1, ext2); }
void PlayerImpl::PostEvent_PopupDialog(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PopupDialog, ext1, ext2); }
void PlayerImpl::PostEvent_ScreenSaverMode(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ScreenSaverMode, ext1, ext2); }
// Although the name reports a failure, nothing is handled here; the listener is the one that has
// to react.
void PlayerImpl::PostEvent_CiLoadCredentialFail(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_CiLoadCredentialFail, ext1, ext2); }
void PlayerImpl::PostEvent_EpgTimerSimulcast(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_EpgTimerSimulcast, ext1, ext2); }
void PlayerImpl::PostEvent_HbbtvStatusMode(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_HbbtvStatusMode, ext1, ext2); }
void PlayerImpl::PostEvent_Mheg5StatusMode(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_Mheg5StatusMode, ext1, ext2); }
void PlayerImpl::PostEvent_Mheg5ReturnKey(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_Mheg5ReturnKey, ext1, ext2); }
void PlayerImpl::PostEvent_OadHandler(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_OadHandler, ext1, ext2); }
void PlayerImpl::PostEvent_OadDownload(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_OadDownload, ext1, ext2); }
// Delivered like any other event, with no merging or rate limit in this method, so each call leads
// to its own post.
void PlayerImpl::PostEvent_PvrPlaybackTime(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrPlaybackTime, ext1, ext2); }
void PlayerImpl::PostEvent_PvrPlaybackSpeedChange(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrPlaybackSpeedChange, ext1, ext2); }
void PlayerImpl::PostEvent_PvrRecordTime(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrRecordTime, ext1, ext2); }
void PlayerImpl::PostEvent_PvrRecordSize(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrRecordSize, ext1, ext2); }
void PlayerImpl::PostEvent_PvrRecordStop(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrRecordStop, ext1, ext2); }
// Stop and begin are separate events with no state kept between them here; the order in which the
// listener sees them is not enforced by these methods.
void PlayerImpl::PostEvent_PvrPlaybackStop(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrPlaybackStop, ext1, ext2); }
void PlayerImpl::PostEvent_PvrPlaybackBegin(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrPlaybackBegin, ext1, ext2); }
// The before and after variants differ only in the listener member chosen, so swapping them would
// compile and show up only at run time.
void PlayerImpl::PostEvent_PvrTimeshiftBefore(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrTimeshiftBefore, ext1, ext2); }
void PlayerImpl::PostEvent_PvrTimeshiftAfter(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrTimeshiftAfter, ext1, ext2); }
void PlayerImpl::PostEvent_OverRun(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_OverRun, ext1, ext2); }
void PlayerImpl::PostEvent_UsbRemoved(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_UsbRemoved, ext1, ext2); }
void PlayerImpl::PostEvent_CiPlusProtection(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_CiPlusProtection, ext1, ext2); }
void PlayerImpl::PostEvent_ParentalControl(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ParentalControl, ext1, ext2); }
// Ready and not ready are two events rather than one with a flag, so a listener that tracks the
// state has to implement both.
void PlayerImpl::PostEvent_AlwaysTimeshiftProgramReady(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_AlwaysTimeshiftProgramReady, ext1, ext2); }
void PlayerImpl::PostEvent_AlwaysTimeShiftProgramNotReady(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_AlwaysTimeShiftProgramNotReady, ext1, ext2); }
void PlayerImpl::PostEvent_PvrCiPlusRetentionLimit(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PvrCiPlusRetentionLimit, ext1, ext2); }
void PlayerImpl::PostEvent_AutoUpdateScan(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_AutoUpdateScan, ext1, ext2); }
void PlayerImpl::PostEvent_TsChange(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_TsChange, ext1, ext2); }
// The three scan dialog events reach three separate listener members; the reason for the dialog is
// in the member called, not in ext1 or ext2 as far as this code is concerned.
void PlayerImpl::PostEvent_PopupScanDialogLossSignal(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PopupScanDialogLossSignal, ext1, ext2); }
void PlayerImpl::PostEvent_PopupScanDialogNewMultiplex(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PopupScanDialogNewMultiplex, ext1, ext2); }
void PlayerImpl::PostEvent_PopupScanDialogFreqChange(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PopupScanDialogFreqChange, ext1, ext2); }
void PlayerImpl::PostEvent_RctPresence(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_RctPresence, ext1, ext2); }
void PlayerImpl::PostEvent_ChangeTtxStatus(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ChangeTtxStatus, ext1, ext2); }
void PlayerImpl::PostEvent_PriComponentMissing(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_PriComponentMissing, ext1, ext2); }
void PlayerImpl::PostEvent_AudioModeChange(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_AudioModeChange, ext1, ext2); }
void PlayerImpl::PostEvent_Mheg5EventHandler(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_Mheg5EventHandler, ext1, ext2); }
void PlayerImpl::PostEvent_OadTimeOut(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_OadTimeOut, ext1, ext2); }
void PlayerImpl::PostEvent_GingaStatusMode(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_GingaStatusMode, ext1, ext2); }
void PlayerImpl::PostEvent_HbbtvEvent(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_HbbtvEvent, ext1, ext2); }
void PlayerImpl::PostEvent_EpgUpdateList(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_EpgUpdateList, ext1, ext2); }
// The four 4k2k events are independent: posting one does not imply or trigger the others.
void PlayerImpl::PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_4k2kHDMIDisablePip, ext1, ext2); }
void PlayerImpl::PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_4k2kHDMIDisablePop, ext1, ext2); }
void PlayerImpl::PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_4k2kHDMIDisableDualView, ext1, ext2); }
void PlayerImpl::PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_4k2kHDMIDisableTravelingMode, ext1, ext2); }
void PlayerImpl::PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_OPRefreshQuery, ext1, ext2); }
void PlayerImpl::PostEvent_OPServiceList(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_OPServiceList, ext1, ext2); }
void PlayerImpl::PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_ExitOPServiceList, ext1, ext2); }
// The spelling has to match the listener's member exactly, so a rename must cover both classes.
void PlayerImpl::PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_Emerency_Alert, ext1, ext2); }
void PlayerImpl::PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_DtvChannelInfoUpdate, ext1, ext2); }
// This is an ordinary event for the listener. It does not clear the main interface or touch
// mDeathNotifier, so operations go on using whatever main() returns.
void PlayerImpl::PostEvent_KvServiceDeadth(int32_t ext1, int32_t ext2) { post(&PlayerImplListener::PostEvent_KvServiceDeadth, ext1, ext2); }

void PlayerImpl::binderDied(const wp<IBinder>&) {
    serviceDied();
}

// From here on, main() is asked anew for each operation and no method keeps the pointer, so every
// call follows the connection as it is at that moment. A false from the bool operations covers
// both a missing interface and a false from the operation itself.
bool PlayerImpl::startPcModeAtuoTune() { return forward(main(), false, &IPlayerImpl::startPcModeAtuoTune); }
bool PlayerImpl::closeTeletext() { return forward(main(), false, &IPlayerImpl::closeTeletext); }
bool PlayerImpl::stopCc() { return forward(main(), false, &IPlayerImpl::stopCc); }
// Returns nothing, so a missing connection is not visible to the caller. Initialise the record
// first: without an interface its fields stay exactly as they were passed in.
void PlayerImpl::getAspectRatio(VideoArcInfo& info) { forward(main(), &IPlayerImpl::getAspectRatio, info); }
// Here -1 stands for no connection, which keeps 0 available as a real answer. Callers should test
// for it before using the result as a range.
int32_t PlayerImpl::getPhaseRange() { return forward(main(), -1, &IPlayerImpl::getPhaseRange); }
void PlayerImpl::getVideoInfo(VideoInfo& infoOut) { forward(main(), &IPlayerImpl::getVideoInfo, infoOut); }
int32_t PlayerImpl::getVideoStandard() { return forward(main(), -1, &IPlayerImpl::getVideoStandard); }
// The -1 must be handled apart from the detection states; it says that nobody was asked, not that
// detection failed.
int32_t PlayerImpl::getVideoStandardDetectionState() { return forward(main(), -1, &IPlayerImpl::getVideoStandardDetectionState); }
bool PlayerImpl::doesCcExist() { return forward(main(), false, &IPlayerImpl::doesCcExist); }
bool PlayerImpl::isHdmiMode() { return forward(main(), false, &IPlayerImpl::isHdmiMode); }
// A false is not proof of an unstable signal, since an unconnected player gives the same answer.
bool PlayerImpl::isSignalStable() { return forward(main(), false, &IPlayerImpl::isSignalStable); }
bool PlayerImpl::hasTeletextSignal() { return forward(main(), false, &IPlayerImpl::hasTeletextSignal); }
bool PlayerImpl::hasTeletextClockSignal() { return forward(main(), false, &IPlayerImpl::hasTeletextClockSignal); }
bool PlayerImpl::isTeletextDisplayed() { return forward(main(), false, &IPlayerImpl::isTeletextDisplayed); }
bool PlayerImpl::isTeletextSubtitleChannel() { return forward(main(), false, &IPlayerImpl::isTeletextSubtitleChannel); }
// The mode is passed as a plain integer with no range check here, as are the command values of the
// next two methods.
bool PlayerImpl::openTeletext(int32_t eMode) { return forward(main(), false, &IPlayerImpl::openTeletext, eMode); }
bool PlayerImpl::sendTeletextCommand(int32_t eCmd) { return forward(main(), false, &IPlayerImpl::sendTeletextCommand, eCmd); }
bool PlayerImpl::openPAT(int32_t eCmd) { return forward(main(), false, &IPlayerImpl::openPAT, eCmd); }
bool PlayerImpl::setHPosition(int32_t hPosition) { return forward(main(), false, &IPlayerImpl::setHPosition, hPosition); }
bool PlayerImpl::setPhase(int32_t adcPhase) { return forward(main(), false, &IPlayerImpl::setPhase, adcPhase); }
bool PlayerImpl::setSize(int32_t hTotalSize) { return forward(main(), false, &IPlayerImpl::setSize, hTotalSize); }
bool PlayerImpl::setVPosition(int32_t vPosition) { return forward(main(), false, &IPlayerImpl::setVPosition, vPosition); }
bool PlayerImpl::startCc() { return forward(main(), false, &IPlayerImpl::startCc); }
bool PlayerImpl::setMirror(bool enable) { return forward(main(), false, &IPlayerImpl::setMirror, enable); }
bool PlayerImpl::disableAutoScartOut() { return forward(main(), false, &IPlayerImpl::disableAutoScartOut); }
bool PlayerImpl::enableAutoScartOut() { return forward(main(), false, &IPlayerImpl::enableAutoScartOut); }
bool PlayerImpl::sendMheg5Command(int16_t cmd) { return forward(main(), false, &IPlayerImpl::sendMheg5Command, cmd); }
// The two arguments have different widths: cmd is 32 bits and type 16, so a wider value given as
// type is narrowed before it is forwarded.
bool PlayerImpl::sendMheg5IcsCommand(int32_t cmd, int16_t type) { return forward(main(), false, &IPlayerImpl::sendMheg5IcsCommand, cmd, type); }
bool PlayerImpl::isMheg5Running() { return forward(main(), false, &IPlayerImpl::isMheg5Running); }
void PlayerImpl::initOfflineDetection() { forward(main(), &IPlayerImpl::initOfflineDetection); }
bool PlayerImpl::detectInputSource(int32_t enInputSource) { return forward(main(), false, &IPlayerImpl::detectInputSource, enInputSource); }
// Only the pointer is passed, with no element count, so the caller and the implementation must
// already agree on how many integers it refers to.
bool PlayerImpl::setHDMIGPIO(int32_t* u16GPIO) { return forward(main(), false, &IPlayerImpl::setHDMIGPIO, u16GPIO); }
// A mode set while unconnected is lost; it is not remembered and applied on a later connection, so
// the caller has to set it again.
void PlayerImpl::setCcMode(uint8_t u8mode) { forward(main(), &IPlayerImpl::setCcMode, u8mode); }
// The fallback 0 lies inside the normal uint8_t range, so it can't be distinguished from a mode or
// channel type of 0.
uint8_t PlayerImpl::getCcMode() { return forward(main(), 0, &IPlayerImpl::getCcMode); }
uint8_t PlayerImpl::getAirChannelType() { return forward(main(), 0, &IPlayerImpl::getAirChannelType); }
// The result is unsigned, so there is no negative value to mark a missing connection; 0 is used
// and may equally be a real status.
uint32_t PlayerImpl::getStatus(uint32_t selector) { return forward(main(), 0, &IPlayerImpl::getStatus, selector); }
bool PlayerImpl::exitPreviewCC() { return forward(main(), false, &IPlayerImpl::exitPreviewCC); }
bool PlayerImpl::createPreviewCCWindow() { return forward(main(), false, &IPlayerImpl::createPreviewCCWindow); }
// The option record has a wire form that copies its memory image, so its contents must make sense
// as raw bytes on the other side: a pointer added to it would carry only an address.
bool PlayerImpl::drawPreviewCC(DTV_CaptionSettingOption_Type* pccOpt) { return forward(main(), false, &IPlayerImpl::drawPreviewCC, pccOpt); }
bool PlayerImpl::disableAft() { return forward(main(), false, &IPlayerImpl::disableAft); }
bool PlayerImpl::enableAft() { return forward(main(), false, &IPlayerImpl::enableAft); }
void PlayerImpl::initAtvVif() { forward(main(), &IPlayerImpl::initAtvVif); }
bool PlayerImpl::isAftEnabled() { return forward(main(), false, &IPlayerImpl::isAftEnabled); }
bool PlayerImpl::saveAtvProgram(int32_t currentProgramNo) { return forward(main(), false, &IPlayerImpl::saveAtvProgram, currentProgramNo); }
void PlayerImpl::setChannelChangeFreezeMode(bool isFreezeImage) { forward(main(), &IPlayerImpl::setChannelChangeFreezeMode, isFreezeImage); }
void PlayerImpl::StartAutoStandardDetection() { forward(main(), &IPlayerImpl::StartAutoStandardDetection); }
void PlayerImpl::ForceVideoStandard(int32_t eVideoStandardType) { forward(main(), &IPlayerImpl::ForceVideoStandard, eVideoStandardType); }
// The wire helper storedTracks limits the tracks sent to between 0 and kDtvAudioTrackMax, whatever
// audLangNum says; a count of -1 gives no tracks. Readers should apply the same bound rather than
// loop on the raw count.
void PlayerImpl::getAudioInfo(DtvAudioInfo& audioInfoOut) { forward(main(), &IPlayerImpl::getAudioInfo, audioInfoOut); }
void PlayerImpl::getRfInfo(int32_t rfSignalInfoType, int32_t rfChNo, RfInfo& rfInfoOut) { forward(main(), &IPlayerImpl::getRfInfo, rfSignalInfoType, rfChNo, rfInfoOut); }
bool PlayerImpl::playCurrentProgram() { return forward(main(), false, &IPlayerImpl::playCurrentProgram); }
bool PlayerImpl::setManualTuneByFreq(int32_t frequencyKHz) { return forward(main(), false, &IPlayerImpl::setManualTuneByFreq, frequencyKHz); }
// Takes a 16-bit channel number, while changeManualScanRF takes 32 bits, so a value above 32767
// fits only the latter.
bool PlayerImpl::setManualTuneByRf(int16_t rfNo) { return forward(main(), false, &IPlayerImpl::setManualTuneByRf, rfNo); }
bool PlayerImpl::changeManualScanRF(int32_t rfNo) { return forward(main(), false, &IPlayerImpl::changeManualScanRF, rfNo); }
void PlayerImpl::switchAudioTrack(int32_t track) { forward(main(), &IPlayerImpl::switchAudioTrack, track); }
bool PlayerImpl::setAudioMode(int32_t mode) { return forward(main(), false, &IPlayerImpl::setAudioMode, mode); }
void PlayerImpl::getCurrentMuxInfo(DvbMuxInfo& DMuxInfo) { forward(main(), &IPlayerImpl::getCurrentMuxInfo, DMuxInfo); }
// Unlike the satellite counts further down, this count falls back to -1. A signed loop from 0 then
// runs no rounds, but converting it to uint32_t first would give 4294967295.
int32_t PlayerImpl::getDtvRouteCount() { return forward(main(), -1, &IPlayerImpl::getDtvRouteCount); }
void PlayerImpl::getMuxInfoByProgramNumber(int32_t no, int16_t serviceType, DvbMuxInfo& DMuxInfo) { forward(main(), &IPlayerImpl::getMuxInfoByProgramNumber, no, serviceType, DMuxInfo); }
// Gives no result, whereas switchDtvRoute returns a bool; use that one when the caller needs to
// learn that the request was not carried out.
void PlayerImpl::setDtvRoute(int16_t dtvRoute) { forward(main(), &IPlayerImpl::setDtvRoute, dtvRoute); }
void PlayerImpl::setFavoriteRegion(int32_t regionIndex) { forward(main(), &IPlayerImpl::setFavoriteRegion, regionIndex); }
bool PlayerImpl::switchDtvRoute(int16_t dtvRoute) { return forward(main(), false, &IPlayerImpl::switchDtvRoute, dtvRoute); }
bool PlayerImpl::unlockChannel() { return forward(main(), false, &IPlayerImpl::unlockChannel); }
// The string is an output argument, so without a connection it still holds its earlier text. A
// variable reused between calls can therefore show an old code.
void PlayerImpl::getCountryCode(String8& codeOut) { forward(main(), &IPlayerImpl::getCountryCode, codeOut); }
bool PlayerImpl::setCountry(int32_t enCountry) { return forward(main(), false, &IPlayerImpl::setCountry, enCountry); }
// The parameter is a signed 8-bit value despite its prefix, so the range that arrives intact is
// -128 to 127.
void PlayerImpl::setParental(int8_t u8ParentalRating) { forward(main(), &IPlayerImpl::setParental, u8ParentalRating); }
void PlayerImpl::getLanguageCode(String8& codeOut) { forward(main(), &IPlayerImpl::getLanguageCode, codeOut); }
void PlayerImpl::enableAutoClock() { forward(main(), &IPlayerImpl::enableAutoClock); }
void PlayerImpl::disableAutoClock() { forward(main(), &IPlayerImpl::disableAutoClock); }
void PlayerImpl::getMheg5PfgContent(String8& pstUIContentOut) { forward(main(), &IPlayerImpl::getMheg5PfgContent, pstUIContentOut); }
void PlayerImpl::setTimeZone(int32_t timezone) { forward(main(), &IPlayerImpl::setTimeZone, timezone); }
void PlayerImpl::setDebugMode(bool mode) { forward(main(), &IPlayerImpl::setDebugMode, mode); }
void PlayerImpl::getCurrentSignalInformation(ProgramSignalInfo& info) { forward(main(), &IPlayerImpl::getCurrentSignalInformation, info); }
// Both frequencies are filled through references of the same type, so their order matters and the
// compiler can't catch a swap. When no interface exists, false is returned and neither variable is
// written.
bool PlayerImpl::getNitFrequencyByDtvRegion(int32_t eRegion, uint32_t& u32NITFreq, uint32_t& u32NITFreq2) { return forward(main(), false, &IPlayerImpl::getNitFrequencyByDtvRegion, eRegion, u32NITFreq, u32NITFreq2); }
int32_t PlayerImpl::getChinaDvbcRegion() { return forward(main(), -1, &IPlayerImpl::getChinaDvbcRegion); }
void PlayerImpl::setChinaDvbcRegion(int32_t eRegion) { forward(main(), &IPlayerImpl::setChinaDvbcRegion, eRegion); }
// The fallback is the largest uint16_t, 65535, the same bits as -1 in 16 bits. A caller that
// stores the result in an int must compare with 65535, not with -1.
uint16_t PlayerImpl::getAntennaType() { return forward(main(), 65535, &IPlayerImpl::getAntennaType); }
bool PlayerImpl::autostartApplication() { return forward(main(), false, &IPlayerImpl::autostartApplication); }
bool PlayerImpl::startApplication(int64_t aid, int64_t oid) { return forward(main(), false, &IPlayerImpl::startApplication, aid, oid); }
bool PlayerImpl::stopApplication() { return forward(main(), false, &IPlayerImpl::stopApplication); }
bool PlayerImpl::enableGinga() { return forward(main(), false, &IPlayerImpl::enableGinga); }
bool PlayerImpl::disableGigna() { return forward(main(), false, &IPlayerImpl::disableGigna); }
bool PlayerImpl::isGingaEnabled() { return forward(main(), false, &IPlayerImpl::isGingaEnabled); }
bool PlayerImpl::isGingaRunning() { return forward(main(), false, &IPlayerImpl::isGingaRunning); }
bool PlayerImpl::processKey(uint32_t keycode, bool bPressed) { return forward(main(), false, &IPlayerImpl::processKey, keycode, bPressed); }
// There is no status to return, so with no connection reply is left unwritten and the caller gets
// no other sign of it; compare getRrtInformation, which does report it.
void PlayerImpl::getGingaApps(const Parcel& request, Parcel* reply) { forward(main(), &IPlayerImpl::getGingaApps, request, reply); }
void PlayerImpl::setCurrentEventStatus(uint32_t EventType, bool Flag) { forward(main(), &IPlayerImpl::setCurrentEventStatus, EventType, Flag); }
int32_t PlayerImpl::getCurrentEventStatus(uint32_t EventType) { return forward(main(), -1, &IPlayerImpl::getCurrentEventStatus, EventType); }
// The four values are all int16_t and are passed by position, so a swapped pair would compile
// without complaint.
bool PlayerImpl::setVChipGuideline(int16_t RatingType, int16_t Para1, int16_t Para2, int16_t Para3) { return forward(main(), false, &IPlayerImpl::setVChipGuideline, RatingType, Para1, Para2, Para3); }
void PlayerImpl::setEasProgressDone() { forward(main(), &IPlayerImpl::setEasProgressDone); }
void PlayerImpl::setEasAudioDesired(bool bOnOff) { forward(main(), &IPlayerImpl::setEasAudioDesired, bOnOff); }
bool PlayerImpl::getEasProgressSatus() { return forward(main(), false, &IPlayerImpl::getEasProgressSatus); }
// The record's wire form sends both arrays whole, so entries beyond u8LocationCodeCount and
// u8ExceptionCount may be present but are not counted; use the counts when reading. On a missing
// connection *stEAS is not written.
bool PlayerImpl::getEASInProgress(MwAtscEasInfo* stEAS) { return forward(main(), false, &IPlayerImpl::getEASInProgress, stEAS); }
// The return value and *IsLock are separate answers. Without an interface the return is false and
// *IsLock keeps its old value, so a false return must not be read as unlocked.
bool PlayerImpl::getCurrentVChipBlockStatus(bool* IsLock) { return forward(main(), false, &IPlayerImpl::getCurrentVChipBlockStatus, IsLock); }
bool PlayerImpl::enterPassToUnlockUnratedByUser(bool bEn) { return forward(main(), false, &IPlayerImpl::enterPassToUnlockUnratedByUser, bEn); }
bool PlayerImpl::enterPassToUnlockByUser(bool bEn) { return forward(main(), false, &IPlayerImpl::enterPassToUnlockByUser, bEn); }
// The fallback string is an ordinary argument, so it is constructed on each call, even when the
// player is connected and it is not used.
String8 PlayerImpl::getCurrentRatingInformation() { return forward(main(), String8(), &IPlayerImpl::getCurrentRatingInformation); }
bool PlayerImpl::setAudioMute(uint8_t eAudioMuteType, uint32_t eZapiSrcType) { return forward(main(), false, &IPlayerImpl::setAudioMute, eAudioMuteType, eZapiSrcType); }
// DEAD_OBJECT lets the caller tell a missing connection from an unread reply. Check the status
// before reading reply, which is untouched in that case.
status_t PlayerImpl::getRrtInformation(const Parcel& request, Parcel* reply) { return forward(main(), DEAD_OBJECT, &IPlayerImpl::getRrtInformation, request, reply); }
void PlayerImpl::setAntennaType(uint16_t eAntennaType) { forward(main(), &IPlayerImpl::setAntennaType, eAntennaType); }
// The version record and the two demodulator records below have memory-image wire forms, so sender
// and receiver must be built with the same layout for them; a changed field order or padding on
// one side alone would shift the values.
bool PlayerImpl::getDTVDemodVersion(Dtv_Demod_Type eDemodType, Dtv_Demod_Version* tDemodVersion) { return forward(main(), false, &IPlayerImpl::getDTVDemodVersion, eDemodType, tDemodVersion); }
bool PlayerImpl::GetDemodDVBTInfo(Dtv_Demod_DVBT_info* pstDtvDemodDvbtInfo) { return forward(main(), false, &IPlayerImpl::GetDemodDVBTInfo, pstDtvDemodDvbtInfo); }
bool PlayerImpl::GetDemodDVBCInfo(Dtv_Demod_DVBC_info* pstDtvDemodDvbcInfo) { return forward(main(), false, &IPlayerImpl::GetDemodDVBCInfo, pstDtvDemodDvbcInfo); }
bool PlayerImpl::setAutoSync(bool bSync) { return forward(main(), false, &IPlayerImpl::setAutoSync, bSync); }
// No buffer size is passed with u8Data, so the caller must provide enough room by prior agreement.
// The width and height come back through references and are meaningful only if the call filled
// them, which it does not when unconnected.
bool PlayerImpl::getLogoData(uint8_t* u8Data, uint32_t& u32imageWidth, uint32_t& u32imageHeight) { return forward(main(), false, &IPlayerImpl::getLogoData, u8Data, u32imageWidth, u32imageHeight); }
status_t PlayerImpl::getVChipRatingInfo(const Parcel& request, Parcel* reply) { return forward(main(), DEAD_OBJECT, &IPlayerImpl::getVChipRatingInfo, request, reply); }
// Here 0 means none or not connected, so loops over the satellites can use the result directly
// without testing for a negative count.
int32_t PlayerImpl::getCurrentSatelliteCount() { return forward(main(), 0, &IPlayerImpl::getCurrentSatelliteCount); }
// The index is forwarded as given; nothing here converts between it and the satelliteNumber used
// by the other satellite methods.
bool PlayerImpl::getSatelliteInfo(int32_t index, Dtv_DVBS_Satellite_Info& info) { return forward(main(), false, &IPlayerImpl::getSatelliteInfo, index, info); }
// A 0 can be a real number or the fallback, so it should not be taken as proof that satellite 0 is
// selected.
int32_t PlayerImpl::getCurrentSatelliteNumber() { return forward(main(), 0, &IPlayerImpl::getCurrentSatelliteNumber); }
bool PlayerImpl::setCurrentSatelliteNumber(int32_t satelliteNumber) { return forward(main(), false, &IPlayerImpl::setCurrentSatelliteNumber, satelliteNumber); }
int32_t PlayerImpl::getTransponderCount(int32_t satelliteNumber) { return forward(main(), 0, &IPlayerImpl::getTransponderCount, satelliteNumber); }
int32_t PlayerImpl::getCurrentTransponderNumber() { return forward(main(), 0, &IPlayerImpl::getCurrentTransponderNumber); }
bool PlayerImpl::setCurrentTransponderNumber(int32_t transponderNumber) { return forward(main(), false, &IPlayerImpl::setCurrentTransponderNumber, transponderNumber); }
// The satellite number comes first and the transponder number second. Both are int32_t, so
// reversing them compiles and asks about a different entry.
bool PlayerImpl::getTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber, Dtv_DVBS_Transponder_Info& info) { return forward(main(), false, &IPlayerImpl::getTransponderInfo, satelliteNumber, transponderNumber, info); }
// The record is passed as const, so the caller's copy is not changed. Its own u8SatID is not
// compared with satelliteNumber here; the caller has to keep the two consistent.
bool PlayerImpl::updateSatelliteInfo(int32_t satelliteNumber, const Dtv_DVBS_Satellite_Info& info) { return forward(main(), false, &IPlayerImpl::updateSatelliteInfo, satelliteNumber, info); }
bool PlayerImpl::updateTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber, const Dtv_DVBS_Transponder_Info& info) { return forward(main(), false, &IPlayerImpl::updateTransponderInfo, satelliteNumber, transponderNumber, info); }
bool PlayerImpl::addSatelliteInfo(const Dtv_DVBS_Satellite_Info& info) { return forward(main(), false, &IPlayerImpl::addSatelliteInfo, info); }
// The new transponder's number is not returned, only a bool, so a caller that needs it must look
// it up afterwards.
bool PlayerImpl::addTransponderInfo(int32_t satelliteNumber, const Dtv_DVBS_Transponder_Info& info) { return forward(main(), false, &IPlayerImpl::addTransponderInfo, satelliteNumber, info); }
// Nothing here also calls deleteTransponderInfo for the satellite's transponders, so this method
// makes one request and leaves any such effect to the implementation.
bool PlayerImpl::deleteSatelliteInfo(int32_t satelliteNumber) { return forward(main(), false, &IPlayerImpl::deleteSatelliteInfo, satelliteNumber); }
bool PlayerImpl::deleteTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber) { return forward(main(), false, &IPlayerImpl::deleteTransponderInfo, satelliteNumber, transponderNumber); }
bool PlayerImpl::verifySlotFrequency() { return forward(main(), false, &IPlayerImpl::verifySlotFrequency); }
bool PlayerImpl::setDishLNBPowerMode(int32_t mode) { return forward(main(), false, &IPlayerImpl::setDishLNBPowerMode, mode); }
bool PlayerImpl::setDish22KMode(int32_t mode) { return forward(main(), false, &IPlayerImpl::setDish22KMode, mode); }
bool PlayerImpl::setDishToneburstMode(int32_t mode) { return forward(main(), false, &IPlayerImpl::setDishToneburstMode, mode); }
// Both values are uint8_t and go by position, port first; an int above 255 would be cut to its low
// 8 bits before reaching this method, so 256 would arrive as 0.
bool PlayerImpl::setDiSEqCSwitchPort(uint8_t port, uint8_t unCommited) { return forward(main(), false, &IPlayerImpl::setDiSEqCSwitchPort, port, unCommited); }
bool PlayerImpl::sendDiSEqCMotorCommand(int32_t command) { return forward(main(), false, &IPlayerImpl::sendDiSEqCMotorCommand, command); }
int32_t PlayerImpl::getUserLocationCount() { return forward(main(), 0, &IPlayerImpl::getUserLocationCount); }
// When false comes back for lack of a connection, info still holds what the caller put there, so
// use its name and coordinates only after a true result.
bool PlayerImpl::getUserLocationInfo(int32_t locationNumber, Dtv_DVBS_Location_Info& info) { return forward(main(), false, &IPlayerImpl::getUserLocationInfo, locationNumber, info); }
bool PlayerImpl::isHbbTVEnabled() { return forward(main(), false, &IPlayerImpl::isHbbTVEnabled); }
bool PlayerImpl::isAnyHbbTVApplicationRunning() { return forward(main(), false, &IPlayerImpl::isAnyHbbTVApplicationRunning); }
// A caller that passes unhandled keys elsewhere will do so for an unconnected player too, because
// both cases give false.
bool PlayerImpl::hbbtvKeyHandler(uint32_t keycode) { return forward(main(), false, &IPlayerImpl::hbbtvKeyHandler, keycode); }
// Takes no argument and gives no result, so the caller can neither choose a value here nor see
// whether the request was delivered.
void PlayerImpl::setCookiesEnabledAttribute() { forward(main(), &IPlayerImpl::setCookiesEnabledAttribute); }
// clang-format on
