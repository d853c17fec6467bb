// Runs commands over a link: each until its result line, a time-out or an I/O error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Link.h"
#include "Progress.h"
#include "Script.h"

namespace atctl {

enum class Verdict { kPass, kFail, kTimeout, kError, kNotRun };

struct Outcome {
    Verdict verdict = Verdict::kNotRun;
    std::string reason;              // why it did not pass
    std::vector<std::string> lines;  // the command's console lines, its result line included
    double seconds = 0;
    uint64_t startMicros = 0;         // when it was written, on the system's clock
    std::vector<double> lineSeconds = {};  // when each line came, seconds after the start
};

// Sends `step`'s command and follows the console until its result line, then checks
// its expectations. `defaultTimeout` applies when the step has none.
Outcome runCommand(Link& link, const Step& step, double defaultTimeout, Progress& progress);

struct CaseResult {
    const Step* step;
    Outcome outcome;
};

struct SuiteResult {
    const Script* script;
    std::string timestamp;  // local start time, "YYYY-MM-DDThh:mm:ss"
    double seconds = 0;
    std::vector<CaseResult> cases;
};

// Runs the scripts in order, one case per command. After a time-out or an I/O error
// the agent cannot be trusted to take more commands: the cases left are not run.
std::vector<SuiteResult> runScripts(Link& link, const std::vector<Script>& scripts, double defaultTimeout,
                                    Progress& progress);

// "demo:8: 17 3 9", how reports name a case.
std::string caseLabel(const Script& script, const Step& step);

// The local time now, "YYYY-MM-DDThh:mm:ss".
std::string localTimestamp();

// "PASS", "FAIL", "TIMEOUT", "ERROR", "NOT RUN".
const char* verdictName(Verdict verdict);

// The line that tells how a case ended: "FAIL  demo:5: 17 89 7  (1.0 s)  AT_RESULT 17 89 FAIL".
std::string verdictLine(const std::string& label, const Outcome& outcome);

}  // namespace atctl
