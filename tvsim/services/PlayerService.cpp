// The player service ("zorva.PlayerImpl"): country, DTV route with the unlock, the
// signal of the current channel and its lock events, manual tuning for scans, and the
// progress of the model's scans. Features a simulated set does not have (teletext,
// captions, MHEG-5, Ginga, HbbTV, emergency alerts, V-chip, satellites, PC-mode
// geometry) answer false, 0 or empty records.
#include "host/Service.h"

#include <playerimpl/IPlayerImpl.h>
#include <playerimpl/IPlayerImplClient.h>
#include <playerimpl/IPlayerImplService.h>

#include <cstring>

namespace tvsim {
namespace {

using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;

// These two are fixed values for a stable signal; getCurrentSignalInformation() reports 0 for both
// when the signal is not stable.
constexpr uint16_t kSignalQuality = 80;
constexpr uint16_t kSignalStrength = 75;
// Derived from the sweep range so that it follows the scan's limits: the first channel plus the
// number of whole steps in the range. From 21 to 69 that makes 48 steps.
constexpr int32_t kLastRf = kDtvFirstRf + (kDtvSweepEndKHz - kDtvSweepStartKHz) / kDtvRfStepKHz;

// The frequency of a UHF channel, 0 outside 21..69.
int32_t rfFrequency(int32_t rf) {
    // Each channel lies one step above the one before, so channel 23 is two steps above the start
    // of the sweep. The 0 for other channels serves callers as the sign of an invalid channel.
    return rf >= kDtvFirstRf && rf <= kLastRf ? kDtvSweepStartKHz + (rf - kDtvFirstRf) * kDtvRfStepKHz : 0;
}

// Only the analogue and digital tuner inputs count as TV sources.
bool tvSource(int32_t source) {
    return source == source::kAtv || source == source::kDtv;
}

// The channel the player shows: the current one of the current list, on a TV source.
std::optional<Channel> shown(const SetState& s) {
    // The source is tested before the model's current channel is asked for, because that channel
    // says nothing about what is on screen while another input, such as HDMI, is selected.
    if (!tvSource(s.inputSource())) return std::nullopt;
    const std::optional<ProgramView> c = s.current();
    // The channel is returned by value, so callers may keep it after their access to the model has
    // ended.
    return c ? std::optional<Channel>(c->channel) : std::nullopt;
}

// Shared by the two mux queries, which differ only in how they find the channel.
DvbMuxInfo muxOf(const std::optional<Channel>& c) {
    DvbMuxInfo mux{};
    // An analogue channel has no multiplex, so it gets the same zeroed record as no channel at
    // all.
    if (!c || c->serviceType == kServiceAtv) return mux;
    mux.u16TransportStream_ID = uint16_t(c->transportStreamId);
    // Both network ids are fixed at 1; they are not taken from the channel.
    mux.u16OriginalNetwork_ID = 1;
    mux.u16Network_ID = 1;
    // The field has 8 bits, which is ample for the UHF channels 21 to 69.
    mux.u8RfNumber = uint8_t(c->rfChannel);
    mux.u32Frequency = uint32_t(c->frequency);
    mux.u8Bandwidth = 8;
    return mux;
}

// One client's session with the player. Its operations are of three sorts: some read or change the
// shared SetState through set(), some store a setting there that has no further effect in this
// class, and the rest give fixed answers without touching the model. Channels leave set() as
// copies, never as pointers into the lists.
class PlayerSession : public Session<BnPlayerImpl> {
public:
    using Session::Session;

    void disconnect() override { releaseClient(); }

    // ---- signal, video and the shown channel
    bool isSignalStable() override {
        // Stability is asked for the input that is selected now, so the answer can change with the
        // source as well as with the channel.
        return set([](SetState& s) { return s.signalStable(s.inputSource()); });
    }
    bool isHdmiMode() override {
        return set([](SetState& s) { return s.inputSource() >= source::kHdmi && s.inputSource() <= 26; });  // HDMI-HDMI4
    }
    bool detectInputSource(int32_t source) override {
        return set([&](SetState& s) {
            // The order of the tests matters: the range checks guard the array index. A source of
            // -1 or kTableSize answers false without reading the table, and a zero entry means
            // that the set does not have this input.
            return source >= 0 && source < source::kTableSize && s.system.sourceList[source] != 0;
        });
    }
    // 1920x1080 at 50 frames, progressive, while the signal is stable; zeros without one.
    void getVideoInfo(VideoInfo& info) override {
        const bool stable = isSignalStable();
        // The record is cleared before the early return, so a caller that reuses its record does
        // not see the last resolution when the signal has gone.
        info = VideoInfo{};
        if (!stable) return;
        info.u16HResolution = 1920;
        info.u16VResolution = 1080;
        info.u32FrameRate = 50;
    }
    // Assigning a fresh record overwrites whatever the caller passed in.
    void getAspectRatio(VideoArcInfo& info) override { info = VideoArcInfo{}; }
    int32_t getPhaseRange() override { return 0; }
    int32_t getVideoStandard() override { return 0; }
    int32_t getVideoStandardDetectionState() override { return 0; }
    void getCurrentSignalInformation(ProgramSignalInfo& info) override {
        // The channel and its stability are read in one set() call, so they describe the same
        // moment. Two calls could pair one channel with the signal state of another.
        const auto [channel, stable] =
            set([](SetState& s) { return std::make_pair(shown(s), s.signalStable(s.inputSource())); });
        info = ProgramSignalInfo{};
        // The network name is filled in before the channel is looked at, so it is present even
        // when no channel is shown and the other fields are zero or empty.
        info.networkName = String8("TVSIM");
        if (!channel) return;
        info.rfNumber = channel->rfChannel;
        // An unstable signal keeps the channel's RF number but reports quality and strength as 0.
        info.quality = stable ? kSignalQuality : 0;
        info.strength = stable ? kSignalStrength : 0;
    }
    bool playCurrentProgram() override {
        // Nothing is started here. The result only tells whether there is a channel to show, so it
        // is false on an input that is not a TV source.
        return set([](SetState& s) { return shown(s).has_value(); });
    }
    void getCurrentMuxInfo(DvbMuxInfo& mux) override {
        // With no channel shown, for example on HDMI, muxOf() gives a record of zeros.
        mux = muxOf(set([](SetState& s) { return shown(s); }));
    }
    void getMuxInfoByProgramNumber(int32_t number, int16_t serviceType, DvbMuxInfo& mux) override {
        // Unlike getCurrentMuxInfo(), this looks the program up directly, so the selected input
        // source plays no part. The found channel is copied into the optional because the pointer
        // should not leave the lambda.
        mux = muxOf(set([&](SetState& s) -> std::optional<Channel> {
            const Channel* c = s.findProgram(number, serviceType);
            return c != nullptr ? std::optional<Channel>(*c) : std::nullopt;
        }));
    }
    // The first parameter is not used: only the RF number decides the answer.
    void getRfInfo(int32_t, int32_t rf, RfInfo& info) override {
        info = RfInfo{};
        // A frequency of 0 marks a number outside the UHF range. The client then gets the cleared
        // record, since the call has no result to report it with.
        if (rfFrequency(rf) == 0) return;
        info.rfPhyNum = int16_t(rf);
        info.frequency = rfFrequency(rf);
        // The name is made from the number, so channel 21 becomes "CH21".
        info.rfName = String8(("CH" + std::to_string(rf)).c_str());
    }

