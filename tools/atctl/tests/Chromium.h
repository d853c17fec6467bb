// Headless Chromium for tests that look at a page as a browser shows it: the page's DOM
// after its scripts ran, its console messages, a screenshot.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <testsupport/Process.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace atctltest {

// The browser to use: ATCTL_CHROMIUM when set, else chromium found on PATH; "" when none.
inline std::string chromiumProgram() {
    if (const char* set = getenv("ATCTL_CHROMIUM"); set && *set) return set;
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/chromium";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

struct BrowserRun {
    int status;  // -1 when it had to be stopped
    std::string out;
    std::string err;
};

// Runs `program` headless with `args`, in the fresh profile folder `profile`, its
// output kept in files beside it; stopped (with every process it started) after
// `seconds`.
inline BrowserRun runChromium(const std::string& program, const std::vector<std::string>& args,
                              const std::string& profile, double seconds) {
    std::vector<std::string> argv = {program,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile};
    // Its own sandbox needs a user namespace it cannot have as root.
    if (geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string outPath = profile + ".out", errPath = profile + ".err";
    testsupport::ChildProcess browser = testsupport::ChildProcess::fork([&](int, int) {
        setpgid(0, 0);  // one group with its helpers, so that a stop reaches them all
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execv(a[0], a.data());
        return 127;
    });
    const bool ended = testsupport::eventually([&] { return !browser.running(); }, seconds);
    // Its helpers go too; until waited for, the ended browser keeps the group's number.
    kill(-browser.pid(), SIGKILL);
    const int status = browser.wait();
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return {ended ? status : -1, read(outPath), read(errPath)};
}

}  // namespace atctltest
