// atctl as a program against the real agent in its sandbox, beside a private binderd
// and tvsim: runs of scripts with their summary and JUnit report, send's exit
// statuses, its I/O errors, the live status line on a terminal, the HTML report in a
// browser, and a set's serial console (a pseudo-terminal with a shell and the agent on
// its far end).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <testsupport/Pattern.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AgentFixture.h"
#include "Chromium.h"
#include "TempDir.h"

using agenttest::Television;
using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace {

// A file that cannot be opened reads as "", so a test sees it as a mismatch and not as a crash.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the text apart at newlines; a newline at the very end adds no empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The summary at the end of atctl's output, times masked.
std::vector<std::string> summary(const std::string& out) {
    // Searches from the back, so the table is found behind whatever the console printed. Without
    // one, the whole output becomes the single element, and the failed comparison shows it.
    const size_t start = out.rfind("RESULT       TIME  CASE\n");
    if (start == std::string::npos) return {"no summary in: " + out};
    // Needs a decimal point, so "0.3 s" is masked, but the "2 s" in "within 2 s" stays and can be
    // checked.
    static const testsupport::Pattern time(R"(\d+\.\d s)");
    return lines(time.replace(out.substr(start), "T s"));
}

// Meant for a forked child: it puts the program in place of the process and does not return. A
// descriptor of -1 leaves that stream as inherited. The `return 127` after its calls is therefore
// not reached and only gives the lambdas their return type.
void execInto(const std::vector<std::string>& argv, int out, int err) {
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    std::vector<char*> args;
    // execvp takes pointers to non-const characters but does not change them; `argv` must stay
    // alive until the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if the program could not be started; 127 is the shell's status for that. _exit
    // skips the exit handlers and stream buffers copied from the test process, which would
    // otherwise run or be written twice.
    _exit(127);
}

// A pseudo-terminal: `master` in this process, the terminal at `path`.
struct Pty {
    // The order matters: the terminal must be granted and unlocked before it can be opened by
    // name.
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        // ptsname returns a buffer that the next call overwrites, so the name is copied at once;
        // the serial tests hold two of these.
        path = ptsname(master);
        // Held open, so the master never reads the end of a terminal nobody has open.
        slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        close(slave);
        close(master);
    }
    int master;
    int slave;
    std::string path;
};

// Keeps all files of a test in one temporary folder: the agent's folder with the pipe, the console
// file, scripts, reports and atctl's output. A test starts the agent with startAgent, then runs
// atctl to its end and looks at what it left. The agent needs the simulated television, which
// startAgent brings up first.
class AtctlTest : public testing::Test {
protected:
    // The folder must exist before the sandbox is given it and before the agent's pipe can appear
    // in it.
    AtctlTest() { mkdir(customer().c_str(), 0755); }
    // Lets go of the agent first, while the television and the folder it works with still exist.
    ~AtctlTest() override { mAgent = ChildProcess(); }

    void SetUp() override {
        const std::string reason = testsupport::sandboxUnavailable();
        // Returns from this function only; gtest then leaves out the test body. A derived SetUp
        // that calls this one has to ask IsSkipped() itself.
        if (!reason.empty()) GTEST_SKIP() << reason;
    }

    std::string path(const std::string& name) const { return mDir / name; }
    std::string customer() const { return path("Customer"); }
    std::string pipe() const { return customer() + "/testpipe"; }
    std::string console() const { return path("console"); }

    std::string script(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the script is complete on
        // disk before its path is returned.
        std::ofstream(path(name)) << text;
        return path(name);
    }

