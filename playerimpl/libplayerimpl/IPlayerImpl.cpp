// The proxy of the player's main interface. Ordinary rows take their kinds from
// the declared signature through callRemote; rows with outputs, widened keys, raw
// images or pass-through parcels are written out where they stand.
#include "IPlayerImplWire.h"

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;
using servicekit::callForOut;
using servicekit::callRemote;

// Turns each call on the player interface into one binder transaction and unpacks the reply.
// Simple rows go through callRemote, which takes the transaction code, the inputs and, as template
// argument, the result type; callForOut serves rows with one output and nothing else. The longer
// methods build a PlayerCall and keep a fixed order: in() for the inputs, send(), out() for the
// outputs, then result(). The proxy stores no player state of its own, so what must stay in step
// with the receiving side is the code, the types and the order of the values. The descriptor
// string below identifies the interface and has to be the same on both sides.
IMPLEMENT_META_INTERFACE(PlayerImpl, "zorva.IPlayerImpl");

namespace {

using PlayerCall = servicekit::Call<IPlayerImpl>;

}  // namespace

// Hands the binder to the base class, from which remote() later returns it; no transaction takes
// place here.
BpPlayerImpl::BpPlayerImpl(const sp<IBinder>& impl) : BpInterface<IPlayerImpl>(impl) {}

