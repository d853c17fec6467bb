// The run report from a recorded run: its cases on the run's time axis, the scan points
// and zapping walks read from the agent's console lines, and the page, which carries
// whatever a console holds as text only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlReport.h"
#include "RunReport.h"

namespace atctl {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// A console with a line every tenth of a second.
Outcome recorded(Verdict verdict, uint64_t startMicros, double seconds, std::vector<std::string> lines,
                 std::string reason = "") {
    Outcome o;
    o.verdict = verdict;
    o.reason = std::move(reason);
    o.seconds = seconds;
    o.startMicros = startMicros;
    for (size_t i = 0; i < lines.size(); ++i) o.lineSeconds.push_back(0.1 * double(i));
    o.lines = std::move(lines);
    return o;
}

// Each record is five lines long and the first begins at index 5, so with recorded()'s stamps the
// three records start at 0.5, 1.0 and 1.5 s. Adding or removing a line before or inside them
// shifts the times ScanPointsComeFromTheListenersRecords expects.
const std::vector<std::string> kAnalogueScan = {
    "get command 17 4 9", "", "Send ATVSCANMANAGER_AUTO_TUNING_START", "###before lock", "ATV Scan Waiting Event...",
    "u8Percent = 8", "u32FrequencyKHz = 114454", "u16ScannedChannelNum = 1", "u16CurScannedChannel = 1",
    "bIsScaningEnable = 1",
    "u8Percent = 58", "u32FrequencyKHz = 529979", "u16ScannedChannelNum = 3", "u16CurScannedChannel = 3",
    "bIsScaningEnable = 1",
    "u8Percent = 100", "u32FrequencyKHz = 876250", "u16ScannedChannelNum = 4", "u16CurScannedChannel = 4",
    "bIsScaningEnable = 0",
    "Send ATVSCANMANAGER_AUTO_TUNING_END", "###after lock", "AT_RESULT 17 4 PASS"};

// A digital record as the listener prints it.
std::vector<std::string> digitalRecord(int status, int rf, int percent, int frequency) {
    // Ten lines make one record. Only status, channel, percent and frequency vary, since those are
    // the values the tests read back from a scan point.
    return {"enScanStatus = " + std::to_string(status), "u8CurrRFCh = " + std::to_string(rf),
            "u8ScanPercentageNum = " + std::to_string(percent), "u16DTVSrvCount = 2", "u16RadioSrvCount = 0",
            "u16DataSrvCount = 0", "u16SignalQuality = 80", "u16SignalStrength = 75",
            "u32CurrFrequency = " + std::to_string(frequency), "u32UsrData = 0"};
}

// Appends the parts in order, so a record's lines stay together and the first part's lines keep
// their index.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A digital walk of three channels: the first stable, the second not, the third never reached.
const std::vector<std::string> kZapping = {
    "get command 17 28", "", "serviceNum=3", "DTV serviceNum=3",
    "\x1b[0;35m[DTV channel change][0] Zapping  start   \x1b[0m", "iPreServiceType=1", "iPreServiceNumr=1",
    "\x1b[0;31m[DTV channel change][2001] : Unmute\x1b[0;39m", "<CI><Current Program Info><Name>[1] :TV Two",
    "<CI><Current Program Info><Frequency>[1] :474000",
    "\x1b[0;35m[DTV channel change][2001] Zapping  start   \x1b[0m", "iPreServiceType=1", "iPreServiceNumr=2",
    "u32Number: 3 IsSignalStable() fail *****", "<CI><Current Program Info><Name>[2] :News <24> & \"more\"",
    "<CI><Current Program Info><Frequency>[2] :538000",
    "\x1b[0;35m[DTV channel change][4002] Zapping  start   \x1b[0m", "iPreServiceType=1", "iPreServiceNumr=3",
    "GetCurrProgramInfo is over Retry times, u8iCountNum 6", "AT_RESULT 17 28 FAIL"};

// What a console may hold that must stay text.
const std::vector<std::string> kHostile = {
    "</script><script>alert(1)</script>", "<img src=x onerror=alert(2)>", "bad \xff\xfe byte, cut \xe2\x82",
    "it's \"quoted\" & \x1b[0;35mcoloured\x1b[0m", "\x7f\x01"};

// Two scripts recorded: counts and an analogue scan, then a zapping walk, a digital scan
// that timed out, and a case not run after it.
class RunReportTest : public testing::Test {
protected:
    // Builds both scripts, then the outcomes that point at their steps, then the report. The
    // checks here are EXPECT_ because a fatal ASSERT_ returns from the function with a value and
    // cannot be used in a constructor.
    RunReportTest() {
        EXPECT_EQ(parseScript("17 44\n17 4 9\n17 89 7\n", mFirst), "");
        mFirst.name = "first";
        EXPECT_EQ(parseScript("17 28\ntimeout 3\n17 3 9\n17 45\n", mSecond), "");
        // The markup characters in the name reach the page through the suite heading and the case
        // labels, where the escaping test looks for them.
        mSecond.name = "second <&>";
        // Microseconds, and deliberately not zero: the report has to subtract the run's start. A
        // case at t0 + 1500000 must come out at 1.5 s.
        const uint64_t t0 = 1000000000;
        // The cases hold pointers into the steps of mFirst and mSecond, so both scripts must be
        // parsed completely first. Parsing into them again later could move the steps and leave
        // the pointers dangling.
        mSuites = {
            {&mFirst, "2026-12-21T04:30:00", 8.0,
             {{&mFirst.steps[0], recorded(Verdict::kPass, t0, 1.0, {"get command 17 44", "serviceNum=3",
                                                                    "AT_RESULT 17 44 PASS"})},
              {&mFirst.steps[1], recorded(Verdict::kPass, t0 + 1500000, 5.0, kAnalogueScan)},
              {&mFirst.steps[2], recorded(Verdict::kFail, t0 + 7000000, 1.0, kHostile, "AT_RESULT 17 89 FAIL")}}},
            {&mSecond, "2026-12-21T04:30:08", 11.0,
             {{&mSecond.steps[0], recorded(Verdict::kFail, t0 + 8000000, 8.0, kZapping, "AT_RESULT 17 28 FAIL")},
              {&mSecond.steps[1],
               recorded(Verdict::kTimeout, t0 + 16000000, 3.0,
                        joined({{"get command 17 3 9", "###before lock"}, digitalRecord(1, 25, 8, 506000),
                                digitalRecord(1, 29, 16, 538000)}),
                        "no AT_RESULT 17 3 within 3 s")},
              {&mSecond.steps[2], recorded(Verdict::kNotRun, 0, 0, {}, "not run: second <&>:3: 17 3 9 did not end")}}},
        };
        mReport = runReport(mSuites, "set-7", "pipe /Customer/testpipe, console -");
    }

