// The simulated television set: input source, route, stored channels and the
// system-level state behind the services. Plain data with the operations the
// services perform on it; Model (Model.h) guards one instance with a lock.
#pragma once

#include "ByteStore.h"
#include "Scan.h"
#include "SetClock.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tvsim {

// Input sources as the TV manager numbers them.
namespace source {
constexpr int32_t kAtv = 1;
constexpr int32_t kHdmi = 23;
constexpr int32_t kDtv = 28;
constexpr int32_t kNone = 37;
constexpr int kTableSize = 38;  // entries of the source list
}  // namespace source

// Service types carried in a program's serviceType.
enum ServiceType : int16_t { kServiceAtv = 0, kServiceDtv = 1, kServiceRadio = 2, kServiceData = 3 };

// getProgramCount's count types.
enum CountType : int32_t {
    kCountAtvDtv = 0,
    kCountAtv = 1,
    kCountDtv = 2,
    kCountDtvTv = 3,
    kCountDtvRadio = 4,
    kCountDtvData = 5,
};

// programUp/programDown's loop types.
enum LoopType : int32_t {
    kLoopAll = 0,
    kLoopAtv = 1,
    kLoopDtv = 2,
    kLoopDtvTv = 3,
    kLoopDtvRadio = 4,
    kLoopDtvData = 5,
    kLoopAllNoCycle = 6,
    kLoopAtvNoCycle = 7,
    kLoopDtvNoCycle = 8,
};

// getProgramInfo's query types.
enum InfoType : int32_t {
    kInfoCurrent = 0,
    kInfoPrevious = 1,
    kInfoNext = 2,
    kInfoDatabaseIndex = 3,
    kInfoProgramNumber = 4,
    kInfoPreviousByNumber = 5,
    kInfoNextByNumber = 6,
};

// changeToFirstService's input types.
enum FirstServiceType : int32_t { kFirstAll = 0, kFirstDtv = 1, kFirstAtv = 2 };

// Program attributes of get/setProgramAttribute.
enum Attribute : int32_t {
    kAttrDelete = 0,
    kAttrLock = 1,
    kAttrSkip = 2,
    kAttrHide = 3,
    kAttrScramble = 4,
    kAttrVisible = 5,
};

enum class ChannelChange {
    kShows,  // programUp/programDown move to the next channel at once
    kNever,  // they are accepted and nothing changes (the agent's retry path)
};

struct Channel {
    int32_t number = 0;
    int16_t serviceType = kServiceDtv;
    std::string name;
    int32_t frequency = 0;  // kHz
    bool signalStable = true;
    int32_t progId = 0;
    int32_t serviceId = 0;
    int32_t transportStreamId = 0;
    uint16_t majorNum = 0;
    uint16_t minorNum = 0;
    int16_t rfChannel = 0;
    int16_t favorite = 0;  // one bit per favourite list
    int32_t antennaType = 0;
    int32_t screenMuteStatus = 0;
    bool deleted = false;
    bool locked = false;
    bool skipped = false;
    bool hidden = false;
    bool scrambled = false;
    bool visible = true;
};

enum class List { kAnalogue = 0, kDigital = 1 };

// The scenario's scans: pace, steps, ending, and the channels that are there to find.
struct ScanScenario {
    uint32_t stepMs = 250;
    uint32_t steps = 12;
    ScanEnd end = ScanEnd::kComplete;
    uint32_t earlyAfter = 6;  // steps an early-ending scan reports
    std::vector<Channel> analogue;
    std::vector<Channel> digital;
};

// The player's own settings.
struct PlayerState {
    int32_t country = 0;
    int8_t parentalRating = 0;
    bool autoClock = true;
    int32_t audioTrack = 0;
    int32_t audioMode = 0;
    int32_t favoriteRegion = 0;
    int32_t chinaDvbcRegion = 0;
    uint8_t ccMode = 0;
    uint16_t antennaType = 0;
    bool mirror = false;
    bool teletextOpen = false;
    bool aftEnabled = true;
    bool autoSync = false;
    bool gingaEnabled = false;
    bool easAudioDesired = false;
    // What the player last reported as tuned, so that it reports each change once.
    struct Tuned {
        int32_t source = -1;
        int16_t serviceType = -1;
        int32_t number = -1;  // -1: no channel (not a TV source, or an empty list)
        int32_t frequency = 0;
        bool stable = false;
        bool operator==(const Tuned& o) const {
            return source == o.source && serviceType == o.serviceType && number == o.number &&
                   frequency == o.frequency && stable == o.stable;
        }
    };
    Tuned tuned;
};

// A channel as reported to a client: the channel and its position in its list.
struct ProgramView {
    Channel channel;
    int32_t queryIndex = 0;
};

// State behind the TV manager's system operations.
struct SystemState {
    std::string boardName;
    std::string panelName;
    std::string softwareVersion;
    int32_t currentGammaTable = 0;
    int32_t totalGammaTables = 0;
    int32_t frcVersion = 0;
    std::array<int32_t, source::kTableSize> sourceList{};  // 1: the source exists on this set
    int32_t subInputSource = source::kNone;
    std::array<int32_t, 6> tvType{};     // TvTypeInfo's six type fields
    std::array<int16_t, 4> routePath{};  // TvTypeInfo's route paths
    bool bootFinished = true;
    bool powerOnLogo = true;
    int32_t powerOnLogoMode = 0;
    bool powerOnMusic = true;
    int32_t envPowerOnLogoMode = 0;
    int32_t envPowerOnMusicMode = 0;
    bool scartOutRgb = false;
    bool sleepMode = false;
    bool noSignalPowerDown = false;
    bool videoMute = false;
    int32_t videoMuteColor = 0;
    int32_t language = 0;
    int16_t defaultDisplay = 0;
    bool debugMode = false;
    bool irEnabled = true;
    bool strMode = false;
    int32_t rebootRequests = 0;
    std::string interfaceCommand;
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> customerIni;
    std::map<std::string, std::string> panelIni;
    std::map<std::string, std::string> compilerFlags;
    std::map<int32_t, int32_t> gpio;
    std::set<int32_t> i2cEnabled;
    std::map<int32_t, uint8_t> sarAdc;
    std::set<int32_t> supportedModules;
    ByteStore spiFlash{16u << 20, 0xff};
    ByteStore flash{128u << 20, 0xff};
    ByteStore eeprom{64u << 10, 0xff};

