// The channel manager service ("zorva.channelManager"): the stored channel lists
// of the shared model, program information and channel changes.
#include "host/Service.h"

#include <channelmanager/IChannelManager.h>
#include <channelmanager/IChannelManagerClient.h>
#include <channelmanager/IChannelManagerService.h>

namespace tvsim {
namespace {

using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;

// A program as the interface describes it; all zero and empty when there is none.
ProgramInfo describe(const std::optional<ProgramView>& view) {
    // Value-initialising p is what makes the empty answer zero, and it also covers fields of
    // ProgramInfo that the copies below do not name. Without the braces a client could be sent
    // leftover memory.
    ProgramInfo p{};
    if (!view) return p;
    const Channel& c = view->channel;
    p.antennaType = c.antennaType;
    p.favorite = c.favorite;
    p.frequency = c.frequency;
    p.isDelete = c.deleted;
    p.isHide = c.hidden;
    p.isLock = c.locked;
    p.isScramble = c.scrambled;
    p.isSkip = c.skipped;
    p.isVisible = c.visible;
    p.number = c.number;
    p.majorNum = c.majorNum;
    p.minorNum = c.minorNum;
    p.progId = c.progId;
    // queryIndex belongs to the view and not to the channel: it is the one value here that is not
    // read from the stored Channel, so a caller has to supply it along with the channel.
    p.queryIndex = view->queryIndex;
    p.serviceId = c.serviceId;
    p.serviceType = c.serviceType;
    p.screenMuteStatus = c.screenMuteStatus;
    p.serviceName = String8(c.name.c_str());
    p.transportStreamId = c.transportStreamId;
    return p;
}

// One client's session. It has no fields of its own here: each operation that needs data passes a
// lambda to set(), which runs it on the shared SetState and hands back its result. Pointers and
// references into the channel lists stay inside the lambda, and what comes out is a copy, so keep
// it that way when adding operations.
class ChannelManagerSession : public Session<BnChannelManager> {
public:
    using Session::Session;

    void disconnect() override { releaseClient(); }

