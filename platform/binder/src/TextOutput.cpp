// The text streams, hex dumps and type codes, and the printed form of a parcel.
#include <binder/TextOutput.h>

#include <android/log.h>
#include <binder/Parcel.h>
#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <map>
#include <string>

#include "FlatBinderObject.h"

namespace android {

TextOutput::TextOutput() {}
TextOutput::~TextOutput() {}

namespace {

// Writes complete lines (each ending in "\n") somewhere.
typedef void (*LineSink)(const std::string& lines);

// A stream whose lines are gathered per thread and written to its sink when they end,
// or when the outermost bundle of the thread closes.
class LineOutput : public TextOutput {
public:
    explicit LineOutput(LineSink sink) : mSink(sink) {}

    // Indentation is written only just before the first byte of a line that has any, four spaces a
    // level, so blank lines stay empty. At level 1, "a\n\nb" becomes "    a\n\n    b".
    status_t print(const char* txt, size_t len) override {
        State& st = state();
        for (size_t i = 0; i < len; ++i) {
            const char c = txt[i];
            if (st.atFront && c != '\n' && st.indent > 0) st.text.append(size_t(st.indent) * 4, ' ');
            st.text += c;
            st.atFront = c == '\n';
        }
        // With no bundle open, complete lines leave at once. An unfinished tail stays in the state
        // until a later print ends it.
        if (st.bundles == 0) flushLines(st);
        return NO_ERROR;
    }

    // print() looks at the level only at the front of a line, so a change in mid-line shows from
    // the next line on. The level stops at zero and surplus dedents are forgotten: a dedent at 0
    // followed by an indent gives 1.
    void moveIndent(int delta) override {
        State& st = state();
        st.indent += delta;
        if (st.indent < 0) st.indent = 0;
    }

protected:
    status_t pushBundle() override {
        ++state().bundles;
        return NO_ERROR;
    }
    status_t popBundle() override {
        State& st = state();
        // The count is tested before it is lowered, so an unmatched pop neither goes below zero
        // nor flushes. With two bundles open the first pop leaves 1 and writes nothing, and the
        // second reaches 0 and writes the lines.
        if (st.bundles > 0 && --st.bundles == 0) flushLines(st);
        return NO_ERROR;
    }

private:
    struct State {
        std::string text;
        int indent = 0;
        int bundles = 0;
        // Kept between print calls, because one line is often built from many of them.
        bool atFront = true;
    };

    // The calling thread's states; an unfinished line is written when the thread ends.
    struct ThreadStates {
        std::map<const LineOutput*, State> states;
        ~ThreadStates() {
            for (auto& it : states) {
                // The stream is used here through its pointer, so it must outlive the threads that
                // printed to it.
                if (!it.second.text.empty()) it.first->mSink(it.second.text + "\n");
            }
        }
    };

    State& state() {
        // Being per thread, the states need no lock, and the text of two threads cannot mix within
        // a line. A stream's state is created on the thread's first use of it.
        static thread_local ThreadStates tls;
        return tls.states[this];
    }

    // Cuts after the last newline: "a\nb" writes "a\n" and keeps "b". Without a newline the sink
    // is not called, so it never gets an empty string, which toLog relies on.
    void flushLines(State& st) const {
        const size_t end = st.text.rfind('\n');
        if (end == std::string::npos) return;
        mSink(st.text.substr(0, end + 1));
        st.text.erase(0, end + 1);
    }

