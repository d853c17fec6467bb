// What a run shows while it goes and what it reports at its end, compared with text
// written out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Progress.h"
#include "Report.h"

namespace atctl {
namespace {

// A line with no usable percentage gives -1. Numbers alone do not count: "serviceNum=3" has
// neither a percent sign nor a percentage name. 250 is out of range, and "1234 %" must not be read
// as its last digits, 234 or 34.
TEST(ProgressTest, TheScanPercentageIsTakenFromTheLinesThatShowOne) {
    const std::pair<const char*, int> lines[] = {
        {"u8ScanPercentageNum = 47", 47},
        {"u8Percent = 100", 100},
        {"scanning: 12 %", 12},
        {"12% done", 12},
        {"u8Percent = 250", -1},
        {"u16DTVSrvCount = 4", -1},
        {"serviceNum=3", -1},
        {"1234 %", -1},
    };
    for (const auto& [line, percent] : lines) EXPECT_EQ(scanPercent(line), percent) << line;
}

// Colour sequences go as a whole, a tab becomes one space, and the carriage return and bell
// vanish. The width counts characters, not bytes: "été " takes 6 bytes but 4 columns, which leaves
// room for 26 of the 40 y's.
TEST(ProgressTest, TheStatusLineHoldsNoControlCharactersAndFitsTheWidth) {
    const struct {
        std::string line;
        std::string shown;  // in 30 columns
    } cases[] = {
        {"\x1b[0;35m[DTV channel change][1200] Zapping\x1b[0m", "[DTV channel change][1200] Zap"},
        {"tab\there\r\x07", "tab here"},
        {std::string(40, 'x'), std::string(30, 'x')},
        {"\xc3\xa9t\xc3\xa9 " + std::string(40, 'y'), "\xc3\xa9t\xc3\xa9 " + std::string(26, 'y')},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.line, 30), c.shown) << c.line;
}

// Plays one fixed session through Progress and returns every byte it wrote. The seconds are passed
// in as plain numbers, so the result does not depend on a clock, and the two flags are all that
// differs between the expected texts below.
std::string rendered(bool live, bool showLines) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        // The inner block ends the life of progress before fclose, so the stream is still open for
        // as long as the object that holds it exists.
        Progress progress(out, live, showLines, 60);
        progress.note("--- demo:8: 17 3 9");
        progress.begin("demo:8: 17 3 9");
        progress.line("###before lock", 1.2);
        progress.tick(1.9);  // the same second: nothing to redraw
        progress.line("u8ScanPercentageNum = 47", 2.5);
        // No new console line arrives here; the whole second going from 2 to 3 is enough to redraw
        // the status.
        progress.tick(3.1);
        progress.note("a line that stays");
        // Takes the status line away, so the closing note is printed with no status drawn again
        // after it.
        progress.end();
        progress.note("PASS  demo:8: 17 3 9  (3.2 s)");
    }
    // open_memstream settles the buffer address and size when the stream is flushed or closed, so
    // both are read only after this. The buffer then belongs to the caller, hence the free once it
    // is copied.
    fclose(out);
    std::string result(text, size);
    free(text);
    return result;
}

// The status is written without a newline, so it can be wiped, a permanent line printed in its
// place, and the status drawn again below. Seconds are cut, not rounded: 2.5 shows as "2 s". The
// 47 % stays in the later redraws although no further line carries it.
TEST(ProgressTest, OnATerminalOneStatusLineStaysUnderTheConsole) {
    // Carriage return to the first column, then the terminal sequence that erases to the end of
    // the line.
    const std::string clear = "\r\x1b[K";
    EXPECT_EQ(rendered(true, true),
              "--- demo:8: 17 3 9\n"
              "demo:8: 17 3 9  0 s" + clear + "###before lock\n"
              "demo:8: 17 3 9  1 s  | ###before lock" + clear + "u8ScanPercentageNum = 47\n"
              "demo:8: 17 3 9  2 s  47 %  | u8ScanPercentageNum = 47" + clear +
              "demo:8: 17 3 9  3 s  47 %  | u8ScanPercentageNum = 47" + clear + "a line that stays\n"
              "demo:8: 17 3 9  3 s  47 %  | u8ScanPercentageNum = 47" + clear +
              "PASS  demo:8: 17 3 9  (3.2 s)\n");
    // With console lines off they appear only behind the bar in the status, while a note is still
    // printed in full and stays.
    EXPECT_EQ(rendered(true, false),
              "--- demo:8: 17 3 9\n"
              "demo:8: 17 3 9  0 s" + clear + "demo:8: 17 3 9  1 s  | ###before lock" + clear +
              "demo:8: 17 3 9  2 s  47 %  | u8ScanPercentageNum = 47" + clear +
              "demo:8: 17 3 9  3 s  47 %  | u8ScanPercentageNum = 47" + clear + "a line that stays\n"
              "demo:8: 17 3 9  3 s  47 %  | u8ScanPercentageNum = 47" + clear +
              "PASS  demo:8: 17 3 9  (3.2 s)\n");
}

