// Command lines as the harness takes them, result lines, and the script format.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Command.h"
#include "Script.h"

namespace atctl {
namespace {

// One table row. For a refused line, type and cmd are fillers that the loop does not compare.
struct CommandCase {
    const char* line;
    const char* error;  // "" when accepted
    int type, cmd;
};

TEST(CommandTest, LinesAreCheckedAsTheHarnessDecodesThem) {
    const CommandCase cases[] = {
        {"17 3 9", "", 17, 3},
        {"17,0x1c", "", 17, 28},
        {"  17\t45  ", "", 17, 45},
        {"-1 0xffffffff", "", -1, -1},
        {"17", "AT: refused: no command number", 0, 0},
        {"17 three", "AT: refused: not a number", 0, 0},
        {"17 4294967296", "AT: refused: number out of 32-bit range", 0, 0},
        {"17 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", "AT: refused: more than 16 parameters", 0, 0},
        {"", "no command", 0, 0},
        {"17 8\n17 9", "a command is one line", 0, 0},
    };
    for (const CommandCase& c : cases) {
        Command command;
        EXPECT_EQ(parseCommand(c.line, command), c.error) << c.line;
        if (*c.error == '\0') {
            // The text is kept exactly as given, with its outer blanks and tab, rather than
            // rebuilt from the numbers.
            EXPECT_EQ(command.line, c.line);
            EXPECT_EQ(command.type, c.type) << c.line;
            EXPECT_EQ(command.cmd, c.cmd) << c.line;
        }
    }
}

TEST(CommandTest, OnlyTheCommandsOwnResultLineEndsIt) {
    Command scan;
    // Given in hexadecimal on purpose: the result line says 3 in decimal, so the match has to be
    // by value and not by text. The parameter 9 does not appear in a result line.
    ASSERT_EQ(parseCommand("17 0x3 9", scan), "");
    const std::pair<const char*, Result> lines[] = {
        {"AT_RESULT 17 3 PASS", Result::kPass},
        {"AT_RESULT 17 3 FAIL", Result::kFail},
        {"set# AT_RESULT 17 3 PASS", Result::kPass},  // behind a prompt on a serial console
        {"AT_RESULT 17 3 PASSED", Result::kNone},
        {"AT_RESULT 17 30 PASS", Result::kNone},
        {"AT_RESULT 117 3 PASS", Result::kNone},
        {"XAT_RESULT 17 3 PASS", Result::kNone},
        {"AT_RESULT 17 3", Result::kNone},
        {"get command 17 3 9", Result::kNone},
    };
    // Type, command and verdict must each match as whole words: 30 is not 3, 117 is not 17, and
    // PASSED is not PASS. A line without a verdict ends nothing.
    for (const auto& [line, expected] : lines) EXPECT_EQ(resultOf(line, scan), expected) << line;
}

TEST(ScriptTest, DirectivesApplyToTheNextCommandOnly) {
    Script script;
    ASSERT_EQ(parseScript("# the source, then a scan\n"
                          "\n"
                          "17 1 28   # DTV\n"
                          "  timeout 2.5\n"
                          "expect /serviceNum=\\d+/\n"
                          "expect /a/b/\n"
                          "wait 0.5\n"
                          "17 3 9\n"
                          "17 45\r\n",
                          script),
              "");
    // Three commands and the wait. Directives, comments and blank lines make no steps, but they do
    // count for line numbers.
    ASSERT_EQ(script.steps.size(), 4u);
    const Step& source = script.steps[0];
    EXPECT_EQ(source.lineNumber, 3);
    // The trailing comment and the blanks before it are gone from the command text.
    EXPECT_EQ(source.command.line, "17 1 28");
    // 0 means that the script set no timeout for this command, which is why "timeout 0" can be
    // refused as a directive.
    EXPECT_EQ(source.timeout, 0);
    EXPECT_TRUE(source.expects.empty());

    // The wait stands between the directives and the command. It takes neither the timeout nor the
    // expects, which stay pending for 17 3 9.
    const Step& wait = script.steps[1];
    EXPECT_EQ(wait.kind, Step::Kind::kWait);
    EXPECT_EQ(wait.waitSeconds, 0.5);

    const Step& scan = script.steps[2];
    EXPECT_EQ(scan.kind, Step::Kind::kCommand);
    EXPECT_EQ(scan.lineNumber, 8);
    EXPECT_EQ(scan.command.cmd, 3);
    EXPECT_EQ(scan.timeout, 2.5);
    // Repeated expect lines add up, in script order, instead of replacing each other.
    ASSERT_EQ(scan.expects.size(), 2u);
    EXPECT_EQ(scan.expects[0].pattern, "serviceNum=\\d+");
    EXPECT_TRUE(std::regex_search("serviceNum=4", scan.expects[0].regex));
    // The last slash on the line closes the expression, so a slash inside it needs no escape:
    // /a/b/ gives a/b.
    EXPECT_EQ(scan.expects[1].pattern, "a/b");

    const Step& count = script.steps[3];
    // This line ended in \r\n, and the carriage return must not become part of the command.
    EXPECT_EQ(count.command.line, "17 45");
    // Timeout and expects were used up by the command before, so nothing carries over.
    EXPECT_EQ(count.timeout, 0);
    EXPECT_TRUE(count.expects.empty());
}

TEST(ScriptTest, FaultsAreReportedWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"17 8\n17 eight\n", "2: AT: refused: not a number"},
        // A word that is no keyword is named as such, not taken for a bad command.
        {"timout 10\n17 3 9\n", "1: unknown keyword \"timout\" (known: timeout, expect, name, wait, on-timeout)"},
        {"17 8\nseventeen 8\n", "2: unknown keyword \"seventeen\" (known: timeout, expect, name, wait, on-timeout)"},
        {"name\n17 8\n", "1: name needs TEXT"},
        {"name a\nname b\n17 8\n", "2: the next command has a name already"},
        {"name scan\n17 3 9\nname scan\n17 3 9\n",
         "4: the case name \"scan\" is line 2's already (give one of them its own with name TEXT)"},
        {"# count\n17 44\n# count\n17 44\n",
         "4: the case name \"count\" is line 2's already (give one of them its own with name TEXT)"},
        {"on-timeout\n17 8\n", "1: on-timeout needs a shell command"},
        {"on-timeout a\n17 8\non-timeout b\n", "3: on-timeout given twice (first on line 1)"},
        {"17 8\nname late\n", "2: no command follows"},
        {"17 8\n17\n", "2: AT: refused: no command number"},
        {"timeout 0\n17 8\n", "1: timeout needs seconds above 0"},
        {"timeout -1\n17 8\n", "1: timeout needs seconds above 0"},
        {"timeout\n17 8\n", "1: timeout needs seconds above 0"},
        {"wait soon\n", "1: wait needs seconds"},
        {"expect serviceNum\n17 8\n", "1: expect needs /REGEX/"},
        {"expect /open\n17 8\n", "1: expect needs /REGEX/"},
        {"expect /x/ trailing\n17 8\n", "1: expect needs /REGEX/"},
        {"17 8\ntimeout 5\n# nothing after it\n", "2: no command follows"},
        {"expect /x/\n", "1: no command follows"},
    };
    for (const auto& [text, error] : cases) {
        Script script;
        EXPECT_EQ(parseScript(text, script), error) << text;
    }
    Script script;
    // Only the start is compared, because the rest is the standard library's own message, whose
    // wording differs between implementations.
    EXPECT_THAT(parseScript("expect /(/\n17 8\n", script), testing::StartsWith("1: bad regular expression /(/: "));
}

