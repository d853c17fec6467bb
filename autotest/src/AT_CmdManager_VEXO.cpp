#include "AT_CmdManager_VEXO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <platform/Clock.h>

#include "AT_ServiceManager.h"
#include "AT_TestSuiteManager_VEXO.h"

namespace {

constexpr size_t kChunkSize = 128;
constexpr size_t kCmdLineSize = 1024;
constexpr mode_t kPipeMode = 0777;

}  // namespace

AT_CmdManager* AT_CmdManager_VEXO::GetInstance() {
    if (AT_CmdManager::m_instance == nullptr) {
        AT_CmdManager::m_instance = new AT_CmdManager_VEXO;
    }
    return AT_CmdManager::m_instance;
}

AT_CmdManager_VEXO::~AT_CmdManager_VEXO() {}

AT_TestSuiteManager* AT_CmdManager_VEXO::CreateTestSuiteManager() {
    return AT_TestSuiteManager_VEXO::GetInstance();
}

void AT_CmdManager_VEXO::Start() {
    m_pTestSuiteManager = CreateTestSuiteManager();
    m_pTestSuiteManager->SetupAllTestSuite();
    // The loop starts even when a service is missing; initService() has said which.
    AT_ServiceManager::GetInstance()->initService();
    AT_CmdManager::GetInstance()->CmdReceiver();
}

void AT_CmdManager_VEXO::createPipeFile() {
    unlink(kPipePath);
    if (mkfifo(kPipePath, kPipeMode) != 0) {
        puts("failed to make autotest fifo ");
    } else {
        puts("make autotest fifo OK ");
    }
}

void AT_CmdManager_VEXO::CmdReceiver() {
    createPipeFile();
    // mkfifo's mode is narrowed by the umask; the controller may write as another user.
    if (chmod(kPipePath, kPipeMode) != 0) {
        puts("failed to chmode! ");
    }

    WriteLog("\n*QV*\n", false);
    WriteLog("ZSTART\n", false);
    WriteLog("%%QV%%\n", false);
    FlushLog();

    puts("Uart Auto Test Start");
    puts("######auto test loop start##########");

    // Blocks until a controller opens the pipe for writing.
    int pipeFile = open(kPipePath, O_RDONLY);
    if (pipeFile < 0) {
        puts("pipe file open failed! ");
        puts("AUTO TEST READ FAIL.........Break");
        return;
    }
    for (;;) {
        receiveCommand(pipeFile);
    }
}

void AT_CmdManager_VEXO::receiveCommand(int pipeFile) {
    unsigned char strCommand[kChunkSize];
    ssize_t count;
    do {
        count = read(pipeFile, strCommand, sizeof strCommand);
    } while (count < 0 && errno == EINTR);

    // 0: no writer has the pipe open, so the read returns at once. The writer that was
    // there has gone, so the line it left open ends here: an empty chunk ends it as a
    // short one does, and the next writer's bytes start a line of their own. A failed
    // read is no command and ends nothing. The pause keeps both from turning into a
    // busy loop.
    if (count <= 0) {
        if (count == 0) {
            MainCmdHandler(strCommand, 0);
        }
        platform::sleepSeconds(1);
        return;
    }

    uint8_t ReceivedBytes = static_cast<uint8_t>(count);  // at most 128
    unsigned char CmdLine[kCmdLineSize];
    memset(CmdLine, 0, sizeof CmdLine);
    memcpy(CmdLine, strCommand, ReceivedBytes);
    printf("get command %s\n", reinterpret_cast<char*>(CmdLine));
    MainCmdHandler(CmdLine, ReceivedBytes);
}
