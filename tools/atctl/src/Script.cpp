/*
 * Reads a test script into a list of steps. loadScript() reads the file, derives the script's name
 * from the path and passes the text to parseScript(), which goes through it line by line.
 * Directives such as timeout and expect collect in a pending Step that the next command line takes
 * over, while wait becomes a step at once and on-timeout applies to the whole script. Errors come
 * back as text that starts with the position, and an empty string means success.
 */
#include "Script.h"

#include <ctype.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace atctl {

namespace {

// "\r" counts as a blank, so files with CRLF line ends parse the same way.
std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A number of seconds: a plain decimal, at least `minimum`, at most a day.
bool parseSeconds(const std::string& text, double minimum, double& out) {
    // Allowing only digits and dots keeps out signs, exponents, "inf" and "nan", which strtod
    // would accept. "1.2.3" passes this test but fails below, because strtod stops at the second
    // dot.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    out = strtod(text.c_str(), &end);
    return *end == '\0' && out >= minimum && out <= 86400;
}

constexpr const char* kKeywords[] = {"timeout", "expect", "name", "wait", "on-timeout"};

// The keyword of a directive line and its argument, or false for a command line. A
// line led by a word that is no keyword is a directive too, refused by the caller.
bool splitDirective(const std::string& line, std::string& keyword, std::string& argument) {
    // `line` must not be empty. Commands are told from directives by the first character alone:
    // "17 3 9" is a command, while "on-timeout reboot now" splits into "on-timeout" and "reboot
    // now".
    if (!isalpha(static_cast<unsigned char>(line[0]))) return false;
    const size_t space = line.find_first_of(" \t");
    keyword = line.substr(0, space);
    argument = space == std::string::npos ? "" : trim(line.substr(space));
    return true;
}

bool isKeyword(const std::string& word) {
    for (const char* k : kKeywords)
        if (word == k) return true;
    return false;
}

std::string keywordList() {
    std::string list;
    for (const char* k : kKeywords) list += (list.empty() ? "" : ", ") + std::string(k);
    return list;
}

// The text of a comment line, without the "#"s and blanks that lead it.
std::string commentText(const std::string& line) {
    // Only the leading marks go: "## Tune to #2" becomes "Tune to #2", and a line of nothing but
    // "#" gives "".
    const size_t text = line.find_first_not_of("# \t");
    return text == std::string::npos ? "" : trim(line.substr(text));
}

bool readFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    // close() may change errno, and loadScript() builds its message from the value read() left.
    const int error = errno;
    close(fd);
    errno = error;
    // read() ends the loop with 0 at the end of the file and -1 on an error, so a partial read is
    // reported as a failure.
    return n == 0;
}

}  // namespace

