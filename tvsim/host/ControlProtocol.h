// The control object that tvsim registers for tvsimctl: one transaction that runs a
// command line and answers a status and a text.
//   request: interface token, String8 command (words separated by spaces)
//   reply:   i32 status (0 success), String8 text
#pragma once

namespace tvsim {

constexpr char kControlName[] = "tvsim.control";
constexpr char kControlDescriptor[] = "tvsim.IControl";
enum { CONTROL_RUN = 1 };

}  // namespace tvsim
