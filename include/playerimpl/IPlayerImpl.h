// IPlayerImpl: the player service's main interface ("zorva.IPlayerImpl"), its proxy
// BpPlayerImpl and its stub BnPlayerImpl.
#ifndef PLAYERIMPL_IPLAYERIMPL_H
#define PLAYERIMPL_IPLAYERIMPL_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <playerimpl/PlayerImplType.h>
#include <utils/String8.h>

// Defines the remote control surface of a television player and both of its ends, from tuning,
// picture position, teletext and captions to broadcast-standard and satellite settings. A call on
// BpPlayerImpl travels as a transaction code with its arguments in a parcel, and BnPlayerImpl
// calls the operation on the service's implementation, whose results return in the reply. Larger
// results are written into records the caller owns, while a few operations hand the caller's own
// parcels through instead. The codes are the agreement between separate processes, so their values
// must stay as they are even where a method is renamed or moved.
class IPlayerImpl : public android::IInterface {
public:
    // Supplies the descriptor and the static asInterface(), whose proxy branch creates a
    // BpPlayerImpl by pasting the argument behind Bp. That works only while BpPlayerImpl overrides
    // every pure virtual below, since an abstract proxy could not be created.
    DECLARE_META_INTERFACE(PlayerImpl);

    // Transaction codes 1 to 139. 27, 42 to 45, 47 and 48 have no operation.
    enum {
        // Starts at 1, and each code without a written value is one more than its predecessor. An
        // entry added in the middle would shift the following ones as far as the next explicit
        // value.
        DISCONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
        TVPLAYER_AUTO_TUNE,
        TVPLAYER_CLOSE_TTX,
        TVPLAYER_FINISH_CC,
        TVPLAYER_GET_ASPECT_RATIO,
        TVPLAYER_GET_PHASE_RANGE,
        TVPLAYER_GET_VIDEO_INFO,
        TVPLAYER_GET_VIDEO_STANDARD,
        TVPLAYER_GET_VIDEO_STANDARD_DETECTSTATE,
        TVPLAYER_IS_CC_EXIST,
        // Counting already gives 11 here, as TVPLAYER_IS_CC_EXIST is 10. The written value
        // confines a slip: with one entry too many above, TVPLAYER_IS_CC_EXIST would become 11 as
        // well, which an enum accepts but a switch naming both codes rejects.
        TVPLAYER_IS_HDMI_MODE = 11,
        TVPLAYER_IS_SIGNAL_STABLE,
        TVPLAYER_IS_TTX_CHANNEL,
        TVPLAYER_IS_TTX_CLOCK_ENABLE,
        TVPLAYER_IS_TTX_DISPLAYED,
        TVPLAYER_IS_TTX_SUBTITLE_CHANNEL,
        TVPLAYER_OPEN_TTX,
        TVPLAYER_SEND_TTX_COMMAND,
        TVPLAYER_SET_H_POSITION,
        TVPLAYER_SET_PHASE,
        TVPLAYER_SET_SIZE = 21,
        TVPLAYER_SET_V_POSITION,
        TVPLAYER_START_NORMAL_CC,
        TVPLAYER_SETMIRROR,
        TVPLAYER_DISABLEAUTOSCARTOUT,
        TVPLAYER_ENABLEAUTOSCARTOUT,
        // Has to stay as the holder of 27. Taking it out would pull the next three codes down,
        // from TVPLAYER_SEND_MHEG5_CMD going from 28 to 27 to TVPLAYER_INITOFFINEDRIVER going from
        // 30 to 29, until the explicit 31 stops the shift.
        TVPLAYER_GENERATEMVOPTIMING,
        TVPLAYER_SEND_MHEG5_CMD,
        TVPLAYER_SEND_MHEG5_ICS_CMD,
        TVPLAYER_INITOFFINEDRIVER,
        TVPLAYER_DETECTINPUTSOURCE = 31,
        TVPLAYER_SETHDMIGPIO,
        ATV_DISABLE_AFT,
        ATV_ENABLE_AFT,
        ATV_INIT_ATV_VIF,
        ATV_IS_AFT_ENABLE,
        ATV_SAVE_PROG,
        ATV_SET_CHANNEL_CHANGE_FREEZE_IMAGE,
        ATV_START_AUTO_STANDARD_DETECTION,
        ATV_FORCE_VIDEO_STANDARD,
        DTV_GET_AUDIO_INFO = 41,
        // This entry and the next three fill 42 to 45, which keeps DTV_GET_RF_INFO at 46.
        // DTV_GET_SCAN_MANAGER and DTV_GET_SUBTITLE_MANAGER do the same at 47 and 48 for
        // DTV_PLAY_CURRENT_PROGRAM, which is 49.
        DTV_GET_CHANNEL_MANAGER,
        DTV_GET_CI_MANAGER,
        DTV_GET_EPG_MANAGER,
        DTV_GET_OSD_MANAGER,
        DTV_GET_RF_INFO,
        DTV_GET_SCAN_MANAGER,
        DTV_GET_SUBTITLE_MANAGER,
        DTV_PLAY_CURRENT_PROGRAM,
        DTV_SET_MANUALTUNE_BY_FREQ,
        DTV_SET_MANUALTUNE_BY_RF = 51,
        DTV_SWITCH_AUDIO_TRACK,
        DTV_SET_AUDIO_MODE,
        DVB_GET_CURRENT_MUXINFO,
        DVB_GET_DTV_ROUNTCOUNT,
        DVB_MUXINFO_BY_PROGRAMNUMBER,
        DVB_SET_DTV_ROUNTE,
        DVB_SET_FAVORITE_REGION,
        DVB_SWITCH_DTV_ROUNTE,
        DVB_UNLOCK_CHANNEL,
        DVB_GET_COUNTRYCODE = 61,
        DVB_SET_COUNTRY,
        DVB_SET_PARENTAL,
        DVB_GET_LANGUAGECODE,
        DVB_ENABLE_AUTOCLOCK,
        DVB_DISABLE_AUTOCLOCK,
        DVB_SET_TIMEZONE,
        // Comes out as 68, in the midst of the DVB codes: the prefixes do not mark number ranges,
        // and moving an entry to its like-named group would change its value.
        TVPLAYER_GETMHEG5PFGCONTENT,
        PLATER_SET_DEBUGMODE,
        DVB_GET_CURRENT_SIGNAL_INFORMATION,
        DVB_GET_NIT_FREQ_BY_DTV_REGION = 71,
        DVB_GET_CHINA_DVBC_REGION,
        DVB_SET_CHINA_DVBC_REGION,
        ISDB_AUTO_START_APPLICATION,
        ISDB_START_APPLICATION,
        ISDB_STOP_APPLICATION,
        ISDB_ENABLE_GINGA,
        ISDB_DISABLE_GINGA,
        ISDB_IS_GINGA_ENABLED,
        ISDB_IS_GINGA_RUNNING,
        ISDB_PROCESS_KEY = 81,
        ATSC_SET_VCHIP_GUIDELINE,
        ATSC_GET_VCHIP_BLOCK_STATUS,
        ATSC_ENTER_PASS_TO_UNLOCK_UNRATED_BY_USER,
        ATSC_GET_CURRNET_RATING_INFORMATION,
        ATSC_SET_AUDIO_MUTE,
        ATSC_ENTER_PASS_TO_UNLOCK_BY_USER,
        ATSC_GET_RRT_INFORMATION,
        ATSC_SET_ANTENNATYPE,
        DTV_GET_DEMOD_VERSION,
        ISDB_GET_ANTENNA_TYPE = 91,
        TVPLAYER_SET_CC_MODE,
        TVPLAYER_GET_CC_MODE,
        TVPLAYER_OPEN_PAT,
        TVPLAYER_GET_STATUS,
        TVPLAYER_EXIT_PREVIEW_CC,
        TVPLAYER_CREAT_PREVIEW_CC_WINDOW,
        TVPLAYER_DRAW_PREVIEW_CC,
        TVPLAYER_SET_AUTO_SYNC,
        TVPLAYER_GET_AIRCHANNEL_TYPE,
        ISDB_GET_APPLICATION_LIST = 101,
        ISDB_SET_CURRENT_EVENT_STATUS,
        ISDB_GET_CURRENT_EVENT_STATUS,
        DTV_GET_DEMOD_DVBT_INFO,
        DTV_GET_DEMOD_DVBC_INFO,
        ISDB_GET_DTV_LOGO_DATA,
        ATSC_GET_VCHIP_RATING,
        ATSC_SET_EAS_PROGRESS_DONE,
        ATSC_GET_EAS_PROGRESS_SATUS,
        ATSC_SET_EAS_AUDIOO_DESIRED,
        ATSC_GET_EAS_IN_PROGRESS = 111,
        DTV_CHANGE_MANUALSCAN_RF,
        TVPLAYER_SEND_MHEG5_IS_MHEG5_RUNNING,
        DVBS_GET_CURRENT_SATELLITE_COUNT,
        DVBS_GET_SATELLITE_INFO,
        DVBS_GET_CURRENT_SATELLITE_NUMBER,
        DVBS_SET_CURRENT_SATELLITE_NUMBER,
        DVBS_GET_TRANSPONDER_COUNT,
        DVBS_GET_CURRENT_TRANSPONDER_NUMBER,
        DVBS_SET_CURRENT_TRANSPONDER_NUMBER,
        DVBS_GET_TRANSPONDER_INFO = 121,
        DVBS_UPDATE_SATELLITE_INFO,
        DVBS_UPDATE_TRANSPONDER_INFO,
        DVBS_ADD_SATELLITE_INFO,
        DVBS_ADD_TRANSPONDER_INFO,
        DVBS_DELETE_SATELLITE_INFO,
        DVBS_DELETE_TRANSPONDER_INFO,
        DVBS_VERIFY_SLOT_FREQUENCY,
        DVBS_SET_DISH_LNB_POWER_MODE,
        DVBS_SET_DISH_22K_MODE,
        // The last written value; from here the codes count on by themselves.
        DVBS_SET_DISH_TONEBURST_MODE = 131,
        DVBS_SET_DISEQC_SWITCHPORT,
        DVBS_SEND_DISEQC_MOTOR_CMD,
        DVBS_GET_USER_LOCATION_COUNT,
        DVBS_GET_USER_LOCATION_INFO,
        DVB_IS_HBBTV_ENABLED,
        DVB_IS_ANY_HBBTV_APP_RUNNING,
        DVB_HBBTV_KEY_HANDLER,
        // Ends the list at 139. A new operation goes behind it, as 140, and also needs a pure
        // virtual, a proxy override and a case in BnPlayerImpl::onTransact. The compiler does not
        // notice a forgotten case.
        DVB_SET_COOKIES_ENABLED_ATTRIBUTE,
    };

