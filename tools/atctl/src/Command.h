// One command for the agent and the console line that ends it.
#pragma once

#include <string>

namespace atctl {

struct Command {
    std::string line;  // as written into the pipe, without its newline
    int type = 0;
    int cmd = 0;
};

// Checks `line` as the agent's harness decodes it. Returns "" and fills `out`, or the
// harness's own refusal text ("AT: refused: not a number").
std::string parseCommand(const std::string& line, Command& out);

// Whether the agent's suite has a test for `command`: the direct commands it runs. A FAIL
// of any other command is the agent saying it has no such command.
bool knownCommand(const Command& command);

enum class Result { kNone, kPass, kFail };

// Whether `line` is the result line "AT_RESULT TYPE CMD PASS|FAIL" of `command`.
// Something before it (a shell prompt on a serial console) is allowed.
Result resultOf(const std::string& line, const Command& command);

}  // namespace atctl