    // ---- country, route, lock
    // Any country code from 0 is taken; it is kept for the scans.
    bool setCountry(int32_t country) override {
        // A negative code is refused before the model is touched, so the country set earlier
        // stays.
        if (country < 0) return false;
        set([&](SetState& s) { s.player.country = country; });
        return true;
    }
    void getCountryCode(String8& code) override {
        // This is the code of the scan's region, a different field from the number that
        // setCountry() stores.
        code = set([](SetState& s) { return String8(s.scan.region.countryCode.c_str()); });
    }
    void getLanguageCode(String8& code) override { code = String8("eng"); }
    int32_t getDtvRouteCount() override {
        return set([](SetState& s) {
            int32_t routes = 0;
            // Counts the routes that have a path, that is, the entries that are not 0. Paths of 1,
            // 0, 2 give 2, though the usable routes are then 0 and 2, so the count is not a limit
            // for route numbers.
            for (int16_t path : s.system.routePath) routes += path != 0 ? 1 : 0;
            return routes;
        });
    }
    // Routes 0 DVB-T, 1 DVB-C, 2 DTMB, as far as the set has their paths.
    void setDtvRoute(int16_t route) override { switchDtvRoute(route); }
    // Does the work for setDtvRoute() too, which drops the result.
    bool switchDtvRoute(int16_t route) override {
        return set([&](SetState& s) {
            // The two range tests must come before the lookup, as they guard the index. With paths
            // 1, 0, 2, routes 0 and 2 are taken, route 1 is refused for its empty path, and -1 and
            // 3 are refused as out of range. A refusal leaves the current route alone.
            if (route < 0 || route >= int16_t(s.system.routePath.size()) || s.system.routePath[route] == 0)
                return false;
            s.setRoute(route);
            return true;
        });
    }
    // Lifts the lock of the current channel; false when there is none.
    bool unlockChannel() override {
        return set([](SetState& s) { return s.unlockCurrent(); });
    }
    void setFavoriteRegion(int32_t region) override {
        set([&](SetState& s) { s.player.favoriteRegion = region; });
    }
    void setParental(int8_t rating) override {
        set([&](SetState& s) { s.player.parentalRating = rating; });
    }
    // There are two answers: the result says whether a channel is shown at all, and *locked
    // whether that channel is locked. The block status is simply the channel's lock flag, as there
    // are no ratings to weigh.
    bool getCurrentVChipBlockStatus(bool* locked) override {
        const std::optional<Channel> c = set([](SetState& s) { return shown(s); });
        // A null pointer is allowed, and the result is still given. With no channel shown, *locked
        // is set to false and not left unset.
        if (locked != nullptr) *locked = c && c->locked;
        return c.has_value();
    }
    // Unrated programs are not treated apart, so this takes the same path as the general unlock.
    bool enterPassToUnlockUnratedByUser(bool unlock) override { return enterPassToUnlockByUser(unlock); }
    // With unlock false there is nothing to do: the answer is true and the lock stays. With unlock
    // true the answer is that of unlockChannel(), so it is false when there is no current channel.
    bool enterPassToUnlockByUser(bool unlock) override { return !unlock || unlockChannel(); }
    int32_t getChinaDvbcRegion() override {
        return set([](SetState& s) { return s.player.chinaDvbcRegion; });
    }
    void setChinaDvbcRegion(int32_t region) override {
        set([&](SetState& s) { s.player.chinaDvbcRegion = region; });
    }
    // The NIT frequency the scan parameters gave; false when none was given.
    bool getNitFrequencyByDtvRegion(int32_t, uint32_t& nit, uint32_t& nit2) override {
        // The region parameter is not used, so the answer is the same for each region.
        nit = uint32_t(set([](SetState& s) { return s.scan.parameters.nitFrequency; }));
        // The second frequency is not looked up anywhere; it is set to 0 so that the caller's
        // variable does not keep an old value.
        nit2 = 0;
        return nit != 0;
    }

    // ---- clock (the timer manager's)
    void enableAutoClock() override {
        set([](SetState& s) { s.player.autoClock = true; });
    }
    void disableAutoClock() override {
        set([](SetState& s) { s.player.autoClock = false; });
    }
    // The zone is given to the model's clock, whereas the automatic clock switch above is only a
    // flag among the player's settings.
    void setTimeZone(int32_t zone) override {
        set([&](SetState& s) { s.clock.setZone(zone); });
    }

    // ---- analogue tuning, manual tuning for scans
    bool disableAft() override { return setAft(false); }
    // Both directions go through setAft(), and isAftEnabled() reads the same flag back.
    bool enableAft() override { return setAft(true); }
    bool isAftEnabled() override {
        return set([](SetState& s) { return s.player.aftEnabled; });
    }
    void initAtvVif() override {}
    // Nothing is saved here. The call tells whether an analogue program with this number exists,
    // so it is false for a number that only the digital list has.
    bool saveAtvProgram(int32_t number) override {
        return set([&](SetState& s) { return s.findProgram(number, kServiceAtv) != nullptr; });
    }
    void setChannelChangeFreezeMode(bool) override {}
    void StartAutoStandardDetection() override {}
    void ForceVideoStandard(int32_t) override {}
    // The frequency is only put down for a later manual scan; no tuning happens in this call.
    bool setManualTuneByFreq(int32_t frequencyKHz) override {
        // This test also serves the two RF forms below: rfFrequency() gives 0 for an unknown
        // channel, which is refused here, and the frequency set before is kept.
        if (frequencyKHz <= 0) return false;
        set([&](SetState& s) { s.scan.manualFrequencyKHz = frequencyKHz; });
        return true;
    }
    // For channel 70, which lies outside the range, the frequency is 0 and the call returns false.
    // A valid channel is stored as its frequency, so the scan does not see which way the request
    // came in.
    bool setManualTuneByRf(int16_t rf) override { return setManualTuneByFreq(rfFrequency(rf)); }
    bool changeManualScanRF(int32_t rf) override { return setManualTuneByFreq(rfFrequency(rf)); }

