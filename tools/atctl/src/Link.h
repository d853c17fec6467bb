// The way to a set: where commands go and where its console comes from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Command.h"
#include "Console.h"

namespace atctl {

constexpr const char* kDefaultPipe = "/Customer/testpipe";

class Link {
public:
    virtual ~Link() = default;
    // Hands `command` to the agent. Throws Error.
    virtual void send(const Command& command) = 0;
    // The next console line, false at `deadline` (microseconds on the system's clock).
    virtual bool nextLine(std::string& line, uint64_t deadline) = 0;
    // Drops the console lines that came before now.
    virtual void drain() = 0;
    // What the reports say the link is ("pipe P, console C").
    virtual std::string describe() const = 0;
};

// The agent's FIFO written directly (kept open for the whole run; with SIGPIPE
// ignored, as atctl has it, a reader gone is an Error) and the console
// followed at `consolePath`. The console is opened first, so nothing after the first
// command is missed. Throws Error: no pipe, not a FIFO, nobody reading it, console
// unreadable.
std::unique_ptr<Link> openPipeLink(const std::string& pipePath, const std::string& consolePath);

// A set's serial console at `device`: every command is typed as a shell line that
// writes it into the FIFO `pipePath` on the set; the console is read from the same
// device, without the echo of what was typed. Throws Error.
std::unique_ptr<Link> openSerialLink(const std::string& device, int baud, const std::string& pipePath);

// The shell line typed for `command`, and the line the set prints when there is no
// FIFO at `pipePath`.
std::string shellLine(const Command& command, const std::string& pipePath);
std::string noPipeLine(const std::string& pipePath);

// Whether `baud` is a rate a serial port can be set to.
bool validBaud(int baud);

}  // namespace atctl
