// Proxy and stub of IScanManagerImpl. Ordinary rows are written once through the
// helper pair, rows with out-parameters through serveOut; the two pass-through rows
// are written out.
#include <scanmanagerimpl/IScanManagerImpl.h>

#include <servicekit/Marshal.h>
#include <servicekit/Trace.h>

#include <algorithm>

using namespace android;

// Carries the scan manager interface across Binder in both directions: the proxy turns a method
// call into a transaction, and the stub's onTransact finds the method for the code and runs it on
// the local object. Both ends marshal through the record definitions here, so the field order in
// them is the wire format and has to be the same in both processes. Ordinary methods pair call
// with serve, methods that fill an argument pair callForOut with serveOut, and two methods hand
// raw parcels through. Traced codes are logged before the request is built on one side and before
// it is dispatched on the other.
SERVICEKIT_RECORD(AtvMisc, r.bIsAutoColorSystem, r.eAudioMode, r.eAudioStandard, r.eMedium, r.eVideoStandard,
                  r.eVolumeCompensation, r.isAutoFrequencyTuning, r.isDirectTuned, r.isDualAudioSelected,
                  r.isHide, r.isLock, r.isRealtimeAudioDetectionEnabled, r.isSkip,
                  r.u8AutoFrequencyTuningOffset, r.u8ChannelNumber, r.u8Favorite, r.unused);
// The misc block travels last, after the fields that follow it in memory.
SERVICEKIT_RECORD(AtvProgramData, r.finetune, r.listPage, r.name, r.pll, r.sort, r.misc);
// The name travels before the id, although nothing in the parcel marks which is which. kEntryWords
// below depends on this list: a field added here raises the smallest size of an entry.
SERVICEKIT_RECORD(DtvNetworkRegion, r.NetworkName, r.NetworkID);

// The count, then that many entries. Neither end goes past the record's capacity: a
// larger count is sent and kept as the capacity, and a reader also stops where the
// parcel holds no further entry, so the count always tells the entries received.
template <>
struct servicekit::Wire<DtvNetworkRegionInfo> {
    // A lower bound in parcel words, since a name with characters in it takes more room. The
    // reader uses it to decide whether one more entry can still follow.
    static constexpr int kEntryWords = 2;  // at least a string length and the id

    // Sends a negative count as it is, with no entries after it, because the loop does not run. A
    // count above the capacity is cut before it is written, so the number on the wire agrees with
    // the entries behind it.
    static void write(Parcel& p, const DtvNetworkRegionInfo& r) {
        // The explicit int16_t brings both operands to one type, as std::min needs, and keeps the
        // count at the width that read expects. With a count three above the capacity, the
        // capacity is sent and the last three are dropped.
        const int16_t count = std::min<int16_t>(r.networkRegionsCount, DtvNetworkRegionInfo::kCapacity);
        put(p, count);
        for (int k = 0; k < count; ++k) put(p, r.dtvNetworkRegion[k]);
    }
    // Fills the caller's record in place. Slots behind the last entry received keep what they held
    // before, so only the first networkRegionsCount entries may be used.
    static void read(const Parcel& p, DtvNetworkRegionInfo& r) {
        // The qualification is needed: inside this struct a plain read would find the member
        // function being defined here and not the library's template.
        const int16_t count = servicekit::read<int16_t>(p);
        // Declared outside the loop because the number of entries really read becomes the stored
        // count.
        int k = 0;
        // The room check is repeated before each entry, since names differ in length and the space
        // used is known only after an entry is read. The capacity bound keeps a large count from
        // the sender from writing past the array.
        for (; k < std::min<int>(count, DtvNetworkRegionInfo::kCapacity) && countFits(p, kEntryWords); ++k)
            get(p, r.dtvNetworkRegion[k]);
        // A count of 5 with only three entries in the parcel is stored as 3, and a positive count
        // with nothing behind it as 0. Zero and negative counts are kept unchanged, so a sender's
        // -1 arrives as -1.
        r.networkRegionsCount = count > 0 ? int16_t(k) : count;
    }
};

