// The agent's listeners on their own: the scan reports they print and the end
// conditions that release a waiting scan test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <testsupport/OutputCapture.h>

#include <string>
#include <vector>

#include "AT_ServiceManager.h"

using android::sp;
using testing::ElementsAre;
using testsupport::captureStdout;
using testsupport::splitLines;

namespace {

// Delivers an analogue report as the player's callback stub does: the record's
// address in ext1, valid during the call. Returns the printed lines.
std::vector<std::string> deliver(const stAtvEventScan& record) {
    // The listener is called directly on this thread, so all its output falls inside the capture
    // and `record` outlives the call. The strong pointer frees the listener on return.
    sp<PlayerImplClientListener> listener = new PlayerImplClientListener(nullptr);
    return splitLines(captureStdout([&] { listener->PostEvent_AtvAutoTuning(playerEventArg(record), 0); }));
}

// The record's type picks the overload, and with it the digital handler instead of the analogue
// one.
std::vector<std::string> deliver(const stDtvEventScan& record) {
    sp<PlayerImplClientListener> listener = new PlayerImplClientListener(nullptr);
    return splitLines(captureStdout([&] { listener->PostEvent_DtvAutoTuning(playerEventArg(record), 0); }));
}

class ScanListenerTest : public testing::Test {
protected:
    // The flag is static and outlives each test. It is set here so that a test can see it being
    // cleared and does not inherit a cleared one from the test before.
    void SetUp() override { AT_ServiceManager::bIsWaitEvent = true; }
};

TEST_F(ScanListenerTest, AnAnalogueReportPrintsItsFiveFields) {
    stAtvEventScan record = {42, 45200, 12, 3, true};
    EXPECT_THAT(deliver(record), ElementsAre("u8Percent = 42", "u32FrequencyKHz = 45200", "u16ScannedChannelNum = 12",
                                             "u16CurScannedChannel = 3", "bIsScaningEnable = 1"));
    // 42 percent at 45200 is below both limits, so the wait goes on.
    EXPECT_TRUE(AT_ServiceManager::bIsWaitEvent);
}

// The 8-bit and 16-bit fields keep their sign despite their names, and the percent is printed as a
// number, not a character. Only the frequency is printed as unsigned: -1 becomes 4294967295, which
// is 2^32 - 1.
TEST_F(ScanListenerTest, AnAnalogueReportPrintsSignedValuesAsTheyAre) {
    stAtvEventScan record = {-56, -1, -2, 32767, false};
    EXPECT_THAT(deliver(record), ElementsAre("u8Percent = -56", "u32FrequencyKHz = 4294967295",
                                             "u16ScannedChannelNum = -2", "u16CurScannedChannel = 32767",
                                             "bIsScaningEnable = 0"));
}

// The fields are signed like the record's, so the negative cases reach the listener unchanged.
struct AtvEnd {
    int8_t percent;
    int32_t frequency;
    bool ends;
};

// Both limits are exclusive and either one is enough: 99 at 876250 goes on, while 100 at 45200 and
// 0 at 876251 both end the scan. Read as unsigned, -876252 would be 4294091044 and would end it
// too.
TEST_F(ScanListenerTest, TheAnalogueScanEndsPast99PercentOrPastTheLastFrequency) {
    const AtvEnd cases[] = {
        {100, 45200, true},    {99, 876250, false}, {99, 876251, true}, {0, 876251, true},
        {127, 0, true},        {-56, 876250, false},  // a wire percent of 200 arrives as -56
        {50, -876252, false},  // the frequency is compared as a signed value
    };
    for (const AtvEnd& c : cases) {
        // An earlier case may have cleared the flag, so each one starts again from a waiting
        // state.
        AT_ServiceManager::bIsWaitEvent = true;
        deliver(stAtvEventScan{c.percent, c.frequency, 0, 0, true});
        // The flag means "still waiting", the opposite of `ends`. The cast prints the percent as a
        // number; an `int8_t` would be streamed as a character.
        EXPECT_EQ(AT_ServiceManager::bIsWaitEvent, !c.ends) << "percent " << int(c.percent) << ", frequency " << c.frequency;
    }
}

TEST_F(ScanListenerTest, ADigitalReportPrintsItsTenFieldsInOrder) {
    // 255 and 4000000000 do not fit the signed types of the same width, so printing either as
    // signed would show a negative number.
    stDtvEventScan record = {STATUS_AUTOTUNING_PROGRESS, 255, 40, 3, 1, 2, 80, 90, 474000, 4000000000u};
    EXPECT_THAT(deliver(record),
                ElementsAre("enScanStatus = 1", "u8CurrRFCh = 255", "u8ScanPercentageNum = 40", "u16DTVSrvCount = 3",
                            "u16RadioSrvCount = 1", "u16DataSrvCount = 2", "u16SignalQuality = 80",
                            "u16SignalStrength = 90", "u32CurrFrequency = 474000", "u32UsrData = 4000000000"));
    EXPECT_TRUE(AT_ServiceManager::bIsWaitEvent);
}

// The percentage plays no part here, unlike in the analogue scan: the end status ends the wait
// even at 0 percent, and the other statuses do not end it even at 100 or 255.
TEST_F(ScanListenerTest, TheDigitalScanEndsOnStatus8Only) {
    struct DtvEnd {
        uint32_t status;
        uint8_t percent;
        bool ends;
    };
    const DtvEnd cases[] = {
        {STATUS_SCAN_END, 0, true},
        {STATUS_SCAN_END, 100, true},
        {STATUS_SCAN_SETFIRSTPROG_DONE, 100, false},
        {STATUS_AUTOTUNING_PROGRESS, 100, false},
        {STATUS_NONE, 255, false},
    };
    for (const DtvEnd& c : cases) {
        AT_ServiceManager::bIsWaitEvent = true;
        // Zeroes the fields the case does not set, because the listener prints all ten.
        stDtvEventScan record = {};
        record.enScanStatus = c.status;
        record.u8ScanPercentageNum = c.percent;
        deliver(record);
        EXPECT_EQ(AT_ServiceManager::bIsWaitEvent, !c.ends) << "status " << c.status << ", percent " << int(c.percent);
    }
}

// Needs no fixture, as the wait flag is not examined. -1 shows that the values are printed as
// signed, and 65536 that they are not cut to 16 bits.
TEST(ChannelListenerTest, ATemplateEventPrintsItsThreeValues) {
    sp<ChannelManagerClientListener> listener = new ChannelManagerClientListener(nullptr);
    EXPECT_THAT(splitLines(captureStdout([&] { listener->PostEvent_Template(3, 4, 5); })), ElementsAre("notify(3, 4, 5)"));
    EXPECT_THAT(splitLines(captureStdout([&] { listener->PostEvent_Template(-1, 0, 65536); })),
                ElementsAre("notify(-1, 0, 65536)"));
}

}  // namespace
