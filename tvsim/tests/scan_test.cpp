// Scans of the model, stepped by hand, and the scan engine pacing them on a manual clock.
#include "model/ScanEngine.h"
#include "model/Scenario.h"

#include <platform/Clock.h>

#include <gtest/gtest.h>

#include <testsupport/Process.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tvsim {
namespace {

// Every report of the running scan until no step is due.
std::vector<ScanReport> runToIdle(SetState& set) {
    // An empty result means that no step is due. That is so after the end, but also while a scan
    // is paused or holds before its last step, so the scan may still be running when the loop
    // stops.
    std::vector<ScanReport> reports;
    while (std::optional<ScanReport> r = set.advanceScan()) reports.push_back(*r);
    return reports;
}

std::vector<std::string> names(const std::vector<Channel>& list) {
    std::vector<std::string> out;
    for (const Channel& c : list) out.push_back(c.name);
    return out;
}

// The text is parsed directly from the string, and an empty object leaves all settings at their
// defaults.
SetState scenarioSet(const std::string& text = "{}") {
    return parseScenario(text, "scan.json").set;
}

TEST(TvsimScan, ADigitalScanRisesToStatus8AndStoresWhatItFound) {
    SetState set = scenarioSet();  // 12 steps; finds 4 TV and 1 radio channel
    set.startDtvScan(ScanKind::kDtvAuto);
    EXPECT_TRUE(set.isScanning());
    const std::vector<ScanReport> reports = runToIdle(set);
    ASSERT_EQ(reports.size(), 12u);
    for (size_t i = 0; i < reports.size(); ++i) {
        const DtvScanStep& d = reports[i].dtv;
        EXPECT_EQ(reports[i].kind, ScanReport::Kind::kDtv);
        // Status 8 appears in the last report alone, and the reports before it carry 1.
        EXPECT_EQ(d.status, i + 1 < reports.size() ? 1u : 8u) << "step " << i;
        // The first report has no predecessor to compare with.
        if (i == 0) continue;
        EXPECT_GT(d.percent, reports[i - 1].dtv.percent) << "step " << i;
        EXPECT_GT(d.frequencyKHz, reports[i - 1].dtv.frequencyKHz) << "step " << i;
        // Counts may stay equal between steps, because a step need not pass a new channel. Percent
        // and frequency must rise strictly.
        EXPECT_GE(d.tvServices, reports[i - 1].dtv.tvServices) << "step " << i;
    }
    const DtvScanStep& last = reports.back().dtv;
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(last.tvServices, 4);
    EXPECT_EQ(last.radioServices, 1);
    EXPECT_EQ(last.dataServices, 0);
    EXPECT_EQ(last.frequencyKHz, 858000u);
    EXPECT_EQ(last.rfChannel, 69);
    EXPECT_EQ(reports.front().dtv.tvServices, 2) << "two TV channels at or below the first step's frequency";
    EXPECT_FALSE(set.isScanning());
    // The list is replaced by what the scan found: the four built-in channels and Sport 5, in that
    // order.
    EXPECT_EQ(names(set.channels(List::kDigital)),
              (std::vector<std::string>{"TV One", "TV Two", "News 24", "Radio One", "Sport 5"}));
    EXPECT_EQ(set.programCount(kCountDtvTv), 4);
    EXPECT_FALSE(set.advanceScan()) << "nothing after the end";
}

TEST(TvsimScan, AScanThatReplacesAListKeepsItsCurrentChannelWhereItCan) {
    // The default scan finds TV One, TV Two, News 24, Radio One, Sport 5.
    struct Case {
        const char* scenario;
        std::string currentAfter;
        int32_t indexAfter;
    };
    // In the first case Sport 5 moves from position 1 to 4 and stays current. In the second,
    // number 3 is found again but as the TV channel News 24, so a radio channel with that number
    // does not match and the first channel becomes current. The third has no current channel to
    // keep.
    const std::vector<Case> cases = {
        {R"({"digital": [{"number": 9, "name": "Gone", "frequency": 474000},)"
         R"( {"number": 5, "name": "Sport 5", "frequency": 602000}], "current": {"digital": 1}})",
         "Sport 5", 4},
        {R"({"digital": [{"number": 3, "type": "radio", "name": "Radio Three", "frequency": 538000}]})", "TV One", 0},
        {R"({"digital": []})", "TV One", 0},
    };
    for (const Case& c : cases) {
        SetState set = scenarioSet(c.scenario);
        set.startDtvScan(ScanKind::kDtvAuto);
        runToIdle(set);
        ASSERT_TRUE(set.current()) << c.scenario;
        EXPECT_EQ(set.current()->channel.name, c.currentAfter) << c.scenario;
        EXPECT_EQ(set.current()->queryIndex, c.indexAfter) << c.scenario;
        EXPECT_TRUE(set.changeToFirstService(kFirstDtv));
        EXPECT_EQ(set.current()->channel.name, "TV One") << c.scenario;
    }
    // Position 2 of the analogue list is ATV 3. The sweep makes the list one longer, and ATV 3
    // must still be current afterwards.
    SetState set = scenarioSet(R"({"inputSource": 1, "current": {"analogue": 2}})");
    set.startAtvScan(500000, kAtvSweepStartKHz, kAtvSweepEndKHz, 0);
    runToIdle(set);
    EXPECT_EQ(set.programCount(kCountAtv), 4);
    EXPECT_EQ(set.current()->channel.name, "ATV 3");
}

TEST(TvsimScan, TheAnalogueEndIsReportedWhenThePercentPasses99OrTheFrequency876250) {
    // Either value is enough to end the scan: 100 does so at frequency 0, and 876251 does so at 0
    // percent.
    const std::vector<std::pair<int8_t, int32_t>> ending = {{100, 0}, {0, 876251}, {127, 876251}};
    // Both limits themselves still count as running. The percent is a signed byte, so 200 would be
    // stored as -56, which is not above 99.
    const std::vector<std::pair<int8_t, int32_t>> running = {{99, 876250}, {-56, 876250}, {0, 0}};
    // The percent is converted for the message because an int8_t would be printed as a character.
    for (auto [percent, frequency] : ending) EXPECT_TRUE(atvScanEnds(percent, frequency)) << int(percent);
    for (auto [percent, frequency] : running) EXPECT_FALSE(atvScanEnds(percent, frequency)) << int(percent);

    struct Case {
        int32_t start, end;
        uint32_t steps;
        size_t reports;  // the last one ends the scan
        int8_t lastPercent;
        int32_t lastFrequency;
    };
    // Step i lies at start + (end - start) * i / steps. From 876246 to 876254 in 4 steps that
    // gives 876248, 876250 and 876252, and the third is the first one above the limit. From 45200
    // to 1000000 in 10 steps, step 9 gives 904520.
    const std::vector<Case> cases = {
        {45200, 876250, 12, 12, 100, 876250},   // the agent's sweep: ends by percent
        {876246, 876254, 4, 3, 75, 876252},     // 876250 at 50 % goes on; 876252 ends
        {876247, 876255, 4, 2, 50, 876251},     // 876251 ends
        {1000, 2000, 100, 100, 100, 2000},      // 99 % goes on, 100 % ends
        {45200, 1000000, 10, 9, 90, 904520},    // passes the band's end before 100 %
        {500000, 0, 2, 2, 100, 876250},         // no end given: to the band's end
    };
    for (const Case& c : cases) {
        SetState set = scenarioSet(R"({ "scan": { "steps": )" + std::to_string(c.steps) + " } }");
        set.startAtvScan(500000, c.start, c.end, 0);
        const std::vector<ScanReport> reports = runToIdle(set);
        ASSERT_EQ(reports.size(), c.reports) << c.start << ".." << c.end;
        // The last report is left out, since it is the one that must meet the end condition. None
        // before it may do so, or the scan should have ended there.
        for (size_t i = 0; i + 1 < reports.size(); ++i) {
            EXPECT_TRUE(reports[i].atv.scanning);
            EXPECT_FALSE(atvScanEnds(reports[i].atv.percent, reports[i].atv.frequencyKHz)) << i;
            EXPECT_LT(reports[i].atv.frequencyKHz, reports[i + 1].atv.frequencyKHz);
        }
        EXPECT_EQ(reports.back().kind, ScanReport::Kind::kAtvAuto);
        EXPECT_EQ(reports.back().atv.percent, c.lastPercent) << c.start << ".." << c.end;
        EXPECT_EQ(reports.back().atv.frequencyKHz, c.lastFrequency) << c.start << ".." << c.end;
        EXPECT_FALSE(reports.back().atv.scanning);
        EXPECT_FALSE(set.isScanning());
    }
}

TEST(TvsimScan, AnAnalogueSweepCountsWhatItPassedAndStoresItAtTheEnd) {
    SetState set = scenarioSet(R"({ "scan": { "steps": 4 } })");
    set.startAtvScan(500000, 45200, 876250, 0);
    // Before the first step the sweep stands at its start frequency.
    EXPECT_EQ(set.currentFrequency(), 45200);
    const std::vector<ScanReport> reports = runToIdle(set);
    ASSERT_EQ(reports.size(), 4u);
    // Steps at 252962, 460725, 668487, 876250 kHz; channels at 48250, 175250, 503250, 615250.
    const std::vector<std::pair<int16_t, int16_t>> expected = {{2, 2}, {2, 2}, {4, 4}, {4, 4}};
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(std::make_pair(reports[i].atv.scannedChannels, reports[i].atv.currentChannel), expected[i])
            << "step " << i;
    EXPECT_EQ(names(set.channels(List::kAnalogue)), (std::vector<std::string>{"ATV 1", "ATV 2", "ATV 3", "ATV 4"}));
    EXPECT_EQ(set.currentFrequency(), 48250) << "not scanning: the current analogue channel's";
}

TEST(TvsimScan, PauseHoldsTheScanResumeGoesOnAndStopEndsItWithoutStoring) {
    // The scenario makes the scan find no digital channels. Storing its result would therefore
    // empty the list, so the count of 4 at the end proves that nothing was stored.
    SetState set = scenarioSet(R"({ "scan": { "steps": 4, "digital": [] } })");
    EXPECT_FALSE(set.pauseScan()) << "no scan to pause";
    EXPECT_FALSE(set.resumeScan());
    set.startDtvScan(ScanKind::kDtvFull);
    ASSERT_TRUE(set.advanceScan());
    EXPECT_TRUE(set.pauseScan());
    EXPECT_FALSE(set.pauseScan()) << "paused already";
    EXPECT_FALSE(set.scanStepDue());
    EXPECT_FALSE(set.advanceScan());
    EXPECT_TRUE(set.isScanning()) << "a paused scan is still scanning";
    EXPECT_TRUE(set.resumeScan());
    // One step of four was taken before the pause, so the next one is the second and reports 50
    // percent.
    std::optional<ScanReport> second = set.advanceScan();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dtv.percent, 50) << "resumes where it paused";
    set.stopScan();
    EXPECT_FALSE(set.isScanning());
    EXPECT_FALSE(set.advanceScan());
    EXPECT_FALSE(set.resumeScan());
    EXPECT_EQ(set.programCount(kCountDtv), 4) << "a stopped scan stores nothing";

