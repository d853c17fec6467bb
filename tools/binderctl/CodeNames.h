// The names of the transaction codes of the interfaces binderctl knows: the five services'
// entry, main and callback interfaces and the service manager. The tables are generated
// from each interface's code enum at build time.
#pragma once

#include <utils/String16.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace binderctl {

struct CodeName {
    uint32_t code;
    const char* name;
};

struct InterfaceCodes {
    const android::String16* descriptor;
    const CodeName* codes;
    size_t count;
};

extern const InterfaceCodes kKnownInterfaces[];
extern const size_t kKnownInterfaceCount;

// A call as a person reads it: "zorva.ITvManager.TVMANAGER_SET_INPUT_SOURCE (30)" for a
// known code; "zorva.ITvManager (25)" for a code the interface does not have; a system
// code by its four letters ("_NTF"); otherwise the bare number, as for an interface
// binderctl does not know (an empty descriptor).
std::string callName(const std::string& descriptor, uint32_t code);

}  // namespace binderctl