// Defines the descriptor and asInterface. The string is the token that checkInterface compares, so
// changing it on one side makes the other refuse requests. asInterface gives back the local object
// within the same process and builds a BpScanManagerImpl around a remote binder.
IMPLEMENT_META_INTERFACE(ScanManagerImpl, "zorva.IScanManagerImpl");

namespace {

using Call = servicekit::Call<IScanManagerImpl>;

// The code's enumerator as the trace lines show it; none for DISCONNECT, SETDEBUGMODE
// and codes outside the interface.
const char* traceName(uint32_t code) {
    // Returns string literals, so the pointer stays valid for as long as the library is loaded. A
    // code added to the interface shows up in the traces only once it has a row here; a second row
    // for the same code does not compile.
    switch (code) {
// The macro's parameter replaces the word after the scope operator as well, so the label is the
// row's enumerator and not the switch variable of the same name. Label and text come from one
// spelling and cannot drift apart.
#define TRACED(code) \
    case IScanManagerImpl::code: \
        return #code;
        TRACED(SCANMANAGER_GET_SMART_SCAN_MODE)
        TRACED(SCANMANAGER_IS_SCANNING)
        TRACED(SCANMANAGER_SET_SMART_SCAN_MODE)
        TRACED(ATVSCANMANAGER_AUTO_TUNING_END)
        TRACED(ATVSCANMANAGER_AUTO_TUNING_PAUSE)
        TRACED(ATVSCANMANAGER_AUTO_TUNING_RESUME)
        TRACED(ATVSCANMANAGER_AUTO_TUNING_START)
        TRACED(ATVSCANMANAGER_MANUAL_TUNING_END)
        TRACED(ATVSCANMANAGER_MANUAL_TUNING_START)
        TRACED(ATVSCANMANAGER_START_NTSC_DIRECT_TUNE)
        TRACED(ATVSCANMANAGER_GET_CURRENT_FREQ)
        TRACED(ATVSCANMANAGER_GET_PROG_INFO)
        TRACED(ATVSCANMANAGER_SET_PROG_INFO)
        TRACED(ATVSCANMANAGER_GET_STATION_NAME)
        TRACED(ATVSCANMANAGER_SET_STATION_NAME)
        TRACED(ATVSCANMANAGER_GET_PROG_CTRL)
        TRACED(ATVSCANMANAGER_SET_PROG_CTRL)
        TRACED(ATVSCANMANAGER_GET_PROG_MISC_INFO)
        TRACED(ATVSCANMANAGER_SET_PROG_MISC_INFO)
        TRACED(ATVSCANMANAGER_GETNTSCANTENNA)
        TRACED(ATVSCANMANAGER_SETNTSCANTENNA)
        TRACED(DTVSCANMANAGER_GET_REGION_NETWORKS)
        TRACED(DTVSCANMANAGER_PAUSE_SCAN)
        TRACED(DTVSCANMANAGER_RESUME_SCAN)
        TRACED(DTVSCANMANAGER_SET_BANDWIDTH)
        TRACED(DTVSCANMANAGER_START_AUTO_SCAN)
        TRACED(DTVSCANMANAGER_START_AUTO_UPDATE_SCAN)
        TRACED(DTVSCANMANAGER_START_FULL_SCAN)
        TRACED(DTVSCANMANAGER_START_MANUAL_SCAN)
        TRACED(DTVSCANMANAGER_START_STANDBY_SCAN)
        TRACED(DTVSCANMANAGER_STOP_SCAN)
        TRACED(DTVSCANMANAGER_GET_REGION_INFO)
        TRACED(DVBSCANMANAGER_GET_DEFAULT_HOMING_CHANNEL_FREQ)
        TRACED(DVBSCANMANAGER_GET_DEFAULT_NETWORK_ID)
        TRACED(DVBSCANMANAGER_SET_CABLE_OPERATOR)
        TRACED(DVBSCANMANAGER_SET_SCAN_PARAM)
        TRACED(DVBSCANMANAGER_START_QUICK_SCAN)
        TRACED(DVBSCANMANAGER_RESOLVE_CONFLICT_LCN)
        TRACED(DVBSCANMANAGER_SET_REGION)
        TRACED(ATVSCANMANAGER_CONNECTDATABASE)
        TRACED(ATVSCANMANAGER_COMMOND_CMD)
        TRACED(DVBSCANMANAGER_UPDATE_SAME_PROGRAM)
        TRACED(DVBSCANMANAGER_SET_DVBS_SCAN_PARAM)
#undef TRACED
    }
    // Both users of this function test for null and then skip the trace line, so a code without a
    // row is still sent or served.
    return nullptr;
}

// The library function is called by its qualified name because this one hides it and takes a code,
// not a text.
void traceSend(uint32_t code) {
    if (const char* name = traceName(code)) servicekit::traceSend(name);
}

// The ordinary proxy method, traced before the parcels are built.
template <class R = void, class... A>
R call(BpScanManagerImpl* proxy, uint32_t code, const A&... args) {
    // R is named at the call site and is void when left out, while the argument types are deduced
    // from the proxy method's parameters. Changing a parameter from int32_t to int16_t therefore
    // changes what is marshalled, and the interface has to change with it on both sides.
    traceSend(code);
    return servicekit::callRemote<R>(proxy, code, args...);
}

// A proxy method whose reply is one out-parameter.
template <class Out, class... A>
void callForOut(BpScanManagerImpl* proxy, uint32_t code, Out& out, const A&... args) {
    // The out-parameter comes before the inputs here because the argument pack has to be last.
    // Call sites thus reverse the method's own order: getAtvStationName(programNo, stationName)
    // passes stationName first, then programNo.
    traceSend(code);
    Call c(proxy, code);
    // Only the inputs go into the request; what the out-parameter held before the call is not
    // sent.
    c.in(args...).send();
    // Has to follow send, as the value is taken from the reply.
    c.out(out);
}

}  // namespace

