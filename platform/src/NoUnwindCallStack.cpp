// For targets whose libbacktrace cannot unwind (AUTOTEST_NO_UNWIND, see
// cmake/toolchain-armhf.cmake): libutils calls CallStack::update through its PLT, so this
// definition takes its place and call stacks come out empty.
#include <utils/CallStack.h>

namespace android {

void CallStack::update(int32_t, pid_t) {}

}  // namespace android
