// SetState's scans: starting, pausing, stopping, and stepping a running scan.
#include "SetState.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tvsim {

namespace {

// A manual scan finds the channels within this distance of its frequency.
constexpr int32_t kManualWindowKHz = 4000;
// What a digital report says of a frequency that carries a found channel.
constexpr uint16_t kFoundQuality = 80;
constexpr uint16_t kFoundStrength = 75;

// The value `step` of `steps` of the way from `from` to `to`.
int32_t along(int32_t from, int32_t to, uint32_t step, uint32_t steps) {
    // The subtraction is widened to 64 bits so that neither it nor the product overflows for odd
    // start and end frequencies. Step 1 of 10 from 45200 to 876250 gives 45200 + 83105 = 128305,
    // and the last step gives exactly `to`.
    return int32_t(from + (int64_t(to) - from) * step / steps);
}

// Inclusive on both sides: with a channel at 474000, a frequency of 478000 is still near and
// 478001 is not.
bool near(int32_t a, int32_t b) {
    return std::abs(int64_t(a) - b) <= kManualWindowKHz;
}

// Whole channels only, rounded down: 474000 to 481999 give 21, 482000 gives 22 and 858000 gives
// 69. Frequencies below the sweep give 0, and the cap at 255 keeps a high manual frequency from
// wrapping in the 8-bit result.
uint8_t rfOf(int32_t frequencyKHz) {
    if (frequencyKHz < kDtvSweepStartKHz) return 0;
    return uint8_t(std::min<int64_t>(255, kDtvFirstRf + (frequencyKHz - kDtvSweepStartKHz) / kDtvRfStepKHz));
}

}  // namespace

bool isAnalogue(ScanKind kind) {
    return kind == ScanKind::kAtvAuto || kind == ScanKind::kAtvManual;
}

// Shared last part of every start. It rewinds the progress and clears a pause or hold left by an
// earlier scan. At least one step is kept because the step methods divide by scan.steps and
// advanceScan subtracts 1 from it.
void SetState::startScan(ScanKind kind, uint32_t steps) {
    scan.kind = kind;
    scan.paused = false;
    scan.holding = false;
    scan.step = 0;
    scan.steps = std::max<uint32_t>(steps, 1);
}

void SetState::startAtvScan(int32_t eventIntervalMs, int32_t startKHz, int32_t endKHz, int32_t autoScanState) {
    scan.eventIntervalMs = eventIntervalMs;
    scan.startKHz = startKHz;
    // An end that is not above the start falls back to the end of the analogue band: start 45200
    // with end 0 sweeps to 876250. A start already past the band gives a sweep of no length, which
    // reports the start itself.
    scan.endKHz = endKHz > startKHz ? endKHz : std::max(startKHz, kAtvSweepEndKHz);
    scan.autoScanState = autoScanState;
    scan.currentFrequencyKHz = startKHz;
    startScan(ScanKind::kAtvAuto, scanScenario.steps);
}

void SetState::startAtvManualScan(int32_t eventIntervalMs, int32_t frequencyKHz, int32_t mode) {
    scan.eventIntervalMs = eventIntervalMs;
    scan.manualMode = mode;
    scan.currentFrequencyKHz = frequencyKHz;
    startScan(ScanKind::kAtvManual, 1);
}

// A manual scan tunes scan.manualFrequencyKHz, so that has to be set before this call; the other
// kinds ignore it and sweep the fixed digital band.
void SetState::startDtvScan(ScanKind kind) {
    if (kind == ScanKind::kDtvManual) {
        scan.currentFrequencyKHz = scan.manualFrequencyKHz;
        startScan(kind, 1);
    } else {
        scan.currentFrequencyKHz = kDtvSweepStartKHz;
        startScan(kind, scanScenario.steps);
    }
}

bool SetState::pauseScan() {
    if (!isScanning() || scan.paused) return false;
    scan.paused = true;
    return true;
}

bool SetState::resumeScan() {
    if (!isScanning() || !scan.paused) return false;
    scan.paused = false;
    return true;
}

void SetState::stopScan() {
    scan.kind = ScanKind::kNone;
    scan.paused = false;
    scan.holding = false;
}

int32_t SetState::currentFrequency() const {
    if (isScanning()) return scan.currentFrequencyKHz;
    const std::optional<ProgramView> atv = current(List::kAnalogue);
    return atv ? atv->channel.frequency : 0;
}

// Yields a report only when a step was really made; an empty result means nothing was due, the
// scan ended early or it went into holding. Nothing in the scan changes until the step has been
// worked out.
std::optional<ScanReport> SetState::advanceScan() {
    if (!scanStepDue()) return std::nullopt;
    // With earlyAfter 5 of 10 steps, steps 1 to 5 are reported and the sixth call stops the scan.
    // The bound of steps - 1 matters for a manual scan, whose single step makes it 0, so that it
    // stops before reporting anything.
    if (scanScenario.end == ScanEnd::kEarly && scan.step >= std::min(scanScenario.earlyAfter, scan.steps - 1)) {
        stopScan();
        return std::nullopt;
    }
    const uint32_t next = scan.step + 1;
    const ScanStep step = isAnalogue(scan.kind) ? atvStep(next) : dtvStep(next);
    // The last step is worked out but not taken: scan.step and the frequency stay at those of the
    // last report sent, and no channels are stored.
    if (step.last && scanScenario.end == ScanEnd::kNever) {
        scan.holding = true;
        return std::nullopt;
    }
    scan.step = next;
    scan.currentFrequencyKHz = step.report.kind == ScanReport::Kind::kDtv ? int32_t(step.report.dtv.frequencyKHz)
                                                                          : step.report.atv.frequencyKHz;
    if (step.last) {
        // The remaining kinds (manual, update, standby) only add channels to the list.
        const bool replace = scan.kind == ScanKind::kAtvAuto || scan.kind == ScanKind::kDtvAuto ||
                             scan.kind == ScanKind::kDtvFull || scan.kind == ScanKind::kDtvQuick;
        storeFound(isAnalogue(scan.kind) ? List::kAnalogue : List::kDigital, step.found, replace);
        // Must follow storeFound, whose list is chosen by scan.kind: once that is kNone,
        // isAnalogue is false and analogue channels would go to the digital list.
        stopScan();
    }
    return step.report;
}

