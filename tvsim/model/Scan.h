// Channel scans of the simulated set: what a scan was asked to do, where it is, and
// what each of its steps reports. SetState holds one ScanState and steps it
// (SetState::advanceScan); the scan engine paces the steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvsim {

enum class ScanKind {
    kNone,
    kAtvAuto,     // analogue sweep from the start frequency upward
    kAtvManual,   // one analogue frequency
    kDtvAuto,     // digital sweep; the found channels replace the list
    kDtvFull,     // likewise
    kDtvQuick,    // likewise
    kDtvUpdate,   // digital sweep; new channels are added to the list
    kDtvStandby,  // likewise
    kDtvManual,   // one digital frequency; its channels are added to the list
};

bool isAnalogue(ScanKind kind);

// How a scan of the scenario ends.
enum class ScanEnd {
    kComplete,  // every step, the last one reporting the end; found channels stored
    kNever,     // every step but the last, then it stays scanning without a word
    kEarly,     // after `earlyAfter` steps it stops without a last report; nothing stored
};

// The analogue frequencies a sweep covers by default, and where its end is reported.
constexpr int32_t kAtvSweepStartKHz = 45200;
constexpr int32_t kAtvSweepEndKHz = 876250;
// The digital sweep: UHF channels 21 to 69, 8 MHz apart.
constexpr int32_t kDtvSweepStartKHz = 474000;
constexpr int32_t kDtvSweepEndKHz = 858000;
constexpr int32_t kDtvFirstRf = 21;
constexpr int32_t kDtvRfStepKHz = 8000;

// Whether an analogue progress report marks the end of the scan: its percent passes
// 99 or its frequency passes the end of the analogue band.
inline bool atvScanEnds(int8_t percent, int32_t frequencyKHz) {
    return percent > 99 || frequencyKHz > kAtvSweepEndKHz;
}

// Digital scan statuses a report carries.
constexpr uint32_t kDtvStatusProgress = 1;
constexpr uint32_t kDtvStatusEnd = 8;

// One analogue progress report (the fields of the player's analogue scan event).
struct AtvScanStep {
    int8_t percent = 0;
    int32_t frequencyKHz = 0;
    int16_t scannedChannels = 0;  // found so far
    int16_t currentChannel = 0;   // number of the channel found last, 0 before the first
    bool scanning = true;         // false in the last report
};

// One digital progress report (the fields of the player's digital scan event).
struct DtvScanStep {
    uint32_t status = kDtvStatusProgress;
    uint8_t rfChannel = 0;
    uint8_t percent = 0;
    uint16_t tvServices = 0;
    uint16_t radioServices = 0;
    uint16_t dataServices = 0;
    uint16_t signalQuality = 0;
    uint16_t signalStrength = 0;
    uint32_t frequencyKHz = 0;
    uint32_t userData = 0;
};

// A step of a running scan, for the engine to send.
struct ScanReport {
    enum class Kind { kAtvAuto, kAtvManual, kDtv };
    Kind kind = Kind::kDtv;
    AtvScanStep atv;
    DtvScanStep dtv;
};

// DVB-C parameters and region as the scan manager was given them.
struct ScanParameters {
    int16_t symbolRate = 0;
    int32_t constellation = 0;
    int32_t nitFrequency = 0;
    int32_t endFrequency = 0;
    int16_t networkId = 0;
    bool persistNitCableInfo = false;
};

struct ScanRegion {
    std::string countryCode;
    int16_t primary = 0;
    int16_t secondary = 0;
    int16_t tertiary = 0;
};

struct ScanState {
    ScanKind kind = ScanKind::kNone;
    bool paused = false;
    bool holding = false;  // a never-ending scan that has sent its steps
    uint32_t step = 0;     // steps reported so far
    uint32_t steps = 0;    // steps of this scan
    int32_t currentFrequencyKHz = 0;
    // Analogue: as setAutoTuningStart / setManualTuningStart gave them.
    int32_t eventIntervalMs = 0;
    int32_t startKHz = kAtvSweepStartKHz;
    int32_t endKHz = kAtvSweepEndKHz;
    int32_t autoScanState = 0;
    int32_t manualMode = 0;
    // Digital: the frequency a manual scan tunes (the player's manual tune).
    int32_t manualFrequencyKHz = 0;
    ScanParameters parameters;
    ScanRegion region;
    int32_t bandwidth = 0;
    int32_t cableOperator = 0;
    bool smartScanMode = false;
    int32_t ntscAntenna = 0;
};

}  // namespace tvsim