    // The indexes are not checked: suite must be 0 or 1 and index 0 to 2. The reference points
    // into mReport and lasts as long as the fixture.
    const ReportCase& reportCase(size_t suite, size_t index) const { return mReport.suites[suite].cases[index]; }

    // The scripts are declared ahead of mSuites, so they are destroyed after it and its step
    // pointers never outlive their targets.
    Script mFirst, mSecond;
    std::vector<SuiteResult> mSuites;
    RunReport mReport;
};

TEST_F(RunReportTest, CasesLieOnTheRunsTimeAxis) {
    EXPECT_EQ(mReport.host, "set-7");
    EXPECT_EQ(mReport.started, "2026-12-21T04:30:00");
    EXPECT_EQ(mReport.totals.cases, 6);
    // Only the two kFail cases count here. The timeout has its own total, and the case not run is
    // in neither.
    EXPECT_EQ(mReport.totals.failed, 2);
    // The last case that ran starts 16 s after t0 and takes 3 s, so the axis ends at 19 s.
    EXPECT_DOUBLE_EQ(mReport.span, 19.0);
    ASSERT_EQ(mReport.suites.size(), 2u);
    EXPECT_EQ(mReport.suites[1].totals.timedOut, 1);
    // The case not run has a startMicros of 0. Subtracting t0 from that unsigned value would wrap
    // to a huge number, so its start is expected to be plain 0.
    const double starts[][3] = {{0, 1.5, 7}, {8, 16, 0}};
    for (size_t s = 0; s < 2; ++s)
        for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(reportCase(s, i).start, starts[s][i]) << s << "/" << i;
    // A label is script name, line number and command. The number is the line in the script, 3,
    // not the step's index.
    EXPECT_EQ(reportCase(1, 1).label, "second <&>:3: 17 3 9");
}

TEST_F(RunReportTest, ScanPointsComeFromTheListenersRecords) {
    const Scan& analogue = reportCase(0, 1).scan;
    EXPECT_EQ(analogue.kind, Scan::Kind::kAnalogue);
    ASSERT_EQ(analogue.points.size(), 3u);
    const std::pair<int, long long> values[] = {{8, 114454}, {58, 529979}, {100, 876250}};
    const double times[] = {0.5, 1.0, 1.5};  // each record's first line
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(analogue.points[i].percent, values[i].first);
        EXPECT_EQ(analogue.points[i].frequencyKHz, values[i].second);
        EXPECT_DOUBLE_EQ(analogue.points[i].seconds, times[i]);
        // Analogue records carry no enScanStatus line, and -1 stands for a status that was not
        // given.
        EXPECT_EQ(analogue.points[i].status, -1);
    }
    // An index into points, not a percentage: the third record, at 100 %, ends the scan.
    EXPECT_EQ(analogue.endPoint, 2);
    EXPECT_EQ(analogue.endCondition, "u8Percent = 100");