// clang-format off
void BpPlayerImpl::disconnect() { callRemote(this, DISCONNECT); }
// Method and code names do not always match, here or in rows such as stopCc with
// TVPLAYER_FINISH_CC, so look up the handler on the receiving side by the code.
bool BpPlayerImpl::startPcModeAtuoTune() { return callRemote<bool>(this, TVPLAYER_AUTO_TUNE); }
bool BpPlayerImpl::closeTeletext() { return callRemote<bool>(this, TVPLAYER_CLOSE_TTX); }
bool BpPlayerImpl::stopCc() { return callRemote<bool>(this, TVPLAYER_FINISH_CC); }
int32_t BpPlayerImpl::getPhaseRange() { return callRemote<int32_t>(this, TVPLAYER_GET_PHASE_RANGE); }
int32_t BpPlayerImpl::getVideoStandard() { return callRemote<int32_t>(this, TVPLAYER_GET_VIDEO_STANDARD); }
int32_t BpPlayerImpl::getVideoStandardDetectionState() { return callRemote<int32_t>(this, TVPLAYER_GET_VIDEO_STANDARD_DETECTSTATE); }
bool BpPlayerImpl::doesCcExist() { return callRemote<bool>(this, TVPLAYER_IS_CC_EXIST); }
bool BpPlayerImpl::isHdmiMode() { return callRemote<bool>(this, TVPLAYER_IS_HDMI_MODE); }
bool BpPlayerImpl::isSignalStable() { return callRemote<bool>(this, TVPLAYER_IS_SIGNAL_STABLE); }
bool BpPlayerImpl::hasTeletextSignal() { return callRemote<bool>(this, TVPLAYER_IS_TTX_CHANNEL); }
bool BpPlayerImpl::hasTeletextClockSignal() { return callRemote<bool>(this, TVPLAYER_IS_TTX_CLOCK_ENABLE); }
bool BpPlayerImpl::isTeletextDisplayed() { return callRemote<bool>(this, TVPLAYER_IS_TTX_DISPLAYED); }
bool BpPlayerImpl::isTeletextSubtitleChannel() { return callRemote<bool>(this, TVPLAYER_IS_TTX_SUBTITLE_CHANNEL); }
// The mode is declared as int32_t and not as an enum, and it is forwarded unchanged, so its
// meaning is settled by the receiver.
bool BpPlayerImpl::openTeletext(int32_t eMode) { return callRemote<bool>(this, TVPLAYER_OPEN_TTX, eMode); }
bool BpPlayerImpl::sendTeletextCommand(int32_t eCmd) { return callRemote<bool>(this, TVPLAYER_SEND_TTX_COMMAND, eCmd); }
bool BpPlayerImpl::openPAT(int32_t eCmd) { return callRemote<bool>(this, TVPLAYER_OPEN_PAT, eCmd); }
bool BpPlayerImpl::setHPosition(int32_t hPosition) { return callRemote<bool>(this, TVPLAYER_SET_H_POSITION, hPosition); }
bool BpPlayerImpl::setPhase(int32_t adcPhase) { return callRemote<bool>(this, TVPLAYER_SET_PHASE, adcPhase); }
bool BpPlayerImpl::setSize(int32_t hTotalSize) { return callRemote<bool>(this, TVPLAYER_SET_SIZE, hTotalSize); }
bool BpPlayerImpl::setVPosition(int32_t vPosition) { return callRemote<bool>(this, TVPLAYER_SET_V_POSITION, vPosition); }
bool BpPlayerImpl::startCc() { return callRemote<bool>(this, TVPLAYER_START_NORMAL_CC); }
bool BpPlayerImpl::setMirror(bool enable) { return callRemote<bool>(this, TVPLAYER_SETMIRROR, enable); }
bool BpPlayerImpl::disableAutoScartOut() { return callRemote<bool>(this, TVPLAYER_DISABLEAUTOSCARTOUT); }
bool BpPlayerImpl::enableAutoScartOut() { return callRemote<bool>(this, TVPLAYER_ENABLEAUTOSCARTOUT); }
// The int16_t is part of the protocol: since the declared type picks the kind that is written,
// widening this parameter would change the request and not just the signature.
bool BpPlayerImpl::sendMheg5Command(int16_t cmd) { return callRemote<bool>(this, TVPLAYER_SEND_MHEG5_CMD, cmd); }
// The inputs have different widths and go out in the order given here, cmd first, so swapping them
// would change the layout of the request.
bool BpPlayerImpl::sendMheg5IcsCommand(int32_t cmd, int16_t type) { return callRemote<bool>(this, TVPLAYER_SEND_MHEG5_ICS_CMD, cmd, type); }
bool BpPlayerImpl::isMheg5Running() { return callRemote<bool>(this, TVPLAYER_SEND_MHEG5_IS_MHEG5_RUNNING); }
// Without a template argument no result is taken from the reply, and a void row gives its caller
// no sign of whether the call succeeded.
void BpPlayerImpl::initOfflineDetection() { callRemote(this, TVPLAYER_INITOFFINEDRIVER); }
bool BpPlayerImpl::detectInputSource(int32_t enInputSource) { return callRemote<bool>(this, TVPLAYER_DETECTINPUTSOURCE, enInputSource); }
void BpPlayerImpl::setCcMode(uint8_t u8mode) { callRemote(this, TVPLAYER_SET_CC_MODE, u8mode); }
uint8_t BpPlayerImpl::getCcMode() { return callRemote<uint8_t>(this, TVPLAYER_GET_CC_MODE); }
uint8_t BpPlayerImpl::getAirChannelType() { return callRemote<uint8_t>(this, TVPLAYER_GET_AIRCHANNEL_TYPE); }
// The selector stays a 32-bit value, unlike the key codes in processKey and hbbtvKeyHandler, which
// are widened before sending.
uint32_t BpPlayerImpl::getStatus(uint32_t selector) { return callRemote<uint32_t>(this, TVPLAYER_GET_STATUS, selector); }
bool BpPlayerImpl::exitPreviewCC() { return callRemote<bool>(this, TVPLAYER_EXIT_PREVIEW_CC); }
bool BpPlayerImpl::createPreviewCCWindow() { return callRemote<bool>(this, TVPLAYER_CREAT_PREVIEW_CC_WINDOW); }
bool BpPlayerImpl::disableAft() { return callRemote<bool>(this, ATV_DISABLE_AFT); }
bool BpPlayerImpl::enableAft() { return callRemote<bool>(this, ATV_ENABLE_AFT); }
void BpPlayerImpl::initAtvVif() { callRemote(this, ATV_INIT_ATV_VIF); }
bool BpPlayerImpl::isAftEnabled() { return callRemote<bool>(this, ATV_IS_AFT_ENABLE); }
bool BpPlayerImpl::saveAtvProgram(int32_t currentProgramNo) { return callRemote<bool>(this, ATV_SAVE_PROG, currentProgramNo); }
void BpPlayerImpl::setChannelChangeFreezeMode(bool isFreezeImage) { callRemote(this, ATV_SET_CHANNEL_CHANGE_FREEZE_IMAGE, isFreezeImage); }
void BpPlayerImpl::StartAutoStandardDetection() { callRemote(this, ATV_START_AUTO_STANDARD_DETECTION); }
void BpPlayerImpl::ForceVideoStandard(int32_t eVideoStandardType) { callRemote(this, ATV_FORCE_VIDEO_STANDARD, eVideoStandardType); }
bool BpPlayerImpl::playCurrentProgram() { return callRemote<bool>(this, DTV_PLAY_CURRENT_PROGRAM); }
bool BpPlayerImpl::setManualTuneByFreq(int32_t frequencyKHz) { return callRemote<bool>(this, DTV_SET_MANUALTUNE_BY_FREQ, frequencyKHz); }
// The RF number is 16 bits wide here but 32 bits in changeManualScanRF; the two rows have separate
// codes, so their types should not be unified on one side alone.
bool BpPlayerImpl::setManualTuneByRf(int16_t rfNo) { return callRemote<bool>(this, DTV_SET_MANUALTUNE_BY_RF, rfNo); }
bool BpPlayerImpl::changeManualScanRF(int32_t rfNo) { return callRemote<bool>(this, DTV_CHANGE_MANUALSCAN_RF, rfNo); }
void BpPlayerImpl::switchAudioTrack(int32_t track) { callRemote(this, DTV_SWITCH_AUDIO_TRACK, track); }
bool BpPlayerImpl::setAudioMode(int32_t mode) { return callRemote<bool>(this, DTV_SET_AUDIO_MODE, mode); }
int32_t BpPlayerImpl::getDtvRouteCount() { return callRemote<int32_t>(this, DVB_GET_DTV_ROUNTCOUNT); }
// The stub's reply (the result of its unlockChannel) is not read.
void BpPlayerImpl::setDtvRoute(int16_t dtvRoute) { callRemote(this, DVB_SET_DTV_ROUNTE, dtvRoute); }
void BpPlayerImpl::setFavoriteRegion(int32_t regionIndex) { callRemote(this, DVB_SET_FAVORITE_REGION, regionIndex); }
// Takes the same int16_t route as setDtvRoute but under its own code, and this row does hand the
// bool in the reply to the caller.
bool BpPlayerImpl::switchDtvRoute(int16_t dtvRoute) { return callRemote<bool>(this, DVB_SWITCH_DTV_ROUNTE, dtvRoute); }
bool BpPlayerImpl::unlockChannel() { return callRemote<bool>(this, DVB_UNLOCK_CHANNEL); }
bool BpPlayerImpl::setCountry(int32_t enCountry) { return callRemote<bool>(this, DVB_SET_COUNTRY, enCountry); }
// The parameter is signed although its prefix reads u8, so the largest rating that fits is 127.
void BpPlayerImpl::setParental(int8_t u8ParentalRating) { callRemote(this, DVB_SET_PARENTAL, u8ParentalRating); }
void BpPlayerImpl::enableAutoClock() { callRemote(this, DVB_ENABLE_AUTOCLOCK); }
void BpPlayerImpl::disableAutoClock() { callRemote(this, DVB_DISABLE_AUTOCLOCK); }
void BpPlayerImpl::setTimeZone(int32_t timezone) { callRemote(this, DVB_SET_TIMEZONE, timezone); }
void BpPlayerImpl::setDebugMode(bool mode) { callRemote(this, PLATER_SET_DEBUGMODE, mode); }
int32_t BpPlayerImpl::getChinaDvbcRegion() { return callRemote<int32_t>(this, DVB_GET_CHINA_DVBC_REGION); }
void BpPlayerImpl::setChinaDvbcRegion(int32_t eRegion) { callRemote(this, DVB_SET_CHINA_DVBC_REGION, eRegion); }
uint16_t BpPlayerImpl::getAntennaType() { return callRemote<uint16_t>(this, ISDB_GET_ANTENNA_TYPE); }
bool BpPlayerImpl::autostartApplication() { return callRemote<bool>(this, ISDB_AUTO_START_APPLICATION); }
// Both identifiers are already 64 bits wide and need no cast. They also share a type, so the
// compiler would not notice if aid and oid changed places.
bool BpPlayerImpl::startApplication(int64_t aid, int64_t oid) { return callRemote<bool>(this, ISDB_START_APPLICATION, aid, oid); }
bool BpPlayerImpl::stopApplication() { return callRemote<bool>(this, ISDB_STOP_APPLICATION); }
bool BpPlayerImpl::enableGinga() { return callRemote<bool>(this, ISDB_ENABLE_GINGA); }
bool BpPlayerImpl::disableGigna() { return callRemote<bool>(this, ISDB_DISABLE_GINGA); }
bool BpPlayerImpl::isGingaEnabled() { return callRemote<bool>(this, ISDB_IS_GINGA_ENABLED); }
bool BpPlayerImpl::isGingaRunning() { return callRemote<bool>(this, ISDB_IS_GINGA_RUNNING); }
void BpPlayerImpl::setCurrentEventStatus(uint32_t EventType, bool Flag) { callRemote(this, ISDB_SET_CURRENT_EVENT_STATUS, EventType, Flag); }
// The setter above takes the status as a bool, while this row reads it back as an int32_t; the two
// are not the same kind on the wire.
int32_t BpPlayerImpl::getCurrentEventStatus(uint32_t EventType) { return callRemote<int32_t>(this, ISDB_GET_CURRENT_EVENT_STATUS, EventType); }
// Four values of one type follow each other, so position alone tells the rating type from the
// three parameters.
bool BpPlayerImpl::setVChipGuideline(int16_t RatingType, int16_t Para1, int16_t Para2, int16_t Para3) { return callRemote<bool>(this, ATSC_SET_VCHIP_GUIDELINE, RatingType, Para1, Para2, Para3); }
void BpPlayerImpl::setEasProgressDone() { callRemote(this, ATSC_SET_EAS_PROGRESS_DONE); }
void BpPlayerImpl::setEasAudioDesired(bool bOnOff) { callRemote(this, ATSC_SET_EAS_AUDIOO_DESIRED, bOnOff); }
bool BpPlayerImpl::getEasProgressSatus() { return callRemote<bool>(this, ATSC_GET_EAS_PROGRESS_SATUS); }
bool BpPlayerImpl::enterPassToUnlockUnratedByUser(bool bEn) { return callRemote<bool>(this, ATSC_ENTER_PASS_TO_UNLOCK_UNRATED_BY_USER, bEn); }
// Has the same shape as enterPassToUnlockUnratedByUser; the transaction code is the one thing that
// separates the two requests.
bool BpPlayerImpl::enterPassToUnlockByUser(bool bEn) { return callRemote<bool>(this, ATSC_ENTER_PASS_TO_UNLOCK_BY_USER, bEn); }
// The string comes back as the result of the call, whereas getCountryCode and getLanguageCode
// receive theirs through an output argument and callForOut.
String8 BpPlayerImpl::getCurrentRatingInformation() { return callRemote<String8>(this, ATSC_GET_CURRNET_RATING_INFORMATION); }
// The setter's code is from the ATSC group while getAntennaType uses one from the ISDB group; both
// carry the type as a uint16_t.
void BpPlayerImpl::setAntennaType(uint16_t eAntennaType) { callRemote(this, ATSC_SET_ANTENNATYPE, eAntennaType); }
bool BpPlayerImpl::setAutoSync(bool bSync) { return callRemote<bool>(this, TVPLAYER_SET_AUTO_SYNC, bSync); }
int32_t BpPlayerImpl::getCurrentSatelliteCount() { return callRemote<int32_t>(this, DVBS_GET_CURRENT_SATELLITE_COUNT); }
int32_t BpPlayerImpl::getCurrentSatelliteNumber() { return callRemote<int32_t>(this, DVBS_GET_CURRENT_SATELLITE_NUMBER); }
bool BpPlayerImpl::setCurrentSatelliteNumber(int32_t satelliteNumber) { return callRemote<bool>(this, DVBS_SET_CURRENT_SATELLITE_NUMBER, satelliteNumber); }
int32_t BpPlayerImpl::getTransponderCount(int32_t satelliteNumber) { return callRemote<int32_t>(this, DVBS_GET_TRANSPONDER_COUNT, satelliteNumber); }
int32_t BpPlayerImpl::getCurrentTransponderNumber() { return callRemote<int32_t>(this, DVBS_GET_CURRENT_TRANSPONDER_NUMBER); }
bool BpPlayerImpl::setCurrentTransponderNumber(int32_t transponderNumber) { return callRemote<bool>(this, DVBS_SET_CURRENT_TRANSPONDER_NUMBER, transponderNumber); }
bool BpPlayerImpl::updateSatelliteInfo(int32_t satelliteNumber, const Dtv_DVBS_Satellite_Info& info) { return callRemote<bool>(this, DVBS_UPDATE_SATELLITE_INFO, satelliteNumber, info); }
// The two numbers come before the record, satellite first. Both are int32_t, so a swap would
// compile and address a different entry.
bool BpPlayerImpl::updateTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber, const Dtv_DVBS_Transponder_Info& info) { return callRemote<bool>(this, DVBS_UPDATE_TRANSPONDER_INFO, satelliteNumber, transponderNumber, info); }
bool BpPlayerImpl::addSatelliteInfo(const Dtv_DVBS_Satellite_Info& info) { return callRemote<bool>(this, DVBS_ADD_SATELLITE_INFO, info); }
// Unlike updateTransponderInfo, no transponder number is sent, because the request names just the
// satellite that receives the new entry.
bool BpPlayerImpl::addTransponderInfo(int32_t satelliteNumber, const Dtv_DVBS_Transponder_Info& info) { return callRemote<bool>(this, DVBS_ADD_TRANSPONDER_INFO, satelliteNumber, info); }
bool BpPlayerImpl::deleteSatelliteInfo(int32_t satelliteNumber) { return callRemote<bool>(this, DVBS_DELETE_SATELLITE_INFO, satelliteNumber); }
bool BpPlayerImpl::deleteTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber) { return callRemote<bool>(this, DVBS_DELETE_TRANSPONDER_INFO, satelliteNumber, transponderNumber); }
bool BpPlayerImpl::verifySlotFrequency() { return callRemote<bool>(this, DVBS_VERIFY_SLOT_FREQUENCY); }
bool BpPlayerImpl::setDishLNBPowerMode(int32_t mode) { return callRemote<bool>(this, DVBS_SET_DISH_LNB_POWER_MODE, mode); }
bool BpPlayerImpl::setDish22KMode(int32_t mode) { return callRemote<bool>(this, DVBS_SET_DISH_22K_MODE, mode); }
bool BpPlayerImpl::setDishToneburstMode(int32_t mode) { return callRemote<bool>(this, DVBS_SET_DISH_TONEBURST_MODE, mode); }
// Two bytes of the same type: the port goes first and unCommited second, and nothing but that
// order tells them apart.
bool BpPlayerImpl::setDiSEqCSwitchPort(uint8_t port, uint8_t unCommited) { return callRemote<bool>(this, DVBS_SET_DISEQC_SWITCHPORT, port, unCommited); }
bool BpPlayerImpl::sendDiSEqCMotorCommand(int32_t command) { return callRemote<bool>(this, DVBS_SEND_DISEQC_MOTOR_CMD, command); }
int32_t BpPlayerImpl::getUserLocationCount() { return callRemote<int32_t>(this, DVBS_GET_USER_LOCATION_COUNT); }
bool BpPlayerImpl::isHbbTVEnabled() { return callRemote<bool>(this, DVB_IS_HBBTV_ENABLED); }
bool BpPlayerImpl::isAnyHbbTVApplicationRunning() { return callRemote<bool>(this, DVB_IS_ANY_HBBTV_APP_RUNNING); }
void BpPlayerImpl::setCookiesEnabledAttribute() { callRemote(this, DVB_SET_COOKIES_ENABLED_ATTRIBUTE); }

