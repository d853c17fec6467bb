// atctl send|run: drives the test agent of a set through its command pipe (or the
// set's serial console) and reports like a test runner.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <platform/Console.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>

#include "HtmlReport.h"
#include "Link.h"
#include "Report.h"
#include "Runner.h"

namespace {

constexpr int kUsageOrIo = 2;
constexpr int kTimedOut = 3;

struct LinkOptions {
    std::string pipe = atctl::kDefaultPipe;
    std::string console = "-";
    std::string serial;
    int baud = 115200;
    double timeout = 300;
};

void addLinkOptions(CLI::App* command, LinkOptions& o) {
    command->add_option("--pipe", o.pipe, "The agent's command FIFO (on the set, with --serial)")
        ->capture_default_str();
    auto* console = command->add_option(
        "--console", o.console,
        "The agent's console: a log file (followed from its end), a FIFO or a character device; - is standard input")
        ->capture_default_str();
    auto* serial = command->add_option("--serial", o.serial,
                                       "The set's serial console: commands are typed there as shell lines and the "
                                       "console is read from it");
    command->add_option("--baud", o.baud, "Serial line rate")
        ->capture_default_str()
        ->needs(serial)
        ->check(CLI::Validator([](std::string& s) { return atctl::validBaud(std::stoi(s)) ? "" : "not a standard rate: " + s; },
                               "RATE"));
    console->excludes(serial);
    command->add_option("--timeout", o.timeout, "Seconds a command may take to its result line")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
}

std::unique_ptr<atctl::Link> openLink(const LinkOptions& o) {
    if (!o.serial.empty()) return atctl::openSerialLink(o.serial, o.baud, o.pipe);
    return atctl::openPipeLink(o.pipe, o.console);
}

size_t terminalWidth() {
    winsize ws;
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
}

int fail(const std::string& message) {
    fprintf(stderr, "atctl: %s\n", message.c_str());
    return kUsageOrIo;
}

int send(const LinkOptions& o, const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
    atctl::Step step;
    step.command.line = line;
    const std::string error = atctl::parseCommand(line, step.command);
    if (!error.empty()) return fail("bad command \"" + line + "\": " + error);
    std::unique_ptr<atctl::Link> link;
    try {
        link = openLink(o);
    } catch (const atctl::Error& e) {
        return fail(e.what());
    }
    atctl::Progress progress(stdout, isatty(STDOUT_FILENO), true, terminalWidth());
    progress.begin(line);
    const atctl::Outcome outcome = atctl::runCommand(*link, step, o.timeout, progress);
    progress.end();
    switch (outcome.verdict) {
        case atctl::Verdict::kPass: return 0;
        case atctl::Verdict::kFail:
            // A FAIL result line was printed with the console; an expectation has none.
            return 1;
        case atctl::Verdict::kTimeout:
            fprintf(stderr, "atctl: %s\n", outcome.reason.c_str());
            return kTimedOut;
        default: return fail(outcome.reason);
    }
}

int run(const LinkOptions& o, const std::vector<std::string>& paths, const std::string& junitPath,
        const std::string& htmlPath, bool quiet) {
    std::vector<atctl::Script> scripts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string error = atctl::loadScript(paths[i], scripts[i]);
        if (!error.empty()) return fail(error);
    }
    std::ofstream junit;
    if (!junitPath.empty()) {
        junit.open(junitPath);
        if (!junit) return fail("cannot write " + junitPath);
    }
    std::ofstream html;
    if (!htmlPath.empty()) {
        html.open(htmlPath);
        if (!html) return fail("cannot write " + htmlPath);
    }
    std::unique_ptr<atctl::Link> link;
    try {
        link = openLink(o);
    } catch (const atctl::Error& e) {
        return fail(e.what());
    }
    atctl::Progress progress(stdout, isatty(STDOUT_FILENO), !quiet, terminalWidth());
    const std::vector<atctl::SuiteResult> suites = atctl::runScripts(*link, scripts, o.timeout, progress);
    fputs(("\n" + atctl::summaryTable(suites)).c_str(), stdout);
    fflush(stdout);
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    if (junit.is_open()) {
        junit << atctl::junitXml(suites, host, link->describe());
        junit.close();
        if (!junit) return fail("cannot write " + junitPath);
    }
    if (html.is_open()) {
        html << atctl::htmlReport(atctl::runReport(suites, host, link->describe()));
        html.close();
        if (!html) return fail("cannot write " + htmlPath);
    }
    const atctl::Totals t = atctl::totals(suites);
    return t.passed == t.cases ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    signal(SIGPIPE, SIG_IGN);

    CLI::App app{"atctl: drives the test agent of a set and reports like a test runner"};
    app.require_subcommand(1);

    LinkOptions o;
    std::vector<std::string> words;
    CLI::App* sendCommand = app.add_subcommand(
        "send", "Writes one command, prints its console lines up to its result line; exit 0 PASS, 1 FAIL, "
                "3 time-out, 2 usage or I/O error");
    addLinkOptions(sendCommand, o);
    sendCommand->add_option("command", words, "TYPE CMD [P...], as on the pipe (e.g. 17 3 9)")->required();

    std::vector<std::string> scripts;
    std::string junitPath;
    std::string htmlPath;
    bool quiet = false;
    CLI::App* runCommand = app.add_subcommand(
        "run", "Runs scripts of commands, one test case per command, and prints a summary; exit 0 when all passed");
    addLinkOptions(runCommand, o);
    runCommand->add_option("--junit", junitPath, "Also write a JUnit XML report to FILE");
    runCommand->add_option("--html", htmlPath, "Also write a report to look at, one self-contained HTML page, to FILE");
    runCommand->add_flag("--quiet", quiet, "Show no console lines, only a line per case");
    runCommand->add_option("script", scripts, "Script files (format in the README)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : kUsageOrIo;
    }
    if (sendCommand->parsed()) return send(o, words);
    return run(o, scripts, junitPath, htmlPath, quiet);
}