    const Scan& digital = reportCase(1, 1).scan;
    EXPECT_EQ(digital.kind, Scan::Kind::kDigital);
    ASSERT_EQ(digital.points.size(), 2u);
    EXPECT_EQ(digital.points[1].status, 1);
    EXPECT_EQ(digital.points[1].rfChannel, 29);
    EXPECT_EQ(digital.points[1].percent, 16);
    EXPECT_EQ(digital.points[1].frequencyKHz, 538000);
    EXPECT_EQ(digital.endPoint, -1);  // it timed out before the end

    // Neither a plain command nor a zapping walk may pass for a scan, even though the walk's
    // console has frequency lines too.
    EXPECT_EQ(reportCase(0, 0).scan.kind, Scan::Kind::kNone);
    EXPECT_EQ(reportCase(1, 0).scan.kind, Scan::Kind::kNone);
}

// The end is the first record that qualifies, so a later status 9 leaves it at index 1. The
// frequency must be strictly beyond the limit: 880000 ends the scan at 96 %, while 876250 itself
// at 99 % does not. Lines that only resemble a record, such as a key with a letter before it or
// 1O0 with a letter O, give no end, which is -1 with an empty condition.
TEST(ScanTest, TheEndIsTheFirstRecordTheAgentTakesAsOne) {
    const struct {
        std::vector<std::string> lines;
        int endPoint;
        const char* condition;
    } cases[] = {
        {joined({digitalRecord(1, 25, 90, 506000), digitalRecord(8, 0, 100, 0), digitalRecord(9, 0, 100, 0)}), 1,
         "enScanStatus = 8, end of scan"},
        // Status 8 ends it at any percent; 100 % without it does not.
        {joined({digitalRecord(1, 25, 100, 506000), digitalRecord(8, 0, 40, 0)}), 1, "enScanStatus = 8, end of scan"},
        {{"u8Percent = 95", "u32FrequencyKHz = 870000", "u8Percent = 96", "u32FrequencyKHz = 880000"}, 1,
         "u32FrequencyKHz = 880000, past 876250"},
        {{"u8Percent = 99", "u32FrequencyKHz = 876250"}, -1, ""},
        {{"xu8Percent = 100", "u8Percent = 1O0", "47 %"}, -1, ""},
    };
    for (const auto& c : cases) {
        // One time is passed for each line. They are all 1.0 because only the end of the scan is
        // checked here.
        const Scan scan = scanOf(c.lines, std::vector<double>(c.lines.size(), 1.0));
        EXPECT_EQ(scan.endPoint, c.endPoint) << c.lines.front();
        EXPECT_EQ(scan.endCondition, c.condition) << c.lines.front();
    }
}

