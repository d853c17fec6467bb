// Event recorders for tests: each event becomes a line of an EventLog. Base is the
// callback stub (a client in this process) or the client library's listener.
#pragma once

#include <playerimpl/IPlayerImplClient.h>

#include <testsupport/EventLog.h>

#include <string>

namespace tvsim {

// Player events: "Name(ext1,ext2)", the scan events with their records' fields:
// "Atv(percent,kHz,found,channel,scanning)", "Manual(...)" likewise,
// "Dtv(status,percent,rf,tv,radio,data,kHz)".
template <class Base>
class PlayerEventRecorder : public Base, public testsupport::EventLog {
public:
    // The raw form of an event is logged under its own name with its three values, so a test can
    // tell it from the decoded PostEvent_ calls that follow.
    void notify(int32_t a, int32_t b, int32_t c) override { add("notify", a, b, c); }
    // For the scan events ext1 is the key to a record, not a value to print. The second argument
    // is left unnamed because the log line does not carry it.
    void PostEvent_AtvAutoTuning(int32_t ext1, int32_t) override { atv("Atv", ext1); }
    void PostEvent_ManualTuning(int32_t ext1, int32_t) override { atv("Manual", ext1); }
    void PostEvent_DtvAutoTuning(int32_t ext1, int32_t) override {
        // The fields are read through the record found for ext1, so the line shows what the
        // receiver can really look up.
        const stDtvEventScan* d = dtvScanRecord(ext1);
        // A missing record still leaves a line, so a test sees that the event came and why its
        // fields are absent. Returning here also keeps the null pointer from being read below.
        if (d == nullptr) return add("Dtv(no record)");
        // std::to_string takes the 8-bit fields as integers. Streamed as they are, they could come
        // out as characters instead of digits.
        add("Dtv(" + std::to_string(d->enScanStatus) + "," + std::to_string(d->u8ScanPercentageNum) + "," +
            std::to_string(d->u8CurrRFCh) + "," + std::to_string(d->u16DTVSrvCount) + "," +
            std::to_string(d->u16RadioSrvCount) + "," + std::to_string(d->u16DataSrvCount) + "," +
            std::to_string(d->u32CurrFrequency) + ")");
    }
// The name is used twice: pasted onto PostEvent_ for the method and turned into text for the log.
// SignalLock with 1 and 2 gives "SignalLock(1,2)". Because of override, an entry that Base does
// not declare as a virtual method with this signature fails to compile.
#define TVSIM_PLAYER_EVENT(name) \
    void PostEvent_##name(int32_t a, int32_t b) override { two(#name, a, b); }
    // AtvAutoTuning, ManualTuning and DtvAutoTuning must stay out of this list, since they are
    // written by hand above and a second definition would not compile. Names that start with a
    // digit, such as 4k2kHDMIDisablePip, work because they become identifiers only after the
    // pasting.
    TVSIM_PLAYER_EVENT(ChannelNameReady)
    TVSIM_PLAYER_EVENT(ProgramInfoReady)
    TVSIM_PLAYER_EVENT(SignalLock)
    TVSIM_PLAYER_EVENT(SignalUnlock)
    TVSIM_PLAYER_EVENT(PopupDialog)
    TVSIM_PLAYER_EVENT(ScreenSaverMode)
    TVSIM_PLAYER_EVENT(CiLoadCredentialFail)
    TVSIM_PLAYER_EVENT(EpgTimerSimulcast)
    TVSIM_PLAYER_EVENT(HbbtvStatusMode)
    TVSIM_PLAYER_EVENT(Mheg5StatusMode)
    TVSIM_PLAYER_EVENT(Mheg5ReturnKey)
    TVSIM_PLAYER_EVENT(OadHandler)
    TVSIM_PLAYER_EVENT(OadDownload)
    TVSIM_PLAYER_EVENT(PvrPlaybackTime)
    TVSIM_PLAYER_EVENT(PvrPlaybackSpeedChange)
    TVSIM_PLAYER_EVENT(PvrRecordTime)
    TVSIM_PLAYER_EVENT(PvrRecordSize)
    TVSIM_PLAYER_EVENT(PvrRecordStop)
    TVSIM_PLAYER_EVENT(PvrPlaybackStop)
    TVSIM_PLAYER_EVENT(PvrPlaybackBegin)
    TVSIM_PLAYER_EVENT(PvrTimeshiftBefore)
    TVSIM_PLAYER_EVENT(PvrTimeshiftAfter)
    TVSIM_PLAYER_EVENT(OverRun)
    TVSIM_PLAYER_EVENT(UsbRemoved)
    TVSIM_PLAYER_EVENT(CiPlusProtection)
    TVSIM_PLAYER_EVENT(ParentalControl)
    TVSIM_PLAYER_EVENT(AlwaysTimeshiftProgramReady)
    TVSIM_PLAYER_EVENT(AlwaysTimeShiftProgramNotReady)
    TVSIM_PLAYER_EVENT(PvrCiPlusRetentionLimit)
    TVSIM_PLAYER_EVENT(AutoUpdateScan)
    TVSIM_PLAYER_EVENT(TsChange)
    TVSIM_PLAYER_EVENT(PopupScanDialogLossSignal)
    TVSIM_PLAYER_EVENT(PopupScanDialogNewMultiplex)
    TVSIM_PLAYER_EVENT(PopupScanDialogFreqChange)
    TVSIM_PLAYER_EVENT(RctPresence)
    TVSIM_PLAYER_EVENT(ChangeTtxStatus)
    TVSIM_PLAYER_EVENT(PriComponentMissing)
    TVSIM_PLAYER_EVENT(AudioModeChange)
    TVSIM_PLAYER_EVENT(Mheg5EventHandler)
    TVSIM_PLAYER_EVENT(OadTimeOut)
    TVSIM_PLAYER_EVENT(GingaStatusMode)
    TVSIM_PLAYER_EVENT(HbbtvEvent)
    TVSIM_PLAYER_EVENT(EpgUpdateList)
    TVSIM_PLAYER_EVENT(4k2kHDMIDisablePip)
    TVSIM_PLAYER_EVENT(4k2kHDMIDisablePop)
    TVSIM_PLAYER_EVENT(4k2kHDMIDisableDualView)
    TVSIM_PLAYER_EVENT(4k2kHDMIDisableTravelingMode)
    TVSIM_PLAYER_EVENT(OPRefreshQuery)
    TVSIM_PLAYER_EVENT(OPServiceList)
    TVSIM_PLAYER_EVENT(ExitOPServiceList)
    TVSIM_PLAYER_EVENT(Emerency_Alert)
    TVSIM_PLAYER_EVENT(DtvChannelInfoUpdate)
#undef TVSIM_PLAYER_EVENT

protected:
    // Builds the text itself because add with three values would print a third number that player
    // events do not have. Being protected, it is also open to derived recorders.
    void two(const char* name, int32_t a, int32_t b) {
        add(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }

private:
    // Shared by the automatic and the manual scan, which use the same record type and differ only
    // in the name at the start of the line. With 50 percent, 175250 kHz, 2 found, channel 5 and
    // scanning on, the line is "Atv(50,175250,2,5,1)".
    void atv(const char* name, int32_t ext1) {
        const stAtvEventScan* a = atvScanRecord(ext1);
        if (a == nullptr) return add(std::string(name) + "(no record)");
        add(std::string(name) + "(" + std::to_string(a->u8Percent) + "," + std::to_string(a->u32FrequencyKHz) +
            "," + std::to_string(a->u16ScannedChannelNum) + "," + std::to_string(a->u16CurScannedChannel) + "," +
            std::to_string(a->bIsScaningEnable) + ")");
    }
};

// Timer manager events: "Name(nEvt,ext1,ext2)".
template <class Base>
class TimerEventRecorder : public Base, public testsupport::EventLog {
public:
    void notify(int32_t a, int32_t b, int32_t c) override { add("notify", a, b, c); }
// Timer events carry three values, so the three-value add formats them directly. Power with 1, 2
// and 3 gives "Power(1,2,3)".
#define TVSIM_TIMER_EVENT(name) \
    void PostEvent_##name(int32_t a, int32_t b, int32_t c) override { add(#name, a, b, c); }
    TVSIM_TIMER_EVENT(Template)
    TVSIM_TIMER_EVENT(DestroyCountDown)
    TVSIM_TIMER_EVENT(OneSecondBeat)
    TVSIM_TIMER_EVENT(LastMinuteWarn)
    TVSIM_TIMER_EVENT(UpdateLastMinute)
    TVSIM_TIMER_EVENT(SignalLock)
    TVSIM_TIMER_EVENT(EpgTimeUp)
    TVSIM_TIMER_EVENT(EpgTimerCountDown)
    TVSIM_TIMER_EVENT(EpgTimerRecordStart)
    TVSIM_TIMER_EVENT(PvrNotifyRecordStop)
    TVSIM_TIMER_EVENT(OadTimeScan)
    TVSIM_TIMER_EVENT(Power)
    TVSIM_TIMER_EVENT(SystemClkChg)
#undef TVSIM_TIMER_EVENT
};

}  // namespace tvsim
