// The scan manager's main interface: analogue and digital channel scans, their
// parameters, and the per-channel data the scan manager holds. Every call except
// disconnect and setDebugMode prints "Send <code name>" at the proxy and
// "Receive <code name>" at the stub.
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <scanmanagerimpl/ScanManagerImplType.h>
#include <utils/String8.h>

#include <stdint.h>

// Carries control of channel scans over Binder. The abstract interface fixes the operations and
// their numbers, the proxy class gives a client an object with the same methods, and the stub
// class receives transactions in the service. A call on the proxy becomes a transaction code plus
// a parcel, the stub's onTransact gets both, and the derived service class does the work. The code
// enum is the contract the two ends share, so proxy, stub and enum have to change together.
class IScanManagerImpl : public android::IInterface {
public:
    // Declares the interface descriptor, getInterfaceDescriptor and asInterface; the matching
    // IMPLEMENT_META_INTERFACE belongs in exactly one source file. asInterface returns the service
    // object itself when the binder lives in the same process and otherwise wraps it in a
    // BpScanManagerImpl, so a caller may or may not go through a transaction.
    DECLARE_META_INTERFACE(ScanManagerImpl);

    // Transaction codes, 1 to 45 without gaps.
    enum {
        // Only this value is written out; each later one is its predecessor plus one. An entry
        // inserted in the middle renumbers everything after it: one placed before
        // SCANMANAGER_IS_SCANNING would move that code from 3 to 4, and a client built earlier
        // would then reach the wrong operation. New codes therefore go at the end.
        DISCONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
        SCANMANAGER_GET_SMART_SCAN_MODE,
        SCANMANAGER_IS_SCANNING,
        SCANMANAGER_SET_SMART_SCAN_MODE,
        ATVSCANMANAGER_AUTO_TUNING_END,
        ATVSCANMANAGER_AUTO_TUNING_PAUSE,
        ATVSCANMANAGER_AUTO_TUNING_RESUME,
        ATVSCANMANAGER_AUTO_TUNING_START,
        ATVSCANMANAGER_MANUAL_TUNING_END,
        ATVSCANMANAGER_MANUAL_TUNING_START,
        ATVSCANMANAGER_START_NTSC_DIRECT_TUNE,
        ATVSCANMANAGER_GET_CURRENT_FREQ,
        ATVSCANMANAGER_GET_PROG_INFO,
        ATVSCANMANAGER_SET_PROG_INFO,
        ATVSCANMANAGER_GET_STATION_NAME,
        ATVSCANMANAGER_SET_STATION_NAME,
        ATVSCANMANAGER_GET_PROG_CTRL,
        ATVSCANMANAGER_SET_PROG_CTRL,
        ATVSCANMANAGER_GET_PROG_MISC_INFO,
        ATVSCANMANAGER_SET_PROG_MISC_INFO,
        ATVSCANMANAGER_GETNTSCANTENNA,
        ATVSCANMANAGER_SETNTSCANTENNA,
        DTVSCANMANAGER_GET_REGION_NETWORKS,
        DTVSCANMANAGER_PAUSE_SCAN,
        DTVSCANMANAGER_RESUME_SCAN,
        DTVSCANMANAGER_SET_BANDWIDTH,
        DTVSCANMANAGER_START_AUTO_SCAN,
        DTVSCANMANAGER_START_AUTO_UPDATE_SCAN,
        DTVSCANMANAGER_START_FULL_SCAN,
        DTVSCANMANAGER_START_MANUAL_SCAN,
        DTVSCANMANAGER_START_STANDBY_SCAN,
        DTVSCANMANAGER_STOP_SCAN,
        DTVSCANMANAGER_GET_REGION_INFO,
        DVBSCANMANAGER_GET_DEFAULT_HOMING_CHANNEL_FREQ,
        DVBSCANMANAGER_GET_DEFAULT_NETWORK_ID,
        DVBSCANMANAGER_SET_CABLE_OPERATOR,
        DVBSCANMANAGER_SET_SCAN_PARAM,
        DVBSCANMANAGER_START_QUICK_SCAN,
        DVBSCANMANAGER_RESOLVE_CONFLICT_LCN,
        DVBSCANMANAGER_SET_REGION,
        // From here the order no longer follows the prefixes: this is 41, and the analogue and DVB
        // codes below continue with 42 to 45. A prefix therefore says nothing about a numeric
        // range.
        SETDEBUGMODE,
        ATVSCANMANAGER_CONNECTDATABASE,
        ATVSCANMANAGER_COMMOND_CMD,
        DVBSCANMANAGER_UPDATE_SAME_PROGRAM,
        DVBSCANMANAGER_SET_DVBS_SCAN_PARAM,
    };

