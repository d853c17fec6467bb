// The agent's suite and facade in this process against a tvsim beside a private
// binderd, on a manual clock: the suite's settles, polls and waits take no real time.
// Each test runs in a process of its own (as CTest runs them): the facade connects
// once per process, as in the agent.
#pragma once

#include <gtest/gtest.h>

#include <platform/Clock.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/Process.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AT_ServiceManager.h"
#include "TestSuite_Direct_Cmd_VEXO.h"

namespace agenttest {

// A manual clock that lets a test act at a sleep of the code under test, as a service
// would act while the agent waits.
class SteppedClock : public platform::ManualClock {
public:
    void sleepMicros(uint64_t micros) override;
    // Runs at every sleep, after the time has advanced.
    std::function<void(uint64_t micros)> onSleep;
};

// The TV manager's line for every input-source switch, as consoleLines() gives it.
constexpr const char* kSwitch = "D/TvManager( pid tid): TvManager setInputSource1111";

// Console lines with the ids of log lines ("W/     tag( 12 34): ") replaced by "( pid tid)".
std::vector<std::string> consoleLines(const std::string& text);

// The lines without the scan tests' waiting lines, whose number follows real time.
std::vector<std::string> withoutWaiting(std::vector<std::string> lines);

// The lines without the timed lock's "This Function Costs Time" warnings. Only for the
// commands run in this process on the stepped clock (AgentTest::run): the lock measures
// that clock, which the waiting main thread moves on by whole seconds, so a binder
// thread held up for a few milliseconds inside a lock "costs" seconds there. Where the
// real clock runs (the agent as a program) the warnings are kept: they show a lock held
// for more than two seconds.
std::vector<std::string> withoutLockWarnings(std::vector<std::string> lines);

// Runs a control command of tvsim (as tvsimctl does) and returns its answer text.
std::string tvsimControl(const std::string& command);

// A tvsim beside the private binderd of the test process.
class Television {
public:
    static constexpr const char* kAllServices = "tv,scan,player,channel,timer";

    Television();
    ~Television();
    // Starts tvsim with `scenario` (JSON, over the built-in one) serving `services`,
    // and waits until they are registered.
    void start(const std::string& scenario = "{}", const std::string& services = kAllServices);
    // Kills tvsim and waits until its services are no longer registered.
    void kill();

private:
    std::string mDir;
    std::vector<std::string> mNames;
    testsupport::ChildProcess mProcess;
};

class AgentTest : public testing::Test {
protected:
    AgentTest();

    void startTelevision(const std::string& scenario = "{}", const std::string& services = Television::kAllServices) {
        mTelevision.start(scenario, services);
    }
    // The facade's initService() on the clock of the test; its console lines.
    std::vector<std::string> connectServices(int expectedResult = 0);

    struct Run {
        bool result;
        std::vector<std::string> lines;
    };
    // One command of the direct-command suite, with its console lines and replies.
    Run run(int cmd, int para0 = 0);

    // Binder pool threads outlive the test (death notices of tvsim arrive while it is
    // torn down) and read the installed clock, so the test's clock is never destroyed.
    SteppedClock& mClock;
    TestSuite_Direct_Cmd_VEXO mSuite;
    // The console of the command that runs, for a clock hook to read.
    testsupport::OutputCapture* mConsole = nullptr;

private:
    platform::ScopedClock mUseClock{&mClock};
    Television mTelevision;
};

}  // namespace agenttest
