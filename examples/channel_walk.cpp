// channel_walk: connects to the channel manager, prints what is stored, then steps
// once through the current channel list with programUp, printing each channel.
// Exits 0 when every step showed another channel and the walk came back to the start.
#include <channelmanager/ChannelManager.h>
#include <platform/Console.h>

#include <cstdio>

namespace {

// Values of the channel manager's arguments used here.
constexpr int32_t E_COUNT_ATV_DTV = 0, E_COUNT_ATV = 1, E_COUNT_DTV = 2, E_COUNT_DTV_TV = 3,
                  E_COUNT_DTV_RADIO = 4, E_COUNT_DTV_DATA = 5;
constexpr int32_t E_PROG_LOOP_ALL = 0;
constexpr int32_t E_INFO_CURRENT = 0;
constexpr int16_t kServiceTypeAtv = 0;  // as tvsim numbers service types

ProgramInfo currentProgram(ChannelManager& channels) {
    ProgramInfoQueryCriteria criteria{};  // all zero: no particular program
    ProgramInfo info{};
    channels.getProgramInfo(criteria, E_INFO_CURRENT, &info);
    return info;
}

void print(const char* label, const ProgramInfo& p) {
    printf("%-8s number %d, service type %d, \"%s\", %d kHz\n", label, p.number, p.serviceType,
           p.serviceName.c_str(), p.frequency);
}

bool same(const ProgramInfo& a, const ProgramInfo& b) {
    return a.serviceType == b.serviceType && a.number == b.number;
}

}  // namespace

int main() {
    platform::initConsole();
    android::sp<ChannelManager> channels = ChannelManager::connect();
    if (channels == nullptr) {
        fprintf(stderr, "channel_walk: no channel manager service\n");
        return 1;
    }

    printf("stored channels: %d (analogue %d, digital %d: TV %d, radio %d, data %d)\n",
           channels->getProgramCount(E_COUNT_ATV_DTV), channels->getProgramCount(E_COUNT_ATV),
           channels->getProgramCount(E_COUNT_DTV), channels->getProgramCount(E_COUNT_DTV_TV),
           channels->getProgramCount(E_COUNT_DTV_RADIO), channels->getProgramCount(E_COUNT_DTV_DATA));
    const ProgramInfo start = currentProgram(*channels);
    print("current", start);

    // programUp walks the list of the current channel: analogue or digital.
    const int32_t steps =
        channels->getProgramCount(start.serviceType == kServiceTypeAtv ? E_COUNT_ATV : E_COUNT_DTV);
    bool allChanged = true;
    ProgramInfo previous = start;
    for (int32_t step = 1; step <= steps; ++step) {
        channels->programUp(E_PROG_LOOP_ALL);
        const ProgramInfo now = currentProgram(*channels);
        char label[16];
        snprintf(label, sizeof label, "step %d", step);
        print(label, now);
        allChanged = allChanged && !same(now, previous);
        previous = now;
    }
    const bool backAtStart = same(previous, start);
    printf("%s after %d steps\n", backAtStart ? "back at the start" : "NOT back at the start", steps);
    return allChanged && backAtStart ? 0 : 1;
}