    virtual void disconnect() = 0;
    virtual bool getSmartScanMode() = 0;
    virtual bool isScanning() = 0;
    virtual void setSmartScanMode(bool smartScanMode) = 0;
    // Declared among the first methods, but its code is 44. Declaration order and code order are
    // independent, so never derive a code from a method's position here.
    virtual bool UpdateSameProgram(bool bSaveFlag) = 0;
    virtual bool setAutoTuningEnd() = 0;
    virtual bool setAutoTuningPause() = 0;
    virtual bool setAutoTuningResume() = 0;
    // All four arguments have the same type, so the compiler accepts them in the wrong order. The
    // interval comes first, then the start and end frequencies.
    virtual bool setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds,
                                    int32_t autoScanState) = 0;
    // Returns nothing, unlike setAutoTuningEnd, so the caller cannot learn from this call whether
    // it took effect.
    virtual void setManualTuningEnd() = 0;
    virtual bool setManualTuningStart(int32_t eEventIntervalMs, int32_t frequency, int32_t eMode) = 0;
    virtual void startNtscDirectTune(int32_t majorNo, int32_t minorNo) = 0;
    // The return value is the only channel for the result; the signature has no separate status by
    // which a failed call could be told from a frequency.
    virtual int32_t getCurrentFrequency() = 0;
    virtual int32_t getAtvProgramInfo(int32_t command, int32_t programNo) = 0;
    virtual bool setAtvProgramInfo(int32_t command, int32_t programNo, int32_t parameter) = 0;
    // The name is written into stationName.
    virtual void getAtvStationName(int32_t programNo, android::String8& stationName) = 0;
    // The name is an input here, yet the reference is not const, so a caller needs a named
    // String8; a temporary does not bind.
    virtual bool setAtvStationName(int32_t programNo, android::String8& stationName) = 0;
    virtual int32_t getProgramControl(int32_t command, int32_t programNo, int32_t param3) = 0;
    virtual bool setProgramControl(int32_t command, int32_t programNo, int32_t param3) = 0;
    // Takes the same three arguments as getProgramControl and setProgramControl but has its own
    // code, 43, against 17 and 18 for those two. A command number sent through the wrong method
    // still compiles.
    virtual int32_t commondCmd(int32_t command, int32_t programNo, int32_t param3) = 0;
    // Every field of atvdata is overwritten.
    virtual void getAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) = 0;
    virtual bool setAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) = 0;
    virtual int32_t getNtscAntenna() = 0;
    virtual bool setNtscAntenna(int32_t antenna) = 0;
    virtual bool connectDatabase(int32_t db) = 0;
    // Sets the count and entries 0 .. count-1; the other entries stay as they were.
    virtual void getRegionNetworks(DtvNetworkRegionInfo& infoOut) = 0;
    virtual bool pauseScan() = 0;
    virtual bool resumeScan() = 0;
    virtual bool setBandwidth(int32_t enRfChannelBandwidth) = 0;
    // The automatic, update and standby scans return nothing, while the full, manual and quick
    // scans return a bool, so only the latter can report a refused start directly.
    virtual void startAutoScan() = 0;
    virtual void startAutoUpdateScan() = 0;
    virtual bool startFullScan() = 0;
    virtual bool startManualScan() = 0;
    virtual void startStandbyScan() = 0;
    virtual bool stopScan() = 0;
    // Pass-through: `request` must begin with this interface's token; the service reads
    // the rest and fills `reply` itself. Returns the transaction's status.
    virtual android::status_t _getRegionInfo(const android::Parcel& request, android::Parcel* reply) = 0;
    virtual int32_t getDefaultHomingChannelFrequency() = 0;
    virtual int32_t getDefaultNetworkId() = 0;
    virtual void setCableOperator(int32_t op) = 0;
    // symbolRate and networkID are signed 16-bit values, whereas getDefaultNetworkId returns 32
    // bits. An ID of 40000 comes back from there as 40000 but arrives here as -25536; converting
    // it to uint16_t restores 40000. Compare such values only after that conversion.
    virtual bool setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency,
                              int32_t endFrequncy, int16_t networkID, bool bEnPersistNitCableInfo) = 0;
    virtual bool startQuickScan() = 0;
    virtual bool resolveConflictLcn() = 0;
    // countryCode is passed by value, so changes the implementation makes to it do not reach the
    // caller.
    virtual bool setRegion(android::String8 countryCode, int16_t primaryRegion, int16_t secondaryRegion,
                           int16_t tertiary) = 0;
    virtual void setDebugMode(bool mode) = 0;
    // Pass-through like _getRegionInfo. At the proxy: true when the transaction failed
    // (a refused token included), false when it went through. At the stub: the
    // service's answer becomes the transaction's status (1 or 0).
    virtual bool setDvbsScanParam(const android::Parcel& request, android::Parcel* reply) = 0;
};