    // tvsim with `scenario`, then the agent, its console going to `consoleFd` (by
    // default the console file), until it reads its pipe.
    void startAgent(const std::string& scenario = "{}", int consoleFd = -1) {
        mTelevision.start(scenario);
        const std::vector<std::string> argv =
            testsupport::sandboxed("console=ttyS0 autotest=true", customer(), builtProgram("autotest"));
        // Copied to a local, so that the lambda captures the string by value.
        const std::string consolePath = console();
        mAgent = ChildProcess::fork([=](int, int) {
            // Truncates the file, so a test sees only the output of the agent it started.
            const int out = consoleFd >= 0 ? consoleFd : open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            execInto(argv, out, -1);
            return 127;
        });
        const std::string fifo = pipe();
        // A non-blocking open for writing fails while the pipe does not exist and also while
        // nobody reads it, so its success means that the agent is listening. The descriptor is
        // closed at once and nothing is written. The agent gets up to 60 s.
        ASSERT_TRUE(eventually(
            [&] {
                const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) close(fd);
                return fd >= 0;
            },
            60.0));
    }

    struct Result {
        int status;
        std::string out;
        std::string err;
    };
    // Runs atctl with `args`; its standard output goes to `outFd` when given.
    Result atctl(const std::vector<std::string>& args, int outFd = -1) {
        std::vector<std::string> argv = builtProgram("atctl");
        argv.insert(argv.end(), args.begin(), args.end());
        // Output goes to files, since it is read only after the child has ended: a pipe that
        // filled up meanwhile would block the child for good.
        const std::string outPath = path("atctl.out"), errPath = path("atctl.err");
        ChildProcess run = ChildProcess::fork([=](int, int) {
            const int out = outFd >= 0 ? outFd : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Standard input is empty, so atctl cannot wait for or take input meant for the test
            // program.
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, STDIN_FILENO);
            execInto(argv, out, err);
            return 127;
        });
        const int status = run.wait();
        // With `outFd` given, the output went elsewhere and `out` stays empty; the caller has to
        // read it from there.
        return {status, outFd >= 0 ? "" : readFile(outPath), readFile(errPath)};
    }
    // `command` with the agent's pipe and its console file, then `args`.
    std::vector<std::string> onFile(const char* command, const std::vector<std::string>& args) const {
        // The options come right after the subcommand, so `args` can start with further options or
        // with the command to send.
        std::vector<std::string> a = {command, "--pipe", pipe(), "--console", console()};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }

    atctltest::TempDir mDir{"atctl-process"};
    Television mTelevision;
    // Declared last and so destroyed first, ahead of the television and the folder.
    ChildProcess mAgent;
};

// The value of an XPath expression over `file`, by xmllint (an XML parser of its own).
std::string xpath(const std::string& file, const std::string& expression) {
    // The expression stands in single quotes for the shell, so it may contain double quotes but no
    // single ones. Errors of xmllint are merged into the result and show up in the failed
    // comparison.
    const std::string command = "xmllint --xpath '" + expression + "' '" + file + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    if (!out.empty() && out.back() == '\n') out.pop_back();  // xmllint's own
    return out;
}

