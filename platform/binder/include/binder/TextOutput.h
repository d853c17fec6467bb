// Text streams for diagnostics: aout (standard output), aerr (standard error) and alog
// (the log, one info line per text line, tag "binder"). Each thread has its own line
// buffer and indent per stream, so lines of different threads never mix; a line is
// written when it ends (endl or "\n").
#ifndef ANDROID_TEXTOUTPUT_H
#define ANDROID_TEXTOUTPUT_H

#include <stddef.h>
#include <stdint.h>

#include <utils/Errors.h>
#include <utils/StrongPointer.h>

namespace android {

class String8;
class String16;

class TextOutput {
public:
    TextOutput();
    virtual ~TextOutput();

    virtual status_t print(const char* txt, size_t len) = 0;
    // Changes the indent of the lines that follow by `delta` levels (four spaces each).
    virtual void moveIndent(int delta) = 0;

    // Keeps the output made during its life together.
    class Bundle {
    public:
        explicit Bundle(TextOutput& to) : mTO(to) { to.pushBundle(); }
        ~Bundle() { mTO.popBundle(); }

    private:
        TextOutput& mTO;
    };

protected:
    virtual status_t pushBundle() = 0;
    virtual status_t popBundle() = 0;
};

extern TextOutput& alog;
extern TextOutput& aout;
extern TextOutput& aerr;

typedef TextOutput& (*TextOutputManipFunc)(TextOutput&);

TextOutput& endl(TextOutput& to);
TextOutput& indent(TextOutput& to);
TextOutput& dedent(TextOutput& to);

TextOutput& operator<<(TextOutput& to, const char* str);
TextOutput& operator<<(TextOutput& to, char c);  // the character itself
TextOutput& operator<<(TextOutput& to, bool val);
TextOutput& operator<<(TextOutput& to, int val);
TextOutput& operator<<(TextOutput& to, long val);
TextOutput& operator<<(TextOutput& to, unsigned int val);
TextOutput& operator<<(TextOutput& to, unsigned long val);
TextOutput& operator<<(TextOutput& to, long long val);
TextOutput& operator<<(TextOutput& to, unsigned long long val);
TextOutput& operator<<(TextOutput& to, float val);
TextOutput& operator<<(TextOutput& to, double val);
TextOutput& operator<<(TextOutput& to, TextOutputManipFunc func);
// "0x" and the address in hex.
TextOutput& operator<<(TextOutput& to, const void* val);
TextOutput& operator<<(TextOutput& to, const String8& val);
TextOutput& operator<<(TextOutput& to, const String16& val);

template <typename T>
TextOutput& operator<<(TextOutput& to, const sp<T>& val) {
    return to << static_cast<const void*>(val.get());
}

// A four-character code: 'abcd' (zero bytes left out) when it reads as one, else 0x and
// eight hex digits.
class TypeCode {
public:
    explicit TypeCode(uint32_t code) : mCode(code) {}
    uint32_t typeCode() const { return mCode; }

private:
    uint32_t mCode;
};

TextOutput& operator<<(TextOutput& to, const TypeCode& val);

// A hex dump of a buffer. Up to the single-line cutoff it is one line of hex words and
// the bytes as text; longer buffers start on a new line and print one line per
// `bytesPerLine` bytes, each after its offset. Words show `alignment` bytes as a
// little-endian number.
class HexDump {
public:
    HexDump(const void* buf, size_t size, size_t bytesPerLine = 16);

    HexDump& setBytesPerLine(size_t bytesPerLine) {
        mBytesPerLine = bytesPerLine;
        return *this;
    }
    // With a negative cutoff even a short buffer prints in the long form.
    HexDump& setSingleLineCutoff(int32_t bytes) {
        mSingleLineCutoff = bytes;
        return *this;
    }
    HexDump& setAlignment(size_t alignment) {
        mAlignment = alignment;
        return *this;
    }
    // Prints the bytes as the body of a C array instead.
    HexDump& setCArrayStyle(bool enabled) {
        mCArrayStyle = enabled;
        return *this;
    }

    const void* buffer() const { return mBuffer; }
    size_t size() const { return mSize; }
    size_t bytesPerLine() const { return mBytesPerLine; }
    int32_t singleLineCutoff() const { return mSingleLineCutoff; }
    size_t alignment() const { return mAlignment; }
    bool carrayStyle() const { return mCArrayStyle; }

private:
    const void* mBuffer;
    size_t mSize;
    size_t mBytesPerLine;
    int32_t mSingleLineCutoff;
    size_t mAlignment;
    bool mCArrayStyle;
};

TextOutput& operator<<(TextOutput& to, const HexDump& val);

}  // namespace android

#endif  // ANDROID_TEXTOUTPUT_H
