// Scenario files: the built-in default, every key, and the messages for bad input.
#include "model/Scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tvsim {
namespace {

// A file that can't be opened gives an empty string and no error, so a caller has to check for
// that where it matters. TVSIM_SOURCE_DIR has to be a string literal, as the callers join it to
// the path by writing them side by side.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TvsimScenario, TheBuiltInDefaultIsTheShippedFileAndTheReadmeShowsIt) {
    const std::string file = readFile(TVSIM_SOURCE_DIR "/scenarios/default.json");
    // Needed for the README check below: an empty text is found at position 0 of any string, so a
    // missing default.json would pass there.
    ASSERT_FALSE(file.empty());
    // Compared byte for byte, so a change to the file, even to its white space, has to be made in
    // the built-in text and in the README as well.
    EXPECT_EQ(std::string(defaultScenarioText()), file);
    EXPECT_NE(readFile(TVSIM_SOURCE_DIR "/README.md").find(file), std::string::npos)
        << "README.md must show scenarios/default.json verbatim";
}

TEST(TvsimScenario, EveryExampleInTheReadmeIsAValidScenario) {
    const std::string readme = readFile(TVSIM_SOURCE_DIR "/README.md");
    int examples = 0;
    // Walks from one JSON block to the next. Searching on from inside a block is enough, since its
    // closing fence has no json after it and isn't taken for an opening one.
    for (size_t at = readme.find("```json\n"); at != std::string::npos; at = readme.find("```json\n", at)) {
        // Steps over the opening fence: three backticks, json and the line break are eight
        // characters.
        at += 8;
        // The length is the distance to the closing fence. If there is none, substr stops at the
        // end of the text.
        const std::string text = readme.substr(at, readme.find("```", at) - at);
        // The number in the name counts from 1, so an error message tells which README example is
        // at fault.
        EXPECT_NO_THROW(parseScenario(text, "README example " + std::to_string(++examples))) << text;
    }
    // Without this the test would pass with nothing checked if the fences were ever written
    // differently.
    EXPECT_GE(examples, 2);
}

// Pins the values other tests build on: the process tests count on four digital channels, digital
// as the first source and five channels found by a scan.
TEST(TvsimScenario, TheDefaultSetHasAnalogueAndDigitalChannelsAllStable) {
    const Scenario s = defaultScenario();
    EXPECT_EQ(s.set.inputSource(), source::kDtv);
    EXPECT_EQ(s.set.route(), 0);
    EXPECT_EQ(s.set.programCount(kCountAtv), 3);
    EXPECT_EQ(s.set.programCount(kCountDtv), 4);
    for (List list : {List::kAnalogue, List::kDigital})
        for (const Channel& c : s.set.channels(list)) EXPECT_TRUE(c.signalStable) << c.name;
    EXPECT_TRUE(s.delays.empty());
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.set.scanScenario.end, ScanEnd::kComplete);
    // The length of a scan is the number of steps times the time for one, both unsigned.
    EXPECT_EQ(s.set.scanScenario.steps * s.set.scanScenario.stepMs, 3000u) << "a default scan takes a few seconds";
    EXPECT_EQ(s.set.scanScenario.digital.size(), 5u);
    EXPECT_FALSE(s.set.isScanning());
}

// Shows the two ways a scenario is laid over the default. A list is replaced whole, so one
// analogue channel given leaves one and not four. An object is merged key by key, so system gets a
// new boardName but keeps its panelName.
TEST(TvsimScenario, WhatAScenarioLeavesOutKeepsTheDefault) {
    const Scenario s = parseScenario(R"({ "channelChange": "never", "system": { "boardName": "B" },
                                          "analogue": [ { "number": 9, "name": "A9", "frequency": 1 } ] })",
                                     "partial.json");
    EXPECT_EQ(s.set.channelChange, ChannelChange::kNever);
    EXPECT_EQ(s.set.programCount(kCountDtv), 4);
    EXPECT_EQ(s.set.programCount(kCountAtv), 1) << "a list given replaces the default's whole";
    EXPECT_EQ(s.set.system.boardName, "B");
    EXPECT_EQ(s.set.system.panelName, defaultScenario().set.system.panelName);
    EXPECT_EQ(s.set.inputSource(), source::kDtv);
}