TEST_F(RunReportTest, TheZappingTableListsEachStepsChannelAndSignal) {
    const Zapping& walk = reportCase(1, 0).zapping;
    EXPECT_TRUE(walk.digital);
    ASSERT_EQ(walk.steps.size(), 3u);
    // Flattens a step to "elapsed channel name frequency signal" so a whole row compares as one
    // string. In the third expected row the two spaces after -1 enclose an empty name: that
    // channel was never reached, so its number and frequency stay -1.
    const auto row = [](const ZapStep& s) {
        return std::to_string(s.elapsedMs) + " " + std::to_string(s.channel) + " " + s.name + " " +
               std::to_string(s.frequency) + " " + std::to_string(int(s.signal));
    };
    // The elapsed time is the bracketed number of the line that starts a step. The Unmute line at
    // 2001 opens no step, but it makes the first signal stable (1); the IsSignalStable() failure
    // gives 2, and a step without programme info gives 3.
    EXPECT_THAT(std::vector<std::string>({row(walk.steps[0]), row(walk.steps[1]), row(walk.steps[2])}),
                ElementsAre("0 1 TV Two 474000 1", "2001 2 News <24> & \"more\" 538000 2", "4002 -1  -1 3"));
    EXPECT_EQ(walk.verdict, "GetCurrProgramInfo is over Retry times, u8iCountNum 6");

    const Zapping analogue = zappingOf({"\x1b[0;35m[AUTO_TEST][ATV channel change][0] : Start Change\x1b[0m",
                                        "\x1b[0;31m[AUTO_TEST][ATV channel change][2000] : Unmute\x1b[0;39m",
                                        "<CI><Current Program Info><Name>[0] :ARD",
                                        "<CI><Current Program Info><Frequency>[0] :175250", "Total Service number: 1",
                                        "Incorrect Service number: 0"});
    EXPECT_FALSE(analogue.digital);
    ASSERT_EQ(analogue.steps.size(), 1u);
    EXPECT_EQ(row(analogue.steps[0]), "0 0 ARD 175250 1");
    // Both summary lines belong to the verdict and are joined by a semicolon in console order.
    EXPECT_EQ(analogue.verdict, "Total Service number: 1; Incorrect Service number: 0");
    EXPECT_TRUE(reportCase(0, 1).zapping.steps.empty());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(RunReportTest, ThePageHoldsEachCaseOnceInEveryView) {
    const std::string page = htmlReport(mReport);
    EXPECT_EQ(count(page, "<details class=\"case "), 6u);
    EXPECT_EQ(count(page, "<a class=\"bar "), 6u);
    // One chart for the analogue scan and one for the digital scan; the other four cases must not
    // get an empty one.
    EXPECT_EQ(count(page, "<svg class=\"scan-chart\""), 2u);
    EXPECT_EQ(count(page, "<table class=\"zapping\">"), 1u);
    EXPECT_EQ(count(page, "<section class=\"suite\""), 2u);
    // Failures open by default, and they are marked on the timeline.
    EXPECT_EQ(count(page, "\" open><summary>"), 3u);
    // Three are the two failed cases and the timeout. The case not run does not add a fourth.
    EXPECT_EQ(count(page, "<path class=\"mark\""), 3u);
    EXPECT_THAT(page, HasSubstr("end: u8Percent = 100</text>"));
    // This comes from the digital scan that timed out, whose endPoint is -1.
    EXPECT_THAT(page, HasSubstr("no end of scan came"));
    EXPECT_THAT(page, HasSubstr("<td>News &lt;24&gt; &amp; &quot;more&quot;</td>"));
    // Nothing the page needs comes from elsewhere.
    EXPECT_THAT(page, Not(HasSubstr("http")));
    // The quote is part of the search on purpose: the hostile console line holds src=x as harmless
    // text, which a search for src= alone would hit.
    EXPECT_THAT(page, Not(HasSubstr("src=\"")));
    EXPECT_THAT(page, Not(HasSubstr("<link")));
}

TEST_F(RunReportTest, AConsoleLineIsTextAndNeverMarkupOrScript) {
    const std::string page = htmlReport(mReport);
    // The page's one script, and only its own.
    EXPECT_EQ(count(page, "<script"), 1u);
    // A closing tag copied raw from the console would end the page's script early and raise this
    // count.
    EXPECT_EQ(count(page, "</script"), 1u);
    // Looks from the script's opening tag to the end of the page. The consoles must therefore come
    // before the script, because their escaped text does contain "alert".
    EXPECT_THAT(page.substr(page.find("<script>")), Not(HasSubstr("alert")));
    EXPECT_EQ(count(page, "<img"), 0u);
    // Bytes that are not valid UTF-8, including a character cut short, and control bytes are
    // written out as \xNN, so the reader still sees what the console held. Markup characters
    // become entities, and the line order is kept.
    EXPECT_THAT(page, HasSubstr("&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;\n"
                                "&lt;img src=x onerror=alert(2)&gt;\n"
                                "bad \\xff\\xfe byte, cut \\xe2\\x82\n"
                                "it&#39;s &quot;quoted&quot; &amp; \\x1b[0;35mcoloured\\x1b[0m\n"
                                "\\x7f\\x01\n"));
    // Names from script files are escaped too, in the SVG as in the rows.
    EXPECT_THAT(page, HasSubstr("<title>second &lt;&amp;&gt;:3: 17 3 9 \xe2\x80\x94 TIMEOUT"));
    EXPECT_THAT(page, HasSubstr("<h2>second &lt;&amp;&gt;</h2>"));
    for (const char c : page) {
        // Plain char may be signed, and then 0xff would compare as -1. The cast makes the range
        // checks work on values from 0 to 255.
        const unsigned char b = static_cast<unsigned char>(c);
        ASSERT_TRUE(b >= 0x20 || b == '\n') << "control byte " << int(b);
        // Bytes 0xfe and 0xff occur nowhere in valid UTF-8. Other bytes from 0x80 up must pass, as
        // the page's own dashes use them.
        ASSERT_TRUE(b != 0x7f && b != 0xff && b != 0xfe);
    }
}

TEST(HtmlReportTest, LongConsolesKeepTheirHeadAndTail) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back("line " + std::to_string(i));
    // The line has 398 + 3 + 500 = 901 bytes. The cut falls inside the three-byte character and
    // must move back to its start, leaving 398 bytes shown and 503 reported as left out.
    lines[3] = std::string(398, 'x') + "\xe2\x82\xac" + std::string(500, 'y');  // a character across the cut
    const std::string folded = foldedConsole(lines);
    EXPECT_THAT(folded, testing::StartsWith("line 0\nline 1\nline 2\n" + std::string(398, 'x') +
                                            "<span class=\"fold\">\xe2\x80\xa6 503 more bytes</span>\nline 4\n"));
    EXPECT_THAT(folded, HasSubstr("line 29\n<span class=\"fold\">\xe2\x80\xa6 940 lines left out \xe2\x80\xa6</span>\n"
                                  "line 970\n"));
    EXPECT_THAT(folded, testing::EndsWith("line 999\n"));
    EXPECT_THAT(folded, Not(HasSubstr("line 30\n")));
    // A short console passes unfolded, with a newline after its last line as well.
    EXPECT_EQ(foldedConsole({"a", "b"}), "a\nb\n");
}

