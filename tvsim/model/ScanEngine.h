// Steps a running scan of the model at the scenario's pace (through the system's
// one clock) and hands each step's report to a sink; idle while no step is due.
#pragma once

#include "Model.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tvsim {

// Where the engine's reports go (the player service's clients, or a test).
class ScanSink {
public:
    virtual ~ScanSink() = default;
    // Called on the engine's thread, outside the model's lock.
    virtual void report(const ScanReport& report) = 0;
};

class ScanEngine {
public:
    ScanEngine(Model& model, ScanSink& sink);
    ~ScanEngine();  // ends the thread, after the step it may be pacing
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    // The scan state may have changed (started, paused, resumed, stopped).
    void wake();

private:
    void run();

    Model& mModel;
    ScanSink& mSink;
    std::mutex mMutex;
    std::condition_variable mChanged;
    uint64_t mWakes = 0;  // guarded by mMutex, like mStopping
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace tvsim
