// The channel manager client: each operation forwards to this object's main
// interface, or answers with its neutral value when there is none.
#include <channelmanager/ChannelManager.h>

#include <cstdio>

using namespace android;

namespace {
using Lookup = servicekit::ServiceLookup<ChannelManagerTraits>;

// Prints the console line that the major/minor, list-deleting and current-program operations share
// when there is no main interface. It only reports, so a caller with a result still has to return
// its neutral value itself. The client tests compare this text literally.
void notConnected() {
    puts("get mChannelManager Error");
}
}  // namespace

// These are references to the lookup's own static members, not copies. Whoever takes
// ChannelManager::mLock therefore holds the very mutex that belongs to the lookup, and a service
// pointer stored on one side is seen on the other.
Mutex& ChannelManager::mLock = Lookup::mLock;
sp<IChannelManagerService>& ChannelManager::mChannelManagerService = Lookup::mService;
sp<ChannelManager::DeathNotifier>& ChannelManager::mDeathNotifier = Lookup::mDeathNotifier;

sp<IChannelManagerService> ChannelManager::getChannelManagerService() {
    // Once a connect has succeeded, this gives the same pointer that mChannelManagerService holds,
    // with no new lookup.
    return getService();
}

ChannelManager::ChannelManager() {}
ChannelManager::~ChannelManager() {}

void ChannelManager::PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) {
    // The callback is handed over as a member pointer, so post() decides which listener, if any,
    // receives it. An event that arrives while no listener is set is dropped.
    post(&ChannelManagerListener::PostEvent_Template, nEvt, ext1, ext2);
}

void ChannelManager::PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) {
    post(&ChannelManagerListener::PostEvent_KvServiceDeadth, nEvt, ext1, ext2);
}

// The dead binder is not looked at, hence the unnamed parameter. After serviceDied() the object
// counts as unconnected: main() gives null, and the operations below fall back to their neutral
// answers.
void ChannelManager::binderDied(const wp<IBinder>&) {
    serviceDied();
}

void ChannelManager::addProgramToFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                          int32_t programId) {
    // The interface is fetched once into a local strong pointer, which is both tested and called.
    // A second main() call could already give null if the service died in between, while the local
    // reference keeps the proxy alive until the call returns.
    if (sp<IChannelManager> cm = main())
        cm->addProgramToFavorite(favoriteId, programNo, programType, programId);
}

bool ChannelManager::changeToFirstService(int32_t enInputType, int32_t enServiceType) {
    sp<IChannelManager> cm = main();
    // The && stops before the remote call when there is no interface. A false result can thus mean
    // either that the service said no or that nobody was asked.
    return cm != nullptr && cm->changeToFirstService(enInputType, enServiceType);
}

bool ChannelManager::genMixProgList(bool backup) {
    sp<IChannelManager> cm = main();
    return cm != nullptr && cm->genMixProgList(backup);
}

void ChannelManager::deleteProgramFromFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                               int32_t programId) {
    if (sp<IChannelManager> cm = main())
        cm->deleteProgramFromFavorite(favoriteId, programNo, programType, programId);
}

int32_t ChannelManager::getCurrChannelNumber() {
    sp<IChannelManager> cm = main();
    // Zero stands for a missing interface, so a caller cannot tell it from a service that really
    // answered 0.
    return cm != nullptr ? cm->getCurrChannelNumber() : 0;
}

bool ChannelManager::getProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int8_t programType,
                                         int16_t programId) {
    sp<IChannelManager> cm = main();
    return cm != nullptr && cm->getProgramAttribute(enProgramAttribute, programNo, programType, programId);
}

int32_t ChannelManager::getProgramCount(int32_t programCountType) {
    sp<IChannelManager> cm = main();
    return cm != nullptr ? cm->getProgramCount(programCountType) : 0;
}

void ChannelManager::getProgramInfo(ProgramInfoQueryCriteria& ProgInfoQuery, int32_t programInfoType,
                                    ProgramInfo* pResult) {
    sp<IChannelManager> cm = main();
    // This overload prints a message of its own instead of the shared one. *pResult is not written
    // on this path, so the caller has to fill it beforehand if it reads it afterwards.
    if (cm == nullptr) {
        puts("getProgramInfo Error");
        return;
    }
    cm->getProgramInfo(ProgInfoQuery, programInfoType, pResult);
}

void ChannelManager::getProgramName(int32_t u32ProgNumber, int16_t ProgType, int16_t ProgID,
                                    String8& sProgName) {
    // Without an interface sProgName keeps whatever the caller had put in it; it is not emptied.
    if (sp<IChannelManager> cm = main()) cm->getProgramName(u32ProgNumber, ProgType, ProgID, sProgName);
}

void ChannelManager::moveProgram(int32_t progSourcePosition, int32_t progTargetPosition) {
    if (sp<IChannelManager> cm = main()) cm->moveProgram(progSourcePosition, progTargetPosition);
}

