// The application's client of the scan manager service: finds and connects to the
// service, forwards each operation of IScanManagerImpl, and passes the service's
// events and its death to a listener.
#pragma once

#include <binder/Parcel.h>
#include <scanmanagerimpl/IScanManagerImpl.h>
#include <scanmanagerimpl/IScanManagerImplClient.h>
#include <scanmanagerimpl/IScanManagerImplService.h>
#include <scanmanagerimpl/ScanManagerImplType.h>
#include <servicekit/ServiceClient.h>
#include <utils/Mutex.h>

// Implemented by the application to hear the scan manager's events.
class ScanManagerImplListener : virtual public android::RefBase {
public:
    virtual void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual ~ScanManagerImplListener() {}
};

class ScanManagerImpl;

// The scan manager's values for the shared client shape.
struct ScanManagerImplTraits {
    using Main = IScanManagerImpl;
    using Entry = IScanManagerImplService;
    using CallbackStub = BnScanManagerImplClient;
    using Listener = ScanManagerImplListener;
    static constexpr const char* kName = "zorva.ScanManagerImpl";
    static constexpr const char* kTag = "ScanManagerImpl";
    static constexpr const char* kWaiting = "ScanManagerImplService not published, waiting...\n";
    static constexpr const char* kFailure = "Can't get zorva.ScanManagerImpl service!\n";
};

// Made by connect(). While not connected (never, after disconnect() or after the
// service died) every operation answers without a transaction: 0, false or nothing,
// out-parameters untouched; _getRegionInfo answers DEAD_OBJECT and
// setDvbsScanParam true, as a failed transaction would.
class ScanManagerImpl : public servicekit::ServiceClient<ScanManagerImpl, ScanManagerImplTraits> {
public:
    // Clears the looked-up entry interface when the service process dies.
    using DeathNotifier = servicekit::ServiceLookup<ScanManagerImplTraits>::DeathNotifier;

    // Class-wide state of the lookup (shared with the client shape).
    static android::Mutex& mLock;
    static android::sp<IScanManagerImplService>& mScanManagerImplService;
    static android::sp<DeathNotifier>& mDeathNotifier;
    static android::sp<IScanManagerImplService> getScanManagerImplService();

    ScanManagerImpl();
    ~ScanManagerImpl() override;

    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2);

    virtual bool getSmartScanMode();
    virtual bool isScanning();
    virtual void setSmartScanMode(bool smartScanMode);
    virtual bool UpdateSameProgram(bool bSaveFlag);
    virtual bool setAutoTuningEnd();
    virtual bool setAutoTuningPause();
    virtual bool setAutoTuningResume();
    virtual bool setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds,
                                    int32_t autoScanState);
    virtual void setManualTuningEnd();
    virtual bool setManualTuningStart(int32_t eEventIntervalMs, int32_t frequency, int32_t eMode);
    virtual void startNtscDirectTune(int32_t majorNo, int32_t minorNo);
    virtual int32_t getCurrentFrequency();
    virtual int32_t getAtvProgramInfo(int32_t command, int32_t programNo);
    virtual bool setAtvProgramInfo(int32_t command, int32_t programNo, int32_t parameter);
    virtual void getAtvStationName(int32_t programNo, android::String8& stationName);
    virtual bool setAtvStationName(int32_t programNo, android::String8& stationName);
    virtual int32_t getProgramControl(int32_t command, int32_t programNo, int32_t param3);
    virtual bool setProgramControl(int32_t command, int32_t programNo, int32_t param3);
    virtual int32_t commondCmd(int32_t command, int32_t programNo, int32_t param3);
    virtual void getAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata);
    virtual bool setAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata);
    virtual int32_t getNtscAntenna();
    virtual bool setNtscAntenna(int32_t antenna);
    virtual bool connectDatabase(int32_t db);
    virtual void getRegionNetworks(DtvNetworkRegionInfo& infoOut);
    virtual bool pauseScan();
    virtual bool resumeScan();
    virtual bool setBandwidth(int32_t enRfChannelBandwidth);
    virtual void startAutoScan();
    virtual void startAutoUpdateScan();
    virtual bool startFullScan();
    virtual bool startManualScan();
    virtual void startStandbyScan();
    virtual bool stopScan();
    virtual android::status_t _getRegionInfo(const android::Parcel& request, android::Parcel* reply);
    virtual int32_t getDefaultHomingChannelFrequency();
    virtual int32_t getDefaultNetworkId();
    virtual void setCableOperator(int32_t op);
    virtual bool setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency,
                              int32_t endFrequncy, int16_t networkID, bool bEnPersistNitCableInfo);
    virtual bool startQuickScan();
    virtual bool resolveConflictLcn();
    virtual bool setRegion(android::String8 countryCode, int16_t primaryRegion, int16_t secondaryRegion,
                           int16_t tertiary);
    virtual bool setDvbsScanParam(const android::Parcel& request, android::Parcel* reply);
    // The main interface died: clears the connection and posts PostEvent_KvServiceDeadth.
    // Declared after the class's other virtual operations, so that it takes the last slot.
    void binderDied(const android::wp<android::IBinder>& who) override;
    void setDebugMode(bool mode);

private:
    friend class servicekit::ServiceClient<ScanManagerImpl, ScanManagerImplTraits>;
    void postServiceDeath() { PostEvent_KvServiceDeadth(0, 0, 0); }
};
