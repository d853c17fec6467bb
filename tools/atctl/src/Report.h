// What a run reports at its end: the summary table and the JUnit XML file.
#pragma once

#include <string>
#include <vector>

#include "Runner.h"

namespace atctl {

struct Totals {
    int cases = 0, passed = 0, failed = 0, timedOut = 0, errors = 0, notRun = 0;
    double seconds = 0;
};
Totals totals(const std::vector<SuiteResult>& suites);

// One row per case (result, time, case, reason), then the totals.
std::string summaryTable(const std::vector<SuiteResult>& suites);

// The JUnit report: one testsuite per script, one testcase per command (named by
// caseName) with its time,
// a failure (FAIL, expectation missed) or an error (time-out, I/O error) with its
// reason, skipped for a case not run, and the command's console lines as system-out.
// `hostname` and `link` (a property) say which set it was.
std::string junitXml(const std::vector<SuiteResult>& suites, const std::string& hostname, const std::string& link);

// The JUnit report of a run that could not run its cases (a script that does not
// parse, no pipe, ...): one case, "run", with an error that says why.
std::string junitError(const std::string& message, const std::string& hostname);

// `text` as XML character data (or, with `attribute`, an attribute value): markup
// escaped; bytes XML cannot carry (control characters, broken UTF-8) as "\xHH".
std::string xmlText(const std::string& text, bool attribute = false);

}  // namespace atctl