// Client-side object; its BpInterface base holds a strong reference to the remote binder for as
// long as the proxy lives. Each pure virtual of the interface needs an override here, or the class
// turns abstract and asInterface can no longer create it.
class BpScanManagerImpl : public android::BpInterface<IScanManagerImpl> {
public:
    // Being explicit, it keeps a bare binder from silently turning into a proxy. Clients normally
    // use asInterface, which also covers a service in the same process.
    explicit BpScanManagerImpl(const android::sp<android::IBinder>& impl);

    void disconnect() override;
    bool getSmartScanMode() override;
    bool isScanning() override;
    void setSmartScanMode(bool smartScanMode) override;
    bool UpdateSameProgram(bool bSaveFlag) override;
    bool setAutoTuningEnd() override;
    bool setAutoTuningPause() override;
    bool setAutoTuningResume() override;
    bool setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds,
                            int32_t autoScanState) override;
    void setManualTuningEnd() override;
    bool setManualTuningStart(int32_t eEventIntervalMs, int32_t frequency, int32_t eMode) override;
    void startNtscDirectTune(int32_t majorNo, int32_t minorNo) override;
    int32_t getCurrentFrequency() override;
    int32_t getAtvProgramInfo(int32_t command, int32_t programNo) override;
    bool setAtvProgramInfo(int32_t command, int32_t programNo, int32_t parameter) override;
    void getAtvStationName(int32_t programNo, android::String8& stationName) override;
    bool setAtvStationName(int32_t programNo, android::String8& stationName) override;
    int32_t getProgramControl(int32_t command, int32_t programNo, int32_t param3) override;
    bool setProgramControl(int32_t command, int32_t programNo, int32_t param3) override;
    int32_t commondCmd(int32_t command, int32_t programNo, int32_t param3) override;
    void getAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) override;
    bool setAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) override;
    int32_t getNtscAntenna() override;
    bool setNtscAntenna(int32_t antenna) override;
    bool connectDatabase(int32_t db) override;
    void getRegionNetworks(DtvNetworkRegionInfo& infoOut) override;
    bool pauseScan() override;
    bool resumeScan() override;
    bool setBandwidth(int32_t enRfChannelBandwidth) override;
    void startAutoScan() override;
    void startAutoUpdateScan() override;
    bool startFullScan() override;
    bool startManualScan() override;
    void startStandbyScan() override;
    bool stopScan() override;
    // The caller builds the request itself: writeInterfaceToken with this interface's descriptor
    // first, then the arguments in the order the service reads them.
    android::status_t _getRegionInfo(const android::Parcel& request, android::Parcel* reply) override;
    int32_t getDefaultHomingChannelFrequency() override;
    int32_t getDefaultNetworkId() override;
    void setCableOperator(int32_t op) override;
    bool setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency, int32_t endFrequncy,
                      int16_t networkID, bool bEnPersistNitCableInfo) override;
    bool startQuickScan() override;
    bool resolveConflictLcn() override;
    bool setRegion(android::String8 countryCode, int16_t primaryRegion, int16_t secondaryRegion,
                   int16_t tertiary) override;
    void setDebugMode(bool mode) override;
    // Test the result the other way round from the other bool calls: false is the good outcome,
    // and a refused token yields true.
    bool setDvbsScanParam(const android::Parcel& request, android::Parcel* reply) override;
};

// The service's implementation derives from this and implements the operations.
class BnScanManagerImpl : public android::BnInterface<IScanManagerImpl> {
public:
    // Binder calls this on its own threads, so with several of them two clients can be served at
    // once, and the implementation has to guard its shared state.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
