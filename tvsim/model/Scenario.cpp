/*
 * Turns scenario JSON into a Scenario by laying it over a base value. Scenario text is read over
 * the built-in default, which is itself parsed over a default-constructed Scenario, so a text
 * needs to hold only its differences. Larger sections have their own read function; all of them go
 * through one Reader, which checks types, ranges and key names and throws ScenarioError at the
 * first fault. The order of the sections matters, because some are checked against values read
 * earlier: the current channel against the channel lists, the input source against the system's
 * sources.
 */
#include "Scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace tvsim {

// checkServiceName accepts exactly these names and spells them out again in its error text, so a
// change here needs the same change there.
const std::vector<std::string> kServiceNames = {"tv", "scan", "player", "channel", "timer"};

// Declared outside the unnamed namespace so that it names the array defined in another translation
// unit; inside, it would be a separate, undefined one. It is used as a C string, so it must end in
// a zero byte.
extern const char kDefaultScenarioJson[];  // generated from scenarios/default.json

namespace {

using nlohmann::json;

// One hour, the upper limit for reply delays and for an event's afterMs alike.
constexpr uint32_t kMaxDelayMs = 3600 * 1000;
// The error text in readEvents spells this number out, so the two must change together.
constexpr size_t kMaxEventArgs = 16;
constexpr uint32_t kMaxStepMs = 10 * 1000;
constexpr uint32_t kMaxScanSteps = 1000;

// Reads JSON values with their path, so every error says where it is.
class Reader {
public:
    // The origin starts every message, so errors from a file and from the built-in text can be
    // told apart.
    explicit Reader(std::string origin) : mOrigin(std::move(origin)) {}

    // Builds messages such as "a.json: system.sources[2]: expected a string"; an empty path, for
    // the document as a whole, is left out. The readers count on this never returning: they use a
    // value right after its check without a branch of their own.
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw ScenarioError(mOrigin + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    // Rejects a key outside `keys`, so a misspelt optional key is an error and not a silent
    // fallback to the base's value. A key must therefore be added to the list here before any code
    // that reads it can see it. Absent keys are not reported; callers check the required ones
    // themselves.
    void object(const json& j, const std::string& path, std::initializer_list<const char*> keys) const {
        if (!j.is_object()) fail(path, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) ==
                keys.end()) {
                std::string known;
                for (const char* k : keys) known += std::string(known.empty() ? "" : ", ") + k;
                fail(join(path, it.key()), "unknown key (expected one of: " + known + ")");
            }
        }
    }

