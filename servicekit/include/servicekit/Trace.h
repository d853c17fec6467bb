// Trace lines of the interfaces that print one for every call: the proxy prints
// "Send <NAME>" before it builds the parcels, the stub "Receive <NAME>" before it
// checks the token, NAME being the code's enumerator. They go to standard output as
// one line each, not through the log writer.
#pragma once

#include <cstdio>
#include <string>

namespace servicekit {

inline void traceLine(const char* prefix, const char* name) {
    puts((std::string(prefix) + name).c_str());
}
inline void traceSend(const char* name) {
    traceLine("Send ", name);
}
inline void traceReceive(const char* name) {
    traceLine("Receive ", name);
}

}  // namespace servicekit