// 32-bit keys and source types travel as 64-bit values, zero-extended.
bool BpPlayerImpl::processKey(uint32_t keycode, bool bPressed) { return callRemote<bool>(this, ISDB_PROCESS_KEY, uint64_t(keycode), bPressed); }
bool BpPlayerImpl::hbbtvKeyHandler(uint32_t keycode) { return callRemote<bool>(this, DVB_HBBTV_KEY_HANDLER, uint64_t(keycode)); }
// Just the source type is widened; the mute type goes out as the uint8_t it is declared as.
bool BpPlayerImpl::setAudioMute(uint8_t eAudioMuteType, uint32_t eZapiSrcType) { return callRemote<bool>(this, ATSC_SET_AUDIO_MUTE, eAudioMuteType, uint64_t(eZapiSrcType)); }

// Pointer inputs: only the value addressed travels (the settings as their 10-byte image).
bool BpPlayerImpl::setHDMIGPIO(int32_t* u16GPIO) { return callRemote<bool>(this, TVPLAYER_SETHDMIGPIO, *u16GPIO); }
// The settings must exist when the call is made, as they are read through the pointer here, and
// the caller's copy is not updated by the reply.
bool BpPlayerImpl::drawPreviewCC(DTV_CaptionSettingOption_Type* pccOpt) { return callRemote<bool>(this, TVPLAYER_DRAW_PREVIEW_CC, *pccOpt); }