// When the output is not live there is no status and no control sequence, so begin, tick and end
// leave no trace. The second flag decides only whether console lines are copied; notes appear
// either way.
TEST(ProgressTest, ElsewherePlainLines) {
    EXPECT_EQ(rendered(false, true),
              "--- demo:8: 17 3 9\n###before lock\nu8ScanPercentageNum = 47\na line that stays\n"
              "PASS  demo:8: 17 3 9  (3.2 s)\n");
    EXPECT_EQ(rendered(false, false), "--- demo:8: 17 3 9\na line that stays\nPASS  demo:8: 17 3 9  (3.2 s)\n");
}

// Two scripts: one with a pass, a failure and an expectation missed; one whose scan
// timed out before its last case.
class ReportTest : public testing::Test {
protected:
    // The parse results are checked with EXPECT because the fatal ASSERT macros cannot be used in
    // a constructor.
    ReportTest() {
        EXPECT_EQ(parseScript("17 44\n17 89 7\nexpect /DVB/\n17 88\n", mDemo), "");
        mDemo.name = "demo";
        EXPECT_EQ(parseScript("timeout 5\n17 3 9\n17 45\n", mScan), "");
        // The name holds markup characters on purpose: the summary must print them as they are,
        // the XML must escape them.
        mScan.name = "scan <&>";
        // The results point at steps inside the two scripts, so neither script may be parsed again
        // or have steps added after this. The suite times are given separately from the case
        // times: the demo cases add up to 2.504 s, yet the reports must show the suite's own 2.5.
        mSuites = {
            {&mDemo, "2026-12-21T04:30:00", 2.5,
             {{&mDemo.steps[0], {Verdict::kPass, "", {"get command 17 44", "serviceNum=3", "AT_RESULT 17 44 PASS"}, 1.004}},
              {&mDemo.steps[1], {Verdict::kFail, "AT_RESULT 17 89 FAIL", {"Error SYS route type", "AT_RESULT 17 89 FAIL"}, 1.25}},
              {&mDemo.steps[2],
               {Verdict::kFail, "no console line matches /DVB/", {"DTMB", "AT_RESULT 17 88 PASS"}, 0.25}}}},
            {&mScan, "2026-12-21T04:30:03", 5.0,
             {{&mScan.steps[0],
               {Verdict::kTimeout, "no AT_RESULT 17 3 within 5 s", {"\x1b[0;35m<b>\x1b[0m", "bad \xff byte"}, 5.0}},
              {&mScan.steps[1], {Verdict::kNotRun, "not run: scan <&>:2: 17 3 9 did not end", {}, 0}}}},
        };
    }

    // The scripts are declared before the results that point into them, so they are built first
    // and destroyed last.
    Script mDemo, mScan;
    std::vector<SuiteResult> mSuites;
};

// 1.25 and 0.25 lie exactly between two tenths and print as 1.2 and 0.2, as printf rounds such
// ties to the even digit. A case that was not run shows a dash instead of a time. The total is the
// sum of the suite times, 2.5 + 5.0 = 7.5.
TEST_F(ReportTest, TheSummaryHasARowPerCaseAndTheTotals) {
    EXPECT_EQ(summaryTable(mSuites),
              "RESULT       TIME  CASE\n"
              "PASS         1.0 s  demo:1: 17 44\n"
              "FAIL         1.2 s  demo:2: 17 89 7  AT_RESULT 17 89 FAIL\n"
              "FAIL         0.2 s  demo:4: 17 88  no console line matches /DVB/\n"
              "TIMEOUT      5.0 s  scan <&>:2: 17 3 9  no AT_RESULT 17 3 within 5 s\n"
              "NOT RUN          -  scan <&>:3: 17 45  not run: scan <&>:2: 17 3 9 did not end\n"
              "5 cases: 1 passed, 2 failed, 1 timed out, 0 errors, 1 not run (7.5 s)\n");
}

