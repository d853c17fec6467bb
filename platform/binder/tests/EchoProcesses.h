// The frame of a process-level binder test: a private binderd, EchoService processes
// forked from this one, and calls made on threads of their own so that the test bounds
// its wait for them. Services and other children are forked before this process makes
// its first binder call: a child would inherit its connections.
#pragma once

#include "EchoService.h"

#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

namespace ipctest {

// A call on a thread of its own. A call that never returns fails the test instead of
// hanging it; the thread is joined at tear-down, once the processes it could wait for
// are gone.
class AsyncCall {
public:
    explicit AsyncCall(std::function<int32_t()> body)
        : mThread([this, body] {
              mTid = int32_t(syscall(SYS_gettid));
              mResult = body();
              mDone = true;
          }) {}

    // Whether the call has returned within `seconds`.
    bool returned(double seconds = 10.0) {
        return testsupport::eventually([this] { return mDone.load(); }, seconds);
    }
    int32_t result() const { return mResult; }
    int32_t tid() const { return mTid; }
    void join() {
        if (mThread.joinable()) mThread.join();
    }

private:
    std::atomic<bool> mDone{false};
    std::atomic<int32_t> mResult{0};
    std::atomic<int32_t> mTid{0};
    std::thread mThread;  // last: it starts once the members it writes exist
};

class EchoProcesses : public ::testing::Test {
protected:
    void TearDown() override {
        mChildren.clear();
        // The daemon survived whatever the test did to it.
        EXPECT_EQ(0, mDaemon.stop());
        for (AsyncCall& call : mCalls) call.join();
    }

    // A service process (see serveEcho); its go() opens the service's gate once.
    testsupport::ChildProcess& startService(const char* name, int offset = 1, int enteredFd = -1,
                                            int maxThreads = -1) {
        mChildren.push_back(testsupport::ChildProcess::fork([=](int ready, int gate) {
            return serveEcho(name, ready, gate, offset, enteredFd, maxThreads);
        }));
        EXPECT_TRUE(mChildren.back().waitReady()) << "service " << name << " did not start";
        return mChildren.back();
    }

    // Runs `body` on a thread of its own; its lambda captures by value what it uses.
    AsyncCall& startCall(std::function<int32_t()> body) {
        mCalls.emplace_back(std::move(body));
        return mCalls.back();
    }

    testsupport::BinderdInstance mDaemon;
    std::deque<testsupport::ChildProcess> mChildren;  // stable references
    std::deque<AsyncCall> mCalls;
};

}  // namespace ipctest