// The callForOut rows send no inputs and return nothing; the caller's reference is the one place
// where the answer appears.
void BpPlayerImpl::getAspectRatio(VideoArcInfo& info) { callForOut(this, TVPLAYER_GET_ASPECT_RATIO, info); }
void BpPlayerImpl::getVideoInfo(VideoInfo& infoOut) { callForOut(this, TVPLAYER_GET_VIDEO_INFO, infoOut); }
void BpPlayerImpl::getCurrentMuxInfo(DvbMuxInfo& DMuxInfo) { callForOut(this, DVB_GET_CURRENT_MUXINFO, DMuxInfo); }
void BpPlayerImpl::getCountryCode(String8& codeOut) { callForOut(this, DVB_GET_COUNTRYCODE, codeOut); }
void BpPlayerImpl::getLanguageCode(String8& codeOut) { callForOut(this, DVB_GET_LANGUAGECODE, codeOut); }
void BpPlayerImpl::getMheg5PfgContent(String8& pstUIContentOut) { callForOut(this, TVPLAYER_GETMHEG5PFGCONTENT, pstUIContentOut); }
void BpPlayerImpl::getCurrentSignalInformation(ProgramSignalInfo& info) { callForOut(this, DVB_GET_CURRENT_SIGNAL_INFORMATION, info); }
// clang-format on

