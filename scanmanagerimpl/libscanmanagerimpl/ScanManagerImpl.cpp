// The scan manager client: each operation forwards to this object's main interface,
// or answers with its neutral value when there is none.
#include <scanmanagerimpl/ScanManagerImpl.h>

#include <utility>

using namespace android;

namespace {
using Lookup = servicekit::ServiceLookup<ScanManagerImplTraits>;

// The operation's result on `scan`, or `neutral` without a transaction when there is
// no connection.
template <class R, class... P, class... A>
R forward(const sp<IScanManagerImpl>& scan, R neutral, R (IScanManagerImpl::*operation)(P...), A&&... args) {
    // The pointer tested is the one used for the call, so a connection replaced in between does no
    // harm. R is deduced from both the neutral value and the method, and the two have to agree
    // exactly: an int32_t method takes 0, a bool method false.
    if (scan == nullptr) return neutral;
    // P and A are separate packs because the method's parameter types and the argument types
    // differ, for example String8 against String8&. Forwarding keeps references as references, so
    // a parcel or string reaches the method without a copy unless the method takes it by value.
    return (scan.get()->*operation)(std::forward<A>(args)...);
}
}  // namespace

// This and the next two are references to the shared lookup's members, not copies. Taking mLock
// here takes the lookup's lock, and a service stored through one name is seen through the other.
Mutex& ScanManagerImpl::mLock = Lookup::mLock;
sp<IScanManagerImplService>& ScanManagerImpl::mScanManagerImplService = Lookup::mService;
sp<ScanManagerImpl::DeathNotifier>& ScanManagerImpl::mDeathNotifier = Lookup::mDeathNotifier;

// Adds no caching or locking of its own; what it returns is whatever getService gives.
sp<IScanManagerImplService> ScanManagerImpl::getScanManagerImplService() {
    return getService();
}

ScanManagerImpl::ScanManagerImpl() {}
ScanManagerImpl::~ScanManagerImpl() {}

// An event that came in through the callback interface goes on to the listener. The method pointer
// picks the listener's method, and the three values pass unchanged.
void ScanManagerImpl::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) {
    post(&ScanManagerImplListener::PostEvent_Template, nEvt, ext1, ext2);
}

// Takes the same route as the event above but ends in a different listener method, so a listener
// can tell the two apart without looking at nEvt.
void ScanManagerImpl::PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) {
    post(&ScanManagerImplListener::PostEvent_KvServiceDeadth, nEvt, ext1, ext2);
}

void ScanManagerImpl::binderDied(const wp<IBinder>&) {
    serviceDied();
}