TEST_F(ReportTest, TheJUnitReportHasASuitePerScriptAndACasePerCommand) {
    // A failed case becomes a failure element, a timeout an error, and a case not run a skipped
    // element without output. The expected text is a raw string, so \x1b and \xff in it are four
    // visible characters each, whereas the fixture's console lines hold the real bytes.
    EXPECT_EQ(junitXml(mSuites, "set-7", "pipe /Customer/testpipe, console -"),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="atctl" tests="5" failures="2" errors="1" skipped="1" time="7.500">
  <testsuite name="demo" package="atctl" id="0" tests="3" failures="2" errors="0" skipped="0" time="2.500" timestamp="2026-12-21T04:30:00" hostname="set-7">
    <properties>
      <property name="link" value="pipe /Customer/testpipe, console -"/>
    </properties>
    <testcase name="1: 17 44" classname="demo" time="1.004">
      <system-out>get command 17 44
serviceNum=3
AT_RESULT 17 44 PASS
</system-out>
    </testcase>
    <testcase name="2: 17 89 7" classname="demo" time="1.250">
      <failure type="FAIL" message="AT_RESULT 17 89 FAIL">AT_RESULT 17 89 FAIL</failure>
      <system-out>Error SYS route type
AT_RESULT 17 89 FAIL
</system-out>
    </testcase>
    <testcase name="4: 17 88" classname="demo" time="0.250">
      <failure type="FAIL" message="no console line matches /DVB/">no console line matches /DVB/</failure>
      <system-out>DTMB
AT_RESULT 17 88 PASS
</system-out>
    </testcase>
    <system-out/>
    <system-err/>
  </testsuite>
  <testsuite name="scan &lt;&amp;&gt;" package="atctl" id="1" tests="2" failures="0" errors="1" skipped="1" time="5.000" timestamp="2026-12-21T04:30:03" hostname="set-7">
    <properties>
      <property name="link" value="pipe /Customer/testpipe, console -"/>
    </properties>
    <testcase name="2: 17 3 9" classname="scan &lt;&amp;&gt;" time="5.000">
      <error type="TIMEOUT" message="no AT_RESULT 17 3 within 5 s">no AT_RESULT 17 3 within 5 s</error>
      <system-out>\x1b[0;35m&lt;b&gt;\x1b[0m
bad \xff byte
</system-out>
    </testcase>
    <testcase name="3: 17 45" classname="scan &lt;&amp;&gt;" time="0.000">
      <skipped message="not run: scan &lt;&amp;&gt;:2: 17 3 9 did not end"/>
    </testcase>
    <system-out/>
    <system-err/>
  </testsuite>
</testsuites>
)");
}

TEST(XmlTextTest, MarkupIsEscapedAndWhatXmlCannotCarryIsShownAsHex) {
    const std::pair<std::string, std::string> text[] = {
        {"a<b>&\"c\"", "a&lt;b&gt;&amp;\"c\""},
        {"\x1b[0m\x01\x7f", "\\x1b[0m\\x01\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xba", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xba"},
        {"\xc3(", "\\xc3("},               // a lead byte without its continuation
        {"\xc0\xaf", "\\xc0\\xaf"},         // an overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"\xef\xbf\xbe", "\\xef\\xbf\\xbe"},  // U+FFFE
        {"\xe2\x82", "\\xe2\\x82"},         // cut short
    };
    for (const auto& [in, out] : text) EXPECT_EQ(xmlText(in), out) << in;
    // The second argument selects the attribute form. Quotes would end the attribute, and an XML
    // parser turns a literal newline or tab there into a space, so these are written as
    // references.
    EXPECT_EQ(xmlText("say \"hi\"\n\tthere", true), "say &quot;hi&quot;&#10;&#9;there");
}

}  // namespace
}  // namespace atctl
