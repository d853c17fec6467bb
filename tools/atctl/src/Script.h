// Test scripts: one command line per test case, as it goes into the pipe, and a few
// directives.
//
//   # a comment (a whole line; a command line may also end with one)
//   timeout S      the next command's time-out in seconds (else the run's --timeout)
//   expect /RE/    some console line of the next command must match RE (ECMAScript,
//                  searched within the line; from the first "/" to the last); repeatable
//   name TEXT      names the next command's case (else the comment line right above
//                  the case, else "LINE: COMMAND")
//   wait S         waits S seconds before going on
//   on-timeout CMD a shell command run after a case of this script timed out; once
//                  it has ended the agent's wait, the run goes on with the next case
//   17 3 9         a command: the case passes on "AT_RESULT 17 3 PASS" with every
//                  expectation met
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "Command.h"

namespace atctl {

struct Expectation {
    std::string pattern;
    std::regex regex;
};

struct Step {
    enum class Kind { kCommand, kWait } kind = Kind::kCommand;
    int lineNumber = 0;
    Command command;
    std::string name;    // from `name` or the comment above; "" when it has neither
    double timeout = 0;  // seconds; 0: the run's default
    std::vector<Expectation> expects;
    double waitSeconds = 0;
};

struct Script {
    std::string name;  // the file name without folder and extension
    std::vector<Step> steps;
    std::string onTimeout;  // the shell command of `on-timeout`, or ""
};

// How reports name a case: its name, else "LINE: COMMAND".
std::string caseName(const Step& step);

// Parses `text`; returns "" or the first fault as "LINE: what".
std::string parseScript(const std::string& text, Script& out);

// Reads and parses the file at `path` (named by it); returns "" or "PATH:LINE: what".
std::string loadScript(const std::string& path, Script& out);

}  // namespace atctl
