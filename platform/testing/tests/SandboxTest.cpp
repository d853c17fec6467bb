// The agent's sandbox runner: the command sees the given /proc/cmdline and /Customer,
// keeps the runner's pid and exit status, and the host sees none of it.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <testsupport/Process.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using testsupport::ChildProcess;

namespace {

// Runs commands through the argument list that testsupport::sandboxed builds and checks the result
// from both sides. The fixture's temporary directory is what the command sees as /Customer, so
// files the command leaves there are how the test learns what happened inside. In the first test a
// FIFO in that directory holds the command still while the host is examined. The last test calls
// the runner directly and does without the fixture. A file that can't be opened reads as "", which
// the polling for the pid file relies on.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory in the system's temporary directory, or "".
std::string temporaryDirectory(const char* prefix) {
    // mkdtemp writes the final name over the six X's in place, so it needs the string's own
    // buffer, not c_str().
    std::string path = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return mkdtemp(&path[0]) != nullptr ? path : "";
}

// lstat doesn't follow links, so a dangling symbolic link counts as existing, while any lstat
// error counts as absent.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns before mDir is set; the test body doesn't run but TearDown does,
        // hence its check for an empty mDir.
        std::string reason = testsupport::sandboxUnavailable();
        if (!reason.empty()) GTEST_SKIP() << reason;
        mDir = temporaryDirectory("sandbox-test");
        ASSERT_FALSE(mDir.empty());
        // mkdtemp makes the directory with mode 0700, which would keep that other user out.
        chmod(mDir.c_str(), 0777);  // for a command run as another user
    }
    void TearDown() override {
        if (!mDir.empty()) std::system(("rm -rf '" + mDir + "'").c_str());
    }

    std::string mDir;
};

// The command inside records what it sees, then waits on a FIFO in /Customer until
// the test has looked at the host.
const char kRecorder[] =
    "cat /proc/cmdline > /Customer/cmdline; ls -a /Customer > /Customer/listing;"
    "echo $$ > /Customer/pid; read go < /Customer/go; echo done > /Customer/done";

struct Identity {
    const char* name;
    bool asNobody;  // through an unprivileged user namespace
};

TEST_F(SandboxTest, CommandSeesGivenCmdlineAndCustomerWhileHostKeepsItsOwn) {
    // Quotes, a space and $HOME show up any word splitting or expansion on the way to
    // /proc/cmdline.
    const std::string text = "console=ttyS0 autotest=true quote=\"a b\" dollar=$HOME";
    const std::string hostCmdline = readFile("/proc/cmdline");
    const std::string hostMounts = readFile("/proc/self/mountinfo");
    const bool hostCustomer = exists("/Customer");
    struct passwd* nobody = getpwnam("nobody");

    for (Identity who : {Identity{"caller", false}, Identity{"nobody", true}}) {
        SCOPED_TRACE(who.name);
        if (who.asNobody && (geteuid() != 0 || nobody == nullptr)) continue;  // the caller's run covers it
        // The second pass reuses the directory: an old pid file would end the wait below at once,
        // and an old FIFO would make mkfifo fail.
        for (const char* f : {"cmdline", "listing", "pid", "done", "go", "given"}) unlink((mDir + "/" + f).c_str());
        std::ofstream(mDir + "/given") << "x";
        ASSERT_EQ(mkfifo((mDir + "/go").c_str(), 0666), 0);

        const std::vector<std::string> argv = testsupport::sandboxed(text, mDir, {"sh", "-c", kRecorder});
        ChildProcess child;
        if (who.asNobody) {
            const uid_t uid = nobody->pw_uid;
            const gid_t gid = nobody->pw_gid;
            child = ChildProcess::fork([&](int, int) {
                std::vector<char*> args;
                for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
                args.push_back(nullptr);
                // Groups and gid go first, because after setuid the process may no longer change
                // them.
                if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return 126;
                execv(args[0], args.data());
                return 127;
            });
        } else {
            child = ChildProcess(argv);
        }
        // The recorder writes pid last before it blocks, so once pid has content, cmdline and
        // listing are complete.
        ASSERT_TRUE(testsupport::eventually([&] { return !readFile(mDir + "/pid").empty(); }, 30.0));

        EXPECT_EQ(readFile(mDir + "/cmdline"), text + "\n");
        // The shell creates listing before ls runs, so it lists itself; pid and done don't exist
        // yet.
        EXPECT_EQ(readFile(mDir + "/listing"), ".\n..\ncmdline\ngiven\ngo\nlisting\n");
        // Equal pids mean that the runner becomes the command by exec, without a fork or a new pid
        // namespace.
        EXPECT_EQ(readFile(mDir + "/pid"), std::to_string(child.pid()) + "\n");
        EXPECT_EQ(readFile("/proc/cmdline"), hostCmdline);
        // The command is still blocked on the FIFO, so its mounts are in place and would show here
        // if they spread to the host.
        EXPECT_EQ(readFile("/proc/self/mountinfo"), hostMounts);
        EXPECT_EQ(exists("/Customer"), hostCustomer);
        EXPECT_FALSE(exists("/Customer/pid"));

        // Opening a FIFO for writing waits for a reader, so this meets the command's own open and
        // then releases it.
        std::ofstream(mDir + "/go") << "go\n";
        EXPECT_EQ(child.wait(), 0);
        EXPECT_EQ(readFile(mDir + "/done"), "done\n");
    }
}

