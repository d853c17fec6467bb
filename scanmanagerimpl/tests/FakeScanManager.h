// A scan manager service side for tests: records each call it receives as text
// ("name(arg,arg,...)") and answers with fixed, distinct values.
#pragma once

#include <scanmanagerimpl/IScanManagerImpl.h>
#include <testsupport/WireWords.h>

#include <atomic>
#include <mutex>
#include <string>

namespace scantest {

using testsupport::describeCall;

// An analogue channel with distinct values, negative i8 and i16 fields, and bools
// that alternate in wire order.
inline AtvProgramData sampleAtv() {
    AtvProgramData d;
    // No number in this function occurs twice, so two fields swapped on the wire change the text
    // that fields() builds.
    d.finetune = -3;
    d.listPage[0] = 1;
    d.listPage[1] = -2;
    d.listPage[2] = 300;
    // 32767 and -32768 are the two ends of int16_t, so a page that loses its sign or its high byte
    // on the way no longer compares equal.
    d.listPage[3] = 32767;
    d.listPage[4] = -32768;
    d.name = "CH1";
    d.pll = 0x12345;
    d.sort = -9;
    AtvMisc& m = d.misc;
    m.bIsAutoColorSystem = true;
    m.eAudioMode = -1;
    m.eAudioStandard = 5;
    m.eMedium = false;
    m.eVideoStandard = 7;
    m.eVolumeCompensation = -8;
    m.isAutoFrequencyTuning = true;
    m.isDirectTuned = false;
    // A number in spite of its name, so it stands outside the alternation of the bools. Carried as
    // a bool, the 2 would come back as 1.
    m.isDualAudioSelected = 2;
    m.isHide = true;
    m.isLock = false;
    m.isRealtimeAudioDetectionEnabled = true;
    m.isSkip = false;
    // The u8 in these names does not give the width: -300 here and 1000 on the next line both need
    // more than 8 bits, and this one a sign.
    m.u8AutoFrequencyTuningOffset = -300;
    m.u8ChannelNumber = 1000;
    m.u8Favorite = 3;
    m.unused = -128;
    return d;
}

// Every item of a channel, in wire order.
inline std::string fields(const AtvProgramData& d) {
    const AtvMisc& m = d.misc;
    // Tests compare whole channels through this one string, which starts "atv(-3,1,-2,300" for
    // sampleAtv(). An item left out here would drop out of those comparisons unnoticed, so a new
    // field has to be added at its place in the list.
    return describeCall("atv", d.finetune, d.listPage[0], d.listPage[1], d.listPage[2], d.listPage[3],
                        d.listPage[4], d.name, d.pll, d.sort, m.bIsAutoColorSystem, m.eAudioMode,
                        m.eAudioStandard, m.eMedium, m.eVideoStandard, m.eVolumeCompensation,
                        m.isAutoFrequencyTuning, m.isDirectTuned, m.isDualAudioSelected, m.isHide, m.isLock,
                        m.isRealtimeAudioDetectionEnabled, m.isSkip, m.u8AutoFrequencyTuningOffset,
                        m.u8ChannelNumber, m.u8Favorite, m.unused);
}

// A caller's channel before the call, to show what a reply overwrites.
inline AtvProgramData untouchedAtv() {
    AtvProgramData d;
    // 99 occurs nowhere in sampleAtv(), so a number that is still 99 after a call was not
    // overwritten.
    d.finetune = d.pll = d.sort = 99;
    for (int16_t& page : d.listPage) page = 99;
    d.name = "old";
    AtvMisc& m = d.misc;
    // Bools have no spare value to mark them. Starting from true, an overwrite by sampleAtv()
    // shows in the four it sets to false: eMedium, isDirectTuned, isLock and isSkip.
    m.bIsAutoColorSystem = m.eMedium = m.isAutoFrequencyTuning = m.isDirectTuned = true;
    m.isHide = m.isLock = m.isRealtimeAudioDetectionEnabled = m.isSkip = true;
    m.eAudioMode = m.eAudioStandard = m.eVideoStandard = m.eVolumeCompensation = 99;
    m.isDualAudioSelected = m.u8Favorite = m.unused = 99;
    m.u8AutoFrequencyTuningOffset = m.u8ChannelNumber = 99;
    return d;
}

// Each operation goes through note(), which stores the call's text and counts it, and then gives
// its canned answer. Recording comes first, so the text shows the arguments as they arrived,
// before an in-out argument is changed. The text is guarded by mMutex and the count is atomic, so
// a test can read both while calls come in on other threads.
class FakeScanManager : public BnScanManagerImpl {
public:
    using String8 = android::String8;
    using Parcel = android::Parcel;

