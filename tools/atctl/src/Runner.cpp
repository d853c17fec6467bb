#include "Runner.h"

#include <time.h>

#include <platform/Clock.h>

#include <algorithm>
#include <cstdio>

namespace atctl {

namespace {

// How often a live status line is brought up to date while no line comes.
constexpr uint64_t kTickMicros = 250000;

double secondsSince(uint64_t start) {
    return double(nowMicros() - start) / 1e6;
}

std::string formatSeconds(double seconds) {
    char text[32];
    snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string localTimestamp() {
    const time_t now = platform::now().tv_sec;
    tm local;
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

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

void waitStep(Link& link, const Step& step, Progress& progress) {
    const uint64_t deadline = nowMicros() + uint64_t(step.waitSeconds * 1e6);
    std::string line;
    while (link.nextLine(line, deadline)) progress.line(line, 0);
}

}  // namespace

Outcome runCommand(Link& link, const Step& step, double defaultTimeout, Progress& progress) {
    const double timeout = step.timeout > 0 ? step.timeout : defaultTimeout;
    Outcome outcome;
    link.drain();
    const uint64_t start = nowMicros();
    outcome.startMicros = start;
    const uint64_t deadline = start + uint64_t(timeout * 1e6);
    try {
        link.send(step.command);
        std::string line;
        for (;;) {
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
            if (result == Result::kNone) continue;
            if (result == Result::kPass) {
                outcome.verdict = Verdict::kPass;
                checkExpectations(step, outcome);
            } else {
                outcome.verdict = Verdict::kFail;
                outcome.reason = line.substr(line.rfind("AT_RESULT "));
            }
            break;
        }
    } catch (const Error& e) {
        outcome.verdict = Verdict::kError;
        outcome.reason = e.what();
    }
    outcome.seconds = secondsSince(start);
    return outcome;
}

std::string caseLabel(const Script& script, const Step& step) {
    return script.name + ":" + std::to_string(step.lineNumber) + ": " + step.command.line;
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::kPass: return "PASS";
        case Verdict::kFail: return "FAIL";
        case Verdict::kTimeout: return "TIMEOUT";
        case Verdict::kError: return "ERROR";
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

std::vector<SuiteResult> runScripts(Link& link, const std::vector<Script>& scripts, double defaultTimeout,
                                    Progress& progress) {
    std::vector<SuiteResult> suites;
    std::string stuck;  // why the cases left are not run
    for (const Script& script : scripts) {
        SuiteResult suite{&script, localTimestamp(), 0, {}};
        const uint64_t start = nowMicros();
        for (const Step& step : script.steps) {
            if (step.kind == Step::Kind::kWait) {
                if (stuck.empty()) waitStep(link, step, progress);
                continue;
            }
            CaseResult c{&step, {}};
            const std::string label = caseLabel(script, step);
            if (!stuck.empty()) {
                c.outcome.reason = stuck;
            } else {
                progress.note("--- " + label);
                progress.begin(label);
                c.outcome = runCommand(link, step, defaultTimeout, progress);
                progress.end();
                progress.note(verdictLine(label, c.outcome));
                if (c.outcome.verdict == Verdict::kTimeout || c.outcome.verdict == Verdict::kError)
                    stuck = "not run: " + label + " did not end";
            }
            suite.cases.push_back(std::move(c));
        }
        suite.seconds = secondsSince(start);
        suites.push_back(std::move(suite));
    }
    return suites;
}

}  // namespace atctl
