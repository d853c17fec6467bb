// The fixture of a client test against a fake service program: startService starts
// the program and waits until its service is registered; after each test the program
// is killed and the test waits until the client class has dropped its lookup (its
// death notice ran), so the next test starts from an empty lookup.
#pragma once

#include <binder/IServiceManager.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>
#include <utils/String16.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeServiceTest : public testing::Test {
protected:
    FakeServiceTest(const char* program, const char* serviceName, std::function<bool()> lookupCleared)
        : mProgram(program), mServiceName(serviceName), mLookupCleared(std::move(lookupCleared)) {}

    void TearDown() override {
        mService = ChildProcess();
        EXPECT_TRUE(eventually(mLookupCleared));
    }

    // With `refuse` the service refuses every connection.
    void startService(bool refuse = false) {
        std::vector<std::string> argv = builtProgram(mProgram);
        if (refuse) argv.push_back("--refuse");
        mService = ChildProcess(argv);
        const android::String16 name(mServiceName);
        ASSERT_TRUE(
            eventually([&] { return android::defaultServiceManager()->checkService(name) != nullptr; }));
    }

    ChildProcess mService;

private:
    const char* mProgram;
    const char* mServiceName;
    std::function<bool()> mLookupCleared;
};

}  // namespace testsupport