    void disconnect() override { note("disconnect"); }
    // The comma operator runs note(), drops its void result and returns the value after it. The
    // one-line answers below work the same way.
    bool getSmartScanMode() override { return note("getSmartScanMode"), true; }
    bool isScanning() override { return note("isScanning"), true; }
    void setSmartScanMode(bool smartScanMode) override { note("setSmartScanMode", smartScanMode); }
    bool UpdateSameProgram(bool bSaveFlag) override { return note("UpdateSameProgram", bSaveFlag), true; }
    bool setAutoTuningEnd() override { return note("setAutoTuningEnd"), true; }
    bool setAutoTuningPause() override { return note("setAutoTuningPause"), true; }
    bool setAutoTuningResume() override { return note("setAutoTuningResume"), true; }
    bool setAutoTuningStart(int32_t eventIntervalMs, int32_t frequencyStart, int32_t frequencyEnds,
                            int32_t autoScanState) override {
        return note("setAutoTuningStart", eventIntervalMs, frequencyStart, frequencyEnds, autoScanState), true;
    }
    void setManualTuningEnd() override { note("setManualTuningEnd"); }
    bool setManualTuningStart(int32_t eEventIntervalMs, int32_t frequency, int32_t eMode) override {
        return note("setManualTuningStart", eEventIntervalMs, frequency, eMode), true;
    }
    void startNtscDirectTune(int32_t majorNo, int32_t minorNo) override {
        note("startNtscDirectTune", majorNo, minorNo);
    }
    int32_t getCurrentFrequency() override { return note("getCurrentFrequency"), 474000; }
    int32_t getAtvProgramInfo(int32_t command, int32_t programNo) override {
        return note("getAtvProgramInfo", command, programNo), -7;
    }
    bool setAtvProgramInfo(int32_t command, int32_t programNo, int32_t parameter) override {
        return note("setAtvProgramInfo", command, programNo, parameter), true;
    }
    void getAtvStationName(int32_t programNo, String8& stationName) override {
        note("getAtvStationName", programNo, stationName);
        // Appends and does not assign, so what came in stays visible in the answer: "ab" goes out
        // as "abZDF".
        stationName.append("ZDF");
    }
    bool setAtvStationName(int32_t programNo, String8& stationName) override {
        return note("setAtvStationName", programNo, stationName), true;
    }
    int32_t getProgramControl(int32_t command, int32_t programNo, int32_t param3) override {
        return note("getProgramControl", command, programNo, param3), 17;
    }
    bool setProgramControl(int32_t command, int32_t programNo, int32_t param3) override {
        return note("setProgramControl", command, programNo, param3), true;
    }
    int32_t commondCmd(int32_t command, int32_t programNo, int32_t param3) override {
        return note("commondCmd", command, programNo, param3), 43;
    }
    void getAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) override {
        note("getAtvProgramMiscInfo", programNo);
        // Copies the public member, so a test can change atv beforehand to choose the answer. The
        // copy is made without mMutex, so such a change belongs before the call, not beside it.
        atvdata = atv;
    }
    bool setAtvProgramMiscInfo(int32_t programNo, AtvProgramData& atvdata) override {
        note("setAtvProgramMiscInfo", programNo);
        // note() has already taken and released mMutex. The mutex is not recursive, so taking it
        // before note() would deadlock. The record ends up as the call, a space and the channel,
        // as in "setAtvProgramMiscInfo(4) atv(-3,...)".
        std::lock_guard<std::mutex> guard(mMutex);
        mLast += " " + fields(atvdata);
        return true;
    }
    int32_t getNtscAntenna() override { return note("getNtscAntenna"), 2; }
    bool setNtscAntenna(int32_t antenna) override { return note("setNtscAntenna", antenna), true; }
    bool connectDatabase(int32_t db) override { return note("connectDatabase", db), true; }
    void getRegionNetworks(DtvNetworkRegionInfo& infoOut) override {
        note("getRegionNetworks");
        // The count is independent of the entries: the loop fills all kCapacity of them whatever
        // regionCount says, so a test can set any count and still find known data behind it.
        infoOut.networkRegionsCount = regionCount;
        for (int k = 0; k < DtvNetworkRegionInfo::kCapacity; ++k) {
            infoOut.dtvNetworkRegion[k].NetworkName = k == 0 ? "North" : k == 1 ? "South" : "Net";
            // The IDs run 0x101, -2, 0x103 and so on; the second one breaks the series to put a
            // negative 16-bit value on the wire.
            infoOut.dtvNetworkRegion[k].NetworkID = int16_t(k == 1 ? -2 : 0x101 + k);
        }
    }
    bool pauseScan() override { return note("pauseScan"), true; }
    bool resumeScan() override { return note("resumeScan"), true; }
    bool setBandwidth(int32_t enRfChannelBandwidth) override {
        return note("setBandwidth", enRfChannelBandwidth), true;
    }
    void startAutoScan() override { note("startAutoScan"); }
    void startAutoUpdateScan() override { note("startAutoUpdateScan"); }
    bool startFullScan() override { return note("startFullScan"), true; }
    bool startManualScan() override { return note("startManualScan"), true; }
    void startStandbyScan() override { note("startStandbyScan"); }
    bool stopScan() override { return note("stopScan"), true; }
    // Reads one word and answers it plus one, then 0x34; its own status is -5.
    android::status_t _getRegionInfo(const Parcel& request, Parcel* reply) override {
        // Reads from the parcel's current position, so an interface token in front of the word
        // must have been consumed by then.
        const int32_t word = request.readInt32();
        note("_getRegionInfo", word);
        reply->writeInt32(word + 1);
        reply->writeInt32(0x34);
        // The reply is already filled when this error is returned, so a test can see what becomes
        // of each: for the word 7 the reply holds 8 and 0x34.
        return -5;
    }
    int32_t getDefaultHomingChannelFrequency() override { return note("getDefaultHomingChannelFrequency"), 330000; }
    int32_t getDefaultNetworkId() override { return note("getDefaultNetworkId"), 0x3001; }
    void setCableOperator(int32_t op) override { note("setCableOperator", op); }
    bool setScanParam(int16_t symbolRate, int32_t enConstellation, int32_t nitFrequency, int32_t endFrequncy,
                      int16_t networkID, bool bEnPersistNitCableInfo) override {
        return note("setScanParam", symbolRate, enConstellation, nitFrequency, endFrequncy, networkID,
                    bEnPersistNitCableInfo),
               true;
    }
    bool startQuickScan() override { return note("startQuickScan"), true; }
    bool resolveConflictLcn() override { return note("resolveConflictLcn"), true; }
    bool setRegion(String8 countryCode, int16_t primaryRegion, int16_t secondaryRegion, int16_t tertiary) override {
        // Must stay ahead of the append, or the record would show the changed code.
        note("setRegion", countryCode, primaryRegion, secondaryRegion, tertiary);
        countryCode.append("-changed");  // the caller's copy must not see this
        return true;
    }
    void setDebugMode(bool mode) override { note("setDebugMode", mode); }
    // Reads one word, answers it doubled, and returns whether it was non-zero.
    bool setDvbsScanParam(const Parcel& request, Parcel* reply) override {
        const int32_t word = request.readInt32();
        note("setDvbsScanParam", word);
        reply->writeInt32(word * 2);
        // The word picks the answer: 3 replies 6 and returns true, 0 replies 0 and returns false,
        // so a caller can provoke both results.
        return word != 0;
    }

    std::string lastCall() const {
        // The copy for the caller is made under the lock, so a call recorded meanwhile cannot
        // change the string half way through.
        std::lock_guard<std::mutex> guard(mMutex);
        return mLast;
    }
    int calls() const { return mCalls; }

    AtvProgramData atv = sampleAtv();
    int16_t regionCount = 2;

protected:
    // Protected, so that a derived session can record too. An override that does not call it, such
    // as one serving control commands, leaves both the text and the count alone.
    template <class... A>
    void note(const char* name, const A&... args) {
        std::lock_guard<std::mutex> guard(mMutex);
        // Replaces the previous text: just the latest call is kept, while the count covers them
        // all.
        mLast = describeCall(name, args...);
        ++mCalls;
    }

private:
    // Mutable because lastCall() is const and still has to lock.
    mutable std::mutex mMutex;
    std::string mLast;
    std::atomic<int> mCalls{0};
};

}  // namespace scantest
