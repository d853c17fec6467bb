// The stub of the player's main interface. Ordinary rows go through serve; rows
// with outputs through the kit's serveOut; the rows that differ on purpose are
// written out.
#include "IPlayerImplWire.h"

using android::Parcel;
using android::status_t;
using android::String8;
using servicekit::put;
using servicekit::serve;

namespace {

// Codes 57 and 59: the route operation runs, then unlockChannel, whose result is
// the reply (the route operation's own result is dropped).
template <class R>
status_t serveRoute(IPlayerImpl* self, R (IPlayerImpl::*op)(int16_t), const Parcel& data, Parcel* reply) {
    // The token check comes before the read because it also moves the read position to the int16_t
    // argument. On a mismatch neither the route operation nor unlockChannel runs.
    if (!data.enforceInterface(IPlayerImpl::descriptor)) return android::PERMISSION_DENIED;
    (self->*op)(servicekit::read<int16_t>(data));
    // unlockChannel runs whatever the route operation returned, so a good reply does not prove
    // that the route was changed. The type of the reply is that of unlockChannel, not R.
    put(*reply, self->unlockChannel());
    return android::NO_ERROR;
}

}  // namespace

// Finds the operation for a code, runs it on this object and writes its result to the reply. The
// status returned here tells only about the transaction; what the operation itself reports travels
// inside the reply. The order in which a row reads its arguments and writes its results is an
// agreement with the proxy, so a change to either must be made on both sides.
status_t BnPlayerImpl::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using P = IPlayerImpl;
    switch (code) {
        // clang-format off
        case DISCONNECT: return serve(this, &P::disconnect, data, reply);
        // serve learns the arguments and the result from the member pointer. Changing an
        // operation's signature therefore changes what its row reads and writes without any edit
        // here, and both processes must be built with the same signature.
        case TVPLAYER_AUTO_TUNE: return serve(this, &P::startPcModeAtuoTune, data, reply);
        case TVPLAYER_CLOSE_TTX: return serve(this, &P::closeTeletext, data, reply);
        case TVPLAYER_FINISH_CC: return serve(this, &P::stopCc, data, reply);
        case TVPLAYER_GET_PHASE_RANGE: return serve(this, &P::getPhaseRange, data, reply);
        case TVPLAYER_GET_VIDEO_STANDARD: return serve(this, &P::getVideoStandard, data, reply);
        case TVPLAYER_GET_VIDEO_STANDARD_DETECTSTATE: return serve(this, &P::getVideoStandardDetectionState, data, reply);
        case TVPLAYER_IS_CC_EXIST: return serve(this, &P::doesCcExist, data, reply);
        case TVPLAYER_IS_HDMI_MODE: return serve(this, &P::isHdmiMode, data, reply);
        case TVPLAYER_IS_SIGNAL_STABLE: return serve(this, &P::isSignalStable, data, reply);
        case TVPLAYER_IS_TTX_CHANNEL: return serve(this, &P::hasTeletextSignal, data, reply);
        case TVPLAYER_IS_TTX_CLOCK_ENABLE: return serve(this, &P::hasTeletextClockSignal, data, reply);
        case TVPLAYER_IS_TTX_DISPLAYED: return serve(this, &P::isTeletextDisplayed, data, reply);
        case TVPLAYER_IS_TTX_SUBTITLE_CHANNEL: return serve(this, &P::isTeletextSubtitleChannel, data, reply);
        case TVPLAYER_OPEN_TTX: return serve(this, &P::openTeletext, data, reply);
        case TVPLAYER_SEND_TTX_COMMAND: return serve(this, &P::sendTeletextCommand, data, reply);
        case TVPLAYER_SET_H_POSITION: return serve(this, &P::setHPosition, data, reply);
        case TVPLAYER_SET_PHASE: return serve(this, &P::setPhase, data, reply);
        case TVPLAYER_SET_SIZE: return serve(this, &P::setSize, data, reply);
        case TVPLAYER_SET_V_POSITION: return serve(this, &P::setVPosition, data, reply);
        case TVPLAYER_START_NORMAL_CC: return serve(this, &P::startCc, data, reply);
        case TVPLAYER_SETMIRROR: return serve(this, &P::setMirror, data, reply);
        case TVPLAYER_DISABLEAUTOSCARTOUT: return serve(this, &P::disableAutoScartOut, data, reply);
        case TVPLAYER_ENABLEAUTOSCARTOUT: return serve(this, &P::enableAutoScartOut, data, reply);
        case TVPLAYER_SEND_MHEG5_CMD: return serve(this, &P::sendMheg5Command, data, reply);
        case TVPLAYER_SEND_MHEG5_ICS_CMD: return serve(this, &P::sendMheg5IcsCommand, data, reply);
        case TVPLAYER_INITOFFINEDRIVER: return serve(this, &P::initOfflineDetection, data, reply);
        case TVPLAYER_DETECTINPUTSOURCE: return serve(this, &P::detectInputSource, data, reply);
        case ATV_DISABLE_AFT: return serve(this, &P::disableAft, data, reply);
        case ATV_ENABLE_AFT: return serve(this, &P::enableAft, data, reply);
        case ATV_INIT_ATV_VIF: return serve(this, &P::initAtvVif, data, reply);
        case ATV_IS_AFT_ENABLE: return serve(this, &P::isAftEnabled, data, reply);
        case ATV_SAVE_PROG: return serve(this, &P::saveAtvProgram, data, reply);
        case ATV_SET_CHANNEL_CHANGE_FREEZE_IMAGE: return serve(this, &P::setChannelChangeFreezeMode, data, reply);
        case ATV_START_AUTO_STANDARD_DETECTION: return serve(this, &P::StartAutoStandardDetection, data, reply);
        case ATV_FORCE_VIDEO_STANDARD: return serve(this, &P::ForceVideoStandard, data, reply);
        case DTV_PLAY_CURRENT_PROGRAM: return serve(this, &P::playCurrentProgram, data, reply);
        case DTV_SET_MANUALTUNE_BY_FREQ: return serve(this, &P::setManualTuneByFreq, data, reply);
        case DTV_SET_MANUALTUNE_BY_RF: return serve(this, &P::setManualTuneByRf, data, reply);
        case DTV_SWITCH_AUDIO_TRACK: return serve(this, &P::switchAudioTrack, data, reply);
        case DTV_SET_AUDIO_MODE: return serve(this, &P::setAudioMode, data, reply);
        case DVB_GET_DTV_ROUNTCOUNT: return serve(this, &P::getDtvRouteCount, data, reply);
        case DVB_SET_FAVORITE_REGION: return serve(this, &P::setFavoriteRegion, data, reply);
        // The same operation also runs as the second step of the two route codes served by
        // serveRoute.
        case DVB_UNLOCK_CHANNEL: return serve(this, &P::unlockChannel, data, reply);
        case DVB_SET_COUNTRY: return serve(this, &P::setCountry, data, reply);
        case DVB_SET_PARENTAL: return serve(this, &P::setParental, data, reply);
        case DVB_ENABLE_AUTOCLOCK: return serve(this, &P::enableAutoClock, data, reply);
        case DVB_DISABLE_AUTOCLOCK: return serve(this, &P::disableAutoClock, data, reply);
        case DVB_SET_TIMEZONE: return serve(this, &P::setTimeZone, data, reply);
        case PLATER_SET_DEBUGMODE: return serve(this, &P::setDebugMode, data, reply);
        case DVB_GET_CHINA_DVBC_REGION: return serve(this, &P::getChinaDvbcRegion, data, reply);
        case DVB_SET_CHINA_DVBC_REGION: return serve(this, &P::setChinaDvbcRegion, data, reply);
        case ISDB_AUTO_START_APPLICATION: return serve(this, &P::autostartApplication, data, reply);
        case ISDB_START_APPLICATION: return serve(this, &P::startApplication, data, reply);
        case ISDB_STOP_APPLICATION: return serve(this, &P::stopApplication, data, reply);
        case ISDB_ENABLE_GINGA: return serve(this, &P::enableGinga, data, reply);
        case ISDB_DISABLE_GINGA: return serve(this, &P::disableGigna, data, reply);
        case ISDB_IS_GINGA_ENABLED: return serve(this, &P::isGingaEnabled, data, reply);
        case ISDB_IS_GINGA_RUNNING: return serve(this, &P::isGingaRunning, data, reply);
        case ATSC_SET_VCHIP_GUIDELINE: return serve(this, &P::setVChipGuideline, data, reply);
        case ATSC_ENTER_PASS_TO_UNLOCK_UNRATED_BY_USER: return serve(this, &P::enterPassToUnlockUnratedByUser, data, reply);
        case ATSC_GET_CURRNET_RATING_INFORMATION: return serve(this, &P::getCurrentRatingInformation, data, reply);
        case ATSC_ENTER_PASS_TO_UNLOCK_BY_USER: return serve(this, &P::enterPassToUnlockByUser, data, reply);
        case ATSC_SET_ANTENNATYPE: return serve(this, &P::setAntennaType, data, reply);
        // The setter above has an ATSC_ code and this getter an ISDB_ one, though they are a pair.
        // Code prefixes are no reliable guide to what belongs together, and nothing here checks
        // them against the current TV standard.
        case ISDB_GET_ANTENNA_TYPE: return serve(this, &P::getAntennaType, data, reply);
        case TVPLAYER_SET_CC_MODE: return serve(this, &P::setCcMode, data, reply);
        case TVPLAYER_GET_CC_MODE: return serve(this, &P::getCcMode, data, reply);
        case TVPLAYER_OPEN_PAT: return serve(this, &P::openPAT, data, reply);
        case TVPLAYER_GET_STATUS: return serve(this, &P::getStatus, data, reply);
        case TVPLAYER_EXIT_PREVIEW_CC: return serve(this, &P::exitPreviewCC, data, reply);
        case TVPLAYER_CREAT_PREVIEW_CC_WINDOW: return serve(this, &P::createPreviewCCWindow, data, reply);
        case TVPLAYER_SET_AUTO_SYNC: return serve(this, &P::setAutoSync, data, reply);
        case TVPLAYER_GET_AIRCHANNEL_TYPE: return serve(this, &P::getAirChannelType, data, reply);
        case ISDB_SET_CURRENT_EVENT_STATUS: return serve(this, &P::setCurrentEventStatus, data, reply);
        case ISDB_GET_CURRENT_EVENT_STATUS: return serve(this, &P::getCurrentEventStatus, data, reply);
        case ATSC_SET_EAS_PROGRESS_DONE: return serve(this, &P::setEasProgressDone, data, reply);
        case ATSC_GET_EAS_PROGRESS_SATUS: return serve(this, &P::getEasProgressSatus, data, reply);
        case ATSC_SET_EAS_AUDIOO_DESIRED: return serve(this, &P::setEasAudioDesired, data, reply);
        case DTV_CHANGE_MANUALSCAN_RF: return serve(this, &P::changeManualScanRF, data, reply);
        case TVPLAYER_SEND_MHEG5_IS_MHEG5_RUNNING: return serve(this, &P::isMheg5Running, data, reply);
        case DVBS_GET_CURRENT_SATELLITE_COUNT: return serve(this, &P::getCurrentSatelliteCount, data, reply);
        case DVBS_GET_CURRENT_SATELLITE_NUMBER: return serve(this, &P::getCurrentSatelliteNumber, data, reply);
        case DVBS_SET_CURRENT_SATELLITE_NUMBER: return serve(this, &P::setCurrentSatelliteNumber, data, reply);
        case DVBS_GET_TRANSPONDER_COUNT: return serve(this, &P::getTransponderCount, data, reply);
        case DVBS_GET_CURRENT_TRANSPONDER_NUMBER: return serve(this, &P::getCurrentTransponderNumber, data, reply);
        case DVBS_SET_CURRENT_TRANSPONDER_NUMBER: return serve(this, &P::setCurrentTransponderNumber, data, reply);
        case DVBS_UPDATE_SATELLITE_INFO: return serve(this, &P::updateSatelliteInfo, data, reply);
        case DVBS_UPDATE_TRANSPONDER_INFO: return serve(this, &P::updateTransponderInfo, data, reply);
        // Satellite and transponder data going in uses plain serve. The rows that read it back,
        // getSatelliteInfo and getTransponderInfo, are further down with serveOut because they
        // hand their data back through parameters.
        case DVBS_ADD_SATELLITE_INFO: return serve(this, &P::addSatelliteInfo, data, reply);
        case DVBS_ADD_TRANSPONDER_INFO: return serve(this, &P::addTransponderInfo, data, reply);
        case DVBS_DELETE_SATELLITE_INFO: return serve(this, &P::deleteSatelliteInfo, data, reply);
        case DVBS_DELETE_TRANSPONDER_INFO: return serve(this, &P::deleteTransponderInfo, data, reply);
        case DVBS_VERIFY_SLOT_FREQUENCY: return serve(this, &P::verifySlotFrequency, data, reply);
        case DVBS_SET_DISH_LNB_POWER_MODE: return serve(this, &P::setDishLNBPowerMode, data, reply);
        case DVBS_SET_DISH_22K_MODE: return serve(this, &P::setDish22KMode, data, reply);
        case DVBS_SET_DISH_TONEBURST_MODE: return serve(this, &P::setDishToneburstMode, data, reply);
        case DVBS_SET_DISEQC_SWITCHPORT: return serve(this, &P::setDiSEqCSwitchPort, data, reply);
        case DVBS_SEND_DISEQC_MOTOR_CMD: return serve(this, &P::sendDiSEqCMotorCommand, data, reply);
        case DVBS_GET_USER_LOCATION_COUNT: return serve(this, &P::getUserLocationCount, data, reply);
        case DVB_IS_HBBTV_ENABLED: return serve(this, &P::isHbbTVEnabled, data, reply);
        case DVB_IS_ANY_HBBTV_APP_RUNNING: return serve(this, &P::isAnyHbbTVApplicationRunning, data, reply);
        case DVB_SET_COOKIES_ENABLED_ATTRIBUTE: return serve(this, &P::setCookiesEnabledAttribute, data, reply);

        // The template argument has to fit the operation's parameter list, for example 0 for
        // getAspectRatio and 2 for getRfInfo. Check it whenever a parameter is added, removed or
        // moved.
        case TVPLAYER_GET_ASPECT_RATIO: return servicekit::serveOut<0>(this, &P::getAspectRatio, data, reply);
        case TVPLAYER_GET_VIDEO_INFO: return servicekit::serveOut<0>(this, &P::getVideoInfo, data, reply);
        case DTV_GET_RF_INFO: return servicekit::serveOut<2>(this, &P::getRfInfo, data, reply);
        case DVB_GET_CURRENT_MUXINFO: return servicekit::serveOut<0>(this, &P::getCurrentMuxInfo, data, reply);
        case DVB_MUXINFO_BY_PROGRAMNUMBER: return servicekit::serveOut<2>(this, &P::getMuxInfoByProgramNumber, data, reply);
        case DVB_GET_COUNTRYCODE: return servicekit::serveOut<0>(this, &P::getCountryCode, data, reply);
        case DVB_GET_LANGUAGECODE: return servicekit::serveOut<0>(this, &P::getLanguageCode, data, reply);
        case TVPLAYER_GETMHEG5PFGCONTENT: return servicekit::serveOut<0>(this, &P::getMheg5PfgContent, data, reply);
        case DVB_GET_CURRENT_SIGNAL_INFORMATION: return servicekit::serveOut<0>(this, &P::getCurrentSignalInformation, data, reply);
        case DVB_GET_NIT_FREQ_BY_DTV_REGION: return servicekit::serveOut<1>(this, &P::getNitFrequencyByDtvRegion, data, reply);
        case ATSC_GET_VCHIP_BLOCK_STATUS: return servicekit::serveOut<0>(this, &P::getCurrentVChipBlockStatus, data, reply);
        case ATSC_GET_EAS_IN_PROGRESS: return servicekit::serveOut<0>(this, &P::getEASInProgress, data, reply);
        case DTV_GET_DEMOD_VERSION: return servicekit::serveOut<1>(this, &P::getDTVDemodVersion, data, reply);
        case DTV_GET_DEMOD_DVBT_INFO: return servicekit::serveOut<0>(this, &P::GetDemodDVBTInfo, data, reply);
        case DTV_GET_DEMOD_DVBC_INFO: return servicekit::serveOut<0>(this, &P::GetDemodDVBCInfo, data, reply);
        case DVBS_GET_SATELLITE_INFO: return servicekit::serveOut<1>(this, &P::getSatelliteInfo, data, reply);
        case DVBS_GET_TRANSPONDER_INFO: return servicekit::serveOut<2>(this, &P::getTransponderInfo, data, reply);
        case DVBS_GET_USER_LOCATION_INFO: return servicekit::serveOut<1>(this, &P::getUserLocationInfo, data, reply);
        // Pointer inputs: the operation gets the address of the stub's local copy, and
        // a change it makes there does not travel back.
        case TVPLAYER_SETHDMIGPIO: return servicekit::serveOut<1>(this, &P::setHDMIGPIO, data, reply);
        case TVPLAYER_DRAW_PREVIEW_CC: return servicekit::serveOut<1>(this, &P::drawPreviewCC, data, reply);

        // These two rows must not be turned into plain serve rows: the reply would then be the
        // route operation's own result, and unlockChannel would no longer be called.
        case DVB_SET_DTV_ROUNTE: return serveRoute(this, &P::setDtvRoute, data, reply);
        case DVB_SWITCH_DTV_ROUNTE: return serveRoute(this, &P::switchDtvRoute, data, reply);
            // clang-format on

        // 64-bit keys and source types, narrowed to the operation's 32 bits.
        case ISDB_PROCESS_KEY: {
            // Rows written out by hand bypass serve, so each must check the token itself before it
            // reads an argument. The braces around the case are needed too, because the switch may
            // not jump past the initialised locals into a later case.
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // The key must be read at its full 64 bits although only 32 are used. A 32-bit read
            // would leave half of it in the parcel, and bPressed would be taken from the wrong
            // place.
            const auto [keycode, bPressed] = servicekit::readArgs<uint64_t, bool>(data);
            // The cast keeps the low 32 bits, so a key of 0x100000005 reaches the operation as 5.
            // Keys that fit in 32 bits pass unchanged.
            put(*reply, processKey(uint32_t(keycode), bPressed));
            return android::NO_ERROR;
        }
        case DVB_HBBTV_KEY_HANDLER: {
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // Runs from the inside out: read the 64-bit key, narrow it, call the operation, then
            // write its result.
            put(*reply, hbbtvKeyHandler(uint32_t(servicekit::read<uint64_t>(data))));
            return android::NO_ERROR;
        }
        case ATSC_SET_AUDIO_MUTE: {
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // The 8-bit mute type comes first and the 64-bit source type second. The order of the
            // template arguments is the order of reading, so swapping them would misread both.
            const auto [eAudioMuteType, eZapiSrcType] = servicekit::readArgs<uint8_t, uint64_t>(data);
            // Only the source type is narrowed; the mute type is passed on as it was read.
            put(*reply, setAudioMute(eAudioMuteType, uint32_t(eZapiSrcType)));
            return android::NO_ERROR;
        }

        // The counters, then at most the 16 tracks the record holds, however many
        // the operation reports.
        case DTV_GET_AUDIO_INFO: {
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // Starts from zeros, so any counter the operation leaves alone is sent as 0 and not as
            // leftover stack content.
            DtvAudioInfo info{};
            getAudioInfo(info);
            // The counters go before the tracks because the reader needs audLangNum to work out
            // how many tracks to expect. The count is sent as the operation reported it, without
            // the limit applied below.
            put(*reply, info.audLangNum, info.currentAudioIndex, info.currentChannelMode);
            // With 3 reported tracks, 3 are written. With 20, the reply says 20 but only 16 tracks
            // follow, so the reader must apply the same limit to the count before it reads them.
            // Without the limit this would read past the end of audInfo.
            servicekit::putArray(*reply, info.audInfo, size_t(playerwire::storedTracks(info.audLangNum)));
            return android::NO_ERROR;
        }

        // The request's two words (none from our proxy) are the initial width and
        // height; the buffer starts zeroed.
        case ISDB_GET_DTV_LOGO_DATA: {
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // Not const, because the operation may change both: they go in as starting values, and
            // what they hold afterwards is sent back.
            auto [width, height] = servicekit::readArgs<uint32_t, uint32_t>(data);
            // The whole buffer is sent whatever width and height turn out to be. Zeroing it means
            // that the part the logo does not fill goes out as zeros and not as old stack content.
            uint8_t logo[kDtvLogoDataSize] = {};
            // The call stands in a statement of its own so that logo, width and height have their
            // final values before put reads them. Inside the argument list of put, the order of
            // evaluation would not be guaranteed.
            const bool result = getLogoData(logo, width, height);
            // The result comes last, after the buffer and the size, so the reader has to take in
            // the whole buffer even when the operation reports failure.
            put(*reply, servicekit::bytes(logo), width, height, result);
            return android::NO_ERROR;
        }

        // Pass-through: the operation reads the request and writes the reply itself;
        // its status is not passed on.
        case ATSC_GET_RRT_INFORMATION:
            // The check leaves the read position just after the token, so getRrtInformation starts
            // at its first argument and must not check the token a second time.
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            getRrtInformation(data, reply);
            // The client sees a successful transaction even if the operation failed. A failure can
            // show only in what the operation wrote into the reply.
            return android::NO_ERROR;
        case ISDB_GET_APPLICATION_LIST:
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // The layout of the reply is decided inside getGingaApps, so a change there must be
            // matched in the proxy even though this row stays the same.
            getGingaApps(data, reply);
            return android::NO_ERROR;
        case ATSC_GET_VCHIP_RATING:
            if (!data.enforceInterface(descriptor)) return android::PERMISSION_DENIED;
            // As with the other two pass-through rows, nothing is added to the reply after the
            // operation, so what it writes is the complete answer.
            getVChipRatingInfo(data, reply);
            return android::NO_ERROR;
    }
    // 27, 42 to 45, 47 and 48 have no operation.
    return BBinder::onTransact(code, data, reply, flags);
}
