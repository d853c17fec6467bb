/*
 * Turns the results of a run into the data a report is drawn from. runReport() goes over the
 * suites twice: first to find the earliest command start, then to place each case on a time axis
 * that begins there and to hand its console lines to scanOf() and zappingOf(). Those two read the
 * lines in order by one scheme: a start line opens a record, and the lines after it fill in the
 * newest record until another opens. The result keeps pointers into the caller's suites.
 */
#include "RunReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "Progress.h"

namespace atctl {

namespace {

// The analogue listener takes a frequency beyond this (kHz) as the end of the scan.
constexpr long long kAnalogueEndKHz = 876250;
// The digital record's enScanStatus for the end of the scan.
constexpr int kScanEnd = 8;

// A whole decimal number (with a sign) that is all of `text`.
bool number(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = strtoll(text.c_str(), &end, 10);
    // The test of the first character refuses what strtoll would accept, a leading blank or "+". A
    // lone "-" fails as well, since nothing is converted and `end` stays on it. `out` may be
    // written even when the answer is false.
    return errno == 0 && *end == '\0' && (isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

// The value of `line` when it is "NAME = VALUE", as the scan listeners print their fields.
bool field(const std::string& line, const char* name, long long& value) {
    // For "u8Percent = 47" the prefix takes 12 characters and number() gets "47"; anything after
    // the digits makes the line no field.
    const std::string prefix = std::string(name) + " = ";
    return line.compare(0, prefix.size(), prefix) == 0 && number(line.substr(prefix.size()), value);
}

// A value outside the range of int stops at the nearer limit instead of wrapping.
int narrow(long long value) {
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Searching backwards from position 0 can match only at the start, so the rest of the line is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// "[k] :TEXT" after `prefix` at the start of `line`: the channel number and the text.
bool channelLine(const std::string& line, const char* prefix, int& channel, std::string& text) {
    if (!startsWith(line, prefix)) return false;
    const size_t open = std::char_traits<char>::length(prefix);
    const size_t close = line.find("] :", open);
    long long k = 0;
    // The tests for size and npos come first because line[open] and the substr depend on them.
    // With "[3] :News" after the prefix, number() gets "3" and the text is "News". `channel` and
    // `text` stay untouched when the line does not fit.
    if (open >= line.size() || line[open] != '[' || close == std::string::npos ||
        !number(line.substr(open + 1, close - open - 1), k))
        return false;
    channel = narrow(k);
    text = line.substr(close + 3);
    return true;
}

}  // namespace

Scan scanOf(const std::vector<std::string>& lines, const std::vector<double>& seconds) {
    Scan scan;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = printable(lines[i], std::string::npos);
        long long v = 0;
        // A record starts with its first field: the percent of an analogue one, the
        // status of a digital one.
        const bool analogue = field(line, "u8Percent", v);
        const bool digital = !analogue && field(line, "enScanStatus", v);
        if (analogue || digital) {
            const Scan::Kind kind = analogue ? Scan::Kind::kAnalogue : Scan::Kind::kDigital;
            // The first record fixes the kind for the whole case; records of the other kind are
            // passed over, so one Scan never mixes the two.
            if (scan.kind == Scan::Kind::kNone) scan.kind = kind;
            if (kind != scan.kind) continue;
            ScanPoint point;
            // There can be more lines than times: recover() in Runner.cpp adds to the lines
            // without adding times.
            point.seconds = i < seconds.size() ? seconds[i] : 0;
            if (analogue)
                point.percent = narrow(v);
            else
                point.status = narrow(v);
            scan.points.push_back(point);
            continue;
        }
        // A field line before the first record has no point to belong to.
        if (scan.points.empty()) continue;
        ScanPoint& point = scan.points.back();
        if (scan.kind == Scan::Kind::kAnalogue && field(line, "u32FrequencyKHz", v)) point.frequencyKHz = v;
        if (scan.kind == Scan::Kind::kDigital) {
            if (field(line, "u8ScanPercentageNum", v)) point.percent = narrow(v);
            if (field(line, "u8CurrRFCh", v)) point.rfChannel = narrow(v);
            if (field(line, "u32CurrFrequency", v)) point.frequencyKHz = v;
        }
    }
    // The end is judged as the agent judges it, on the first record that shows one.
    for (size_t i = 0; i < scan.points.size() && scan.endPoint < 0; ++i) {
        const ScanPoint& p = scan.points[i];
        // The casts decide which values count: an analogue percent of 100 to 127 ends the scan,
        // while 200 becomes -56 and does not. A field that was not shown is -1 and ends nothing.
        // The percent is tested before the frequency, so a record past both limits is described by
        // its percent.
        if (scan.kind == Scan::Kind::kDigital && p.status == kScanEnd) {
            scan.endCondition = "enScanStatus = 8, end of scan";
        } else if (scan.kind == Scan::Kind::kAnalogue && int8_t(p.percent) > 99) {
            scan.endCondition = "u8Percent = " + std::to_string(p.percent);
        } else if (scan.kind == Scan::Kind::kAnalogue && int32_t(p.frequencyKHz) > kAnalogueEndKHz) {
            scan.endCondition = "u32FrequencyKHz = " + std::to_string(p.frequencyKHz) + ", past " +
                                std::to_string(kAnalogueEndKHz);
        } else {
            continue;
        }
        // Setting endPoint also stops the loop, so a later record cannot replace the first end.
        scan.endPoint = int(i);
    }
    return scan;
}

Zapping zappingOf(const std::vector<std::string>& lines) {
    Zapping walk;
    for (const std::string& raw : lines) {
        const std::string line = printable(raw, std::string::npos);
        const size_t change = line.find("channel change][");
        if (change != std::string::npos && (contains(line, "Zapping  start") || contains(line, ": Start Change"))) {
            ZapStep step;
            // The marker "channel change][" is 16 characters long, so strtol starts right behind
            // it: "channel change][1234" gives 1234.
            step.elapsedMs = strtol(line.c_str() + change + 16, nullptr, 10);
            walk.digital = contains(line, "[DTV channel change]");
            walk.steps.push_back(step);
            continue;
        }
        // Only a start line opens a step; whatever comes before the first one is dropped.
        if (walk.steps.empty()) continue;
        ZapStep& step = walk.steps.back();
        std::string text;
        int channel = -1;
        if (change != std::string::npos && contains(line, ": Unmute")) {
            step.signal = ZapStep::Signal::kStable;
        } else if (startsWith(line, "u32Number: ") && contains(line, "IsSignalStable() fail")) {
            step.signal = ZapStep::Signal::kUnstable;
        } else if (startsWith(line, "GetCurrProgramInfo is over Retry times")) {
            step.signal = ZapStep::Signal::kNoChange;
            // This replaces what the verdict held so far, whereas the closing lines below are
            // joined to it with "; ".
            walk.verdict = line;
        } else if (channelLine(line, "<CI><Current Program Info><Name>", channel, text)) {
            step.channel = channel;
            step.name = text;
        } else if (channelLine(line, "<CI><Current Program Info><Frequency>", channel, text)) {
            long long frequency = 0;
            if (number(text, frequency)) step.frequency = frequency;
        } else if (line == "HaveSignal() OK" || startsWith(line, "Incorrect service number: ") ||
                   startsWith(line, "Total Service number: ") || startsWith(line, "Incorrect Service number: ")) {
            walk.verdict += (walk.verdict.empty() ? "" : "; ") + line;
        }
    }
    return walk;
}

RunReport runReport(const std::vector<SuiteResult>& suites, const std::string& host, const std::string& link) {
    RunReport report;
    report.host = host;
    report.link = link;
    report.totals = totals(suites);
    if (!suites.empty()) report.started = suites.front().timestamp;
    // Stays at the maximum when no case ran, which does no harm because only cases that ran
    // subtract it.
    uint64_t first = std::numeric_limits<uint64_t>::max();
    for (const SuiteResult& suite : suites)
        for (const CaseResult& c : suite.cases)
            if (c.outcome.verdict != Verdict::kNotRun) first = std::min(first, c.outcome.startMicros);
    for (const SuiteResult& suite : suites) {
        // totals() takes a vector, so the suite is wrapped in one of its own to get the counts of
        // this script alone.
        ReportSuite s{&suite, totals({suite}), {}};
        for (const CaseResult& c : suite.cases) {
            ReportCase rc{&c, caseLabel(*suite.script, *c.step), 0, {}, {}};
            if (c.outcome.verdict != Verdict::kNotRun) {
                // `first` is the smallest start, so the unsigned difference cannot wrap. Starts of
                // 5000000 and 7500000 give 0 and 2.5 seconds; if the second case took 1.2 seconds,
                // the span grows to 3.7.
                rc.start = double(c.outcome.startMicros - first) / 1e6;
                report.span = std::max(report.span, rc.start + c.outcome.seconds);
                rc.scan = scanOf(c.outcome.lines, c.outcome.lineSeconds);
                rc.zapping = zappingOf(c.outcome.lines);
            }
            s.cases.push_back(std::move(rc));
        }
        report.suites.push_back(std::move(s));
    }
    return report;
}

}  // namespace atctl
