// The scan tests against tvsim: the suite waits on the flag that the player listener
// clears from a binder thread when the scan reports its end.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "AgentFixture.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace agenttest {
namespace {

class ScanTest : public AgentTest {
protected:
    // A waiting second passes in a millisecond, so that tvsim's scan, paced in real
    // time, ends while the suite waits.
    void paceInRealTime() {
        mClock.onSleep = [](uint64_t) { usleep(1000); };
    }

    // While the suite waits for the scan, sends one event per waiting second (tvsim's
    // own scan says nothing) and lets the second end once the event has been handled.
    void sendWhileWaiting(std::vector<std::string> events) {
        mClock.onSleep = [this, events, next = size_t(0)](uint64_t micros) mutable {
            if (!AT_ServiceManager::bIsWaitEvent) return;  // a settle, not the wait
            EXPECT_EQ(micros, 1000000u);
            if (next == events.size()) {
                ADD_FAILURE() << "still waiting after the last event";
                AT_ServiceManager::bIsWaitEvent = false;
                return;
            }
            size_t handled = countReports() + 1;
            tvsimControl("event player " + events[next++]);
            // The listener prints the report, then clears the flag when the report ends the
            // wait: after the last event the second ends only once both have happened.
            const bool last = next == events.size();
            EXPECT_TRUE(testsupport::eventually(
                [&] { return countReports() == handled && (!last || !AT_ServiceManager::bIsWaitEvent); }));
        };
    }

private:
    // Scan reports printed so far: each ends with its last field.
    size_t countReports() const {
        std::string text = mConsole->peek();
        size_t n = 0;
        for (const char* last : {"bIsScaningEnable = ", "u32UsrData = "})
            for (size_t at = text.find(last); at != std::string::npos; at = text.find(last, at + 1)) n++;
        return n;
    }
};

const char* const kSilentScan = R"({"scan": {"end": "never", "steps": 1}})";

TEST_F(ScanTest, AnAnalogueScanWaitsUntilItsReportPasses99Percent) {
    startTelevision(kSilentScan);
    connectServices();
    // 99 % at the last frequency goes on; 100 % ends.
    sendWhileWaiting({"3 99 876250 5 4 1 0", "3 100 45200 6 5 0 0"});
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_ATV_SCAN, EN_AT_GERMANY);
    EXPECT_TRUE(r.result);
    EXPECT_THAT(r.lines,
                ElementsAre(kSwitch, "Send ATVSCANMANAGER_AUTO_TUNING_START", "###before lock", "ATV Scan Waiting Event...",
                            "u8Percent = 99", "u32FrequencyKHz = 876250", "u16ScannedChannelNum = 5",
                            "u16CurScannedChannel = 4", "bIsScaningEnable = 1", "ATV Scan Waiting Event...",
                            "u8Percent = 100", "u32FrequencyKHz = 45200", "u16ScannedChannelNum = 6",
                            "u16CurScannedChannel = 5", "bIsScaningEnable = 0", "Send ATVSCANMANAGER_AUTO_TUNING_END",
                            "###after lock"));
}

TEST_F(ScanTest, ADigitalScanWaitsForStatus8) {
    startTelevision(kSilentScan);
    connectServices();
    // Status 9 at 100 % goes on; status 8 ends whatever its percentage.
    sendWhileWaiting({"5 9 69 100 1 2 3 4 5 858000 7 0", "5 8 21 0 0 0 0 0 0 474000 0 0"});
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SCAN, EN_AT_UK);
    EXPECT_TRUE(r.result);
    EXPECT_THAT(r.lines,
                ElementsAre(kSwitch, "Send DTVSCANMANAGER_START_AUTO_SCAN", "###before lock", "DTV Scan Waiting Event...",
                            "enScanStatus = 9", "u8CurrRFCh = 69", "u8ScanPercentageNum = 100", "u16DTVSrvCount = 1",
                            "u16RadioSrvCount = 2", "u16DataSrvCount = 3", "u16SignalQuality = 4",
                            "u16SignalStrength = 5", "u32CurrFrequency = 858000", "u32UsrData = 7",
                            "DTV Scan Waiting Event...", "enScanStatus = 8", "u8CurrRFCh = 21",
                            "u8ScanPercentageNum = 0", "u16DTVSrvCount = 0", "u16RadioSrvCount = 0",
                            "u16DataSrvCount = 0", "u16SignalQuality = 0", "u16SignalStrength = 0",
                            "u32CurrFrequency = 474000", "u32UsrData = 0", "Send DTVSCANMANAGER_STOP_SCAN",
                            "###after lock"));
}

