/*
 * One thread asks the model whether a step is due, sleeps for the step's time, then advances the
 * scan and passes any report to the sink outside the model's lock.
 */
#include "ScanEngine.h"

#include <platform/Clock.h>

#include <utility>

namespace tvsim {

// mThread is declared last in the class, so the lock and counters that run() uses exist before it
// starts.
ScanEngine::ScanEngine(Model& model, ScanSink& sink) : mModel(model), mSink(sink), mThread([this] { run(); }) {}

ScanEngine::~ScanEngine() {
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    mThread.join();
}

void ScanEngine::wake() {
    {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mWakes;
    }
    mChanged.notify_all();
}

void ScanEngine::run() {
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> guard(mMutex);
            if (mStopping) return;
            // Read before the model is asked: a wake() arriving between that question and the wait
            // changes mWakes, so the wait returns at once instead of missing it.
            seen = mWakes;
        }
        const auto [due, stepMs] =
            mModel.with([](SetState& s) { return std::make_pair(s.scanStepDue(), s.scanScenario.stepMs); });
        if (!due) {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [&] { return mStopping || mWakes != seen; });
            continue;
        }
        platform::sleepMicros(uint64_t(stepMs) * 1000);
        {
            std::lock_guard<std::mutex> guard(mMutex);
            if (mStopping) return;
        }
        // A scan paused or stopped while the step was paced yields nothing here.
        if (const std::optional<ScanReport> report = mModel.with([](SetState& s) { return s.advanceScan(); }))
            mSink.report(*report);
    }
}

}  // namespace tvsim
