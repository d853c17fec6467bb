// Console set-up shared by every program of the system.
#pragma once

namespace platform {

// Makes standard output line-buffered, so each log line reaches the console whole
// and at once. Every program calls it first thing in main().
void initConsole();

}  // namespace platform
