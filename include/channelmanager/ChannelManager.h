// The application's client of the channel manager service: finds and connects to the
// service, forwards each operation of IChannelManager, and passes the service's
// events and its death to a listener.
#pragma once

#include <channelmanager/ChannelManagerTypeDefine.h>
#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>
#include <channelmanager/IChannelManagerService.h>
#include <servicekit/ServiceClient.h>
#include <utils/Mutex.h>

// Implemented by the application to hear the channel manager's events.
class ChannelManagerListener : virtual public android::RefBase {
public:
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual ~ChannelManagerListener() {}
};

class ChannelManager;

// The channel manager's values for the shared client shape.
struct ChannelManagerTraits {
    using Main = IChannelManager;
    using Entry = IChannelManagerService;
    using CallbackStub = BnChannelManagerClient;
    using Listener = ChannelManagerListener;
    static constexpr const char* kName = "zorva.channelManager";
    static constexpr const char* kTag = "ChannelManager";
    static constexpr const char* kWaiting = "ChannelManagerService not published, waiting...\n";
    static constexpr const char* kFailure = "Can't get zorva.ChannelManager service!\n";
};

// Made by connect(); while not connected (never, after disconnect() or after the
// service died) every operation answers at once without a transaction.
class ChannelManager : public servicekit::ServiceClient<ChannelManager, ChannelManagerTraits> {
public:
    // Clears the looked-up entry interface when the service process dies.
    using DeathNotifier = servicekit::ServiceLookup<ChannelManagerTraits>::DeathNotifier;

    // Class-wide state of the lookup (shared with the client shape).
    static android::Mutex& mLock;
    static android::sp<IChannelManagerService>& mChannelManagerService;
    static android::sp<DeathNotifier>& mDeathNotifier;
    static android::sp<IChannelManagerService> getChannelManagerService();

    ChannelManager();
    ~ChannelManager() override;

    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2);
    // The main interface died: clears the connection and posts PostEvent_KvServiceDeadth.
    // Declared after the class's other virtual operations, so that it takes the last slot.
    void binderDied(const android::wp<android::IBinder>& who) override;

    void addProgramToFavorite(int32_t favoriteId, int32_t programNo, int16_t programType, int32_t programId);
    bool changeToFirstService(int32_t enInputType, int32_t enServiceType);
    bool genMixProgList(bool backup);
    void deleteProgramFromFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                   int32_t programId);
    int32_t getCurrChannelNumber();
    bool getProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int8_t programType,
                             int16_t programId);
    int32_t getProgramCount(int32_t programCountType);
    void getProgramInfo(ProgramInfoQueryCriteria& ProgInfoQuery, int32_t programInfoType,
                        ProgramInfo* pResult);
    void getProgramName(int32_t u32ProgNumber, int16_t ProgType, int16_t ProgID, android::String8& sProgName);
    void moveProgram(int32_t progSourcePosition, int32_t progTargetPosition);
    void programDown(int32_t progLoopType);
    void programUp(int32_t progLoopType);
    void returnToPreviousProgram();
    void selectProgram(int32_t u32ProgNumber, int8_t u8ProgType, int16_t u16ProgID);
    void setProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int16_t programType,
                             int32_t programId, bool attributeValue);
    void setProgramName(int32_t programNum, int16_t programType, int32_t programId,
                        android::String8 porgramName);
    void switchPrograms(int32_t srcProgramId, int32_t destProgramId);
    // Prints "Not Implement", then asks the service all the same.
    int32_t getNvodReferenceServicesCount();
    // Prints "Not Implement" and does nothing else.
    void getNvodReferenceServicesInfo(int32_t maxProgNum, GetServiceInfos& info);
    bool UpdateSscPara();
    void setDebugMode(bool mode);
    bool selectProgram(uint16_t u16MajorNumber, uint16_t u16MinorNumber);
    void setProgramName(uint16_t u16MajorNumber, uint16_t u16MinorNumber, android::String8 porgramName);
    void getProgramInfo(int32_t queryIndex, ProgramInfo* pResult);
    void getCurrentProgramInfo(ProgramInfo* pResult);
    bool changeDtvToManualFirstService(int32_t u16RfCh);
    bool deleteAllMainList();
    bool deleteDtvMainList();
    bool deleteAtvMainList();
    bool deleteChannelInformationByRf(int16_t u8RfCh);
    void getCurrentChannelInformation(ChannelInfo* pResult);
    bool changeProgramList();
    android::status_t getProgramInfoById(const android::Parcel& request, android::Parcel* reply);

private:
    friend class servicekit::ServiceClient<ChannelManager, ChannelManagerTraits>;
    void postServiceDeath() { PostEvent_KvServiceDeadth(0, 0, 0); }
};
