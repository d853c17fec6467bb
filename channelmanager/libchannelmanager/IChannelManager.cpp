// Proxy and stub of IChannelManager. Each ordinary row is written once through the
// helper pair, rows with out-parameters through callForOut/Call and serveOut; the
// pass-through row and the program records' rows (progId read back narrowed) are
// written out.
#include <channelmanager/IChannelManager.h>

#include <servicekit/Marshal.h>

using servicekit::readNarrowed;

// Carries IChannelManager calls across binder: the Bp proxy packs arguments and sends a
// transaction code, and onTransact in the Bn stub unpacks them, calls the implementation and
// writes the reply. Both halves rely on the same record and layout definitions, so field order and
// widths must change on both sides together. Simple operations pair callRemote with serve, which
// work from the method signatures, while program records use one of three explicit layouts. The
// token check comes before any argument is read, and codes the switch does not know go to BBinder.
SERVICEKIT_RECORD(ProgramInfoQueryCriteria, r.number, r.queryIndex, r.serviceType);
// callForOut in the proxy and serveOut in the stub both move this record, so a client and service
// built with different field lists would misread each other.
SERVICEKIT_RECORD(ChannelInfo, r.major_num, r.minor_num, r.m_u8RFCh, r.m_u32ProgID, r.m_u32ID);

using namespace android;
namespace {

// The three wire orders of a program record. B and C send progId whole; the proxy
// keeps only its low 16 bits, sign-extended.
SERVICEKIT_LAYOUT(ProgramInfoOrderA, ProgramInfo, r.queryIndex, r.number, r.majorNum, r.minorNum, r.progId,
                  r.favorite, r.isLock, r.isSkip, r.isScramble, r.isDelete, r.isVisible, r.isHide,
                  r.serviceType, r.screenMuteStatus, r.frequency, r.transportStreamId, r.serviceId,
                  r.antennaType, r.serviceName);
// Used for the lookup by query index. It has no queryIndex, screenMuteStatus, frequency,
// transportStreamId, serviceId or antennaType, so reading it leaves those fields of the caller's
// record as they were. A progId of 70000 is written whole and read back as 4464, and 40000 comes
// back as -25536.
SERVICEKIT_LAYOUT(ProgramInfoOrderB, ProgramInfo, r.number, r.majorNum, r.minorNum,
                  readNarrowed<int16_t>(r.progId), r.favorite, r.isLock, r.isSkip, r.isScramble, r.isDelete,
                  r.isVisible, r.isHide, r.serviceType, r.serviceName);
// Used for the current program. It differs from order B only by screenMuteStatus, placed before
// serviceName; reading one order as the other would take the mute status for the start of the
// name.
SERVICEKIT_LAYOUT(ProgramInfoOrderC, ProgramInfo, r.number, r.majorNum, r.minorNum,
                  readNarrowed<int16_t>(r.progId), r.favorite, r.isLock, r.isSkip, r.isScramble, r.isDelete,
                  r.isVisible, r.isHide, r.serviceType, r.screenMuteStatus, r.serviceName);

using Call = servicekit::Call<IChannelManager>;
using servicekit::callRemote;

}  // namespace

// Defines the descriptor that serves as the interface token. The stub's checkInterface compares
// against it, so client and service must use exactly the same string.
IMPLEMENT_META_INTERFACE(ChannelManager, "zorva.IChannelManager");

// Hands the binder to the base class, which keeps it as remote(), the target of the transactions
// below.
BpChannelManager::BpChannelManager(const sp<IBinder>& impl) : BpInterface<IChannelManager>(impl) {}

