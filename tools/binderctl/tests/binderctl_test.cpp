// binderctl as a program, against a private binderd, a tvsim and a small service of
// this process that answers every call with the request's own bytes. On the kernel's
// driver (see BinderdInstance) the same cases run there, and `ps` reads the driver's state.
#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>

#include <gtest/gtest.h>

#include <testsupport/Pattern.h>
#include <testsupport/Process.h>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;
using testsupport::BinderdInstance;
using testsupport::builtProgram;
using testsupport::ChildProcess;
using testsupport::eventually;

namespace {

// Serves as both user and group id when a child gives up root.
constexpr uid_t kNobody = 65534;

// Answers a call with its request data, byte for byte; code kHold (sent one-way) waits
// until the test opens the gate.
class Mirror : public android::BBinder {
public:
    // The one-way test passes this code as the text "9", so the two must stay equal. Other codes,
    // such as 7, are echoed.
    static constexpr uint32_t kHold = 9;

    // BBinder answers INTERFACE_TRANSACTION with this. binderctl copies it into the token, so it
    // shapes the first 16 bytes of each echoed request.
    const String16& getInterfaceDescriptor() const override { return mDescriptor; }

    // Opens the gate for good: nothing sets mOpen back, so later kHold calls return at once. The
    // flag changes under the lock so that a call about to wait can't miss it.
    void open() {
        std::lock_guard<std::mutex> guard(mLock);
        mOpen = true;
        mChanged.notify_all();
    }
    int holding() {
        std::lock_guard<std::mutex> guard(mLock);
        return mHolding;
    }
    uint32_t lastFlags() {
        std::lock_guard<std::mutex> guard(mLock);
        return mLastFlags;
    }

protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        // The descriptor query that binderctl sends before each call leaves here, before
        // mLastFlags is set, so lastFlags() tells only of real calls.
        if (code == INTERFACE_TRANSACTION) return BBinder::onTransact(code, data, reply, flags);
        std::unique_lock<std::mutex> guard(mLock);
        mLastFlags = flags;
        if (code == kHold) {
            ++mHolding;
            // Waiting releases the lock, so holding() and lastFlags() can be called from the test
            // thread while a call is held.
            mChanged.wait(guard, [this] { return mOpen; });
            --mHolding;
            return android::NO_ERROR;
        }
        return reply->appendFrom(&data, 0, data.dataSize());
    }

private:
    const String16 mDescriptor{"t.E"};
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mOpen = false;
    int mHolding = 0;
    uint32_t mLastFlags = 0;
};

// A plain pointer for the tests; the environment's mMirror holds the reference that keeps the
// object alive.
Mirror* gMirror = nullptr;

class BinderEnvironment : public testing::Environment {
public:
    // The order matters: binderd has to exist before ProcessState connects to it, and the mirror
    // is registered last. The thread pool serves the calls that binderctl processes make to the
    // mirror, since the test thread is busy waiting for those processes.
    void SetUp() override {
        mBinderd = std::make_unique<BinderdInstance>();
        android::ProcessState::self()->startThreadPool();
        gMirror = new Mirror;
        mMirror = gMirror;
        ASSERT_EQ(android::defaultServiceManager()->addService(String16("t.mirror"), mMirror), android::NO_ERROR);
    }
    void TearDown() override { mBinderd.reset(); }

private:
    std::unique_ptr<BinderdInstance> mBinderd;
    sp<Mirror> mMirror;
};
// Initialised before main() runs, so the environment is registered in time for the first test.
// GoogleTest owns and deletes it.
testing::Environment* const gBinder = testing::AddGlobalTestEnvironment(new BinderEnvironment);

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory under the test's temporary folder.
std::string temporaryDir(const char* prefix) {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer. An empty result means
    // the directory could not be made.
    std::string path = testing::TempDir() + prefix + "-XXXXXX";
    return mkdtemp(&path[0]) != nullptr ? path : std::string();
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A binderctl run in the background, its output in files; `asUser` (when not root)
// is the user it runs as, `environment` ("NAME=VALUE", or "NAME=" to unset) what its
// environment has beyond this process's.
class Binderctl {
public:
    explicit Binderctl(std::vector<std::string> args, uid_t asUser = 0, std::vector<std::string> environment = {}) {
        mDir = temporaryDir("binderctl-test");
        std::vector<std::string> argv = builtProgram("binderctl");
        argv.insert(argv.end(), args.begin(), args.end());
        // Everything the child needs is made before the fork.
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(&a[0]);
        cargv.push_back(nullptr);
        const std::string out = mDir + "/out", err = mDir + "/err";
        mProcess = ChildProcess::fork([&](int, int) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || dup2(o, STDOUT_FILENO) < 0 || dup2(e, STDERR_FILENO) < 0) return 120;
            if (asUser != 0 && (setgroups(0, nullptr) != 0 || setgid(asUser) != 0 || setuid(asUser) != 0))
                return 121;
            for (std::string& setting : environment) {
                const size_t eq = setting.find('=');
                setting[eq] = '\0';
                if (eq + 1 == setting.size()) unsetenv(setting.c_str());
                else setenv(setting.c_str(), setting.c_str() + eq + 1, 1);
            }
            execvp(cargv[0], cargv.data());
            return 127;
        });
    }
    ~Binderctl() { std::system(("rm -rf '" + mDir + "'").c_str()); }

    pid_t pid() const { return mProcess.pid(); }
    bool running() const { return mProcess.running(); }
    Outcome wait() {
        // The output is read only after the process has ended, so it is complete.
        const int status = mProcess.wait();
        return {status, readFile(mDir + "/out"), readFile(mDir + "/err")};
    }

