// The channel manager's main interface: the stored program list, program selection
// and stepping, attributes, names, favourites, counts and program records.
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <channelmanager/ChannelManagerTypeDefine.h>
#include <utils/String8.h>

#include <stdint.h>

// Defines the binder contract for a client that works on the stored programs and the current
// channel, along with its two ends. A call on BpChannelManager becomes a transaction carrying one
// of the enum's codes, and BnChannelManager::onTransact maps that code back to an operation of the
// class derived from it in the service. The two sides agree only on the codes and on the order of
// values in the parcel, so a change to either has to reach both. Results come back as a return
// value or in a record or string the caller supplies.
class IChannelManager : public android::IInterface {
public:
    DECLARE_META_INTERFACE(ChannelManager);

    // Transaction codes; 19 is not assigned, getNvodReferenceServicesInfo has none.
    enum {
        // FIRST_CALL_TRANSACTION is 1, so the codes run from 1 here to 18 at
        // CHANNELMANAGER_GetNvodSrvCount. A code inserted between them renumbers those behind it,
        // and a peer built with the old values would then ask for the wrong operation.
        DISCONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
        CHANNELMANAGER_addProgramToFavorite,
        CHANNELMANAGER_changeToFirstService,
        CHANNELMANAGER_deleteProgramFavorite,
        CHANNELMANAGER_SetProgramName,
        CHANNELMANAGER_GetProgramInfo,
        CHANNELMANAGER_ReturnToPreviousProgram,
        CHANNELMANAGER_SelectProgram,
        CHANNELMANAGER_ProgramsSwitch,
        CHANNELMANAGER_GetCurrChannelNumber,
        CHANNELMANAGER_ProgramUp,
        CHANNELMANAGER_ProgramDown,
        CHANNELMANAGER_SetProgramAttributes,
        CHANNELMANAGER_GetProgramAttributes,
        CHANNELMANAGER_ProgramMove,
        CHANNELMANAGER_GetProgramName,
        CHANNELMANAGER_GetProgramCount,
        CHANNELMANAGER_GetNvodSrvCount,
        // The explicit 20 holds the gap open. Without it this code would become 19 and those
        // behind it would slide too, down to CHANNELMANAGER_genMixProgList going from 34 to 33.
        CHANNELMANAGER_UpdateSscPara = 20,
        SETDEBUGMODE,
        // selectProgram, setProgramName and getProgramInfo are overloaded, and a code carries no
        // signature, so each overload needs a code of its own: 22 to 24 beside 8, 5 and 6.
        CHANNELMANAGER_ATSC_selectProgram,
        CHANNELMANAGER_ATSC_setProgramName,
        CHANNELMANAGER_ATSC_getProgramInfo,
        CHANNELMANAGER_ATSC_getCurrentProgramInfo,
        CHANNELMANAGER_ATSC_changeDtvToFirstService,
        CHANNELMANAGER_ATSC_deleteAllMainList,
        CHANNELMANAGER_ATSC_deleteDtvMainList,
        CHANNELMANAGER_ATSC_deleteAtvMainList,
        CHANNELMANAGER_ATSC_deleteChannelInfoByRf,
        CHANNELMANAGER_ATSC_getCurrentChannelInfo,
        CHANNELMANAGER_ATSC_changeProgramList,
        CHANNELMANAGER_ATSC_getProgramInfoById,
        // Takes 34, the highest value, although the method is declared near the top of the class:
        // only the enum's order matters to a transaction. A further code placed after it gets 35
        // and leaves the others alone.
        CHANNELMANAGER_genMixProgList,
    };

