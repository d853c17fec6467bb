#include <atclient/AT_CmdManager.h>

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "AT_CmdDecoder.h"

AT_CmdManager* AT_CmdManager::m_instance = nullptr;

namespace {

// One stdio call under the stream's lock, then flushed: the text reaches the console
// whole, in order with the program's own printf output, and before the call returns.
void writeThrough(const char* text, bool newLine) {
    flockfile(stdout);
    fputs(text, stdout);
    if (newLine) {
        fputc('\n', stdout);
    }
    fflush(stdout);
    funlockfile(stdout);
}

}  // namespace

AT_CmdManager::AT_CmdManager() : m_pTestSuiteManager(nullptr), m_pDecoder(new AT_CmdDecoder) {}

// The decoder is owned here; the registry is not, and is left alone.
AT_CmdManager::~AT_CmdManager() {
    delete m_pDecoder;
    if (m_instance == this) {
        m_instance = nullptr;
    }
}

AT_CmdManager* AT_CmdManager::GetInstance() {
    return m_instance;
}

void AT_CmdManager::Start() {
    m_pTestSuiteManager = CreateTestSuiteManager();
    if (m_pTestSuiteManager != nullptr) {
        m_pTestSuiteManager->SetupAllTestSuite();
    }
    CmdReceiver();
}

void AT_CmdManager::WriteLog(const char* pText, bool bNewLine) {
    writeThrough(pText != nullptr ? pText : "", bNewLine);
}

void AT_CmdManager::FlushLog() {
    fflush(stdout);
}

void AT_CmdManager::Log(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteLog(text, false);
}

void AT_CmdManager::CmdReceiver() {
    unsigned char chunk[AT_CmdDecoder::kChunkSize];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            MainCmdHandler(chunk, 0);  // the end of the input ends its last line
        }
        if (n <= 0) {
            return;
        }
        MainCmdHandler(chunk, static_cast<unsigned int>(n));
    }
}

AT_TestSuiteManager* AT_CmdManager::CreateTestSuiteManager() {
    // A registry stored beforehand is used as it is, which lets a program supply a derived one.
    if (AT_TestSuiteManager::m_instance == nullptr) {
        AT_TestSuiteManager::m_instance = new AT_TestSuiteManager;
    }
    return AT_TestSuiteManager::m_instance;
}

void AT_CmdManager::StartRecvThread() {
    // The detached thread uses this object, so the manager must outlive the loop.
    std::thread([this] { CmdReceiver(); }).detach();
}

void AT_CmdManager::MainCmdHandler(unsigned char* pData, unsigned int uLength) {
    for (const AT_CmdDecoder::Line& line : m_pDecoder->feed(pData, uLength)) {
        if (line.bValid) {
            RunCommand(line.stCmd);
        } else {
            writeThrough(line.pError, false);
        }
    }
}

void AT_CmdManager::RunCommand(const AT_CMD& stCmd) {
    TestSuite* suite = m_pTestSuiteManager != nullptr ? m_pTestSuiteManager->GetTestSuite(stCmd.iCmdType) : nullptr;
    // Without a registry or suite nothing runs and the result is FAIL.
    bool passed = suite != nullptr && suite->ProcessATCommand(stCmd);
    char result[64];
    snprintf(result, sizeof result, "AT_RESULT %d %d %s\n", stCmd.iCmdType, stCmd.iCmd, passed ? "PASS" : "FAIL");
    writeThrough(result, false);
}