    // ---- audio
    // No audio track descriptions on the simulated streams.
    void getAudioInfo(DtvAudioInfo& info) override {
        // Only these three fields are written; the rest of the record is left as the caller passed
        // it.
        info.audLangNum = 0;
        info.currentAudioIndex = 0;
        info.currentChannelMode = 0;
    }
    void switchAudioTrack(int32_t track) override {
        set([&](SetState& s) { s.player.audioTrack = track; });
    }
    // The mode is stored as given, without a range check. The true result means no more than that
    // it was stored.
    bool setAudioMode(int32_t mode) override {
        set([&](SetState& s) { s.player.audioMode = mode; });
        return true;
    }
    // Accepted, but neither argument is kept, so there is no mute state to read back.
    bool setAudioMute(uint8_t, uint32_t) override { return true; }
    bool setAutoSync(bool sync) override {
        set([&](SetState& s) { s.player.autoSync = sync; });
        return true;
    }
    void setAntennaType(uint16_t type) override {
        set([&](SetState& s) { s.player.antennaType = type; });
    }
    // Gives back what setAntennaType() last stored, whichever session stored it, since the setting
    // lives in the shared model.
    uint16_t getAntennaType() override {
        return set([](SetState& s) { return s.player.antennaType; });
    }
    bool setMirror(bool enable) override {
        set([&](SetState& s) { s.player.mirror = enable; });
        return true;
    }
    bool disableAutoScartOut() override { return true; }
    bool enableAutoScartOut() override { return true; }
    void setDebugMode(bool) override {}

    // ---- captions (the mode is kept; there are none to show)
    void setCcMode(uint8_t mode) override {
        set([&](SetState& s) { s.player.ccMode = mode; });
    }
    // Reads back the mode that setCcMode() stored. The mode has no influence on the caption calls
    // below, which refuse in any case.
    uint8_t getCcMode() override {
        return set([](SetState& s) { return s.player.ccMode; });
    }
    bool startCc() override { return false; }
    bool stopCc() override { return false; }
    bool doesCcExist() override { return false; }
    bool exitPreviewCC() override { return false; }
    bool createPreviewCCWindow() override { return false; }
    bool drawPreviewCC(DTV_CaptionSettingOption_Type*) override { return false; }
    uint8_t getAirChannelType() override { return 0; }
    uint32_t getStatus(uint32_t) override { return 0; }

    // ---- demodulator: a version of its own and a state of zeros
    bool getDTVDemodVersion(Dtv_Demod_Type type, Dtv_Demod_Version* version) override {
        // The pointer and the type are checked before anything is written. The range is half-open:
        // E_DEMOD_DVB_T is the lowest type accepted, and E_DEMOD_MAX itself is refused.
        if (version == nullptr || type < E_DEMOD_DVB_T || type >= E_DEMOD_MAX) return false;
        // Clearing the whole record first matters for the next line: it copies four letters
        // without a terminating zero, so whatever follows them in the name relies on this. It also
        // leaves the version entries after the first at 0.
        memset(version, 0, sizeof *version);
        memcpy(version->name, "TVSM", 4);
        version->version[0] = 1;
        return true;
    }
    bool GetDemodDVBTInfo(Dtv_Demod_DVBT_info* info) override {
        // The size is that of the record and not of the pointer, hence the star. A null pointer is
        // the only case that answers false; a record of zeros still counts as a successful
        // reading.
        if (info != nullptr) memset(info, 0, sizeof *info);
        return info != nullptr;
    }
    bool GetDemodDVBCInfo(Dtv_Demod_DVBC_info* info) override {
        // Same rule as for DVB-T: zeros and true for a record, false for a null pointer.
        if (info != nullptr) memset(info, 0, sizeof *info);
        return info != nullptr;
    }