    // A start while a scan runs begins the new one from its first step.
    set.startAtvScan(500000, 45200, 876250, 0);
    ASSERT_TRUE(set.advanceScan());
    // The analogue scan has already taken one step. A first report of 25 percent shows that the
    // new scan does not go on from there.
    set.startDtvScan(ScanKind::kDtvAuto);
    std::optional<ScanReport> first = set.advanceScan();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, ScanReport::Kind::kDtv);
    EXPECT_EQ(first->dtv.percent, 25);
}

TEST(TvsimScan, ScenariosMakeScansNeverEndOrEndEarlyWithoutTheirLastReport) {
    struct Case {
        const char* scan;
        size_t reports;
        bool scanningAfter;
    };
    // With 5 steps, a scan without an end gives 4 reports and holds before the last. Half of 5 is
    // rounded down to 2, and 0 ends the scan before its first report.
    const std::vector<Case> cases = {
        {R"({ "steps": 5, "end": "never" })", 4, true},
        {R"({ "steps": 5, "end": "early", "earlyAfter": 2 })", 2, false},
        {R"({ "steps": 5, "end": "early" })", 2, false},  // half the steps by default
        {R"({ "steps": 5, "end": "early", "earlyAfter": 0 })", 0, false},
    };
    for (const Case& c : cases) {
        // Both kinds of scan go through the same cases, since each has its own reports and its own
        // list.
        for (bool digital : {true, false}) {
            SetState set = scenarioSet(std::string(R"({ "scan": )") + c.scan + " }");
            const std::vector<std::string> before = names(set.channels(digital ? List::kDigital : List::kAnalogue));
            if (digital) {
                set.startDtvScan(ScanKind::kDtvAuto);
            } else {
                set.startAtvScan(500000, 45200, 876250, 0);
            }
            const std::vector<ScanReport> reports = runToIdle(set);
            EXPECT_EQ(reports.size(), c.reports) << c.scan << (digital ? " digital" : " analogue");
            for (const ScanReport& r : reports) {
                if (digital) {
                    EXPECT_EQ(r.dtv.status, 1u) << c.scan;
                } else {
                    EXPECT_TRUE(r.atv.scanning) << c.scan;
                }
            }
            EXPECT_EQ(set.isScanning(), c.scanningAfter) << c.scan;
            // Results are stored with the regular end of a scan, so a scan that holds or ends
            // early leaves the list as it was.
            EXPECT_EQ(names(set.channels(digital ? List::kDigital : List::kAnalogue)), before) << c.scan;
            // Stopping ends a scan that holds, and it does no harm where the scan has already
            // ended.
            set.stopScan();
            EXPECT_FALSE(set.isScanning());
        }
    }
}

