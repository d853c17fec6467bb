/*
 * Renders a finished run as one HTML page with its style and script inline. htmlReport() writes
 * the totals, the filter and a timeline of all cases, then for each suite its scan charts, channel
 * tables and case rows. Bars and rows are tied together by a case index that runs across the
 * suites, and the filter by the result names in `data-result`. The helpers return markup as
 * strings and keep no state; text from scripts and the console passes through htmlText() on its
 * way into it.
 */
#include "HtmlReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace atctl {

namespace {

// A console longer than this keeps its head and its tail, so that a run of a thousand
// commands still gives a page of a few MB.
constexpr size_t kHeadLines = 30;
// Together with the head this makes 60 lines: a console of 60 is shown whole, one of 61 loses a
// single line in the middle.
constexpr size_t kTailLines = 30;
// Counts bytes of the raw line, before escaping makes it longer.
constexpr size_t kLineBytes = 400;

// `pattern` has to take exactly one double. Text beyond 63 characters is cut off by snprintf.
std::string format(const char* pattern, double value) {
    char text[64];
    snprintf(text, sizeof text, pattern, value);
    return text;
}

// An SVG coordinate.
std::string at(double value) {
    // One decimal keeps the markup short: 549.04 is written as "549.0".
    return format("%.1f", value);
}

std::string seconds(double value) {
    return format("%.1f s", value);
}

// The class token of a result, for colours and the filter.
const char* resultClass(Verdict verdict) {
    switch (verdict) {
        case Verdict::kPass: return "r-pass";
        case Verdict::kFail: return "r-fail";
        case Verdict::kTimeout: return "r-timeout";
        case Verdict::kError: return "r-error";
        case Verdict::kNotRun: break;
    }
    return "r-notrun";
}

// A case that was not run is not a failure: it gets no mark in the timeline and its row stays
// closed.
bool failed(Verdict verdict) {
    return verdict == Verdict::kFail || verdict == Verdict::kTimeout || verdict == Verdict::kError;
}

// Serves as the link target of a bar and as the id of a row. Since the index runs on across
// suites, the first case of a second suite after one with three cases is "c3".
std::string caseId(size_t index) {
    return "c" + std::to_string(index);
}

// What the timeline shows on hover or focus, and a chart's point.
std::string caseTitle(const ReportCase& c) {
    const Outcome& o = c.result->outcome;
    std::string text = c.label + " \xe2\x80\x94 " + verdictName(o.verdict);
    // Gives for example "LABEL — PASS, 2.5 s from 10.0 s": first the duration, then the start
    // within the run.
    if (o.verdict != Verdict::kNotRun) text += ", " + seconds(o.seconds) + " from " + seconds(c.start);
    if (!o.reason.empty()) text += " \xe2\x80\x94 " + o.reason;
    return text;
}

// A round step for an axis from 0 to `span`, giving at most about eight ticks.
double tickStep(double span) {
    // The first step that needs no more than eight intervals wins. For a span of 50 s, 5 would
    // need ten and 10 needs five, so the step is 10.
    static const double steps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    for (const double s : steps)
        if (span / s <= 8) return s;
    // Reached above 57600 s, which is eight steps of 7200. The step is then rounded up to whole
    // hours: 100000 s gives 3.47 hours, hence 4 hours or 14400 s.
    return std::ceil(span / 8 / 3600) * 3600;
}

// Each r-* class from resultClass() sets the variable --c, from which counters, bars, marks and
// rows take their colour. The class names here have to agree with those written by the functions
// below, and the fill of bars not run refers to the "hatch" pattern that timeline() defines.
const char* const kStyle = R"(
:root{--pass:#2e7d32;--fail:#c62828;--timeout:#e65100;--error:#6a1b9a;--notrun:#8a8a8a;--line:#d0d0d0}
body{font:14px/1.4 system-ui,sans-serif;margin:0 auto;padding:16px 24px;max-width:1200px;color:#1d1d1d;background:#fff}
h1{font-size:20px;margin:0 0 8px}h2{font-size:17px;margin:24px 0 8px}h3{font-size:15px;margin:16px 0 6px}
dl.head{display:grid;grid-template-columns:max-content auto;gap:2px 16px;margin:8px 0}dt{color:#555}dd{margin:0}
ul.totals{list-style:none;padding:0;margin:8px 0;display:flex;gap:8px;flex-wrap:wrap}
ul.totals li{padding:4px 10px;border-radius:4px;background:#f3f3f3;border-left:6px solid var(--c)}
ul.totals b{font-size:18px;margin-right:4px}
.r-pass{--c:var(--pass)}.r-fail{--c:var(--fail)}.r-timeout{--c:var(--timeout)}.r-error{--c:var(--error)}.r-notrun{--c:var(--notrun)}
.filter{border:1px solid var(--line);border-radius:4px;padding:4px 10px;margin:8px 0}
.filter label{margin-right:14px;white-space:nowrap}
svg{display:block;max-width:100%;height:auto;font:11px system-ui,sans-serif}
svg .axis{stroke:#999;stroke-width:1}svg .grid{stroke:#eee;stroke-width:1}svg text{fill:#444}
.timeline .bar rect{fill:var(--c);stroke:#fff;stroke-width:1}.timeline .bar.notrun rect{fill:url(#hatch);stroke:var(--notrun)}
.timeline .bar:hover rect,.timeline .bar:focus rect{stroke:#000;stroke-width:2}
.timeline .bar:focus{outline:none}.timeline .mark{fill:var(--c)}.timeline .bar-text{fill:#fff;pointer-events:none}
.bar.off{opacity:.15}
#tip{min-height:1.4em;color:#333;font-size:13px;margin:4px 0 0}
figure.scan{margin:8px 0 16px;border:1px solid var(--line);border-radius:4px;padding:8px;display:inline-block;vertical-align:top}
figure.scan figcaption{font-weight:600;margin-bottom:4px}
.scan-chart .percent{fill:none;stroke:#1565c0;stroke-width:2}.scan-chart .percent-dot{fill:#1565c0}
.scan-chart .second{fill:none;stroke:#ef6c00;stroke-width:1.5;stroke-dasharray:4 3}.scan-chart .second-dot{fill:#ef6c00}
.scan-chart .end{stroke:var(--pass);stroke-width:1.5;stroke-dasharray:5 3}.scan-chart .end-text{fill:var(--pass);font-weight:600}
.scan-chart .no-end{fill:var(--fail);font-weight:600}
table.zapping{border-collapse:collapse;margin:6px 0 16px}
table.zapping th,table.zapping td{border:1px solid var(--line);padding:2px 8px;text-align:left}
table.zapping td.num{text-align:right}.signal-stable{color:var(--pass)}.signal-unstable,.signal-nochange{color:var(--fail);font-weight:600}
details.case{border:1px solid var(--line);border-left:6px solid var(--c);border-radius:4px;margin:3px 0}
details.case.off{display:none}
details.case summary{cursor:pointer;padding:4px 8px;display:grid;grid-template-columns:5.5em 5em minmax(12em,max-content) auto;gap:10px;align-items:baseline}
details.case summary::marker{content:""}
.result{font-weight:700;color:var(--c)}.time{text-align:right;color:#555}.reason{color:var(--fail)}
.meta{margin:0 8px;color:#555}
pre.console{margin:4px 8px 8px;padding:6px 8px;background:#f7f7f7;border:1px solid #eee;overflow-x:auto;font:12px/1.35 ui-monospace,monospace;white-space:pre-wrap;word-break:break-all}
.fold{color:#8a5a00;font-style:italic}
)";

// Filter, timeline details and opening a linked case. It reads what the page shows and
// never carries a console line.
const char* const kScript = R"(
(function () {
  document.documentElement.classList.add('js');
  var tip = document.getElementById('tip');
  function show(e) {
    var bar = e.target.closest && e.target.closest('.bar');
    if (bar && tip) tip.textContent = bar.querySelector('title').textContent;
  }
  document.addEventListener('mouseover', show);
  document.addEventListener('focusin', show);
  var boxes = Array.prototype.slice.call(document.querySelectorAll('.filter input'));
  function filter() {
    var shown = {};
    boxes.forEach(function (b) { shown[b.value] = b.checked; });
    document.querySelectorAll('.case, .bar').forEach(function (e) {
      e.classList.toggle('off', !shown[e.getAttribute('data-result')]);
    });
  }
  boxes.forEach(function (b) { b.addEventListener('change', filter); });
  function openLinked() {
    var target = location.hash && document.getElementById(location.hash.slice(1));
    if (target && target.tagName === 'DETAILS') target.open = true;
  }
  window.addEventListener('hashchange', openLinked);
  openLinked();
})();
)";

// Holds pointers into the report being drawn, so a lane must not outlive that report.
struct Lane {
    std::string name;
    std::vector<std::pair<size_t, const ReportCase*>> cases;  // with their page-wide index
};

// Draws one lane per suite and one linked bar per case on a common time axis. The lanes are
// gathered first, because the width left for the axis depends on whether some suite has cases that
// were not run.
std::string timeline(const RunReport& report) {
    constexpr double kWidth = 1000, kLeft = 110, kRight = 12, kTop = 22, kLane = 22, kGap = 8;
    // Only whether this is zero matters: it decides if the zone for cases not run is set aside.
    size_t notRunMost = 0;
    std::vector<Lane> lanes;
    size_t index = 0;
    for (const ReportSuite& s : report.suites) {
        Lane lane{s.result->script->name, {}};
        // Numbers the cases in the order in which htmlReport() numbers the rows. If the two orders
        // differed, bars would link to the wrong rows.
        for (const ReportCase& c : s.cases) lane.cases.emplace_back(index++, &c);
        notRunMost = std::max(notRunMost, size_t(s.totals.notRun));
        lanes.push_back(std::move(lane));
    }
    // Cases not run have no time: they share a zone of their own after the run's end.
    const double zone = notRunMost ? 80 : 0;
    // Leaves 878 units for the time axis, or 798 when the zone of 80 is present.
    const double plot = kWidth - kLeft - kRight - zone;
    // A run without duration is drawn as one second long, which avoids a division by zero in x().
    const double span = report.span > 0 ? report.span : 1;
    // With a span of 100 s and no zone, 50 s lands at 110 + 0.5 * 878 = 549.
    const auto x = [&](double t) { return kLeft + t / span * plot; };
    // Three suites give 22 + 3 * 30 + 4 = 116 units.
    const double height = kTop + lanes.size() * (kLane + kGap) + 4;

    std::string out = "<svg class=\"timeline\" role=\"img\" aria-label=\"timeline of the cases\" viewBox=\"0 0 " +
                      at(kWidth) + " " + at(height) + "\" width=\"" + at(kWidth) + "\" height=\"" + at(height) +
                      "\">\n<defs><pattern id=\"hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
                      "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#f0f0f0\"/>"
                      "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#aaa\" stroke-width=\"2\"/></pattern></defs>\n";
    const double step = tickStep(span);
    // The small allowance keeps the last tick when repeated adding of a step such as 0.1 ends
    // slightly above the span.
    for (double t = 0; t <= span + 1e-9; t += step) {
        out += "<line class=\"grid\" x1=\"" + at(x(t)) + "\" y1=\"" + at(kTop - 4) + "\" x2=\"" + at(x(t)) +
               "\" y2=\"" + at(height - 4) + "\"/><text x=\"" + at(x(t)) + "\" y=\"12\" text-anchor=\"middle\">" +
               format("%g s", t) + "</text>\n";
    }
    if (zone > 0)
        out += "<text x=\"" + at(kWidth - kRight - zone / 2) + "\" y=\"12\" text-anchor=\"middle\">not run</text>\n";
    for (size_t l = 0; l < lanes.size(); ++l) {
        const double y = kTop + l * (kLane + kGap);
        out += "<text x=\"" + at(kLeft - 6) + "\" y=\"" + at(y + kLane / 2 + 4) + "\" text-anchor=\"end\">" +
               htmlText(lanes[l].name) + "</text>\n";
        size_t notRun = 0;
        // Counted per lane, because the cases not run of each suite share the full width of the
        // zone among themselves.
        const size_t notRunHere = std::count_if(lanes[l].cases.begin(), lanes[l].cases.end(), [](const auto& c) {
            return c.second->result->outcome.verdict == Verdict::kNotRun;
        });
        for (const auto& [i, c] : lanes[l].cases) {
            const Outcome& o = c->result->outcome;
            double left, width;
            if (o.verdict == Verdict::kNotRun) {
                // The count is at least one here, since this case is part of it. Four such cases
                // get 80 / 4 = 20 units each, the first starting at 1000 - 12 - 80 = 908.
                width = zone / double(notRunHere);
                left = kWidth - kRight - zone + notRun++ * width;
            } else {
                left = x(c->start);
                // Every case stays visible however short it was.
                width = std::max(1.5, o.seconds / span * plot);
            }
            // Has to equal one of the checkbox values in htmlReport(). The script hides an element
            // whose result it does not find among them as soon as a checkbox changes.
            const std::string result = verdictName(o.verdict);
            out += "<a class=\"bar " + std::string(resultClass(o.verdict)) +
                   (o.verdict == Verdict::kNotRun ? " notrun" : "") + "\" href=\"#" + caseId(i) +
                   "\" data-result=\"" + result + "\"><title>" + htmlText(caseTitle(*c)) + "</title><rect x=\"" +
                   at(left) + "\" y=\"" + at(y) + "\" width=\"" + at(width) + "\" height=\"" + at(kLane) + "\"/>";
            // The command on a bar wide enough for it.
            const std::string& command = c->result->step->command.line;
            // Estimates seven units per character plus a margin of eight: "17 3 9" has six
            // characters and needs a bar wider than 50. On narrower bars the command is still
            // found in the title.
            if (width > 7.0 * double(command.size()) + 8)
                out += "<text class=\"bar-text\" x=\"" + at(left + width / 2) + "\" y=\"" + at(y + kLane / 2 + 4) +
                       "\" text-anchor=\"middle\">" + htmlText(command) + "</text>";
            if (failed(o.verdict)) {
                // A mark above the bar, so that a short failure is not lost among passes.
                const double mid = left + width / 2;
                // A triangle with its tip one unit above the bar and its base six units higher, so
                // it fits into the gap of eight between lanes.
                out += "<path class=\"mark\" d=\"M" + at(mid) + " " + at(y - 1) + " l-4 -6 h8 z\"/>";
            }
            out += "</a>\n";
        }
    }
    return out + "</svg>\n";
}

// The scan's percent over time, with the frequency (or the RF channel) on a second axis
// and the end of the scan marked.
std::string scanChart(const ReportCase& c) {
    constexpr double kWidth = 530, kHeight = 230, kLeft = 44, kRight = 70, kTop = 26, kBottom = 32;
    const Scan& scan = c.scan;
    // The plot area comes to 530 - 44 - 70 = 416 by 230 - 26 - 32 = 172 units.
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    double span = c.result->outcome.seconds;
    // Points recorded later than the duration of the case widen the axis, so they do not fall
    // outside the plot.
    for (const ScanPoint& p : scan.points) span = std::max(span, p.seconds);
    if (span <= 0) span = 1;
    // The second series: the frequency where the records give one, else the RF channel.
    const bool byFrequency = std::any_of(scan.points.begin(), scan.points.end(),
                                         [](const ScanPoint& p) { return p.frequencyKHz > 0; });
    // Returns -1 for a point without a usable value, and the callers skip negative results. A
    // frequency of 474000 kHz becomes 474.0 MHz. One scan uses a single unit: once a point has a
    // frequency, channel numbers are not mixed in.
    const auto second = [&](const ScanPoint& p) {
        return byFrequency ? (p.frequencyKHz > 0 ? p.frequencyKHz / 1000.0 : -1.0) : double(p.rfChannel);
    };
    // The limits start crossed over, so `low` stays above `high` when no point has a second value.
    // That is what the test for `hasSecond` relies on.
    double low = 1e300, high = -1e300;
    for (const ScanPoint& p : scan.points)
        if (second(p) >= 0) low = std::min(low, second(p)), high = std::max(high, second(p));
    const bool hasSecond = low <= high;
    // A single value of 474 gets the range 473 to 475. Without the widening, ySecond() would
    // divide by zero.
    if (hasSecond && high - low < 1) low -= 1, high += 1;
    const auto x = [&](double t) { return kLeft + t / span * plotW; };
    // SVG counts y downwards, so the value is taken off the bottom edge: 25 % lies at 26 + 172 -
    // 43 = 155. Values outside 0 to 100 are drawn on the border.
    const auto yPercent = [&](double v) { return kTop + plotH - std::clamp(v, 0.0, 100.0) / 100 * plotH; };
    const auto ySecond = [&](double v) { return kTop + plotH - (v - low) / (high - low) * plotH; };

    std::string out = "<svg class=\"scan-chart\" role=\"img\" aria-label=\"scan progress of " + htmlText(c.label) +
                      "\" viewBox=\"0 0 " + at(kWidth) + " " + at(kHeight) + "\" width=\"" + at(kWidth) +
                      "\" height=\"" + at(kHeight) + "\">\n";
    for (int v = 0; v <= 100; v += 25) {
        out += "<line class=\"grid\" x1=\"" + at(kLeft) + "\" y1=\"" + at(yPercent(v)) + "\" x2=\"" +
               at(kLeft + plotW) + "\" y2=\"" + at(yPercent(v)) + "\"/><text x=\"" + at(kLeft - 4) + "\" y=\"" +
               at(yPercent(v) + 4) + "\" text-anchor=\"end\">" + std::to_string(v) + " %</text>\n";
    }
    const double step = tickStep(span);
    for (double t = 0; t <= span + 1e-9; t += step)
        out += "<text x=\"" + at(x(t)) + "\" y=\"" + at(kTop + plotH + 14) + "\" text-anchor=\"middle\">" +
               format("%g s", t) + "</text>\n";
    out += "<line class=\"axis\" x1=\"" + at(kLeft) + "\" y1=\"" + at(kTop + plotH) + "\" x2=\"" + at(kLeft + plotW) +
           "\" y2=\"" + at(kTop + plotH) + "\"/><line class=\"axis\" x1=\"" + at(kLeft) + "\" y1=\"" + at(kTop) +
           "\" x2=\"" + at(kLeft) + "\" y2=\"" + at(kTop + plotH) + "\"/>\n";
    const char* secondName = byFrequency ? "frequency (MHz)" : "RF channel";
    if (hasSecond) {
        out += "<line class=\"axis\" x1=\"" + at(kLeft + plotW) + "\" y1=\"" + at(kTop) + "\" x2=\"" +
               at(kLeft + plotW) + "\" y2=\"" + at(kTop + plotH) + "\"/>\n";
        // Five evenly spaced labels: a range of 474 to 858 gives 474, 570, 666, 762 and 858.
        for (int k = 0; k <= 4; ++k) {
            const double v = low + (high - low) * k / 4;
            out += "<text x=\"" + at(kLeft + plotW + 4) + "\" y=\"" + at(ySecond(v) + 4) + "\">" +
                   format("%.0f", v) + "</text>\n";
        }
    }
    // Legend.
    out += "<text x=\"" + at(kLeft) + "\" y=\"14\"><tspan fill=\"#1565c0\">\xe2\x97\x8f percent</tspan>";
    if (hasSecond) out += "<tspan dx=\"14\" fill=\"#ef6c00\">\xe2\x96\xa0 " + std::string(secondName) + "</tspan>";
    out += "<tspan dx=\"14\">time after the command (s)</tspan></text>\n";

    // Markers are collected apart from the two lines and written after them. SVG paints in
    // document order, so they lie on top and their titles can be reached with the pointer.
    std::string percentLine, secondLine, dots;
    for (const ScanPoint& p : scan.points) {
        std::string title = seconds(p.seconds) + ":";
        // In a scan point a negative number means that the record did not give the value, so it is
        // left out of the title.
        if (p.percent >= 0) title += " " + std::to_string(p.percent) + " %";
        if (p.frequencyKHz >= 0) title += ", " + std::to_string(p.frequencyKHz) + " kHz";
        if (p.rfChannel >= 0) title += ", RF channel " + std::to_string(p.rfChannel);
        if (p.status >= 0) title += ", status " + std::to_string(p.status);
        // A point without a percentage adds nothing to this line, which then joins its neighbours
        // directly.
        if (p.percent >= 0) {
            percentLine += at(x(p.seconds)) + "," + at(yPercent(p.percent)) + " ";
            dots += "<circle class=\"percent-dot\" cx=\"" + at(x(p.seconds)) + "\" cy=\"" + at(yPercent(p.percent)) +
                    "\" r=\"3\"><title>" + htmlText(title) + "</title></circle>";
        }
        if (hasSecond && second(p) >= 0) {
            secondLine += at(x(p.seconds)) + "," + at(ySecond(second(p))) + " ";
            // Shifted by half its size, so that the square of five units is centred on the point.
            dots += "<rect class=\"second-dot\" x=\"" + at(x(p.seconds) - 2.5) + "\" y=\"" +
                    at(ySecond(second(p)) - 2.5) + "\" width=\"5\" height=\"5\"><title>" + htmlText(title) +
                    "</title></rect>";
        }
    }
    if (!secondLine.empty()) out += "<polyline class=\"second\" points=\"" + secondLine + "\"/>\n";
    if (!percentLine.empty()) out += "<polyline class=\"percent\" points=\"" + percentLine + "\"/>\n";
    out += dots + "\n";
    // `endPoint` is an index into the points of the scan, and negative when no end was found. It
    // has to stay below the number of points.
    if (scan.endPoint >= 0) {
        const double ex = x(scan.points[size_t(scan.endPoint)].seconds);
        // The label on the side of the line with room for it.
        const bool right = ex < kLeft + plotW / 2;
        out += "<line class=\"end\" x1=\"" + at(ex) + "\" y1=\"" + at(kTop) + "\" x2=\"" + at(ex) + "\" y2=\"" +
               at(kTop + plotH) + "\"/><text class=\"end-text\" x=\"" + at(right ? ex + 4 : ex - 4) + "\" y=\"" +
               at(kTop + plotH - 6) + "\" text-anchor=\"" + (right ? "start" : "end") + "\">end: " +
               htmlText(scan.endCondition) + "</text>\n";
    } else {
        out += "<text class=\"no-end\" x=\"" + at(kLeft + plotW - 4) + "\" y=\"" + at(kTop + 12) +
               "\" text-anchor=\"end\">no end of scan came</text>\n";
    }
    return out + "</svg>\n";
}

// Lists the steps of a channel walk in order, counted from 1, with the verdict of the walk below
// when there is one. Negative numbers mark values that are not known and leave their cell empty.
std::string zappingTable(const Zapping& walk) {
    std::string out = "<table class=\"zapping\"><thead><tr><th>step</th><th>channel</th><th>name</th>"
                      "<th>frequency</th><th>signal</th><th>at</th></tr></thead><tbody>\n";
    for (size_t i = 0; i < walk.steps.size(); ++i) {
        const ZapStep& s = walk.steps[i];
        const char* signal = "\xe2\x80\x93";
        // Becomes the end of a signal-* class. The style sheet colours stable, unstable and
        // nochange; a step of unknown signal keeps the dash and plain text.
        const char* kind = "unknown";
        switch (s.signal) {
            case ZapStep::Signal::kStable: signal = "stable", kind = "stable"; break;
            case ZapStep::Signal::kUnstable: signal = "not stable", kind = "unstable"; break;
            case ZapStep::Signal::kNoChange: signal = "channel did not change", kind = "nochange"; break;
            case ZapStep::Signal::kUnknown: break;
        }
        out += "<tr><td class=\"num\">" + std::to_string(i + 1) + "</td><td class=\"num\">" +
               (s.channel >= 0 ? std::to_string(s.channel) : "") + "</td><td>" + htmlText(s.name) +
               "</td><td class=\"num\">" + (s.frequency >= 0 ? std::to_string(s.frequency) : "") +
               "</td><td class=\"signal-" + kind + "\">" + signal + "</td><td class=\"num\">" +
               (s.elapsedMs >= 0 ? format("%.1f s", s.elapsedMs / 1000.0) : "") + "</td></tr>\n";
    }
    out += "</tbody></table>\n";
    if (!walk.verdict.empty()) out += "<p class=\"meta\">" + htmlText(walk.verdict) + "</p>\n";
    return out;
}

// Builds the foldable row of one case. Its summary shows result, time, label and reason, and the
// body holds the command as written and the console. Rows of failed cases start open, so their
// console shows without a click.
std::string caseRow(const ReportCase& c, size_t index) {
    const Outcome& o = c.result->outcome;
    const std::string result = verdictName(o.verdict);
    std::string out = "<details class=\"case " + std::string(resultClass(o.verdict)) + "\" id=\"" + caseId(index) +
                      "\" data-result=\"" + result + "\"" + (failed(o.verdict) ? " open" : "") +
                      "><summary><span class=\"result\">" + result + "</span><span class=\"time\">" +
                      (o.verdict == Verdict::kNotRun ? "\xe2\x80\x93" : seconds(o.seconds)) +
                      "</span><code class=\"command\">" + htmlText(c.label) + "</code><span class=\"reason\">" +
                      htmlText(o.reason) + "</span></summary>\n";
    out += "<p class=\"meta\">command <code>" + htmlText(c.result->step->command.line) + "</code>";
    // Start time and line count are left out for a case that was not run, as no command was
    // written for it.
    if (o.verdict != Verdict::kNotRun)
        out += ", written at " + seconds(c.start) + ", " + std::to_string(o.lines.size()) + " console lines";
    out += "</p>\n";
    // foldedConsole() returns finished markup. Passing it through htmlText() here would show its
    // tags as text.
    if (!o.lines.empty()) out += "<pre class=\"console\">" + foldedConsole(o.lines) + "</pre>\n";
    return out + "</details>\n";
}

// `result` is the name kept in `data-result`, `word` the text the reader sees. The filter script
// selects rows and bars alone, so these counters stay visible.
std::string countItem(const char* result, Verdict verdict, int count, const char* word) {
    return "<li class=\"count " + std::string(resultClass(verdict)) + "\" data-result=\"" + result + "\"><b>" +
           std::to_string(count) + "</b>" + word + "</li>";
}

std::string totalsList(const Totals& t) {
    // The five verdicts are listed even when their count is zero, so the list looks the same for
    // each run.
    return "<ul class=\"totals\">" + countItem("PASS", Verdict::kPass, t.passed, "passed") +
           countItem("FAIL", Verdict::kFail, t.failed, "failed") +
           countItem("TIMEOUT", Verdict::kTimeout, t.timedOut, "timed out") +
           countItem("ERROR", Verdict::kError, t.errors, "errors") +
           countItem("NOT RUN", Verdict::kNotRun, t.notRun, "not run") + "</ul>\n";
}

}  // namespace

std::string htmlText(const std::string& text) {
    std::string out;
    // xmlText() goes first and the two replacements follow on its output. The "&" added here for
    // an apostrophe therefore does not pass through the escaping again. The DEL character becomes
    // the four visible characters \x7f.
    for (const char c : xmlText(text, true)) {
        if (c == '\'')
            out += "&#39;";
        else if (c == '\x7f')
            out += "\\x7f";
        else
            out += c;
    }
    return out;
}

// Returns markup, not plain text: each line is escaped on its own and the notes about omitted
// parts are wrapped in spans. Lines are shortened singly, and the list of lines is shortened as
// well when it is long.
std::string foldedConsole(const std::vector<std::string>& lines) {
    std::string out;
    const auto add = [&](const std::string& line) {
        if (line.size() <= kLineBytes) {
            out += htmlText(line) + "\n";
            return;
        }
        // Cut where a character starts, so that the cut leaves no broken one behind.
        size_t cut = kLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out += htmlText(line.substr(0, cut)) + "<span class=\"fold\">\xe2\x80\xa6 " +
               std::to_string(line.size() - cut) + " more bytes</span>\n";
    };
    if (lines.size() <= kHeadLines + kTailLines) {
        for (const std::string& line : lines) add(line);
        return out;
    }
    // Of 100 lines, 0 to 29 and 70 to 99 are shown and the note says 40 were left out. The early
    // return above keeps these unsigned subtractions from wrapping and the two parts from
    // overlapping.
    for (size_t i = 0; i < kHeadLines; ++i) add(lines[i]);
    out += "<span class=\"fold\">\xe2\x80\xa6 " + std::to_string(lines.size() - kHeadLines - kTailLines) +
           " lines left out \xe2\x80\xa6</span>\n";
    for (size_t i = lines.size() - kTailLines; i < lines.size(); ++i) add(lines[i]);
    return out;
}

// Puts the page together in reading order. The totals come ready-made with the report, and nothing
// is counted here apart from the case index.
std::string htmlReport(const RunReport& report) {
    const Totals& t = report.totals;
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      "<title>atctl run: " + std::to_string(t.cases) + " cases, " + std::to_string(t.passed) +
                      " passed</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<header>\n<h1>atctl run</h1>\n";
    out += totalsList(t);
    out += "<dl class=\"head\"><dt>cases</dt><dd class=\"cases\">" + std::to_string(t.cases) +
           "</dd><dt>total time</dt><dd>" + seconds(t.seconds) + "</dd><dt>link</dt><dd>" + htmlText(report.link) +
           "</dd><dt>started</dt><dd>" + htmlText(report.started) + "</dd><dt>host</dt><dd>" + htmlText(report.host) +
           "</dd></dl>\n</header>\n";
    out += "<fieldset class=\"filter\"><legend>show</legend>";
    // These names become the checkbox values, which the script compares with `data-result` on bars
    // and rows, so their spelling has to match the verdict names exactly.
    const std::pair<const char*, int> shown[] = {
        {"PASS", t.passed}, {"FAIL", t.failed}, {"TIMEOUT", t.timedOut}, {"ERROR", t.errors}, {"NOT RUN", t.notRun}};
    for (const auto& [result, count] : shown)
        out += "<label><input type=\"checkbox\" value=\"" + std::string(result) + "\" checked> " + result + " (" +
               std::to_string(count) + ")</label>";
    out += "</fieldset>\n";
    // The paragraph with the id "tip" is filled by the script with the title of the bar under the
    // pointer or in focus.
    out += "<section class=\"timeline-section\">\n<h2>Timeline</h2>\n" + timeline(report) +
           "<p id=\"tip\" role=\"status\"></p>\n</section>\n";

    // Declared outside the loop over the suites, so that row ids are unique on the page and agree
    // with the links of the timeline.
    size_t index = 0;
    for (size_t s = 0; s < report.suites.size(); ++s) {
        const ReportSuite& suite = report.suites[s];
        out += "<section class=\"suite\" id=\"s" + std::to_string(s) + "\">\n<h2>" +
               htmlText(suite.result->script->name) + "</h2>\n<p class=\"meta\">" + std::to_string(suite.totals.cases) +
               " cases, " + std::to_string(suite.totals.passed) + " passed, " + seconds(suite.result->seconds) +
               ", started " + htmlText(suite.result->timestamp) + "</p>\n";
        // Charts and channel tables are gathered ahead of the rows in passes of their own. These
        // passes leave `index` alone; only the row loop advances it.
        for (const ReportCase& c : suite.cases) {
            if (c.scan.kind == Scan::Kind::kNone) continue;
            out += "<figure class=\"scan\"><figcaption>" +
                   std::string(c.scan.kind == Scan::Kind::kAnalogue ? "analogue" : "digital") + " scan, " +
                   htmlText(c.label) + "</figcaption>\n" + scanChart(c) + "</figure>\n";
        }
        for (const ReportCase& c : suite.cases) {
            if (c.zapping.steps.empty()) continue;
            out += "<h3>" + std::string(c.zapping.digital ? "digital" : "analogue") + " channels visited, " +
                   htmlText(c.label) + "</h3>\n" + zappingTable(c.zapping);
        }
        out += "<h3>cases</h3>\n<div class=\"cases\">\n";
        for (const ReportCase& c : suite.cases) out += caseRow(c, index++);
        out += "</div>\n</section>\n";
    }
    // The script comes last because it looks up the tip, the checkboxes and a linked row as soon
    // as it runs, and they must exist by then.
    return out + "<script>" + kScript + "</script>\n</body>\n</html>\n";
}

}  // namespace atctl
