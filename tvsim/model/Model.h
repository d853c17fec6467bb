// The one model of the set that every service reads and changes, guarded by one lock.
#pragma once

#include "SetState.h"

#include <mutex>
#include <utility>

namespace tvsim {

class Model {
public:
    explicit Model(SetState initial) : mState(initial), mInitial(std::move(initial)) {}

    // Runs `f` on the state under the lock and returns its result. Keep `f` short:
    // no binder calls and no waits inside.
    template <class F>
    auto with(F&& f) {
        std::lock_guard<std::mutex> guard(mMutex);
        return f(mState);
    }

    // Back to the state the scenario described (factory reset).
    void reset() {
        std::lock_guard<std::mutex> guard(mMutex);
        mState = mInitial;
    }

private:
    std::mutex mMutex;
    SetState mState;
    const SetState mInitial;
};

}  // namespace tvsim