TEST(TvsimScan, ManualAndUpdateScansAddToTheStoredLists) {
    SetState set = scenarioSet(R"({ "digital": [ { "number": 3, "name": "Renamed", "frequency": 538000 } ] })");
    // A manual scan looks at this one frequency only, which is RF channel 37, so it takes a single
    // step and finds Sport 5.
    set.scan.manualFrequencyKHz = 602000;
    set.startDtvScan(ScanKind::kDtvManual);
    std::vector<ScanReport> reports = runToIdle(set);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].dtv.status, 8u);
    EXPECT_EQ(reports[0].dtv.tvServices, 1);
    EXPECT_EQ(reports[0].dtv.rfChannel, 37);
    EXPECT_EQ(names(set.channels(List::kDigital)), (std::vector<std::string>{"Renamed", "Sport 5"}));

    set.startDtvScan(ScanKind::kDtvUpdate);
    reports = runToIdle(set);
    EXPECT_EQ(reports.back().dtv.status, 8u);
    // News 24 has number 3, which is already stored as Renamed, so it is not added and the stored
    // name stays. Sport 5 is not added twice, and the new channels follow in the order they were
    // found.
    EXPECT_EQ(names(set.channels(List::kDigital)),
              (std::vector<std::string>{"Renamed", "Sport 5", "TV One", "TV Two", "Radio One"}))
        << "what is stored stays; what is new is added";

    // 615000 is 250 kHz below the channel at 615250, and that channel is still found and added as
    // the fourth.
    set.startAtvManualScan(500000, 615000, 0);
    reports = runToIdle(set);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, ScanReport::Kind::kAtvManual);
    EXPECT_EQ(reports[0].atv.frequencyKHz, 615000);
    EXPECT_EQ(reports[0].atv.currentChannel, 4);
    EXPECT_EQ(set.programCount(kCountAtv), 4);
}

