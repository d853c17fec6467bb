// The names binderctl gives transaction codes, against the codes as the interfaces'
// published tables give them.
#include "CodeNames.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeNames, KnownCodesAreNamedWithTheirInterfaceOthersStayNumbers) {
    const struct {
        const char* descriptor;
        uint32_t code;
        const char* shown;
    } cases[] = {
        {"zorva.ITvManager", 1, "zorva.ITvManager.DISCONNECT (1)"},
        {"zorva.ITvManager", 30, "zorva.ITvManager.TVMANAGER_SET_INPUT_SOURCE (30)"},
        // A gap in the table: the interface, no method.
        {"zorva.ITvManager", 29, "zorva.ITvManager (29)"},
        {"zorva.ITvManagerService", 1, "zorva.ITvManagerService.CONNECT (1)"},
        {"zorva.IScanManagerImpl", 27, "zorva.IScanManagerImpl.DTVSCANMANAGER_START_AUTO_SCAN (27)"},
        {"zorva.IPlayerImpl", 131, "zorva.IPlayerImpl.DVBS_SET_DISH_TONEBURST_MODE (131)"},
        {"zorva.IPlayerImplClient", 5, "zorva.IPlayerImplClient.EVENT_DTV_AUTO_TUNING_SCAN_INFO (5)"},
        {"zorva.ITimerManager", 16, "zorva.ITimerManager.TIMER_GET_TIME_ZONE (16)"},
        {"android.os.IServiceManager", 2, "android.os.IServiceManager.CHECK_SERVICE_TRANSACTION (2)"},
        // Interfaces binderctl does not know, or none at all.
        {"t.E", 7, "7"},
        {"", 6, "6"},
        // System codes keep their letters whatever the interface.
        {"zorva.ITvManager", 0x5f4e5446, "_NTF"},
        {"", 0x5f505354, "_PST"},
    };
    for (const auto& c : cases) EXPECT_EQ(binderctl::callName(c.descriptor, c.code), c.shown) << c.descriptor;
}

}  // namespace
