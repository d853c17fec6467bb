// Starts a digital scan through the scan manager, follows its progress as the player
// reports it until the report with status 8 (the end), then finds the channels the
// scan stored in the channel manager's lists. Exits 0 when the scan ended and stored
// channels.
#include <binder/ProcessState.h>
#include <channelmanager/ChannelManager.h>
#include <platform/Clock.h>
#include <platform/Console.h>
#include <playerimpl/PlayerImpl.h>
#include <scanmanagerimpl/ScanManagerImpl.h>

#include <atomic>
#include <cstdio>

namespace {

constexpr uint32_t kStatusScanEnd = 8;
// Gives a pause of 1000000 / 20 = 50000 microseconds and at most 60 * 20 = 1200 polls. The
// division is in integers, so a rate that divides 1000000 evenly keeps the wait exact.
constexpr int kPollsPerSecond = 20;
constexpr int kWaitSeconds = 60;

// Prints each digital progress report and notes the end; every other event is ignored.
class ScanProgress : public PlayerImplListener {
public:
    // Both members are written on a binder thread and read by main(), hence atomic. ended is never
    // reset, so one object serves one scan.
    std::atomic<bool> ended{false};
    std::atomic<int> reports{0};

    void PostEvent_DtvAutoTuning(int32_t ext1, int32_t) override {
        const stDtvEventScan* scan = dtvScanRecord(ext1);  // valid during this call only
        // An event without a record is neither printed nor counted, and cannot end the wait.
        if (scan == nullptr) return;
        ++reports;
        printf("scan: status %u, %u %%, RF %u, %u TV, %u radio, %u data, %u kHz\n", scan->enScanStatus,
               scan->u8ScanPercentageNum, scan->u8CurrRFCh, scan->u16DTVSrvCount, scan->u16RadioSrvCount,
               scan->u16DataSrvCount, scan->u32CurrFrequency);
        // Set after the printf, so the final report is already printed when main() sees the flag
        // and goes on.
        if (scan->enScanStatus == kStatusScanEnd) ended = true;
    }

    void notify(int32_t, int32_t, int32_t) override {}
// Pasting onto PostEvent_ also makes a valid name out of one that starts with a digit, such as
// 4k2kHDMIDisablePip. Because of override, each name must match the base class letter for letter,
// odd spellings included. DtvAutoTuning must stay off the list, as it is defined above.
#define IGNORE(name) \
    void PostEvent_##name(int32_t, int32_t) override {}
    IGNORE(ChannelNameReady) IGNORE(AtvAutoTuning) IGNORE(ManualTuning) IGNORE(ProgramInfoReady)
    IGNORE(SignalLock) IGNORE(SignalUnlock) IGNORE(PopupDialog) IGNORE(ScreenSaverMode)
    IGNORE(CiLoadCredentialFail) IGNORE(EpgTimerSimulcast) IGNORE(HbbtvStatusMode) IGNORE(Mheg5StatusMode)
    IGNORE(Mheg5ReturnKey) IGNORE(OadHandler) IGNORE(OadDownload) IGNORE(PvrPlaybackTime)
    IGNORE(PvrPlaybackSpeedChange) IGNORE(PvrRecordTime) IGNORE(PvrRecordSize) IGNORE(PvrRecordStop)
    IGNORE(PvrPlaybackStop) IGNORE(PvrPlaybackBegin) IGNORE(PvrTimeshiftBefore) IGNORE(PvrTimeshiftAfter)
    IGNORE(OverRun) IGNORE(UsbRemoved) IGNORE(CiPlusProtection) IGNORE(ParentalControl)
    IGNORE(AlwaysTimeshiftProgramReady) IGNORE(AlwaysTimeShiftProgramNotReady) IGNORE(PvrCiPlusRetentionLimit)
    IGNORE(AutoUpdateScan) IGNORE(TsChange) IGNORE(PopupScanDialogLossSignal) IGNORE(PopupScanDialogNewMultiplex)
    IGNORE(PopupScanDialogFreqChange) IGNORE(RctPresence) IGNORE(ChangeTtxStatus) IGNORE(PriComponentMissing)
    IGNORE(AudioModeChange) IGNORE(Mheg5EventHandler) IGNORE(OadTimeOut) IGNORE(GingaStatusMode)
    IGNORE(HbbtvEvent) IGNORE(EpgUpdateList) IGNORE(KvServiceDeadth) IGNORE(4k2kHDMIDisablePip)
    IGNORE(4k2kHDMIDisablePop) IGNORE(4k2kHDMIDisableDualView) IGNORE(4k2kHDMIDisableTravelingMode)
    IGNORE(OPRefreshQuery) IGNORE(OPServiceList) IGNORE(ExitOPServiceList) IGNORE(Emerency_Alert)
    IGNORE(DtvChannelInfoUpdate)
#undef IGNORE
};

}  // namespace

int main() {
    platform::initConsole();
    android::sp<PlayerImpl> player = PlayerImpl::connect();
    android::sp<ScanManagerImpl> scan = ScanManagerImpl::connect();
    android::sp<ChannelManager> channels = ChannelManager::connect();
    if (player == nullptr || scan == nullptr || channels == nullptr) {
        fprintf(stderr, "scan_progress: a service is missing\n");
        return 1;
    }
    android::sp<ScanProgress> progress = new ScanProgress;
    // The listener and the thread pool are in place before the scan starts, so that early reports
    // are not missed.
    player->setListener(progress);
    android::ProcessState::self()->startThreadPool();  // the reports arrive on binder threads

    scan->startAutoScan();
    // Leaves at the first poll that finds ended set, at most about 50 ms after the final report,
    // or after 1200 polls without one.
    for (int i = 0; i < kWaitSeconds * kPollsPerSecond && !progress->ended; ++i)
        platform::sleepMicros(1000000 / kPollsPerSecond);
    // Runs after a timeout too, so the failing exit below does not leave the scan going. ended is
    // read again afterwards, so a final report that arrives in between still counts.
    scan->stopScan();
    if (!progress->ended) {
        // The report count tells a scan that was merely too slow from one whose reports never
        // arrived (0 reports).
        fprintf(stderr, "scan_progress: no end of scan within %d s (%d reports)\n", kWaitSeconds,
                progress->reports.load());
        return 1;
    }

    const int32_t count = channels->getProgramCount(2);  // E_COUNT_DTV
    printf("stored digital channels: %d\n", count);
    ProgramInfoQueryCriteria criteria{};
    ProgramInfo info{};
    for (int32_t i = 0; i < count; ++i) {
        // Indexes run from 0 to count - 1; with a count of 3 the loop asks for 0, 1 and 2. The
        // other criteria fields keep the zeros set above.
        criteria.queryIndex = i;
        criteria.serviceType = 1;  // digital list
        channels->getProgramInfo(criteria, 3 /* E_INFO_DATABASE_INDEX */, &info);
        printf("  %d: number %d, service type %d, \"%s\", %d kHz\n", i, info.number, info.serviceType,
               info.serviceName.c_str(), info.frequency);
    }
    // With no stored channel the loop prints nothing and the exit code is 1, even though the scan
    // ended.
    return count > 0 ? 0 : 1;
}
