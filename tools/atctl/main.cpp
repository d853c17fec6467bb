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

// Shared by bad arguments, refused scripts and I/O failures. main() folds CLI11's own error codes
// into it as well, so a caller sees an exit status from 0 to 3.
constexpr int kUsageOrIo = 2;
constexpr int kTimedOut = 3;

// One instance serves both subcommands, so these initial values are also the defaults that the
// help of each one shows.
struct LinkOptions {
    std::string pipe = atctl::kDefaultPipe;
    std::string console = "-";
    // Empty selects the pipe link in openLink(); any other text selects the serial one.
    std::string serial;
    int baud = 115200;
    double timeout = 300;
};

// CLI11 keeps references to the fields of `o` and writes them while parsing, so `o` has to outlive
// the app.parse() call.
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
    // The exclusion acts on options given on the command line, so the default "-" of --console
    // does not clash with --serial.
    console->excludes(serial);
    command->add_option("--timeout", o.timeout, "Seconds a command may take to its result line")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
}

// With a serial device the pipe path goes along, because the FIFO is then on the set and is
// written from its shell. Failures arrive as atctl::Error, which both send() and run() turn into
// exit status 2.
std::unique_ptr<atctl::Link> openLink(const LinkOptions& o) {
    if (!o.serial.empty()) return atctl::openSerialLink(o.serial, o.baud, o.pipe);
    return atctl::openPipeLink(o.pipe, o.console);
}

size_t terminalWidth() {
    winsize ws;
    // `ws` is read only after the ioctl succeeded; output that is no terminal, or a terminal
    // reporting 0 columns, gives 80.
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
}

int fail(const std::string& message) {
    fprintf(stderr, "atctl: %s\n", message.c_str());
    return kUsageOrIo;
}

// Joins the words with single spaces, so the arguments 17 3 9 and the one quoted argument "17 3 9"
// both become the line "17 3 9". The line is parsed before the link is opened, so a malformed
// command is refused without touching the pipe or the serial port.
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
    // Verdicts without a case of their own end in the default branch, which prints the reason and
    // returns 2.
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

std::string hostName() {
    char host[256] = "localhost";
    // The last byte of the zero-filled buffer is held back, so a name that fills the other 255 is
    // still terminated.
    gethostname(host, sizeof host - 1);
    return host;
}

// Writes `text` to `path` whole or not at all: a reader never finds half a report.
bool writeWhole(const std::string& path, const std::string& text) {
    // The partial file lies beside its target, which keeps the rename within one directory, where
    // it replaces an older report in a single step.
    const std::string part = path + ".part";
    std::ofstream out(part, std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk may show up only here. The stream is therefore
    // tested after the close, and a failed write leaves the previous report in place.
    out.close();
    if (out && rename(part.c_str(), path.c_str()) == 0) return true;
    remove(part.c_str());
    return false;
}

// 3 when a case timed out, else 1 when one did not pass; 2 for an I/O error.
int runStatus(const atctl::Totals& t) {
    // Errors outrank time-outs: a run with one error and two time-outs returns 2, not 3.
    if (t.errors > 0) return kUsageOrIo;
    if (t.timedOut > 0) return kTimedOut;
    // Cases that were not run also keep `passed` below `cases`, so they give 1 even when nothing
    // failed.
    return t.passed == t.cases ? 0 : 1;
}

// Works in the order placeholder report, scripts, HTML path, link, run, summary, reports. Whatever
// can be refused is checked before the first command goes out.
int run(const LinkOptions& o, const std::vector<std::string>& paths, const std::string& junitPath,
        const std::string& htmlPath, bool quiet) {
    const std::string host = hostName();
    // A report exists from the start: one that says the run did not end, until it has.
    if (!junitPath.empty() && !writeWhole(junitPath, atctl::junitError("atctl stopped before the run ended", host)))
        return fail("cannot write " + junitPath);
    // Ends a run that cannot start: the reason replaces the placeholder in the JUnit file, goes to
    // standard error, and the result is exit status 2.
    const auto refuse = [&](const std::string& message) {
        if (!junitPath.empty() && !writeWhole(junitPath, atctl::junitError(message, host)))
            fprintf(stderr, "atctl: cannot write %s\n", junitPath.c_str());
        return fail(message);
    };
    // Every script is loaded before the link is opened, so a mistake in the last one stops the run
    // before the first one has sent anything.
    std::vector<atctl::Script> scripts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string error = atctl::loadScript(paths[i], scripts[i]);
        if (!error.empty()) return refuse(error);
    }
    // Writing an empty page first shows that the path is writable before time is spent on the run.
    if (!htmlPath.empty() && !writeWhole(htmlPath, "")) return refuse("cannot write " + htmlPath);
    std::unique_ptr<atctl::Link> link;
    try {
        link = openLink(o);
    } catch (const atctl::Error& e) {
        return refuse(e.what());
    }
    atctl::Progress progress(stdout, isatty(STDOUT_FILENO), !quiet, terminalWidth());
    const std::vector<atctl::SuiteResult> suites = atctl::runScripts(*link, scripts, o.timeout, progress);
    fputs(("\n" + atctl::summaryTable(suites)).c_str(), stdout);
    // Flushed before the reports are written, so that a message about a report on standard error
    // follows the table.
    fflush(stdout);
    if (!junitPath.empty() && !writeWhole(junitPath, atctl::junitXml(suites, host, link->describe())))
        return fail("cannot write " + junitPath);
    if (!htmlPath.empty() &&
        !writeWhole(htmlPath, atctl::htmlReport(atctl::runReport(suites, host, link->describe()))))
        return fail("cannot write " + htmlPath);
    return runStatus(atctl::totals(suites));
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    // With the signal ignored, writing to a FIFO whose reader has gone fails with EPIPE instead of
    // killing the process.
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
        "run", "Runs scripts of commands, one test case per command, and prints a summary; exit 0 all passed, "
               "1 a case failed, 3 a case timed out, 2 usage or I/O error");
    addLinkOptions(runCommand, o);
    runCommand->add_option("--junit", junitPath, "Also write a JUnit XML report to FILE");
    runCommand->add_option("--html", htmlPath, "Also write a report to look at, one self-contained HTML page, to FILE");
    runCommand->add_flag("--quiet", quiet, "Show no console lines, only a line per case");
    runCommand->add_option("script", scripts, "Script files (format in the README)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error text. It returns 0 for a help request, and any other
        // code becomes 2 to match the statuses named in the help.
        const int status = app.exit(e);
        return status == 0 ? 0 : kUsageOrIo;
    }
    if (sendCommand->parsed()) return send(o, words);
    return run(o, scripts, junitPath, htmlPath, quiet);
}
