/*
 * Checks a command by running it through the harness's own decoder, and recognises the console
 * line that ends it by the type and number decoded there.
 */
#include "Command.h"

#include <ctype.h>

#include "AT_CmdDecoder.h"

namespace atctl {

std::string parseCommand(const std::string& line, Command& out) {
    if (line.find('\n') != std::string::npos) return "a command is one line";
    AT_CmdDecoder decoder;
    // The decoder is fed what the pipe would carry, newline included. On a refusal `out` is left
    // as it was.
    const std::string bytes = line + "\n";
    const std::vector<AT_CmdDecoder::Line> lines =
        decoder.feed(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    if (lines.empty()) return "no command";
    if (!lines[0].bValid) {
        std::string error = lines[0].pError;
        if (!error.empty() && error.back() == '\n') error.pop_back();
        return error;
    }
    out.line = line;
    out.type = lines[0].stCmd.iCmdType;
    out.cmd = lines[0].stCmd.iCmd;
    return "";
}

Result resultOf(const std::string& line, const Command& command) {
    const std::string head = "AT_RESULT " + std::to_string(command.type) + " " + std::to_string(command.cmd) + " ";
    for (const char* verdict : {"PASS", "FAIL"}) {
        const std::string whole = head + verdict;
        if (line.size() >= whole.size() && line.compare(line.size() - whole.size(), whole.size(), whole) == 0) {
            const size_t start = line.size() - whole.size();
            const unsigned char before = start == 0 ? ' ' : static_cast<unsigned char>(line[start - 1]);
            // The match is on the end of the line, so "# AT_RESULT 17 3 PASS" counts, but
            // "MY_AT_RESULT 17 3 PASS" does not.
            if (!isalnum(before) && before != '_') return verdict[0] == 'P' ? Result::kPass : Result::kFail;
        }
    }
    return Result::kNone;
}

}  // namespace atctl