// Covers the ways a case can end when each command does print its result: passed, failed by the
// agent, and passed by the agent but with an expectation missed.
TEST_F(AtctlTest, ARunReportsPassesFailuresAndExpectationsMissed) {
    startAgent();
    const std::string first = script("counts.atctl",
                                     "# channel counts and routes\n"
                                     "expect /^serviceNum=3$/\n"
                                     "17 44\n"
                                     "expect /E_ROUTE/\n"  // missed too: the FAIL is the reason
                                     "17 89 7\n"
                                     "expect /DVBC/\n"
                                     "17 88\n");
    // The first command passes 28 and the second must print it, which shows that the scripts run
    // in order against the same agent.
    const std::string second = script("source.atctl", "17 1 28\nexpect /^28$/\n17 8\n");
    const std::string junit = path("report.xml");
    const Result r = atctl(onFile("run", {"--junit", junit, first, second}));
    // Failed cases give status 1, and nothing goes to standard error, as atctl itself had no
    // trouble.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(summary(r.out), ElementsAre("RESULT       TIME  CASE",
                                            "PASS         T s  counts:3: 17 44",
                                            "FAIL         T s  counts:5: 17 89 7  AT_RESULT 17 89 FAIL",
                                            "FAIL         T s  counts:7: 17 88  no console line matches /DVBC/",
                                            "PASS         T s  source:1: 17 1 28",
                                            "PASS         T s  source:3: 17 8",
                                            "5 cases: 3 passed, 2 failed, 0 timed out, 0 errors, 0 not run (T s)"));
    // Not on a terminal: each case's heading, its console lines as they came, its verdict.
    const std::string expectedCase =
        "--- counts:3: 17 44\nget command 17 44\n\nserviceNum=3\nAT_RESULT 17 44 PASS\nPASS  counts:3: 17 44  (";
    // Checks only the start of the output, up to the bracket before the time, which varies.
    EXPECT_THAT(r.out, testing::StartsWith(expectedCase));

    // The JUnit schema's required elements and attributes, and what each case holds.
    const std::pair<const char*, const char*> checks[] = {
        {"count(/testsuites/testsuite)", "2"},
        {"count(//testsuite[@name and @tests and @failures and @errors and @time and @timestamp and @hostname and "
         "@package and @id and properties and system-out and system-err])",
         "2"},
        {"count(//testcase[@name and @classname and @time])", "5"},
        {"string(/testsuites/testsuite[1]/@name)", "counts"},
        {"string(/testsuites/testsuite[1]/@tests)", "3"},
        {"string(/testsuites/testsuite[1]/@failures)", "2"},
        {"string(/testsuites/testsuite[2]/@failures)", "0"},
        {"string(//testcase[2]/@name)", "5: 17 89 7"},
        {"string(//testcase[2]/failure/@message)", "AT_RESULT 17 89 FAIL"},
        {"string(//testcase[2]/failure/@type)", "FAIL"},
        {"string(//testcase[3]/failure/@message)", "no console line matches /DVBC/"},
        {"string(//testcase[1]/system-out)", "get command 17 44\n\nserviceNum=3\nAT_RESULT 17 44 PASS\n"},
        {"count(//testcase[failure or error or skipped])", "2"},
    };
    // Stops here if the report is missing or cut short, before every expression below fails for
    // the same reason.
    ASSERT_THAT(readFile(junit), HasSubstr("</testsuites>"));
    for (const auto& [expression, value] : checks) EXPECT_EQ(xpath(junit, expression), value) << expression;
    // Names the second suite in full, because //testcase[2] alone would give the case of the
    // first.
    EXPECT_THAT(xpath(junit, "string(/testsuites/testsuite[2]/testcase[2]/system-out)"),
                testing::EndsWith("\n28\nAT_RESULT 17 8 PASS\n"));
}

// tvsim's scan that reports nothing and never ends.
const char* const kSilentScan = R"({"scan": {"end": "never", "steps": 1}})";

TEST_F(AtctlTest, AScanThatNeverEndsTimesOutAndTheCasesLeftAreNotRun) {
    startAgent(kSilentScan);
    const std::string hang = script("hang.atctl", "17 44\ntimeout 2\n17 3 9\n17 45\n");
    const std::string after = script("after.atctl", "17 44\n");
    const std::string junit = path("report.xml");
    const Result r = atctl(onFile("run", {"--quiet", "--junit", junit, hang, after}));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_THAT(summary(r.out), ElementsAre("RESULT       TIME  CASE",
                                            "PASS         T s  hang:1: 17 44",
                                            "TIMEOUT      T s  hang:3: 17 3 9  no AT_RESULT 17 3 within 2 s",
                                            "NOT RUN          -  hang:4: 17 45  not run: hang:3: 17 3 9 did not end",
                                            "NOT RUN          -  after:1: 17 44  not run: hang:3: 17 3 9 did not end",
                                            "4 cases: 1 passed, 0 failed, 1 timed out, 0 errors, 2 not run (T s)"));
    // --quiet: a line per case, no console.
    EXPECT_THAT(r.out, testing::StartsWith("--- hang:1: 17 44\nPASS  hang:1: 17 44  ("));
    const std::pair<const char*, const char*> checks[] = {
        {"string(//testcase[2]/error/@type)", "TIMEOUT"},
        {"string(//testcase[2]/error/@message)", "no AT_RESULT 17 3 within 2 s"},
        {"string(/testsuites/testsuite[1]/@errors)", "1"},
        {"string(/testsuites/@skipped)", "2"},
        {"count(//testcase/skipped[@message=\"not run: hang:3: 17 3 9 did not end\"])", "2"},
    };
    for (const auto& [expression, value] : checks) EXPECT_EQ(xpath(junit, expression), value) << expression;
    EXPECT_THAT(xpath(junit, "string(//testcase[2]/system-out)"),
                testing::AllOf(testing::StartsWith("get command 17 3 9\n"), HasSubstr("\n###before lock\nDTV Scan Waiting Event...\n")));
}