TEST(ScriptTest, ACaseIsNamedByNameElseByTheCommentRightAboveIt) {
    Script script;
    ASSERT_EQ(parseScript("# The file's heading: a blank line parts it from the first case.\n"
                          "\n"
                          "17 1 28\n"
                          "#   ## Digital scan, country 9  \n"
                          "timeout 120\n"
                          "expect /x/\n"
                          "17 3 9\n"
                          "# a comment above the name loses to it\n"
                          "name count after scan\n"
                          "17 45\n"
                          "# channel count\n"
                          "17 44  # not a name\n"
                          "# a comment before a wait\n"
                          "wait 1\n"
                          "17 8\n"
                          "#\n"
                          "17 88\n"
                          "on-timeout tvsimctl event player 5 8  # the whole line, to the shell\n",
                          script),
              "");
    std::vector<std::string> names;
    for (const Step& step : script.steps)
        if (step.kind == Step::Kind::kCommand) names.push_back(caseName(step));
    EXPECT_THAT(names, testing::ElementsAre("3: 17 1 28", "Digital scan, country 9", "count after scan",
                                            "channel count", "15: 17 8", "17: 17 88"));
    // Here # starts no comment, since the shell gets the text unchanged. The directive applies to
    // the whole script, so it may stand last with no command after it.
    EXPECT_EQ(script.onTimeout, "tvsimctl event player 5 8  # the whole line, to the shell");
}

TEST(ScriptTest, AFileIsNamedByItsBaseName) {
    Script script;
    // Load errors give the path and the system's error text, without a line number. The wording
    // compared is that of strerror in an English or C locale.
    EXPECT_EQ(loadScript("/no/such/dir/x.atctl", script), "/no/such/dir/x.atctl: No such file or directory");
    EXPECT_EQ(loadScript("/", script), "/: Is a directory");
}

}  // namespace
}  // namespace atctl
