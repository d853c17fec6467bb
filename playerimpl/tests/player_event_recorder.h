// Records every player event as text, "name(ext1,ext2)", with the record of a record
// event in braces as its accessor finds it ("null" when it finds none). Base is
// BnPlayerImplClient (a callback object) or PlayerImplListener (a client's listener):
// both declare the same 56 event operations.
#pragma once

#include <playerimpl/IPlayerImplClient.h>
#include <testsupport/EventLog.h>

#include <string>

namespace playertest {

// Overloads on the record's pointer type let the recorder format a record without naming its kind.
// std::to_string promotes the small integer fields to int, so a byte prints as a number and not as
// a character, and the flag prints as 0 or 1: {42, 45200, 12, 3, true} becomes
// "{42,45200,12,3,1}".
inline std::string describe(const stAtvEventScan* r) {
    // A lookup that finds no record still leaves a visible mark in the text, so a test fails on a
    // mismatch and not on a null dereference.
    if (r == nullptr) return "null";
    return "{" + std::to_string(r->u8Percent) + "," + std::to_string(r->u32FrequencyKHz) + "," +
           std::to_string(r->u16ScannedChannelNum) + "," + std::to_string(r->u16CurScannedChannel) + "," +
           std::to_string(r->bIsScaningEnable) + "}";
}

inline std::string describe(const stDtvEventScan* r) {
    if (r == nullptr) return "null";
    std::string out = "{";
    // The casts are needed because a range-for over a braced list deduces one element type; mixed
    // widths would not compile. The order is that of the words in the parcel, which the expected
    // strings of the tests rely on.
    for (uint32_t v : {r->enScanStatus, uint32_t(r->u8CurrRFCh), uint32_t(r->u8ScanPercentageNum),
                       uint32_t(r->u16DTVSrvCount), uint32_t(r->u16RadioSrvCount), uint32_t(r->u16DataSrvCount),
                       uint32_t(r->u16SignalQuality), uint32_t(r->u16SignalStrength), r->u32CurrFrequency}) {
        out += std::to_string(v) + ",";
    }
    // The tenth field is added outside the loop, so the text ends without a trailing comma. It
    // prints unsigned: 0xdeadbeef gives 3735928559.
    return out + std::to_string(r->u32UsrData) + "}";
}

inline std::string describe(const stHbbtvEventInfo* r) {
    if (r == nullptr) return "null";
    std::string out = "{" + std::to_string(r->eEvent);
    // Each parameter brings its own leading comma, which works because the event number is already
    // in the text. The values print unsigned, so 0xffffffff appears as 4294967295 and not as -1.
    for (uint32_t v : r->aU32Param) out += "," + std::to_string(v);
    return out + "}";
}

// One template serves both ends of the path: as a stub it logs what was read from a parcel, as a
// listener what the client object passed on, and the texts can be compared directly. Base must
// declare these operations virtual with the same signatures, or override stops the build. The
// names in the strings are not checked by the compiler; only the rows of the event table catch a
// wrong one.
template <class Base>
class EventRecorder : public Base, public testsupport::EventLog {
public:
    // clang-format off
    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override { add("notify", nEvt, ext1, ext2); }
    void PostEvent_ChannelNameReady(int32_t ext1, int32_t ext2) override { plain("PostEvent_ChannelNameReady", ext1, ext2); }
    // The record is looked up and turned into text while the event is still being delivered.
    // Keeping ext1 and looking later would not do: where pointers are wider than 32 bits, the
    // accessor finds nothing once the call has ended.
    void PostEvent_AtvAutoTuning(int32_t ext1, int32_t ext2) override { record("PostEvent_AtvAutoTuning", atvScanRecord(ext1), ext2); }
    // Manual tuning carries the same record type as automatic analogue tuning, hence the same
    // accessor.
    void PostEvent_ManualTuning(int32_t ext1, int32_t ext2) override { record("PostEvent_ManualTuning", atvScanRecord(ext1), ext2); }
    void PostEvent_DtvAutoTuning(int32_t ext1, int32_t ext2) override { record("PostEvent_DtvAutoTuning", dtvScanRecord(ext1), ext2); }
    void PostEvent_ProgramInfoReady(int32_t ext1, int32_t ext2) override { plain("PostEvent_ProgramInfoReady", ext1, ext2); }
    void PostEvent_SignalLock(int32_t ext1, int32_t ext2) override { plain("PostEvent_SignalLock", ext1, ext2); }
    void PostEvent_SignalUnlock(int32_t ext1, int32_t ext2) override { plain("PostEvent_SignalUnlock", ext1, ext2); }
    void PostEvent_PopupDialog(int32_t ext1, int32_t ext2) override { plain("PostEvent_PopupDialog", ext1, ext2); }
    void PostEvent_ScreenSaverMode(int32_t ext1, int32_t ext2) override { plain("PostEvent_ScreenSaverMode", ext1, ext2); }
    void PostEvent_CiLoadCredentialFail(int32_t ext1, int32_t ext2) override { plain("PostEvent_CiLoadCredentialFail", ext1, ext2); }
    void PostEvent_EpgTimerSimulcast(int32_t ext1, int32_t ext2) override { plain("PostEvent_EpgTimerSimulcast", ext1, ext2); }
    void PostEvent_HbbtvStatusMode(int32_t ext1, int32_t ext2) override { plain("PostEvent_HbbtvStatusMode", ext1, ext2); }
    void PostEvent_Mheg5StatusMode(int32_t ext1, int32_t ext2) override { plain("PostEvent_Mheg5StatusMode", ext1, ext2); }
    void PostEvent_Mheg5ReturnKey(int32_t ext1, int32_t ext2) override { plain("PostEvent_Mheg5ReturnKey", ext1, ext2); }
    void PostEvent_OadHandler(int32_t ext1, int32_t ext2) override { plain("PostEvent_OadHandler", ext1, ext2); }
    void PostEvent_OadDownload(int32_t ext1, int32_t ext2) override { plain("PostEvent_OadDownload", ext1, ext2); }
    void PostEvent_PvrPlaybackTime(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrPlaybackTime", ext1, ext2); }
    void PostEvent_PvrPlaybackSpeedChange(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrPlaybackSpeedChange", ext1, ext2); }
    // On the receiving side ext1 of a value event is already the number, so no accessor is
    // involved. It prints as a signed value: 0x80000000 on the wire is logged as -2147483648.
    void PostEvent_PvrRecordTime(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrRecordTime", ext1, ext2); }
    void PostEvent_PvrRecordSize(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrRecordSize", ext1, ext2); }
    void PostEvent_PvrRecordStop(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrRecordStop", ext1, ext2); }
    void PostEvent_PvrPlaybackStop(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrPlaybackStop", ext1, ext2); }
    void PostEvent_PvrPlaybackBegin(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrPlaybackBegin", ext1, ext2); }
    void PostEvent_PvrTimeshiftBefore(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrTimeshiftBefore", ext1, ext2); }
    void PostEvent_PvrTimeshiftAfter(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrTimeshiftAfter", ext1, ext2); }
    void PostEvent_OverRun(int32_t ext1, int32_t ext2) override { plain("PostEvent_OverRun", ext1, ext2); }
    void PostEvent_UsbRemoved(int32_t ext1, int32_t ext2) override { plain("PostEvent_UsbRemoved", ext1, ext2); }
    void PostEvent_CiPlusProtection(int32_t ext1, int32_t ext2) override { plain("PostEvent_CiPlusProtection", ext1, ext2); }
    void PostEvent_ParentalControl(int32_t ext1, int32_t ext2) override { plain("PostEvent_ParentalControl", ext1, ext2); }
    void PostEvent_AlwaysTimeshiftProgramReady(int32_t ext1, int32_t ext2) override { plain("PostEvent_AlwaysTimeshiftProgramReady", ext1, ext2); }
    // The capital S in TimeShift differs from the operation above. Both the override and its
    // string must keep that spelling, since the row for code 32 compares the text exactly.
    void PostEvent_AlwaysTimeShiftProgramNotReady(int32_t ext1, int32_t ext2) override { plain("PostEvent_AlwaysTimeShiftProgramNotReady", ext1, ext2); }
    void PostEvent_PvrCiPlusRetentionLimit(int32_t ext1, int32_t ext2) override { plain("PostEvent_PvrCiPlusRetentionLimit", ext1, ext2); }
    void PostEvent_AutoUpdateScan(int32_t ext1, int32_t ext2) override { plain("PostEvent_AutoUpdateScan", ext1, ext2); }
    void PostEvent_TsChange(int32_t ext1, int32_t ext2) override { plain("PostEvent_TsChange", ext1, ext2); }
    void PostEvent_PopupScanDialogLossSignal(int32_t ext1, int32_t ext2) override { plain("PostEvent_PopupScanDialogLossSignal", ext1, ext2); }
    void PostEvent_PopupScanDialogNewMultiplex(int32_t ext1, int32_t ext2) override { plain("PostEvent_PopupScanDialogNewMultiplex", ext1, ext2); }
    void PostEvent_PopupScanDialogFreqChange(int32_t ext1, int32_t ext2) override { plain("PostEvent_PopupScanDialogFreqChange", ext1, ext2); }
    void PostEvent_RctPresence(int32_t ext1, int32_t ext2) override { plain("PostEvent_RctPresence", ext1, ext2); }
    void PostEvent_ChangeTtxStatus(int32_t ext1, int32_t ext2) override { plain("PostEvent_ChangeTtxStatus", ext1, ext2); }
    void PostEvent_PriComponentMissing(int32_t ext1, int32_t ext2) override { plain("PostEvent_PriComponentMissing", ext1, ext2); }
    void PostEvent_AudioModeChange(int32_t ext1, int32_t ext2) override { plain("PostEvent_AudioModeChange", ext1, ext2); }
    void PostEvent_Mheg5EventHandler(int32_t ext1, int32_t ext2) override { plain("PostEvent_Mheg5EventHandler", ext1, ext2); }
    void PostEvent_OadTimeOut(int32_t ext1, int32_t ext2) override { plain("PostEvent_OadTimeOut", ext1, ext2); }
    void PostEvent_GingaStatusMode(int32_t ext1, int32_t ext2) override { plain("PostEvent_GingaStatusMode", ext1, ext2); }
    // The third record type; its accessor's return type selects the overload that prints the event
    // number and its parameters.
    void PostEvent_HbbtvEvent(int32_t ext1, int32_t ext2) override { record("PostEvent_HbbtvEvent", hbbtvEventRecord(ext1), ext2); }
    void PostEvent_EpgUpdateList(int32_t ext1, int32_t ext2) override { plain("PostEvent_EpgUpdateList", ext1, ext2); }
    void PostEvent_4k2kHDMIDisablePip(int32_t ext1, int32_t ext2) override { plain("PostEvent_4k2kHDMIDisablePip", ext1, ext2); }
    void PostEvent_4k2kHDMIDisablePop(int32_t ext1, int32_t ext2) override { plain("PostEvent_4k2kHDMIDisablePop", ext1, ext2); }
    void PostEvent_4k2kHDMIDisableDualView(int32_t ext1, int32_t ext2) override { plain("PostEvent_4k2kHDMIDisableDualView", ext1, ext2); }
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t ext1, int32_t ext2) override { plain("PostEvent_4k2kHDMIDisableTravelingMode", ext1, ext2); }
    void PostEvent_OPRefreshQuery(int32_t ext1, int32_t ext2) override { plain("PostEvent_OPRefreshQuery", ext1, ext2); }
    void PostEvent_OPServiceList(int32_t ext1, int32_t ext2) override { plain("PostEvent_OPServiceList", ext1, ext2); }
    void PostEvent_ExitOPServiceList(int32_t ext1, int32_t ext2) override { plain("PostEvent_ExitOPServiceList", ext1, ext2); }
    void PostEvent_Emerency_Alert(int32_t ext1, int32_t ext2) override { plain("PostEvent_Emerency_Alert", ext1, ext2); }
    void PostEvent_DtvChannelInfoUpdate(int32_t ext1, int32_t ext2) override { plain("PostEvent_DtvChannelInfoUpdate", ext1, ext2); }
    // clang-format on

protected:
    // Protected, so that a derived recorder can log operations beyond the shared ones in the same
    // format.
    void plain(const char* name, int32_t ext1, int32_t ext2) {
        add(std::string(name) + "(" + std::to_string(ext1) + "," + std::to_string(ext2) + ")");
    }
    // R is deduced from the accessor's result, so a null pointer still has a type and picks the
    // right overload, giving "name(null,ext2)". An overload for a new record type belongs above
    // this class, where the lookup made at the template's definition can find it.
    template <class R>
    void record(const char* name, const R* found, int32_t ext2) {
        // Only text is stored, never the pointer, so the log stays valid after the record is gone.
        add(std::string(name) + "(" + describe(found) + "," + std::to_string(ext2) + ")");
    }
};

}  // namespace playertest