// The shell words that run tvsimctl of this build.
std::string tvsimctl() {
    std::string words;
    for (const std::string& w : builtProgram("tvsimctl")) words += (words.empty() ? "" : " ") + w;
    return words;
}

TEST_F(AtctlTest, AnExpectedHangIsEndedByOnTimeoutAndTheRunGoesOn) {
    startAgent(kSilentScan);
    // The scan's last report, status 8, as the set sends it: the agent's wait ends.
    const std::string hang = script("hang.atctl",
                                    "on-timeout " + tvsimctl() +
                                        " event player 5 8 69 100 4 1 0 80 75 858000 0 0\n"
                                        "17 44\n"
                                        "# Digital scan that never ends\n"
                                        "timeout 2\n"
                                        "17 3 9\n"
                                        "name count after the scan\n"
                                        "expect /^serviceNum=4$/\n"
                                        "17 45\n"
                                        "17 5\n");
    // A recovery that fails leaves the agent waiting: the cases left are not run.
    const std::string broken = script("broken.atctl", "on-timeout echo resetting; exit 4\ntimeout 1\n17 3 9\n");
    const std::string after = script("after.atctl", "17 44\n");
    const std::string junit = path("report.xml");
    const Result r = atctl(onFile("run", {"--quiet", "--timeout", "20", "--junit", junit, hang, broken, after}));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_THAT(summary(r.out),
                ElementsAre("RESULT       TIME  CASE",
                            "PASS         T s  hang:2: 17 44",
                            "TIMEOUT      T s  hang:5: 17 3 9  no AT_RESULT 17 3 within 2 s; on-timeout ended it",
                            "PASS         T s  hang:8: 17 45",
                            "FAIL         T s  hang:9: 17 5  unknown command: AT_RESULT 17 5 FAIL",
                            "TIMEOUT      T s  broken:3: 17 3 9  no AT_RESULT 17 3 within 1 s; on-timeout exited 4",
                            "NOT RUN          -  after:1: 17 44  not run: broken:3: 17 3 9 did not end",
                            "6 cases: 2 passed, 1 failed, 2 timed out, 0 errors, 1 not run (T s)"));
    EXPECT_THAT(r.out, HasSubstr("\non-timeout: echo resetting; exit 4\nresetting\n"));
    const std::pair<const char*, const char*> checks[] = {
        {"string(//testsuite[1]/testcase[1]/@name)", "2: 17 44"},
        {"string(//testsuite[1]/testcase[2]/@name)", "Digital scan that never ends"},
        {"string(//testsuite[1]/testcase[2]/error/@type)", "TIMEOUT"},
        {"string(//testsuite[1]/testcase[3]/@name)", "count after the scan"},
        {"count(//testsuite[1]/testcase[3][failure or error or skipped])", "0"},
        {"string(//testsuite[1]/testcase[4]/failure/@message)", "unknown command: AT_RESULT 17 5 FAIL"},
        {"string(//testsuite[3]/testcase[1]/skipped/@message)", "not run: broken:3: 17 3 9 did not end"},
    };
    for (const auto& [expression, value] : checks) EXPECT_EQ(xpath(junit, expression), value) << expression;
    // The timed-out case's console runs on to the result the agent gave once freed.
    EXPECT_THAT(xpath(junit, "string(//testsuite[1]/testcase[2]/system-out)"),
                testing::EndsWith("\n###after lock\nAT_RESULT 17 3 PASS\n"));
}