void BpChannelManager::disconnect() {
    callRemote(this, DISCONNECT);
}
void BpChannelManager::addProgramToFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                            int32_t programId) {
    // Arguments are packed in the order given, and the stub unpacks them by the parameter list of
    // the interface method. Changing a parameter's type or position therefore changes the wire
    // format for both sides.
    callRemote(this, CHANNELMANAGER_addProgramToFavorite, favoriteId, programNo, programType, programId);
}
bool BpChannelManager::changeToFirstService(int32_t enInputType, int32_t enServiceType) {
    // The template argument names the type read from the reply; calls without one, as above,
    // expect no value back.
    return callRemote<bool>(this, CHANNELMANAGER_changeToFirstService, enInputType, enServiceType);
}
bool BpChannelManager::genMixProgList(bool backup) {
    return callRemote<bool>(this, CHANNELMANAGER_genMixProgList, backup);
}
void BpChannelManager::deleteProgramFromFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                                 int32_t programId) {
    // The transaction code is spelled without "From", unlike the method; the stub's case maps it
    // back to deleteProgramFromFavorite.
    callRemote(this, CHANNELMANAGER_deleteProgramFavorite, favoriteId, programNo, programType, programId);
}
int32_t BpChannelManager::getCurrChannelNumber() {
    return callRemote<int32_t>(this, CHANNELMANAGER_GetCurrChannelNumber);
}
bool BpChannelManager::getProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int8_t programType,
                                           int16_t programId) {
    return callRemote<bool>(this, CHANNELMANAGER_GetProgramAttributes, enProgramAttribute, programNo,
                            programType, programId);
}
int32_t BpChannelManager::getProgramCount(int32_t programCountType) {
    return callRemote<int32_t>(this, CHANNELMANAGER_GetProgramCount, programCountType);
}
void BpChannelManager::getProgramInfo(ProgramInfoQueryCriteria& ProgInfoQuery, int32_t programInfoType,
                                      ProgramInfo* pResult) {
    Call call(this, CHANNELMANAGER_GetProgramInfo);
    // The arguments must go in before send(), and in the order in which the stub's readArgs lists
    // them: criteria first, then the type.
    call.in(ProgInfoQuery, programInfoType).send();
    // Decodes straight into the caller's record, so pResult must point to a valid ProgramInfo.
    // This is the fullest of the three layouts, and the stub must write the same one for this
    // code.
    ProgramInfoOrderA::read(call.reply(), *pResult);
}
void BpChannelManager::getProgramName(int32_t u32ProgNumber, int16_t ProgType, int16_t ProgID,
                                      String8& sProgName) {
    Call call(this, CHANNELMANAGER_GetProgramName);
    call.in(u32ProgNumber, ProgType, ProgID).send();
    // The name is an output and travels only in the reply, so it can be taken only after send().
    // The stub matches this with serveOut<3>: three inputs, then one output.
    call.out(sProgName);
}
void BpChannelManager::moveProgram(int32_t progSourcePosition, int32_t progTargetPosition) {
    callRemote(this, CHANNELMANAGER_ProgramMove, progSourcePosition, progTargetPosition);
}
void BpChannelManager::programDown(int32_t progLoopType) {
    callRemote(this, CHANNELMANAGER_ProgramDown, progLoopType);
}
void BpChannelManager::programUp(int32_t progLoopType) {
    callRemote(this, CHANNELMANAGER_ProgramUp, progLoopType);
}
void BpChannelManager::returnToPreviousProgram() {
    callRemote(this, CHANNELMANAGER_ReturnToPreviousProgram);
}
// This overload and the major/minor one have separate transaction codes, because their arguments
// and replies differ: here nothing is returned, there a bool.
void BpChannelManager::selectProgram(int32_t u32ProgNumber, int8_t u8ProgType, int16_t u16ProgID) {
    callRemote(this, CHANNELMANAGER_SelectProgram, u32ProgNumber, u8ProgType, u16ProgID);
}
void BpChannelManager::setProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int16_t programType,
                                           int32_t programId, bool attributeValue) {
    // The type and id go out as 16 and 32 bits, whereas getProgramAttribute sends 8 and 16. The
    // stub follows each method's own signature, so the two rows cannot share an argument list.
    callRemote(this, CHANNELMANAGER_SetProgramAttributes, enProgramAttribute, programNo, programType,
               programId, attributeValue);
}
void BpChannelManager::setProgramName(int32_t programNum, int16_t programType, int32_t programId,
                                      String8 porgramName) {
    callRemote(this, CHANNELMANAGER_SetProgramName, programNum, programType, programId, porgramName);
}
void BpChannelManager::switchPrograms(int32_t srcProgramId, int32_t destProgramId) {
    callRemote(this, CHANNELMANAGER_ProgramsSwitch, srcProgramId, destProgramId);
}
int32_t BpChannelManager::getNvodReferenceServicesCount() {
    return callRemote<int32_t>(this, CHANNELMANAGER_GetNvodSrvCount);
}
void BpChannelManager::getNvodReferenceServicesInfo(int32_t, GetServiceInfos&) {
    // No transaction exists for this operation.
}
bool BpChannelManager::UpdateSscPara() {
    return callRemote<bool>(this, CHANNELMANAGER_UpdateSscPara);
}
void BpChannelManager::setDebugMode(bool mode) {
    callRemote(this, SETDEBUGMODE, mode);
}
bool BpChannelManager::selectProgram(uint16_t u16MajorNumber, uint16_t u16MinorNumber) {
    // Sends two unsigned 16-bit numbers under its own code. The stub has to choose the matching
    // overload explicitly for the bool reply to line up.
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_selectProgram, u16MajorNumber, u16MinorNumber);
}
void BpChannelManager::setProgramName(uint16_t u16MajorNumber, uint16_t u16MinorNumber, String8 porgramName) {
    callRemote(this, CHANNELMANAGER_ATSC_setProgramName, u16MajorNumber, u16MinorNumber, porgramName);
}
void BpChannelManager::getProgramInfo(int32_t queryIndex, ProgramInfo* pResult) {
    Call call(this, CHANNELMANAGER_ATSC_getProgramInfo);
    call.in(queryIndex).send();
    // Order B must match what the stub writes for this code. Fields outside that layout, such as
    // frequency, keep the values the caller had in the record.
    ProgramInfoOrderB::read(call.reply(), *pResult);
}
void BpChannelManager::getCurrentProgramInfo(ProgramInfo* pResult) {
    Call call(this, CHANNELMANAGER_ATSC_getCurrentProgramInfo);
    // There are no arguments to pack, but the transaction must still be sent before reply() has
    // anything to decode.
    call.send();
    // Order C, not B: the current program's reply also holds the screen mute status, while the
    // lookup by index leaves it out.
    ProgramInfoOrderC::read(call.reply(), *pResult);
}
bool BpChannelManager::changeDtvToManualFirstService(int32_t u16RfCh) {
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_changeDtvToFirstService, u16RfCh);
}
bool BpChannelManager::deleteAllMainList() {
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_deleteAllMainList);
}
bool BpChannelManager::deleteDtvMainList() {
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_deleteDtvMainList);
}
bool BpChannelManager::deleteAtvMainList() {
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_deleteAtvMainList);
}
bool BpChannelManager::deleteChannelInformationByRf(int16_t u8RfCh) {
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_deleteChannelInfoByRf, u8RfCh);
}
void BpChannelManager::getCurrentChannelInformation(ChannelInfo* pResult) {
    // With no inputs and a single output record, the shared helper is enough. Its counterpart in
    // the stub is serveOut<0>.
    servicekit::callForOut(this, CHANNELMANAGER_ATSC_getCurrentChannelInfo, *pResult);
}
bool BpChannelManager::changeProgramList() {
    return callRemote<bool>(this, CHANNELMANAGER_ATSC_changeProgramList);
}
status_t BpChannelManager::getProgramInfoById(const Parcel& request, Parcel* reply) {
    // Pass-through: the caller's parcel goes out unchanged, token included.
    return remote()->transact(CHANNELMANAGER_ATSC_getProgramInfoById, request, reply, 0);
}