// The options: an empty /proc/cmdline, and a /Customer in which nothing can be made or
// removed (the command exits 0 when it sees both).
TEST_F(SandboxTest, OptionsGiveAnEmptyCmdlineAndAReadOnlyCustomer) {
    std::ofstream(mDir + "/given") << "x";
    testsupport::SandboxOptions options;
    options.cmdlineNewline = false;
    options.customerWritable = false;
    // rm -f ignores only missing files; for an existing file that can't be removed it still fails,
    // so its status is a real test.
    const char check[] =
        "test -f /proc/cmdline && test ! -s /proc/cmdline && test -f /Customer/given &&"
        "! mkfifo /Customer/made 2>/dev/null && ! rm -f /Customer/given 2>/dev/null";
    EXPECT_EQ(ChildProcess(testsupport::sandboxed("", mDir, {"sh", "-c", check}, options)).wait(), 0);
    EXPECT_FALSE(exists(mDir + "/made"));
    EXPECT_TRUE(exists(mDir + "/given"));
    // Each option alone.
    options.customerWritable = true;
    EXPECT_EQ(ChildProcess(testsupport::sandboxed("a b", mDir, {"sh", "-c", "cat /proc/cmdline > /Customer/seen"},
                                                  options))
                  .wait(),
              0);
    EXPECT_EQ(readFile(mDir + "/seen"), "a b");
    // Starting from fresh options restores the newline default, leaving the read-only /Customer as
    // the one change.
    options = testsupport::SandboxOptions();
    options.customerWritable = false;
    EXPECT_NE(ChildProcess(testsupport::sandboxed("", mDir, {"sh", "-c", "mkfifo /Customer/made"}, options)).wait(), 0);
    EXPECT_FALSE(exists(mDir + "/made"));
}

TEST_F(SandboxTest, ExitStatusIsTheCommandsOrTheRunnersOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        int status;
    };
    // The runner's path is taken from a built argument list, so that the malformed command lines
    // below can be put together by hand.
    const std::string sandbox = testsupport::sandboxed("", mDir, {})[0];
    // A status of 2 is the runner's own complaint; a command killed by SIGTERM (15) gives 128 + 15
    // = 143.
    const Case cases[] = {
        {"command's status", testsupport::sandboxed("", mDir, {"sh", "-c", "exit 3"}), 3},
        {"command killed", testsupport::sandboxed("", mDir, {"sh", "-c", "kill -TERM $$"}), 128 + SIGTERM},
        {"command not found", testsupport::sandboxed("", mDir, {"no-such-command-here"}), 127},
        {"no such directory", testsupport::sandboxed("", mDir + "/missing", {"true"}), 2},
        {"no command", {sandbox, "", mDir, "--"}, 2},
        {"no separator", {sandbox, "", mDir, "true"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChildProcess(c.argv).wait(), c.status);
    }
}

// Without the tools it needs the runner says so in one line and exits with 77,
// which tells a caller to skip rather than fail.
TEST(Sandbox, SaysWhatItNeedsWhenItCannotRun) {
    const std::string sandbox = testsupport::sandboxed("", "/", {})[0];
    const std::string dir = temporaryDirectory("sandbox-path");
    ASSERT_FALSE(dir.empty());
    // The new directory is empty, so no tool is found by name; bash itself is therefore given by
    // its full path.
    const std::string command = "PATH='" + dir + "' /bin/bash '" + sandbox + "' --check 2>&1";
    FILE* check = popen(command.c_str(), "r");
    ASSERT_NE(check, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, check) != nullptr) output += buffer;
    // pclose returns a wait status, not an exit code, so it is decoded below.
    const int status = pclose(check);
    rmdir(dir.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 77);
    EXPECT_EQ(output, "agent-sandbox: needs unshare (util-linux, coreutils)\n");
}

}  // namespace
