// What a run report shows, taken from a run's results: each case on the run's time
// axis, the progress of the scans and the channels of the zapping walks that its
// console lines tell.
#pragma once

#include <string>
#include <vector>

#include "Report.h"
#include "Runner.h"

namespace atctl {

// One progress record of a scan, as the agent prints it ("u8Percent = 47" and the
// lines after it; "enScanStatus = 1" and the lines after it). -1: not shown.
struct ScanPoint {
    double seconds = 0;  // when its first line came, after the command was written
    int percent = -1;
    long long frequencyKHz = -1;
    int rfChannel = -1;
    int status = -1;  // the digital scan's enScanStatus
};

struct Scan {
    enum class Kind { kNone, kAnalogue, kDigital } kind = Kind::kNone;
    std::vector<ScanPoint> points;
    // The record that ended the scan ("enScanStatus = 8", "u8Percent = 100"), or -1.
    int endPoint = -1;
    std::string endCondition;  // what ended it, "" when nothing did
};

// The scan the console `lines` (with their times) show; kind kNone when none.
Scan scanOf(const std::vector<std::string>& lines, const std::vector<double>& seconds);

// One step of a zapping walk: the channel it reached and what the signal was.
struct ZapStep {
    long elapsedMs = -1;  // the walk's own time stamp of the step
    int channel = -1;     // the channel number relative to the start of the walk
    std::string name;
    long long frequency = -1;
    enum class Signal { kUnknown, kStable, kUnstable, kNoChange } signal = Signal::kUnknown;
};

struct Zapping {
    bool digital = false;
    std::vector<ZapStep> steps;
    std::string verdict;  // the walk's closing line ("HaveSignal() OK", ...), "" when none came
};

// The zapping walk the console `lines` show; no steps when none.
Zapping zappingOf(const std::vector<std::string>& lines);

struct ReportCase {
    const CaseResult* result;
    std::string label;  // "script:line: command"
    double start = 0;   // seconds after the run's first command; the not-run cases have none
    Scan scan;
    Zapping zapping;
};

struct ReportSuite {
    const SuiteResult* result;
    Totals totals;
    std::vector<ReportCase> cases;
};

struct RunReport {
    std::string host;
    std::string link;
    std::string started;  // the first script's start, local time
    Totals totals;
    double span = 0;  // seconds from the first command written to the last result
    std::vector<ReportSuite> suites;
};

// The report of `suites`, which it refers to and must outlive it.
RunReport runReport(const std::vector<SuiteResult>& suites, const std::string& host, const std::string& link);

}  // namespace atctl
