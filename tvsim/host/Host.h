// tvsim's services over one model: built from the scenario, published with the
// service manager, and reachable by the control commands.
#pragma once

#include "../model/ScanEngine.h"
#include "Service.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvsim {

class Host {
public:
    // `services` are names of built services. Throws ScenarioError when the scenario's
    // delays name an operation a service does not have.
    Host(const Scenario& scenario, const std::vector<std::string>& services);

    std::shared_ptr<Model> model() const { return mModel; }
    ServiceContext* context(const std::string& service) const;
    const std::vector<std::string>& services() const { return mOrder; }

    // The entry object of a service (made once), as publish() registers it.
    android::sp<android::IBinder> entry(const std::string& service);
    // The object behind tvsimctl, as publish() registers it.
    android::sp<android::IBinder> controlObject();

    // Registers every service (and the control object) with the service manager and
    // prints one line for each; false, with a message on stderr, when one fails.
    bool publish();
    // Sends the scenario's start events at their times, on a thread of their own.
    void startEvents();
    // Runs one control command; `status` 0 on success.
    std::string control(const std::vector<std::string>& words, int& status);
    // Drops queued events and stops sending.
    void stop();
    // Wakes the scan engine and lets the services watching the model send what a
    // change calls for; after every transaction and every scan step.
    void touched();

private:
    std::string clockCommand(const std::vector<std::string>& words, int& status);

    // Hands the engine's scan steps to the clients of the service that reports them.
    class ScanReports : public ScanSink {
    public:
        explicit ScanReports(Host& host) : mHost(host) {}
        void report(const ScanReport& report) override;

    private:
        Host& mHost;
    };

    std::shared_ptr<Model> mModel;
    std::vector<std::string> mOrder;
    std::map<std::string, std::shared_ptr<ServiceContext>> mContexts;
    std::map<std::string, android::sp<android::IBinder>> mEntries;
    android::sp<android::IBinder> mControl;
    std::vector<ScenarioEvent> mStartEvents;  // sorted by afterMs
    ScanReports mScanReports{*this};
    std::unique_ptr<ScanEngine> mScanEngine;  // last: its thread ends before the rest goes
};

}  // namespace tvsim
