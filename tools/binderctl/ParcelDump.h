// A parcel as `binderctl call` prints it: its data as 32-bit words with their ASCII
// view, then the binder objects it carries.
#pragma once

#include <binder/Parcel.h>

#include <string>

namespace binderctl {

// "Parcel(NULL)" for no data; "Parcel(00000000 00000001 '........')" for up to 16 bytes;
// otherwise one line of up to four words per 16 bytes, each led by its offset. Words are
// read in the host's byte order; the ASCII view shows the bytes in memory order.
std::string dumpParcel(const android::Parcel& parcel);

}  // namespace binderctl