    // Adding and deleting share editFavorite() and differ only in its last argument. The unnamed
    // last parameter is not used.
    void addProgramToFavorite(int32_t favoriteId, int32_t number, int16_t type, int32_t) override {
        editFavorite(favoriteId, number, type, true);
    }
    void deleteProgramFromFavorite(int32_t favoriteId, int32_t number, int16_t type, int32_t) override {
        editFavorite(favoriteId, number, type, false);
    }
    // The service type is not looked at: the input type names the list.
    bool changeToFirstService(int32_t inputType, int32_t) override {
        return set([&](SetState& s) { return s.changeToFirstService(inputType); });
    }
    // Answers true without touching the model, as do changeProgramList() and UpdateSscPara().
    bool genMixProgList(bool) override { return true; }
    int32_t getCurrChannelNumber() override {
        return set([](SetState& s) {
            // With no current channel the answer is 0 and not an error.
            auto c = s.current();
            return c ? c->channel.number : 0;
        });
    }
    // The program type is int8_t here but int16_t in setProgramAttribute(). Both have to follow
    // the interface's signatures, and override makes the compiler check that.
    bool getProgramAttribute(int32_t attribute, int32_t number, int8_t type, int16_t) override {
        return set([&](SetState& s) {
            const Channel* c = s.findProgram(number, type);
            // The null test must come first because attribute() is given the channel itself. An
            // unknown program therefore reads as false, the same answer as an attribute that is
            // off.
            return c != nullptr && s.attribute(attribute, *c);
        });
    }
    void setProgramAttribute(int32_t attribute, int32_t number, int16_t type, int32_t, bool value) override {
        set([&](SetState& s) {
            // findProgram() points into the stored list, so the change lands in the model itself.
            // For an unknown program nothing happens, and the void result cannot tell the client
            // so.
            if (Channel* c = s.findProgram(number, type)) s.setAttribute(attribute, *c, value);
        });
    }
    int32_t getProgramCount(int32_t countType) override {
        return set([&](SetState& s) { return s.programCount(countType); });
    }
    void getProgramInfo(ProgramInfoQueryCriteria& query, int32_t infoType, ProgramInfo* result) override {
        *result = describe(set([&](SetState& s) {
            // Number, index and service type are all passed on with infoType, and the model
            // decides which program they mean. If it finds none, describe() still fills the whole
            // result with zeros.
            return s.programInfo(query.number, query.queryIndex, query.serviceType, infoType);
        }));
    }
    void getProgramName(int32_t number, int16_t type, int16_t, String8& name) override {
        // The name is assigned in either case, so an unknown program gives an empty string and not
        // the caller's old text. The String8 is built inside the lambda, while the channel pointer
        // may still be used.
        name = set([&](SetState& s) {
            const Channel* c = s.findProgram(number, type);
            return String8(c != nullptr ? c->name.c_str() : "");
        });
    }
    void moveProgram(int32_t from, int32_t to) override {
        set([&](SetState& s) { s.moveProgram(from, to); });
    }
    void programDown(int32_t loopType) override {
        set([&](SetState& s) { s.programDown(loopType); });
    }
    void programUp(int32_t loopType) override {
        set([&](SetState& s) { s.programUp(loopType); });
    }
    void returnToPreviousProgram() override {
        set([](SetState& s) { s.returnToPreviousProgram(); });
    }
    // This form returns nothing, so a client does not learn here whether the program was found.
    // The major/minor form further down passes the model's result back.
    void selectProgram(int32_t number, int8_t type, int16_t) override {
        set([&](SetState& s) { s.selectProgram(number, type); });
    }
    void setProgramName(int32_t number, int16_t type, int32_t, String8 name) override {
        set([&](SetState& s) {
            // Only the stored name changes. An unknown number and type leave the model as it was.
            if (Channel* c = s.findProgram(number, type)) c->name = name.c_str();
        });
    }
    // The two programs are named by progId, not by number and type as in most operations around
    // it.
    void switchPrograms(int32_t progIdA, int32_t progIdB) override {
        set([&](SetState& s) { s.switchPrograms(progIdA, progIdB); });
    }
    int32_t getNvodReferenceServicesCount() override { return 0; }  // no NVOD services
    // The caller's record is not written. It goes with a count of 0, which leaves no index worth
    // asking for.
    void getNvodReferenceServicesInfo(int32_t, GetServiceInfos&) override {}
    bool UpdateSscPara() override { return true; }
    void setDebugMode(bool) override {}
    bool selectProgram(uint16_t major, uint16_t minor) override {
        return set([&](SetState& s) { return s.selectByMajorMinor(major, minor); });
    }
    void setProgramName(uint16_t major, uint16_t minor, String8 name) override {
        set([&](SetState& s) {
            if (Channel* c = s.findByMajorMinor(major, minor)) c->name = name.c_str();
        });
    }
    // Here the program is named by its position alone. An index for which the model has no program
    // gives the zeroed record of describe().
    void getProgramInfo(int32_t queryIndex, ProgramInfo* result) override {
        *result = describe(set([&](SetState& s) { return s.programAt(queryIndex); }));
    }
    void getCurrentProgramInfo(ProgramInfo* result) override {
        *result = describe(set([](SetState& s) { return s.current(); }));
    }
    bool changeDtvToManualFirstService(int32_t rfChannel) override {
        return set([&](SetState& s) {
            const std::vector<Channel>& list = s.channels(List::kDigital);
            // The list is walked by index because select() wants a position in the list, not a
            // channel number. The first match wins: with RF channels 21, 24, 24 and a request for
            // 24, position 1 is selected.
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].rfChannel != rfChannel) continue;
                s.select(List::kDigital, int(i));
                return true;
            }
            // No channel on this RF channel: select() was not called, so the selection stays as it
            // was.
            return false;
        });
    }
    bool deleteAllMainList() override {
        set([](SetState& s) {
            // Both lists go in a single set() call, so the model is changed in one step and not in
            // two.
            s.deleteList(List::kAnalogue);
            s.deleteList(List::kDigital);
        });
        // The answer is true whatever the lists held, even if they were already empty. The two
        // single-list operations below do the same.
        return true;
    }
    bool deleteDtvMainList() override {
        set([](SetState& s) { s.deleteList(List::kDigital); });
        return true;
    }
    bool deleteAtvMainList() override {
        set([](SetState& s) { s.deleteList(List::kAnalogue); });
        return true;
    }
    bool deleteChannelInformationByRf(int16_t rfChannel) override {
        // Unlike the list deletions above, this one passes on the model's own result.
        return set([&](SetState& s) { return s.deleteByRf(rfChannel); });
    }
    void getCurrentChannelInformation(ChannelInfo* result) override {
        *result = set([](SetState& s) {
            // With no current channel the record goes back as these zeros.
            ChannelInfo info{};
            if (auto c = s.current()) {
                info.major_num = c->channel.majorNum;
                info.minor_num = c->channel.minorNum;
                info.m_u8RFCh = c->channel.rfChannel;
                // The two ids are easy to mix up: m_u32ProgID takes the progId, while m_u32ID
                // takes the serviceId.
                info.m_u32ProgID = c->channel.progId;
                info.m_u32ID = c->channel.serviceId;
            }
            return info;
        });
    }
    bool changeProgramList() override { return true; }
    // tvsim's own form of this pass-through (README.md): request i32 progId; reply
    // i32 0 and the program's number, service type, name and frequency, or i32 -1.
    status_t getProgramInfoById(const Parcel& request, Parcel* reply) override {
        const int32_t progId = request.readInt32();
        // The lambda returns a copy of the channel, so the reply can be written after the model
        // access has ended. The return type is spelled out because a Channel and nullopt would not
        // deduce to one type.
        const std::optional<Channel> found = set([&](SetState& s) -> std::optional<Channel> {
            // The analogue list is searched first, so it would win if both lists held the same
            // progId.
            for (List list : {List::kAnalogue, List::kDigital})
                for (const Channel& c : s.channels(list))
                    if (c.progId == progId) return c;
            return std::nullopt;
        });
        // A parcel is read back in the order it was written, so the status has to come first.
        // After -1 nothing more follows, and a reader must stop there.
        reply->writeInt32(found ? 0 : -1);
        if (found) {
            reply->writeInt32(found->number);
            reply->writeInt32(found->serviceType);
            reply->writeString8(String8(found->name.c_str()));
            reply->writeInt32(found->frequency);
        }
        // An unknown progId is still a successful call; that case is told by the -1 in the reply.
        return android::NO_ERROR;
    }

