// The platform's log entry points, written to standard output (the console) as
// "<P>/<tag>( <pid> <tid>): <text>" lines. These definitions interpose on Debian's
// liblog for every library of the process, libutils included, because this library
// is linked directly by each program.
#include <android/log.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFormatBufferSize = 1024;
constexpr size_t kMaxLineText = 127;

char priorityLetter(int prio) {
    static const char kLetters[] = "VDIWEF";
    return (prio >= ANDROID_LOG_VERBOSE && prio <= ANDROID_LOG_FATAL) ? kLetters[prio - ANDROID_LOG_VERBOSE]
                                                                      : 'X';
}

// One log line is one stdio call, so lines of concurrent threads never mix.
void writeLine(char letter, const char* tag, const char* text, size_t length) {
    printf("%c/%8s( %d %d): %.*s\n", letter, tag, int(getpid()), int(syscall(SYS_gettid)), int(length), text);
}

}  // namespace

extern "C" {

int __android_log_write(int prio, const char* tag, const char* text) {
    if (!text || !*text) return 0;
    const char letter = priorityLetter(prio);
    if (!tag) tag = "";
    const char* piece = text;
    for (;;) {
        const char* newline = strchr(piece, '\n');
        const size_t length = newline ? size_t(newline - piece) : strlen(piece);
        writeLine(letter, tag, piece, length < kMaxLineText ? length : kMaxLineText);
        if (!newline || newline[1] == '\0') break;
        piece = newline + 1;
    }
    return 0;
}

int __android_log_buf_write(int, int prio, const char* tag, const char* text) {
    return __android_log_write(prio, tag, text);
}

int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
    char buffer[kFormatBufferSize];
    vsnprintf(buffer, sizeof buffer, fmt, ap);
    return __android_log_write(prio, tag, buffer);
}

int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return 0;
}

int __android_log_buf_print(int, int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return 0;
}

void __android_log_assert(const char* cond, const char* tag, const char* fmt, ...) {
    char buffer[kFormatBufferSize];
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buffer, sizeof buffer, fmt, ap);
        va_end(ap);
    } else if (cond) {
        snprintf(buffer, sizeof buffer, "Assertion failed: %s", cond);
    } else {
        snprintf(buffer, sizeof buffer, "Unspecified assertion failed");
    }
    __android_log_write(ANDROID_LOG_FATAL, tag, buffer);
    fflush(stdout);
    abort();
}

}  // extern "C"
