/*
 * Line-buffers standard output, so finished lines appear promptly even through a pipe.
 */
#include <platform/Console.h>

#include <cstdio>

namespace platform {

void initConsole() {
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

}  // namespace platform
