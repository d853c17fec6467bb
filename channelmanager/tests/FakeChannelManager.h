// A channel manager service side for tests: records each call it receives as text
// ("name(arg,arg,...)") and answers with fixed values.
#pragma once

#include <channelmanager/IChannelManager.h>
#include <testsupport/WireWords.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace channelmanagertest {

using testsupport::describeCall;

// The program the fake describes: distinct values, a u16 at its top, a progId that
// does not fit 16 bits and bools that alternate in wire order.
inline ProgramInfo sampleProgram() {
    ProgramInfo p;
    p.antennaType = 1;
    p.favorite = -2;
    p.frequency = 474000;
    p.isDelete = false;
    p.isHide = false;
    p.isLock = true;
    p.isScramble = true;
    p.isSkip = false;
    p.isVisible = true;
    p.number = 5;
    // 65535 is the largest value 16 unsigned bits can hold; passed through a signed int16_t it
    // would turn into -1.
    p.majorNum = 65535;
    p.minorNum = 3;
    // Cut to 16 bits, 70000 would come back as 4464 (70000 - 65536), so a narrowed progId shows at
    // once in fields().
    p.progId = 70000;
    p.queryIndex = 9;
    p.serviceId = 0x1234;
    p.serviceType = -1;
    p.screenMuteStatus = 11;
    p.serviceName = "BBC";
    p.transportStreamId = 0x55;
    return p;
}

// Every field of a program, in declaration order.
inline std::string fields(const ProgramInfo& p) {
    // snprintf writes at most 511 characters plus the closing zero, so an overlong serviceName
    // cuts the text at its end, where name and ts stand.
    char buffer[512];
    // Format and arguments match by position alone, so a new field has to go into both at the same
    // place. Numbers come out in decimal: serviceId 0x1234 reads sid=4660 and transportStreamId
    // 0x55 reads ts=85.
    snprintf(buffer, sizeof buffer,
             "ant=%d fav=%d freq=%d del=%d hide=%d lock=%d scr=%d skip=%d vis=%d num=%d major=%u minor=%u "
             "prog=%d qi=%d sid=%d type=%d mute=%d name=%s ts=%d",
             p.antennaType, p.favorite, p.frequency, p.isDelete, p.isHide, p.isLock, p.isScramble, p.isSkip,
             p.isVisible, p.number, p.majorNum, p.minorNum, p.progId, p.queryIndex, p.serviceId,
             p.serviceType, p.screenMuteStatus, p.serviceName.c_str(), p.transportStreamId);
    return buffer;
}

// A caller's record before the call, to show which fields a reply leaves alone.
inline ProgramInfo untouched() {
    ProgramInfo p;
    // 99 equals no number in sampleProgram(), so a field that still shows it was not filled from
    // there. The chain assigns from right to left through each field, so the value has to fit the
    // narrowest of them.
    p.antennaType = p.favorite = p.frequency = p.number = p.majorNum = p.minorNum = 99;
    p.progId = p.queryIndex = p.serviceId = p.serviceType = p.screenMuteStatus = p.transportStreamId = 99;
    p.isDelete = p.isHide = p.isLock = p.isScramble = p.isSkip = p.isVisible = true;
    p.serviceName = "old";
    return p;
}

// Each override first hands its name and arguments to note() and then answers, so a caller that
// has its answer finds the call already recorded. Only the latest call is kept as text, while
// calls() counts them all; a test that needs several texts has to read lastCall() between calls.
// Overloads share a name in the record and are told apart by their argument count.
class FakeChannelManager : public BnChannelManager {
public:
    using String8 = android::String8;