// Goes through three of the exit statuses of `send`: 0 for a pass, 1 for a failure, 3 for a
// time-out. Errors of atctl itself give 2.
TEST_F(AtctlTest, SendPrintsTheConsoleOfItsCommandAndExitsWithTheVerdict) {
    startAgent(kSilentScan);
    const Result pass = atctl(onFile("send", {"17", "44"}));
    EXPECT_EQ(pass.status, 0) << pass.err;
    // Standard output holds the console lines alone, without the heading and verdict lines that
    // `run` prints.
    EXPECT_EQ(pass.out, "get command 17 44\n\nserviceNum=3\nAT_RESULT 17 44 PASS\n");
    EXPECT_EQ(pass.err, "");
    // The command may be given as one argument, as here, or as separate words, as above.
    const Result fail = atctl(onFile("send", {"17 89 7"}));
    EXPECT_EQ(fail.status, 1) << fail.err;
    EXPECT_EQ(fail.out, "get command 17 89 7\n\nError SYS route type\nAT_RESULT 17 89 FAIL\n");
    const Result late = atctl(onFile("send", {"--timeout", "1.5", "17", "3", "9"}));
    EXPECT_EQ(late.status, 3);
    EXPECT_THAT(late.out, testing::StartsWith("get command 17 3 9\n"));
    // The time-out is told on standard error, so standard output still holds nothing but console
    // lines.
    EXPECT_EQ(late.err, "atctl: no AT_RESULT 17 3 within 1.5 s\n");
}

// Everything that reaches `master` while `child` runs, and after it ended.
std::string readWhileRunning(int master, ChildProcess& child, int& status) {
    // A terminal buffers only a limited amount, so a child that prints more would block if its
    // output were read only after its end.
    std::string text;
    char bytes[4096];
    // Reads until nothing has come for 20 ms, then returns, so that the loop below can look at the
    // child again.
    const auto drain = [&] {
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 20) > 0) {
            const ssize_t n = read(master, bytes, sizeof bytes);
            if (n <= 0) break;
            text.append(bytes, size_t(n));
        }
    };
    while (child.running()) drain();
    // Picks up what the child wrote between the last look and its end.
    drain();
    status = child.wait();
    return text;
}