    // The order of these virtuals fixes only the vtable inside one process, so it need not follow
    // the enum. Sources linked into the same process still have to be compiled against the same
    // order.
    virtual void disconnect() = 0;
    virtual bool startPcModeAtuoTune() = 0;
    virtual bool closeTeletext() = 0;
    virtual bool stopCc() = 0;
    // Fills the caller's record and returns nothing, so the call itself cannot report that the
    // record was left untouched. The same holds for the other void getters with a reference
    // parameter.
    virtual void getAspectRatio(VideoArcInfo& info) = 0;
    virtual int32_t getPhaseRange() = 0;
    virtual void getVideoInfo(VideoInfo& infoOut) = 0;
    virtual int32_t getVideoStandard() = 0;
    virtual int32_t getVideoStandardDetectionState() = 0;
    virtual bool doesCcExist() = 0;
    virtual bool isHdmiMode() = 0;
    virtual bool isSignalStable() = 0;
    virtual bool hasTeletextSignal() = 0;
    virtual bool hasTeletextClockSignal() = 0;
    virtual bool isTeletextDisplayed() = 0;
    virtual bool isTeletextSubtitleChannel() = 0;
    virtual bool openTeletext(int32_t eMode) = 0;
    virtual bool sendTeletextCommand(int32_t eCmd) = 0;
    virtual bool openPAT(int32_t eCmd) = 0;
    virtual bool setHPosition(int32_t hPosition) = 0;
    virtual bool setPhase(int32_t adcPhase) = 0;
    virtual bool setSize(int32_t hTotalSize) = 0;
    virtual bool setVPosition(int32_t vPosition) = 0;
    virtual bool startCc() = 0;
    virtual bool setMirror(bool enable) = 0;
    virtual bool disableAutoScartOut() = 0;
    virtual bool enableAutoScartOut() = 0;
    // The command has 16 bits here and 32 in sendMheg5IcsCommand, so a value such as 40000 would
    // reach this operation as -25536.
    virtual bool sendMheg5Command(int16_t cmd) = 0;
    virtual bool sendMheg5IcsCommand(int32_t cmd, int16_t type) = 0;
    virtual bool isMheg5Running() = 0;
    virtual void initOfflineDetection() = 0;
    virtual bool detectInputSource(int32_t enInputSource) = 0;
    // Only the value sent travels; a change made through the pointer stays in the service.
    virtual bool setHDMIGPIO(int32_t* u16GPIO) = 0;
    virtual void setCcMode(uint8_t u8mode) = 0;
    virtual uint8_t getCcMode() = 0;
    virtual uint8_t getAirChannelType() = 0;
    virtual uint32_t getStatus(uint32_t selector) = 0;
    virtual bool exitPreviewCC() = 0;
    virtual bool createPreviewCCWindow() = 0;
    // An address means nothing in another process, so it is the contents of the option record that
    // have to travel; the pointer must refer to a complete record for the duration of the call.
    virtual bool drawPreviewCC(DTV_CaptionSettingOption_Type* pccOpt) = 0;
    virtual bool disableAft() = 0;
    virtual bool enableAft() = 0;
    virtual void initAtvVif() = 0;
    virtual bool isAftEnabled() = 0;
    virtual bool saveAtvProgram(int32_t currentProgramNo) = 0;
    virtual void setChannelChangeFreezeMode(bool isFreezeImage) = 0;
    virtual void StartAutoStandardDetection() = 0;
    virtual void ForceVideoStandard(int32_t eVideoStandardType) = 0;
    // Stores at most kDtvAudioTrackMax tracks; the tracks after the reported count keep
    // their contents.
    virtual void getAudioInfo(DtvAudioInfo& audioInfoOut) = 0;
    virtual void getRfInfo(int32_t rfSignalInfoType, int32_t rfChNo, RfInfo& rfInfoOut) = 0;
    virtual bool playCurrentProgram() = 0;
    // By its parameter name the frequency is in kHz, so 474 MHz is passed as 474000, which an
    // int32_t holds with ample room.
    virtual bool setManualTuneByFreq(int32_t frequencyKHz) = 0;
    virtual bool setManualTuneByRf(int16_t rfNo) = 0;
    virtual bool changeManualScanRF(int32_t rfNo) = 0;
    virtual void switchAudioTrack(int32_t track) = 0;
    virtual bool setAudioMode(int32_t mode) = 0;
    virtual void getCurrentMuxInfo(DvbMuxInfo& DMuxInfo) = 0;
    virtual int32_t getDtvRouteCount() = 0;
    virtual void getMuxInfoByProgramNumber(int32_t no, int16_t serviceType, DvbMuxInfo& DMuxInfo) = 0;
    // The service also unlocks the channel.
    virtual void setDtvRoute(int16_t dtvRoute) = 0;
    virtual void setFavoriteRegion(int32_t regionIndex) = 0;
    // The service also unlocks the channel; the result is that of the unlock.
    virtual bool switchDtvRoute(int16_t dtvRoute) = 0;
    // Unlocks without touching the route. After setDtvRoute or switchDtvRoute a separate call is
    // not needed, though setDtvRoute returns nothing and so does not tell how its unlock went.
    virtual bool unlockChannel() = 0;
    virtual void getCountryCode(android::String8& codeOut) = 0;
    virtual bool setCountry(int32_t enCountry) = 0;
    // An int8_t holds -128 to 127, so a rating of 200 would be narrowed to -56.
    virtual void setParental(int8_t u8ParentalRating) = 0;
    virtual void getLanguageCode(android::String8& codeOut) = 0;
    virtual void enableAutoClock() = 0;
    virtual void disableAutoClock() = 0;
    virtual void getMheg5PfgContent(android::String8& pstUIContentOut) = 0;
    virtual void setTimeZone(int32_t timezone) = 0;
    virtual void setDebugMode(bool mode) = 0;
    virtual void getCurrentSignalInformation(ProgramSignalInfo& info) = 0;
    // Gives three answers at once, the bool and two frequencies. The references bind only to real
    // uint32_t variables; a signed or narrower one does not compile.
    virtual bool getNitFrequencyByDtvRegion(int32_t eRegion, uint32_t& u32NITFreq, uint32_t& u32NITFreq2) = 0;
    virtual int32_t getChinaDvbcRegion() = 0;
    virtual void setChinaDvbcRegion(int32_t eRegion) = 0;
    virtual uint16_t getAntennaType() = 0;
    virtual bool autostartApplication() = 0;
    virtual bool startApplication(int64_t aid, int64_t oid) = 0;
    virtual bool stopApplication() = 0;
    virtual bool enableGinga() = 0;
    // The spelling disableGigna is part of the contract: an implementation that writes Ginga here
    // declares a new function, leaves this one pure and cannot be instantiated.
    virtual bool disableGigna() = 0;
    virtual bool isGingaEnabled() = 0;
    virtual bool isGingaRunning() = 0;
    // The key code travels as a 64-bit value, zero-extended.
    virtual bool processKey(uint32_t keycode, bool bPressed) = 0;
    // Pass-through: the caller begins `request` with the interface token.
    virtual void getGingaApps(const android::Parcel& request, android::Parcel* reply) = 0;
    // Sets a bool, but getCurrentEventStatus answers with an int32_t, so treat that answer as a
    // number and do not assume it is only 0 or 1.
    virtual void setCurrentEventStatus(uint32_t EventType, bool Flag) = 0;
    virtual int32_t getCurrentEventStatus(uint32_t EventType) = 0;
    virtual bool setVChipGuideline(int16_t RatingType, int16_t Para1, int16_t Para2, int16_t Para3) = 0;
    virtual void setEasProgressDone() = 0;
    virtual void setEasAudioDesired(bool bOnOff) = 0;
    virtual bool getEasProgressSatus() = 0;
    // Besides the bool this fills an MwAtscEasInfo, whereas getEasProgressSatus gives a bool
    // alone. The two have separate codes, 111 and 109.
    virtual bool getEASInProgress(MwAtscEasInfo* stEAS) = 0;
    // Carries two separate bools: the lock state goes through IsLock, and the return value must
    // not be taken for it.
    virtual bool getCurrentVChipBlockStatus(bool* IsLock) = 0;
    virtual bool enterPassToUnlockUnratedByUser(bool bEn) = 0;
    virtual bool enterPassToUnlockByUser(bool bEn) = 0;
    virtual android::String8 getCurrentRatingInformation() = 0;
    // The source type travels as a 64-bit value, zero-extended.
    virtual bool setAudioMute(uint8_t eAudioMuteType, uint32_t eZapiSrcType) = 0;
    // Pass-through; returns the transaction status.
    virtual android::status_t getRrtInformation(const android::Parcel& request, android::Parcel* reply) = 0;
    virtual void setAntennaType(uint16_t eAntennaType) = 0;
    virtual bool getDTVDemodVersion(Dtv_Demod_Type eDemodType, Dtv_Demod_Version* tDemodVersion) = 0;
    virtual bool GetDemodDVBTInfo(Dtv_Demod_DVBT_info* pstDtvDemodDvbtInfo) = 0;
    virtual bool GetDemodDVBCInfo(Dtv_Demod_DVBC_info* pstDtvDemodDvbcInfo) = 0;
    virtual bool setAutoSync(bool bSync) = 0;
    // u8Data holds kDtvLogoDataSize bytes.
    virtual bool getLogoData(uint8_t* u8Data, uint32_t& u32imageWidth, uint32_t& u32imageHeight) = 0;
    // Pass-through; returns the transaction status.
    virtual android::status_t getVChipRatingInfo(const android::Parcel& request, android::Parcel* reply) = 0;
    virtual int32_t getCurrentSatelliteCount() = 0;
    // Satellites are addressed by `index` here but by `satelliteNumber` in the update, delete and
    // transponder calls, so do not assume that the two count alike.
    virtual bool getSatelliteInfo(int32_t index, Dtv_DVBS_Satellite_Info& info) = 0;
    virtual int32_t getCurrentSatelliteNumber() = 0;
    virtual bool setCurrentSatelliteNumber(int32_t satelliteNumber) = 0;
    virtual int32_t getTransponderCount(int32_t satelliteNumber) = 0;
    virtual int32_t getCurrentTransponderNumber() = 0;
    virtual bool setCurrentTransponderNumber(int32_t transponderNumber) = 0;
    // A transponder is identified by satellite number and transponder number, in that order. Both
    // are int32_t, so swapped arguments still compile. updateTransponderInfo and
    // deleteTransponderInfo take the same pair.
    virtual bool getTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber,
                                    Dtv_DVBS_Transponder_Info& info) = 0;
    // `info` is const, so nothing the service adjusts comes back; it takes a fresh
    // getSatelliteInfo to see the record as stored.
    virtual bool updateSatelliteInfo(int32_t satelliteNumber, const Dtv_DVBS_Satellite_Info& info) = 0;
    virtual bool updateTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber,
                                       const Dtv_DVBS_Transponder_Info& info) = 0;
    // Answers with a bool, not with the number of the new entry, so a caller who needs that number
    // has to look for it with the count and get calls. addTransponderInfo works the same way.
    virtual bool addSatelliteInfo(const Dtv_DVBS_Satellite_Info& info) = 0;
    virtual bool addTransponderInfo(int32_t satelliteNumber, const Dtv_DVBS_Transponder_Info& info) = 0;
    virtual bool deleteSatelliteInfo(int32_t satelliteNumber) = 0;
    virtual bool deleteTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber) = 0;
    virtual bool verifySlotFrequency() = 0;
    virtual bool setDishLNBPowerMode(int32_t mode) = 0;
    virtual bool setDish22KMode(int32_t mode) = 0;
    virtual bool setDishToneburstMode(int32_t mode) = 0;
    // Both ports are uint8_t, so a larger value wraps before it is sent: 256 becomes 0.
    virtual bool setDiSEqCSwitchPort(uint8_t port, uint8_t unCommited) = 0;
    virtual bool sendDiSEqCMotorCommand(int32_t command) = 0;
    virtual int32_t getUserLocationCount() = 0;
    virtual bool getUserLocationInfo(int32_t locationNumber, Dtv_DVBS_Location_Info& info) = 0;
    virtual bool isHbbTVEnabled() = 0;
    virtual bool isAnyHbbTVApplicationRunning() = 0;
    // The key code travels as a 64-bit value, zero-extended.
    virtual bool hbbtvKeyHandler(uint32_t keycode) = 0;
    // Takes no argument, so the caller cannot choose between on and off.
    virtual void setCookiesEnabledAttribute() = 0;
};