private:
    std::string mDir;
    ChildProcess mProcess;
};

Outcome binderctl(std::vector<std::string> args, uid_t asUser = 0, std::vector<std::string> environment = {}) {
    return Binderctl(std::move(args), asUser, std::move(environment)).wait();
}

// One tvsim serving the TV and channel managers for the suite.
class BinderctlTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> argv = builtProgram("tvsim");
        argv.insert(argv.end(), {"--services", "tv,channel"});
        sTvsim = new ChildProcess(argv);
        // tvsim.control is the newest name in the list that the first test expects, so once it is
        // found, the TV and channel managers are registered too.
        ASSERT_EQ(binderctl({"wait", "tvsim.control", "--timeout", "20"}).status, 0);
    }
    static void TearDownTestSuite() {
        delete sTvsim;
        sTvsim = nullptr;
        // Its services are gone once binderd has seen it die.
        EXPECT_TRUE(eventually([] { return binderctl({"check", "tvsim.control"}).status == 1; }));
    }
    static ChildProcess* sTvsim;
};
ChildProcess* BinderctlTest::sTvsim = nullptr;

TEST_F(BinderctlTest, ListShowsEveryServiceWithItsDescriptorNewestFirst) {
    // The count and order are exact. The mirror comes last because the environment registered it
    // before tvsim started, and names that later tests add, such as t.late, must not be present
    // when this runs.
    const Outcome run = binderctl({"list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Found 4 services:\n"
              "0\ttvsim.control: [tvsim.IControl]\n"
              "1\tzorva.channelManager: [zorva.IChannelManagerService]\n"
              "2\tzorva.TvManager: [zorva.ITvManagerService]\n"
              "3\tt.mirror: [t.E]\n");
}

TEST_F(BinderctlTest, CheckAndWaitTellWhetherANameIsRegistered) {
    // The unregistered name with a 0.2 s limit shows the time-out status, while -1 is refused by
    // the parser and never reaches the wait.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"check", "zorva.TvManager"}, 0, "Service zorva.TvManager: found\n", ""},
        {{"check", "zorva.PlayerImpl"}, 1, "Service zorva.PlayerImpl: not found\n", ""},
        {{"wait", "zorva.TvManager"}, 0, "", ""},
        {{"wait", "zorva.PlayerImpl", "--timeout", "0.2"}, 3, "", "binderctl: zorva.PlayerImpl not registered after 0.2 s\n"},
        {{"wait", "zorva.PlayerImpl", "--timeout", "-1"}, 2, "", ""},
    };
    for (const auto& c : cases) {
        const Outcome run = binderctl(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[1];
        // The text of a usage error comes from the command-line library, so only its status is
        // compared.
        if (c.status != 2) {
            EXPECT_EQ(run.err, c.err) << c.args[1];
        }
    }
}

TEST_F(BinderctlTest, WaitReturnsOnceTheNameIsRegistered) {
    // Started before the name exists. It has no time limit, so its end with status 0 can only come
    // from the registration that follows.
    Binderctl waiting({"wait", "t.late"});
    ASSERT_TRUE(waiting.running());
    sp<android::IBinder> late = new android::BBinder;
    ASSERT_EQ(android::defaultServiceManager()->addService(String16("t.late"), late), android::NO_ERROR);
    EXPECT_EQ(waiting.wait().status, 0);
}

// The mirror answers the request itself: the interface token of its descriptor "t.E",
// then each value as the parcel lays it out, written out here by hand.
TEST_F(BinderctlTest, CallWritesTheTokenAndTheValuesAndPrintsTheReplyAsWords) {
    // How to read the words, on a little-endian host: the token holds the length 3 and then UTF-16
    // text, so 't' (74) and '.' (2e) share 002e0074, and 'E' shares its word with the terminator.
    // 64-bit values show their low word first: 0x100000002 is 00000002 00000001, and the double -2
    // is 00000000 c0000000. The float 1.5 is 3fc00000.
    const struct {
        std::vector<std::string> values;
        std::string out;
    } cases[] = {
        // The token alone: 16 bytes, one line.
        {{}, "Result: Parcel(00000100 00000003 002e0074 00000045 '........t...E...')\n"},
        // 32 bytes are still one line; 36 below are not.
        {{"i32", "1", "i32", "2", "i32", "3", "i32", "4"},
         "Result: Parcel(00000100 00000003 002e0074 00000045 00000001 00000002 00000003 00000004 "
         "'........t...E...................')\n"},
        {{"i32", "-1", "i64", "0x100000002", "f", "1.5", "d", "-2", "s16", "hi", "s8", "ok", "null"},
         "Result: Parcel(\n"
         "    0x00000000: 00000100 00000003 002e0074 00000045 '........t...E...'\n"
         "    0x00000010: ffffffff 00000002 00000001 3fc00000 '...............?'\n"
         "    0x00000020: 00000000 c0000000 00000002 00690068 '............h.i.'\n"
         "    0x00000030: 00000000 00000002 00006b6f 73622a85 '........ok...*bs'\n"
         "    0x00000040: 0000017f 00000000 00000000 00000000 '................'\n"
         "    0x00000050: 00000000                            '....            ')\n"},
        // The ends of each integer width; an empty String8 is its length word alone.
        {{"i32", "0xffffffff", "i32", "-2147483648", "i64", "-9223372036854775808", "s8", ""},
         "Result: Parcel(\n"
         "    0x00000000: 00000100 00000003 002e0074 00000045 '........t...E...'\n"
         "    0x00000010: ffffffff 80000000 00000000 80000000 '................'\n"
         "    0x00000020: 00000000                            '....            ')\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"call", "t.mirror", "7"};
        args.insert(args.end(), c.values.begin(), c.values.end());
        const Outcome run = binderctl(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        // The call was synchronous, so the mirror has already stored its flags by now.
        EXPECT_EQ(gMirror->lastFlags() & android::IBinder::FLAG_ONEWAY, 0u);
    }

    const Outcome oneway = binderctl({"call", "t.mirror", "7", "i32", "1", "--oneway"});
    EXPECT_EQ(oneway.status, 0) << oneway.err;
    EXPECT_EQ(oneway.out, "");
    // binderctl may exit before the mirror has run, hence the polling. The loop above left the
    // one-way bit clear, so seeing it set proves that this call arrived.
    EXPECT_TRUE(eventually([] { return (gMirror->lastFlags() & android::IBinder::FLAG_ONEWAY) != 0; }));
}

// CONNECT of the TV manager's entry (code 1, a binder for the client's callback; null
// here) answers the client's own ITvManager: one handle object, the second handle
// binderctl holds after the entry's.
TEST_F(BinderctlTest, CallOfTheTvManagerEntryAnswersAHandleOfItsMainInterface) {
    const Outcome run = binderctl({"call", "zorva.TvManager", "1", "null"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Result: Parcel(73682a85 0000017f 00000002 00000000 00000000 00000000 '.*hs....................'\n"
              "Object #0 @ 0x0: 'sh*' = 0x2)\n");
}

TEST_F(BinderctlTest, CallFailuresAndBadArgumentsExitWithTheirStatus) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of it
    } cases[] = {
        {{"call", "zorva.TvManager", "2"}, 1,
         "binderctl: call zorva.ITvManagerService (2) failed: UNKNOWN_TRANSACTION (-74)\n"},
        {{"call", "no.such", "1"}, 1, "binderctl: service no.such not found\n"},
        {{"call", "t.mirror", "x7"}, 2, "'x7' is not a transaction code"},
        {{"call", "t.mirror", "0x100000000"}, 2, "is not a transaction code"},
        {{"call", "t.mirror", "1", "i33", "1"}, 2, "unknown value kind 'i33'"},
        {{"call", "t.mirror", "1", "i32"}, 2, "'i32' needs a value"},
        {{"call", "t.mirror", "1", "i32", "4294967296"}, 2, "'4294967296' is not a i32 value"},
        {{"call", "t.mirror", "1", "i32", "-2147483649"}, 2, "is not a i32 value"},
        {{"call", "t.mirror", "1", "i32", "0x"}, 2, "is not a i32 value"},
        {{"call", "t.mirror", "1", "i32", "010x"}, 2, "is not a i32 value"},
        {{"call", "t.mirror", "1", "i64", "18446744073709551616"}, 2, "is not a i64 value"},
        {{"call", "t.mirror", "1", "f", "1.5x"}, 2, "'1.5x' is not a float"},
        {{"call", "t.mirror", "1", "d", ""}, 2, "is not a double"},
        {{"call", "t.mirror"}, 2, "CODE is required"},
        {{"frobnicate"}, 2, ""},
        {{}, 2, ""},
    };
    for (const auto& c : cases) {
        const Outcome run = binderctl(c.args);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(run.status, c.status) << line << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << line << run.err;
    }
    EXPECT_EQ(binderctl({"call", "--help"}).status, 0);
}

// Both run on either transport: the device the fixture may have chosen is taken away,
// or replaced by one that is not there.
TEST(BinderctlProgram, WithoutBinderdEveryCommandSaysSoInOneLineAndExits2) {
    const std::string dir = temporaryDir("binderctl-none");
    const std::string socket = dir + "/socket";
    for (const char* command : {"list", "ps"}) {
        const Outcome run = binderctl({"--socket", socket, command}, 0, {"BINDER_DEVICE="});
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.err, "binderctl: cannot reach binderd (--socket or BINDER_SOCKET names its socket)\n");
    }
    rmdir(dir.c_str());
}

TEST(BinderctlProgram, WithABinderDeviceThatCannotBeOpenedEveryCommandSaysSoInOneLineAndExits2) {
    const std::string dir = temporaryDir("binderctl-none");
    const std::string device = dir + "/binder";
    for (const char* command : {"list", "ps"}) {
        const Outcome run = binderctl({command}, 0, {"BINDER_DEVICE=" + device});
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.err, "binderctl: cannot use the binder device " + device +
                               ": No such file or directory (BINDER_DEVICE names it)\n");
    }
    rmdir(dir.c_str());
}

// The rows of one table of `binderctl ps`: the lines after its title up to the next title.
std::vector<std::string> table(const std::string& ps, const std::string& title) {
    std::vector<std::string> rows;
    std::istringstream lines(ps);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        // Rows are indented and titles are not, so a line that starts with anything but a blank
        // ends the current table. Titles are compared by prefix, so "CALLS IN FLIGHT" matches
        // despite the note behind it.
        if (!line.empty() && line[0] != ' ') {
            in = line.compare(0, title.size(), title) == 0;
            continue;
        }
        // The column headings are indented too and count as a row; an empty table therefore gives
        // exactly one row, "  (none)".
        if (in) rows.push_back(line);
    }
    return rows;
}

