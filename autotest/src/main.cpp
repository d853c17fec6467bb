// The test agent: idle unless the kernel command line asks for automatic testing.
#include <cstdio>
#include <cstring>

#include <platform/Console.h>

#include "AT_CmdManager_VEXO.h"

int main(int argc, char** argv) {
    platform::initConsole();

    FILE* cmdLine = fopen("/proc/cmdline", "r");
    if (cmdLine == nullptr) {
        puts("\nAUTO_TEST is Enable, but read cmdline FAIL!!\n");
        return 0;
    }
    char cmdLineBuf[1024];
    // An empty file reads as a line without the trigger.
    if (fgets(cmdLineBuf, sizeof cmdLineBuf, cmdLine) == nullptr) {
        cmdLineBuf[0] = '\0';
    }
    fclose(cmdLine);

    if (strstr(cmdLineBuf, "autotest=true") != nullptr) {
        AT_CmdManager_VEXO::GetInstance()->Start();
    }
    return 0;
}