private:
    // Sets or clears one favourite list's bit in the channel's mask. Setting a bit twice or
    // clearing one that is not set changes nothing.
    void editFavorite(int32_t favoriteId, int32_t number, int16_t type, bool add) {
        // The mask is stored as 16 bits, so only the lists 0 to 15 have a place in it. Other ids
        // are ignored, which also keeps the shift below within range.
        if (favoriteId < 0 || favoriteId > 15) return;
        set([&](SetState& s) {
            Channel* c = s.findProgram(number, type);
            if (c == nullptr) return;
            const int bit = 1 << favoriteId;
            // For favoriteId 3 the bit is 8: a mask of 5 becomes 13 on adding, and 13 becomes 5
            // again on deleting. For list 15 the stored value turns negative, but its bits are
            // still right.
            c->favorite = int16_t(add ? (c->favorite | bit) : (c->favorite & ~bit));
        });
    }
};

using ChannelManagerEntry =
    Entry<BnChannelManagerService, ChannelManagerSession, IChannelManager, IChannelManagerClient>;

// The new object is handed straight to the strong pointer, whose reference count then owns it.
sp<android::IBinder> makeEntry(const std::shared_ptr<ServiceContext>& context) {
    return new ChannelManagerEntry(context);
}

// The template event has a typed method on the client interface and needs three values in v. Any
// other code goes out through sendRawEvent() with the values as given.
std::string sendEvent(const sp<android::IBinder>& callback, uint32_t code, const std::vector<int32_t>& v) {
    if (code == IChannelManagerClient::EVENT_NOTIFY_TEMPLATE) {
        android::interface_cast<IChannelManagerClient>(callback)->PostEvent_Template(v[0], v[1], v[2]);
        return "";
    }
    return sendRawEvent(callback, IChannelManagerClient::descriptor, code, v);
}