TEST(TvsimScenario, EveryKeyReachesTheModel) {
    // Most values differ from the defaults, so a key that was read but not stored would show.
    // 65535 for majorNum is the top of its range, and -18000 and -1 show that signs survive.
    const Scenario s = parseScenario(R"({
      "inputSource": 1, "route": 2, "channelChange": "never",
      "analogue": [ { "number": 5, "name": "A5", "frequency": 55250, "signalStable": false, "locked": true } ],
      "digital": [
        { "number": 7, "type": "data", "name": "D7", "frequency": 602000, "progId": 70000, "serviceId": 9,
          "transportStreamId": 3, "majorNum": 65535, "minorNum": 1, "rfChannel": 36, "favorite": 2,
          "antennaType": 1, "screenMuteStatus": 4, "skipped": true, "hidden": true, "scrambled": true },
        { "number": 8, "name": "D8", "frequency": 610000 } ],
      "current": { "digital": 1 },
      "system": { "boardName": "B", "panelName": "P", "softwareVersion": "V", "frcVersion": 3,
                  "totalGammaTables": 2, "sources": [1, 28], "subInputSource": 23,
                  "environment": { "k": "v" }, "compilerFlags": { "F": "1" }, "supportedModules": [4] },
      "scan": { "stepMs": 10, "steps": 3, "end": "early", "earlyAfter": 1,
                "analogue": [ { "number": 2, "name": "A2", "frequency": 62250 } ],
                "digital": [ { "number": 9, "type": "radio", "name": "D9", "frequency": 650000 } ] },
      "clock": { "time": "2030-06-01 08:30:00", "timeZone": -18000, "daylightSaving": true, "format12h": true },
      "delays": { "tv": 20, "channel": { "default": 5, "programUp": 300, "17": 40 } },
      "events": [ { "service": "tv", "code": 6, "args": [7, -1, 65536], "afterMs": 100, "on": "connect" },
                  { "service": "channel", "code": 1 } ]
    })",
                                     "full.json");
    const SetState& set = s.set;
    EXPECT_EQ(set.inputSource(), source::kAtv);
    EXPECT_EQ(set.route(), 2);
    EXPECT_EQ(set.channelChange, ChannelChange::kNever);
    // The current list follows from the input source: source 1 is the analogue one, although a
    // current digital channel is given too.
    EXPECT_EQ(set.currentList(), List::kAnalogue);
    const Channel& a = set.channels(List::kAnalogue)[0];
    // An analogue channel has no type key; its type comes from the list it stands in.
    EXPECT_EQ(a.serviceType, kServiceAtv);
    EXPECT_FALSE(a.signalStable);
    EXPECT_TRUE(a.locked);
    const Channel& d = set.channels(List::kDigital)[0];
    EXPECT_EQ(d.serviceType, kServiceData);
    EXPECT_EQ(d.progId, 70000);
    EXPECT_EQ(d.serviceId, 9);
    EXPECT_EQ(d.transportStreamId, 3);
    EXPECT_EQ(d.majorNum, 65535);
    EXPECT_EQ(d.minorNum, 1);
    EXPECT_EQ(d.rfChannel, 36);
    EXPECT_EQ(d.favorite, 2);
    EXPECT_EQ(d.antennaType, 1);
    EXPECT_EQ(d.screenMuteStatus, 4);
    EXPECT_TRUE(d.skipped && d.hidden && d.scrambled);
    // This entry gives only number, name and frequency, so it shows what the optional keys fall
    // back to.
    const Channel& d8 = set.channels(List::kDigital)[1];
    EXPECT_EQ(d8.serviceType, kServiceDtv) << "type defaults to tv";
    EXPECT_EQ(d8.progId, 8) << "ids default to the number";
    EXPECT_TRUE(d8.signalStable);
    // Works on a copy, because s is const and switching the source changes the state.
    SetState digital = set;
    ASSERT_TRUE(digital.setInputSource(source::kDtv));
    // The current digital channel is given as a position counted from 0 and not as a channel
    // number: 1 means the second entry, number 8.
    EXPECT_EQ(digital.current()->channel.number, 8);
    // The sources are 1 and 28 only, so a switch to another one is refused.
    EXPECT_FALSE(digital.setInputSource(source::kHdmi)) << "only the listed sources exist";
    EXPECT_EQ(set.system.boardName, "B");
    EXPECT_EQ(set.system.panelName, "P");
    EXPECT_EQ(set.system.softwareVersion, "V");
    EXPECT_EQ(set.system.frcVersion, 3);
    EXPECT_EQ(set.system.totalGammaTables, 2);
    EXPECT_EQ(set.system.subInputSource, 23);
    EXPECT_EQ(set.system.environment.at("k"), "v");
    EXPECT_EQ(set.system.compilerFlags.at("F"), "1");
    EXPECT_EQ(set.system.supportedModules.count(4), 1u);
    const ScanScenario& scan = set.scanScenario;
    EXPECT_EQ(scan.stepMs, 10u);
    EXPECT_EQ(scan.steps, 3u);
    EXPECT_EQ(scan.end, ScanEnd::kEarly);
    EXPECT_EQ(scan.earlyAfter, 1u);
    ASSERT_EQ(scan.analogue.size(), 1u);
    // The channels a scan finds follow the same rules as the stored ones: the analogue list sets
    // the type here too.
    EXPECT_EQ(scan.analogue[0].serviceType, kServiceAtv);
    EXPECT_EQ(scan.analogue[0].frequency, 62250);
    ASSERT_EQ(scan.digital.size(), 1u);
    EXPECT_EQ(scan.digital[0].serviceType, kServiceRadio);
    // The first 16 characters end with the minute, leaving out the seconds because the clock runs
    // on. The time reads as written in the file, not shifted by the zone or by daylight saving.
    EXPECT_EQ(formatTime(set.clock.calendarNow()).substr(0, 16), "2030-06-01 08:30");
    EXPECT_EQ(set.clock.timeZone, -18000);
    EXPECT_TRUE(set.clock.daylightSaving);
    EXPECT_TRUE(set.clock.format12h);
    // A bare number is the delay for the whole service. An object can hold a default and delays
    // for single operations, as for channel below.
    EXPECT_EQ(s.delays.at("tv").defaultMs, 20u);
    EXPECT_EQ(s.delays.at("channel").defaultMs, 5u);
    EXPECT_EQ(s.delays.at("channel").perOperationMs.at("programUp"), 300u);
    // An operation may be given by number as well as by name; the model keeps either as the text
    // of the key.
    EXPECT_EQ(s.delays.at("channel").perOperationMs.at("17"), 40u);
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].service, "tv");
    EXPECT_EQ(s.events[0].code, 6u);
    EXPECT_EQ(s.events[0].args, (std::vector<int32_t>{7, -1, 65536}));
    EXPECT_EQ(s.events[0].afterMs, 100u);
    EXPECT_EQ(s.events[0].when, ScenarioEvent::When::kConnect);
    // The second event has neither "on" nor "args": it is sent at the start and carries no values.
    EXPECT_EQ(s.events[1].when, ScenarioEvent::When::kStart);
    EXPECT_TRUE(s.events[1].args.empty());
}

