// Names of binder status codes, for messages.
#pragma once

#include <utils/Errors.h>

#include <string>

namespace binderctl {

// "UNKNOWN_TRANSACTION (-74)"; a code without a name is shown as its number.
std::string statusName(android::status_t status);

}  // namespace binderctl