std::string psOutput() {
    const Outcome run = binderctl({"ps"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// On the kernel's driver `ps` reads debugfs, which only root may.
#define SKIP_UNLESS_PS_CAN_READ_THE_DRIVER()                                         \
    do {                                                                             \
        if (BinderdInstance::onKernel() && geteuid() != 0)                           \
            GTEST_SKIP() << "ps on the kernel's driver reads debugfs: needs root";   \
    } while (0)

// The call rows that match `pattern` (a regex over the whole row).
std::vector<std::string> rowsMatching(const std::vector<std::string>& rows, const std::string& pattern) {
    std::vector<std::string> found;
    const testsupport::Pattern re(pattern);
    for (const std::string& row : rows)
        if (re.matches(row)) found.push_back(row);
    return found;
}

// binderd hands the call to a thread of the stopped process and times it; the driver
// queues it for the process, whose stopped threads wait for nothing, and keeps no time.
// The call is binderctl's first one to the service: it asks for the interface.
TEST_F(BinderctlTest, PsShowsACallToAStoppedServiceWithItsCallerTargetAndTimeWaited) {
    SKIP_UNLESS_PS_CAN_READ_THE_DRIVER();
    const bool kernel = BinderdInstance::onKernel();
    // A call answered first: tvsim's pool is up and has a thread idle for the next call.
    const Outcome warm = binderctl({"call", "tvsim.control", "1", "s8", "clients"});
    ASSERT_EQ(warm.status, 0) << warm.err;
    const std::string tvsim = std::to_string(sTvsim->pid());
    sTvsim->kill(SIGSTOP);
    struct Resume {
        ~Resume() { BinderctlTest::sTvsim->kill(SIGCONT); }
    } resume;
    Binderctl caller({"call", "zorva.TvManager", "1", "null", "--timeout", "60"});
    const std::string from = std::to_string(caller.pid());
    // caller/thread  target/thread  code  state  waited  service
    const std::string row =
        kernel ? "  " + from + "/" + from + " .* " + tvsim + R"( tvsim \(stopped\) +queued +-  zorva\.TvManager +_NTF)"
               : "  " + from + "/0 .* " + tvsim +
                     R"(/\d+ tvsim \(stopped\) +in hand +\d+\.\d{3} s  zorva\.TvManager +\S+)";
    std::string ps;
    ASSERT_TRUE(eventually([&] {
        ps = psOutput();
        return rowsMatching(table(ps, "CALLS IN FLIGHT"), row).size() == 1;
    })) << ps;
    EXPECT_TRUE(caller.running());
    // The stopped process has the call in hand on one of its threads (binderd), or no
    // thread busy or waiting for work (the driver).
    const std::vector<std::string> tvsimRow = rowsMatching(
        table(ps, "PROCESSES"), " +" + tvsim + (kernel ? R"( +\d+ +\d+ +0 +0 +\d+ +\d+  .*)" : R"( +\d+ +\d+ +1 +\d+ +\d+ +\d+  .*)"));
    EXPECT_EQ(tvsimRow.size(), 1u) << ps;

    sTvsim->kill(SIGCONT);
    const Outcome answered = caller.wait();
    EXPECT_EQ(answered.status, 0) << answered.err;
    EXPECT_NE(answered.out.find("Object #0 @ 0x0: 'sh*' = 0x2)"), std::string::npos) << answered.out;
    EXPECT_EQ(table(psOutput(), "CALLS IN FLIGHT"), std::vector<std::string>{"  (none)"});
}

// The driver's state shows the one-way call in hand only as a buffer the process has not
// freed, with no thread: on the kernel only those queued behind it show.
TEST_F(BinderctlTest, PsShowsTheOneWayCallInHandAndThoseQueuedBehindIt) {
    SKIP_UNLESS_PS_CAN_READ_THE_DRIVER();
    struct Open {
        ~Open() { gMirror->open(); }
    } open;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(binderctl({"call", "t.mirror", "9", "--oneway"}).status, 0);
    ASSERT_TRUE(eventually([] { return gMirror->holding() == 1; }));
    const std::string ps = psOutput();
    const std::string self = std::to_string(getpid());
    if (BinderdInstance::onKernel()) {
        EXPECT_EQ(table(ps, "CALLS IN FLIGHT"), std::vector<std::string>{"  (none)"}) << ps;
    } else {
        EXPECT_EQ(rowsMatching(table(ps, "CALLS IN FLIGHT"),
                               R"(  \(one-way\) +)" + self + R"(/\d+ .* in hand +\d+\.\d{3} s  t\.mirror +9)")
                      .size(),
                  1u)
            << ps;
    }
    EXPECT_EQ(rowsMatching(table(ps, "ONE-WAY CALLS QUEUED"), "  " + self + R"( .* 0x[0-9a-f]{16} +2  t\.mirror)")
                  .size(),
              1u)
        << ps;
    gMirror->open();
    EXPECT_TRUE(eventually([] { return table(psOutput(), "ONE-WAY CALLS QUEUED") == std::vector<std::string>{"  (none)"}; }));
}

// The code of the TV manager's main interface that answers the current input source;
// its calls carry the interface token and nothing else.
constexpr uint32_t kGetCurrentInputSource = 9;

status_t getCurrentInputSource(const sp<android::IBinder>& tv) {
    Parcel data, reply;
    data.writeInterfaceToken(String16("zorva.ITvManager"));
    return tv->transact(kGetCurrentInputSource, data, &reply);
}

// A call hung in a stopped tvsim is named by the service that handed out the object it
// goes to and by its interface and method, on the direct path and through binderd alike.
// The driver's state names neither the interface nor the service that handed the object
// out: on the kernel both calls show queued with their caller's thread and code alone.
TEST_F(BinderctlTest, PsNamesTheServiceAndMethodOfCallsHungInAStoppedService) {
    SKIP_UNLESS_PS_CAN_READ_THE_DRIVER();
    const bool kernel = BinderdInstance::onKernel();
    const sp<android::IBinder> entry = android::defaultServiceManager()->checkService(String16("zorva.TvManager"));
    ASSERT_NE(entry, nullptr);
    Parcel request, connected;
    request.writeInterfaceToken(String16("zorva.ITvManagerService"));
    request.writeStrongBinder(nullptr);
    ASSERT_EQ(entry->transact(1, request, &connected), android::NO_ERROR);
    const sp<android::IBinder> tv = connected.readStrongBinder();
    ASSERT_NE(tv, nullptr);

    // `direct` has made one call, which gave it the route: its next goes on the direct path.
    // `daemon` has made none, so its first goes through binderd.
    std::promise<void> routed, go;
    std::shared_future<void> started = go.get_future().share();
    std::thread direct([&] {
        EXPECT_EQ(getCurrentInputSource(tv), android::NO_ERROR);
        routed.set_value();
        started.wait();
        EXPECT_EQ(getCurrentInputSource(tv), android::NO_ERROR);
    });
    std::thread daemon([&] {
        started.wait();
        EXPECT_EQ(getCurrentInputSource(tv), android::NO_ERROR);
    });
    routed.get_future().wait();
    std::string ps;
    {
        testsupport::Stopped stopped(sTvsim->pid());
        EXPECT_TRUE(stopped.stopped);
        go.set_value();
        const std::string hung = R"( +\d+\.\d{3} s  zorva\.TvManager +zorva\.ITvManager\.TVMANAGER_GET_CURRENT_INPUT_SOURCE \(9\))";
        const std::string self = "  " + std::to_string(getpid()) + R"(/\d+ .* )" + std::to_string(sTvsim->pid());
        EXPECT_TRUE(eventually([&] {
            ps = psOutput();
            const std::vector<std::string> calls = table(ps, "CALLS IN FLIGHT");
            if (kernel) return rowsMatching(calls, self + R"( tvsim \(stopped\) +queued +-  - +9)").size() == 2;
            return rowsMatching(calls, self + R"(.* tvsim \(stopped\) +direct)" + hung).size() == 1 &&
                   rowsMatching(calls, self + R"(.* tvsim \(stopped\) +(in hand|queued))" + hung).size() == 1;
        })) << ps;
    }
    direct.join();
    daemon.join();
}

// A query that a stopped service does not answer ends at its time-out, and the call it
// abandoned keeps no thread of the service busy once the service runs again.
TEST_F(BinderctlTest, QueriesGiveUpOnAStoppedServiceAndLeaveNoThreadOfItBusy) {
    SKIP_UNLESS_PS_CAN_READ_THE_DRIVER();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"list", "--timeout", "2"}, "binderctl: no answer from tvsim.control (asked for its interface) within 2 s\n"},
        {{"call", "zorva.TvManager", "1", "null", "--timeout", "0.5"},
         "binderctl: no answer from zorva.TvManager (asked for its interface) within 0.5 s\n"},
    };
    const std::string tvsim = std::to_string(sTvsim->pid());
    for (const auto& c : cases) {
        {
            testsupport::Stopped stopped(sTvsim->pid());
            const auto start = std::chrono::steady_clock::now();
            const Outcome run = binderctl(c.args);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(run.status, 3) << c.args[0];
            EXPECT_EQ(run.err, c.err);
            EXPECT_LT(took, std::stod(c.args.back()) + 10) << c.args[0];
        }
        // pid uid threads busy: no busy thread, no call left in flight.
        std::string ps;
        EXPECT_TRUE(eventually([&] {
            ps = psOutput();
            return rowsMatching(table(ps, "PROCESSES"), " +" + tvsim + R"( +\d+ +\d+ +0 +\d+ +\d+ +\d+  tvsim)").size() == 1 &&
                   table(ps, "CALLS IN FLIGHT") == std::vector<std::string>{"  (none)"};
        })) << c.args[0] << "\n" << ps;
    }
    EXPECT_EQ(binderctl({"list", "--timeout", "0"}).status, 2);
}