    // Without explicit bounds the limits are those of T, so the final cast cannot lose bits.
    // Bounds passed in must lie within T for that to hold, and max must not be negative, since it
    // is also compared as unsigned. A number written with a fraction, even 2.0, is not an integer
    // here.
    template <class T>
    T integer(const json& j, const std::string& path, int64_t min = std::numeric_limits<T>::min(),
              int64_t max = std::numeric_limits<T>::max()) const {
        if (!j.is_number_integer()) fail(path, "expected an integer");
        // The parser stores integers without a minus sign as unsigned. They are compared as such
        // because 18446744073709551615 read as int64_t would become -1 and pass an upper limit.
        const bool tooLarge =
            j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(max) : j.get<int64_t>() > max;
        // An unsigned value can only be below a min greater than zero, hence the last clause: an
        // event code of 0 with min 1 is caught there. That clause may read the value as int64_t
        // because tooLarge has already ruled out anything above max.
        if (tooLarge || (!j.is_number_unsigned() && j.get<int64_t>() < min) ||
            (min > 0 && j.get<int64_t>() < min))
            fail(path, "out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
        return static_cast<T>(j.get<int64_t>());
    }
    bool boolean(const json& j, const std::string& path) const {
        if (!j.is_boolean()) fail(path, "expected true or false");
        return j.get<bool>();
    }
    std::string string(const json& j, const std::string& path) const {
        if (!j.is_string()) fail(path, "expected a string");
        return j.get<std::string>();
    }
    // Hands back the same element, so a caller can check and loop in one expression.
    const json& array(const json& j, const std::string& path) const {
        if (!j.is_array()) fail(path, "expected an array");
        return j;
    }
    // One value that is not a string fails the whole map, with the path of its key.
    std::map<std::string, std::string> strings(const json& j, const std::string& path) const {
        if (!j.is_object()) fail(path, "expected an object of strings");
        std::map<std::string, std::string> out;
        for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = string(*it, join(path, it.key()));
        return out;
    }

    // "scan" and "steps" give "scan.steps"; at the top level the key stands alone.
    static std::string join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string at(const std::string& path, size_t index) {
        return path + "[" + std::to_string(index) + "]";
    }

private:
    std::string mOrigin;
};

// Reads one channel of either list. The key check comes first and allows an analogue channel fewer
// keys, so the optional reads below can be shared: those for digital-only keys find nothing in an
// analogue channel.
Channel readChannel(const Reader& r, const json& j, const std::string& path, bool digital) {
    if (digital) {
        r.object(j, path,
                 {"number", "type", "name", "frequency", "signalStable", "progId", "serviceId",
                  "transportStreamId", "majorNum", "minorNum", "rfChannel", "favorite", "antennaType",
                  "screenMuteStatus", "locked", "skipped", "hidden", "scrambled"});
    } else {
        r.object(j, path,
                 {"number", "name", "frequency", "signalStable", "progId", "favorite", "screenMuteStatus",
                  "locked", "skipped", "hidden"});
    }
    // Checked before the reads because operator[] on a const json must not be given a missing key.
    // The same rule is behind each contains() test below.
    for (const char* required : {"number", "name", "frequency"})
        if (!j.contains(required)) r.fail(Reader::join(path, required), "missing");
    auto field = [&](const char* key) { return Reader::join(path, key); };
    Channel c;
    c.number = r.integer<int32_t>(j["number"], field("number"), 0);
    c.name = r.string(j["name"], field("name"));
    c.frequency = r.integer<int32_t>(j["frequency"], field("frequency"), 0);
    c.serviceType = kServiceAtv;
    // A digital channel without a type counts as television; an analogue one keeps the ATV type
    // set above.
    if (digital) {
        const std::string type = j.contains("type") ? r.string(j["type"], field("type")) : "tv";
        if (type == "tv") {
            c.serviceType = kServiceDtv;
        } else if (type == "radio") {
            c.serviceType = kServiceRadio;
        } else if (type == "data") {
            c.serviceType = kServiceData;
        } else {
            r.fail(field("type"), "expected \"tv\", \"radio\" or \"data\"");
        }
    }
    // Defaults derived from the number, set before the optional reads so that explicit values win.
    // Channel 7 with no other ids gets 7 for all three.
    c.progId = c.serviceId = c.number;
    // Keeps only the low 16 bits: number 70000 gives 4464 unless the text sets majorNum.
    c.majorNum = uint16_t(c.number);
    // Picks the reader by the type of the target field, so an integer is held to the range that
    // field can store. A missing key leaves the target as it is.
    auto optional = [&](const char* key, auto& target) {
        using T = std::remove_reference_t<decltype(target)>;
        if (!j.contains(key)) return;
        if constexpr (std::is_same_v<T, bool>) {
            target = r.boolean(j[key], field(key));
        } else {
            target = r.integer<T>(j[key], field(key));
        }
    };
    optional("signalStable", c.signalStable);
    optional("progId", c.progId);
    optional("serviceId", c.serviceId);
    optional("transportStreamId", c.transportStreamId);
    optional("majorNum", c.majorNum);
    optional("minorNum", c.minorNum);
    optional("rfChannel", c.rfChannel);
    optional("favorite", c.favorite);
    optional("antennaType", c.antennaType);
    optional("screenMuteStatus", c.screenMuteStatus);
    optional("locked", c.locked);
    optional("skipped", c.skipped);
    optional("hidden", c.hidden);
    optional("scrambled", c.scrambled);
    return c;
}

// Keeps the order of the text, which is what the indexes under "current" refer to. An empty array
// gives an empty list.
std::vector<Channel> readChannels(const Reader& r, const json& j, const std::string& path, bool digital) {
    std::vector<Channel> out;
    // Service type with number: television 5 and radio 5 may share a list, two televisions
    // numbered 5 may not.
    std::set<std::pair<int16_t, int32_t>> seen;
    for (size_t i = 0; i < r.array(j, path).size(); ++i) {
        out.push_back(readChannel(r, j[i], Reader::at(path, i), digital));
        // programUp must always change what a client sees: type and number identify a channel.
        if (!seen.insert({out.back().serviceType, out.back().number}).second)
            r.fail(Reader::at(path, i) + ".number",
                   "another channel of this type has number " + std::to_string(out.back().number));
    }
    return out;
}

// Changes only the fields the text names. The lists and maps are replaced whole, not merged with
// the base's.
void readSystem(const Reader& r, const json& j, SystemState& s) {
    const std::string path = "system";
    r.object(j, path,
             {"boardName", "panelName", "softwareVersion", "frcVersion", "totalGammaTables", "sources",
              "subInputSource", "environment", "compilerFlags", "supportedModules"});
    auto field = [&](const char* key) { return Reader::join(path, key); };
    if (j.contains("boardName")) s.boardName = r.string(j["boardName"], field("boardName"));
    if (j.contains("panelName")) s.panelName = r.string(j["panelName"], field("panelName"));
    if (j.contains("softwareVersion"))
        s.softwareVersion = r.string(j["softwareVersion"], field("softwareVersion"));
    if (j.contains("frcVersion")) s.frcVersion = r.integer<int32_t>(j["frcVersion"], field("frcVersion"));
    if (j.contains("totalGammaTables"))
        s.totalGammaTables = r.integer<int32_t>(j["totalGammaTables"], field("totalGammaTables"), 0);
    if (j.contains("sources")) {
        // Clears the base's table first, so only the listed sources remain. Each entry is an index
        // into the table, and the upper bound keeps the write inside it; a repeated source just
        // sets its flag again.
        s.sourceList.fill(0);
        const json& list = r.array(j["sources"], field("sources"));
        for (size_t i = 0; i < list.size(); ++i)
            s.sourceList[r.integer<int>(list[i], Reader::at(field("sources"), i), 0,
                                        source::kTableSize - 1)] = 1;
    }
    if (j.contains("subInputSource"))
        s.subInputSource = r.integer<int32_t>(j["subInputSource"], field("subInputSource"), 0, 255);
    if (j.contains("environment")) s.environment = r.strings(j["environment"], field("environment"));
    if (j.contains("compilerFlags")) s.compilerFlags = r.strings(j["compilerFlags"], field("compilerFlags"));
    if (j.contains("supportedModules")) {
        const json& list = r.array(j["supportedModules"], field("supportedModules"));
        s.supportedModules.clear();
        for (size_t i = 0; i < list.size(); ++i)
            s.supportedModules.insert(r.integer<int32_t>(list[i], Reader::at(field("supportedModules"), i)));
    }
}

// The step count has to be read before earlyAfter, whose limit and default both come from it.
void readScan(const Reader& r, const json& j, ScanScenario& scan) {
    const std::string path = "scan";
    r.object(j, path, {"stepMs", "steps", "end", "earlyAfter", "analogue", "digital"});
    auto field = [&](const char* key) { return Reader::join(path, key); };
    if (j.contains("stepMs")) scan.stepMs = r.integer<uint32_t>(j["stepMs"], field("stepMs"), 0, kMaxStepMs);
    if (j.contains("steps")) scan.steps = r.integer<uint32_t>(j["steps"], field("steps"), 1, kMaxScanSteps);
    if (j.contains("end")) {
        const std::string end = r.string(j["end"], field("end"));
        if (end == "complete") {
            scan.end = ScanEnd::kComplete;
        } else if (end == "never") {
            scan.end = ScanEnd::kNever;
        } else if (end == "early") {
            scan.end = ScanEnd::kEarly;
        } else {
            r.fail(field("end"), "expected \"complete\", \"never\" or \"early\"");
        }
    }
    // Stays below the step count, so an early end always comes before the last step: 20 steps
    // allow 0 to 19 and default to 10. Unlike the other keys, a missing earlyAfter does not keep
    // the base's value; it is worked out anew whenever a "scan" object is given, since the step
    // count may have changed.
    scan.earlyAfter = j.contains("earlyAfter") ? r.integer<uint32_t>(j["earlyAfter"], field("earlyAfter"), 0,
                                                                     int64_t(scan.steps) - 1)
                                               : scan.steps / 2;
    if (j.contains("analogue")) scan.analogue = readChannels(r, j["analogue"], field("analogue"), false);
    if (j.contains("digital")) scan.digital = readChannels(r, j["digital"], field("digital"), true);
}

// Without "time", the clock copied from the base is left running as it was.
void readClock(const Reader& r, const json& j, SetClock& clock) {
    const std::string path = "clock";
    r.object(j, path, {"time", "timeZone", "daylightSaving", "format12h"});
    auto field = [&](const char* key) { return Reader::join(path, key); };
    if (j.contains("time")) {
        // This is the time the set shows, so neither the zone nor daylight saving is applied to
        // it, whatever the other keys say.
        const std::optional<CalendarTime> t = parseTime(r.string(j["time"], field("time")));
        if (!t) r.fail(field("time"), "expected a time \"YYYY-MM-DD hh:mm:ss\" from 1970 to 2105");
        clock.set(toSeconds(*t));
    }
    if (j.contains("timeZone"))
        clock.timeZone = r.integer<int32_t>(j["timeZone"], field("timeZone"), -SetClock::kMaxZoneSeconds,
                                             SetClock::kMaxZoneSeconds);
    if (j.contains("daylightSaving"))
        clock.daylightSaving = r.boolean(j["daylightSaving"], field("daylightSaving"));
    if (j.contains("format12h")) clock.format12h = r.boolean(j["format12h"], field("format12h"));
}

void checkServiceName(const Reader& r, const std::string& name, const std::string& path) {
    if (std::find(kServiceNames.begin(), kServiceNames.end(), name) == kServiceNames.end())
        r.fail(path, "unknown service \"" + name + "\" (expected tv, scan, player, channel or timer)");
}

// Takes two forms per service: {"tv": 50} sets just the default, while {"tv": {"default": 50, "7":
// 200}} also gives one operation its own delay. The result replaces the base's delays for every
// service.
std::map<std::string, ServiceDelays> readDelays(const Reader& r, const json& j) {
    std::map<std::string, ServiceDelays> out;
    if (!j.is_object()) r.fail("delays", "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string path = Reader::join("delays", it.key());
        checkServiceName(r, it.key(), path);
        // Creates the entry even for an empty object, which then has a default delay of 0.
        ServiceDelays& d = out[it.key()];
        // True for fractions too, so 1.5 is reported as not an integer.
        if (it->is_number()) {
            d.defaultMs = r.integer<uint32_t>(*it, path, 0, kMaxDelayMs);
            continue;
        }
        if (!it->is_object()) r.fail(path, "expected milliseconds or an object of operation: milliseconds");
        for (auto op = it->begin(); op != it->end(); ++op) {
            const uint32_t ms = r.integer<uint32_t>(*op, Reader::join(path, op.key()), 0, kMaxDelayMs);
            // "default" is reserved and cannot name an operation. Other keys are stored as
            // written, without a check that such an operation exists.
            if (op.key() == "default") {
                d.defaultMs = ms;
            } else {
                d.perOperationMs[op.key()] = ms;
            }
        }
    }
    return out;
}

// The events keep the order of the text. One that leaves out the optional keys has no arguments,
// no delay, and is tied to the start of tvsim.
std::vector<ScenarioEvent> readEvents(const Reader& r, const json& j) {
    std::vector<ScenarioEvent> out;
    for (size_t i = 0; i < r.array(j, "events").size(); ++i) {
        const std::string path = Reader::at("events", i);
        const json& e = j[i];
        r.object(e, path, {"service", "code", "args", "afterMs", "on"});
        for (const char* required : {"service", "code"})
            if (!e.contains(required)) r.fail(Reader::join(path, required), "missing");
        ScenarioEvent ev;
        ev.service = r.string(e["service"], Reader::join(path, "service"));
        checkServiceName(r, ev.service, Reader::join(path, "service"));
        ev.code = r.integer<uint32_t>(e["code"], Reader::join(path, "code"), 1);
        if (e.contains("args")) {
            const json& args = r.array(e["args"], Reader::join(path, "args"));
            if (args.size() > kMaxEventArgs) r.fail(Reader::join(path, "args"), "at most 16 values");
            for (size_t a = 0; a < args.size(); ++a)
                ev.args.push_back(r.integer<int32_t>(args[a], Reader::at(Reader::join(path, "args"), a)));
        }
        if (e.contains("afterMs"))
            ev.afterMs = r.integer<uint32_t>(e["afterMs"], Reader::join(path, "afterMs"), 0, kMaxDelayMs);
        if (e.contains("on")) {
            const std::string on = r.string(e["on"], Reader::join(path, "on"));
            if (on == "start") {
                ev.when = ScenarioEvent::When::kStart;
            } else if (on == "connect") {
                ev.when = ScenarioEvent::When::kConnect;
            } else {
                r.fail(Reader::join(path, "on"), "expected \"start\" or \"connect\"");
            }
        }
        out.push_back(ev);
    }
    return out;
}

// Reads `text` over `base`: what the text leaves out keeps the base's value.
Scenario parseOver(const Scenario& base, const std::string& text, const std::string& origin) {
    const Reader r(origin);
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // e.what() starts with the library's own tag; keep what follows it.
        std::string what = e.what();
        // Turns "[json.exception.parse_error.101] parse error at ..." into "parse error at ...".
        // Text without a tag is kept whole.
        const size_t tag = what.find("] ");
        r.fail("", "not valid JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
    }
    r.object(j, "",
             {"inputSource", "route", "channelChange", "unstableSources", "analogue", "digital", "current", "system",
              "scan", "clock", "delays", "events"});
    // Works on a copy, so a text that fails halfway leaves the base untouched.
    Scenario s = base;
    s.origin = origin;
    SetState& set = s.set;
    // Comes before the input source, which is checked against the sources read here.
    if (j.contains("system")) readSystem(r, j["system"], set.system);
    for (List list : {List::kAnalogue, List::kDigital}) {
        const char* key = list == List::kAnalogue ? "analogue" : "digital";
        if (!j.contains(key)) continue;
        set.channels(list) = readChannels(r, j[key], key, list == List::kDigital);
        // The base's position belonged to the old list and could lie past the end of the new one.
        set.position(list, 0);
    }
    // Read after both lists, because an index is checked against the list now in place, be it new
    // or the base's.
    if (j.contains("current")) {
        r.object(j["current"], "current", {"analogue", "digital"});
        for (List list : {List::kAnalogue, List::kDigital}) {
            const char* key = list == List::kAnalogue ? "analogue" : "digital";
            if (!j["current"].contains(key)) continue;
            // With 3 channels the index may be 0 to 2. For an empty list std::max makes the range
            // 0 to 0 instead of 0 to -1, so 0 is still accepted.
            const int size = int(set.channels(list).size());
            const int index =
                r.integer<int>(j["current"][key], std::string("current.") + key, 0, std::max(0, size - 1));
            set.position(list, index);
        }
    }
    // Set again even when the text names no input, since its system.sources may have dropped the
    // base's. Such a text must name an input of its own or it is refused.
    const int32_t input =
        j.contains("inputSource") ? r.integer<int32_t>(j["inputSource"], "inputSource") : set.inputSource();
    if (!set.setInputSource(input))
        r.fail("inputSource", std::to_string(input) + " is not a source of this set (see system.sources)");
    if (j.contains("route")) set.setRoute(r.integer<int32_t>(j["route"], "route"));
    if (j.contains("channelChange")) {
        const std::string change = r.string(j["channelChange"], "channelChange");
        if (change == "shows") {
            set.channelChange = ChannelChange::kShows;
        } else if (change == "never") {
            set.channelChange = ChannelChange::kNever;
        } else {
            r.fail("channelChange", "expected \"shows\" or \"never\"");
        }
    }
    if (j.contains("unstableSources")) {
        const json& list = r.array(j["unstableSources"], "unstableSources");
        // The given list replaces the base's, so an empty array makes no source unstable.
        set.unstableSources.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = Reader::at("unstableSources", i);
            const int32_t src = r.integer<int32_t>(list[i], path, 0, source::kTableSize - 1);
            if (src == source::kAtv || src == source::kDtv)
                r.fail(path, "the signal of ATV and DTV is their current channel's (see signalStable)");
            set.unstableSources.insert(src);
        }
    }
    if (j.contains("scan")) readScan(r, j["scan"], set.scanScenario);
    if (j.contains("clock")) readClock(r, j["clock"], set.clock);
    if (j.contains("delays")) s.delays = readDelays(r, j["delays"]);
    if (j.contains("events")) s.events = readEvents(r, j["events"]);
    return s;
}

}  // namespace

// Parses the built-in text anew on each call, so callers get independent values.
Scenario parseScenario(const std::string& text, const std::string& origin) {
    return parseOver(defaultScenario(), text, origin);
}

// The path serves as the origin in messages. An empty file opens without error and then fails as
// invalid JSON.
Scenario loadScenario(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScenarioError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return parseScenario(text.str(), path);
}

const char* defaultScenarioText() {
    return kDefaultScenarioJson;
}

// Goes straight to parseOver with a default-constructed base; parseScenario calls this function,
// so using it here would recurse without end. An error in the built-in text throws from here, and
// so from every parse.
Scenario defaultScenario() {
    return parseOver(Scenario{}, kDefaultScenarioJson, "built-in default scenario");
}

}  // namespace tvsim