void ChannelManager::programDown(int32_t progLoopType) {
    if (sp<IChannelManager> cm = main()) cm->programDown(progLoopType);
}

void ChannelManager::programUp(int32_t progLoopType) {
    if (sp<IChannelManager> cm = main()) cm->programUp(progLoopType);
}

void ChannelManager::returnToPreviousProgram() {
    if (sp<IChannelManager> cm = main()) cm->returnToPreviousProgram();
}

void ChannelManager::selectProgram(int32_t u32ProgNumber, int8_t u8ProgType, int16_t u16ProgID) {
    // The overload with number, type and id has no result and stays silent when unconnected,
    // unlike the two-argument one further down.
    if (sp<IChannelManager> cm = main()) cm->selectProgram(u32ProgNumber, u8ProgType, u16ProgID);
}

void ChannelManager::setProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int16_t programType,
                                         int32_t programId, bool attributeValue) {
    if (sp<IChannelManager> cm = main())
        cm->setProgramAttribute(enProgramAttribute, programNo, programType, programId, attributeValue);
}

void ChannelManager::setProgramName(int32_t programNum, int16_t programType, int32_t programId,
                                    String8 porgramName) {
    if (sp<IChannelManager> cm = main()) cm->setProgramName(programNum, programType, programId, porgramName);
}

void ChannelManager::switchPrograms(int32_t srcProgramId, int32_t destProgramId) {
    if (sp<IChannelManager> cm = main()) cm->switchPrograms(srcProgramId, destProgramId);
}

int32_t ChannelManager::getNvodReferenceServicesCount() {
    // Printed before the interface is fetched, so the line appears whether connected or not. The
    // count is still requested from the service afterwards.
    puts("Not Implement");
    sp<IChannelManager> cm = main();
    return cm != nullptr ? cm->getNvodReferenceServicesCount() : 0;
}

// Neither argument is read and main() is not asked, so even a connected client sends nothing and
// the caller's structure stays as it was.
void ChannelManager::getNvodReferenceServicesInfo(int32_t, GetServiceInfos&) {
    puts("Not Implement");
}

bool ChannelManager::UpdateSscPara() {
    sp<IChannelManager> cm = main();
    return cm != nullptr && cm->UpdateSscPara();
}

void ChannelManager::setDebugMode(bool mode) {
    if (sp<IChannelManager> cm = main()) cm->setDebugMode(mode);
}

bool ChannelManager::selectProgram(uint16_t u16MajorNumber, uint16_t u16MinorNumber) {
    sp<IChannelManager> cm = main();
    // Here a missing interface is reported on the console too. False together with that line means
    // unconnected; false without it is the service's own answer.
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->selectProgram(u16MajorNumber, u16MinorNumber);
}

void ChannelManager::setProgramName(uint16_t u16MajorNumber, uint16_t u16MinorNumber, String8 porgramName) {
    sp<IChannelManager> cm = main();
    // Returning the void call prints the message and leaves in one statement, so the null pointer
    // is never reached below.
    if (cm == nullptr) return notConnected();
    cm->setProgramName(u16MajorNumber, u16MinorNumber, porgramName);
}

void ChannelManager::getProgramInfo(int32_t queryIndex, ProgramInfo* pResult) {
    sp<IChannelManager> cm = main();
    // As with the criteria overload, *pResult stays untouched here, but the shared message is
    // printed.
    if (cm == nullptr) return notConnected();
    cm->getProgramInfo(queryIndex, pResult);
}

void ChannelManager::getCurrentProgramInfo(ProgramInfo* pResult) {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) return notConnected();
    cm->getCurrentProgramInfo(pResult);
}

bool ChannelManager::changeDtvToManualFirstService(int32_t u16RfCh) {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->changeDtvToManualFirstService(u16RfCh);
}

bool ChannelManager::deleteAllMainList() {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->deleteAllMainList();
}

bool ChannelManager::deleteDtvMainList() {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->deleteDtvMainList();
}

bool ChannelManager::deleteAtvMainList() {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->deleteAtvMainList();
}

bool ChannelManager::deleteChannelInformationByRf(int16_t u8RfCh) {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->deleteChannelInformationByRf(u8RfCh);
}

void ChannelManager::getCurrentChannelInformation(ChannelInfo* pResult) {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) return notConnected();
    cm->getCurrentChannelInformation(pResult);
}

bool ChannelManager::changeProgramList() {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        notConnected();
        return false;
    }
    return cm->changeProgramList();
}

// Passes both parcels through as they are. The caller has to write the interface token into the
// request itself, and reads the reply in whatever layout the service used.
status_t ChannelManager::getProgramInfoById(const Parcel& request, Parcel* reply) {
    sp<IChannelManager> cm = main();
    if (cm == nullptr) {
        puts("get getProgramInfoById Error");
        // The reply is left empty on this path. Android's PERMISSION_DENIED has the same value,
        // -1, so the status alone does not prove that the connection was missing.
        return -1;
    }
    return cm->getProgramInfoById(request, reply);
}
