// The scan manager service ("zorva.ScanManagerImpl"): starts, pauses, resumes and
// stops the model's scans, keeps the scan parameters and region, and edits the
// analogue channels. Scan progress is reported by the player service.
#include "host/Service.h"

#include <scanmanagerimpl/IScanManagerImpl.h>
#include <scanmanagerimpl/IScanManagerImplClient.h>
#include <scanmanagerimpl/IScanManagerImplService.h>

namespace tvsim {
namespace {

using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;

// getAtvProgramInfo / setAtvProgramInfo commands.
constexpr int32_t kAtvInfoFrequency = 0;
// getProgramControl / setProgramControl commands.
constexpr int32_t kControlCurrentChannel = 0;  // get: its number; set: select programNo
// setProgramControl accepts only command 0, so sending this one there returns false and changes
// nothing.
constexpr int32_t kControlChannelCount = 1;    // get only

// The calls that read or change the set do so through a lambda handed to set(), whose result
// becomes the answer. The class has no fields of its own: the scan state lives in SetState, and
// the analogue and digital calls share the single s.scan. Its kind therefore decides whether a
// pause, resume or end call applies to the scan at hand.
class ScanManagerSession : public Session<BnScanManagerImpl> {
public:
    using Session::Session;

    void disconnect() override { releaseClient(); }

    bool getSmartScanMode() override {
        return set([](SetState& s) { return s.scan.smartScanMode; });
    }
    bool isScanning() override {
        // Not split by kind: an analogue scan and a digital one are reported the same way.
        return set([](SetState& s) { return s.isScanning(); });
    }
    void setSmartScanMode(bool mode) override {
        set([&](SetState& s) { s.scan.smartScanMode = mode; });
    }
    bool UpdateSameProgram(bool) override { return true; }

    // ---- analogue scans
    bool setAutoTuningEnd() override {
        set([](SetState& s) {
            // The kind test keeps this call from ending a digital scan; stopScan below is the call
            // that ends either sort.
            if (isAnalogue(s.scan.kind)) s.stopScan();
        });
        // Also true when the kind was digital and nothing was stopped, so the result does not tell
        // whether a scan ended.
        return true;
    }
    bool setAutoTuningPause() override {
        // The && makes the kind test a guard: with a digital kind the answer is false and
        // SetState::pauseScan is never reached. With an analogue kind its own result is passed on.
        return set([](SetState& s) { return isAnalogue(s.scan.kind) && s.pauseScan(); });
    }
    bool setAutoTuningResume() override {
        return set([](SetState& s) { return isAnalogue(s.scan.kind) && s.resumeScan(); });
    }
    bool setAutoTuningStart(int32_t intervalMs, int32_t startKHz, int32_t endKHz, int32_t state) override {
        set([&](SetState& s) { s.startAtvScan(intervalMs, startKHz, endKHz, state); });
        // The answer is fixed; the outcome of the start has to be read from isScanning or from the
        // events.
        return true;
    }
    void setManualTuningEnd() override {
        set([](SetState& s) {
            // Narrower than setAutoTuningEnd, which accepts every analogue kind: an automatic
            // analogue scan keeps running when this is called.
            if (s.scan.kind == ScanKind::kAtvManual) s.stopScan();
        });
    }
    bool setManualTuningStart(int32_t intervalMs, int32_t frequencyKHz, int32_t mode) override {
        set([&](SetState& s) { s.startAtvManualScan(intervalMs, frequencyKHz, mode); });
        return true;
    }
    // Tunes the analogue channel numbered majorNo (minorNo is not looked at).
    void startNtscDirectTune(int32_t majorNo, int32_t) override {
        set([&](SetState& s) { s.selectProgram(majorNo, kServiceAtv); });
    }
    int32_t getCurrentFrequency() override {
        return set([](SetState& s) { return s.currentFrequency(); });
    }