    // ---- features the simulated set does not have
    bool startPcModeAtuoTune() override { return false; }
    // The geometry calls leave their parameters unnamed because none is used. The false tells the
    // client that nothing was changed.
    bool setHPosition(int32_t) override { return false; }
    bool setPhase(int32_t) override { return false; }
    bool setSize(int32_t) override { return false; }
    bool setVPosition(int32_t) override { return false; }
    bool setHDMIGPIO(int32_t*) override { return false; }
    void initOfflineDetection() override {}
    bool closeTeletext() override { return false; }
    bool openTeletext(int32_t) override { return false; }
    bool sendTeletextCommand(int32_t) override { return false; }
    bool hasTeletextSignal() override { return false; }
    bool hasTeletextClockSignal() override { return false; }
    bool isTeletextDisplayed() override { return false; }
    bool isTeletextSubtitleChannel() override { return false; }
    bool openPAT(int32_t) override { return false; }
    bool sendMheg5Command(int16_t) override { return false; }
    bool sendMheg5IcsCommand(int32_t, int16_t) override { return false; }
    bool isMheg5Running() override { return false; }
    // The string is replaced and not left alone, so the caller does not go on with older content.
    void getMheg5PfgContent(String8& content) override { content = String8(); }
    bool autostartApplication() override { return false; }
    bool startApplication(int64_t, int64_t) override { return false; }
    bool stopApplication() override { return false; }
    bool enableGinga() override { return setGinga(true); }
    // The spelling of the name comes from the interface: with override, any other spelling would
    // not compile. The operation table below uses the same one.
    bool disableGigna() override { return setGinga(false); }
    bool isGingaEnabled() override {
        // Being enabled is just a stored flag. isGingaRunning() answers false even when this is
        // true, since no application can be started.
        return set([](SetState& s) { return s.player.gingaEnabled; });
    }
    bool isGingaRunning() override { return false; }
    bool processKey(uint32_t, bool) override { return false; }
    // tvsim's form of the pass-throughs: the reply is an i32 count of 0 (no applications,
    // no rating tables).
    void getGingaApps(const Parcel&, Parcel* reply) override { reply->writeInt32(0); }
    // The status of the write is passed on, so a failed write reaches the caller. getGingaApps()
    // above returns nothing and cannot do that.
    status_t getRrtInformation(const Parcel&, Parcel* reply) override { return reply->writeInt32(0); }
    status_t getVChipRatingInfo(const Parcel&, Parcel* reply) override { return reply->writeInt32(0); }
    void setCurrentEventStatus(uint32_t, bool) override {}
    int32_t getCurrentEventStatus(uint32_t) override { return 0; }
    bool setVChipGuideline(int16_t, int16_t, int16_t, int16_t) override { return false; }
    String8 getCurrentRatingInformation() override { return String8(); }
    void setEasProgressDone() override {}
    // The wish is stored in the model, but the two progress queries below do not depend on it.
    void setEasAudioDesired(bool on) override {
        set([&](SetState& s) { s.player.easAudioDesired = on; });
    }
    bool getEasProgressSatus() override { return false; }
    bool getEASInProgress(MwAtscEasInfo* info) override {
        // The record is cleared even though the answer is false, so a client that ignores the
        // result finds zeros. A null pointer is allowed.
        if (info != nullptr) *info = MwAtscEasInfo{};
        return false;
    }
    // No logo: the stub's buffer stays zero.
    bool getLogoData(uint8_t*, uint32_t& width, uint32_t& height) override {
        // Both sizes are set to 0 along with the false result, so a caller that looks only at the
        // sizes also finds no picture.
        width = height = 0;
        return false;
    }
    int32_t getCurrentSatelliteCount() override { return 0; }
    bool getSatelliteInfo(int32_t, Dtv_DVBS_Satellite_Info& info) override {
        // Like the transponder and location queries below, this resets the caller's record before
        // answering false, whatever index was asked for.
        info = Dtv_DVBS_Satellite_Info{};
        return false;
    }
    int32_t getCurrentSatelliteNumber() override { return 0; }
    bool setCurrentSatelliteNumber(int32_t) override { return false; }
    int32_t getTransponderCount(int32_t) override { return 0; }
    int32_t getCurrentTransponderNumber() override { return 0; }
    bool setCurrentTransponderNumber(int32_t) override { return false; }
    bool getTransponderInfo(int32_t, int32_t, Dtv_DVBS_Transponder_Info& info) override {
        info = Dtv_DVBS_Transponder_Info{};
        return false;
    }
    // Updates, additions and deletions are all refused, which keeps the counts of 0 above true: no
    // satellite or transponder can come into being.
    bool updateSatelliteInfo(int32_t, const Dtv_DVBS_Satellite_Info&) override { return false; }
    bool updateTransponderInfo(int32_t, int32_t, const Dtv_DVBS_Transponder_Info&) override { return false; }
    bool addSatelliteInfo(const Dtv_DVBS_Satellite_Info&) override { return false; }
    bool addTransponderInfo(int32_t, const Dtv_DVBS_Transponder_Info&) override { return false; }
    bool deleteSatelliteInfo(int32_t) override { return false; }
    bool deleteTransponderInfo(int32_t, int32_t) override { return false; }
    bool verifySlotFrequency() override { return false; }
    bool setDishLNBPowerMode(int32_t) override { return false; }
    bool setDish22KMode(int32_t) override { return false; }
    bool setDishToneburstMode(int32_t) override { return false; }
    bool setDiSEqCSwitchPort(uint8_t, uint8_t) override { return false; }
    bool sendDiSEqCMotorCommand(int32_t) override { return false; }
    int32_t getUserLocationCount() override { return 0; }
    bool getUserLocationInfo(int32_t, Dtv_DVBS_Location_Info& info) override {
        // The user location count is 0, so no index is valid and the record goes back cleared.
        info = Dtv_DVBS_Location_Info{};
        return false;
    }
    bool isHbbTVEnabled() override { return false; }
    bool isAnyHbbTVApplicationRunning() override { return false; }
    bool hbbtvKeyHandler(uint32_t) override { return false; }
    void setCookiesEnabledAttribute() override {}

private:
    // Shared by enableAft() and disableAft(). The result is true even if the flag already had this
    // value.
    bool setAft(bool on) {
        set([&](SetState& s) { s.player.aftEnabled = on; });
        return true;
    }
    // Works like setAft(), for the flag that isGingaEnabled() reads.
    bool setGinga(bool on) {
        set([&](SetState& s) { s.player.gingaEnabled = on; });
        return true;
    }
};

using PlayerEntry = Entry<BnPlayerImplService, PlayerSession, IPlayerImpl, IPlayerImplClient>;

// Called through the registration at the end of the file. The strong pointer it returns takes over
// the new object.
sp<android::IBinder> makeEntry(const std::shared_ptr<ServiceContext>& context) {
    return new PlayerEntry(context);
}

// ---- events

stAtvEventScan atvRecord(const std::vector<int32_t>& v) {
    // Rebuilds the record from v[0] to v[4], so v must hold at least five values. The order is
    // percent, frequency, scanned channels, current channel and scanning, as sendScanReport()
    // lists them. The casts are needed because a braced list does not allow narrowing; any
    // non-zero fifth value means that the scan is running.
    return {int8_t(v[0]), v[1], int16_t(v[2]), int16_t(v[3]), v[4] != 0};
}

stDtvEventScan dtvRecord(const std::vector<int32_t>& v) {
    // Uses v[0] to v[9] in the order in which sendScanReport() lists them. Unsigned 32-bit values
    // travel as int32_t and are cast back here without loss: 4294967295 arrives as -1 and becomes
    // 4294967295 again.
    return {uint32_t(v[0]),  uint8_t(v[1]),  uint8_t(v[2]),  uint16_t(v[3]), uint16_t(v[4]),
            uint16_t(v[5]), uint16_t(v[6]), uint16_t(v[7]), uint32_t(v[8]), uint32_t(v[9])};
}

// Values of each event as tvsimctl and the scenario give them: the record's fields (or
// the value) in wire order, then ext2; notify has three.
size_t eventValues(uint32_t code) {
    // These counts must agree with the indices that sendEvent() uses, because it reads v without
    // checking its size. A new event with a record needs a case in both places.
    switch (code) {
        case IPlayerImplClient::NOTIFY_CALLBACK:
            return 3;
        case IPlayerImplClient::EVENT_ATV_AUTO_TUNING_SCAN_INFO:
        case IPlayerImplClient::EVENT_ATV_MANUAL_TUNING_SCAN_INFO:
            // The five fields that atvRecord() takes, then ext2, which sendEvent() reads as v[5].
            return 5 + 1;
        case IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO:
            // The ten fields that dtvRecord() takes, then ext2 as v[10].
            return 10 + 1;
        case IPlayerImplClient::EVENT_HBBTV_UI_EVENT:
            // The event's own value and its ten parameters make eleven, then ext2 as v[11].
            return 11 + 1;
        default:
            // One value and ext2. This also applies to codes that no table knows.
            return 2;
    }
}

// Sends one event to one client in up to four steps: the switch handles notify and the events that
// carry a record, then kPlain and kValue are searched for events with two values, and what remains
// is sent raw. The caller has to supply as many values as eventValues() gives for the code.
std::string sendEvent(const sp<android::IBinder>& callback, uint32_t code, const std::vector<int32_t>& v) {
    using Event = void (IPlayerImplClient::*)(int32_t, int32_t);
    using C = IPlayerImplClient;
    // The events whose two values go out as they are.
    static const std::pair<uint32_t, Event> kPlain[] = {
        {C::EVENT_DTV_CHANNELNAME_READY, &C::PostEvent_ChannelNameReady},
        {C::EVENT_DTV_PROGRAM_INFO_READY, &C::PostEvent_ProgramInfoReady},
        {C::EVENT_SIGNAL_LOCK, &C::PostEvent_SignalLock},
        {C::EVENT_SIGNAL_UNLOCK, &C::PostEvent_SignalUnlock},
        {C::EVENT_POPUP_DIALOG, &C::PostEvent_PopupDialog},
        {C::EVENT_SCREEN_SAVER_MODE, &C::PostEvent_ScreenSaverMode},
        {C::EVENT_CI_LOAD_CREDENTIAL_FAIL, &C::PostEvent_CiLoadCredentialFail},
        {C::EVENT_EPGTIMER_SIMULCAST, &C::PostEvent_EpgTimerSimulcast},
        {C::EVENT_HBBTV_STATUS_MODE, &C::PostEvent_HbbtvStatusMode},
        {C::EVENT_MHEG5_STATUS_MODE, &C::PostEvent_Mheg5StatusMode},
        {C::EVENT_MHEG5_RETURN_KEY, &C::PostEvent_Mheg5ReturnKey},
        {C::EVENT_OAD_HANDLER, &C::PostEvent_OadHandler},
        {C::EVENT_OAD_DOWNLOAD, &C::PostEvent_OadDownload},
        {C::EVENT_PVR_NOTIFY_PLAYBACK_SPEED_CHANGE, &C::PostEvent_PvrPlaybackSpeedChange},
        {C::EVENT_PVR_NOTIFY_RECORD_STOP, &C::PostEvent_PvrRecordStop},
        {C::EVENT_PVR_NOTIFY_PLAYBACK_STOP, &C::PostEvent_PvrPlaybackStop},
        {C::EVENT_PVR_NOTIFY_PLAYBACK_BEGIN, &C::PostEvent_PvrPlaybackBegin},
        {C::EVENT_PVR_NOTIFY_OVER_RUN, &C::PostEvent_OverRun},
        {C::EVENT_PVR_NOTIFY_USB_REMOVED, &C::PostEvent_UsbRemoved},
        {C::EVENT_PVR_NOTIFY_CI_PLUS_PROTECTION, &C::PostEvent_CiPlusProtection},
        {C::EVENT_PVR_NOTIFY_PARENTAL_CONTROL, &C::PostEvent_ParentalControl},
        {C::EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_READY, &C::PostEvent_AlwaysTimeshiftProgramReady},
        {C::EVENT_PVR_NOTIFY_ALWAYS_TIMESHIFT_PROGRAM_NOTREADY, &C::PostEvent_AlwaysTimeShiftProgramNotReady},
        {C::EVENT_PVR_NOTIFY_CI_PLUS_RETENTION_LIMIT_UPDATE, &C::PostEvent_PvrCiPlusRetentionLimit},
        {C::EVENT_DTV_AUTO_UPDATE_SCAN, &C::PostEvent_AutoUpdateScan},
        {C::EVENT_TS_CHANGE, &C::PostEvent_TsChange},
        {C::EVENT_POPUP_SCAN_DIALOGE_LOSS_SIGNAL, &C::PostEvent_PopupScanDialogLossSignal},
        {C::EVENT_POPUP_SCAN_DIALOGE_NEW_MULTIPLEX, &C::PostEvent_PopupScanDialogNewMultiplex},
        {C::EVENT_POPUP_SCAN_DIALOGE_FREQUENCY_CHANGE, &C::PostEvent_PopupScanDialogFreqChange},
        {C::EVENT_RCT_PRESENCE, &C::PostEvent_RctPresence},
        {C::EVENT_CHANGE_TTX_STATUS, &C::PostEvent_ChangeTtxStatus},
        {C::EVENT_DTV_PRI_COMPONENT_MISSING, &C::PostEvent_PriComponentMissing},
        {C::EVENT_AUDIO_MODE_CHANGE, &C::PostEvent_AudioModeChange},
        {C::EVENT_MHEG5_EVENT_HANDLER, &C::PostEvent_Mheg5EventHandler},
        {C::EVENT_OAD_TIMEOUT, &C::PostEvent_OadTimeOut},
        {C::EVENT_GINGA_STATUS_MODE, &C::PostEvent_GingaStatusMode},
        {C::EVENT_EPG_UPDATE_LIST, &C::PostEvent_EpgUpdateList},
        {C::EVENT_4K2K_HDMI_DISABLE_PIP, &C::PostEvent_4k2kHDMIDisablePip},
        {C::EVENT_4K2K_HDMI_DISABLE_POP, &C::PostEvent_4k2kHDMIDisablePop},
        {C::EVENT_4K2K_HDMI_DISABLE_DUALVIEW, &C::PostEvent_4k2kHDMIDisableDualView},
        {C::EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE, &C::PostEvent_4k2kHDMIDisableTravelingMode},
        {C::EVENT_OP_REFRESH_QUERY, &C::PostEvent_OPRefreshQuery},
        {C::EVENT_OP_SERVICE_LIST, &C::PostEvent_OPServiceList},
        {C::EVENT_EXIT_OP_SERVICE_LIST, &C::PostEvent_ExitOPServiceList},
        {C::EVENT_EMERGENCY_ALERT, &C::PostEvent_Emerency_Alert},
        {C::EVENT_DTV_CHANNEL_INFO_UPDATE, &C::PostEvent_DtvChannelInfoUpdate},
    };
    // The events whose first value is sent from a uint32_t the proxy is pointed at.
    static const std::pair<uint32_t, Event> kValue[] = {
        {C::EVENT_PVR_NOTIFY_PLAYBACK_TIME, &C::PostEvent_PvrPlaybackTime},
        {C::EVENT_PVR_NOTIFY_RECORD_TIME, &C::PostEvent_PvrRecordTime},
        {C::EVENT_PVR_NOTIFY_RECORD_SIZE, &C::PostEvent_PvrRecordSize},
        {C::EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_BEFORE, &C::PostEvent_PvrTimeshiftBefore},
        {C::EVENT_PVR_NOTIFY_TIMESHIFT_OVERWRITES_AFTER, &C::PostEvent_PvrTimeshiftAfter},
    };
    // Always through the proxy, so that a client in this process too gets what the wire carries
    // (the value events' numbers, rebuilt records).
    sp<IPlayerImplClient> client = new BpPlayerImplClient(callback);
    // The cases here return by themselves. The other codes leave through the default and go on to
    // the tables.
    switch (code) {
        case C::NOTIFY_CALLBACK:
            client->notify(v[0], v[1], v[2]);
            return "";
        case C::EVENT_ATV_AUTO_TUNING_SCAN_INFO:
            // The record is a temporary that lives until this statement ends, which is long enough
            // for the call. Storing the result of playerEventArg() in a variable first would part
            // it from its record.
            client->PostEvent_AtvAutoTuning(playerEventArg(atvRecord(v)), v[5]);
            return "";
        case C::EVENT_ATV_MANUAL_TUNING_SCAN_INFO:
            client->PostEvent_ManualTuning(playerEventArg(atvRecord(v)), v[5]);
            return "";
        case C::EVENT_DTV_AUTO_TUNING_SCAN_INFO:
            // As above, the record lives only for this statement. The eleventh value, v[10], goes
            // along as ext2.
            client->PostEvent_DtvAutoTuning(playerEventArg(dtvRecord(v)), v[10]);
            return "";
        case C::EVENT_HBBTV_UI_EVENT: {
            stHbbtvEventInfo record{uint32_t(v[0]), {}};
            // The parameters start one place later in v, since v[0] is the event's own value: i =
            // 0 takes v[1] and i = 9 takes v[10]. That leaves v[11] for ext2.
            for (int i = 0; i < 10; ++i) record.aU32Param[i] = uint32_t(v[1 + i]);
            client->PostEvent_HbbtvEvent(playerEventArg(record), v[11]);
            return "";
        }
        default:
            break;
    }
    // A plain search from the top, so the first entry for a code would win. The call goes through
    // client.get() because the strong pointer itself does not offer the ->* operator for member
    // pointers.
    for (const auto& [eventCode, event] : kPlain) {
        if (eventCode != code) continue;
        (client.get()->*event)(v[0], v[1]);
        return "";
    }
    for (const auto& [eventCode, event] : kValue) {
        if (eventCode != code) continue;
        // The value needs a variable of its own, because the proxy reads the number from where the
        // argument points. It has to live until the call has returned.
        const uint32_t value = uint32_t(v[0]);
        (client.get()->*event)(playerEventArg(value), v[1]);
        return "";
    }
    // Codes without a typed method still go out, with the interface's descriptor and the values as
    // they were given.
    return sendRawEvent(callback, IPlayerImplClient::descriptor, code, v);
}

// The engine's scan steps, as the player's scan events.
std::string sendScanReport(const sp<android::IBinder>& callback, const ScanReport& r) {
    // Both references are set up in advance, but only the one that fits r.kind is read below.
    const AtvScanStep& a = r.atv;
    const DtvScanStep& d = r.dtv;
    switch (r.kind) {
        case ScanReport::Kind::kAtvAuto:
        case ScanReport::Kind::kAtvManual:
            // The six values stand in the order that atvRecord() expects, with 0 as ext2. The
            // automatic and the manual scan differ only in the event code. The scanning flag
            // becomes 0 or 1 here and is turned back into a bool there.
            return sendEvent(callback,
                             r.kind == ScanReport::Kind::kAtvAuto ? IPlayerImplClient::EVENT_ATV_AUTO_TUNING_SCAN_INFO
                                                                  : IPlayerImplClient::EVENT_ATV_MANUAL_TUNING_SCAN_INFO,
                             {a.percent, a.frequencyKHz, a.scannedChannels, a.currentChannel, a.scanning, 0});
        case ScanReport::Kind::kDtv:
            // Eleven values in the order of dtvRecord(), the last being ext2. Changing the order
            // here without changing it there would put numbers into the wrong fields, and the
            // compiler would not notice, as they are all int32_t.
            return sendEvent(callback, IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO,
                             {int32_t(d.status), d.rfChannel, d.percent, d.tvServices, d.radioServices,
                              d.dataServices, d.signalQuality, d.signalStrength, int32_t(d.frequencyKHz),
                              int32_t(d.userData), 0});
    }
    // Reached only for a kind that the cases above do not name, since each of them returns.
    // Without a default, compilers can warn when a new kind is not handled.
    return "unknown scan report";
}

// Each change of the shown channel (or of its signal) is reported once: the signal-lock
// event when its signal is stable, else the unlock event, with the channel's number
// and frequency.
void watchSignal(ServiceContext& context) {
    // Carries the event out of the model access, so that it can be sent afterwards.
    struct Change {
        uint32_t code;
        std::vector<int32_t> args;
    };
    // Comparing with the last state and storing the new one happen in a single with() call. If
    // they were split, a change made in between could be reported twice or missed.
    const std::optional<Change> change = context.model().with([](SetState& s) -> std::optional<Change> {
        PlayerState::Tuned now;
        // The source is part of the remembered state, so a change of input counts as a change even
        // where there is no channel to report.
        now.source = s.inputSource();
        if (const std::optional<Channel> c = shown(s)) {
            now.serviceType = c->serviceType;
            now.number = c->number;
            now.frequency = c->frequency;
            now.stable = c->signalStable;
        }
        // Nothing has changed since the last call, so calling this often does not repeat events.
        if (now == s.player.tuned) return std::nullopt;
        // The state is stored before the test for a channel, so that "no channel" is remembered
        // too. Going from channel 5 to HDMI sends nothing, but coming back differs from the stored
        // state and reports channel 5 again.
        s.player.tuned = now;
        // A negative number stands for no channel, and neither a lock nor an unlock event would
        // make sense for it.
        if (now.number < 0) return std::nullopt;
        // Both events are in kPlain and take two values, so the number and the frequency go out
        // unchanged as the pair of arguments.
        return Change{now.stable ? uint32_t(IPlayerImplClient::EVENT_SIGNAL_LOCK)
                                 : uint32_t(IPlayerImplClient::EVENT_SIGNAL_UNLOCK),
                      {now.number, now.frequency}};
    });
    // Sent only after with() has returned, so the clients' callbacks are not called from inside
    // the model access.
    if (change) context.broadcast(change->code, change->args);
}

// The operation names of the main interface, for delays by name (the codes without an
// operation are left out).
const std::vector<OperationName> kOperations = {
    {IPlayerImpl::DISCONNECT, "disconnect"},
    {IPlayerImpl::TVPLAYER_AUTO_TUNE, "startPcModeAtuoTune"},
    {IPlayerImpl::TVPLAYER_CLOSE_TTX, "closeTeletext"},
    {IPlayerImpl::TVPLAYER_FINISH_CC, "stopCc"},
    {IPlayerImpl::TVPLAYER_GET_ASPECT_RATIO, "getAspectRatio"},
    {IPlayerImpl::TVPLAYER_GET_PHASE_RANGE, "getPhaseRange"},
    {IPlayerImpl::TVPLAYER_GET_VIDEO_INFO, "getVideoInfo"},
    {IPlayerImpl::TVPLAYER_GET_VIDEO_STANDARD, "getVideoStandard"},
    {IPlayerImpl::TVPLAYER_GET_VIDEO_STANDARD_DETECTSTATE, "getVideoStandardDetectionState"},
    {IPlayerImpl::TVPLAYER_IS_CC_EXIST, "doesCcExist"},
    {IPlayerImpl::TVPLAYER_IS_HDMI_MODE, "isHdmiMode"},
    {IPlayerImpl::TVPLAYER_IS_SIGNAL_STABLE, "isSignalStable"},
    {IPlayerImpl::TVPLAYER_IS_TTX_CHANNEL, "hasTeletextSignal"},
    {IPlayerImpl::TVPLAYER_IS_TTX_CLOCK_ENABLE, "hasTeletextClockSignal"},
    {IPlayerImpl::TVPLAYER_IS_TTX_DISPLAYED, "isTeletextDisplayed"},
    {IPlayerImpl::TVPLAYER_IS_TTX_SUBTITLE_CHANNEL, "isTeletextSubtitleChannel"},
    {IPlayerImpl::TVPLAYER_OPEN_TTX, "openTeletext"},
    {IPlayerImpl::TVPLAYER_SEND_TTX_COMMAND, "sendTeletextCommand"},
    {IPlayerImpl::TVPLAYER_SET_H_POSITION, "setHPosition"},
    {IPlayerImpl::TVPLAYER_SET_PHASE, "setPhase"},
    {IPlayerImpl::TVPLAYER_SET_SIZE, "setSize"},
    {IPlayerImpl::TVPLAYER_SET_V_POSITION, "setVPosition"},
    {IPlayerImpl::TVPLAYER_START_NORMAL_CC, "startCc"},
    {IPlayerImpl::TVPLAYER_SETMIRROR, "setMirror"},
    {IPlayerImpl::TVPLAYER_DISABLEAUTOSCARTOUT, "disableAutoScartOut"},
    {IPlayerImpl::TVPLAYER_ENABLEAUTOSCARTOUT, "enableAutoScartOut"},
    {IPlayerImpl::TVPLAYER_SEND_MHEG5_CMD, "sendMheg5Command"},
    {IPlayerImpl::TVPLAYER_SEND_MHEG5_ICS_CMD, "sendMheg5IcsCommand"},
    {IPlayerImpl::TVPLAYER_INITOFFINEDRIVER, "initOfflineDetection"},
    {IPlayerImpl::TVPLAYER_DETECTINPUTSOURCE, "detectInputSource"},
    {IPlayerImpl::TVPLAYER_SETHDMIGPIO, "setHDMIGPIO"},
    {IPlayerImpl::ATV_DISABLE_AFT, "disableAft"},
    {IPlayerImpl::ATV_ENABLE_AFT, "enableAft"},
    {IPlayerImpl::ATV_INIT_ATV_VIF, "initAtvVif"},
    {IPlayerImpl::ATV_IS_AFT_ENABLE, "isAftEnabled"},
    {IPlayerImpl::ATV_SAVE_PROG, "saveAtvProgram"},
    {IPlayerImpl::ATV_SET_CHANNEL_CHANGE_FREEZE_IMAGE, "setChannelChangeFreezeMode"},
    {IPlayerImpl::ATV_START_AUTO_STANDARD_DETECTION, "StartAutoStandardDetection"},
    {IPlayerImpl::ATV_FORCE_VIDEO_STANDARD, "ForceVideoStandard"},
    {IPlayerImpl::DTV_GET_AUDIO_INFO, "getAudioInfo"},
    {IPlayerImpl::DTV_GET_RF_INFO, "getRfInfo"},
    {IPlayerImpl::DTV_PLAY_CURRENT_PROGRAM, "playCurrentProgram"},
    {IPlayerImpl::DTV_SET_MANUALTUNE_BY_FREQ, "setManualTuneByFreq"},
    {IPlayerImpl::DTV_SET_MANUALTUNE_BY_RF, "setManualTuneByRf"},
    {IPlayerImpl::DTV_SWITCH_AUDIO_TRACK, "switchAudioTrack"},
    {IPlayerImpl::DTV_SET_AUDIO_MODE, "setAudioMode"},
    {IPlayerImpl::DVB_GET_CURRENT_MUXINFO, "getCurrentMuxInfo"},
    {IPlayerImpl::DVB_GET_DTV_ROUNTCOUNT, "getDtvRouteCount"},
    {IPlayerImpl::DVB_MUXINFO_BY_PROGRAMNUMBER, "getMuxInfoByProgramNumber"},
    {IPlayerImpl::DVB_SET_DTV_ROUNTE, "setDtvRoute"},
    {IPlayerImpl::DVB_SET_FAVORITE_REGION, "setFavoriteRegion"},
    {IPlayerImpl::DVB_SWITCH_DTV_ROUNTE, "switchDtvRoute"},
    {IPlayerImpl::DVB_UNLOCK_CHANNEL, "unlockChannel"},
    {IPlayerImpl::DVB_GET_COUNTRYCODE, "getCountryCode"},
    {IPlayerImpl::DVB_SET_COUNTRY, "setCountry"},
    {IPlayerImpl::DVB_SET_PARENTAL, "setParental"},
    {IPlayerImpl::DVB_GET_LANGUAGECODE, "getLanguageCode"},
    {IPlayerImpl::DVB_ENABLE_AUTOCLOCK, "enableAutoClock"},
    {IPlayerImpl::DVB_DISABLE_AUTOCLOCK, "disableAutoClock"},
    {IPlayerImpl::DVB_SET_TIMEZONE, "setTimeZone"},
    {IPlayerImpl::TVPLAYER_GETMHEG5PFGCONTENT, "getMheg5PfgContent"},
    {IPlayerImpl::PLATER_SET_DEBUGMODE, "setDebugMode"},
    {IPlayerImpl::DVB_GET_CURRENT_SIGNAL_INFORMATION, "getCurrentSignalInformation"},
    {IPlayerImpl::DVB_GET_NIT_FREQ_BY_DTV_REGION, "getNitFrequencyByDtvRegion"},
    {IPlayerImpl::DVB_GET_CHINA_DVBC_REGION, "getChinaDvbcRegion"},
    {IPlayerImpl::DVB_SET_CHINA_DVBC_REGION, "setChinaDvbcRegion"},
    {IPlayerImpl::ISDB_AUTO_START_APPLICATION, "autostartApplication"},
    {IPlayerImpl::ISDB_START_APPLICATION, "startApplication"},
    {IPlayerImpl::ISDB_STOP_APPLICATION, "stopApplication"},
    {IPlayerImpl::ISDB_ENABLE_GINGA, "enableGinga"},
    {IPlayerImpl::ISDB_DISABLE_GINGA, "disableGigna"},
    {IPlayerImpl::ISDB_IS_GINGA_ENABLED, "isGingaEnabled"},
    {IPlayerImpl::ISDB_IS_GINGA_RUNNING, "isGingaRunning"},
    {IPlayerImpl::ISDB_PROCESS_KEY, "processKey"},
    {IPlayerImpl::ATSC_SET_VCHIP_GUIDELINE, "setVChipGuideline"},
    {IPlayerImpl::ATSC_GET_VCHIP_BLOCK_STATUS, "getCurrentVChipBlockStatus"},
    {IPlayerImpl::ATSC_ENTER_PASS_TO_UNLOCK_UNRATED_BY_USER, "enterPassToUnlockUnratedByUser"},
    {IPlayerImpl::ATSC_GET_CURRNET_RATING_INFORMATION, "getCurrentRatingInformation"},
    {IPlayerImpl::ATSC_SET_AUDIO_MUTE, "setAudioMute"},
    {IPlayerImpl::ATSC_ENTER_PASS_TO_UNLOCK_BY_USER, "enterPassToUnlockByUser"},
    {IPlayerImpl::ATSC_GET_RRT_INFORMATION, "getRrtInformation"},
    {IPlayerImpl::ATSC_SET_ANTENNATYPE, "setAntennaType"},
    {IPlayerImpl::DTV_GET_DEMOD_VERSION, "getDTVDemodVersion"},
    {IPlayerImpl::ISDB_GET_ANTENNA_TYPE, "getAntennaType"},
    {IPlayerImpl::TVPLAYER_SET_CC_MODE, "setCcMode"},
    {IPlayerImpl::TVPLAYER_GET_CC_MODE, "getCcMode"},
    {IPlayerImpl::TVPLAYER_OPEN_PAT, "openPAT"},
    {IPlayerImpl::TVPLAYER_GET_STATUS, "getStatus"},
    {IPlayerImpl::TVPLAYER_EXIT_PREVIEW_CC, "exitPreviewCC"},
    {IPlayerImpl::TVPLAYER_CREAT_PREVIEW_CC_WINDOW, "createPreviewCCWindow"},
    {IPlayerImpl::TVPLAYER_DRAW_PREVIEW_CC, "drawPreviewCC"},
    {IPlayerImpl::TVPLAYER_SET_AUTO_SYNC, "setAutoSync"},
    {IPlayerImpl::TVPLAYER_GET_AIRCHANNEL_TYPE, "getAirChannelType"},
    {IPlayerImpl::ISDB_GET_APPLICATION_LIST, "getGingaApps"},
    {IPlayerImpl::ISDB_SET_CURRENT_EVENT_STATUS, "setCurrentEventStatus"},
    {IPlayerImpl::ISDB_GET_CURRENT_EVENT_STATUS, "getCurrentEventStatus"},
    {IPlayerImpl::DTV_GET_DEMOD_DVBT_INFO, "GetDemodDVBTInfo"},
    {IPlayerImpl::DTV_GET_DEMOD_DVBC_INFO, "GetDemodDVBCInfo"},
    {IPlayerImpl::ISDB_GET_DTV_LOGO_DATA, "getLogoData"},
    {IPlayerImpl::ATSC_GET_VCHIP_RATING, "getVChipRatingInfo"},
    {IPlayerImpl::ATSC_SET_EAS_PROGRESS_DONE, "setEasProgressDone"},
    {IPlayerImpl::ATSC_GET_EAS_PROGRESS_SATUS, "getEasProgressSatus"},
    {IPlayerImpl::ATSC_SET_EAS_AUDIOO_DESIRED, "setEasAudioDesired"},
    {IPlayerImpl::ATSC_GET_EAS_IN_PROGRESS, "getEASInProgress"},
    {IPlayerImpl::DTV_CHANGE_MANUALSCAN_RF, "changeManualScanRF"},
    {IPlayerImpl::TVPLAYER_SEND_MHEG5_IS_MHEG5_RUNNING, "isMheg5Running"},
    {IPlayerImpl::DVBS_GET_CURRENT_SATELLITE_COUNT, "getCurrentSatelliteCount"},
    {IPlayerImpl::DVBS_GET_SATELLITE_INFO, "getSatelliteInfo"},
    {IPlayerImpl::DVBS_GET_CURRENT_SATELLITE_NUMBER, "getCurrentSatelliteNumber"},
    {IPlayerImpl::DVBS_SET_CURRENT_SATELLITE_NUMBER, "setCurrentSatelliteNumber"},
    {IPlayerImpl::DVBS_GET_TRANSPONDER_COUNT, "getTransponderCount"},
    {IPlayerImpl::DVBS_GET_CURRENT_TRANSPONDER_NUMBER, "getCurrentTransponderNumber"},
    {IPlayerImpl::DVBS_SET_CURRENT_TRANSPONDER_NUMBER, "setCurrentTransponderNumber"},
    {IPlayerImpl::DVBS_GET_TRANSPONDER_INFO, "getTransponderInfo"},
    {IPlayerImpl::DVBS_UPDATE_SATELLITE_INFO, "updateSatelliteInfo"},
    {IPlayerImpl::DVBS_UPDATE_TRANSPONDER_INFO, "updateTransponderInfo"},
    {IPlayerImpl::DVBS_ADD_SATELLITE_INFO, "addSatelliteInfo"},
    {IPlayerImpl::DVBS_ADD_TRANSPONDER_INFO, "addTransponderInfo"},
    {IPlayerImpl::DVBS_DELETE_SATELLITE_INFO, "deleteSatelliteInfo"},
    {IPlayerImpl::DVBS_DELETE_TRANSPONDER_INFO, "deleteTransponderInfo"},
    {IPlayerImpl::DVBS_VERIFY_SLOT_FREQUENCY, "verifySlotFrequency"},
    {IPlayerImpl::DVBS_SET_DISH_LNB_POWER_MODE, "setDishLNBPowerMode"},
    {IPlayerImpl::DVBS_SET_DISH_22K_MODE, "setDish22KMode"},
    {IPlayerImpl::DVBS_SET_DISH_TONEBURST_MODE, "setDishToneburstMode"},
    {IPlayerImpl::DVBS_SET_DISEQC_SWITCHPORT, "setDiSEqCSwitchPort"},
    {IPlayerImpl::DVBS_SEND_DISEQC_MOTOR_CMD, "sendDiSEqCMotorCommand"},
    {IPlayerImpl::DVBS_GET_USER_LOCATION_COUNT, "getUserLocationCount"},
    {IPlayerImpl::DVBS_GET_USER_LOCATION_INFO, "getUserLocationInfo"},
    {IPlayerImpl::DVB_IS_HBBTV_ENABLED, "isHbbTVEnabled"},
    {IPlayerImpl::DVB_IS_ANY_HBBTV_APP_RUNNING, "isAnyHbbTVApplicationRunning"},
    {IPlayerImpl::DVB_HBBTV_KEY_HANDLER, "hbbtvKeyHandler"},
    {IPlayerImpl::DVB_SET_COOKIES_ENABLED_ATTRIBUTE, "setCookiesEnabledAttribute"},
};

// Runs while the program's static objects are set up, and must stay below kOperations, which has
// to be filled by then. The entries are matched by position, so their order matters. Compared with
// the channel service, this one also supplies the value counts, the scan reports and the signal
// watch.
[[maybe_unused]] const bool registered = registerService(
    {"player", "zorva.PlayerImpl", kOperations, 2, makeEntry, sendEvent, eventValues, sendScanReport, watchSignal});

}  // namespace
}  // namespace tvsim
