/*
 * Plays parsed scripts over a link and records how each command ended. runScripts() takes the
 * steps in order, lets waitStep() sit out the waits and gives the commands to runCommand(), which
 * reads lines until a result, the deadline or an Error. After a time-out, recover() tries the
 * script's on-timeout command. The string `stuck` in runScripts() ties the cases together: once it
 * is set, the remaining commands of this and later scripts are listed but not sent.
 */
#include "Runner.h"

#include <time.h>

#include <platform/Clock.h>

#include <algorithm>
#include <cstdio>

#include "Shell.h"

namespace atctl {

namespace {

// How often a live status line is brought up to date while no line comes.
constexpr uint64_t kTickMicros = 250000;

// What the agent prints when its command loop starts: after a restart it takes
// commands again.
constexpr const char* kLoopStart = "######auto test loop start##########";

// `start` must be an earlier reading of nowMicros(), as the difference is unsigned.
double secondsSince(uint64_t start) {
    return double(nowMicros() - start) / 1e6;
}

// %g drops trailing zeros, so 30 reads "30" and 0.5 reads "0.5" in a reason.
std::string formatSeconds(double seconds) {
    char text[32];
    snprintf(text, sizeof text, "%g", seconds);
    return text;
}


// Called after a PASS and changes the outcome only when an expectation is missed; the first one
// missed gives the reason. A match anywhere in a line is enough, and one line may meet several
// expectations.
void checkExpectations(const Step& step, Outcome& outcome) {
    for (const Expectation& e : step.expects) {
        const bool met = std::any_of(outcome.lines.begin(), outcome.lines.end(),
                                     [&](const std::string& l) { return std::regex_search(l, e.regex); });
        if (!met) {
            outcome.verdict = Verdict::kFail;
            outcome.reason = "no console line matches /" + e.pattern + "/";
            return;
        }
    }
}

// Throws Error when the console cannot be read.
void waitStep(Link& link, const Step& step, Progress& progress) {
    // The wait reads the console rather than sleeping, so lines that come meanwhile are shown as
    // progress but recorded in no case.
    const uint64_t deadline = nowMicros() + uint64_t(step.waitSeconds * 1e6);
    std::string line;
    while (link.nextLine(line, deadline)) progress.line(line, 0);
}

// After `step` timed out: runs the script's on-timeout command, then follows the console
// until the agent is free again (the command's result line, or the agent started anew),
// each within `seconds`. Says in `outcome`'s reason how it went; false when the agent
// cannot be trusted to take more commands.
bool recover(Link& link, const Script& script, const Step& step, double seconds, Outcome& outcome,
             Progress& progress) {
    progress.note("on-timeout: " + script.onTimeout);
    int status;
    try {
        // The shell command's own output goes to the progress only, not into the case's lines.
        status = runShell(script.onTimeout, seconds, [&](const std::string& l) { progress.note(l); });
    } catch (const Error& e) {
        outcome.reason += "; " + std::string(e.what());
        return false;
    }
    if (status != 0) {
        // A negative status stands for a command that was still running when its time was up; a
        // positive one is reported as the exit code.
        outcome.reason += status < 0 ? "; on-timeout did not end within " + formatSeconds(seconds) + " s"
                                     : "; on-timeout exited " + std::to_string(status);
        return false;
    }
    // The clock starts again here, so the time the shell command took is not taken off the wait
    // for the agent.
    const uint64_t start = nowMicros();
    const uint64_t deadline = start + uint64_t(seconds * 1e6);
    std::string line;
    try {
        while (link.nextLine(line, deadline)) {
            outcome.lines.push_back(line);
            progress.line(line, secondsSince(start));
            // Either result, pass or fail, shows that the agent has finished the command. The
            // verdict stays a time-out even if a late PASS arrives; the return value only decides
            // whether the run goes on.
            if (resultOf(line, step.command) != Result::kNone || line.find(kLoopStart) != std::string::npos) {
                outcome.reason += "; on-timeout ended it";
                return true;
            }
        }
    } catch (const Error& e) {
        outcome.reason += "; " + std::string(e.what());
        return false;
    }
    outcome.reason += "; no AT_RESULT within " + formatSeconds(seconds) + " s after on-timeout";
    return false;
}

}  // namespace

Outcome runCommand(Link& link, const Step& step, double defaultTimeout, Progress& progress) {
    // A timeout of 0 in the step means none was given, which is why the script parser refuses 0 as
    // a value.
    const double timeout = step.timeout > 0 ? step.timeout : defaultTimeout;
    Outcome outcome;
    const uint64_t start = nowMicros();
    outcome.startMicros = start;
    const uint64_t deadline = start + uint64_t(timeout * 1e6);
    try {
        // Draining has to come before the send, or it could take lines the command itself caused.
        link.drain();
        link.send(step.command);
        std::string line;
        for (;;) {
            // Each wait lasts at most one tick but is cut at the deadline. With a timeout of 0.6 s
            // and a silent console, the waits end at about 0.25, 0.5 and 0.6 s: two ticks, then
            // the time-out.
            if (!link.nextLine(line, std::min(deadline, nowMicros() + kTickMicros))) {
                if (nowMicros() >= deadline) {
                    outcome.verdict = Verdict::kTimeout;
                    outcome.reason = "no AT_RESULT " + std::to_string(step.command.type) + " " +
                                     std::to_string(step.command.cmd) + " within " + formatSeconds(timeout) + " s";
                    break;
                }
                progress.tick(secondsSince(start));
                continue;
            }
            outcome.lines.push_back(line);
            outcome.lineSeconds.push_back(secondsSince(start));
            progress.line(line, outcome.lineSeconds.back());
            const Result result = resultOf(line, step.command);
            // Ordinary output and results of other commands leave the loop running.
            if (result == Result::kNone) continue;
            if (result == Result::kPass) {
                outcome.verdict = Verdict::kPass;
                checkExpectations(step, outcome);
            } else {
                outcome.verdict = Verdict::kFail;
                // Keeps the line from its last "AT_RESULT " on, dropping whatever the console
                // printed in front of it.
                outcome.reason = line.substr(line.rfind("AT_RESULT "));
                if (!knownCommand(step.command)) outcome.reason = "unknown command: " + outcome.reason;
            }
            break;
        }
    } catch (const Error& e) {
        // Lines gathered before the error stay in the outcome, so a report can still show them.
        outcome.verdict = Verdict::kError;
        outcome.reason = e.what();
    }
    outcome.seconds = secondsSince(start);
    return outcome;
}

std::string localTimestamp() {
    const time_t now = platform::now().tv_sec;
    tm local;
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The line number tells apart cases of one script that send the same command.
std::string caseLabel(const Script& script, const Step& step) {
    return script.name + ":" + std::to_string(step.lineNumber) + ": " + step.command.line;
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::kPass: return "PASS";
        case Verdict::kFail: return "FAIL";
        case Verdict::kTimeout: return "TIMEOUT";
        case Verdict::kError: return "ERROR";
        // Leaves the switch for the return below it; without a default label, a compiler can warn
        // when a new Verdict is not handled here.
        case Verdict::kNotRun: break;
    }
    return "NOT RUN";
}

std::string verdictLine(const std::string& label, const Outcome& outcome) {
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%.1f s", outcome.seconds);
    std::string text = std::string(verdictName(outcome.verdict)) + "  " + label + "  (" + seconds + ")";
    return outcome.reason.empty() ? text : text + "  " + outcome.reason;
}

// The results point at the scripts and their steps, so `scripts` must outlive them and must not be
// changed meanwhile.
std::vector<SuiteResult> runScripts(Link& link, const std::vector<Script>& scripts, double defaultTimeout,
                                    Progress& progress) {
    std::vector<SuiteResult> suites;
    std::string stuck;  // why the cases left are not run
    for (const Script& script : scripts) {
        SuiteResult suite{&script, localTimestamp(), 0, {}};
        const uint64_t start = nowMicros();
        for (const Step& step : script.steps) {
            if (step.kind == Step::Kind::kWait) {
                // Once the run is stuck there is nothing to wait for, so waits are skipped at
                // once.
                if (!stuck.empty()) continue;
                try {
                    waitStep(link, step, progress);
                } catch (const Error& e) {
                    progress.note(std::string("atctl: ") + e.what());
                    stuck = "not run: " + std::string(e.what());
                }
                continue;
            }
            // The outcome starts as kNotRun, so a case that is not sent needs only its reason.
            CaseResult c{&step, {}};
            const std::string label = caseLabel(script, step);
            if (!stuck.empty()) {
                c.outcome.reason = stuck;
            } else {
                progress.note("--- " + label);
                progress.begin(label);
                c.outcome = runCommand(link, step, defaultTimeout, progress);
                progress.end();
                const bool timedOut = c.outcome.verdict == Verdict::kTimeout;
                // recover() runs only after a time-out and only if the script names a command for
                // it. It adds to the reason, so the verdict line is written after it.
                const bool recovered =
                    timedOut && !script.onTimeout.empty() && recover(link, script, step, defaultTimeout, c.outcome, progress);
                progress.note(verdictLine(label, c.outcome));
                // An I/O error blocks the rest of the run without any attempt to recover, and so
                // does a time-out that was not recovered. An ordinary FAIL does not.
                if ((timedOut && !recovered) || c.outcome.verdict == Verdict::kError)
                    stuck = "not run: " + label + " did not end";
            }
            suite.cases.push_back(std::move(c));
        }
        // Covers waits and recovery as well as the commands, so it can exceed the sum of the
        // cases.
        suite.seconds = secondsSince(start);
        suites.push_back(std::move(suite));
    }
    return suites;
}

}  // namespace atctl