// Picks the handler by transaction code. Handlers go through IChannelManager member pointers or
// direct virtual calls, so the implementation's overrides run. Each case returns by itself; none
// falls through to the next.
status_t BnChannelManager::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    using servicekit::readArgs;
    using servicekit::serve;
    using SelectByNumber = void (IChannelManager::*)(int32_t, int8_t, int16_t);
    using SelectByMajorMinor = bool (IChannelManager::*)(uint16_t, uint16_t);
    using NameByNumber = void (IChannelManager::*)(int32_t, int16_t, int32_t, String8);
    using NameByMajorMinor = void (IChannelManager::*)(uint16_t, uint16_t, String8);

    switch (code) {
        case DISCONNECT:
            return serve(this, &IChannelManager::disconnect, data, reply);
        case CHANNELMANAGER_addProgramToFavorite:
            return serve(this, &IChannelManager::addProgramToFavorite, data, reply);
        case CHANNELMANAGER_changeToFirstService:
            return serve(this, &IChannelManager::changeToFirstService, data, reply);
        case CHANNELMANAGER_deleteProgramFavorite:
            return serve(this, &IChannelManager::deleteProgramFromFavorite, data, reply);
        case CHANNELMANAGER_SetProgramName:
            // setProgramName is overloaded, so its address alone is ambiguous in a template call.
            // The cast to a member pointer type selects the version by number; the major/minor
            // version is chosen the same way under its own code.
            return serve(this, NameByNumber(&IChannelManager::setProgramName), data, reply);
        case CHANNELMANAGER_GetProgramInfo: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // The types are listed in the order the proxy packed them. Swapping them would read
            // the criteria's fields from the wrong positions.
            auto [criteria, programInfoType] = readArgs<ProgramInfoQueryCriteria, int32_t>(data);
            // Starting from a value-initialised record gives the implementation a clean target,
            // and a complete record is sent even if it fills in only some fields.
            ProgramInfo result{};
            getProgramInfo(criteria, programInfoType, &result);
            // The record is the first thing in the reply, with no status value ahead of it,
            // because the proxy starts decoding at the beginning.
            ProgramInfoOrderA::write(*reply, result);
            return NO_ERROR;
        }
        case CHANNELMANAGER_ReturnToPreviousProgram:
            return serve(this, &IChannelManager::returnToPreviousProgram, data, reply);
        case CHANNELMANAGER_SelectProgram:
            // The cast picks the void overload with three arguments, matching the proxy call that
            // reads no result.
            return serve(this, SelectByNumber(&IChannelManager::selectProgram), data, reply);
        case CHANNELMANAGER_ProgramsSwitch:
            return serve(this, &IChannelManager::switchPrograms, data, reply);
        case CHANNELMANAGER_GetCurrChannelNumber:
            return serve(this, &IChannelManager::getCurrChannelNumber, data, reply);
        case CHANNELMANAGER_ProgramUp:
            return serve(this, &IChannelManager::programUp, data, reply);
        case CHANNELMANAGER_ProgramDown:
            return serve(this, &IChannelManager::programDown, data, reply);
        case CHANNELMANAGER_SetProgramAttributes:
            return serve(this, &IChannelManager::setProgramAttribute, data, reply);
        case CHANNELMANAGER_GetProgramAttributes:
            return serve(this, &IChannelManager::getProgramAttribute, data, reply);
        case CHANNELMANAGER_ProgramMove:
            return serve(this, &IChannelManager::moveProgram, data, reply);
        case CHANNELMANAGER_GetProgramName:
            // The 3 is the number of leading input parameters; the one after them, the String8, is
            // filled by the implementation and written to the reply. It must follow the method's
            // signature if that changes.
            return servicekit::serveOut<3>(this, &IChannelManager::getProgramName, data, reply);
        case CHANNELMANAGER_GetProgramCount:
            return serve(this, &IChannelManager::getProgramCount, data, reply);
        case CHANNELMANAGER_GetNvodSrvCount:
            return serve(this, &IChannelManager::getNvodReferenceServicesCount, data, reply);
        case CHANNELMANAGER_UpdateSscPara:
            return serve(this, &IChannelManager::UpdateSscPara, data, reply);
        case SETDEBUGMODE:
            return serve(this, &IChannelManager::setDebugMode, data, reply);
        case CHANNELMANAGER_ATSC_selectProgram:
            // Selects the bool overload, so its result is written back for the proxy's
            // callRemote<bool>.
            return serve(this, SelectByMajorMinor(&IChannelManager::selectProgram), data, reply);
        case CHANNELMANAGER_ATSC_setProgramName:
            return serve(this, NameByMajorMinor(&IChannelManager::setProgramName), data, reply);
        case CHANNELMANAGER_ATSC_getProgramInfo: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // Read only after the token check, which also moves the parcel past the token; reading
            // earlier would take the token for the index.
            const int32_t queryIndex = servicekit::read<int32_t>(data);
            ProgramInfo result{};
            // The two arguments select the overload by query index rather than the one by
            // criteria.
            getProgramInfo(queryIndex, &result);
            // The layout writes progId in full width; the narrowing to 16 bits happens when the
            // proxy reads it.
            ProgramInfoOrderB::write(*reply, result);
            return NO_ERROR;
        }
        case CHANNELMANAGER_ATSC_getCurrentProgramInfo: {
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            ProgramInfo result{};
            getCurrentProgramInfo(&result);
            // Must stay order C to match the proxy's getCurrentProgramInfo. Writing order B would
            // omit the mute status and shift the name.
            ProgramInfoOrderC::write(*reply, result);
            return NO_ERROR;
        }
        case CHANNELMANAGER_ATSC_changeDtvToFirstService:
            return serve(this, &IChannelManager::changeDtvToManualFirstService, data, reply);
        case CHANNELMANAGER_ATSC_deleteAllMainList:
            return serve(this, &IChannelManager::deleteAllMainList, data, reply);
        case CHANNELMANAGER_ATSC_deleteDtvMainList:
            return serve(this, &IChannelManager::deleteDtvMainList, data, reply);
        case CHANNELMANAGER_ATSC_deleteAtvMainList:
            return serve(this, &IChannelManager::deleteAtvMainList, data, reply);
        case CHANNELMANAGER_ATSC_deleteChannelInfoByRf:
            return serve(this, &IChannelManager::deleteChannelInformationByRf, data, reply);
        case CHANNELMANAGER_ATSC_getCurrentChannelInfo:
            // Zero inputs: the only parameter is the output record, which comes back in the field
            // order declared for ChannelInfo.
            return servicekit::serveOut<0>(this, &IChannelManager::getCurrentChannelInformation, data, reply);
        case CHANNELMANAGER_ATSC_changeProgramList:
            return serve(this, &IChannelManager::changeProgramList, data, reply);
        case CHANNELMANAGER_ATSC_getProgramInfoById:
            // Pass-through: the service reads the request and writes the reply itself;
            // its own status is not passed on.
            if (!data.checkInterface(this)) return PERMISSION_DENIED;
            // The token has already been consumed by the check, so the implementation starts
            // reading at the caller's first own field.
            getProgramInfoById(data, reply);
            // A remote caller therefore gets NO_ERROR once the token is accepted, even if the
            // service reported an error, and has to judge the outcome from the reply's contents.
            return NO_ERROR;
        case CHANNELMANAGER_genMixProgList:
            return serve(this, &IChannelManager::genMixProgList, data, reply);
    }
    // Reached only by codes without a case above. The base class handles binder's standard
    // transactions and answers unknown codes with an error status.
    return BBinder::onTransact(code, data, reply, flags);
}
