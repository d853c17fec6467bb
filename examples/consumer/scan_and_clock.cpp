// Starts a digital scan through the scan manager, sees it running and stops it, then
// sets the set's clock through the timer manager and reads it back. Exits 0 when
// every step answered as it should.
#include <platform/Console.h>
#include <scanmanagerimpl/ScanManagerImpl.h>
#include <timermanager/TimerManager.h>

#include <cstdio>

int main() {
    platform::initConsole();
    android::sp<ScanManagerImpl> scan = ScanManagerImpl::connect();
    android::sp<TimerManager> timer = TimerManager::connect();
    if (scan == nullptr || timer == nullptr) {
        fprintf(stderr, "scan_and_clock: no scan manager or timer manager service\n");
        return 1;
    }
    scan->startAutoScan();
    const bool running = scan->isScanning();
    const bool stopped = scan->stopScan();
    const bool idle = !scan->isScanning();
    printf("scan: running after start %s, stopScan %s, idle after stop %s\n", running ? "yes" : "no",
           stopped ? "true" : "false", idle ? "yes" : "no");

    const ST_TIME set{2027, 4, 5, 6, 7, 0};
    timer->setClkTime(set, true);
    ST_TIME now{};
    timer->getStClkTime(now);
    printf("clock: %04u-%02u-%02u %02u:%02u:%02u, zone %d s\n", now.u16Year, now.u8Month, now.u8Day, now.u8Hour,
           now.u8Minute, now.u8Second, timer->getTimeZone());
    // The clock runs on, so only the seconds may have moved.
    const bool clockSet = now.u16Year == set.u16Year && now.u8Month == set.u8Month && now.u8Day == set.u8Day &&
                          now.u8Hour == set.u8Hour && now.u8Minute == set.u8Minute;
    return running && stopped && idle && clockSet ? 0 : 1;
}