    virtual void disconnect() = 0;
    virtual void addProgramToFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                      int32_t programId) = 0;
    virtual bool changeToFirstService(int32_t enInputType, int32_t enServiceType) = 0;
    virtual bool genMixProgList(bool backup) = 0;
    virtual void deleteProgramFromFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                           int32_t programId) = 0;
    virtual int32_t getCurrChannelNumber() = 0;
    // The program id has 16 bits here but 32 in setProgramAttribute. An id of 40000 fits there,
    // while here it is narrowed to -25536.
    virtual bool getProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int8_t programType,
                                     int16_t programId) = 0;
    virtual int32_t getProgramCount(int32_t programCountType) = 0;
    // Returns no status, so a caller who needs to recognise an unfilled record should start from
    // ProgramInfo{}; a default-made one holds unset fields.
    virtual void getProgramInfo(ProgramInfoQueryCriteria& ProgInfoQuery, int32_t programInfoType,
                                ProgramInfo* pResult) = 0;
    // The name is written into sProgName.
    virtual void getProgramName(int32_t u32ProgNumber, int16_t ProgType, int16_t ProgID,
                                android::String8& sProgName) = 0;
    virtual void moveProgram(int32_t progSourcePosition, int32_t progTargetPosition) = 0;
    virtual void programDown(int32_t progLoopType) = 0;
    virtual void programUp(int32_t progLoopType) = 0;
    virtual void returnToPreviousProgram() = 0;
    virtual void selectProgram(int32_t u32ProgNumber, int8_t u8ProgType, int16_t u16ProgID) = 0;
    virtual void setProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int16_t programType,
                                     int32_t programId, bool attributeValue) = 0;
    virtual void setProgramName(int32_t programNum, int16_t programType, int32_t programId,
                                android::String8 porgramName) = 0;
    virtual void switchPrograms(int32_t srcProgramId, int32_t destProgramId) = 0;
    virtual int32_t getNvodReferenceServicesCount() = 0;
    // Not transmitted: the proxy leaves `info` as it was.
    virtual void getNvodReferenceServicesInfo(int32_t maxProgNum, GetServiceInfos& info) = 0;
    virtual bool UpdateSscPara() = 0;
    virtual void setDebugMode(bool mode) = 0;
    virtual bool selectProgram(uint16_t u16MajorNumber, uint16_t u16MinorNumber) = 0;
    virtual void setProgramName(uint16_t u16MajorNumber, uint16_t u16MinorNumber,
                                android::String8 porgramName) = 0;
    virtual void getProgramInfo(int32_t queryIndex, ProgramInfo* pResult) = 0;
    virtual void getCurrentProgramInfo(ProgramInfo* pResult) = 0;
    virtual bool changeDtvToManualFirstService(int32_t u16RfCh) = 0;
    virtual bool deleteAllMainList() = 0;
    virtual bool deleteDtvMainList() = 0;
    virtual bool deleteAtvMainList() = 0;
    virtual bool deleteChannelInformationByRf(int16_t u8RfCh) = 0;
    virtual void getCurrentChannelInformation(ChannelInfo* pResult) = 0;
    virtual bool changeProgramList() = 0;
    // Pass-through: `request` must begin with this interface's token; the service reads
    // the rest and fills `reply` itself. Returns the transaction's status.
    virtual android::status_t getProgramInfoById(const android::Parcel& request, android::Parcel* reply) = 0;
};

// The client's end. It overrides both forms of each overloaded name; were only one declared here,
// it would hide the other from calls made through this class.
class BpChannelManager : public android::BpInterface<IChannelManager> {
public:
    // Normally reached through asInterface(). `impl` goes to the BpInterface base, which keeps a
    // strong reference on the remote binder for the proxy's lifetime.
    explicit BpChannelManager(const android::sp<android::IBinder>& impl);

    void disconnect() override;
    void addProgramToFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                              int32_t programId) override;
    bool changeToFirstService(int32_t enInputType, int32_t enServiceType) override;
    bool genMixProgList(bool backup) override;
    void deleteProgramFromFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                   int32_t programId) override;
    int32_t getCurrChannelNumber() override;
    bool getProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int8_t programType,
                             int16_t programId) override;
    int32_t getProgramCount(int32_t programCountType) override;
    void getProgramInfo(ProgramInfoQueryCriteria& ProgInfoQuery, int32_t programInfoType,
                        ProgramInfo* pResult) override;
    void getProgramName(int32_t u32ProgNumber, int16_t ProgType, int16_t ProgID,
                        android::String8& sProgName) override;
    void moveProgram(int32_t progSourcePosition, int32_t progTargetPosition) override;
    void programDown(int32_t progLoopType) override;
    void programUp(int32_t progLoopType) override;
    void returnToPreviousProgram() override;
    void selectProgram(int32_t u32ProgNumber, int8_t u8ProgType, int16_t u16ProgID) override;
    void setProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int16_t programType,
                             int32_t programId, bool attributeValue) override;
    void setProgramName(int32_t programNum, int16_t programType, int32_t programId,
                        android::String8 porgramName) override;
    void switchPrograms(int32_t srcProgramId, int32_t destProgramId) override;
    int32_t getNvodReferenceServicesCount() override;
    void getNvodReferenceServicesInfo(int32_t maxProgNum, GetServiceInfos& info) override;
    bool UpdateSscPara() override;
    void setDebugMode(bool mode) override;
    bool selectProgram(uint16_t u16MajorNumber, uint16_t u16MinorNumber) override;
    void setProgramName(uint16_t u16MajorNumber, uint16_t u16MinorNumber,
                        android::String8 porgramName) override;
    void getProgramInfo(int32_t queryIndex, ProgramInfo* pResult) override;
    void getCurrentProgramInfo(ProgramInfo* pResult) override;
    bool changeDtvToManualFirstService(int32_t u16RfCh) override;
    bool deleteAllMainList() override;
    bool deleteDtvMainList() override;
    bool deleteAtvMainList() override;
    bool deleteChannelInformationByRf(int16_t u8RfCh) override;
    void getCurrentChannelInformation(ChannelInfo* pResult) override;
    bool changeProgramList() override;
    android::status_t getProgramInfoById(const android::Parcel& request, android::Parcel* reply) override;
};

// The service's end overrides nothing but onTransact, so it stays abstract and the implementation
// derived from it has to supply every operation.
class BnChannelManager : public android::BnInterface<IChannelManager> {
public:
    // Codes outside the enum include binder's own requests, such as dump and the descriptor query,
    // which are the base BBinder::onTransact's to answer.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
