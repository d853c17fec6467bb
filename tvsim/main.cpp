// tvsim [--scenario FILE] [--services LIST]: the simulated television. Serves the
// TV services over one model of a set until SIGTERM or SIGINT.
#include "host/Host.h"

#include <binder/ProcessState.h>
#include <platform/Console.h>
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

tvsim::Host* gHost = nullptr;  // kept from the stop to the end of the process

// The services to serve from a comma list; false (with a message) for an unknown name.
bool chooseServices(const std::string& list, std::vector<std::string>& out) {
    std::string name;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != ',') {
            if (list[i] != ' ') name += list[i];
            continue;
        }
        if (name.empty()) continue;
        if (std::find(tvsim::kServiceNames.begin(), tvsim::kServiceNames.end(), name) ==
            tvsim::kServiceNames.end()) {
            fprintf(stderr,
                    "tvsim: unknown service \"%s\" in --services (known: tv, scan, player, channel, timer)\n",
                    name.c_str());
            return false;
        }
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        name.clear();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();

    CLI::App app{"The simulated television: serves the TV services over one model of a set."};
    std::string scenarioPath;
    std::string serviceList = "tv,scan,player,channel,timer";
    bool printDefault = false;
    app.add_option("--scenario", scenarioPath,
                   "Scenario file (JSON, see tvsim/README.md); default: the built-in set");
    app.add_option("--services", serviceList, "Comma list of tv,scan,player,channel,timer")
        ->capture_default_str();
    app.add_flag("--print-default-scenario", printDefault, "Print the built-in scenario and exit");
    CLI11_PARSE(app, argc, argv);

    if (printDefault) {
        fputs(tvsim::defaultScenarioText(), stdout);
        return 0;
    }
    std::vector<std::string> services;
    if (!chooseServices(serviceList, services)) return 2;

    // Every thread started from here on (the host's scan engine too) inherits the mask,
    // so only sigwait sees these.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<tvsim::Host> host;
    try {
        const tvsim::Scenario scenario =
            scenarioPath.empty() ? tvsim::defaultScenario() : tvsim::loadScenario(scenarioPath);
        host = std::make_unique<tvsim::Host>(scenario, services);
    } catch (const tvsim::ScenarioError& e) {
        fprintf(stderr, "tvsim: %s\n", e.what());
        return 1;
    }

    android::ProcessState::self()->startThreadPool();
    if (!host->publish()) return 1;
    host->startEvents();

    int signal = 0;
    sigwait(&stopSignals, &signal);
    printf("tvsim: stopping (signal %d)\n", signal);
    host->stop();
    // The host stays until the process ends: binder threads may still be serving a call
    // whose session reports back to it.
    gHost = host.release();
    return 0;
}