// clang-format off
bool ScanManagerImpl::getSmartScanMode() { return forward(main(), false, &IScanManagerImpl::getSmartScanMode); }
bool ScanManagerImpl::isScanning() { return forward(main(), false, &IScanManagerImpl::isScanning); }
// The void operations test the connection themselves, since forward needs a neutral value and void
// has none. Without a connection the call does nothing and the caller is not told.
void ScanManagerImpl::setSmartScanMode(bool smartScanMode) { if (auto scan = main()) scan->setSmartScanMode(smartScanMode); }
bool ScanManagerImpl::UpdateSameProgram(bool bSaveFlag) { return forward(main(), false, &IScanManagerImpl::UpdateSameProgram, bSaveFlag); }
bool ScanManagerImpl::setAutoTuningEnd() { return forward(main(), false, &IScanManagerImpl::setAutoTuningEnd); }
bool ScanManagerImpl::setAutoTuningPause() { return forward(main(), false, &IScanManagerImpl::setAutoTuningPause); }
bool ScanManagerImpl::setAutoTuningResume() { return forward(main(), false, &IScanManagerImpl::setAutoTuningResume); }
// The four values are passed in the order of the interface method; being of one type, they are not
// protected by the compiler against a swap.
bool ScanManagerImpl::setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds, int32_t autoScanState) { return forward(main(), false, &IScanManagerImpl::setAutoTuningStart, eventIntervalMs, frequencyStart, frequencyEnds, autoScanState); }
void ScanManagerImpl::setManualTuningEnd() { if (auto scan = main()) scan->setManualTuningEnd(); }
bool ScanManagerImpl::setManualTuningStart(int32_t eEventIntervalMs, int32_t frequency, int32_t eMode) { return forward(main(), false, &IScanManagerImpl::setManualTuningStart, eEventIntervalMs, frequency, eMode); }
void ScanManagerImpl::startNtscDirectTune(int32_t majorNo, int32_t minorNo) { if (auto scan = main()) scan->startNtscDirectTune(majorNo, minorNo); }
// A 0 can be the service's answer or stand for a missing connection; the caller cannot tell which
// from the value.
int32_t ScanManagerImpl::getCurrentFrequency() { return forward(main(), 0, &IScanManagerImpl::getCurrentFrequency); }
int32_t ScanManagerImpl::getAtvProgramInfo(int32_t command, int32_t programNo) { return forward(main(), 0, &IScanManagerImpl::getAtvProgramInfo, command, programNo); }
bool ScanManagerImpl::setAtvProgramInfo(int32_t command, int32_t programNo, int32_t parameter) { return forward(main(), false, &IScanManagerImpl::setAtvProgramInfo, command, programNo, parameter); }
// Without a connection stationName keeps its earlier content, so a caller that reuses a string
// should clear it first.
void ScanManagerImpl::getAtvStationName(int32_t programNo, String8& stationName) { if (auto scan = main()) scan->getAtvStationName(programNo, stationName); }
bool ScanManagerImpl::setAtvStationName(int32_t programNo, String8& stationName) { return forward(main(), false, &IScanManagerImpl::setAtvStationName, programNo, stationName); }
int32_t ScanManagerImpl::getProgramControl(int32_t command, int32_t programNo, int32_t param3) { return forward(main(), 0, &IScanManagerImpl::getProgramControl, command, programNo, param3); }
bool ScanManagerImpl::setProgramControl(int32_t command, int32_t programNo, int32_t param3) { return forward(main(), false, &IScanManagerImpl::setProgramControl, command, programNo, param3); }
int32_t ScanManagerImpl::commondCmd(int32_t command, int32_t programNo, int32_t param3) { return forward(main(), 0, &IScanManagerImpl::commondCmd, command, programNo, param3); }
// As with the station name, atvdata is left untouched when there is no connection.
void ScanManagerImpl::getAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) { if (auto scan = main()) scan->getAtvProgramMiscInfo(programNo, atvdata); }
bool ScanManagerImpl::setAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) { return forward(main(), false, &IScanManagerImpl::setAtvProgramMiscInfo, programNo, atvdata); }
int32_t ScanManagerImpl::getNtscAntenna() { return forward(main(), 0, &IScanManagerImpl::getNtscAntenna); }
bool ScanManagerImpl::setNtscAntenna(int32_t antenna) { return forward(main(), false, &IScanManagerImpl::setNtscAntenna, antenna); }
bool ScanManagerImpl::connectDatabase(int32_t db) { return forward(main(), false, &IScanManagerImpl::connectDatabase, db); }
// Set networkRegionsCount to 0 before the call if the record is not fresh: without a connection
// nothing is written, and an old count would look like a result.
void ScanManagerImpl::getRegionNetworks(DtvNetworkRegionInfo& infoOut) { if (auto scan = main()) scan->getRegionNetworks(infoOut); }
bool ScanManagerImpl::pauseScan() { return forward(main(), false, &IScanManagerImpl::pauseScan); }
bool ScanManagerImpl::resumeScan() { return forward(main(), false, &IScanManagerImpl::resumeScan); }
bool ScanManagerImpl::setBandwidth(int32_t enRfChannelBandwidth) { return forward(main(), false, &IScanManagerImpl::setBandwidth, enRfChannelBandwidth); }
void ScanManagerImpl::startAutoScan() { if (auto scan = main()) scan->startAutoScan(); }
void ScanManagerImpl::startAutoUpdateScan() { if (auto scan = main()) scan->startAutoUpdateScan(); }
bool ScanManagerImpl::startFullScan() { return forward(main(), false, &IScanManagerImpl::startFullScan); }
bool ScanManagerImpl::startManualScan() { return forward(main(), false, &IScanManagerImpl::startManualScan); }
void ScanManagerImpl::startStandbyScan() { if (auto scan = main()) scan->startStandbyScan(); }
bool ScanManagerImpl::stopScan() { return forward(main(), false, &IScanManagerImpl::stopScan); }
// DEAD_OBJECT is an enumerator, so the cast to status_t is needed for R to be deduced as one type.
// The reply is not written in that case.
status_t ScanManagerImpl::_getRegionInfo(const Parcel& request, Parcel* reply) { return forward(main(), status_t(DEAD_OBJECT), &IScanManagerImpl::_getRegionInfo, request, reply); }
int32_t ScanManagerImpl::getDefaultHomingChannelFrequency() { return forward(main(), 0, &IScanManagerImpl::getDefaultHomingChannelFrequency); }
int32_t ScanManagerImpl::getDefaultNetworkId() { return forward(main(), 0, &IScanManagerImpl::getDefaultNetworkId); }
void ScanManagerImpl::setCableOperator(int32_t op) { if (auto scan = main()) scan->setCableOperator(op); }
// False covers both a refusal by the service and a missing connection.
bool ScanManagerImpl::setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency, int32_t endFrequncy, int16_t networkID, bool bEnPersistNitCableInfo) { return forward(main(), false, &IScanManagerImpl::setScanParam, symbolRate, enConstellation, nitFrequency, endFrequncy, networkID, bEnPersistNitCableInfo); }
bool ScanManagerImpl::startQuickScan() { return forward(main(), false, &IScanManagerImpl::startQuickScan); }
bool ScanManagerImpl::resolveConflictLcn() { return forward(main(), false, &IScanManagerImpl::resolveConflictLcn); }
// The interface method takes countryCode by value, so the string is copied once more on the way
// in.
bool ScanManagerImpl::setRegion(String8 countryCode, int16_t primaryRegion, int16_t secondaryRegion, int16_t tertiary) { return forward(main(), false, &IScanManagerImpl::setRegion, countryCode, primaryRegion, secondaryRegion, tertiary); }
// A failed transaction answers true; so does a missing connection.
bool ScanManagerImpl::setDvbsScanParam(const Parcel& request, Parcel* reply) { return forward(main(), true, &IScanManagerImpl::setDvbsScanParam, request, reply); }
// The mode is not remembered here, so a call made without a connection is not repeated once there
// is one.
void ScanManagerImpl::setDebugMode(bool mode) { if (auto scan = main()) scan->setDebugMode(mode); }
// clang-format on