// The scans below step every 50 ms of tvsim's real time: a first report that came
// sooner could reach the console before the suite's "###before lock".
TEST_F(ScanTest, AnAnalogueScanEndsWithTheReportOfItsLastFrequency) {
    startTelevision(R"({"scan": {"stepMs": 50, "steps": 3}})");
    connectServices();
    paceInRealTime();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_ATV_SCAN, EN_AT_GERMANY);
    EXPECT_TRUE(r.result);
    EXPECT_THAT(withoutWaiting(r.lines),
                ElementsAre(kSwitch, "Send ATVSCANMANAGER_AUTO_TUNING_START", "###before lock", "u8Percent = 33",
                            "u32FrequencyKHz = 322216", "u16ScannedChannelNum = 2", "u16CurScannedChannel = 2",
                            "bIsScaningEnable = 1", "u8Percent = 66", "u32FrequencyKHz = 599233",
                            "u16ScannedChannelNum = 3", "u16CurScannedChannel = 3", "bIsScaningEnable = 1",
                            "u8Percent = 100", "u32FrequencyKHz = 876250", "u16ScannedChannelNum = 4",
                            "u16CurScannedChannel = 4", "bIsScaningEnable = 0", "Send ATVSCANMANAGER_AUTO_TUNING_END",
                            "###after lock"));
}

TEST_F(ScanTest, ACountryThePlayerRefusesIsReportedAndTheScanGoesOn) {
    startTelevision(R"({"scan": {"stepMs": 50, "steps": 1}})");
    connectServices();
    paceInRealTime();
    // The analogue scan sets the country before the source, the digital one after it.
    Run atv = run(EN_AUTO_TEST_DIRECT_CMD_ATV_SCAN, -1);
    EXPECT_TRUE(atv.result);
    ASSERT_GE(atv.lines.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(atv.lines.begin(), atv.lines.begin() + 3),
                ElementsAre("Set Country Failed", kSwitch, "Send ATVSCANMANAGER_AUTO_TUNING_START"));
    Run dtv = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SCAN, -1);
    EXPECT_TRUE(dtv.result);
    ASSERT_GE(dtv.lines.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(dtv.lines.begin(), dtv.lines.begin() + 3),
                ElementsAre(kSwitch, "Set Country Failed", "Send DTVSCANMANAGER_START_AUTO_SCAN"));
}

struct RouteScan {
    int route;
    std::vector<std::string> start;  // what starts the scan
};

void PrintTo(const RouteScan& c, std::ostream* os) {
    *os << "route " << c.route;
}

class RouteScanTest : public ScanTest, public testing::WithParamInterface<RouteScan> {};

TEST_P(RouteScanTest, TheRouteChoosesTheDigitalScan) {
    startTelevision(R"({"route": )" + std::to_string(GetParam().route) +
                    R"(, "scan": {"stepMs": 50, "steps": 2}})");
    connectServices();
    paceInRealTime();
    Run r = run(EN_AUTO_TEST_DIRECT_CMD_DTV_SCAN, EN_AT_GERMANY);
    EXPECT_TRUE(r.result);
    std::vector<std::string> expected = {kSwitch};
    expected.insert(expected.end(), GetParam().start.begin(), GetParam().start.end());
    expected.insert(expected.end(),
                    {"###before lock", "enScanStatus = 1", "u8CurrRFCh = 45", "u8ScanPercentageNum = 50",
                     "u16DTVSrvCount = 4", "u16RadioSrvCount = 1", "u16DataSrvCount = 0", "u16SignalQuality = 0",
                     "u16SignalStrength = 0", "u32CurrFrequency = 666000", "u32UsrData = 0", "enScanStatus = 8",
                     "u8CurrRFCh = 69", "u8ScanPercentageNum = 100", "u16DTVSrvCount = 4", "u16RadioSrvCount = 1",
                     "u16DataSrvCount = 0", "u16SignalQuality = 0", "u16SignalStrength = 0",
                     "u32CurrFrequency = 858000", "u32UsrData = 0", "Send DTVSCANMANAGER_STOP_SCAN", "###after lock"});
    EXPECT_THAT(withoutWaiting(r.lines), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteScanTest,
    testing::Values(RouteScan{0, {"Send DTVSCANMANAGER_START_AUTO_SCAN"}},
                    RouteScan{1, {"Send DVBSCANMANAGER_SET_SCAN_PARAM", "Send DTVSCANMANAGER_START_FULL_SCAN"}},
                    RouteScan{2, {"Send DTVSCANMANAGER_START_AUTO_SCAN"}}),
    [](const testing::TestParamInfo<RouteScan>& info) { return "route" + std::to_string(info.param.route); });

}  // namespace
}  // namespace agenttest