// The client's end. `override` makes the compiler compare each signature with IPlayerImpl, so a
// parameter whose width changes there fails to compile here instead of quietly becoming a second
// function.
class BpPlayerImpl : public android::BpInterface<IPlayerImpl> {
public:
    // Explicit, so a bare binder is not silently turned into a proxy. asInterface() is the usual
    // way in; unlike this constructor it returns the local object when the service runs in the
    // same process.
    explicit BpPlayerImpl(const android::sp<android::IBinder>& impl);

    void disconnect() override;
    bool startPcModeAtuoTune() override;
    bool closeTeletext() override;
    bool stopCc() override;
    void getAspectRatio(VideoArcInfo& info) override;
    int32_t getPhaseRange() override;
    void getVideoInfo(VideoInfo& infoOut) override;
    int32_t getVideoStandard() override;
    int32_t getVideoStandardDetectionState() override;
    bool doesCcExist() override;
    bool isHdmiMode() override;
    bool isSignalStable() override;
    bool hasTeletextSignal() override;
    bool hasTeletextClockSignal() override;
    bool isTeletextDisplayed() override;
    bool isTeletextSubtitleChannel() override;
    bool openTeletext(int32_t eMode) override;
    bool sendTeletextCommand(int32_t eCmd) override;
    bool openPAT(int32_t eCmd) override;
    bool setHPosition(int32_t hPosition) override;
    bool setPhase(int32_t adcPhase) override;
    bool setSize(int32_t hTotalSize) override;
    bool setVPosition(int32_t vPosition) override;
    bool startCc() override;
    bool setMirror(bool enable) override;
    bool disableAutoScartOut() override;
    bool enableAutoScartOut() override;
    bool sendMheg5Command(int16_t cmd) override;
    bool sendMheg5IcsCommand(int32_t cmd, int16_t type) override;
    bool isMheg5Running() override;
    void initOfflineDetection() override;
    bool detectInputSource(int32_t enInputSource) override;
    bool setHDMIGPIO(int32_t* u16GPIO) override;
    void setCcMode(uint8_t u8mode) override;
    uint8_t getCcMode() override;
    uint8_t getAirChannelType() override;
    uint32_t getStatus(uint32_t selector) override;
    bool exitPreviewCC() override;
    bool createPreviewCCWindow() override;
    bool drawPreviewCC(DTV_CaptionSettingOption_Type* pccOpt) override;
    bool disableAft() override;
    bool enableAft() override;
    void initAtvVif() override;
    bool isAftEnabled() override;
    bool saveAtvProgram(int32_t currentProgramNo) override;
    void setChannelChangeFreezeMode(bool isFreezeImage) override;
    void StartAutoStandardDetection() override;
    void ForceVideoStandard(int32_t eVideoStandardType) override;
    // Reusing one DtvAudioInfo can mix old and new tracks. If one call stores three tracks and the
    // next reports two, the third is still the old one, so read no further than the reported
    // count.
    void getAudioInfo(DtvAudioInfo& audioInfoOut) override;
    void getRfInfo(int32_t rfSignalInfoType, int32_t rfChNo, RfInfo& rfInfoOut) override;
    bool playCurrentProgram() override;
    bool setManualTuneByFreq(int32_t frequencyKHz) override;
    bool setManualTuneByRf(int16_t rfNo) override;
    bool changeManualScanRF(int32_t rfNo) override;
    void switchAudioTrack(int32_t track) override;
    bool setAudioMode(int32_t mode) override;
    void getCurrentMuxInfo(DvbMuxInfo& DMuxInfo) override;
    int32_t getDtvRouteCount() override;
    void getMuxInfoByProgramNumber(int32_t no, int16_t serviceType, DvbMuxInfo& DMuxInfo) override;
    void setDtvRoute(int16_t dtvRoute) override;
    void setFavoriteRegion(int32_t regionIndex) override;
    bool switchDtvRoute(int16_t dtvRoute) override;
    bool unlockChannel() override;
    void getCountryCode(android::String8& codeOut) override;
    bool setCountry(int32_t enCountry) override;
    void setParental(int8_t u8ParentalRating) override;
    void getLanguageCode(android::String8& codeOut) override;
    void enableAutoClock() override;
    void disableAutoClock() override;
    void getMheg5PfgContent(android::String8& pstUIContentOut) override;
    void setTimeZone(int32_t timezone) override;
    void setDebugMode(bool mode) override;
    void getCurrentSignalInformation(ProgramSignalInfo& info) override;
    bool getNitFrequencyByDtvRegion(int32_t eRegion, uint32_t& u32NITFreq, uint32_t& u32NITFreq2) override;
    int32_t getChinaDvbcRegion() override;
    void setChinaDvbcRegion(int32_t eRegion) override;
    uint16_t getAntennaType() override;
    bool autostartApplication() override;
    bool startApplication(int64_t aid, int64_t oid) override;
    bool stopApplication() override;
    bool enableGinga() override;
    bool disableGigna() override;
    bool isGingaEnabled() override;
    bool isGingaRunning() override;
    // Zero extension keeps a code with its top bit set positive: 0xFFFFFFFF travels as 4294967295,
    // not as -1.
    bool processKey(uint32_t keycode, bool bPressed) override;
    // Returns void where getRrtInformation and getVChipRatingInfo return the transaction status,
    // so only the contents of `reply` can tell the caller whether an answer came back.
    void getGingaApps(const android::Parcel& request, android::Parcel* reply) override;
    void setCurrentEventStatus(uint32_t EventType, bool Flag) override;
    int32_t getCurrentEventStatus(uint32_t EventType) override;
    bool setVChipGuideline(int16_t RatingType, int16_t Para1, int16_t Para2, int16_t Para3) override;
    void setEasProgressDone() override;
    void setEasAudioDesired(bool bOnOff) override;
    bool getEasProgressSatus() override;
    bool getEASInProgress(MwAtscEasInfo* stEAS) override;
    bool getCurrentVChipBlockStatus(bool* IsLock) override;
    bool enterPassToUnlockUnratedByUser(bool bEn) override;
    bool enterPassToUnlockByUser(bool bEn) override;
    android::String8 getCurrentRatingInformation() override;
    bool setAudioMute(uint8_t eAudioMuteType, uint32_t eZapiSrcType) override;
    android::status_t getRrtInformation(const android::Parcel& request, android::Parcel* reply) override;
    void setAntennaType(uint16_t eAntennaType) override;
    bool getDTVDemodVersion(Dtv_Demod_Type eDemodType, Dtv_Demod_Version* tDemodVersion) override;
    bool GetDemodDVBTInfo(Dtv_Demod_DVBT_info* pstDtvDemodDvbtInfo) override;
    bool GetDemodDVBCInfo(Dtv_Demod_DVBC_info* pstDtvDemodDvbcInfo) override;
    bool setAutoSync(bool bSync) override;
    // The buffer's length is not passed along, so neither the compiler nor the signature catches
    // one that is too short. Width and height are results and do not describe the buffer handed
    // in.
    bool getLogoData(uint8_t* u8Data, uint32_t& u32imageWidth, uint32_t& u32imageHeight) override;
    android::status_t getVChipRatingInfo(const android::Parcel& request, android::Parcel* reply) override;
    int32_t getCurrentSatelliteCount() override;
    bool getSatelliteInfo(int32_t index, Dtv_DVBS_Satellite_Info& info) override;
    int32_t getCurrentSatelliteNumber() override;
    bool setCurrentSatelliteNumber(int32_t satelliteNumber) override;
    int32_t getTransponderCount(int32_t satelliteNumber) override;
    int32_t getCurrentTransponderNumber() override;
    bool setCurrentTransponderNumber(int32_t transponderNumber) override;
    bool getTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber,
                            Dtv_DVBS_Transponder_Info& info) override;
    bool updateSatelliteInfo(int32_t satelliteNumber, const Dtv_DVBS_Satellite_Info& info) override;
    bool updateTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber,
                               const Dtv_DVBS_Transponder_Info& info) override;
    bool addSatelliteInfo(const Dtv_DVBS_Satellite_Info& info) override;
    bool addTransponderInfo(int32_t satelliteNumber, const Dtv_DVBS_Transponder_Info& info) override;
    bool deleteSatelliteInfo(int32_t satelliteNumber) override;
    bool deleteTransponderInfo(int32_t satelliteNumber, int32_t transponderNumber) override;
    bool verifySlotFrequency() override;
    bool setDishLNBPowerMode(int32_t mode) override;
    bool setDish22KMode(int32_t mode) override;
    bool setDishToneburstMode(int32_t mode) override;
    bool setDiSEqCSwitchPort(uint8_t port, uint8_t unCommited) override;
    bool sendDiSEqCMotorCommand(int32_t command) override;
    int32_t getUserLocationCount() override;
    bool getUserLocationInfo(int32_t locationNumber, Dtv_DVBS_Location_Info& info) override;
    bool isHbbTVEnabled() override;
    bool isAnyHbbTVApplicationRunning() override;
    bool hbbtvKeyHandler(uint32_t keycode) override;
    void setCookiesEnabledAttribute() override;
};

// The base of the service's implementation: decodes a transaction and calls the
// operation on itself.
class BnPlayerImpl : public android::BnInterface<IPlayerImpl> {
public:
    // Binder may call this on several pool threads at once, so an implementation has to guard the
    // state its operations share. The default for `flags` serves direct callers only; binder
    // passes the flags of the actual transaction.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};

#endif  // PLAYERIMPL_IPLAYERIMPL_H
