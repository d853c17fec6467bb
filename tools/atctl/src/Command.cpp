/*
 * Checks a typed command with the agent's own decoder and recognises the console line that ends
 * it. parseCommand() fills a Command with the text and its two leading numbers; knownCommand() and
 * resultOf() then work from those numbers alone. Nothing is kept between calls.
 */
#include "Command.h"

#include <ctype.h>

#include <atclient/AT_Types.h>

#include <algorithm>

#include "AT_CmdDecoder.h"
#include "AT_Types_VEXO.h"

namespace atctl {

namespace {

// The direct commands the agent's suite runs; it answers FAIL to every other one.
constexpr EN_AUTO_DIRECT_CMD kDirectCommands[] = {
    EN_AUTO_TEST_DIRECT_CMD_SET_INPUT_SOURCE,       EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SIGNAL,
    EN_AUTO_TEST_DIRECT_CMD_DTV_SCAN,               EN_AUTO_TEST_DIRECT_CMD_ATV_SCAN,
    EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SOURCE,       EN_AUTO_TEST_DIRECT_CMD_DTV_DIRECT_SCAN,
    EN_AUTO_TEST_DIRECT_CMD_ATV_DIRECT_SCAN,        EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL,
    EN_AUTO_TEST_DIRECT_CMD_ATV_SIGNAL,             EN_AUTO_TEST_DIRECT_CMD_GET_ATV_CHANNEL_NUMBER,
    EN_AUTO_TEST_DIRECT_CMD_GET_DTV_CHANNEL_NUMBER, EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE,
    EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE,          EN_AUTO_TEST_DIRECT_CMD_SELECT_DTV_CHANNEL,
};

}  // namespace

// The decoder works on ended lines, so a newline is added. A newline inside the text is refused
// first, because only the first decoded line is looked at. On a refusal `out` stays untouched.
std::string parseCommand(const std::string& line, Command& out) {
    if (line.find('\n') != std::string::npos) return "a command is one line";
    AT_CmdDecoder decoder;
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

bool knownCommand(const Command& command) {
    return command.type == EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD &&
           std::find(std::begin(kDirectCommands), std::end(kDirectCommands), command.cmd) != std::end(kDirectCommands);
}

Result resultOf(const std::string& line, const Command& command) {
    const std::string head = "AT_RESULT " + std::to_string(command.type) + " " + std::to_string(command.cmd) + " ";
    // Compares the end of the line. For command 17 3, "$ AT_RESULT 17 3 PASS" has 21 characters
    // and the expected text 19, so the match starts at 2 and the space before it is accepted.
    for (const char* verdict : {"PASS", "FAIL"}) {
        const std::string whole = head + verdict;
        if (line.size() >= whole.size() && line.compare(line.size() - whole.size(), whole.size(), whole) == 0) {
            const size_t start = line.size() - whole.size();
            // The cast keeps bytes above 0x7F valid for isalnum(). A letter, digit or underscore
            // here means the text is the tail of a longer word, so it does not count.
            const unsigned char before = start == 0 ? ' ' : static_cast<unsigned char>(line[start - 1]);
            if (!isalnum(before) && before != '_') return verdict[0] == 'P' ? Result::kPass : Result::kFail;
        }
    }
    return Result::kNone;
}

}  // namespace atctl