// Rows with inputs and outputs: the outputs come before the result.
void BpPlayerImpl::getRfInfo(int32_t rfSignalInfoType, int32_t rfChNo, RfInfo& rfInfoOut) {
    PlayerCall call(this, DTV_GET_RF_INFO);
    // The reply does not exist until send() has run, so the inputs have to be complete before it
    // and the outputs can be read only after it.
    call.in(rfSignalInfoType, rfChNo).send();
    // The method is void, so the chain ends at the output and no result() is asked for.
    call.out(rfInfoOut);
}

void BpPlayerImpl::getMuxInfoByProgramNumber(int32_t no, int16_t serviceType, DvbMuxInfo& DMuxInfo) {
    // The program number travels as an int32_t and the service type as an int16_t, in this order;
    // the record that comes back is the type getCurrentMuxInfo also fills.
    PlayerCall call(this, DVB_MUXINFO_BY_PROGRAMNUMBER);
    call.in(no, serviceType).send();
    call.out(DMuxInfo);
}

bool BpPlayerImpl::getNitFrequencyByDtvRegion(int32_t eRegion, uint32_t& u32NITFreq, uint32_t& u32NITFreq2) {
    PlayerCall call(this, DVB_GET_NIT_FREQ_BY_DTV_REGION);
    call.in(eRegion).send();
    // Parcel reads move forward through the reply, so both frequencies must be taken, in this
    // order, before the result. Calling result() first would read the first frequency as the bool.
    return call.out(u32NITFreq, u32NITFreq2).result<bool>();
}