// Maps transaction codes to the method names above. The major/minor forms of selectProgram,
// setProgramName and getProgramInfo have codes of their own but share the names of the other
// forms, so a name can stand for two codes.
const std::vector<OperationName> kOperations = {
    {IChannelManager::DISCONNECT, "disconnect"},
    {IChannelManager::CHANNELMANAGER_addProgramToFavorite, "addProgramToFavorite"},
    {IChannelManager::CHANNELMANAGER_changeToFirstService, "changeToFirstService"},
    {IChannelManager::CHANNELMANAGER_deleteProgramFavorite, "deleteProgramFromFavorite"},
    {IChannelManager::CHANNELMANAGER_SetProgramName, "setProgramName"},
    {IChannelManager::CHANNELMANAGER_GetProgramInfo, "getProgramInfo"},
    {IChannelManager::CHANNELMANAGER_ReturnToPreviousProgram, "returnToPreviousProgram"},
    {IChannelManager::CHANNELMANAGER_SelectProgram, "selectProgram"},
    {IChannelManager::CHANNELMANAGER_ProgramsSwitch, "switchPrograms"},
    {IChannelManager::CHANNELMANAGER_GetCurrChannelNumber, "getCurrChannelNumber"},
    {IChannelManager::CHANNELMANAGER_ProgramUp, "programUp"},
    {IChannelManager::CHANNELMANAGER_ProgramDown, "programDown"},
    {IChannelManager::CHANNELMANAGER_SetProgramAttributes, "setProgramAttribute"},
    {IChannelManager::CHANNELMANAGER_GetProgramAttributes, "getProgramAttribute"},
    {IChannelManager::CHANNELMANAGER_ProgramMove, "moveProgram"},
    {IChannelManager::CHANNELMANAGER_GetProgramName, "getProgramName"},
    {IChannelManager::CHANNELMANAGER_GetProgramCount, "getProgramCount"},
    {IChannelManager::CHANNELMANAGER_GetNvodSrvCount, "getNvodReferenceServicesCount"},
    {IChannelManager::CHANNELMANAGER_UpdateSscPara, "UpdateSscPara"},
    {IChannelManager::SETDEBUGMODE, "setDebugMode"},
    {IChannelManager::CHANNELMANAGER_ATSC_selectProgram, "selectProgram"},
    {IChannelManager::CHANNELMANAGER_ATSC_setProgramName, "setProgramName"},
    {IChannelManager::CHANNELMANAGER_ATSC_getProgramInfo, "getProgramInfo"},
    {IChannelManager::CHANNELMANAGER_ATSC_getCurrentProgramInfo, "getCurrentProgramInfo"},
    {IChannelManager::CHANNELMANAGER_ATSC_changeDtvToFirstService, "changeDtvToManualFirstService"},
    {IChannelManager::CHANNELMANAGER_ATSC_deleteAllMainList, "deleteAllMainList"},
    {IChannelManager::CHANNELMANAGER_ATSC_deleteDtvMainList, "deleteDtvMainList"},
    {IChannelManager::CHANNELMANAGER_ATSC_deleteAtvMainList, "deleteAtvMainList"},
    {IChannelManager::CHANNELMANAGER_ATSC_deleteChannelInfoByRf, "deleteChannelInformationByRf"},
    {IChannelManager::CHANNELMANAGER_ATSC_getCurrentChannelInfo, "getCurrentChannelInformation"},
    {IChannelManager::CHANNELMANAGER_ATSC_changeProgramList, "changeProgramList"},
    {IChannelManager::CHANNELMANAGER_ATSC_getProgramInfoById, "getProgramInfoById"},
    {IChannelManager::CHANNELMANAGER_genMixProgList, "genMixProgList"},
};

// Registration happens as a side effect of initialising this constant before main's work starts;
// its value is not read here. It must stay below kOperations, since objects in one file are
// initialised from top to bottom.
[[maybe_unused]] const bool registered =
    registerService({"channel", "zorva.channelManager", kOperations, 3, makeEntry, sendEvent});

}  // namespace
}  // namespace tvsim