// Standard output is a terminal here, so atctl keeps a status line below the console lines. The
// test reads the raw characters, including the control sequences that redraw it.
TEST_F(AtctlTest, OnATerminalALiveLineShowsTheScanPercentage) {
    // This scan moves on in steps and ends, unlike the silent one, so there are percentages to
    // show and the command passes.
    startAgent(R"({"scan": {"stepMs": 200, "steps": 4}})");
    Pty terminal;
    std::vector<std::string> argv = builtProgram("atctl");
    for (const std::string& a : onFile("send", {"17", "4", "9"})) argv.push_back(a);
    // Capturing by reference is enough: the forked child has its own copy of the whole memory.
    // Only standard output goes to the terminal.
    ChildProcess run = ChildProcess::fork([&](int, int) {
        execInto(argv, terminal.slave, -1);
        return 127;
    });
    int status = -1;
    const std::string shown = readWhileRunning(terminal.master, run, status);
    EXPECT_EQ(status, 0);
    // The status line is redrawn under each console line: case, time, percentage, last line.
    static const testsupport::Pattern live("\n17 4 9  \\d+ s  75 %  \\| u8Percent = 75\r\x1b\\[K");
    // "\r" goes back to the first column and "\x1b[K" erases to the end of the line. Finding them
    // right behind the status text shows that it is wiped before the next output.
    EXPECT_TRUE(live.search(shown)) << shown;
    // A console line follows the erasing directly, so no rest of the status line is left around
    // it. The terminal turns the "\n" written into "\r\n".
    EXPECT_THAT(shown, HasSubstr("\r\x1b[Ku8Percent = 75\r\n"));
    EXPECT_THAT(shown, HasSubstr("\r\x1b[KAT_RESULT 17 4 PASS\r\n"));
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The HTML report of a real run, as a browser shows it: the DOM after the page's script
// ran, and a screenshot kept in the build tree.
TEST_F(AtctlTest, TheHtmlReportOfARunShowsInABrowser) {
    const std::string chromium = atctltest::chromiumProgram();
    if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH or in ATCTL_CHROMIUM";
    startAgent(R"({"scan": {"stepMs": 200, "steps": 4}})");
    const std::string run = script("look.atctl", "expect /^serviceNum=3$/\n17 44\n17 89 7\n17 4 9\n");
    const std::string html = path("report.html"), junit = path("report.xml");
    const Result r = atctl(onFile("run", {"--quiet", "--junit", junit, "--html", html, run}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(xpath(junit, "count(//testcase)"), "3");

    const atctltest::BrowserRun dom = atctltest::runChromium(
        chromium, {"--enable-logging=stderr", "--v=0", "--dump-dom", "file://" + html}, path("dom"), 60);
    if (dom.out.find("</html>") == std::string::npos)
        GTEST_SKIP() << "chromium cannot start here (status " << dom.status << "): " << dom.err;
    // The page's script ran to its end and reported nothing.
    EXPECT_THAT(dom.out, HasSubstr("<html lang=\"en\" class=\"js\">"));
    std::string messages;  // the page's console, among the browser's own log lines
    for (const std::string& line : lines(dom.err))
        if (line.find(":CONSOLE") != std::string::npos) messages += line + "\n";
    EXPECT_EQ(dom.err.find("Uncaught"), std::string::npos) << messages;
    EXPECT_EQ(occurrences(dom.out, "<details class=\"case "), 3u);
    EXPECT_EQ(occurrences(dom.out, "<a class=\"bar "), 3u);
    EXPECT_EQ(occurrences(dom.out, "<svg class=\"scan-chart\""), 1u);
    EXPECT_THAT(dom.out, HasSubstr("data-result=\"PASS\"><b>2</b>passed"));
    EXPECT_THAT(dom.out, HasSubstr("data-result=\"FAIL\"><b>1</b>failed"));
    EXPECT_THAT(dom.out, HasSubstr("<details class=\"case r-fail\" id=\"c1\" data-result=\"FAIL\" open=\"\">"));
    EXPECT_THAT(dom.out, HasSubstr("end: u8Percent = 100</text>"));

    const std::string shot = std::string(ATCTL_TEST_ARTIFACTS) + "/atctl-report.png";
    std::filesystem::create_directories(ATCTL_TEST_ARTIFACTS);
    std::filesystem::copy_file(html, std::string(ATCTL_TEST_ARTIFACTS) + "/atctl-report.html",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(shot);
    const atctltest::BrowserRun picture = atctltest::runChromium(
        chromium, {"--hide-scrollbars", "--window-size=1200,1400", "--screenshot=" + shot, "file://" + html},
        path("shot"), 60);
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(readFile(shot).substr(0, 8), "\x89PNG\r\n\x1a\n") << shot;
}

// The set behind a serial line: a pseudo-terminal with a shell and the agent's console
// on it, joined to the one atctl opens by a relay, as a cable joins two ports.
class AtctlSerialTest : public AtctlTest {
protected:
    // Builds the chain from atctl to the agent: atctl opens mPort, the relay carries bytes between
    // the two masters, and the shell and the agent share the terminal of mSet. The shell is
    // started before the agent, and both are started before a test types anything.
    void SetUp() override {
        AtctlTest::SetUp();
        // The skip in the base class only left that function; without this line the sandbox would
        // be used although it is not available.
        if (IsSkipped()) return;
        // Only this terminal is made raw. The one of mSet keeps its echo and line handling, so
        // atctl meets the echo that a shell's terminal gives.
        termios raw;
        tcgetattr(mPort.slave, &raw);
        cfmakeraw(&raw);  // this end's own echo would send the set's output back to it
        tcsetattr(mPort.slave, TCSANOW, &raw);
        const int a = mPort.master, b = mSet.master;
        // Copies bytes in both directions until it is stopped: what is read from one master is
        // written to the other, with 1 - i as the opposite index. A write that fails or falls
        // short ends it with 1.
        mRelay = ChildProcess::fork([a, b](int, int) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            char bytes[4096];
            for (;;) {
                poll(p, 2, 100);
                for (int i = 0; i < 2; ++i) {
                    // Looks at POLLIN alone, so an end with nothing to read is passed over.
                    if (!(p[i].revents & POLLIN)) continue;
                    const ssize_t n = read(p[i].fd, bytes, sizeof bytes);
                    if (n > 0 && write(p[1 - i].fd, bytes, size_t(n)) != n) return 1;
                }
            }
        });
        const std::string terminal = mSet.path;
        mShell = ChildProcess::fork([terminal](int, int) {
            // Leaves the old session. Only a session leader without a controlling terminal gets
            // one by opening it, which is why the open below goes without O_NOCTTY.
            setsid();
            const int t = open(terminal.c_str(), O_RDWR);  // the shell's controlling terminal
            dup2(t, STDIN_FILENO);
            dup2(t, STDOUT_FILENO);
            dup2(t, STDERR_FILENO);
            // A fixed prompt, whatever the environment of the test run sets.
            setenv("PS1", "set# ", 1);
            // "-i" makes the shell interactive, so that it prints its prompt and puts it between
            // the lines that atctl reads.
            execl("/bin/sh", "sh", "-i", static_cast<char*>(nullptr));
            return 127;
        });
        // The agent writes to the same terminal as the shell, so its lines, the echo and the
        // prompts arrive mixed on one line.
        startAgent("{}", mSet.slave);
    }

    Pty mPort;  // atctl's end
    Pty mSet;   // the set's console
    ChildProcess mRelay;
    ChildProcess mShell;
};

// Runs the whole serial path: typing into a real shell, dropping the echo, and finding the agent's
// result lines among the prompts.
TEST_F(AtctlSerialTest, CommandsAreTypedIntoTheSetsShellAndTheirEchoIsNoConsole) {
    const std::string counts = script("serial.atctl", "expect /serviceNum=3/\n17 44\nexpect /^28$/\n17 8\n");
    const std::string junit = path("report.xml");
    // There is no --console, as the serial line is the console as well. --pipe is the path that
    // the shell on the far end uses; here both ends see the same files.
    const Result r = atctl({"run", "--serial", mPort.path, "--baud", "115200", "--pipe", pipe(), "--junit", junit, counts});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(summary(r.out), ElementsAre("RESULT       TIME  CASE", "PASS         T s  serial:2: 17 44",
                                            "PASS         T s  serial:4: 17 8",
                                            "2 cases: 2 passed, 0 failed, 0 timed out, 0 errors, 0 not run (T s)"));
    // These words occur only in the typed shell line, so finding them would mean that an echo got
    // through.
    EXPECT_THAT(r.out, testing::Not(HasSubstr("test -p")));
    // Uses a substring for the first line because a prompt may stand before it.
    EXPECT_THAT(xpath(junit, "string(//testcase[1]/system-out)"),
                testing::AllOf(HasSubstr("get command 17 44\n"), testing::EndsWith("\nserviceNum=3\nAT_RESULT 17 44 PASS\n")));
    // The report says how the set was reached: by which serial port and which pipe.
    EXPECT_EQ(xpath(junit, "string(//property/@value)"), "serial " + mPort.path + ", pipe " + pipe());

    // atctl cannot look at the far end's files itself, so the missing pipe is noticed by the shell
    // there and comes back as a console line, which becomes an error with status 2.
    const Result noPipe = atctl({"send", "--serial", mPort.path, "--pipe", path("nothing"), "17", "44"});
    EXPECT_EQ(noPipe.status, 2);
    EXPECT_EQ(noPipe.err, "atctl: no pipe " + path("nothing") + " on the set behind " + mPort.path + "\n");
}

// Errors need no agent: each is one line and status 2, before anything is written.
class AtctlErrorTest : public AtctlTest {
protected:
    // Leaves out the sandbox check of the base class, so these tests also run where no sandbox is
    // available.
    void SetUp() override {}
};

TEST_F(AtctlErrorTest, UsageAndIoErrorsAreOneClearLine) {
    std::ofstream{console()};
    std::ofstream{path("plain")};
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string bad = script("bad.atctl", "17 44\nexpect DVB\n17 88\n");
    const std::string good = script("good.atctl", "17 44\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"send", "--console", console(), "--pipe", path("missing"), "17", "44"}, "no pipe " + path("missing")},
        {{"send", "--console", console(), "--pipe", path("plain"), "17", "44"}, path("plain") + " is not a FIFO"},
        {{"send", "--console", console(), "--pipe", path("fifo"), "17", "44"},
         "nobody reads " + path("fifo") + " (is the agent running?)"},
        {{"send", "--console", path("missing"), "--pipe", path("fifo"), "17", "44"},
         "cannot read the console " + path("missing") + ": No such file or directory"},
        {{"send", "--console", console(), "17", "x"}, "bad command \"17 x\": AT: refused: not a number"},
        {{"send", "--serial", path("plain"), "17", "44"},
         path("plain") + " is not a serial port: Inappropriate ioctl for device"},
        {{"run", "--console", console(), "--pipe", path("fifo"), good, bad}, bad + ":2: expect needs /REGEX/"},
        {{"run", "--console", console(), path("none.atctl")}, path("none.atctl") + ": No such file or directory"},
        {{"run", "--console", console(), "--junit", path("no/report.xml"), good}, "cannot write " + path("no/report.xml")},
        {{"run", "--console", console(), "--html", path("no/report.html"), good}, "cannot write " + path("no/report.html")},
    };
    for (const auto& [args, message] : cases) {
        const Result r = atctl(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, "atctl: " + message + "\n");
        EXPECT_EQ(r.out, "") << message;
    }
    // Usage errors are CLI11's; the status is the same.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"send", "--console", console(), "--serial", path("plain"), "17", "44"},
          {"send", "--baud", "1234", "--serial", path("plain"), "17", "44"},
          {"send", "--timeout", "0", "17", "44"},
          {"run"},
          {}}) {
        EXPECT_EQ(atctl(args).status, 2) << testing::PrintToString(args);
    }
    EXPECT_EQ(atctl({"run", "--help"}).status, 0);
}

TEST_F(AtctlErrorTest, ARunThatCannotStartStillLeavesAValidJUnitReportThatSaysWhy) {
    std::ofstream{console()};
    const std::string good = script("good.atctl", "17 44\n");
    const std::string misspelt = script("misspelt.atctl", "17 44\ntimout 10\n17 3 9\n");
    const std::string junit = path("report.xml");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--pipe", path("missing"), good}, "no pipe " + path("missing")},
        {{good, misspelt},
         misspelt + ":2: unknown keyword \"timout\" (known: timeout, expect, name, wait, on-timeout)"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> all = {"run", "--console", console(), "--junit", junit};
        all.insert(all.end(), args.begin(), args.end());
        const Result r = atctl(all);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "atctl: " + message + "\n");
        EXPECT_EQ(xpath(junit, "count(//testcase)"), "1") << message;
        EXPECT_EQ(xpath(junit, "string(/testsuites/@errors)"), "1") << message;
        EXPECT_EQ(xpath(junit, "string(//testcase/error/@message)"), message);
    }
}