bool BpPlayerImpl::getCurrentVChipBlockStatus(bool* IsLock) {
    PlayerCall call(this, ATSC_GET_VCHIP_BLOCK_STATUS);
    call.send();
    // Two bools come back: first the lock state, stored through IsLock, then the result that is
    // returned. Mixing them up would compile, so keep the order. IsLock must point to a valid
    // bool.
    return call.out(*IsLock).result<bool>();
}

bool BpPlayerImpl::getEASInProgress(MwAtscEasInfo* stEAS) {
    PlayerCall call(this, ATSC_GET_EAS_IN_PROGRESS);
    call.send();
    // The record is filled through stEAS, which must not be null, and the returned bool is the
    // separate value that follows it in the reply.
    return call.out(*stEAS).result<bool>();
}

// The demodulator records are read as images straight into the caller's record,
// which a failed call leaves as it was.
bool BpPlayerImpl::getDTVDemodVersion(Dtv_Demod_Type eDemodType, Dtv_Demod_Version* tDemodVersion) {
    PlayerCall call(this, DTV_GET_DEMOD_VERSION);
    // The demodulator type is the one input, and it selects whose version is returned; the two DVB
    // info calls below have a code each instead.
    call.in(eDemodType).send();
    return call.out(*tDemodVersion).result<bool>();
}

