// The run report as one HTML page that needs nothing else: inline style, inline SVG
// (the timeline, the scan charts) and a small inline script for the filter by result
// and the timeline's details.
#pragma once

#include <string>

#include "RunReport.h"

namespace atctl {

std::string htmlReport(const RunReport& report);

// `text` as HTML character data or attribute value: markup and quotes escaped; bytes
// HTML cannot carry (control characters, broken UTF-8) shown as "\xHH".
std::string htmlText(const std::string& text);

// A long console as the report shows it: its first and last lines, each cut to a
// reasonable length, and what was left out in between said as a line of its own.
std::string foldedConsole(const std::vector<std::string>& lines);

}  // namespace atctl
