// A scenario: the set's starting state plus how tvsim behaves (reply delays, events
// sent to the connected clients). Read from JSON; the format is in tvsim/README.md.
#pragma once

#include "SetState.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvsim {

// The names tvsim knows, in the order --services lists them.
extern const std::vector<std::string> kServiceNames;  // tv, scan, player, channel, timer

// A scenario that cannot be used; what() names the file and the JSON path at fault.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reply delays of one service: a default and per-operation values (by operation
// name or decimal transaction code, as written in the scenario).
struct ServiceDelays {
    uint32_t defaultMs = 0;
    std::map<std::string, uint32_t> perOperationMs;
};

struct ScenarioEvent {
    enum class When { kStart, kConnect };
    std::string service;  // one of kServiceNames
    uint32_t code = 0;
    std::vector<int32_t> args;
    uint32_t afterMs = 0;
    // kStart: afterMs after tvsim started, to every client connected then.
    // kConnect: afterMs after each client's CONNECT, to that client.
    When when = When::kStart;
};

struct Scenario {
    std::string origin;  // the file (or "built-in default scenario"), for messages
    SetState set;
    std::map<std::string, ServiceDelays> delays;  // by service name
    std::vector<ScenarioEvent> events;
};

// Parses scenario text over the built-in default: what the text leaves out keeps the
// default's value (a list or map given replaces the default's whole). `origin` names
// the text in error messages.
Scenario parseScenario(const std::string& text, const std::string& origin);
Scenario loadScenario(const std::string& path);
// The built-in default (tvsim/scenarios/default.json, embedded at build time).
const char* defaultScenarioText();
Scenario defaultScenario();

}  // namespace tvsim