// Works out a step from scratch without changing the scan, so `found` holds every channel found up
// to this step, not just the new ones.
SetState::ScanStep SetState::atvStep(uint32_t step) const {
    ScanStep out;
    out.report.kind = scan.kind == ScanKind::kAtvManual ? ScanReport::Kind::kAtvManual : ScanReport::Kind::kAtvAuto;
    AtvScanStep& a = out.report.atv;
    if (scan.kind == ScanKind::kAtvManual) {
        a.percent = 100;
        a.frequencyKHz = scan.currentFrequencyKHz;
        for (const Channel& c : scanScenario.analogue)
            if (near(c.frequency, a.frequencyKHz)) out.found.push_back(c);
    } else {
        a.percent = int8_t(step * 100 / scan.steps);
        a.frequencyKHz = along(scan.startKHz, scan.endKHz, step, scan.steps);
    }
    // A sweep asked to go beyond the band ends before 100 percent: from 800000 to 900000 in 10
    // steps, step 8 is at 880000, past 876250, and is the last at 80 percent.
    out.last = scan.kind == ScanKind::kAtvManual || atvScanEnds(a.percent, a.frequencyKHz);
    if (scan.kind == ScanKind::kAtvAuto) {
        // Found so far: the channels at or below the frequency; the last step finds all.
        for (const Channel& c : scanScenario.analogue)
            if (out.last || c.frequency <= a.frequencyKHz) out.found.push_back(c);
    }
    // The scenario's channels need not be in frequency order, so the one found last is the one
    // with the highest frequency; on a tie the later entry wins. Starting at -1 lets a channel at
    // frequency 0 count.
    int32_t highest = -1;
    for (const Channel& c : out.found) {
        if (c.frequency < highest) continue;
        highest = c.frequency;
        a.currentChannel = int16_t(c.number);
    }
    a.scannedChannels = int16_t(out.found.size());
    a.scanning = !out.last;
    return out;
}

SetState::ScanStep SetState::dtvStep(uint32_t step) const {
    ScanStep out;
    DtvScanStep& d = out.report.dtv;
    const bool manual = scan.kind == ScanKind::kDtvManual;
    out.last = manual || step >= scan.steps;
    const int32_t frequency =
        manual ? scan.currentFrequencyKHz : along(kDtvSweepStartKHz, kDtvSweepEndKHz, step, scan.steps);
    d.status = out.last ? kDtvStatusEnd : kDtvStatusProgress;
    d.percent = uint8_t(manual ? 100 : step * 100 / scan.steps);
    d.rfChannel = rfOf(frequency);
    d.frequencyKHz = uint32_t(frequency);
    for (const Channel& c : scanScenario.digital) {
        // A sweep has found the channels at or below its frequency, and all at its end;
        // a manual scan those near its frequency.
        if (manual ? !near(c.frequency, frequency) : !out.last && c.frequency > frequency) continue;
        out.found.push_back(c);
        // Any type other than radio or data counts as a TV service.
        ++(c.serviceType == kServiceRadio  ? d.radioServices
           : c.serviceType == kServiceData ? d.dataServices
                                           : d.tvServices);
        // Signal values stay 0 unless this step's frequency is close to a found channel, so a
        // sweep can report channels found earlier with no signal now.
        if (near(c.frequency, frequency)) {
            d.signalQuality = kFoundQuality;
            d.signalStrength = kFoundStrength;
        }
    }
    return out;
}

void SetState::storeFound(List list, const std::vector<Channel>& found, bool replace) {
    std::vector<Channel>& stored = channels(list);
    if (replace) {
        // The current channel stays the one it was when the scan found it again, else
        // it is the first: selecting a channel after a scan is the caller's part.
        const std::optional<ProgramView> before = current(list);
        // Type and number together identify the channel, so a radio channel does not stand in for
        // a TV channel of the same number.
        const auto again = std::find_if(found.begin(), found.end(), [&](const Channel& c) {
            return before && c.serviceType == before->channel.serviceType && c.number == before->channel.number;
        });
        const int index = again == found.end() ? 0 : int(again - found.begin());
        stored = found;
        position(list, index);
        mPrevious = -1;
        return;
    }
    // Channels already stored keep their entry, flags and place; new ones go at the end, so
    // existing indexes stay valid. With TV 1 stored, finding TV 1 and radio 1 adds only radio 1.
    // Inserting as it goes also drops repeats within `found`.
    std::set<std::pair<int16_t, int32_t>> have;
    for (const Channel& c : stored) have.insert({c.serviceType, c.number});
    for (const Channel& c : found)
        if (have.insert({c.serviceType, c.number}).second) stored.push_back(c);
}

bool SetState::unlockCurrent() {
    std::vector<Channel>& list = channels(mCurrentList);
    const int index = mCurrent[int(mCurrentList)];
    // Also covers an empty list, where index 0 has no channel to unlock.
    if (index >= int(list.size())) return false;
    list[index].locked = false;
    return true;
}

}  // namespace tvsim
