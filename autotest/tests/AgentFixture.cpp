/*
 * Runs the agent's suite and facade in the test process against a tvsim child process, with one
 * private binderd for the whole test program. A test starts the television first, then connects
 * the facade and then runs commands: the facade finds its services by name, so they must be
 * registered before it looks. Captured console text is split into lines and stripped of what
 * changes from run to run, so that tests can compare it exactly. Binder threads share the
 * installed clock with the test, which is why clocks are kept for good.
 */
#include "AgentFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <binder/IServiceManager.h>
#include <platform/Console.h>
#include <binder/Parcel.h>
#include <testsupport/Pattern.h>
#include <utils/String16.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "AT_CmdManager_VEXO.h"

using android::defaultServiceManager;
using android::sp;
using android::String16;
using android::String8;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace agenttest {

namespace {

class BinderEnvironment : public testing::Environment {
public:
    void SetUp() override { mBinderd = std::make_unique<testsupport::BinderdInstance>(); }
    void TearDown() override { mBinderd.reset(); }

private:
    std::unique_ptr<testsupport::BinderdInstance> mBinderd;
};
// Googletest takes ownership of the environment, so nothing here deletes it. Registering it from a
// static initialiser puts it in place before the tests are started.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new BinderEnvironment);

const char* registeredName(const std::string& service) {
    if (service == "tv") return "zorva.TvManager";
    if (service == "scan") return "zorva.ScanManagerImpl";
    if (service == "player") return "zorva.PlayerImpl";
    if (service == "channel") return "zorva.channelManager";
    // Whatever is not one of the four names above counts as the timer manager, so a new service
    // needs a line of its own or start() would wait for the wrong name.
    return "zorva.TimerManager";
}

bool registered(const char* name) {
    return defaultServiceManager()->checkService(String16(name)) != nullptr;
}

}  // namespace

void SteppedClock::sleepMicros(uint64_t micros) {
    ManualClock::sleepMicros(micros);
    // The hook runs on the sleeping thread, so the code under test goes on only once the hook has
    // returned.
    if (onSleep) onSleep(micros);
}

std::vector<std::string> consoleLines(const std::string& text) {
    static const testsupport::Pattern ids(R"(\( \d+ \d+\): )");
    std::vector<std::string> lines = testsupport::splitLines(text);
    for (std::string& line : lines) line = ids.replace(line, "( pid tid): ");
    return lines;
}

std::vector<std::string> withoutWaiting(std::vector<std::string> lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("Scan Waiting Event...") != std::string::npos; }),
                lines.end());
    return lines;
}

std::vector<std::string> withoutLockWarnings(std::vector<std::string> lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) {
                                   // With a start position of 0, rfind can match only at the
                                   // beginning of the line, which makes this a prefix test.
                                   return l.rfind("[Warning]", 0) == 0 &&
                                          l.find("This Function Costs Time") != std::string::npos;
                               }),
                lines.end());
    return lines;
}

// Failures come back as text ("no tvsim", "no answer"), so a test that compares the answer shows
// them in its message.
std::string tvsimControl(const std::string& command) {
    sp<android::IBinder> object = defaultServiceManager()->checkService(String16("tvsim.control"));
    if (object == nullptr) return "no tvsim";
    android::Parcel data, reply;
    data.writeInterfaceToken(String16("tvsim.IControl"));
    data.writeString8(String8(command.c_str()));
    if (object->transact(1, data, &reply) != android::NO_ERROR) return "no answer";
    // An integer precedes the text in the reply and has to be read to reach the string.
    reply.readInt32();
    return reply.readString8().c_str();
}

Television::Television() {
    // mkdtemp overwrites the six X characters in place, so this must be a writable array.
    char dir[] = "/tmp/agent-tvsim-XXXXXX";
    mDir = mkdtemp(dir);
}

Television::~Television() {
    // Members are destroyed only after this body, so the process is given up here, before its
    // directory goes. rmdir removes only an empty directory, hence the unlink before it.
    mProcess = ChildProcess();
    unlink((mDir + "/scenario.json").c_str());
    rmdir(mDir.c_str());
}

void Television::start(const std::string& scenario, const std::string& services) {
    const std::string path = mDir + "/scenario.json";
    // The temporary stream is closed at the end of this statement, so the scenario is complete on
    // disk before tvsim starts.
    std::ofstream(path) << scenario;
    std::vector<std::string> argv = builtProgram("tvsim");
    argv.insert(argv.end(), {"--scenario", path, "--services", services});
    mProcess = ChildProcess(argv);
    mNames.clear();
    std::stringstream list(services);
    for (std::string s; std::getline(list, s, ',');) mNames.push_back(registeredName(s));
    ASSERT_TRUE(eventually(
        [&] {
            if (!registered("tvsim.control")) return false;
            for (const std::string& name : mNames)
                if (!registered(name.c_str())) return false;
            return true;
        },
        20.0));
}

void Television::kill() {
    mProcess.kill();
    mProcess.wait();
    ASSERT_TRUE(eventually([&] {
        // Only this object's own services are awaited. The name tvsim.control is left out because
        // another Television may hold it by now.
        for (const std::string& name : mNames)
            if (registered(name.c_str())) return false;
        return true;
    }));
}

namespace {
// Every clock a test installed, kept reachable until the process ends.
SteppedClock& keptClock() {
    // The vector is never deleted either, so no static destructor takes it away while binder
    // threads still run at exit.
    static auto* const kept = new std::vector<SteppedClock*>;
    kept->push_back(new SteppedClock);
    return *kept->back();
}
}  // namespace

AgentTest::AgentTest() : mClock(keptClock()) {
    // Lines of the binder threads reach the console as they are printed, as in the agent.
    platform::initConsole();
    // The suite's replies go through the harness of this process.
    AT_CmdManager_VEXO::GetInstance();
}

std::vector<std::string> AgentTest::connectServices(int expectedResult) {
    int result = 0;
    std::string text = testsupport::captureStdout([&] { result = AT_ServiceManager::GetInstance()->initService(); });
    EXPECT_EQ(result, expectedResult);
    return consoleLines(text);
}

AgentTest::Run AgentTest::run(int cmd, int para0) {
    AT_CMD command = {};
    command.iCmdType = EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD;
    command.iCmd = cmd;
    command.pnCmdPara[0] = para0;
    Run r{false, {}};
    testsupport::OutputCapture console;
    // The pointer refers to a local object, so it is set only around the command and cleared
    // before the capture is finished.
    mConsole = &console;
    r.result = mSuite.ProcessATCommand(command);
    mConsole = nullptr;
    // The stepped clock makes the lock's warnings noise (see withoutLockWarnings).
    r.lines = withoutLockWarnings(consoleLines(console.finish()));
    return r;
}

}  // namespace agenttest