// Records the engine's reports; can act on the model at a chosen report.
class RecordingSink : public ScanSink {
public:
    void report(const ScanReport& r) override {
        // The act comes first, so a test that sees the report sees its effect.
        std::function<void()> act;
        {
            std::lock_guard<std::mutex> guard(mMutex);
            // The count plus one is the number of the report being delivered, starting from 1. The
            // initial value 0 matches no report, so nothing runs unless a test asks for it.
            if (mReports.size() + 1 == mActAt) act = mAct;
        }
        // The act runs after the lock is released. It may take the model's lock or read this sink,
        // and holding the mutex here could then deadlock.
        if (act) act();
        std::lock_guard<std::mutex> guard(mMutex);
        mReports.push_back(r);
    }
    std::vector<ScanReport> reports() const {
        // The engine adds reports while the test reads them, so the test gets a copy made under
        // the lock.
        std::lock_guard<std::mutex> guard(mMutex);
        return mReports;
    }
    void actAt(size_t report, std::function<void()> act) {
        std::lock_guard<std::mutex> guard(mMutex);
        mActAt = report;
        mAct = std::move(act);
    }

private:
    mutable std::mutex mMutex;
    std::vector<ScanReport> mReports;
    size_t mActAt = 0;
    std::function<void()> mAct;
};

class TvsimScanEngine : public ::testing::Test {
protected:
    explicit TvsimScanEngine(const std::string& scenario = R"({ "scan": { "steps": 6, "stepMs": 500 } })")
        : model(parseScenario(scenario, "engine.json").set) {}

