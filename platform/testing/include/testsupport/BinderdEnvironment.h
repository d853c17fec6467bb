// A private binderd for a whole test binary, with this process's binder thread pool
// started (death notices and events arrive on pool threads). Register it once per
// binary, before its first binder call, through testing::AddGlobalTestEnvironment.
#pragma once

#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <cstdio>
#include <memory>

namespace testsupport {

class BinderdEnvironment : public testing::Environment {
public:
    void SetUp() override {
        setvbuf(stdout, nullptr, _IOLBF, 0);  // log lines reach a capture's peek as they are written
        mBinderd = std::make_unique<BinderdInstance>();
        android::ProcessState::self()->startThreadPool();
    }
    void TearDown() override { mBinderd.reset(); }

private:
    std::unique_ptr<BinderdInstance> mBinderd;
};

}  // namespace testsupport