// BpInterface holds a strong reference to the binder for the life of the proxy; remote() returns
// it in the two pass-through methods.
BpScanManagerImpl::BpScanManagerImpl(const sp<IBinder>& impl) : BpInterface<IScanManagerImpl>(impl) {}

// clang-format off
void BpScanManagerImpl::disconnect() { call(this, DISCONNECT); }
// The template argument is the type read from the reply and has to agree with what the interface
// method returns on the other side.
bool BpScanManagerImpl::getSmartScanMode() { return call<bool>(this, SCANMANAGER_GET_SMART_SCAN_MODE); }
bool BpScanManagerImpl::isScanning() { return call<bool>(this, SCANMANAGER_IS_SCANNING); }
void BpScanManagerImpl::setSmartScanMode(bool smartScanMode) { call(this, SCANMANAGER_SET_SMART_SCAN_MODE, smartScanMode); }
bool BpScanManagerImpl::UpdateSameProgram(bool bSaveFlag) { return call<bool>(this, DVBSCANMANAGER_UPDATE_SAME_PROGRAM, bSaveFlag); }
bool BpScanManagerImpl::setAutoTuningEnd() { return call<bool>(this, ATVSCANMANAGER_AUTO_TUNING_END); }
bool BpScanManagerImpl::setAutoTuningPause() { return call<bool>(this, ATVSCANMANAGER_AUTO_TUNING_PAUSE); }
bool BpScanManagerImpl::setAutoTuningResume() { return call<bool>(this, ATVSCANMANAGER_AUTO_TUNING_RESUME); }
// Argument order is wire order. All four values are int32_t, so swapping two of them here would
// compile and reach the service as wrong settings.
bool BpScanManagerImpl::setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds, int32_t autoScanState) { return call<bool>(this, ATVSCANMANAGER_AUTO_TUNING_START, eventIntervalMs, frequencyStart, frequencyEnds, autoScanState); }
void BpScanManagerImpl::setManualTuningEnd() { call(this, ATVSCANMANAGER_MANUAL_TUNING_END); }
bool BpScanManagerImpl::setManualTuningStart(int32_t eEventIntervalMs, int32_t frequency, int32_t eMode) { return call<bool>(this, ATVSCANMANAGER_MANUAL_TUNING_START, eEventIntervalMs, frequency, eMode); }
void BpScanManagerImpl::startNtscDirectTune(int32_t majorNo, int32_t minorNo) { call(this, ATVSCANMANAGER_START_NTSC_DIRECT_TUNE, majorNo, minorNo); }
int32_t BpScanManagerImpl::getCurrentFrequency() { return call<int32_t>(this, ATVSCANMANAGER_GET_CURRENT_FREQ); }
int32_t BpScanManagerImpl::getAtvProgramInfo(int32_t command, int32_t programNo) { return call<int32_t>(this, ATVSCANMANAGER_GET_PROG_INFO, command, programNo); }
bool BpScanManagerImpl::setAtvProgramInfo(int32_t command, int32_t programNo, int32_t parameter) { return call<bool>(this, ATVSCANMANAGER_SET_PROG_INFO, command, programNo, parameter); }
// The result arrives in stationName alone; the method has no return value that could report a
// failure.
void BpScanManagerImpl::getAtvStationName(int32_t programNo, String8& stationName) { callForOut(this, ATVSCANMANAGER_GET_STATION_NAME, stationName, programNo); }
// The name is only sent. The helper takes it by const reference, so the caller's string is not
// changed despite the non-const parameter.
bool BpScanManagerImpl::setAtvStationName(int32_t programNo, String8& stationName) { return call<bool>(this, ATVSCANMANAGER_SET_STATION_NAME, programNo, stationName); }
int32_t BpScanManagerImpl::getProgramControl(int32_t command, int32_t programNo, int32_t param3) { return call<int32_t>(this, ATVSCANMANAGER_GET_PROG_CTRL, command, programNo, param3); }
bool BpScanManagerImpl::setProgramControl(int32_t command, int32_t programNo, int32_t param3) { return call<bool>(this, ATVSCANMANAGER_SET_PROG_CTRL, command, programNo, param3); }
int32_t BpScanManagerImpl::commondCmd(int32_t command, int32_t programNo, int32_t param3) { return call<int32_t>(this, ATVSCANMANAGER_COMMOND_CMD, command, programNo, param3); }
// The reply is one whole AtvProgramData record, read in the order of its definition above with the
// misc block at the end.
void BpScanManagerImpl::getAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) { callForOut(this, ATVSCANMANAGER_GET_PROG_MISC_INFO, atvdata, programNo); }
bool BpScanManagerImpl::setAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) { return call<bool>(this, ATVSCANMANAGER_SET_PROG_MISC_INFO, programNo, atvdata); }
int32_t BpScanManagerImpl::getNtscAntenna() { return call<int32_t>(this, ATVSCANMANAGER_GETNTSCANTENNA); }
bool BpScanManagerImpl::setNtscAntenna(int32_t antenna) { return call<bool>(this, ATVSCANMANAGER_SETNTSCANTENNA, antenna); }
bool BpScanManagerImpl::connectDatabase(int32_t db) { return call<bool>(this, ATVSCANMANAGER_CONNECTDATABASE, db); }
// Has no inputs. The reply goes through the Wire specialization above, which keeps the count
// within the record's capacity.
void BpScanManagerImpl::getRegionNetworks(DtvNetworkRegionInfo& infoOut) { callForOut(this, DTVSCANMANAGER_GET_REGION_NETWORKS, infoOut); }
bool BpScanManagerImpl::pauseScan() { return call<bool>(this, DTVSCANMANAGER_PAUSE_SCAN); }
bool BpScanManagerImpl::resumeScan() { return call<bool>(this, DTVSCANMANAGER_RESUME_SCAN); }
bool BpScanManagerImpl::setBandwidth(int32_t enRfChannelBandwidth) { return call<bool>(this, DTVSCANMANAGER_SET_BANDWIDTH, enRfChannelBandwidth); }
void BpScanManagerImpl::startAutoScan() { call(this, DTVSCANMANAGER_START_AUTO_SCAN); }
void BpScanManagerImpl::startAutoUpdateScan() { call(this, DTVSCANMANAGER_START_AUTO_UPDATE_SCAN); }
bool BpScanManagerImpl::startFullScan() { return call<bool>(this, DTVSCANMANAGER_START_FULL_SCAN); }
bool BpScanManagerImpl::startManualScan() { return call<bool>(this, DTVSCANMANAGER_START_MANUAL_SCAN); }
void BpScanManagerImpl::startStandbyScan() { call(this, DTVSCANMANAGER_START_STANDBY_SCAN); }
bool BpScanManagerImpl::stopScan() { return call<bool>(this, DTVSCANMANAGER_STOP_SCAN); }
int32_t BpScanManagerImpl::getDefaultHomingChannelFrequency() { return call<int32_t>(this, DVBSCANMANAGER_GET_DEFAULT_HOMING_CHANNEL_FREQ); }
int32_t BpScanManagerImpl::getDefaultNetworkId() { return call<int32_t>(this, DVBSCANMANAGER_GET_DEFAULT_NETWORK_ID); }
void BpScanManagerImpl::setCableOperator(int32_t op) { call(this, DVBSCANMANAGER_SET_CABLE_OPERATOR, op); }
// Mixes int16_t, int32_t and bool values, each marshalled as its declared type, so widening
// symbolRate or networkID here alone would break the agreement with the stub.
bool BpScanManagerImpl::setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency, int32_t endFrequncy, int16_t networkID, bool bEnPersistNitCableInfo) { return call<bool>(this, DVBSCANMANAGER_SET_SCAN_PARAM, symbolRate, enConstellation, nitFrequency, endFrequncy, networkID, bEnPersistNitCableInfo); }
bool BpScanManagerImpl::startQuickScan() { return call<bool>(this, DVBSCANMANAGER_START_QUICK_SCAN); }
bool BpScanManagerImpl::resolveConflictLcn() { return call<bool>(this, DVBSCANMANAGER_RESOLVE_CONFLICT_LCN); }
bool BpScanManagerImpl::setRegion(String8 countryCode, int16_t primaryRegion, int16_t secondaryRegion, int16_t tertiary) { return call<bool>(this, DVBSCANMANAGER_SET_REGION, countryCode, primaryRegion, secondaryRegion, tertiary); }
// Sent without a trace line, because SETDEBUGMODE has no row in traceName.
void BpScanManagerImpl::setDebugMode(bool mode) { call(this, SETDEBUGMODE, mode); }
// clang-format on