    // ---- analogue channels, by number
    int32_t getAtvProgramInfo(int32_t command, int32_t number) override {
        return set([&](SetState& s) {
            const Channel* c = s.findProgram(number, kServiceAtv);
            // 0 covers two cases, no channel with that number and a command other than
            // kAtvInfoFrequency. Command 1 on an existing channel gives 0, just as command 0 on an
            // unknown number does.
            return c != nullptr && command == kAtvInfoFrequency ? c->frequency : 0;
        });
    }
    bool setAtvProgramInfo(int32_t command, int32_t number, int32_t value) override {
        return set([&](SetState& s) {
            // The pointer refers to the channel held in SetState, so writing through it edits the
            // stored channel directly. It is used only inside the lambda and must not be kept
            // beyond it.
            Channel* c = s.findProgram(number, kServiceAtv);
            // Both checks come before the write, so a false answer means the channel was left as
            // it was.
            if (c == nullptr || command != kAtvInfoFrequency) return false;
            c->frequency = value;
            return true;
        });
    }
    void getAtvStationName(int32_t number, String8& name) override {
        name = set([&](SetState& s) {
            const Channel* c = s.findProgram(number, kServiceAtv);
            // Builds the String8 inside the lambda, while the channel pointer is still in use;
            // what leaves is a separate string. An unknown number gives an empty name, the same as
            // a channel whose name is empty.
            return String8(c != nullptr ? c->name.c_str() : "");
        });
    }
    bool setAtvStationName(int32_t number, String8& name) override {
        return set([&](SetState& s) {
            Channel* c = s.findProgram(number, kServiceAtv);
            if (c != nullptr) c->name = name.c_str();
            // True means the number was found; an empty name is stored like any other.
            return c != nullptr;
        });
    }
    int32_t getProgramControl(int32_t command, int32_t, int32_t) override {
        return set([&](SetState& s) {
            if (command == kControlChannelCount) return s.programCount(kCountAtv);
            if (command != kControlCurrentChannel) return 0;
            // Asks for the current entry of the analogue list. If there is none, the optional is
            // empty and the next line answers 0, which is also the answer to an unknown command.
            const std::optional<ProgramView> c = s.current(List::kAnalogue);
            return c ? c->channel.number : 0;
        });
    }
    bool setProgramControl(int32_t command, int32_t number, int32_t) override {
        return set([&](SetState& s) {
            // The command is tested first, so selectProgram runs only for command 0. For example,
            // (0, 5) tries to select analogue channel 5 and returns whether that worked, while (1,
            // 5) returns false without touching the selection.
            return command == kControlCurrentChannel && s.selectProgram(number, kServiceAtv);
        });
    }
    int32_t commondCmd(int32_t, int32_t, int32_t) override { return 0; }
    void getAtvProgramMiscInfo(int32_t number, AtvProgramData& data) override {
        // Copies the whole channel out of SetState, so the reply can be filled after set() has
        // returned without holding a pointer into the state.
        const std::optional<Channel> found = set([&](SetState& s) -> std::optional<Channel> {
            const Channel* c = s.findProgram(number, kServiceAtv);
            return c != nullptr ? std::optional<Channel>(*c) : std::nullopt;
        });
        // These defaults are written before the not-found exit, so a missing channel yields a
        // cleared record and not whatever the caller's data held before.
        data.finetune = 0;
        for (int16_t& page : data.listPage) page = 0;
        // Resets the whole struct first, because the lines below assign only some of its members.
        data.misc = AtvMisc{};
        data.name = String8(found ? found->name.c_str() : "");
        // pll carries the stored frequency unchanged, the same value getAtvProgramInfo returns for
        // command 0; setAtvProgramMiscInfo writes it back.
        data.pll = found ? found->frequency : 0;
        data.sort = 0;
        if (!found) return;
        // A constant for every channel found, not a stored setting; setAtvProgramMiscInfo does not
        // read it.
        data.misc.bIsAutoColorSystem = true;
        data.misc.isHide = found->hidden;
        data.misc.isLock = found->locked;
        data.misc.isSkip = found->skipped;
        // Narrowed to 16 bits, so only numbers up to 32767 are reported unchanged. The favourite
        // value below is narrowed to 8 bits, with a limit of 127.
        data.misc.u8ChannelNumber = int16_t(found->number);
        data.misc.u8Favorite = int8_t(found->favorite);
    }
    // Overwrites six stored values at once: name, frequency, the three flags and the favourite
    // value. A caller changing one of them should start from the record getAtvProgramMiscInfo
    // filled, since a blank record would also clear the name and set the frequency to 0. The
    // remaining fields, u8ChannelNumber among them, are not read, so a channel cannot be
    // renumbered here.
    bool setAtvProgramMiscInfo(int32_t number, AtvProgramData& data) override {
        return set([&](SetState& s) {
            Channel* c = s.findProgram(number, kServiceAtv);
            if (c == nullptr) return false;
            c->name = data.name.c_str();
            c->frequency = data.pll;
            c->hidden = data.misc.isHide;
            c->locked = data.misc.isLock;
            c->skipped = data.misc.isSkip;
            c->favorite = data.misc.u8Favorite;
            return true;
        });
    }
    int32_t getNtscAntenna() override {
        return set([](SetState& s) { return s.scan.ntscAntenna; });
    }
    bool setNtscAntenna(int32_t antenna) override {
        set([&](SetState& s) { s.scan.ntscAntenna = antenna; });
        return true;
    }
    bool connectDatabase(int32_t) override { return true; }

