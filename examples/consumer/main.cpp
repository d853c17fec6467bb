// Switches the set to the digital TV source, reads it back, and prints the current
// program. Exits 0 when the source reads back and a program is current.
#include <channelmanager/ChannelManager.h>
#include <platform/Console.h>
#include <tvmanager/TvManager.h>

#include <cstdio>

int main() {
    platform::initConsole();
    constexpr int32_t kSourceDtv = 28;
    const bool switched = TvManager::setInputSource(kSourceDtv);
    const int32_t source = TvManager::getCurrentInputSource();
    printf("setInputSource(%d): %s, current source %d\n", kSourceDtv, switched ? "true" : "false", source);

    android::sp<ChannelManager> channels = ChannelManager::connect();
    if (channels == nullptr) {
        fprintf(stderr, "service_consumer: no channel manager service\n");
        return 1;
    }
    ProgramInfoQueryCriteria criteria{};
    ProgramInfo info{};
    channels->getProgramInfo(criteria, 0 /* E_INFO_CURRENT */, &info);
    printf("current program: number %d, service type %d, \"%s\", %d kHz\n", info.number, info.serviceType,
           info.serviceName.c_str(), info.frequency);
    return switched && source == kSourceDtv && !info.serviceName.isEmpty() ? 0 : 1;
}