    void disconnect() override { note("disconnect"); }
    void addProgramToFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                              int32_t programId) override {
        note("addProgramToFavorite", favoriteId, programNo, programType, programId);
    }
    bool changeToFirstService(int32_t enInputType, int32_t enServiceType) override {
        note("changeToFirstService", enInputType, enServiceType);
        return true;
    }
    bool genMixProgList(bool backup) override {
        note("genMixProgList", backup);
        return true;
    }
    void deleteProgramFromFavorite(int32_t favoriteId, int32_t programNo, int16_t programType,
                                   int32_t programId) override {
        note("deleteProgramFromFavorite", favoriteId, programNo, programType, programId);
    }
    int32_t getCurrChannelNumber() override {
        note("getCurrChannelNumber");
        return 12;
    }
    bool getProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int8_t programType,
                             int16_t programId) override {
        note("getProgramAttribute", enProgramAttribute, programNo, programType, programId);
        return true;
    }
    int32_t getProgramCount(int32_t programCountType) override {
        note("getProgramCount", programCountType);
        // The answer depends on the argument, so it also shows that the argument arrived: type 2
        // gives 42, type 5 gives 45.
        return 40 + programCountType;
    }
    void getProgramInfo(ProgramInfoQueryCriteria& q, int32_t programInfoType, ProgramInfo* pResult) override {
        // Three fields of q come first and programInfoType last, which makes four arguments; the
        // overload that takes only an index records one. pResult is written without a check and
        // must point to a record.
        note("getProgramInfo", q.number, q.queryIndex, q.serviceType, programInfoType);
        *pResult = program;
    }
    void getProgramName(int32_t u32ProgNumber, int16_t ProgType, int16_t ProgID,
                        String8& sProgName) override {
        // Noted before the append, so the record shows what the string held on arrival. The append
        // extends that content instead of replacing it: "x" becomes "xNews 24".
        note("getProgramName", u32ProgNumber, ProgType, ProgID, sProgName);
        sProgName.append("News 24");
    }
    void moveProgram(int32_t from, int32_t to) override { note("moveProgram", from, to); }
    void programDown(int32_t progLoopType) override { note("programDown", progLoopType); }
    void programUp(int32_t progLoopType) override { note("programUp", progLoopType); }
    void returnToPreviousProgram() override { note("returnToPreviousProgram"); }
    void selectProgram(int32_t u32ProgNumber, int8_t u8ProgType, int16_t u16ProgID) override {
        note("selectProgram", u32ProgNumber, u8ProgType, u16ProgID);
    }
    void setProgramAttribute(int32_t enProgramAttribute, int32_t programNo, int16_t programType,
                             int32_t programId, bool attributeValue) override {
        note("setProgramAttribute", enProgramAttribute, programNo, programType, programId, attributeValue);
    }
    void setProgramName(int32_t programNum, int16_t programType, int32_t programId, String8 name) override {
        note("setProgramName", programNum, programType, programId, name);
    }
    void switchPrograms(int32_t src, int32_t dest) override { note("switchPrograms", src, dest); }
    int32_t getNvodReferenceServicesCount() override {
        note("getNvodReferenceServicesCount");
        return 3;
    }
    void getNvodReferenceServicesInfo(int32_t maxProgNum, GetServiceInfos&) override {
        // The list parameter has no name here: it is neither recorded nor filled, so it stays as
        // it came in.
        note("getNvodReferenceServicesInfo", maxProgNum);
    }
    bool UpdateSscPara() override {
        note("UpdateSscPara");
        return true;
    }
    void setDebugMode(bool mode) override { note("setDebugMode", mode); }
    bool selectProgram(uint16_t major, uint16_t minor) override {
        note("selectProgram", major, minor);
        return true;
    }
    void setProgramName(uint16_t major, uint16_t minor, String8 name) override {
        note("setProgramName", major, minor, name);
    }
    void getProgramInfo(int32_t queryIndex, ProgramInfo* pResult) override {
        note("getProgramInfo", queryIndex);
        *pResult = program;
    }
    void getCurrentProgramInfo(ProgramInfo* pResult) override {
        note("getCurrentProgramInfo");
        *pResult = program;
    }
    bool changeDtvToManualFirstService(int32_t u16RfCh) override {
        note("changeDtvToManualFirstService", u16RfCh);
        return true;
    }
    bool deleteAllMainList() override {
        note("deleteAllMainList");
        return true;
    }
    bool deleteDtvMainList() override {
        note("deleteDtvMainList");
        return true;
    }
    bool deleteAtvMainList() override {
        note("deleteAtvMainList");
        return true;
    }
    bool deleteChannelInformationByRf(int16_t u8RfCh) override {
        // The parameter is an int16_t despite its prefix, so a value such as 300 is not cut to
        // eight bits.
        note("deleteChannelInformationByRf", u8RfCh);
        return true;
    }
    void getCurrentChannelInformation(ChannelInfo* pResult) override {
        // The five values below fill ChannelInfo by position, so they depend on the order of its
        // fields. -3 shows whether a sign survives, 70000 whether more than 16 bits do.
        note("getCurrentChannelInformation");
        *pResult = ChannelInfo{7, 2, -3, 70000, 9};
    }
    bool changeProgramList() override {
        note("changeProgramList");
        return true;
    }
    // Reads one word and answers it plus one, then 0x34; its own status is -5.
    android::status_t getProgramInfoById(const android::Parcel& request, android::Parcel* reply) override {
        const int32_t word = request.readInt32();
        note("getProgramInfoById", word);
        // A request word of 41 is answered with 42 and then 52 (0x34). Both words are written
        // although the status is an error, so a test can check status and reply separately.
        reply->writeInt32(word + 1);
        reply->writeInt32(0x34);
        return -5;
    }

    std::string lastCall() const {
        // The returned copy is made before the guard lets go, so a call noted meanwhile on another
        // thread cannot change the text halfway.
        std::lock_guard<std::mutex> guard(mMutex);
        return mLast;
    }
    int calls() const { return mCalls; }

    // What both getProgramInfo() overloads and getCurrentProgramInfo() copy out. A test may
    // replace it to change their answers, but mMutex does not cover it, so do that while no call
    // is running.
    ProgramInfo program = sampleProgram();

private:
    template <class... A>
    void note(const char* name, const A&... args) {
        // Text and count change under one lock, the count last: whoever sees calls() rise gets
        // that call or a later one from lastCall(). The mutex is not recursive, so nothing run
        // here may call note() or lastCall() again.
        std::lock_guard<std::mutex> guard(mMutex);
        mLast = describeCall(name, args...);
        ++mCalls;
    }
    mutable std::mutex mMutex;
    std::string mLast;
    // Atomic because calls() reads it without taking mMutex.
    std::atomic<int> mCalls{0};
};

}  // namespace channelmanagertest