    SystemState();
};

class SetState {
public:
    SetState();

    // ---- input source and route
    // Switches to `source` when the set has it (source list entry not 0); the TV
    // sources also select the channel list that programUp and friends walk.
    bool setInputSource(int32_t source);
    int32_t inputSource() const { return mInputSource; }
    int32_t route() const { return mRoute; }
    void setRoute(int32_t route) { mRoute = route; }
    // Signal of `source`: the current channel's for the TV sources, else stable unless
    // the source is one of unstableSources.
    bool signalStable(int32_t source) const;

    // ---- channels
    std::vector<Channel>& channels(List list) { return mChannels[int(list)]; }
    const std::vector<Channel>& channels(List list) const { return mChannels[int(list)]; }
    List currentList() const { return mCurrentList; }
    // Positions the current channel of `list` (clamped) and makes it the current list.
    void select(List list, int index);
    // Sets the current channel of `list` (clamped) without making it current or history.
    void position(List list, int index);
    std::optional<ProgramView> current() const { return current(mCurrentList); }
    std::optional<ProgramView> current(List list) const;  // that list's current channel

    int32_t programCount(int32_t countType) const;
    void programUp(int32_t loopType) { step(loopType, +1); }
    void programDown(int32_t loopType) { step(loopType, -1); }
    void returnToPreviousProgram();
    bool changeToFirstService(int32_t inputType);
    std::optional<ProgramView> programInfo(int32_t number, int32_t queryIndex, int16_t serviceType,
                                           int32_t infoType) const;
    std::optional<ProgramView> programAt(int32_t queryIndex) const;  // in the current list
    bool selectProgram(int32_t number, int16_t serviceType);
    bool selectByMajorMinor(uint16_t major, uint16_t minor);
    Channel* findProgram(int32_t number, int16_t serviceType);
    Channel* findByMajorMinor(uint16_t major, uint16_t minor);
    void moveProgram(int32_t from, int32_t to);  // positions in the current list
    void switchPrograms(int32_t progIdA, int32_t progIdB);
    bool attribute(int32_t attribute, const Channel& channel) const;
    void setAttribute(int32_t attribute, Channel& channel, bool value);
    void deleteList(List list);
    bool deleteByRf(int16_t rfChannel);
    // The current channel's lock is lifted; false when the current list is empty.
    bool unlockCurrent();

    // ---- scans (Scan.cpp)
    bool isScanning() const { return scan.kind != ScanKind::kNone; }
    // Whether the scan engine has a step to pace: running, not paused, not holding.
    bool scanStepDue() const { return isScanning() && !scan.paused && !scan.holding; }
    // Starts a scan (a running one is replaced). The analogue sweep covers
    // startKHz..endKHz; an end at or below the start sweeps to the band's end.
    void startAtvScan(int32_t eventIntervalMs, int32_t startKHz, int32_t endKHz, int32_t autoScanState);
    void startAtvManualScan(int32_t eventIntervalMs, int32_t frequencyKHz, int32_t mode);
    void startDtvScan(ScanKind kind);
    bool pauseScan();   // false when no scan runs or it is paused already
    bool resumeScan();  // false when no scan is paused
    void stopScan();
    // Analogue frequency: the scan's while one runs, else the current analogue channel's.
    int32_t currentFrequency() const;
    // The next step of the running scan, or nothing when no step is due (paused, holding,
    // ended). The last step of a complete scan stores the channels it found.
    std::optional<ScanReport> advanceScan();

    ChannelChange channelChange = ChannelChange::kShows;
    // Sources other than ATV and DTV whose signal is not stable.
    std::set<int32_t> unstableSources;
    SystemState system;
    ScanScenario scanScenario;
    ScanState scan;
    SetClock clock;
    PlayerState player;

private:
    void step(int32_t loopType, int direction);
    void clampCurrent();
    // A scan step worked out before it is taken: its report, whether it ends the
    // scan, and what has been found by then.
    struct ScanStep {
        ScanReport report;
        bool last = false;
        std::vector<Channel> found;
    };
    void startScan(ScanKind kind, uint32_t steps);
    ScanStep atvStep(uint32_t step) const;
    ScanStep dtvStep(uint32_t step) const;
    void storeFound(List list, const std::vector<Channel>& found, bool replace);
    const std::vector<Channel>& listFor(int16_t serviceType) const {
        return channels(serviceType == kServiceAtv ? List::kAnalogue : List::kDigital);
    }

    int32_t mInputSource = source::kDtv;
    int32_t mRoute = 0;  // 0 DVB-T, 1 DVB-C, 2 DTMB; a scenario may give any other value
    std::array<std::vector<Channel>, 2> mChannels;
    std::array<int, 2> mCurrent{0, 0};
    List mCurrentList = List::kDigital;
    List mPreviousList = List::kDigital;
    int mPrevious = -1;  // channel before the last change, in mPreviousList
};

}  // namespace tvsim
