// The channel-zapping signal test: walks once through every stored channel of the
// analogue or digital list, waits for each change to show, and reports whether each
// channel has a stable signal.
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <platform/Clock.h>

#include "AT_ServiceManager.h"
#include "TestSuite_Direct_Cmd_VEXO.h"

namespace {

// Polls for a channel change before the step counts as failed.
constexpr int kMaxRetries = 5;
constexpr uint64_t kPollMicros = 2000000;

// A channel's status: 0 stable (or not checked), 2 no stable signal.
constexpr uint32_t kNoSignal = 2;

// The most channels a list of the channel manager holds: it tells a list's programs
// apart by 16-bit program ids. A larger count comes from a confused service and must
// not size the status array.
constexpr int kMaxServiceCount = 65535;

long elapsedMillis(const timeval& since) {
    timeval now = platform::now();
    long long micros = (static_cast<long long>(now.tv_sec) - since.tv_sec) * 1000000LL + (now.tv_usec - since.tv_usec);
    return static_cast<long>(micros / 1000);
}

}  // namespace

bool TestSuite_Direct_Cmd_VEXO::HaveSignal(EN_AT_INPUT_SOURCE_TYPE eInputSource, bool bSwitchOnly) {
    if (eInputSource != EN_AT_INPUT_SOURCE_ATV && eInputSource != EN_AT_INPUT_SOURCE_DTV) {
        return xSrvMGR->isSignalStable();
    }
    const bool bDigital = eInputSource == EN_AT_INPUT_SOURCE_DTV;

    int iServiceCount = xSrvMGR->getProgramCount(bDigital ? E_COUNT_DTV : E_COUNT_ATV);
    printf("serviceNum=%d\n", iServiceCount);
    // A negative count is as good as none: nothing is sized from it.
    if (iServiceCount <= 0) {
        puts("No service available!!");
        return false;
    }
    if (iServiceCount > kMaxServiceCount) {
        printf("serviceNum=%d is more than a channel list holds (%d)\n", iServiceCount, kMaxServiceCount);
        return false;
    }
    if (!xSrvMGR->setInputSource(eInputSource)) {
        puts("SetInputSource Fail");
        return false;
    }

    ProgramInfoQueryCriteria stInfo = {};
    // Zeroed: a channel manager that died since the count leaves the record as it is.
    ProgramInfo xProgramInfo{};
    xSrvMGR->getProgramInfo(stInfo, E_INFO_CURRENT, &xProgramInfo);
    int iPreServiceType = xProgramInfo.serviceType;
    int iPreServiceNum = xProgramInfo.number;
    int iCheckedServiceNum = 0;

    const timeval tv_ori = platform::now();
    std::vector<uint32_t> u32CheckDigitalTV(static_cast<size_t>(iServiceCount), 0);
    printf(bDigital ? "DTV serviceNum=%d\n" : "ATV serviceNum=%d\n", iServiceCount);

    for (int i = 0; i < iServiceCount; i++) {
        if (bDigital) {
            printf("\x1b[0;35m[DTV channel change][%ld] Zapping  start   \x1b[0m\n", elapsedMillis(tv_ori));
        } else {
            printf("\x1b[0;35m[AUTO_TEST][ATV channel change][%ld] : Start Change\x1b[0m\n", elapsedMillis(tv_ori));
        }
        xSrvMGR->programUp(E_PROG_LOOP_ALL);
        printf("iPreServiceType=%d\n", iPreServiceType);
        printf("iPreServiceNumr=%d\n", iPreServiceNum);

        // The count decides: a sixth poll fails the step whatever it shows.
        int iCountNum = 0;
        do {
            platform::sleepMicros(kPollMicros);
            xSrvMGR->getProgramInfo(stInfo, E_INFO_CURRENT, &xProgramInfo);
            iCountNum++;
        } while (xProgramInfo.serviceType == iPreServiceType && xProgramInfo.number == iPreServiceNum &&
                 iCountNum <= kMaxRetries);
        if (iCountNum > kMaxRetries) {
            printf("GetCurrProgramInfo is over Retry times, u8iCountNum %d\n", iCountNum);
            return false;
        }

        // Channels are numbered from the start: the starting one is reached last, as 0.
        const int k = (i + 1) % iServiceCount;
        if (xSrvMGR->isSignalStable()) {
            if (bDigital) {
                printf("\x1b[0;31m[DTV channel change][%ld] : Unmute\x1b[0;39m\n", elapsedMillis(tv_ori));
                u32CheckDigitalTV[k] = 0;
                if (bSwitchOnly) {
                    return true;
                }
            } else {
                printf("\x1b[0;31m[AUTO_TEST][ATV channel change][%ld] : Unmute\x1b[0;39m\n", elapsedMillis(tv_ori));
            }
            iCheckedServiceNum++;
        } else {
            printf("u32Number: %d IsSignalStable() fail *****\n", xProgramInfo.number);
            u32CheckDigitalTV[k] = kNoSignal;
        }
        printf("<CI><Current Program Info><Name>[%d] :%s\n", k, xProgramInfo.serviceName.c_str());
        printf("<CI><Current Program Info><Frequency>[%d] :%d\n", k, xProgramInfo.frequency);
        iPreServiceType = xProgramInfo.serviceType;
        iPreServiceNum = xProgramInfo.number;
    }

    if (!bDigital) {
        printf("Total Service number: %d\n", iServiceCount);
        printf("Incorrect Service number: %d\n", iServiceCount - iCheckedServiceNum);
        return true;
    }
    if (iCheckedServiceNum != iServiceCount) {
        printf("Incorrect service number: %d(%d)*****\n", iServiceCount - iCheckedServiceNum, iServiceCount);
        return false;
    }
    puts("HaveSignal() OK\n");
    for (int j = 0; j < iServiceCount; j++) {
        printf("<CI><CheckDigitalTV>[%d] :%lu\n", j, static_cast<unsigned long>(u32CheckDigitalTV[j]));
    }
    printf("Total Service number: %d\n", iServiceCount);
    printf("Incorrect Service number: %d\n", 0);
    return true;
}