TEST(HtmlReportTest, AThousandCommandsWithLongConsolesGiveAFewMegabytes) {
    Script script;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "17 44\n";
    ASSERT_EQ(parseScript(text, script), "");
    script.name = "large";
    std::vector<std::string> console;
    for (int i = 0; i < 300; ++i) console.push_back("a console line of a long command, number " + std::to_string(i));
    SuiteResult suite{&script, "2026-12-21T04:30:00", 1000, {}};
    // Every tenth case fails, so the page has both verdicts, and the cases lie end to end, one
    // second each.
    for (int i = 0; i < 1000; ++i)
        suite.cases.push_back({&script.steps[size_t(i)],
                               recorded(i % 10 ? Verdict::kPass : Verdict::kFail, uint64_t(i) * 1000000, 1.0, console)});
    const std::vector<SuiteResult> suites = {suite};
    const std::string page = htmlReport(runReport(suites, "set-7", "pipe"));
    // Unfolded, 300 lines take about 13 kB a case, or 13 MB in all. With 30 lines kept at each end
    // it is about 2.7 kB a case, which leaves room for the markup under 5 MiB.
    EXPECT_LT(page.size(), 5u << 20);
    EXPECT_EQ(count(page, "<details class=\"case "), 1000u);
}

}  // namespace
}  // namespace atctl
