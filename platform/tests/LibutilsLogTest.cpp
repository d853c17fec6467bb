// Debian's libutils logs through the system's writer, not through Debian's liblog
// (which would write to standard error in its own format). Each case makes libutils
// itself log, then reads the lines back from standard output.
#include <utils/RefBase.h>

#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <string>

#include <testsupport/OutputCapture.h>
#include <testsupport/Pattern.h>

namespace {

using testsupport::currentTid;
using testsupport::OutputCapture;
using testsupport::splitLines;

class NeverStrong : public android::RefBase {};

std::string linePrefix(char letter) {
    return std::string(1, letter) + "/ RefBase\\( " + std::to_string(getpid()) + " " +
           std::to_string(currentTid()) + "\\): ";
}

class LibutilsLog : public testing::Test {
protected:
    void TearDown() override {
        OutputCapture quiet;
        delete mObject;
    }

    // The last weak reference goes before any strong one: libutils warns and keeps the object.
    void loseOnlyWeakReference() {
#ifdef __SANITIZE_ADDRESS__
        // libutils never frees the reference counts of such an object, even on delete.
        __lsan::ScopedDisabler libutilsLeaksThem;
#endif
        mObject = new NeverStrong;
        android::wp<NeverStrong> weak(mObject);
    }

    NeverStrong* mObject = nullptr;
};

TEST_F(LibutilsLog, RefBaseWarningComesOutThroughTheSystemWriter) {
    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    loseOnlyWeakReference();
    const std::string stdoutText = out.finish();
    EXPECT_TRUE(testsupport::Pattern(linePrefix('W') + "RefBase: Object at 0x[0-9a-f]+ lost last weak reference "
                                                       "before it had a strong reference\n")
                    .matches(stdoutText))
        << stdoutText;
    EXPECT_EQ(err.finish(), "");
}

// Deleting an object that never had a strong reference makes libutils log a debug line
// and a call stack; the stack needs a working unwinder (empty where there is none).
TEST_F(LibutilsLog, ExplicitDestructionAndItsCallStackComeOutThroughTheSystemWriter) {
    {
        OutputCapture quiet;
        loseOnlyWeakReference();
    }
    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    delete mObject;
    mObject = nullptr;
    const std::vector<std::string> lines = splitLines(out.finish());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(testsupport::Pattern(linePrefix('D') + "RefBase: Explicit destruction.*").matches(lines[0]))
        << lines[0];
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(testsupport::Pattern(linePrefix('D') + "#[0-9]+ pc .*").matches(lines[i])) << lines[i];
    }
    EXPECT_EQ(err.finish(), "");
}

}  // namespace