std::vector<std::string> deathFixture(const char* role, const char* name) {
    std::vector<std::string> argv = builtProgram("death_fixture");
    argv.insert(argv.end(), {role, name});
    return argv;
}

TEST_F(BinderctlTest, PsShowsADeathNoticeThatWaitsForAHolderWithoutBinderThreads) {
    SKIP_UNLESS_PS_CAN_READ_THE_DRIVER();
    ChildProcess owner(deathFixture("own", "t.mortal"));
    ASSERT_EQ(binderctl({"wait", "t.mortal", "--timeout", "20"}).status, 0);
    ChildProcess holder(deathFixture("hold", "t.mortal"));
    const std::string pid = std::to_string(holder.pid());
    // pid uid threads busy idle objects handles: the holder has its one handle.
    const std::string holding = " +" + pid + R"( +\d+ +\d+ +\d+ +\d+ +\d+ +1  .*)";
    std::string ps;
    ASSERT_TRUE(eventually([&] {
        ps = psOutput();
        return rowsMatching(table(ps, "PROCESSES"), holding).size() == 1;
    })) << ps;
    EXPECT_EQ(table(ps, "DEATH NOTICES PENDING"), std::vector<std::string>{"  (none)"});

    owner.kill();
    EXPECT_EQ(owner.wait(), 128 + SIGKILL);
    ASSERT_TRUE(eventually([&] {
        ps = psOutput();
        return rowsMatching(table(ps, "DEATH NOTICES PENDING"), "  " + pid + " .* +1  queued").size() == 1;
    })) << ps;
    EXPECT_TRUE(holder.running());
}