    // The scan is started in the model first and the engine is woken afterwards. An idle engine
    // takes no steps by itself, so without the wake the scan would not begin.
    void start(ScanKind kind) {
        model.with([&](SetState& s) { s.startDtvScan(kind); });
        engine.wake();
    }
    bool reportsEnded() {
        const auto r = sink.reports();
        // The list is empty until the first report, and back() must not be called on an empty
        // vector.
        return !r.empty() && r.back().dtv.status == 8;
    }
    std::vector<uint8_t> percents() {
        std::vector<uint8_t> out;
        for (const ScanReport& r : sink.reports()) out.push_back(r.dtv.percent);
        return out;
    }

    // The order of these members matters. The manual clock is in use before the engine is built,
    // and members are destroyed in reverse, so the engine is gone before the sink, the model and
    // the clock it works with.
    platform::ManualClock clock;
    platform::ScopedClock useClock{&clock};
    Model model;
    RecordingSink sink;
    ScanEngine engine{model, sink};
};

TEST_F(TvsimScanEngine, StepsAScanToItsEndAtTheScenariosPace) {
    start(ScanKind::kDtvAuto);
    ASSERT_TRUE(testsupport::eventually([&] { return reportsEnded(); }));
    // Each value is step * 100 / 6 without its fraction: 1 gives 16, 2 gives 33, 4 gives 66.
    EXPECT_EQ(percents(), (std::vector<uint8_t>{16, 33, 50, 66, 83, 100}));
    // Six steps of 500 ms are 3,000,000 microseconds of manual time, so the test does not have to
    // wait that long.
    EXPECT_EQ(clock.sleptMicros(), 6u * 500 * 1000) << "one pace before each step, none while idle";
    EXPECT_FALSE(model.with([](SetState& s) { return s.isScanning(); }));
    EXPECT_EQ(model.with([](SetState& s) { return s.programCount(kCountDtv); }), 5);
}

TEST_F(TvsimScanEngine, APauseHoldsItUntilResumedAndNoStepIsLostOrRepeated) {
    // The pause is made while the second report is being delivered, so it falls before the third
    // step whatever the timing of the threads.
    sink.actAt(2, [&] { model.with([](SetState& s) { return s.pauseScan(); }); });
    start(ScanKind::kDtvFull);
    ASSERT_TRUE(testsupport::eventually([&] { return sink.reports().size() == 2; }));
    EXPECT_TRUE(model.with([](SetState& s) { return s.isScanning() && !s.scanStepDue(); }));
    ASSERT_TRUE(model.with([](SetState& s) { return s.resumeScan(); }));
    // Resuming changes only the model, so the engine has to be woken here just as it is after a
    // start.
    engine.wake();
    ASSERT_TRUE(testsupport::eventually([&] { return reportsEnded(); }));
    // The list is the same as for a scan without a pause, so no step was skipped and none was
    // taken twice.
    EXPECT_EQ(percents(), (std::vector<uint8_t>{16, 33, 50, 66, 83, 100}));
}

class TvsimNeverEndingScanEngine : public TvsimScanEngine {
protected:
    TvsimNeverEndingScanEngine() : TvsimScanEngine(R"({ "scan": { "steps": 3, "end": "never" } })") {}
};

TEST_F(TvsimNeverEndingScanEngine, IdlesWhileTheScanHoldsAndServesTheNextScanAfterAStop) {
    start(ScanKind::kDtvAuto);
    ASSERT_TRUE(testsupport::eventually(
        [&] { return model.with([](SetState& s) { return s.scan.holding; }); }));
    EXPECT_EQ(sink.reports().size(), 2u);
    EXPECT_TRUE(model.with([](SetState& s) { return s.isScanning(); }));
    // The stop and the new ending are made in one call on the model, so the engine cannot see one
    // without the other.
    model.with([](SetState& s) {
        s.stopScan();
        s.scanScenario.end = ScanEnd::kComplete;
    });
    start(ScanKind::kDtvAuto);
    ASSERT_TRUE(testsupport::eventually([&] { return reportsEnded(); }));
    // The first scan gave 2 of its 3 reports before it held, and the second gave all 3.
    EXPECT_EQ(sink.reports().size(), 5u);
}

}  // namespace
}  // namespace tvsim