TEST(TvsimScenario, ErrorsNameTheFileAndThePlaceAtFault) {
    // The keys each channel needs besides its number. Adding them leaves one fault in each text,
    // so the message can't be about something else.
    const std::string ok = R"("name": "x", "frequency": 1)";
    // Each pair is a scenario and the start of its message: the file, the path to the value, then
    // the reason. Limits are tried one step outside: 2147483648 is one above the largest 32-bit
    // integer, 50401 one above 14 hours in seconds. Some limits come from other keys: with 4 steps
    // earlyAfter may be at most 3, and current.digital ends at 3 because the default has four
    // digital channels. Sources [1] fails at inputSource, since the default 28 still applies and
    // is no longer listed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ \"route\": 1,", "bad.json: not valid JSON: "},
        {"[]", "bad.json: expected an object"},
        {R"({"chanels": []})", "bad.json: chanels: unknown key (expected one of: inputSource, route,"},
        {R"({"digital": [{"number": 1, "name": "x"}]})", "bad.json: digital[0].frequency: missing"},
        {R"({"digital": [{"number": "1", )" + ok + "}]}", "bad.json: digital[0].number: expected an integer"},
        {R"({"digital": [{"number": -1, )" + ok + "}]}", "bad.json: digital[0].number: out of range (0 to "},
        {R"({"digital": [{"number": 1, "type": "tvv", )" + ok + "}]}",
         "bad.json: digital[0].type: expected \"tv\", \"radio\" or \"data\""},
        {R"({"analogue": [{"number": 1, "type": "tv", )" + ok + "}]}",
         "bad.json: analogue[0].type: unknown key"},
        {R"({"digital": [{"number": 1, )" + ok + R"(}, {"number": 1, )" + ok + "}]}",
         "bad.json: digital[1].number: another channel of this type has number 1"},
        {R"({"digital": [{"number": 1, "majorNum": 65536, )" + ok + "}]}",
         "bad.json: digital[0].majorNum: out of range (0 to 65535)"},
        {R"({"route": 2147483648})", "bad.json: route: out of range (-2147483648 to 2147483647)"},
        {R"({"inputSource": 10})", "bad.json: inputSource: 10 is not a source of this set"},
        {R"({"system": {"sources": [1]}})", "bad.json: inputSource: 28 is not a source of this set"},
        {R"({"current": {"digital": 9}})", "bad.json: current.digital: out of range (0 to 3)"},
        {R"({"channelChange": "sometimes"})", "bad.json: channelChange: expected \"shows\" or \"never\""},
        {R"({"unstableSources": [38]})", "bad.json: unstableSources[0]: out of range (0 to 37)"},
        {R"({"unstableSources": [23, 28]})", "bad.json: unstableSources[1]: the signal of ATV and DTV is their"},
        {R"({"system": {"sources": [38]}})", "bad.json: system.sources[0]: out of range (0 to 37)"},
        {R"({"system": {"environment": {"a": 1}}})", "bad.json: system.environment.a: expected a string"},
        {R"({"delays": {"tvv": 1}})", "bad.json: delays.tvv: unknown service \"tvv\""},
        {R"({"delays": {"tv": {"setInputSource": -5}}})", "bad.json: delays.tv.setInputSource: out of range"},
        {R"({"events": [{"service": "tv"}]})", "bad.json: events[0].code: missing"},
        {R"({"events": [{"service": "tv", "code": 0}]})", "bad.json: events[0].code: out of range (1 to "},
        {R"({"events": [{"service": "tv", "code": 6, "on": "later"}]})",
         "bad.json: events[0].on: expected \"start\" or \"connect\""},
        {R"({"events": [{"service": "tv", "code": 6, "args": [4294967296]}]})",
         "bad.json: events[0].args[0]: out of range"},
        {R"({"scan": {"speed": 1}})", "bad.json: scan.speed: unknown key (expected one of: stepMs, steps,"},
        {R"({"scan": {"steps": 0}})", "bad.json: scan.steps: out of range (1 to 1000)"},
        {R"({"scan": {"stepMs": 10001}})", "bad.json: scan.stepMs: out of range (0 to 10000)"},
        {R"({"scan": {"end": "sometimes"}})",
         "bad.json: scan.end: expected \"complete\", \"never\" or \"early\""},
        {R"({"scan": {"steps": 4, "earlyAfter": 4}})", "bad.json: scan.earlyAfter: out of range (0 to 3)"},
        {R"({"scan": {"digital": [{"number": 1, "name": "x"}]}})", "bad.json: scan.digital[0].frequency: missing"},
        {R"({"scan": {"analogue": [{"number": 1, )" + ok + R"(}, {"number": 1, )" + ok + "}]}}",
         "bad.json: scan.analogue[1].number: another channel of this type has number 1"},
        {R"({"clock": {"time": "2026-02-30 00:00:00"}})",
         "bad.json: clock.time: expected a time \"YYYY-MM-DD hh:mm:ss\" from 1970 to 2105"},
        {R"({"clock": {"time": 5}})", "bad.json: clock.time: expected a string"},
        {R"({"clock": {"timeZone": 50401}})", "bad.json: clock.timeZone: out of range (-50400 to 50400)"},
        {R"({"clock": {"daylightSaving": 1}})", "bad.json: clock.daylightSaving: expected true or false"},
        {R"({"clock": {"zone": 1}})", "bad.json: clock.zone: unknown key (expected one of: time, timeZone,"},
    };
    for (const auto& [text, expected] : cases) {
        // Stays empty when parseScenario accepts the text, so a missing error fails the comparison
        // below as well.
        std::string message;
        try {
            parseScenario(text, "bad.json");
        } catch (const ScenarioError& e) {
            message = e.what();
        }
        // Only the start is compared, so a message may go on with details such as the full list of
        // keys or the JSON parser's own words.
        EXPECT_EQ(message.substr(0, expected.size()), expected) << text;
    }
}

TEST(TvsimScenario, AMissingFileIsNamed) {
    try {
        loadScenario("/nonexistent/scenario.json");
        // FAIL records the failure and returns from the test; it throws nothing that the handler
        // below would catch.
        FAIL() << "no error";
    } catch (const ScenarioError& e) {
        // The whole message is compared here: with no content read there is no place to name, only
        // the path and the reason.
        EXPECT_STREQ(e.what(), "/nonexistent/scenario.json: cannot be read");
    }
}

}  // namespace
}  // namespace tvsim