    // ---- digital scans
    // The simulated region has no networks to choose from.
    void getRegionNetworks(DtvNetworkRegionInfo& info) override { info.networkRegionsCount = 0; }
    bool pauseScan() override {
        // The counterpart of setAutoTuningPause for digital scans. isScanning is tested as well
        // because a kind that is not analogue does not by itself prove that a scan runs. During an
        // analogue scan the second test fails, so the answer is false and that scan goes on.
        return set([](SetState& s) { return s.isScanning() && !isAnalogue(s.scan.kind) && s.pauseScan(); });
    }
    bool resumeScan() override {
        return set([](SetState& s) { return s.isScanning() && !isAnalogue(s.scan.kind) && s.resumeScan(); });
    }
    bool setBandwidth(int32_t bandwidth) override {
        set([&](SetState& s) { s.scan.bandwidth = bandwidth; });
        return true;
    }
    // The void start calls drop the result of start(), which is true in any case.
    void startAutoScan() override { start(ScanKind::kDtvAuto); }
    void startAutoUpdateScan() override { start(ScanKind::kDtvUpdate); }
    bool startFullScan() override { return start(ScanKind::kDtvFull); }
    bool startManualScan() override { return start(ScanKind::kDtvManual); }
    void startStandbyScan() override { start(ScanKind::kDtvStandby); }
    bool startQuickScan() override { return start(ScanKind::kDtvQuick); }
    // Ends whatever scan runs; true also when none did (the set is not scanning).
    bool stopScan() override {
        set([](SetState& s) { s.stopScan(); });
        return true;
    }
    // tvsim's form of this pass-through (README.md): no request after the token; reply
    // the region as String8 country code and i32 primary, secondary, tertiary.
    status_t _getRegionInfo(const Parcel&, Parcel* reply) override {
        // Takes a copy of the region, so the parcel is written after set() has returned and all
        // four values come from the same moment.
        const ScanRegion region = set([](SetState& s) { return s.scan.region; });
        reply->writeString8(String8(region.countryCode.c_str()));
        reply->writeInt32(region.primary);
        reply->writeInt32(region.secondary);
        reply->writeInt32(region.tertiary);
        return android::NO_ERROR;
    }
    int32_t getDefaultHomingChannelFrequency() override {
        // There is no separate homing setting: this is the nitFrequency that setScanParam stored.
        return set([](SetState& s) { return s.scan.parameters.nitFrequency; });
    }
    int32_t getDefaultNetworkId() override {
        return set([](SetState& s) { return int32_t(s.scan.parameters.networkId); });
    }
    void setCableOperator(int32_t op) override {
        set([&](SetState& s) { s.scan.cableOperator = op; });
    }
    bool setScanParam(int16_t symbolRate, int32_t constellation, int32_t nitFrequency, int32_t endFrequency,
                      int16_t networkId, bool persist) override {
        set([&](SetState& s) {
            // Replaces all six parameters together. The braces assign by position, so this order
            // must match the order of the struct's members; a swap between two integers could go
            // unnoticed by the compiler.
            s.scan.parameters = {symbolRate, constellation, nitFrequency, endFrequency, networkId, persist};
        });
        return true;
    }
    bool resolveConflictLcn() override { return true; }
    bool setRegion(String8 countryCode, int16_t primary, int16_t secondary, int16_t tertiary) override {
        set([&](SetState& s) { s.scan.region = {countryCode.c_str(), primary, secondary, tertiary}; });
        // The region is likewise replaced as a whole; _getRegionInfo reads it back.
        return true;
    }
    void setDebugMode(bool) override {}
    // No satellite tuner: the parameters are not taken (the stub turns false into status 0).
    bool setDvbsScanParam(const Parcel&, Parcel*) override { return false; }

private:
    // Shared by the six digital start calls. Only the kind is passed on, so anything else the scan
    // uses has to be in SetState beforehand. The result is true whatever startDtvScan did.
    bool start(ScanKind kind) {
        set([&](SetState& s) { s.startDtvScan(kind); });
        return true;
    }
};

using ScanManagerEntry =
    Entry<BnScanManagerImplService, ScanManagerSession, IScanManagerImpl, IScanManagerImplClient>;

// The factory passed to registerService below. The returned sp takes a strong reference to the new
// entry, so it is owned from the start.
sp<android::IBinder> makeEntry(const std::shared_ptr<ServiceContext>& context) {
    return new ScanManagerEntry(context);
}

std::string sendEvent(const sp<android::IBinder>& callback, uint32_t code, const std::vector<int32_t>& v) {
    // This event goes through the typed client proxy and needs at least three values in v, as
    // operator[] does not check the size. All other codes are sent by sendRawEvent with the
    // client's descriptor.
    if (code == IScanManagerImplClient::EVENT_NOTIFY_TEMPLATE) {
        android::interface_cast<IScanManagerImplClient>(callback)->PostEvent_Template(v[0], v[1], v[2]);
        return "";
    }
    return sendRawEvent(callback, IScanManagerImplClient::descriptor, code, v);
}

// Pairs each transaction code with the name of the session method that answers it, spelled exactly
// as declared, including "commondCmd" and "_getRegionInfo". A new operation needs a row here as
// well as its method.
const std::vector<OperationName> kOperations = {
    {IScanManagerImpl::DISCONNECT, "disconnect"},
    {IScanManagerImpl::SCANMANAGER_GET_SMART_SCAN_MODE, "getSmartScanMode"},
    {IScanManagerImpl::SCANMANAGER_IS_SCANNING, "isScanning"},
    {IScanManagerImpl::SCANMANAGER_SET_SMART_SCAN_MODE, "setSmartScanMode"},
    {IScanManagerImpl::ATVSCANMANAGER_AUTO_TUNING_END, "setAutoTuningEnd"},
    {IScanManagerImpl::ATVSCANMANAGER_AUTO_TUNING_PAUSE, "setAutoTuningPause"},
    {IScanManagerImpl::ATVSCANMANAGER_AUTO_TUNING_RESUME, "setAutoTuningResume"},
    {IScanManagerImpl::ATVSCANMANAGER_AUTO_TUNING_START, "setAutoTuningStart"},
    {IScanManagerImpl::ATVSCANMANAGER_MANUAL_TUNING_END, "setManualTuningEnd"},
    {IScanManagerImpl::ATVSCANMANAGER_MANUAL_TUNING_START, "setManualTuningStart"},
    {IScanManagerImpl::ATVSCANMANAGER_START_NTSC_DIRECT_TUNE, "startNtscDirectTune"},
    {IScanManagerImpl::ATVSCANMANAGER_GET_CURRENT_FREQ, "getCurrentFrequency"},
    {IScanManagerImpl::ATVSCANMANAGER_GET_PROG_INFO, "getAtvProgramInfo"},
    {IScanManagerImpl::ATVSCANMANAGER_SET_PROG_INFO, "setAtvProgramInfo"},
    {IScanManagerImpl::ATVSCANMANAGER_GET_STATION_NAME, "getAtvStationName"},
    {IScanManagerImpl::ATVSCANMANAGER_SET_STATION_NAME, "setAtvStationName"},
    {IScanManagerImpl::ATVSCANMANAGER_GET_PROG_CTRL, "getProgramControl"},
    {IScanManagerImpl::ATVSCANMANAGER_SET_PROG_CTRL, "setProgramControl"},
    {IScanManagerImpl::ATVSCANMANAGER_GET_PROG_MISC_INFO, "getAtvProgramMiscInfo"},
    {IScanManagerImpl::ATVSCANMANAGER_SET_PROG_MISC_INFO, "setAtvProgramMiscInfo"},
    {IScanManagerImpl::ATVSCANMANAGER_GETNTSCANTENNA, "getNtscAntenna"},
    {IScanManagerImpl::ATVSCANMANAGER_SETNTSCANTENNA, "setNtscAntenna"},
    {IScanManagerImpl::DTVSCANMANAGER_GET_REGION_NETWORKS, "getRegionNetworks"},
    {IScanManagerImpl::DTVSCANMANAGER_PAUSE_SCAN, "pauseScan"},
    {IScanManagerImpl::DTVSCANMANAGER_RESUME_SCAN, "resumeScan"},
    {IScanManagerImpl::DTVSCANMANAGER_SET_BANDWIDTH, "setBandwidth"},
    {IScanManagerImpl::DTVSCANMANAGER_START_AUTO_SCAN, "startAutoScan"},
    {IScanManagerImpl::DTVSCANMANAGER_START_AUTO_UPDATE_SCAN, "startAutoUpdateScan"},
    {IScanManagerImpl::DTVSCANMANAGER_START_FULL_SCAN, "startFullScan"},
    {IScanManagerImpl::DTVSCANMANAGER_START_MANUAL_SCAN, "startManualScan"},
    {IScanManagerImpl::DTVSCANMANAGER_START_STANDBY_SCAN, "startStandbyScan"},
    {IScanManagerImpl::DTVSCANMANAGER_STOP_SCAN, "stopScan"},
    {IScanManagerImpl::DTVSCANMANAGER_GET_REGION_INFO, "_getRegionInfo"},
    {IScanManagerImpl::DVBSCANMANAGER_GET_DEFAULT_HOMING_CHANNEL_FREQ, "getDefaultHomingChannelFrequency"},
    {IScanManagerImpl::DVBSCANMANAGER_GET_DEFAULT_NETWORK_ID, "getDefaultNetworkId"},
    {IScanManagerImpl::DVBSCANMANAGER_SET_CABLE_OPERATOR, "setCableOperator"},
    {IScanManagerImpl::DVBSCANMANAGER_SET_SCAN_PARAM, "setScanParam"},
    {IScanManagerImpl::DVBSCANMANAGER_START_QUICK_SCAN, "startQuickScan"},
    {IScanManagerImpl::DVBSCANMANAGER_RESOLVE_CONFLICT_LCN, "resolveConflictLcn"},
    {IScanManagerImpl::DVBSCANMANAGER_SET_REGION, "setRegion"},
    {IScanManagerImpl::SETDEBUGMODE, "setDebugMode"},
    {IScanManagerImpl::ATVSCANMANAGER_CONNECTDATABASE, "connectDatabase"},
    {IScanManagerImpl::ATVSCANMANAGER_COMMOND_CMD, "commondCmd"},
    {IScanManagerImpl::DVBSCANMANAGER_UPDATE_SAME_PROGRAM, "UpdateSameProgram"},
    {IScanManagerImpl::DVBSCANMANAGER_SET_DVBS_SCAN_PARAM, "setDvbsScanParam"},
};

// Registration happens as a side effect of initialising this constant, whose value nothing here
// reads, hence maybe_unused. It must stay below kOperations: within one source file such objects
// are initialised in order of definition, so the table is filled before it is handed over.
[[maybe_unused]] const bool registered =
    registerService({"scan", "zorva.ScanManagerImpl", kOperations, 3, makeEntry, sendEvent});

}  // namespace
}  // namespace tvsim