// On an error `out` keeps the steps parsed so far, so it is of use only when "" is returned.
std::string parseScript(const std::string& text, Script& out) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    Step pending;  // the name, timeout and expectations for the next command
    int pendingLine = 0;
    std::string comment;         // the comment on the line before, if it was one
    std::string pendingComment;  // the comment right above the pending directives
    std::map<std::string, int> named;  // case name -> its command's line
    int onTimeoutLine = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        // A comment lives for exactly one line. A blank line between it and the command drops it,
        // and of several comment lines in a row only the last one counts.
        const std::string above = std::move(comment);
        comment.clear();
        if (line.empty()) continue;
        if (line[0] == '#') {
            comment = commentText(line);
            continue;
        }
        const std::string at = std::to_string(number) + ": ";
        std::string keyword, argument;
        if (splitDirective(line, keyword, argument)) {
            if (!isKeyword(keyword)) return at + "unknown keyword \"" + keyword + "\" (known: " + keywordList() + ")";
            if (keyword == "on-timeout") {
                if (argument.empty()) return at + "on-timeout needs a shell command";
                if (onTimeoutLine) return at + "on-timeout given twice (first on line " + std::to_string(onTimeoutLine) + ")";
                // The argument is kept whole, "#" included, since it is a shell command; wait and
                // timeout cut theirs at "#".
                out.onTimeout = argument;
                onTimeoutLine = number;
                continue;
            }
            if (keyword == "wait") {
                double seconds = 0;
                if (!parseSeconds(trim(argument.substr(0, argument.find('#'))), 0, seconds)) return at + "wait needs seconds";
                Step wait;
                wait.kind = Step::Kind::kWait;
                wait.lineNumber = number;
                wait.waitSeconds = seconds;
                // Pending directives are left alone, so a name or timeout given before a wait
                // still reaches the command after it.
                out.steps.push_back(wait);
                continue;
            }
            // The rest belong to the next command: the comment above the first names it.
            if (!pendingLine) {
                // pendingLine is 0 while nothing is pending. A comment further down, between the
                // directives and the command, is not used as the name.
                pendingLine = number;
                pendingComment = above;
            }
            if (keyword == "expect") {
                const size_t open = argument.find('/');
                const size_t close = argument.rfind('/');
                // `open` is npos, and so not 0, when there is no slash at all; equal positions
                // mean a single slash. Slashes inside need no escape: "/a/b/" gives the pattern
                // "a/b". Nothing may follow the closing slash, not even a comment.
                if (open != 0 || close == open || close != argument.size() - 1)
                    return at + "expect needs /REGEX/";
                Expectation e;
                e.pattern = argument.substr(1, close - 1);
                try {
                    e.regex = std::regex(e.pattern, std::regex::ECMAScript);
                } catch (const std::regex_error& error) {
                    return at + "bad regular expression /" + e.pattern + "/: " + error.what();
                }
                pending.expects.push_back(std::move(e));
            } else if (keyword == "name") {
                if (argument.empty()) return at + "name needs TEXT";
                if (!pending.name.empty()) return at + "the next command has a name already";
                pending.name = argument;
            } else {
                double seconds = 0;
                // The minimum is above 0 because a step's timeout of 0 makes runCommand() use the
                // default.
                if (!parseSeconds(trim(argument.substr(0, argument.find('#'))), 0.001, seconds))
                    return at + "timeout needs seconds above 0";
                pending.timeout = seconds;
            }
            continue;
        }
        Step step = std::move(pending);
        // A moved-from Step has no defined content, so it is replaced to keep this command's
        // settings from reaching the next one.
        pending = Step();
        // An explicit name wins, then the comment above the first directive, then the comment
        // right above the command.
        if (step.name.empty()) step.name = pendingLine ? pendingComment : above;
        pendingLine = 0;
        step.kind = Step::Kind::kCommand;
        step.lineNumber = number;
        const std::string error = parseCommand(trim(line.substr(0, line.find('#'))), step.command);
        if (!error.empty()) return at + error;
        if (!step.name.empty()) {
            // emplace() leaves an existing entry in place, so first->second is the line of the
            // earlier command. Names taken from comments count too: the same comment above two
            // commands is refused. Commands without a name are not checked.
            const auto [first, fresh] = named.emplace(step.name, number);
            if (!fresh)
                return at + "the case name \"" + step.name + "\" is line " + std::to_string(first->second) +
                       "'s already (give one of them its own with name TEXT)";
        }
        out.steps.push_back(std::move(step));
    }
    // Directives at the end of the script with no command after them are an error, reported at the
    // first of them.
    if (pendingLine) return std::to_string(pendingLine) + ": no command follows";
    return "";
}

std::string caseName(const Step& step) {
    return step.name.empty() ? std::to_string(step.lineNumber) + ": " + step.command.line : step.name;
}

std::string loadScript(const std::string& path, Script& out) {
    std::string text;
    if (!readFile(path, text)) return path + ": " + strerror(errno);
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot at the very start is part of the name: "tests/demo.txt" gives "demo", "a.b.txt" gives
    // "a.b", and ".demo" stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    out.name = name;
    const std::string error = parseScript(text, out);
    // The parser's message starts with the line number, so the whole reads "tests/demo.txt:8: wait
    // needs seconds".
    return error.empty() ? "" : path + ":" + error;
}

}  // namespace atctl