// CI gives a job /dev/null as standard input: a console that has ended at once.
TEST_F(AtctlErrorTest, AConsoleThatEndsIsAnIoErrorNotAWaitForTheTimeOut) {
    ASSERT_EQ(mkfifo(pipe().c_str(), 0600), 0);
    const int reader = open(pipe().c_str(), O_RDONLY | O_NONBLOCK);  // the agent, as far as atctl can tell
    ASSERT_GE(reader, 0);
    const Result sent = atctl({"send", "--pipe", pipe(), "--timeout", "60", "17", "44"});
    EXPECT_EQ(sent.status, 2);
    EXPECT_EQ(sent.err, "atctl: the console (standard input) ended\n");
    const std::string junit = path("report.xml");
    const Result run = atctl({"run", "--pipe", pipe(), "--timeout", "60", "--junit", junit, script("a.atctl", "17 44\n17 45\n")});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(summary(run.out), ElementsAre("RESULT       TIME  CASE",
                                              "ERROR        T s  a:1: 17 44  the console (standard input) ended",
                                              "NOT RUN          -  a:2: 17 45  not run: a:1: 17 44 did not end",
                                              "2 cases: 0 passed, 0 failed, 0 timed out, 1 errors, 1 not run (T s)"));
    EXPECT_EQ(xpath(junit, "string(//testcase[1]/error/@type)"), "ERROR");
    close(reader);
}

}  // namespace