// Pass-through: the caller's parcel goes out unchanged, token included.
status_t BpScanManagerImpl::_getRegionInfo(const Parcel& request, Parcel* reply) {
    // Traced here by hand, since the request does not go through call. The caller must have
    // written this interface's token first, or the stub answers PERMISSION_DENIED.
    traceSend(DTVSCANMANAGER_GET_REGION_INFO);
    // Flags of 0 make the transaction synchronous, so the reply is complete on return. The
    // transaction's status goes back unchanged.
    return remote()->transact(DTVSCANMANAGER_GET_REGION_INFO, request, reply, 0);
}

// Pass-through whose answer is "the transaction failed".
bool BpScanManagerImpl::setDvbsScanParam(const Parcel& request, Parcel* reply) {
    traceSend(DVBSCANMANAGER_SET_DVBS_SCAN_PARAM);
    // False therefore means that the transaction went through. A request refused for its token
    // comes back as PERMISSION_DENIED and yields true.
    return remote()->transact(DVBSCANMANAGER_SET_DVBS_SCAN_PARAM, request, reply, 0) != NO_ERROR;
}

// Runs on the service's side. The method pointers name the interface, and calling through them is
// virtual, so the service's own override is reached. They also carry the parameter types, which is
// why the rows hold no decoding of their own.
status_t BnScanManagerImpl::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using servicekit::serve;
    using servicekit::serveOut;
    // Before the token check, so a refused request is traced too.
    if (const char* name = traceName(code)) servicekit::traceReceive(name);

    // A new interface method needs a row here as well as a proxy method and, to be traced, a row
    // in traceName. Without a row here its code falls through to BBinder.
    switch (code) {
        case DISCONNECT: return serve(this, &IScanManagerImpl::disconnect, data, reply);
        case SCANMANAGER_GET_SMART_SCAN_MODE: return serve(this, &IScanManagerImpl::getSmartScanMode, data, reply);
        case SCANMANAGER_IS_SCANNING: return serve(this, &IScanManagerImpl::isScanning, data, reply);
        case SCANMANAGER_SET_SMART_SCAN_MODE: return serve(this, &IScanManagerImpl::setSmartScanMode, data, reply);
        case ATVSCANMANAGER_AUTO_TUNING_END: return serve(this, &IScanManagerImpl::setAutoTuningEnd, data, reply);
        case ATVSCANMANAGER_AUTO_TUNING_PAUSE: return serve(this, &IScanManagerImpl::setAutoTuningPause, data, reply);
        case ATVSCANMANAGER_AUTO_TUNING_RESUME: return serve(this, &IScanManagerImpl::setAutoTuningResume, data, reply);
        // The arguments are taken in the order of the method's declaration, which is the order the
        // proxy passes them in.
        case ATVSCANMANAGER_AUTO_TUNING_START: return serve(this, &IScanManagerImpl::setAutoTuningStart, data, reply);
        case ATVSCANMANAGER_MANUAL_TUNING_END: return serve(this, &IScanManagerImpl::setManualTuningEnd, data, reply);
        case ATVSCANMANAGER_MANUAL_TUNING_START: return serve(this, &IScanManagerImpl::setManualTuningStart, data, reply);
        case ATVSCANMANAGER_START_NTSC_DIRECT_TUNE: return serve(this, &IScanManagerImpl::startNtscDirectTune, data, reply);
        case ATVSCANMANAGER_GET_CURRENT_FREQ: return serve(this, &IScanManagerImpl::getCurrentFrequency, data, reply);
        case ATVSCANMANAGER_GET_PROG_INFO: return serve(this, &IScanManagerImpl::getAtvProgramInfo, data, reply);
        case ATVSCANMANAGER_SET_PROG_INFO: return serve(this, &IScanManagerImpl::setAtvProgramInfo, data, reply);
        // The 1 is the zero-based place of stationName, after the one input programNo. Moving the
        // out-parameter in the interface means changing this number too.
        case ATVSCANMANAGER_GET_STATION_NAME: return serveOut<1>(this, &IScanManagerImpl::getAtvStationName, data, reply);
        // Uses serve although the name is a non-const reference, because the string is an input
        // and only the bool goes back.
        case ATVSCANMANAGER_SET_STATION_NAME: return serve(this, &IScanManagerImpl::setAtvStationName, data, reply);
        case ATVSCANMANAGER_GET_PROG_CTRL: return serve(this, &IScanManagerImpl::getProgramControl, data, reply);
        case ATVSCANMANAGER_SET_PROG_CTRL: return serve(this, &IScanManagerImpl::setProgramControl, data, reply);
        case ATVSCANMANAGER_GET_PROG_MISC_INFO: return serveOut<1>(this, &IScanManagerImpl::getAtvProgramMiscInfo, data, reply);
        case ATVSCANMANAGER_SET_PROG_MISC_INFO: return serve(this, &IScanManagerImpl::setAtvProgramMiscInfo, data, reply);
        case ATVSCANMANAGER_GETNTSCANTENNA: return serve(this, &IScanManagerImpl::getNtscAntenna, data, reply);
        case ATVSCANMANAGER_SETNTSCANTENNA: return serve(this, &IScanManagerImpl::setNtscAntenna, data, reply);
        // The 0 fits a method whose sole parameter is the one to be filled.
        case DTVSCANMANAGER_GET_REGION_NETWORKS: return serveOut<0>(this, &IScanManagerImpl::getRegionNetworks, data, reply);
        case DTVSCANMANAGER_PAUSE_SCAN: return serve(this, &IScanManagerImpl::pauseScan, data, reply);
        case DTVSCANMANAGER_RESUME_SCAN: return serve(this, &IScanManagerImpl::resumeScan, data, reply);
        case DTVSCANMANAGER_SET_BANDWIDTH: return serve(this, &IScanManagerImpl::setBandwidth, data, reply);
        case DTVSCANMANAGER_START_AUTO_SCAN: return serve(this, &IScanManagerImpl::startAutoScan, data, reply);
        case DTVSCANMANAGER_START_AUTO_UPDATE_SCAN: return serve(this, &IScanManagerImpl::startAutoUpdateScan, data, reply);
        case DTVSCANMANAGER_START_FULL_SCAN: return serve(this, &IScanManagerImpl::startFullScan, data, reply);
        case DTVSCANMANAGER_START_MANUAL_SCAN: return serve(this, &IScanManagerImpl::startManualScan, data, reply);
        case DTVSCANMANAGER_START_STANDBY_SCAN: return serve(this, &IScanManagerImpl::startStandbyScan, data, reply);
        case DTVSCANMANAGER_STOP_SCAN: return serve(this, &IScanManagerImpl::stopScan, data, reply);
        case DTVSCANMANAGER_GET_REGION_INFO:
            // Pass-through: the service reads the request and writes the reply itself;
            // its own status is not passed on.
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // checkInterface has already read past the token, so the service starts at the first
            // argument. As the result is dropped, a failure the caller must learn of has to be
            // written into the reply.
            _getRegionInfo(data, reply);
            return NO_ERROR;
        case DVBSCANMANAGER_GET_DEFAULT_HOMING_CHANNEL_FREQ: return serve(this, &IScanManagerImpl::getDefaultHomingChannelFrequency, data, reply);
        case DVBSCANMANAGER_GET_DEFAULT_NETWORK_ID: return serve(this, &IScanManagerImpl::getDefaultNetworkId, data, reply);
        case DVBSCANMANAGER_SET_CABLE_OPERATOR: return serve(this, &IScanManagerImpl::setCableOperator, data, reply);
        case DVBSCANMANAGER_SET_SCAN_PARAM: return serve(this, &IScanManagerImpl::setScanParam, data, reply);
        case DVBSCANMANAGER_START_QUICK_SCAN: return serve(this, &IScanManagerImpl::startQuickScan, data, reply);
        case DVBSCANMANAGER_RESOLVE_CONFLICT_LCN: return serve(this, &IScanManagerImpl::resolveConflictLcn, data, reply);
        case DVBSCANMANAGER_SET_REGION: return serve(this, &IScanManagerImpl::setRegion, data, reply);
        case SETDEBUGMODE: return serve(this, &IScanManagerImpl::setDebugMode, data, reply);
        case ATVSCANMANAGER_CONNECTDATABASE: return serve(this, &IScanManagerImpl::connectDatabase, data, reply);
        case ATVSCANMANAGER_COMMOND_CMD: return serve(this, &IScanManagerImpl::commondCmd, data, reply);
        case DVBSCANMANAGER_UPDATE_SAME_PROGRAM: return serve(this, &IScanManagerImpl::UpdateSameProgram, data, reply);
        case DVBSCANMANAGER_SET_DVBS_SCAN_PARAM:
            // Pass-through whose status is the service's answer (1 or 0); the library
            // passes only negative statuses back to the caller.
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // False becomes 0, the same value as NO_ERROR. The refusal above is negative, so it
            // cannot be mistaken for either answer.
            return setDvbsScanParam(data, reply) ? 1 : 0;
    }
    // BBinder answers the standard Binder codes and returns UNKNOWN_TRANSACTION for the rest.
    return BBinder::onTransact(code, data, reply, flags);
}