TEST_F(BinderctlTest, PsIsRefusedToOtherUsersAndAnsweredToBinderdsOwn) {
    if (BinderdInstance::onKernel()) GTEST_SKIP() << "binderd's own status transaction: the kernel's driver has none";
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run binderctl as another user";
    const Outcome refused = binderctl({"ps"}, kNobody);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("PERMISSION_DENIED (-1)"), std::string::npos) << refused.err;

    // A binderd of that user answers the same user.
    ChildProcess own = ChildProcess::fork([](int, int) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 20;
        BinderdInstance binderd;
        const Outcome run = binderctl({"--socket", binderd.socketPath(), "ps"});
        return run.status == 0 && run.out.find("PROCESSES\n") == 0 ? 0 : 21;
    });
    EXPECT_EQ(own.wait(), 0);
}

// On the driver another user is refused by debugfs itself, and told what ps needs.
TEST_F(BinderctlTest, PsOnTheKernelTellsAnotherUserWhatItNeeds) {
    if (!BinderdInstance::onKernel()) GTEST_SKIP() << "the kernel's driver only (binderd's rule is tested above)";
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run binderctl as another user";
    const Outcome refused = binderctl({"ps"}, kNobody);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "binderctl: ps on the kernel's binder driver reads /sys/kernel/debug/binder/state, which "
                           "needs debugfs mounted at /sys/kernel/debug and root (Permission denied)\n");
}

}  // namespace