bool BpPlayerImpl::GetDemodDVBTInfo(Dtv_Demod_DVBT_info* pstDtvDemodDvbtInfo) {
    PlayerCall call(this, DTV_GET_DEMOD_DVBT_INFO);
    call.send();
    // Because the record is copied as an image, its size and field layout belong to the protocol:
    // a field added or moved on one side alone would shift what the other side reads.
    return call.out(*pstDtvDemodDvbtInfo).result<bool>();
}

bool BpPlayerImpl::GetDemodDVBCInfo(Dtv_Demod_DVBC_info* pstDtvDemodDvbcInfo) {
    PlayerCall call(this, DTV_GET_DEMOD_DVBC_INFO);
    call.send();
    // Same sequence as GetDemodDVBTInfo, but the code and the record type belong together, so a
    // copy of this method has to change both.
    return call.out(*pstDtvDemodDvbcInfo).result<bool>();
}

bool BpPlayerImpl::getSatelliteInfo(int32_t index, Dtv_DVBS_Satellite_Info& info) {
    PlayerCall call(this, DVBS_GET_SATELLITE_INFO);
    call.in(index).send();
    // The record is the type that addSatelliteInfo and updateSatelliteInfo send as an input; here
    // it travels the other way, ahead of the result.
    return call.out(info).result<bool>();
}