    LineSink mSink;
};

// Through stdio, so that the lines keep their order with printf and log lines, and
// flushed, so that each is out at once as a direct write would be.
void toStdout(const std::string& lines) {
    fwrite(lines.data(), 1, lines.size(), stdout);
    fflush(stdout);
}

void toStderr(const std::string& lines) {
    fwrite(lines.data(), 1, lines.size(), stderr);
}

void toLog(const std::string& lines) {
    // Drops the final newline, since a log entry ends by itself. Newlines inside stay, so the
    // lines of one bundle go out as one entry.
    const std::string text = lines.substr(0, lines.size() - 1);
    __android_log_write(ANDROID_LOG_INFO, "binder", text.c_str());
    fflush(stdout);
}

TextOutput& printf1(TextOutput& to, const char* format, ...) __attribute__((format(printf, 2, 3)));
TextOutput& printf1(TextOutput& to, const char* format, ...) {
    char buf[64];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text would have had, not what fitted. A result of 70
    // therefore prints the 63 characters in the buffer, and a negative one prints nothing.
    to.print(buf, n < 0 ? 0 : size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
    return to;
}

char hexDigit(unsigned v) {
    return "0123456789abcdef"[v & 0xf];
}

}  // namespace

// The streams live for the whole process, past the end of every static object.
TextOutput& aout = *new LineOutput(toStdout);
TextOutput& aerr = *new LineOutput(toStderr);
TextOutput& alog = *new LineOutput(toLog);

TextOutput& endl(TextOutput& to) {
    to.print("\n", 1);
    return to;
}

TextOutput& indent(TextOutput& to) {
    to.moveIndent(1);
    return to;
}

TextOutput& dedent(TextOutput& to) {
    to.moveIndent(-1);
    return to;
}

TextOutput& operator<<(TextOutput& to, const char* str) {
    // A null string prints nothing, because strlen must not see it.
    if (str != NULL) to.print(str, strlen(str));
    return to;
}

TextOutput& operator<<(TextOutput& to, char c) {
    to.print(&c, 1);
    return to;
}

TextOutput& operator<<(TextOutput& to, bool val) {
    return to << (val ? "true" : "false");
}

TextOutput& operator<<(TextOutput& to, int val) {
    return printf1(to, "%d", val);
}
TextOutput& operator<<(TextOutput& to, long val) {
    return printf1(to, "%ld", val);
}
TextOutput& operator<<(TextOutput& to, unsigned int val) {
    return printf1(to, "%u", val);
}
TextOutput& operator<<(TextOutput& to, unsigned long val) {
    return printf1(to, "%lu", val);
}
TextOutput& operator<<(TextOutput& to, long long val) {
    return printf1(to, "%lld", val);
}
TextOutput& operator<<(TextOutput& to, unsigned long long val) {
    return printf1(to, "%llu", val);
}
TextOutput& operator<<(TextOutput& to, float val) {
    return printf1(to, "%g", double(val));
}
TextOutput& operator<<(TextOutput& to, double val) {
    return printf1(to, "%g", val);
}
TextOutput& operator<<(TextOutput& to, TextOutputManipFunc func) {
    // Lets endl, indent and dedent stand in a << chain: the function is called with the stream.
    return func(to);
}
TextOutput& operator<<(TextOutput& to, const void* val) {
    return printf1(to, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(val));
}
TextOutput& operator<<(TextOutput& to, const String8& val) {
    to.print(val.string(), val.size());
    return to;
}
TextOutput& operator<<(TextOutput& to, const String16& val) {
    return to << String8(val);
}

// A code reads as characters when no zero byte comes before a non-zero one among its
// first three bytes and not all of those are zero; zero bytes are then left out and
// other bytes that are not printable shown as \xNN.
TextOutput& operator<<(TextOutput& to, const TypeCode& val) {
    const uint32_t code = val.typeCode();
    const unsigned char c[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    bool seenChar = false;
    bool readable = true;
    // Leading zero bytes are accepted, but a zero after a non-zero byte forces the hex form:
    // 0x00414243 prints 'ABC', 0x41004243 prints as a number. The fourth byte is not looked at, so
    // 0x41424300 also prints 'ABC'. A small number such as 0x00000001 has no character in the
    // first three and stays hex.
    for (int i = 0; i < 3; ++i) {
        if (c[i] != 0) seenChar = true;
        else if (seenChar) readable = false;
    }
    if (!readable || !seenChar || (c[0] == '0' && c[1] == 'x')) return printf1(to, "0x%08" PRIx32, code);
    std::string text = "'";
    for (unsigned char ch : c) {
        if (ch == 0) continue;
        if (ch >= ' ' && ch <= '~') {
            text += char(ch);
        } else {
            text += "\\x";
            text += hexDigit(ch >> 4);
            text += hexDigit(ch);
        }
    }
    text += '\'';
    to.print(text.data(), text.size());
    return to;
}

// Keeps the pointer and not the bytes, so the buffer must still exist when the dump is printed.
// Word size follows line width: 4 bytes from 16 a line, 2 from 8, else 1.
HexDump::HexDump(const void* buf, size_t size, size_t bytesPerLine)
    : mBuffer(buf),
      mSize(size),
      mBytesPerLine(bytesPerLine),
      mSingleLineCutoff(32),
      mAlignment(bytesPerLine >= 16 ? 4 : bytesPerLine >= 8 ? 2 : 1),
      mCArrayStyle(false) {}

TextOutput& operator<<(TextOutput& to, const HexDump& val) {
    const unsigned char* const bytes = static_cast<const unsigned char*>(val.buffer());
    const size_t size = val.size();
    // A width of zero would keep the line loops from advancing, so it becomes 16.
    size_t perLine = val.bytesPerLine() == 0 ? 16 : val.bytesPerLine() > 64 ? 64 : val.bytesPerLine();

    if (val.carrayStyle()) {
        std::string text = "{\n";
        for (size_t line = 0; line < size; line += perLine) {
            text += "    ";
            for (size_t i = line; i < size && i < line + perLine; ++i) {
                text += "0x";
                text += hexDigit(bytes[i] >> 4);
                text += hexDigit(bytes[i]);
                // The comma follows every byte but the buffer's last, also at the end of a line,
                // so the lines join into one initializer.
                text += i + 1 < size ? ", " : "";
            }
            text += '\n';
        }
        text += '}';
        to.print(text.data(), text.size());
        return to;
    }

    // A negative cutoff turns the one-line form off. It is tested first, as the cast would make it
    // a huge size.
    const int32_t cutoff = val.singleLineCutoff();
    const bool oneLine = cutoff >= 0 && size <= size_t(cutoff);
    // A dump on one line is one line however many bytes it holds.
    if (oneLine && size > perLine) perLine = size;
    size_t alignment = val.alignment() == 0 ? 1 : val.alignment();
    if (alignment > perLine) alignment = perLine;

    std::string text;
    if (!oneLine) text += '\n';
    size_t line = 0;
    // Runs once even for an empty buffer, which on one line gives just the quotes of an empty
    // character column.
    do {
        char offset[32];
        if (!oneLine) {
            snprintf(offset, sizeof offset, "0x%08zx: ", line);
            text += offset;
        }
        for (size_t word = line; word < line + perLine; word += alignment) {
            if (word > line) text += ' ';
            // A word shows its bytes from the last to the first: a little-endian number.
            for (size_t i = word + alignment; i-- > word;) {
                // Places past the end become two blanks in a long dump, to keep the character
                // column aligned, and are left out on one line. Six bytes 01 to 06 in words of 4
                // print as "04030201 0605".
                if (i < size && i < line + perLine) {
                    text += hexDigit(bytes[i] >> 4);
                    text += hexDigit(bytes[i]);
                } else if (!oneLine) {
                    text += "  ";
                }
            }
            if (oneLine && word + alignment >= size) break;
        }
        text += " '";
        for (size_t i = line; i < line + perLine; ++i) {
            if (i < size) {
                text += bytes[i] >= ' ' && bytes[i] < 127 ? char(bytes[i]) : '.';
            } else if (!oneLine) {
                text += ' ';
            } else {
                break;
            }
        }
        text += '\'';
        line += perLine;
        // Only between lines: the last one is left open for the caller to end.
        if (line < size) text += '\n';
    } while (line < size);
    to.print(text.data(), text.size());
    return to;
}

void Parcel::print(TextOutput& to, uint32_t /*flags*/) const {
    to << "Parcel(";
    if (errorCheck() != NO_ERROR) {
        const status_t err = errorCheck();
        // Status codes are negated errno values, hence the sign change for strerror: -22 prints as
        // 0xffffffea with the text for errno 22.
        printf1(to, "Error: 0x%" PRIx32, uint32_t(err));
        to << " \"" << strerror(-err) << "\"";
    } else if (dataSize() > 0) {
        // A dump too long for one line begins with a newline, so its lines come out one level
        // deeper than "Parcel(".
        to << indent << HexDump(data(), dataSize()) << dedent;
        const size_t* const offsets = objects();
        for (size_t i = 0; i < objectsCount(); ++i) {
            to << endl << "Object #" << (unsigned long)i << " @ ";
            printf1(to, "0x%" PRIx64 ": ", uint64_t(offsets[i]));
            flat_binder_object flat;
            // The offset is compared first because the subtraction is unsigned: with 40 bytes of
            // data, an offset of 60 would wrap to a huge remainder. An entry that does not fit
            // prints its offset alone.
            if (offsets[i] <= dataSize() && dataSize() - offsets[i] >= sizeof flat) {
                // Copied out, since the offset need not be aligned for the struct.
                memcpy(&flat, data() + offsets[i], sizeof flat);
                // The mask clears the low byte and the top bit of the others, leaving the letters
                // of the type: 0x73622a85 becomes 0x73622a00 and prints as 'sb*'.
                to << TypeCode(flat.type & 0x7f7f7f00) << " = ";
                printf1(to, "0x%" PRIx64, uint64_t(flat.binder));
            }
        }
    } else {
        to << "NULL";
    }
    to << ")";
}

TextOutput& operator<<(TextOutput& to, const Parcel& parcel) {
    parcel.print(to);
    return to;
}

}  // namespace android