bool BpPlayerImpl::getTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber,
                                      Dtv_DVBS_Transponder_Info& info) {
    PlayerCall call(this, DVBS_GET_TRANSPONDER_INFO);
    // Satellite first, then transponder, the same order as in updateTransponderInfo and
    // deleteTransponderInfo.
    call.in(satelliteNumber, transponderNumber).send();
    return call.out(info).result<bool>();
}

bool BpPlayerImpl::getUserLocationInfo(int32_t locationNumber, Dtv_DVBS_Location_Info& info) {
    PlayerCall call(this, DVBS_GET_USER_LOCATION_INFO);
    call.in(locationNumber).send();
    // The index goes in and the record and the bool come out, in the same pattern as
    // getSatelliteInfo. getUserLocationCount is the row that reports how many locations there are.
    return call.out(info).result<bool>();
}

// The three counters, then as many tracks as were reported, at most the 16 the
// record holds (a reply that ends early gives zeros, as for any record); later
// tracks keep their contents.
void BpPlayerImpl::getAudioInfo(DtvAudioInfo& audioInfoOut) {
    PlayerCall call(this, DTV_GET_AUDIO_INFO);
    call.send();
    // audLangNum has to be read before the tracks, since it decides how many of them are taken
    // from the reply.
    call.out(audioInfoOut.audLangNum, audioInfoOut.currentAudioIndex, audioInfoOut.currentChannelMode);
    // Reading goes on from where the three counters ended. A reported count of 3 fills audInfo[0]
    // to audInfo[2] and leaves the rest alone, while a count of 20 is cut to 16 so that the array
    // is not overrun. audLangNum itself keeps the reported number, so code that loops over the
    // tracks needs the same limit.
    servicekit::getArray(call.reply(), audioInfoOut.audInfo, size_t(playerwire::storedTracks(audioInfoOut.audLangNum)));
}

// Nothing is sent after the token; the image is read straight into the caller's
// buffer of kDtvLogoDataSize bytes, then the width, the height and the result.
bool BpPlayerImpl::getLogoData(uint8_t* u8Data, uint32_t& u32imageWidth, uint32_t& u32imageHeight) {
    PlayerCall call(this, ISDB_GET_DTV_LOGO_DATA);
    call.send();
    // The length is the constant and not width times height, which are still unread at this point.
    // The caller must therefore provide the full kDtvLogoDataSize bytes however small the logo is.
    return call.out(servicekit::bytes(u8Data, kDtvLogoDataSize), u32imageWidth, u32imageHeight)
        .result<bool>();
}

// Pass-through rows: the caller's parcel goes out unchanged, token included, and
// the library fills the caller's reply.
status_t BpPlayerImpl::getRrtInformation(const Parcel& request, Parcel* reply) {
    // No PlayerCall is used, because the request arrives already written by the caller. The flags
    // value 0 makes this an ordinary two-way call that waits for the reply, and the status of
    // transact is returned as it is.
    return remote()->transact(ATSC_GET_RRT_INFORMATION, request, reply, 0);
}

status_t BpPlayerImpl::getVChipRatingInfo(const Parcel& request, Parcel* reply) {
    // Works like getRrtInformation under another code: the caller unpacks the reply and should
    // look at the returned status before doing so.
    return remote()->transact(ATSC_GET_VCHIP_RATING, request, reply, 0);
}

void BpPlayerImpl::getGingaApps(const Parcel& request, Parcel* reply) {
    // This method is void, so the status of transact is not passed on and the caller has just the
    // contents of reply to go by.
    remote()->transact(ISDB_GET_APPLICATION_LIST, request, reply, 0);
}
